#include "nodes/MotionStreak.h"

#include <cmath>
#include <vector>

#include "app/Director.h"
#include "foundation/Image.h"
#include "nodes/Grabber.h"
#include "nodes/RenderFixture.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/LogCapture.h"
#include "support/Pixels.h"

namespace kite {
namespace {

using kite::test::kBlack;

class MotionStreakTest : public test::FrameTest {
 protected:
  void TearDown() override {
    if (Director::hasInstance()) Director::getInstance()->getTextureCache()->removeAllTextures();
    test::FrameTest::TearDown();
  }
  static Texture2D* white() {
    const std::vector<unsigned char> bytes(4 * 4 * 4, 255);
    auto* image = new Image();
    EXPECT_TRUE(image->initWithRawData(bytes.data(), ssize_t(bytes.size()), 4, 4, 8, false));
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(image, "white4");
    image->release();
    return texture;
  }
};

// Fades that are not positive and finite, and missing textures, fail init.
TEST_F(MotionStreakTest, BadArgumentsFailInit) {
  test::LogCapture logs;
  for (float fade : {0.0f, -1.0f, NAN, INFINITY})
    EXPECT_EQ(MotionStreak::create(fade, -1, 10, Color3B::WHITE, white()), nullptr) << fade;
  EXPECT_TRUE(logs.contains("fade"));
  EXPECT_EQ(MotionStreak::create(1, -1, 10, Color3B::WHITE, static_cast<Texture2D*>(nullptr)), nullptr);
  EXPECT_EQ(MotionStreak::create(1, -1, 10, Color3B::WHITE, "no-such-streak.png"), nullptr);
  EXPECT_TRUE(logs.contains("no texture"));
}

// Sizes, the minimum segment, the head/position split, the ageing of alpha
// and dropping of dead points, and reset.
TEST_F(MotionStreakTest, HistoryRules) {
  auto* streak = MotionStreak::create(0.5f, -1, 10, Color3B(255, 0, 0), white());
  ASSERT_NE(streak, nullptr);
  EXPECT_EQ(streak->getMaxPoints(), 32u);
  EXPECT_FLOAT_EQ(streak->getMinSegmentSquared(), 4);

  streak->update(0.1f);  // never positioned: nothing happens
  EXPECT_EQ(streak->getPointCount(), 0u);

  streak->setPosition(10, 10);
  EXPECT_EQ(streak->getPosition(), Vec2(10, 10));
  EXPECT_EQ(streak->getNodeToParentTransform().m[12], 0);
  streak->update(0);
  EXPECT_EQ(streak->getPointCount(), 1u);
  streak->setPosition(11, 10);  // closer than the minimum segment
  streak->update(0);
  EXPECT_EQ(streak->getPointCount(), 1u);
  streak->setPosition(13, 10);
  streak->update(0);
  EXPECT_EQ(streak->getPointCount(), 2u);
  EXPECT_EQ(streak->getColors()[3], 255);

  streak->update(0.25f);  // half the fade time
  EXPECT_NEAR(streak->getColors()[3], 127, 1);
  EXPECT_EQ(streak->getColors()[0], 255);
  streak->update(0.25f);  // life reaches 0: dropped; the head is appended again
  EXPECT_EQ(streak->getPointCount(), 1u);
  EXPECT_EQ(streak->getPoints()[0], Vec2(13, 10));

  streak->setOpacity(0);
  EXPECT_EQ(streak->getOpacity(), 0);
  streak->reset();
  EXPECT_EQ(streak->getPointCount(), 0u);
  streak->setPosition(40, 40);
  streak->update(0);
  EXPECT_EQ(streak->getPoints()[0], Vec2(40, 40));
}

// The ribbon is drawn along the path in the streak's colour, nowhere else.
TEST_F(MotionStreakTest, RibbonOnFrame) {
  auto* streak = MotionStreak::create(2, -1, 8, Color3B(255, 0, 0), white());
  for (float x = 8; x <= 56; x += 8) {
    streak->setPosition(x, 32);
    streak->update(0.01f);
  }
  drawFrame(streak);
  const test::Pixel mid = target->pixel(32, 32);
  EXPECT_GT(mid[0], 200);
  EXPECT_EQ(mid[1], 0);
  EXPECT_TRUE(pixelIs(32, 44, kBlack));
  EXPECT_TRUE(pixelIs(60, 32, kBlack));
  EXPECT_EQ(Director::getInstance()->getRenderer()->getDrawnVertices(), 2 * streak->getPointCount());
}

// A second init frees the first's arrays (the leak check sees it) and lays
// the texture across the ribbon again up to its last point: red on one
// side, green on the other.
TEST_F(MotionStreakTest, InitTwice) {
  const std::vector<unsigned char> bytes = {255, 0, 0, 255, 0, 255, 0, 255};
  auto* image = new Image();
  ASSERT_TRUE(image->initWithRawData(bytes.data(), ssize_t(bytes.size()), 2, 1, 8, false));
  Texture2D* redGreen = Director::getInstance()->getTextureCache()->addImage(image, "red-green");
  image->release();
  auto* streak = MotionStreak::create(2, -1, 8, Color3B::WHITE, redGreen);
  ASSERT_NE(streak, nullptr);
  auto trace = [streak] {
    for (float x = 8; x <= 56; x += 8) {
      streak->setPosition(x, 32);
      streak->update(0.01f);
    }
  };
  trace();
  ASSERT_TRUE(streak->initWithFade(1, -1, 8, Color3B::WHITE, redGreen));
  EXPECT_EQ(streak->getPointCount(), 0u);
  EXPECT_EQ(streak->getMaxPoints(), 62u);
  trace();
  ASSERT_EQ(streak->getPointCount(), 7u);
  drawFrame(streak);
  for (int x : {20, 55}) {
    SCOPED_TRACE(x);
    const test::Pixel a = target->pixel(x, 29), b = target->pixel(x, 35);
    EXPECT_GT(std::abs(int(a[0]) - int(b[0])), 150);
    EXPECT_GT(std::abs(int(a[1]) - int(b[1])), 150);
  }
}

class GrabberTest : public test::GLRenderTest {};

// Grabbing and the before/after pair leave binding and clear colour as they
// were; the texture starts transparent.
TEST_F(GrabberTest, RestoresStateAndClearsTexture) {
  test::OffscreenTarget screen(8, 8);
  GLint before = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &before);
  glClearColor(0.25f, 0.5f, 0.75f, 1);

  const std::vector<unsigned char> bytes(8 * 8 * 4, 200);
  auto* texture = new Texture2D();
  ASSERT_TRUE(texture->initWithData(bytes.data(), ssize_t(bytes.size()), Texture2D::PixelFormat::RGBA8888, 8, 8,
                                    Size(8, 8)));
  auto* grabber = new Grabber();
  EXPECT_TRUE(grabber->grab(texture));
  GLint now = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &now);
  EXPECT_EQ(now, before);

  grabber->beforeRender(texture);
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &now);
  EXPECT_NE(now, before);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 4, 8);
  glClearColor(1, 0, 0, 1);
  GL::clear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  unsigned char drawn[4], untouched[4];
  glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, drawn);
  glReadPixels(6, 6, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, untouched);
  glClearColor(1, 0, 0, 1);  // as drawing code may leave it
  grabber->afterRender(texture);

  EXPECT_EQ(drawn[0], 255);
  for (unsigned char c : untouched) EXPECT_EQ(c, 0);
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &now);
  EXPECT_EQ(now, before);
  GLfloat clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_FLOAT_EQ(clear[0], 0.25f);
  EXPECT_FLOAT_EQ(clear[2], 0.75f);
  grabber->release();
  texture->release();
}

}  // namespace
}  // namespace kite
