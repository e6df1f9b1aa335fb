// Scenes built by Lua scripts through the sprite, layer, drawing and
// clipping class tables, drawn by the director and read back.
#include <png.h>

#include "DrawScriptFixture.h"
#include "nodes/SheetFixtures.h"
#include "nodes/SpriteBatchNode.h"
#include "renderer/Renderer.h"
#include "renderer/TextureAtlas.h"
#include "support/ImageFixtures.h"
#include "support/Pixels.h"
#include "support/TempDir.h"

namespace kite::test {
namespace {


// An opaque PNG of w x h pixels, each colour filling its run of columns.
std::string writeColumns(const TempDir& dir, const std::string& name, int w, int h,
                         const std::vector<std::array<uint8_t, 3>>& runs) {
  Bytes rows;
  const int run = w / static_cast<int>(runs.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto& c = runs[static_cast<size_t>(x / run)];
      rows.insert(rows.end(), {c[0], c[1], c[2], 255});
    }
  const std::string path = dir.write(name, "");
  EXPECT_TRUE(writeFile(path, encodePng(w, h, PNG_COLOR_TYPE_RGBA, 8, rows)));
  return path;
}

class DrawScriptRenderTest : public DrawScriptTest {
 protected:
  TempDir dir;
};

// A colour layer, a sprite from a PNG file and a polygon from a point table,
// all made by the script, show where it put them.
TEST_F(DrawScriptRenderTest, SpriteLayerAndPolygonRender) {
  const std::string png = writeColumns(dir, "red.png", 8, 8, {{255, 0, 0}});
  showScene(R"(
    local scene = kt.Scene:create()
    scene:addChild(kt.LayerColor:create({r = 0, g = 0, b = 255, a = 255}))
    local sprite = kt.Sprite:create(")" + png + R"(")
    assert(tolua.type(sprite) == "kt.Sprite")
    scene:addChild(sprite:setPosition(16, 16):setScale(2))
    local draw = kt.DrawNode:create()
    assert(draw:drawSolidPoly({{x = 40, y = 40}, {x = 60, y = 40}, {x = 60, y = 60}, {x = 40, y = 60}}, 4,
                              {r = 0, g = 1, b = 0, a = 1}) == nil)
    scene:addChild(draw)
    return scene
  )");
  EXPECT_TRUE(pixelIs(16, 16, kRed));
  EXPECT_TRUE(pixelIs(9, 9, kRed));
  EXPECT_TRUE(pixelIs(26, 16, kBlue));
  EXPECT_TRUE(pixelIs(50, 50, kGreen));
  EXPECT_TRUE(pixelIs(50, 10, kBlue));
}

// Bare nodes made by new (no init) in a running scene draw nothing and
// leave the frame as it was.
TEST_F(DrawScriptRenderTest, BareNodesFromNewLeaveTheFrame) {
  showScene(R"(
    local scene = kt.Scene:create()
    scene:addChild(kt.LayerColor:create({r = 0, g = 0, b = 255, a = 255}))
    for _, n in ipairs({"Layer", "LayerColor", "LayerGradient", "LayerMultiplex", "ProtectedNode", "Camera",
                        "SpotLight", "DirectionLight", "PointLight", "AmbientLight"}) do
      scene:addChild(kt[n]:new())
    end
    return scene
  )");
  EXPECT_TRUE(pixelIs(50, 50, kBlue));
  EXPECT_TRUE(pixelIs(5, 5, kBlue));
}

// Textures reach scripts as kt.Texture2D and pick the object forms of the
// sprite entries; file names pick the file forms.
TEST_F(DrawScriptRenderTest, TexturesAndSpriteForms) {
  const std::string png = writeColumns(dir, "two.png", 8, 4, {{255, 0, 0}, {0, 255, 0}});
  const std::string setup = "local PNG = '" + png + "' ";
  EXPECT_EQ(run(setup + R"(
    local s = kt.Sprite:create(PNG)
    local t = s:getTexture()
    assert(tolua.type(t) == "kt.Texture2D" and t:getPixelsWide() == 8 and t:getPixelsHigh() == 4)
    assert(t:getContentSize().width == 8 and t:getName() > 0)
    local rect = {x = 4, y = 0, width = 4, height = 4}
    local a = kt.Sprite:createWithTexture(t, rect)
    local b = kt.Sprite:createWithTexture(t, rect, false)
    assert(a:getTexture() == t and a:getTextureRect().x == 4 and a:isTextureRectRotated() == b:isTextureRectRotated())
    assert(kt.Sprite:createWithTexture(t):getTextureRect().width == 8)
    local other = kt.Sprite:new()
    assert(other:setTexture(t) == other and other:getTexture() == t)
    other:setTexture(PNG)
    assert(other:getTexture() == t and other:getTextureRect().width == 8)
    assert(kt.Sprite:create(PNG, rect):getTextureRect().x == 4)
    assert(other:initWithTexture(t, rect) == true and other:getTextureRect().x == 4)
    assert(kt.Texture2D:setDefaultAlphaPixelFormat(kt.Texture2D:getDefaultAlphaPixelFormat()) == kt.Texture2D)
    local batch = kt.SpriteBatchNode:createWithTexture(t)
    assert(batch:getTexture() == t and batch:initWithFile(PNG, 50) == true)
  )"),
            "");
  // the capacity left out is 29
  for (const auto& [call, capacity] : {std::pair<std::string, ssize_t>{"create(PNG)", 29}, {"create(PNG, 50)", 50},
                                       {"createWithTexture(kt.Sprite:create(PNG):getTexture())", 29}}) {
    auto* batch = returned<SpriteBatchNode>(setup + "return kt.SpriteBatchNode:" + call, "kt.SpriteBatchNode");
    ASSERT_NE(batch, nullptr) << call;
    ASSERT_NE(batch->getTextureAtlas(), nullptr);
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), capacity) << call;
  }
  EXPECT_EQ(errorOf(setup + "local t = kt.Sprite:create(PNG):getTexture()", "t.initWithString, t, 'text'"),
            "kt.Texture2D:initWithString has wrong number of arguments: 1, was expecting 3 \n");
}

// Frames of a sheet loaded by the script reach sprites by name, in one batch
// draw, and an animation of them sets the frame a sprite shows.
TEST_F(DrawScriptRenderTest, SheetFramesBatchAndAnimation) {
  using namespace plist;
  const std::string png = writeColumns(dir, "sheet.png", 16, 8, {{255, 0, 0}, {0, 255, 0}});
  const auto frame = [](int x) {
    return dict({{"x", real(x)}, {"y", real(0)}, {"width", real(8)}, {"height", real(8)}});
  };
  const std::string sheet =
      dir.write("sheet.plist", document(dict({{"frames", dict({{"red", frame(0)}, {"green", frame(8)}})},
                                              {"metadata", dict({{"textureFileName", str("sheet.png")}})}})));
  showScene(R"(
    local frames = kt.SpriteFrameCache:getInstance()
    assert(frames:addSpriteFrames(")" + sheet + R"(") == frames)
    local green = frames:getSpriteFrame("green")
    assert(tolua.type(green) == "kt.SpriteFrame")
    local r = green:getRect()
    assert(r.x == 8 and r.y == 0 and r.width == 8 and r.height == 8)
    assert(frames:getSpriteFrame("missing") == nil)
    assert(kt.Sprite:createWithSpriteFrameName("missing") == nil)

    local batch = kt.SpriteBatchNode:create(")" + png + R"(")
    local a = kt.Sprite:createWithSpriteFrameName("green"):setPosition(16, 32):setScale(2)
    local b = kt.Sprite:createWithSpriteFrame(frames:getSpriteFrame("red")):setPosition(48, 32):setScale(2)
    assert(a:getSpriteFrame() == green and a:isFrameDisplayed(green))
    batch:addChild(a)
    batch:addChild(b)
    assert(a:getBatchNode() == batch and a:getTextureAtlas() == nil)
    local all = batch:getDescendants()
    assert(#all == 2 and all[1] == a and all[2] == b)

    local anim = kt.Animation:createWithSpriteFrames({green, frames:getSpriteFrame("red")}, 0.1)
    assert(#anim:getFrames() == 2 and anim:getLoops() == 1)
    kt.AnimationCache:getInstance():addAnimation(anim, "flip")
    assert(kt.AnimationCache:getInstance():getAnimation("flip") == anim)
    local c = kt.Sprite:createWithSpriteFrameName("green"):setPosition(32, 8):setScale(2)
    c:setDisplayFrameWithAnimationName("flip", 1)

    local scene = kt.Scene:create()
    scene:addChild(batch)
    scene:addChild(c)
    return scene
  )");
  EXPECT_TRUE(pixelIs(16, 32, kGreen));
  EXPECT_TRUE(pixelIs(48, 32, kRed));
  EXPECT_TRUE(pixelIs(32, 8, kRed));
  EXPECT_TRUE(pixelIs(32, 32, kBlack));
  // the batch in one draw, the lone sprite in another
  EXPECT_EQ(Director::getInstance()->getRenderer()->getDrawnBatches(), 2);
}

// A clipping node made by the script shows its content through the stencil's
// pixels only, or everywhere else once inverted.
TEST_F(DrawScriptRenderTest, ClippingNodeWithStencil) {
  const std::string build = R"(
    local stencil = kt.DrawNode:create()
    stencil:drawSolidRect({x = 16, y = 16}, {x = 48, y = 48}, {r = 1, g = 1, b = 1, a = 1})
    local clip = kt.ClippingNode:create(stencil)
    assert(clip:getStencil() == stencil and tolua.type(clip:getStencil()) == "kt.DrawNode")
    assert(clip:setInverted(INVERTED) == clip and clip:isInverted() == INVERTED)
    clip:addChild(kt.LayerColor:create({r = 255, g = 0, b = 0, a = 255}))
    local scene = kt.Scene:create()
    scene:addChild(clip)
    return scene
  )";
  for (bool inverted : {false, true}) {
    SCOPED_TRACE(inverted ? "inverted" : "plain");
    showScene("local INVERTED = " + std::string(inverted ? "true" : "false") + build);
    EXPECT_TRUE(pixelIs(32, 32, inverted ? kBlack : kRed));
    EXPECT_TRUE(pixelIs(4, 4, inverted ? kRed : kBlack));
    EXPECT_TRUE(pixelIs(60, 40, inverted ? kRed : kBlack));
  }
}

// Blend functions set from Lua, as two numbers or as a table, change what a
// half-transparent layer leaves over an opaque one.
TEST_F(DrawScriptRenderTest, BlendFunctionsFromLua) {
  const std::string build = R"(
    local scene = kt.Scene:create()
    scene:addChild(kt.LayerColor:create({r = 0, g = 0, b = 255, a = 255}))
    local over = kt.LayerColor:create({r = 255, g = 0, b = 0, a = 128})
    scene:addChild(over)
  )";
  showScene(build + "return scene");
  const Pixel mixed = target->pixel(32, 32);
  EXPECT_NEAR(mixed[2], 127, 3);
  EXPECT_NEAR(mixed[0], 128, 3);

  // GL_ONE, GL_ZERO: the layer's own colour replaces what is below
  showScene(build + "assert(select('#', over:setBlendFunc(1, 0)) == 0) return scene");
  EXPECT_EQ(target->pixel(32, 32)[2], 0);
  showScene(build + "assert(over:setBlendFunc({src = 1, dst = 0}) == over) return scene");
  EXPECT_EQ(target->pixel(32, 32)[2], 0);
  // a gradient reaches its base's two-number entry
  showScene(R"(
    local scene = kt.Scene:create()
    scene:addChild(kt.LayerColor:create({r = 0, g = 0, b = 255, a = 255}))
    local g = kt.LayerGradient:create({r = 255, g = 0, b = 0, a = 128}, {r = 255, g = 0, b = 0, a = 128})
    g:setBlendFunc(1, 0)
    local f = g:getBlendFunc()
    assert(f.src == 1 and f.dst == 0)
    scene:addChild(g)
    return scene
  )");
  EXPECT_EQ(target->pixel(32, 32)[2], 0);
}

}  // namespace
}  // namespace kite::test
