#include "ui/Layout.h"

#include <png.h>

#include <string>
#include <vector>

#include "foundation/ObjectFactory.h"
#include "nodes/Layer.h"
#include "nodes/NodeFixture.h"
#include "nodes/RenderFixture.h"
#include "renderer/TextureCache.h"
#include "support/ClearPool.h"
#include "support/ImageFixtures.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "ui/Box.h"
#include "ui/Scale9Sprite.h"

namespace kite::ui {
namespace {

using Align = RelativeLayoutParameter::RelativeAlign;
using Gravity = LinearLayoutParameter::LinearGravity;

// A widget that shows which parameter it keeps for each type.
class ParameterWidget : public Widget {
 public:
  KT_CREATE_FUNC(ParameterWidget)
  LayoutParameter* parameterOfType(LayoutParameter::Type type) const {
    return _layoutParameterDictionary.at(static_cast<int>(type));
  }
};

Widget* sized(float w, float h, Vec2 anchor = Vec2::ZERO) {
  auto* widget = Widget::create();
  widget->ignoreContentAdaptWithSize(false);
  widget->setContentSize(Size(w, h));
  widget->setAnchorPoint(anchor);
  return widget;
}

Layout* layoutOf(Layout::Type type, float w = 100, float h = 100) {
  auto* layout = Layout::create();
  layout->setLayoutType(type);
  layout->setContentSize(Size(w, h));
  return layout;
}

class LayoutManagerTest : public test::NodeTest {
 protected:
  void TearDown() override {
    test::clearPool();
    test::NodeTest::TearDown();
  }
};

// The vertical list runs down from the top; the horizontal one right from 0,
// each gap made of the margins; gravities place across the list.
TEST_F(LayoutManagerTest, LinearLists) {
  Layout* vertical = layoutOf(Layout::Type::VERTICAL);
  std::vector<Widget*> rows;
  for (float h : {10.0f, 20.0f, 30.0f}) {
    rows.push_back(sized(10, h));
    vertical->addChild(rows.back());
  }
  vertical->forceDoLayout();
  EXPECT_EQ(rows[0]->getPosition().y, 90);
  EXPECT_EQ(rows[1]->getPosition().y, 70);
  EXPECT_EQ(rows[2]->getPosition().y, 40);

  Layout* horizontal = layoutOf(Layout::Type::HORIZONTAL);
  Widget* first = sized(20, 10);
  Widget* second = sized(10, 10);
  horizontal->addChild(first);
  horizontal->addChild(second);
  second->getLayoutParameter()->setMargin(Margin(5, 0, 0, 0));
  horizontal->forceDoLayout();
  EXPECT_EQ(second->getLeftBoundary(), first->getRightBoundary() + 5);

  struct Case {
    Layout::Type type;
    Gravity gravity;
    float across;  // x in a vertical list, y in a horizontal one
  };
  const Case cases[] = {
      {Layout::Type::VERTICAL, Gravity::NONE, 0},          {Layout::Type::VERTICAL, Gravity::LEFT, 0},
      {Layout::Type::VERTICAL, Gravity::RIGHT, 90},        {Layout::Type::VERTICAL, Gravity::CENTER_HORIZONTAL, 45},
      {Layout::Type::VERTICAL, Gravity::BOTTOM, 0},        {Layout::Type::HORIZONTAL, Gravity::NONE, 90},
      {Layout::Type::HORIZONTAL, Gravity::BOTTOM, 0},      {Layout::Type::HORIZONTAL, Gravity::CENTER_VERTICAL, 45},
      {Layout::Type::HORIZONTAL, Gravity::RIGHT, 90},      {Layout::Type::HORIZONTAL, Gravity::CENTER_HORIZONTAL, 90},
  };
  for (const Case& c : cases) {
    Layout* layout = layoutOf(c.type);
    Widget* widget = sized(10, 10);
    layout->addChild(widget);
    static_cast<LinearLayoutParameter*>(widget->getLayoutParameter())->setGravity(c.gravity);
    layout->forceDoLayout();
    const Vec2 p = widget->getPosition();
    EXPECT_EQ(c.type == Layout::Type::VERTICAL ? p.x : p.y, c.across)
        << "type " << int(c.type) << " gravity " << int(c.gravity);
  }
}

// Every alignment with its margin rule (margins left 1, top 2, right 3,
// bottom 4), against the layout or a sibling "S" centred in it; placed before
// or after the sibling in child order.
TEST_F(LayoutManagerTest, RelativeAlignmentsAndMargins) {
  struct Case {
    Align align;
    Vec2 want;
  };
  // W is 10 x 6 anchored in its middle; S is 20 x 10 at (40, 45) in 100 x 100.
  const Case cases[] = {
      {Align::NONE, {6, 95}},
      {Align::PARENT_TOP_LEFT, {6, 95}},
      {Align::PARENT_TOP_CENTER_HORIZONTAL, {50, 95}},
      {Align::PARENT_TOP_RIGHT, {92, 95}},
      {Align::PARENT_LEFT_CENTER_VERTICAL, {6, 50}},
      {Align::CENTER_IN_PARENT, {50, 50}},
      {Align::PARENT_RIGHT_CENTER_VERTICAL, {92, 50}},
      {Align::PARENT_LEFT_BOTTOM, {6, 7}},
      {Align::PARENT_BOTTOM_CENTER_HORIZONTAL, {50, 7}},
      {Align::PARENT_RIGHT_BOTTOM, {92, 7}},
      {Align::LOCATION_ABOVE_LEFTALIGN, {46, 62}},
      {Align::LOCATION_ABOVE_CENTER, {50, 62}},
      {Align::LOCATION_ABOVE_RIGHTALIGN, {52, 62}},
      {Align::LOCATION_LEFT_OF_TOPALIGN, {32, 50}},
      {Align::LOCATION_LEFT_OF_CENTER, {32, 50}},
      {Align::LOCATION_LEFT_OF_BOTTOMALIGN, {32, 52}},
      {Align::LOCATION_RIGHT_OF_TOPALIGN, {66, 50}},
      {Align::LOCATION_RIGHT_OF_CENTER, {66, 50}},
      {Align::LOCATION_RIGHT_OF_BOTTOMALIGN, {66, 52}},
      {Align::LOCATION_BELOW_LEFTALIGN, {46, 40}},
      {Align::LOCATION_BELOW_CENTER, {50, 40}},
      {Align::LOCATION_BELOW_RIGHTALIGN, {52, 40}},
  };
  for (bool siblingFirst : {true, false}) {
    for (const Case& c : cases) {
      Layout* layout = layoutOf(Layout::Type::RELATIVE);
      Widget* sibling = sized(20, 10);
      Widget* widget = sized(10, 6, Vec2(0.5f, 0.5f));
      layout->addChild(siblingFirst ? sibling : widget);
      layout->addChild(siblingFirst ? widget : sibling);
      auto* sp = static_cast<RelativeLayoutParameter*>(sibling->getLayoutParameter());
      sp->setAlign(Align::CENTER_IN_PARENT);
      sp->setRelativeName("S");
      auto* wp = static_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
      wp->setAlign(c.align);
      wp->setRelativeToWidgetName("S");
      wp->setMargin(Margin(1, 2, 3, 4));
      layout->forceDoLayout();
      EXPECT_EQ(sibling->getPosition(), Vec2(40, 45));
      EXPECT_EQ(widget->getPosition(), c.want) << "align " << int(c.align) << (siblingFirst ? "" : " (later pass)");
      EXPECT_TRUE(wp->isPut());
    }
  }
}

// Chains placed over passes, cycles and unmatched names, and children the
// relative manager leaves alone.
TEST_F(LayoutManagerTest, RelativePasses) {
  Layout* layout = layoutOf(Layout::Type::RELATIVE);
  auto add = [&](const std::string& name, const std::string& to, Align align) {
    Widget* widget = sized(10, 10);
    widget->setPosition(Vec2(7, 7));
    layout->addChild(widget);
    auto* p = static_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
    p->setRelativeName(name);
    p->setRelativeToWidgetName(to);
    p->setAlign(align);
    return widget;
  };
  // a below b below c, c in the top-left corner: placed in three passes.
  Widget* a = add("a", "b", Align::LOCATION_BELOW_LEFTALIGN);
  Widget* b = add("b", "c", Align::LOCATION_BELOW_LEFTALIGN);
  Widget* c = add("c", "", Align::PARENT_TOP_LEFT);
  // x and y aligned to each other: never placed.
  Widget* x = add("x", "y", Align::LOCATION_RIGHT_OF_CENTER);
  Widget* y = add("y", "x", Align::LOCATION_LEFT_OF_CENTER);
  // No sibling of that name: (0, 0) plus the margins.
  Widget* lost = add("lost", "nobody", Align::LOCATION_BELOW_LEFTALIGN);
  lost->getLayoutParameter()->setMargin(Margin(1, 2, 3, 4));
  // A widget whose current parameter is linear, and a plain node.
  Widget* linear = add("linear", "", Align::CENTER_IN_PARENT);
  linear->setLayoutParameter(LinearLayoutParameter::create());
  Node* plain = Node::create();
  plain->setPosition(Vec2(3, 3));
  layout->addChild(plain);

  layout->forceDoLayout();
  EXPECT_EQ(c->getPosition(), Vec2(0, 90));
  EXPECT_EQ(b->getPosition(), Vec2(0, 80));
  EXPECT_EQ(a->getPosition(), Vec2(0, 70));
  EXPECT_EQ(x->getPosition(), Vec2(7, 7));
  EXPECT_EQ(y->getPosition(), Vec2(7, 7));
  EXPECT_EQ(lost->getPosition(), Vec2(1, -2));
  EXPECT_EQ(linear->getPosition(), Vec2(7, 7));
  EXPECT_EQ(plain->getPosition(), Vec2(3, 3));

  for (auto type : {Layout::Type::VERTICAL, Layout::Type::HORIZONTAL}) {
    Layout* list = layoutOf(type);
    Node* node = Node::create();
    node->setPosition(Vec2(3, 3));
    list->addChild(node);
    list->addChild(sized(10, 10));
    list->forceDoLayout();
    EXPECT_EQ(node->getPosition(), Vec2(3, 3)) << int(type);
  }
}

class LayoutTest : public test::NodeTest {
 protected:
  void TearDown() override {
    test::clearPool();
    test::NodeTest::TearDown();
  }
};

// A widget child gets the parameter its layout type needs; a later type adds
// its own beside the first and makes it current.
TEST_F(LayoutTest, SuppliesParametersByType) {
  Layout* layout = layoutOf(Layout::Type::VERTICAL);
  auto* child = ParameterWidget::create();
  layout->addChild(child);
  auto* linear = child->parameterOfType(LayoutParameter::Type::LINEAR);
  ASSERT_NE(linear, nullptr);
  EXPECT_EQ(child->getLayoutParameter(), linear);
  layout->setLayoutType(Layout::Type::RELATIVE);
  EXPECT_EQ(child->parameterOfType(LayoutParameter::Type::LINEAR), linear);
  ASSERT_NE(child->parameterOfType(LayoutParameter::Type::RELATIVE), nullptr);
  EXPECT_EQ(child->getLayoutParameter()->getLayoutType(), LayoutParameter::Type::RELATIVE);
  // A null child is refused by the node, with a log line.
  {
    test::LogCapture logs;
    layout->addChild(nullptr);
    layout->addChild(nullptr, 1);
    EXPECT_TRUE(logs.contains("refused a null child"));
    EXPECT_EQ(layout->getChildrenCount(), 1);
  }
  // A child the node tree refuses (it has a parent) keeps its parameters.
  auto* taken = ParameterWidget::create();
  layout->addChild(taken);
  Layout* vertical = layoutOf(Layout::Type::VERTICAL);
  vertical->addChild(taken);
  vertical->addChild(taken, 1);
  vertical->addChild(taken, 1, 2);
  vertical->addChild(taken, 1, "name");
  EXPECT_EQ(taken->getParent(), layout);
  EXPECT_EQ(taken->parameterOfType(LayoutParameter::Type::LINEAR), nullptr);
  // An absolute layout supplies nothing.
  auto* loose = ParameterWidget::create();
  layoutOf(Layout::Type::ABSOLUTE)->addChild(loose);
  EXPECT_EQ(loose->getLayoutParameter(), nullptr);
}

// Boxes are layouts preset to one type; their clones are plain layouts.
TEST_F(LayoutTest, Boxes) {
  HBox* box = HBox::create(Size(200, 50));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->getContentSize().equals(Size(200, 50)));
  EXPECT_EQ(box->getAnchorPoint(), Vec2::ZERO);
  EXPECT_EQ(box->getLayoutType(), Layout::Type::HORIZONTAL);
  Widget* child = Widget::create();
  box->addChild(child);
  ASSERT_NE(child->getLayoutParameter(), nullptr);
  EXPECT_EQ(child->getLayoutParameter()->getLayoutType(), LayoutParameter::Type::LINEAR);
  EXPECT_EQ(RelativeBox::create()->getLayoutType(), Layout::Type::RELATIVE);

  auto* copy = dynamic_cast<Layout*>(VBox::create()->clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getDescription(), "Layout");
  EXPECT_EQ(copy->getLayoutType(), Layout::Type::VERTICAL);
  EXPECT_EQ(dynamic_cast<VBox*>(copy), nullptr);

  Ref* made = ObjectFactory::getInstance()->createObject("Layout");
  EXPECT_NE(dynamic_cast<Layout*>(made), nullptr);
}

// Switching the colour type swaps the renderer, which takes the stored
// colours, opacity and vector; a clone copies the background and the flags.
TEST_F(LayoutTest, BackGroundColourSwitching) {
  Layout* layout = layoutOf(Layout::Type::ABSOLUTE, 40, 30);
  layout->setBackGroundColor(Color3B(1, 2, 3));
  layout->setBackGroundColor(Color3B(10, 20, 30), Color3B(40, 50, 60));
  layout->setBackGroundColorOpacity(128);
  layout->setBackGroundColorVector(Vec2(1, 0));
  auto find = [&](auto* type) -> decltype(type) {
    for (Node* child : layout->getProtectedChildren())
      if (auto* found = dynamic_cast<decltype(type)>(child)) return found;
    return nullptr;
  };
  layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
  auto* solid = find(static_cast<LayerColor*>(nullptr));
  ASSERT_NE(solid, nullptr);
  EXPECT_EQ(solid->getColor(), Color3B(1, 2, 3));
  EXPECT_EQ(solid->getOpacity(), 128);
  EXPECT_TRUE(solid->getContentSize().equals(Size(40, 30)));
  EXPECT_EQ(solid->getLocalZOrder(), -2);

  layout->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
  EXPECT_EQ(layout->getProtectedChildren().size(), 1);
  auto* gradient = find(static_cast<LayerGradient*>(nullptr));
  ASSERT_NE(gradient, nullptr);
  EXPECT_EQ(gradient->getStartColor(), Color3B(10, 20, 30));
  EXPECT_EQ(gradient->getEndColor(), Color3B(40, 50, 60));
  EXPECT_EQ(gradient->getOpacity(), 128);
  EXPECT_EQ(gradient->getVector(), Vec2(1, 0));
  layout->setContentSize(Size(50, 20));
  EXPECT_TRUE(gradient->getContentSize().equals(Size(50, 20)));

  layout->setLoopFocus(true);
  layout->setClippingEnabled(true);
  auto* copy = static_cast<Layout*>(layout->clone());
  EXPECT_EQ(copy->getBackGroundColorType(), Layout::BackGroundColorType::GRADIENT);
  EXPECT_EQ(copy->getBackGroundStartColor(), Color3B(10, 20, 30));
  EXPECT_EQ(copy->getBackGroundColorOpacity(), 128);
  EXPECT_EQ(copy->getBackGroundColorVector(), Vec2(1, 0));
  EXPECT_TRUE(copy->isClippingEnabled());
  EXPECT_TRUE(copy->isLoopFocus());

  layout->setBackGroundColorType(Layout::BackGroundColorType::NONE);
  EXPECT_TRUE(layout->getProtectedChildren().empty());
}

class LayoutFrameTest : public test::FrameTest {
 protected:
  void TearDown() override {
    if (Director::hasInstance()) Director::getInstance()->getTextureCache()->removeAllTextures();
    test::FrameTest::TearDown();
  }
};

// Solid and gradient backgrounds reach the frame inside the layout only.
TEST_F(LayoutFrameTest, BackGroundsDraw) {
  Layout* layout = layoutOf(Layout::Type::ABSOLUTE, 32, 32);
  layout->setPosition(Vec2(16, 16));
  layout->setBackGroundColor(Color3B(255, 0, 0));
  layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
  drawFrame(layout);
  EXPECT_TRUE(pixelIs(30, 30, {255, 0, 0, 255}));  // inside
  EXPECT_TRUE(pixelIs(10, 30, test::kBlack));       // left of it
  EXPECT_TRUE(pixelIs(30, 50, test::kBlack));       // above it

  // Red at the top, blue at the bottom (the vector points down).
  layout->setBackGroundColor(Color3B(255, 0, 0), Color3B(0, 0, 255));
  layout->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
  nextFrame();
  const test::Pixel top = target->pixel(30, 46);
  const test::Pixel bottom = target->pixel(30, 17);
  EXPECT_GT(top[0], 200);
  EXPECT_LT(top[2], 55);
  EXPECT_GT(bottom[2], 200);
  EXPECT_LT(bottom[0], 55);
}

// A nine-slice background takes the layout's size; a plain one keeps the
// image's; removing it forgets both.
TEST_F(LayoutFrameTest, BackGroundImage) {
  test::TempDir dir;
  const std::string path = dir.path() + "green.png";
  test::Bytes rows;
  for (int i = 0; i < 8 * 8; ++i) rows.insert(rows.end(), {0, 255, 0, 255});
  ASSERT_TRUE(test::writeFile(path, test::encodePng(8, 8, PNG_COLOR_TYPE_RGBA, 8, rows)));

  Layout* layout = layoutOf(Layout::Type::ABSOLUTE, 40, 20);
  layout->setBackGroundImageScale9Enabled(true);
  layout->setBackGroundImageCapInsets(Rect(2, 2, 4, 4));
  layout->setBackGroundImage(path);
  EXPECT_TRUE(layout->getBackGroundImageTextureSize().equals(Size(40, 20)));
  drawFrame(layout);
  EXPECT_TRUE(pixelIs(2, 2, {0, 255, 0, 255}));    // the stretched image fills the layout
  EXPECT_TRUE(pixelIs(38, 18, {0, 255, 0, 255}));
  EXPECT_TRUE(pixelIs(42, 10, test::kBlack));

  Layout* plain = layoutOf(Layout::Type::ABSOLUTE, 40, 20);
  plain->setBackGroundImage(path);
  EXPECT_TRUE(plain->getBackGroundImageTextureSize().equals(Size(8, 8)));
  plain->removeBackGroundImage();
  EXPECT_TRUE(plain->getBackGroundImageTextureSize().equals(Size::ZERO));
  EXPECT_TRUE(plain->getProtectedChildren().empty());
}

// A red 8 x 8 widget.
Widget* redBlock() {
  Widget* widget = sized(8, 8);
  widget->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 8, 8));
  return widget;
}

// Children added, reordered or removed between frames are placed before the
// next frame draws them.
TEST_F(LayoutFrameTest, ChangesPlacedBeforeTheNextDraw) {
  Layout* column = layoutOf(Layout::Type::VERTICAL, 64, 64);
  Widget* a = redBlock();
  Widget* b = redBlock();
  column->addChild(a);
  column->addChild(b);
  drawFrame(column);
  EXPECT_EQ(a->getPosition().y, 56);
  EXPECT_EQ(b->getPosition().y, 48);

  Widget* c = redBlock();
  column->addChild(c);
  nextFrame();
  EXPECT_TRUE(pixelIs(4, 44, {255, 0, 0, 255}));  // c under b in the first frame it shows
  EXPECT_TRUE(pixelIs(4, 36, test::kBlack));

  b->setLocalZOrder(-1);  // b first
  nextFrame();
  EXPECT_EQ(b->getPosition().y, 56);
  EXPECT_EQ(a->getPosition().y, 48);

  column->removeChild(b);
  nextFrame();
  EXPECT_EQ(a->getPosition().y, 56);
  EXPECT_EQ(c->getPosition().y, 48);
  EXPECT_TRUE(pixelIs(4, 44, test::kBlack));
}

}  // namespace
}  // namespace kite::ui
