#include "ui/LayoutComponent.h"

#include "nodes/NodeFixture.h"
#include "ui/Helper.h"
#include "ui/Widget.h"

namespace kite::ui {
namespace {

using HEdge = LayoutComponent::HorizontalEdge;
using VEdge = LayoutComponent::VerticalEdge;

class LayoutComponentTest : public test::NodeTest {
 protected:
  void TearDown() override {
    Helper::changeLayoutSystemActiveState(true);
    test::NodeTest::TearDown();
  }
  // A node of the given size, anchor (0.5, 0.5), under parent.
  static Node* child(Node* parent, Size size) {
    auto* node = Node::create();
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setContentSize(size);
    parent->addChild(node);
    return node;
  }
  static Node* sized(Size size) {
    auto* node = Node::create();
    node->setContentSize(size);
    return node;
  }
};

// An edge keeps its margin when the parent grows.
TEST_F(LayoutComponentTest, RightEdgeFollowsTheParent) {
  Node* parent = sized(Size(300, 100));
  Node* owner = child(parent, Size(50, 20));
  LayoutComponent* layout = LayoutComponent::bindLayoutComponent(owner);
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(LayoutComponent::bindLayoutComponent(owner), layout);
  EXPECT_EQ(owner->getComponent("__ui_layout"), layout);
  layout->setHorizontalEdge(HEdge::Right);
  layout->setRightMargin(10);
  layout->refreshLayout();
  EXPECT_FLOAT_EQ(owner->getPositionX(), 265);
  parent->setContentSize(Size(400, 100));
  layout->refreshLayout();
  EXPECT_FLOAT_EQ(owner->getPositionX(), 365);
  EXPECT_FLOAT_EQ(owner->getContentSize().width, 50);

  // Top edge: the setters keep the margins as snapshots of the geometry.
  owner->setPositionY(70);
  layout->setVerticalEdge(VEdge::Top);
  EXPECT_FLOAT_EQ(layout->getTopMargin(), 20);
  EXPECT_FLOAT_EQ(layout->getBottomMargin(), 60);
  parent->setContentSize(Size(400, 200));
  layout->refreshLayout();
  EXPECT_FLOAT_EQ(owner->getPositionY(), 170);
}

// Stretching between margins never makes a negative size.
TEST_F(LayoutComponentTest, CentreStretchClampsAtZero) {
  Node* parent = sized(Size(25, 100));
  Node* owner = child(parent, Size(50, 20));
  LayoutComponent* layout = LayoutComponent::bindLayoutComponent(owner);
  layout->setHorizontalEdge(HEdge::Center);
  layout->setStretchWidthEnabled(true);
  layout->setLeftMargin(10);
  layout->setRightMargin(20);
  layout->refreshLayout();
  EXPECT_FLOAT_EQ(owner->getContentSize().width, 0);
  EXPECT_FLOAT_EQ(owner->getPositionX(), 10);
}

// Percentages size and place against the parent; percent-only ignores the edges.
TEST_F(LayoutComponentTest, PercentagesAndPercentOnly) {
  Node* parent = sized(Size(200, 100));
  Node* owner = child(parent, Size(10, 10));
  LayoutComponent* layout = LayoutComponent::bindLayoutComponent(owner);
  layout->setPercentWidthEnabled(true);
  layout->setPercentWidth(0.5f);
  layout->setPositionPercentXEnabled(true);
  layout->setPositionPercentX(0.25f);
  layout->setUsingPercentContentSize(true);
  layout->setPercentHeight(0.2f);
  EXPECT_TRUE(layout->getUsingPercentContentSize());
  parent->setContentSize(Size(400, 300));
  layout->refreshLayout();
  EXPECT_FLOAT_EQ(owner->getContentSize().width, 200);
  EXPECT_FLOAT_EQ(owner->getContentSize().height, 60);
  EXPECT_FLOAT_EQ(owner->getPositionX(), 100);

  // An edge turns position percent off, and percent-only leaves that axis alone.
  layout->setHorizontalEdge(HEdge::Left);
  EXPECT_FALSE(layout->isPositionPercentXEnabled());
  layout->setPercentOnlyEnabled(true);
  parent->setContentSize(Size(800, 300));
  layout->refreshLayout();
  EXPECT_FLOAT_EQ(owner->getContentSize().width, 200);
  EXPECT_FLOAT_EQ(owner->getPositionX(), 100);
  // Back on the none edge only the enabled percentages apply, stretch or not.
  layout->setPositionPercentXEnabled(true);
  EXPECT_EQ(layout->getHorizontalEdge(), HEdge::None);
  layout->setStretchWidthEnabled(true);
  EXPECT_FALSE(layout->isPercentWidthEnabled());
  layout->refreshLayout();
  EXPECT_FLOAT_EQ(owner->getPositionX(), 800 * layout->getPositionPercentX());
  EXPECT_FLOAT_EQ(owner->getContentSize().width, 200);
}

// Without a parent the setters only move or resize; zero parent sizes give 0.
TEST_F(LayoutComponentTest, NoParentAndZeroParent) {
  Node* owner = sized(Size(10, 10));
  LayoutComponent* layout = LayoutComponent::bindLayoutComponent(owner);
  layout->setPosition(Vec2(5, 6));
  layout->setSize(Size(7, 8));
  layout->setPercentWidth(2);
  layout->refreshLayout();
  EXPECT_EQ(owner->getPosition(), Vec2(5, 6));
  EXPECT_TRUE(owner->getContentSize().equals(Size(7, 8)));

  Node* parent = sized(Size(0, 0));
  parent->addChild(owner);
  layout->setPercentWidthEnabled(true);
  layout->setPositionPercentXEnabled(true);
  layout->setSize(Size(30, 40));
  layout->setPosition(Vec2(9, 9));
  EXPECT_FLOAT_EQ(layout->getPercentWidth(), 0);
  EXPECT_FLOAT_EQ(owner->getContentSize().width, 0);
  EXPECT_FLOAT_EQ(owner->getContentSize().height, 40);
  EXPECT_FLOAT_EQ(owner->getPositionX(), 0);
  EXPECT_FLOAT_EQ(owner->getPositionY(), 9);
}

// A refresh goes down through nodes that carry a component, and stops when
// switched off, by the component or for the whole system.
TEST_F(LayoutComponentTest, RefreshWalksTheComponentBranches) {
  Node* root = sized(Size(100, 100));
  Node* a = child(root, Size(10, 10));
  Node* b = child(a, Size(10, 10));
  Node* plain = child(root, Size(10, 10));
  Node* below = child(plain, Size(10, 10));
  LayoutComponent* la = LayoutComponent::bindLayoutComponent(a);
  LayoutComponent* lb = LayoutComponent::bindLayoutComponent(b);
  LayoutComponent* lbelow = LayoutComponent::bindLayoutComponent(below);
  for (LayoutComponent* l : {la, lb, lbelow}) {
    l->setPercentWidthEnabled(true);
    l->setPercentWidth(0.5f);
  }
  a->setContentSize(Size(1, 10));
  b->setContentSize(Size(1, 10));
  below->setContentSize(Size(1, 10));

  la->setActiveEnabled(false);
  Helper::doLayout(root);
  EXPECT_FLOAT_EQ(a->getContentSize().width, 1);
  EXPECT_FLOAT_EQ(b->getContentSize().width, 1);

  la->setActiveEnabled(true);
  Helper::changeLayoutSystemActiveState(false);
  Helper::doLayout(root);
  EXPECT_FLOAT_EQ(a->getContentSize().width, 1);
  la->refreshLayout();  // the owner itself, but its own doLayout refreshes nothing
  EXPECT_FLOAT_EQ(a->getContentSize().width, 50);
  EXPECT_FLOAT_EQ(b->getContentSize().width, 1);

  Helper::changeLayoutSystemActiveState(true);
  a->setContentSize(Size(1, 10));
  Helper::doLayout(root);
  EXPECT_FLOAT_EQ(a->getContentSize().width, 50);
  EXPECT_FLOAT_EQ(b->getContentSize().width, 25);
  EXPECT_FLOAT_EQ(below->getContentSize().width, 1);  // under a node with no component
}

// Keeping the bounding box in place while the anchor changes.
TEST_F(LayoutComponentTest, AnchorPositionKeepsTheBox) {
  Node* parent = sized(Size(100, 100));
  Node* owner = child(parent, Size(20, 10));
  owner->setPosition(50, 50);
  LayoutComponent* layout = LayoutComponent::bindLayoutComponent(owner);
  layout->setAnchorPosition(Vec2(0, 0));
  EXPECT_EQ(owner->getPosition(), Vec2(40, 45));
  EXPECT_FLOAT_EQ(layout->getLeftMargin(), 40);
  EXPECT_FLOAT_EQ(layout->getTopMargin(), 45);
}

// A widget with the component on routes percent size and position through it.
TEST_F(LayoutComponentTest, WidgetRoutesPercentThroughTheComponent) {
  Node* parent = sized(Size(200, 100));
  auto* widget = Widget::create();
  widget->ignoreContentAdaptWithSize(false);
  parent->addChild(widget);
  widget->setLayoutComponentEnabled(true);
  widget->setSizePercent(Vec2(0.5f, 0.5f));
  EXPECT_TRUE(widget->getContentSize().equals(Size(100, 50)));
  widget->setPositionType(Widget::PositionType::PERCENT);
  widget->setPositionPercent(Vec2(0.25f, 0.5f));
  EXPECT_EQ(widget->getPosition(), Vec2(50, 50));
  parent->setContentSize(Size(400, 200));
  LayoutComponent::bindLayoutComponent(widget)->refreshLayout();
  EXPECT_EQ(widget->getPosition(), Vec2(100, 100));
  EXPECT_EQ(widget->getSizePercent(), Vec2(0.5f, 0.5f));
  EXPECT_EQ(widget->getPositionPercent(), Vec2(0.25f, 0.5f));
}

}  // namespace
}  // namespace kite::ui
