#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NodeFixture.h"
#include "RenderFixture.h"
#include "app/Director.h"
#include "foundation/Image.h"
#include "nodes/ClippingNode.h"
#include "nodes/ClippingRectangleNode.h"
#include "nodes/DrawNode.h"
#include "nodes/Layer.h"
#include "nodes/Sprite.h"
#include "platform/GL.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/LogCapture.h"
#include "support/Pixels.h"
#include "support/StencilState.h"

using namespace kite;

namespace {

const test::Pixel kRedPixel{255, 0, 0, 255};
using kite::test::kBlack;

class ClippingTest : public test::FrameTest {
 protected:
  // A draw node filling the rectangle from origin to destination.
  static DrawNode* rectStencil(Vec2 origin, Vec2 destination) {
    auto* stencil = DrawNode::create();
    stencil->drawSolidRect(origin, destination, Color4F(1, 1, 1, 1));
    return stencil;
  }
  static LayerColor* red() { return LayerColor::create(Color4B(255, 0, 0, 255)); }
};

// Without children nothing is queued, not even the stencil.
TEST_F(ClippingTest, WithoutChildrenDrawsNothing) {
  auto* root = Node::create();
  drawFrame(root);
  auto* renderer = Director::getInstance()->getRenderer();
  const int64_t base = renderer->getDrawnBatches();
  root->addChild(ClippingNode::create(rectStencil(Vec2(0, 0), Vec2(64, 64))));
  nextFrame();
  EXPECT_EQ(renderer->getDrawnBatches(), base);
  EXPECT_TRUE(pixelIs(32, 32, kBlack));
}

// Content shows inside the stencil's pixels, or outside them when inverted;
// the stencil itself never reaches the colour buffer, and the GL stencil and
// depth-write state is put back.
TEST_F(ClippingTest, ClipsToStencilOrItsInverse) {
  for (bool inverted : {false, true}) {
    SCOPED_TRACE(inverted ? "inverted" : "plain");
    auto* clip = ClippingNode::create(rectStencil(Vec2(16, 16), Vec2(48, 48)));
    clip->setInverted(inverted);
    clip->addChild(red());
    const test::StencilState before = test::StencilState::capture();
    drawFrame(clip);
    const test::Pixel in = inverted ? kBlack : kRedPixel;
    const test::Pixel out = inverted ? kRedPixel : kBlack;
    for (auto [x, y] : {std::pair{16, 16}, {32, 32}, {47, 47}}) EXPECT_TRUE(pixelIs(x, y, in)) << x << "," << y;
    for (auto [x, y] : {std::pair{15, 32}, {48, 32}, {32, 10}, {0, 0}, {63, 63}})
      EXPECT_TRUE(pixelIs(x, y, out)) << x << "," << y;

    test::expectSameStencilState(before, test::StencilState::capture());
    EXPECT_EQ(ClippingNode::getCurrentLayer(), -1);
  }
}

// Without a stencil nothing is marked: the content shows nowhere, or everywhere inverted.
TEST_F(ClippingTest, MissingStencilMarksNothing) {
  for (bool inverted : {false, true}) {
    auto* clip = ClippingNode::create();
    clip->setInverted(inverted);
    clip->addChild(red());
    drawFrame(clip);
    EXPECT_TRUE(pixelIs(32, 32, inverted ? kRedPixel : kBlack)) << inverted;
  }
}

// Nested clipping shows the inner content only where both stencils drew.
TEST_F(ClippingTest, NestedClipsIntersect) {
  auto* outer = ClippingNode::create(rectStencil(Vec2(0, 0), Vec2(40, 64)));
  auto* inner = ClippingNode::create(rectStencil(Vec2(24, 0), Vec2(64, 64)));
  inner->addChild(red());
  outer->addChild(inner);
  drawFrame(outer);
  EXPECT_TRUE(pixelIs(30, 30, kRedPixel));
  EXPECT_TRUE(pixelIs(20, 30, kBlack));
  EXPECT_TRUE(pixelIs(50, 30, kBlack));
}

// Nesting deeper than the stencil has bits is refused: that level draws
// nothing and says so; the levels above it still clip.
TEST_F(ClippingTest, NestingBeyondStencilBitsIsRefused) {
  GLint bits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &bits);
  ASSERT_GT(bits, 0);
  auto* root = Node::create();
  Node* parent = root;
  for (int level = 0; level <= bits; ++level) {
    auto* clip = ClippingNode::create(rectStencil(Vec2(0, 0), Vec2(64, 64)));
    auto* layer = LayerColor::create(level == bits ? Color4B(0, 255, 0, 255) : Color4B(255, 0, 0, 255), 64, 64);
    clip->addChild(layer);
    parent->addChild(clip);
    parent = clip;
  }
  test::LogCapture logs;
  drawFrame(root);
  EXPECT_TRUE(logs.contains("exceeds the " + std::to_string(bits) + " stencil bits"));
  EXPECT_TRUE(pixelIs(32, 32, kRedPixel));  // the refused level's green is not drawn
  EXPECT_EQ(ClippingNode::getCurrentLayer(), -1);
  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
}

// Below an alpha threshold of 1 the clip follows the stencil texture's opaque
// texels; at 1 the whole sprite quad clips.
TEST_F(ClippingTest, AlphaThresholdFollowsTexels) {
  const unsigned char texels[] = {255, 255, 255, 255, 255, 255, 255, 0};
  auto* image = new Image();
  ASSERT_TRUE(image->initWithRawData(texels, sizeof(texels), 2, 1, 8, false));
  Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(image, "/half");
  image->release();
  ASSERT_NE(texture, nullptr);
  texture->setAliasTexParameters();

  for (float threshold : {0.5f, 1.0f}) {
    SCOPED_TRACE(threshold);
    auto* sprite = Sprite::createWithTexture(texture);
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setScale(32, 64);  // left texel 0..31, right texel 32..63
    auto* clip = ClippingNode::create(sprite);
    clip->setAlphaThreshold(threshold);
    clip->addChild(red());
    drawFrame(clip);
    EXPECT_TRUE(pixelIs(16, 32, kRedPixel));
    EXPECT_TRUE(pixelIs(48, 32, threshold < 1 ? kBlack : kRedPixel));
  }
  Director::getInstance()->getTextureCache()->removeAllTextures();
}

// The stencil follows the node into and out of the running state; a stencil
// set on a running node is not entered.
TEST_F(ClippingTest, StencilFollowsRunningState) {
  std::vector<std::string> calls;
  auto* clip = ClippingNode::create(test::RecordingNode::create(&calls, "a"));
  clip->addChild(test::RecordingNode::create(&calls, "child"));
  auto* root = Node::create();
  root->addChild(clip);
  drawFrame(root);
  EXPECT_TRUE(clip->getStencil()->isRunning());
  calls.clear();
  clip->setStencil(test::RecordingNode::create(&calls, "b"));
  clip->setStencil(clip->getStencil());  // the same node again is safe
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(clip->getStencil()->isRunning());
  clip->removeFromParent();
  EXPECT_EQ(calls, (std::vector<std::string>{"b.exitStart", "child.exitStart", "b.exit", "child.exit",
                                             "child.cleanup"}));
}

class ClippingRectangleTest : public ClippingTest {};

// The region is in screen points: the node's own position does not move it.
TEST_F(ClippingRectangleTest, ClipsToRegionInScreenPoints) {
  auto* clip = ClippingRectangleNode::create(Rect(0, 0, 16, 16));
  clip->setPosition(Vec2(20, 20));
  clip->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 64, 64));
  drawFrame(clip);
  EXPECT_TRUE(pixelIs(0, 0, kBlack));  // the layer starts at the node's position, outside the region
  EXPECT_TRUE(pixelIs(24, 24, kBlack));
  auto* shifted = ClippingRectangleNode::create(Rect(0, 0, 16, 16));
  shifted->setPosition(Vec2(8, 8));
  shifted->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 64, 64));
  drawFrame(shifted);
  EXPECT_TRUE(pixelIs(8, 8, kRedPixel));
  EXPECT_TRUE(pixelIs(15, 15, kRedPixel));
  EXPECT_TRUE(pixelIs(16, 10, kBlack));
  EXPECT_TRUE(pixelIs(40, 40, kBlack));
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

// A nested region replaces the outer one for its children; after it ends the
// outer region holds again for the outer node's remaining children.
TEST_F(ClippingRectangleTest, NestedRegionsRestoreTheOuter) {
  auto* outer = ClippingRectangleNode::create(Rect(0, 0, 32, 32));
  auto* inner = ClippingRectangleNode::create(Rect(40, 40, 8, 8));
  inner->addChild(LayerColor::create(Color4B(0, 255, 0, 255), 64, 64));
  outer->addChild(inner, 0);
  auto* rest = LayerColor::create(Color4B(255, 0, 0, 255), 64, 32);
  outer->addChild(rest, 1);
  drawFrame(outer);
  EXPECT_TRUE(pixelIs(44, 44, {0, 255, 0, 255}));
  EXPECT_TRUE(pixelIs(20, 20, kRedPixel));
  EXPECT_TRUE(pixelIs(40, 20, kBlack));  // still clipped by the outer region
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

// With clipping disabled the children draw unclipped and the scissor state is untouched.
TEST_F(ClippingRectangleTest, DisabledLeavesScissorAlone) {
  auto* clip = ClippingRectangleNode::create(Rect(0, 0, 8, 8));
  clip->setClippingEnabled(false);
  clip->addChild(red());
  drawFrame(clip);
  EXPECT_TRUE(pixelIs(40, 40, kRedPixel));
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

}  // namespace

namespace {

// With two pixels per point the region is scaled to frame-buffer pixels.
TEST_F(ClippingRectangleTest, RegionInPointsUnderContentScaleTwo) {
  auto* view = test::TestGLView::create(kSize, kSize);
  view->setDesignResolutionSize(kSize / 2, kSize / 2, ResolutionPolicy::SHOW_ALL);
  Director::getInstance()->setOpenGLView(view);
  Director::getInstance()->setContentScaleFactor(2);
  auto* clip = ClippingRectangleNode::create(Rect(4, 4, 8, 8));
  clip->addChild(LayerColor::create(Color4B(255, 0, 0, 255), kSize / 2, kSize / 2));
  drawFrame(clip);
  Director::getInstance()->setContentScaleFactor(1);
  EXPECT_TRUE(pixelIs(8, 8, kRedPixel));
  EXPECT_TRUE(pixelIs(23, 23, kRedPixel));
  EXPECT_TRUE(pixelIs(7, 12, kBlack));
  EXPECT_TRUE(pixelIs(24, 12, kBlack));
  EXPECT_TRUE(pixelIs(40, 40, kBlack));
}

}  // namespace
