#include "nodes/Sprite.h"

#include <png.h>

#include <vector>

#include "app/Director.h"
#include "foundation/Image.h"
#include "nodes/Camera.h"
#include "nodes/RenderFixture.h"
#include "nodes/Scene.h"
#include "nodes/SpriteFrame.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/GLTestContext.h"
#include "support/ImageFixtures.h"
#include "support/LogCapture.h"
#include "support/Pixels.h"
#include "support/TempDir.h"

namespace kite {
namespace {

class SpriteTest : public test::GLRenderTest {
 protected:
  void SetUp() override {
    test::GLRenderTest::SetUp();
    if (IsSkipped()) return;
    cache = Director::getInstance()->getTextureCache();
    renderer = Director::getInstance()->getRenderer();
    renderer->initGLView();
  }
  void TearDown() override {
    if (!cache) return;
    Director::getInstance()->setContentScaleFactor(1);
    cache->removeAllTextures();
  }

  // A texture of w-wide rows of RGBA pixels, cached under key.
  Texture2D* texture(const std::string& key, int w, const std::vector<Color4B>& pixels,
                     bool premultiplied = false) {
    std::vector<unsigned char> bytes;
    for (const Color4B& c : pixels) bytes.insert(bytes.end(), {c.r, c.g, c.b, c.a});
    auto* image = new Image();
    EXPECT_TRUE(image->initWithRawData(bytes.data(), ssize_t(bytes.size()), w,
                                       int(pixels.size()) / w, 8, premultiplied));
    Texture2D* t = cache->addImage(image, key);
    image->release();
    // Nearest texels, so read-backs see exact colours.
    if (t) t->setAliasTexParameters();
    return t;
  }

  // Draws the sprite with its content size stretched over an 8 x 8 target
  // and reads the pixels at the left and right of the middle row.
  std::pair<Color4B, Color4B> drawn(Sprite* sprite) {
    test::OffscreenTarget target(8, 8);
    glClearColor(0, 0, 0, 0);
    GL::clear(GL_COLOR_BUFFER_BIT);
    const Size& size = sprite->getContentSize();
    Mat4 toClip;
    toClip.m[0] = 2 / size.width;
    toClip.m[5] = 2 / size.height;
    toClip.m[12] = -1;
    toClip.m[13] = -1;
    sprite->draw(renderer, toClip, Node::FLAGS_TRANSFORM_DIRTY);
    renderer->render();
    auto at = [&](int x) {
      auto p = target.pixel(x, 4);
      return Color4B(p[0], p[1], p[2], p[3]);
    };
    return {at(1), at(6)};
  }

  TextureCache* cache = nullptr;
  Renderer* renderer = nullptr;
};

using test::kRed4B;
using test::kGreen4B;
using test::kBlue4B;

bool same(const Color4B& a, const Color4B& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Points and pixels follow the content scale factor when set.
TEST_F(SpriteTest, FrameKeepsPointsAndPixels) {
  Director::getInstance()->setContentScaleFactor(2);
  SpriteFrame* frame = SpriteFrame::createWithTexture(nullptr, Rect(10, 20, 30, 40));
  EXPECT_TRUE(frame->getRectInPixels().equals(Rect(20, 40, 60, 80)));
  EXPECT_TRUE(frame->getOriginalSizeInPixels().equals(Size(60, 80)));
  EXPECT_TRUE(frame->getOriginalSize().equals(Size(30, 40)));
  frame->setOffsetInPixels(Vec2(4, -6));
  EXPECT_TRUE(frame->getOffset().equals(Vec2(2, -3)));
  frame->setOriginalSize(Size(1, 1));
  EXPECT_TRUE(frame->getOriginalSizeInPixels().equals(Size(60, 80)));
  EXPECT_EQ(frame->getTexture(), nullptr);
}

// A clone shares the texture and copies the rest; a file-name frame asks the cache.
TEST_F(SpriteTest, FrameCloneAndFileTexture) {
  Texture2D* t = texture("/t1", 1, {kRed4B});
  SpriteFrame* frame = SpriteFrame::createWithTexture(t, Rect(1, 2, 3, 4), true, Vec2(5, 6),
                                                      Size(7, 8));
  const unsigned int before = t->getReferenceCount();
  auto* copy = static_cast<SpriteFrame*>(frame->clone());
  EXPECT_EQ(copy->getTexture(), t);
  EXPECT_EQ(t->getReferenceCount(), before + 1);
  EXPECT_TRUE(copy->isRotated());
  EXPECT_TRUE(copy->getRectInPixels().equals(Rect(1, 2, 3, 4)));
  EXPECT_TRUE(copy->getOffsetInPixels().equals(Vec2(5, 6)));
  EXPECT_TRUE(copy->getOriginalSizeInPixels().equals(Size(7, 8)));
  EXPECT_EQ(SpriteFrame::create("/t1", Rect(0, 0, 1, 1))->getTexture(), t);
}

// A sprite given no texture shows the cache's 2 x 2 white one, not premultiplied.
TEST_F(SpriteTest, EmptySpriteUsesWhiteTexture) {
  Sprite* sprite = Sprite::create();
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->getTexture(), cache->getTextureForKey(Sprite::WHITE_TEXTURE_KEY));
  EXPECT_EQ(sprite->getTexture()->getPixelsWide(), 2);
  EXPECT_TRUE(sprite->getTextureRect().equals(Rect::ZERO));
  EXPECT_EQ(sprite->getBlendFunc().src, BlendFunc::ALPHA_NON_PREMULTIPLIED.src);
  EXPECT_FALSE(sprite->isOpacityModifyRGB());
  EXPECT_EQ(Sprite::create()->getTexture(), sprite->getTexture());
}

// Files load through the texture cache, whole or by rectangle.
TEST_F(SpriteTest, FromFiles) {
  test::TempDir dir;
  const std::string path = dir.path() + "s.png";
  ASSERT_TRUE(test::writeFile(
      path, test::encodePng(4, 2, PNG_COLOR_TYPE_RGBA, 8, test::Bytes(4 * 2 * 4, 0xFF))));
  Sprite* whole = Sprite::create(path);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->getTexture(), cache->getTextureForKey(path));
  EXPECT_TRUE(whole->getContentSize().equals(Size(4, 2)));
  Sprite* part = Sprite::create(path, Rect(1, 0, 2, 2));
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->getTexture(), whole->getTexture());
  EXPECT_FLOAT_EQ(part->getQuad().bl.texCoords.u, 0.25f);
  Sprite* later = Sprite::create();
  later->setTexture(path);
  EXPECT_TRUE(later->getTextureRect().equals(Rect(0, 0, 4, 2)));
  // Without a stored frame, the frame is made from what is shown, in pixels.
  Director::getInstance()->setContentScaleFactor(2);
  SpriteFrame* frame = part->getSpriteFrame();
  EXPECT_EQ(frame->getTexture(), part->getTexture());
  EXPECT_TRUE(frame->getRectInPixels().equals(Rect(2, 0, 4, 4)));
}

// Missing files, null textures and null frames fail creation.
TEST_F(SpriteTest, BadInputGivesNull) {
  test::LogCapture log;
  EXPECT_EQ(Sprite::create("/no/such.png"), nullptr);
  EXPECT_TRUE(log.contains("/no/such.png"));
  EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
  EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
}

// A trimmed frame places its rectangle by the frame's offset, mirrored when flipped.
TEST_F(SpriteTest, TrimmedFrameOffset) {
  Texture2D* t = texture("/t2", 1, {kRed4B});
  SpriteFrame* frame =
      SpriteFrame::createWithTexture(t, Rect(0, 0, 60, 40), false, Vec2(3, -2), Size(100, 80));
  Sprite* sprite = Sprite::createWithSpriteFrame(frame);
  ASSERT_NE(sprite, nullptr);
  EXPECT_TRUE(sprite->getOffsetPosition().equals(Vec2(23, 18)));
  EXPECT_TRUE(sprite->getContentSize().equals(Size(100, 80)));
  EXPECT_TRUE(sprite->isFrameDisplayed(frame));
  EXPECT_EQ(sprite->getSpriteFrame(), frame);
  sprite->setFlippedX(true);
  sprite->setSpriteFrame(frame);
  EXPECT_TRUE(sprite->getOffsetPosition().equals(Vec2(17, 18)));
}

// A rotated rectangle reads the texture sideways.
TEST_F(SpriteTest, RotatedTextureCoords) {
  std::vector<Color4B> pixels(256 * 256, kRed4B);
  Texture2D* t = texture("/t3", 256, pixels);
  Sprite* sprite = Sprite::createWithTexture(t, Rect(10, 20, 30, 50), true);
  const V3F_C4B_T2F_Quad& q = sprite->getQuad();
  EXPECT_FLOAT_EQ(q.bl.texCoords.u, 10 / 256.f);
  EXPECT_FLOAT_EQ(q.bl.texCoords.v, 20 / 256.f);
  EXPECT_FLOAT_EQ(q.br.texCoords.v, 50 / 256.f);
  EXPECT_FLOAT_EQ(q.tl.texCoords.u, 60 / 256.f);
  EXPECT_FLOAT_EQ(q.tr.texCoords.v, 50 / 256.f);
  // Flipped Y swaps a rotated rectangle's left and right.
  sprite->setFlippedY(true);
  sprite->setTextureRect(Rect(10, 20, 30, 50), true, Size(30, 50));
  EXPECT_FLOAT_EQ(sprite->getQuad().bl.texCoords.u, 60 / 256.f);
  EXPECT_FLOAT_EQ(sprite->getQuad().bl.texCoords.v, 20 / 256.f);
}

// Drawn for real: the texture rectangle picks the texels; flipping mirrors them.
TEST_F(SpriteTest, DrawsTextureRectAndFlips) {
  Texture2D* t = texture("/t4", 3, {kRed4B, kGreen4B, kBlue4B});
  Sprite* sprite = Sprite::createWithTexture(t, Rect(1, 0, 2, 1));
  ASSERT_NE(sprite, nullptr);
  auto expectDrawn = [&](const Color4B& left, const Color4B& right) {
    auto pixels = drawn(sprite);
    EXPECT_TRUE(same(pixels.first, left));
    EXPECT_TRUE(same(pixels.second, right));
  };
  expectDrawn(kGreen4B, kBlue4B);
  sprite->setFlippedX(true);
  expectDrawn(kBlue4B, kGreen4B);
  // Rebuilding the rectangle after flipping shows the same mirrored image.
  sprite->setTextureRect(Rect(1, 0, 2, 1));
  expectDrawn(kBlue4B, kGreen4B);
  sprite->setFlippedX(false);
  expectDrawn(kGreen4B, kBlue4B);
}

// Flipping the same way twice mirrors once; flipping back restores the vertices.
TEST_F(SpriteTest, FlipTwiceMirrorsOnce) {
  Texture2D* t = texture("/t5", 1, {kRed4B});
  Sprite* sprite = Sprite::createWithTexture(t, Rect(0, 0, 1, 1), false);
  SpriteFrame* frame =
      SpriteFrame::createWithTexture(t, Rect(0, 0, 2, 2), false, Vec2(1, 0), Size(10, 4));
  sprite->setSpriteFrame(frame);
  const float x = sprite->getQuad().bl.vertices.x;
  sprite->setFlippedX(true);
  sprite->setFlippedX(true);
  EXPECT_FLOAT_EQ(sprite->getQuad().bl.vertices.x, 10 - x);
  sprite->setFlippedX(false);
  EXPECT_FLOAT_EQ(sprite->getQuad().bl.vertices.x, x);
}

// Premultiplied textures scale colours by opacity; others only take the alpha.
TEST_F(SpriteTest, OpacityAndColour) {
  Sprite* premultiplied = Sprite::createWithTexture(texture("/t6", 1, {kRed4B}, true));
  EXPECT_TRUE(premultiplied->isOpacityModifyRGB());
  EXPECT_EQ(premultiplied->getBlendFunc().src, BlendFunc::ALPHA_PREMULTIPLIED.src);
  premultiplied->setColor(Color3B(200, 100, 50));
  premultiplied->setOpacity(128);
  EXPECT_TRUE(same(premultiplied->getQuad().tr.colors, Color4B(100, 50, 25, 128)));
  premultiplied->setOpacity(0);
  EXPECT_TRUE(same(premultiplied->getQuad().bl.colors, Color4B(0, 0, 0, 0)));

  Sprite* straight = Sprite::createWithTexture(texture("/t7", 1, {kRed4B}));
  straight->setColor(Color3B(200, 100, 50));
  straight->setOpacity(0);
  EXPECT_TRUE(same(straight->getQuad().bl.colors, Color4B(200, 100, 50, 0)));

  // Drawn half-transparent over black with straight alpha blending.
  Sprite* half = Sprite::createWithTexture(texture("/t8", 1, {Color4B(255, 255, 255, 255)}));
  half->setOpacity(128);
  auto pixels = drawn(half);
  EXPECT_NEAR(pixels.first.r, 128, 2);
}

// Under the default camera a sprite that was outside the view shows once the
// camera scrolls to it, though its own transform stays the same.
class SpriteCullingTest : public test::FrameTest {};

TEST_F(SpriteCullingTest, CameraScrollRetestsCulling) {
  Sprite* sprite = Sprite::create();
  ASSERT_NE(sprite, nullptr);
  sprite->setTextureRect(Rect(0, 0, 16, 16));
  sprite->setColor(Color3B(255, 0, 0));
  sprite->setPosition(Vec2(kSize + 32, 32));
  drawFrame(sprite);
  EXPECT_TRUE(pixelIs(32, 32, {0, 0, 0, 255}));
  Camera* camera = Director::getInstance()->getRunningScene()->getDefaultCamera();
  ASSERT_NE(camera, nullptr);
  camera->setPositionX(camera->getPositionX() + kSize);
  nextFrame();
  EXPECT_TRUE(pixelIs(32, 32, {255, 0, 0, 255}));
  // Still shown while nothing moves, and hidden again when the camera goes back.
  nextFrame();
  EXPECT_TRUE(pixelIs(32, 32, {255, 0, 0, 255}));
  camera->setPositionX(camera->getPositionX() - kSize);
  nextFrame();
  EXPECT_TRUE(pixelIs(32, 32, {0, 0, 0, 255}));
}

}  // namespace
}  // namespace kite
