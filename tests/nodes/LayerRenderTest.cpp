#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "app/Director.h"
#include "foundation/Utils.h"
#include "nodes/Layer.h"
#include "nodes/Scene.h"
#include "platform/GL.h"
#include "support/GLTestContext.h"
#include "support/TestGLView.h"

using namespace kite;

namespace {

using Pixel = std::array<uint8_t, 4>;
constexpr int kSize = 64;

// Draws whole frames through the director into an off-screen target of kSize × kSize.
class LayerRenderTest : public test::GLRenderTest {
 protected:
  void SetUp() override {
    GLRenderTest::SetUp();
    if (IsSkipped()) return;
    // Bound first, so the director's default frame buffer is this target.
    target = std::make_unique<test::OffscreenTarget>(kSize, kSize);
    ASSERT_TRUE(target->isComplete());
    Director::getInstance()->setOpenGLView(test::TestGLView::create(kSize, kSize));
  }
  void TearDown() override {
    if (Director::hasInstance()) {
      Director::getInstance()->end();
      Director::getInstance()->mainLoop();
    }
    target.reset();
  }
  void drawFrame(Node* content) {
    auto* scene = Scene::create();
    scene->addChild(content);
    Director::getInstance()->runWithScene(scene);
    Director::getInstance()->mainLoop();
  }
  std::unique_ptr<test::OffscreenTarget> target;
};

::testing::AssertionResult pixelIs(const test::OffscreenTarget& target, int x, int y, const Pixel& want,
                                   int tolerance = 2) {
  Pixel got = target.pixel(x, y);
  for (int i = 0; i < 4; ++i)
    if (std::abs(int(got[i]) - int(want[i])) > tolerance)
      return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int(got[0]) << ","
                                           << int(got[1]) << "," << int(got[2]) << "," << int(got[3]);
  return ::testing::AssertionSuccess();
}

// A colour layer fills the whole window with its colour, every corner included; a
// translucent one blends with its alpha (the colour is not premultiplied; the
// alpha channel blends alike).
TEST_F(LayerRenderTest, ColourLayerFillsTheWindow) {
  auto* root = Node::create();
  root->addChild(LayerColor::create(Color4B(200, 40, 90, 255)));
  auto* glaze = LayerColor::create(Color4B(255, 255, 255, 128), kSize / 2, kSize);
  glaze->setPosition(Vec2(kSize / 2, 0));
  root->addChild(glaze);
  drawFrame(root);
  const Pixel want{200, 40, 90, 255};
  for (auto [x, y] : {std::pair{0, 0}, {0, kSize - 1}, {kSize / 2 - 1, kSize / 2}})
    EXPECT_TRUE(pixelIs(*target, x, y, want));
  for (auto [x, y] : {std::pair{kSize - 1, 0}, {kSize - 1, kSize - 1}, {kSize / 2, kSize / 2}})
    EXPECT_TRUE(pixelIs(*target, x, y, {228, 148, 173, 191}, 3));
}

// The default gradient runs from the start colour at the top to the end colour at
// the bottom; a horizontal vector puts the start on the left.
TEST_F(LayerRenderTest, GradientCorners) {
  drawFrame(LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255)));
  // Pixel centres sit half a pixel inside the edges.
  EXPECT_TRUE(pixelIs(*target, 0, kSize - 1, {255, 0, 0, 255}, 6));
  EXPECT_TRUE(pixelIs(*target, kSize - 1, kSize - 1, {255, 0, 0, 255}, 6));
  EXPECT_TRUE(pixelIs(*target, 0, 0, {0, 0, 255, 255}, 6));
  EXPECT_TRUE(pixelIs(*target, kSize - 1, 0, {0, 0, 255, 255}, 6));
  EXPECT_TRUE(pixelIs(*target, 32, 32, {127, 0, 127, 255}, 6));

  Director::getInstance()->end();
  Director::getInstance()->mainLoop();
  Director::getInstance()->setOpenGLView(test::TestGLView::create(kSize, kSize));
  drawFrame(LayerGradient::create(Color4B(0, 255, 0, 255), Color4B(0, 0, 0, 255), Vec2(1, 0)));
  EXPECT_TRUE(pixelIs(*target, 0, 0, {0, 255, 0, 255}, 6));
  EXPECT_TRUE(pixelIs(*target, 0, kSize - 1, {0, 255, 0, 255}, 6));
  EXPECT_TRUE(pixelIs(*target, kSize - 1, 0, {0, 0, 0, 255}, 6));
}

// A clip rectangle, relative to the layer's position, limits the layer and its
// children; what follows the layer draws unclipped again.
TEST_F(LayerRenderTest, ClipRectLimitsDrawing) {
  auto* root = Node::create();
  auto* clipped = Layer::create();
  clipped->setPosition(Vec2(8, 8));
  clipped->setClipRect(Rect(8, 8, 16, 16));  // window pixels 16..31
  clipped->addChild(LayerColor::create(Color4B(255, 255, 255, 255)));
  root->addChild(clipped, 0);
  auto* after = LayerColor::create(Color4B(0, 0, 255, 255), 8, 8);
  after->setPosition(Vec2(kSize - 8, kSize - 8));
  root->addChild(after, 1);
  drawFrame(root);

  const Pixel white{255, 255, 255, 255};
  EXPECT_TRUE(pixelIs(*target, 16, 16, white));
  EXPECT_TRUE(pixelIs(*target, 31, 31, white));
  EXPECT_TRUE(pixelIs(*target, 24, 24, white));
  for (auto [x, y] : {std::pair{15, 20}, {32, 20}, {20, 15}, {20, 32}, {0, 0}, {kSize - 9, kSize - 9}})
    EXPECT_TRUE(pixelIs(*target, x, y, {0, 0, 0, 255})) << x << "," << y;
  EXPECT_TRUE(pixelIs(*target, kSize - 1, kSize - 1, {0, 0, 255, 255}));
}

}  // namespace
