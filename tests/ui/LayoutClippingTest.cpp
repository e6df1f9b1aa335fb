#include <string>
#include <vector>

#include "nodes/ClippingNode.h"
#include "nodes/DrawNode.h"
#include "nodes/Layer.h"
#include "nodes/RenderFixture.h"
#include "nodes/StencilLayer.h"
#include "platform/GL.h"
#include "platform/ios/GLView.h"
#include "renderer/Renderer.h"
#include "support/LogCapture.h"
#include "support/StencilState.h"
#include "ui/Layout.h"

namespace kite::ui {
namespace {

const test::Pixel kRed{255, 0, 0, 255};
using test::kBlack;

// A layout that shows its stencil node.
class StencilProbeLayout : public Layout {
 public:
  KT_CREATE_FUNC(StencilProbeLayout)
  DrawNode* stencil() const { return _clippingStencil; }
};

// A node that notes the stencil layer current when the renderer reaches it.
class LayerProbe : public Node {
 public:
  static LayerProbe* create(std::vector<int>* layers) {
    auto* node = new LayerProbe();
    node->init();
    node->_layers = layers;
    node->autorelease();
    return node;
  }
  void draw(Renderer* renderer, const Mat4&, uint32_t) override {
    _command.init(_globalZOrder);
    _command.func = [this]() { _layers->push_back(StencilLayer::current()); };
    renderer->addCommand(&_command);
  }

 private:
  std::vector<int>* _layers = nullptr;
  CustomCommand _command;
};

Layout* clipLayout(Rect rect, Layout::ClippingType type, bool red = false) {
  auto* layout = StencilProbeLayout::create();
  layout->setPosition(rect.origin);
  layout->setContentSize(rect.size);
  layout->setClippingType(type);
  layout->setClippingEnabled(true);
  if (red) {
    layout->setBackGroundColor(Color3B(255, 0, 0));
    layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
  }
  return layout;
}

class LayoutClippingTest : public test::FrameTest {};

// Nested stencil layouts take layers 0 and 1, draw only inside both
// rectangles and leave the GL stencil and depth-write state as they found it.
TEST_F(LayoutClippingTest, NestedStencilLayouts) {
  drawFrame(Node::create());  // the state a frame leaves without clipping
  std::vector<int> layers;
  Layout* outer = clipLayout(Rect(0, 0, 40, 64), Layout::ClippingType::STENCIL);
  Layout* inner = clipLayout(Rect(24, 8, 40, 48), Layout::ClippingType::STENCIL, true);
  outer->addChild(LayerProbe::create(&layers));
  outer->addChild(inner);
  inner->addChild(LayerProbe::create(&layers));
  const test::StencilState before = test::StencilState::capture();
  drawFrame(outer);
  EXPECT_EQ(layers, (std::vector<int>{0, 1}));
  test::expectSameStencilState(before, test::StencilState::capture());
  EXPECT_EQ(StencilLayer::current(), -1);
  EXPECT_TRUE(pixelIs(30, 30, kRed));   // inside both
  EXPECT_TRUE(pixelIs(44, 30, kBlack)); // inside the inner only
  EXPECT_TRUE(pixelIs(30, 4, kBlack));  // inside the outer only
  EXPECT_TRUE(pixelIs(39, 55, kRed));
}

// A stencil layout inside a clipping node gets the next layer, so both clip.
TEST_F(LayoutClippingTest, StencilLayoutInsideClippingNode) {
  auto* stencil = DrawNode::create();
  stencil->drawSolidRect(Vec2(0, 0), Vec2(32, 64), Color4F(1, 1, 1, 1));
  auto* clip = ClippingNode::create(stencil);
  std::vector<int> layers;
  Layout* layout = clipLayout(Rect(16, 0, 48, 32), Layout::ClippingType::STENCIL, true);
  layout->addChild(LayerProbe::create(&layers));
  clip->addChild(layout);
  drawFrame(clip);
  EXPECT_EQ(layers, (std::vector<int>{1}));
  EXPECT_TRUE(pixelIs(24, 16, kRed));
  EXPECT_TRUE(pixelIs(40, 16, kBlack));  // outside the clipping node's stencil
  EXPECT_TRUE(pixelIs(8, 16, kBlack));   // outside the layout
  EXPECT_TRUE(pixelIs(24, 40, kBlack));
}

// Nesting past the stencil bits: that level draws nothing and says so once.
TEST_F(LayoutClippingTest, NestingBeyondStencilBitsIsRefused) {
  GLint bits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &bits);
  ASSERT_GT(bits, 0);
  Node* root = Node::create();
  Node* parent = root;
  for (int level = 0; level <= bits; ++level) {
    Layout* layout = clipLayout(Rect(0, 0, 64, 64), Layout::ClippingType::STENCIL);
    layout->setBackGroundColor(level == bits ? Color3B(0, 255, 0) : Color3B(255, 0, 0));
    layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    parent->addChild(layout);
    parent = layout;
  }
  test::LogCapture logs;
  drawFrame(root);
  EXPECT_TRUE(logs.contains("Layout: nesting depth " + std::to_string(bits + 1)));
  EXPECT_TRUE(pixelIs(32, 32, kRed));
  EXPECT_EQ(StencilLayer::current(), -1);
  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
}

// The full-screen quad that clears a layer is one draw call of four vertices.
TEST_F(LayoutClippingTest, ClearQuadCounted) {
  auto* renderer = Director::getInstance()->getRenderer();
  auto* shape = DrawNode::create();
  const Vec2 rect[4] = {Vec2(0, 0), Vec2(20, 0), Vec2(20, 20), Vec2(0, 20)};
  shape->drawPolygon(rect, 4, Color4F(0, 1, 0, 1), 0, Color4F(0, 1, 0, 1));
  drawFrame(shape);
  const int64_t shapeBatches = renderer->getDrawnBatches();
  const int64_t shapeVertices = renderer->getDrawnVertices();
  drawFrame(clipLayout(Rect(0, 0, 20, 20), Layout::ClippingType::STENCIL));
  EXPECT_EQ(renderer->getDrawnBatches() - shapeBatches, 1);
  EXPECT_EQ(renderer->getDrawnVertices() - shapeVertices, 4);
}

// Scissor layouts: the intersection with the clipping parent, zero size
// outside it, and a search that stops at a plain node.
TEST_F(LayoutClippingTest, ScissorRectangles) {
  Layout* outer = clipLayout(Rect(0, 0, 40, 64), Layout::ClippingType::SCISSOR);
  Layout* inner = clipLayout(Rect(24, -10, 40, 48), Layout::ClippingType::SCISSOR, true);
  outer->addChild(inner);
  Layout* away = clipLayout(Rect(50, 0, 10, 10), Layout::ClippingType::SCISSOR);
  outer->addChild(away);
  Node* plain = Node::create();
  outer->addChild(plain);
  Layout* beyond = clipLayout(Rect(30, 0, 20, 10), Layout::ClippingType::SCISSOR);
  plain->addChild(beyond);
  drawFrame(outer);
  EXPECT_TRUE(inner->getClippingRect().equals(Rect(24, 0, 16, 38)));  // cut right and at the bottom
  EXPECT_EQ(away->getClippingRect().size.width, 0);
  EXPECT_TRUE(beyond->getClippingRect().equals(Rect(30, 0, 20, 10)));
  EXPECT_TRUE(pixelIs(30, 20, kRed));
  EXPECT_TRUE(pixelIs(44, 20, kBlack));
  EXPECT_TRUE(pixelIs(30, 40, kBlack));
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

  // A layout moved under another parent finds its new clipping parent.
  inner->retain();
  inner->removeFromParent();
  plain->addChild(inner);
  inner->release();
  nextFrame();
  EXPECT_TRUE(inner->getClippingRect().equals(Rect(24, -10, 40, 48)));
}

// The stencil and the scissor clip the same rectangle, whatever the anchor.
TEST_F(LayoutClippingTest, AnchoredLayoutsClipTheirOwnRectangle) {
  for (auto type : {Layout::ClippingType::STENCIL, Layout::ClippingType::SCISSOR}) {
    Layout* layout = clipLayout(Rect(32, 32, 20, 20), type, true);
    layout->setAnchorPoint(Vec2(0.5f, 0.5f));  // covers 22..42
    drawFrame(layout);
    EXPECT_TRUE(pixelIs(24, 24, kRed)) << int(type);
    EXPECT_TRUE(pixelIs(40, 40, kRed)) << int(type);
    EXPECT_TRUE(pixelIs(20, 30, kBlack)) << int(type);
    EXPECT_TRUE(pixelIs(44, 30, kBlack)) << int(type);
  }
}

// Changing the type keeps clipping on; only the stencil type has a stencil node.
TEST_F(LayoutClippingTest, ClippingTypeSwitch) {
  auto* layout = static_cast<StencilProbeLayout*>(clipLayout(Rect(0, 0, 10, 10), Layout::ClippingType::STENCIL));
  EXPECT_NE(layout->stencil(), nullptr);
  layout->setClippingType(Layout::ClippingType::SCISSOR);
  EXPECT_TRUE(layout->isClippingEnabled());
  EXPECT_EQ(layout->stencil(), nullptr);
  layout->setClippingType(Layout::ClippingType::STENCIL);
  EXPECT_TRUE(layout->isClippingEnabled());
  EXPECT_NE(layout->stencil(), nullptr);
  layout->setClippingEnabled(false);
  EXPECT_EQ(layout->stencil(), nullptr);
}

// A touch counts only inside every clipping layout above the widget.
TEST_F(LayoutClippingTest, TouchesClippedByLayouts) {
  Layout* outer = clipLayout(Rect(0, 0, 20, 64), Layout::ClippingType::SCISSOR);  // x below 20
  Layout* inner = clipLayout(Rect(0, 12, 64, 52), Layout::ClippingType::STENCIL);  // y from 12
  outer->addChild(inner);
  auto* widget = Widget::create();
  widget->ignoreContentAdaptWithSize(false);
  widget->setContentSize(Size(16, 16));
  widget->setPosition(Vec2(16, 4));  // world 8..24 on both axes
  widget->setTouchEnabled(true);
  std::vector<std::string> calls;
  widget->addClickEventListener([&](Ref*) { calls.push_back("click"); });
  inner->addChild(widget);
  drawFrame(outer);
  GLView* view = Director::getInstance()->getOpenGLView();
  auto tap = [&](float x, float y) {
    intptr_t id = 1;
    float xs[] = {x};
    float ys[] = {kSize - y};
    view->handleTouchesBegin(1, &id, xs, ys);
    view->handleTouchesEnd(1, &id, xs, ys);
  };
  tap(22, 16);  // outside the outer layout
  tap(16, 10);  // outside the inner layout
  EXPECT_TRUE(calls.empty());
  tap(16, 16);
  EXPECT_EQ(calls, (std::vector<std::string>{"click"}));
}

}  // namespace
}  // namespace kite::ui
