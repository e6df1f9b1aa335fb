// MultiSprite bakes a background and sprites into one texture that shows
// upright; the area follows the frame and the background scale.
#include "classes/services/MultiSprite.h"

#include <array>

#include "app/Director.h"
#include "classes/GameLuaModule.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/Image.h"
#include "nodes/SpriteFrame.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scripting/lua-bindings/manual/LuaConversions.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "support/GLTestContext.h"

namespace kite::test {
namespace {

class MultiSpriteTest : public GLRenderTest {
 protected:
  void SetUp() override {
    GLRenderTest::SetUp();
    if (IsSkipped()) return;
    cache = Director::getInstance()->getTextureCache();
    renderer = Director::getInstance()->getRenderer();
    renderer->initGLView();
  }
  void TearDown() override {
    if (!cache) return;
    PoolManager::getInstance()->getCurrentPool()->clear();
    cache->removeAllTextures();
  }

  // A w x h texture of one colour.
  Texture2D* solid(const std::string& key, int w, int h, const Color4B& c) {
    std::vector<unsigned char> bytes;
    for (int i = 0; i < w * h; ++i) bytes.insert(bytes.end(), {c.r, c.g, c.b, c.a});
    auto* image = new Image();
    EXPECT_TRUE(image->initWithRawData(bytes.data(), ssize_t(bytes.size()), w, h, 8, false));
    Texture2D* t = cache->addImage(image, key);
    image->release();
    if (t) t->setAliasTexParameters();
    return t;
  }

  // Draws the sprite over a target of its content size; RGBA at (x, y), GL
  // coordinates (origin bottom left).
  std::vector<std::array<uint8_t, 4>> drawn(Sprite* sprite, const std::vector<std::pair<int, int>>& at) {
    const Size& size = sprite->getContentSize();
    OffscreenTarget target(static_cast<int>(size.width), static_cast<int>(size.height));
    glClearColor(0, 0, 0, 0);
    GL::clear(GL_COLOR_BUFFER_BIT);
    Mat4 toClip;
    toClip.m[0] = 2 / size.width;
    toClip.m[5] = 2 / size.height;
    toClip.m[12] = -1;
    toClip.m[13] = -1;
    sprite->draw(renderer, toClip, Node::FLAGS_TRANSFORM_DIRTY);
    renderer->render();
    std::vector<std::array<uint8_t, 4>> out;
    for (auto p : at) out.push_back(target.pixel(p.first, p.second));
    return out;
  }

  TextureCache* cache = nullptr;
  Renderer* renderer = nullptr;
};

const Color4B RED(255, 0, 0, 255), GREEN(0, 255, 0, 255), BLUE(0, 0, 255, 255);

bool is(const std::array<uint8_t, 4>& p, const Color4B& c) {
  return p[0] == c.r && p[1] == c.g && p[2] == c.b && p[3] == c.a;
}

// A 100 x 60 frame at scale 1.5 bakes into 150 x 90; a sprite placed at the
// area's top-left corner is drawn at the compositor's top left.
TEST_F(MultiSpriteTest, BakesUpright) {
  auto* frame = SpriteFrame::createWithTexture(solid("/bg", 100, 60, BLUE), Rect(0, 0, 100, 60));
  MultiSprite* ms = MultiSprite::createWithSpriteFrame(frame);
  ASSERT_NE(ms, nullptr);
  EXPECT_EQ(ms->getTexture(), nullptr);
  ms->setBackgroundScale(1.5f);
  EXPECT_TRUE(ms->getFrameRect().equals(Rect(0, 0, 150, 90)));

  Sprite* topLeft = Sprite::createWithTexture(solid("/red", 15, 15, RED));
  topLeft->setAnchorPoint(Vec2(0, 1));
  topLeft->setPosition(Vec2(0, 90));
  Sprite* bottomRight = Sprite::createWithTexture(solid("/green", 15, 15, GREEN));
  bottomRight->setAnchorPoint(Vec2(1, 0));
  bottomRight->setPosition(Vec2(150, 0));
  Vector<Sprite*> sprites;
  sprites.pushBack(topLeft);
  sprites.pushBack(bottomRight);
  ms->setMultiSprite(sprites);

  ASSERT_NE(ms->getTexture(), nullptr);
  EXPECT_EQ(ms->getTexture()->getPixelsWide(), 150);
  EXPECT_EQ(ms->getTexture()->getPixelsHigh(), 90);
  EXPECT_TRUE(ms->isFlippedY());
  EXPECT_EQ(topLeft->getParent(), nullptr);
  const auto px = drawn(ms, {{5, 84}, {144, 5}, {75, 45}, {144, 84}, {5, 5}});
  EXPECT_TRUE(is(px[0], RED));
  EXPECT_TRUE(is(px[1], GREEN));
  EXPECT_TRUE(is(px[2], BLUE));
  EXPECT_TRUE(is(px[3], BLUE));  // the background covers the scaled area
  EXPECT_TRUE(is(px[4], BLUE));
}

// The area: scale calls accumulate, sizes are cut to whole points, an empty
// vector bakes the background alone, and an empty area composes nothing.
TEST_F(MultiSpriteTest, AreaAndEmptyCompositions) {
  auto* frame = SpriteFrame::createWithTexture(solid("/bg2", 100, 60, BLUE), Rect(0, 0, 100, 60));
  MultiSprite* ms = MultiSprite::createWithSpriteFrame(frame);
  ms->setBackgroundScale(0.5f);
  ms->setBackgroundScale(0.5f);
  EXPECT_TRUE(ms->getFrameRect().equals(Rect(0, 0, 25, 15)));
  EXPECT_FLOAT_EQ(ms->getBackgroundScale(), 0.5f);
  ms->setMultiSprite({});
  ASSERT_NE(ms->getTexture(), nullptr);
  EXPECT_EQ(ms->getTexture()->getPixelsWide(), 25);
  EXPECT_TRUE(is(drawn(ms, {{12, 7}})[0], BLUE));
  ms->setMultiSprite({});  // the background joins a second composition
  EXPECT_TRUE(is(drawn(ms, {{12, 7}})[0], BLUE));

  auto* odd = SpriteFrame::createWithTexture(solid("/bg3", 128, 16, BLUE), Rect(0, 0, 99.9f, 10.2f));
  MultiSprite* cut = MultiSprite::createWithSpriteFrame(odd);
  cut->setMultiSprite({});
  ASSERT_NE(cut->getTexture(), nullptr);
  EXPECT_EQ(cut->getTexture()->getPixelsWide(), 99);
  EXPECT_EQ(cut->getTexture()->getPixelsHigh(), 10);

  MultiSprite* bare = MultiSprite::create();
  EXPECT_TRUE(bare->getFrameRect().equals(Rect::ZERO));
  bare->setMultiSprite({});
  EXPECT_EQ(bare->getTexture(), nullptr);
}

// From Lua, entries of the array that are not sprites are skipped: the
// sprites before and after the number are both baked; kt.Sprite's methods
// reach the compositor.
TEST_F(MultiSpriteTest, ComposedFromLua) {
  auto* engine = LuaEngine::getInstance();
  ScriptEngineManager::getInstance()->setScriptEngine(engine);
  lua_State* L = engine->getStack()->getState();
  lua_module_register(L);
  auto* frame = SpriteFrame::createWithTexture(solid("/bg4", 20, 10, BLUE), Rect(0, 0, 20, 10));
  Sprite* left = Sprite::createWithTexture(solid("/red4", 5, 10, RED));
  left->setAnchorPoint(Vec2(0, 0));
  Sprite* right = Sprite::createWithTexture(solid("/green4", 5, 10, GREEN));
  right->setAnchorPoint(Vec2(0, 0));
  right->setPosition(Vec2(15, 0));
  object_to_luaval(L, "kt.SpriteFrame", frame);
  lua_setglobal(L, "frame");
  object_to_luaval(L, "kt.Sprite", left);
  lua_setglobal(L, "left");
  object_to_luaval(L, "kt.Sprite", right);
  lua_setglobal(L, "right");
  ASSERT_EQ(luaL_dostring(L, "ms = MultiSprite:createWithSpriteFrame(frame) "
                             "assert(tolua.type(ms) == 'MultiSprite' and ms:getTexture() == nil) "
                             "ms:setMultiSprite({left, 42, right}) "
                             "assert(ms:getTexture() ~= nil and ms:isFlippedY()) return ms"),
            0)
      << lua_tostring(L, -1);
  MultiSprite* ms = nullptr;
  ASSERT_TRUE(luaval_to_object(L, -1, "MultiSprite", &ms));
  ASSERT_NE(ms, nullptr);
  lua_settop(L, 0);
  const auto px = drawn(ms, {{2, 5}, {10, 5}, {17, 5}});
  EXPECT_TRUE(is(px[0], RED));
  EXPECT_TRUE(is(px[1], BLUE));
  EXPECT_TRUE(is(px[2], GREEN));
  ScriptEngineManager::getInstance()->removeScriptEngine();
}

}  // namespace
}  // namespace kite::test
