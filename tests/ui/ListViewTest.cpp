/*
 * Tests ListView end to end: how items are stacked and sized in the inner container, how the
 * selected index tracks inserts and removals, and how default items are cloned from a model. It
 * also covers how direction maps to layout type, how touches raise selection events, which
 * children the list adopts, that listeners may remove widgets mid-touch, and that scroll-only
 * frames skip layout. The fixture draws frames with drawFrame/nextFrame, feeds touches with
 * touch(phase, x, y) and reads rendered pixels with pixelIs. ProbeListView exposes the selected
 * index so a test can start from any selection without touching.
 */
#include "ui/ListView.h"

#include <string>
#include <vector>

#include "foundation/ObjectFactory.h"
#include "ui/Button.h"
#include "ui/LayoutParameter.h"
#include "ui/TouchFixture.h"

namespace kite::ui {
namespace {

using LG = LinearLayoutParameter::LinearGravity;

// Subclass whose only addition is direct write access to the protected selection index.
class ProbeListView : public ListView {
 public:
  // Follows the two-phase create pattern: init, autorelease on success, delete and return null on
  // failure.
  static ProbeListView* create() {
    auto* view = new ProbeListView();
    if (view->init()) {
      view->autorelease();
      return view;
    }
    delete view;
    return nullptr;
  }
  // Writes the index with no range check and no event, so tests can set up a selection cheaply.
  void select(ssize_t index) { _curSelectedIndex = index; }
};

// Names let later checks identify an item after indexes have shifted.
Widget* item(float w, float h, const std::string& name = "") {
  auto* widget = Widget::create();
  widget->setContentSize(Size(w, h));
  widget->setName(name);
  return widget;
}

// Yields null when the current parameter is not linear, which the tests assert against.
LinearLayoutParameter* linear(Widget* widget) {
  return dynamic_cast<LinearLayoutParameter*>(widget->getLayoutParameter());
}

class ListViewTest : public test::TouchFrameTest {};

// Items stack from the top with the margin between them, none above the first;
// the inner height holds them all; later gravity changes re-place the items.
TEST_F(ListViewTest, VerticalLayoutAndInnerSize) {
  auto* list = ListView::create();
  list->setContentSize(Size(64, 64));
  list->setItemsMargin(10);
  // Heights 30, 40 and 50 with margin 10 give 30+10+40+10+50 = 140, taller than the 64 view, so
  // the inner container grows to 64 x 140.
  for (float h : {30.0f, 40.0f, 50.0f}) list->pushBackCustomItem(item(20, h));
  drawFrame(list);

  EXPECT_TRUE(list->getInnerContainerSize().equals(Size(64, 140)));
  // Tops run 140, then 140-30-10 = 100, then 100-40-10 = 50.
  const float tops[] = {140, 100, 50};
  for (ssize_t i = 0; i < 3; ++i) {
    Widget* w = list->getItem(i);
    ASSERT_TRUE(linear(w));
    // Only items after the first carry the items margin, and they carry it as a top margin.
    EXPECT_TRUE(linear(w)->getMargin().equals(i == 0 ? Margin::ZERO : Margin(0, 10, 0, 0))) << i;
    EXPECT_FLOAT_EQ(w->getTopBoundary(), tops[i]) << i;
    // Each item's local z order equals its index.
    EXPECT_EQ(w->getLocalZOrder(), i);
  }
  EXPECT_FLOAT_EQ(list->getItem(0)->getLeftBoundary(), 0);

  // The new gravity only shows after the next frame, where the first item's right edge reaches the
  // view's width of 64.
  list->setGravity(ListView::Gravity::RIGHT);
  nextFrame();
  EXPECT_FLOAT_EQ(list->getItem(0)->getRightBoundary(), 64);

  list->removeAllItems();
  list->requestRefreshView();
  list->forceDoLayout();
  // With no items the inner container falls back to the view's own size and never shrinks below
  // it, as the 30 x 20 list below also shows.
  EXPECT_TRUE(list->getInnerContainerSize().equals(Size(64, 64)));
  auto* empty = ListView::create();
  empty->setContentSize(Size(30, 20));
  empty->forceDoLayout();
  EXPECT_TRUE(empty->getInnerContainerSize().equals(Size(30, 20)));
}

// Which linear gravity each list gravity gives, per direction.
TEST_F(ListViewTest, GravityPerDirection) {
  using G = ListView::Gravity;
  // A list gravity that does not act across the list's direction maps to linear NONE.
  struct Case {
    ScrollView::Direction direction;
    G gravity;
    LG expected;
  } cases[] = {
      {ScrollView::Direction::VERTICAL, G::LEFT, LG::LEFT},
      {ScrollView::Direction::VERTICAL, G::RIGHT, LG::RIGHT},
      {ScrollView::Direction::VERTICAL, G::CENTER_HORIZONTAL, LG::CENTER_HORIZONTAL},
      {ScrollView::Direction::VERTICAL, G::CENTER_VERTICAL, LG::NONE},
      {ScrollView::Direction::HORIZONTAL, G::TOP, LG::TOP},
      {ScrollView::Direction::HORIZONTAL, G::BOTTOM, LG::BOTTOM},
      {ScrollView::Direction::HORIZONTAL, G::CENTER_VERTICAL, LG::CENTER_VERTICAL},
      {ScrollView::Direction::HORIZONTAL, G::LEFT, LG::NONE},
  };
  for (const auto& c : cases) {
    auto* list = ListView::create();
    list->setContentSize(Size(64, 64));
    list->setDirection(c.direction);
    list->setGravity(c.gravity);
    list->setItemsMargin(4);
    list->pushBackCustomItem(item(30, 30));
    list->pushBackCustomItem(item(30, 30));
    list->refreshView();
    EXPECT_EQ(linear(list->getItem(0))->getGravity(), c.expected) << static_cast<int>(c.gravity);
    // The items margin lands on top in a vertical list and on the left in a horizontal one.
    const Margin second = c.direction == ScrollView::Direction::VERTICAL ? Margin(0, 4, 0, 0) : Margin(4, 0, 0, 0);
    EXPECT_TRUE(linear(list->getItem(1))->getMargin().equals(second));
  }
  auto* list = ListView::create();
  list->setContentSize(Size(64, 64));
  list->setDirection(ScrollView::Direction::HORIZONTAL);
  list->setItemsMargin(6);
  for (int i = 0; i < 3; ++i) list->pushBackCustomItem(item(40, 20));
  list->forceDoLayout();
  // Three 40-wide items with margin 6 give 40*3 + 6*2 = 132 wide; the height stays at the view's
  // 64.
  EXPECT_TRUE(list->getInnerContainerSize().equals(Size(132, 64)));
}

// The selection follows its item through inserts and removals.
TEST_F(ListViewTest, SelectionFollowsItems) {
  auto* list = ProbeListView::create();
  // Items are named "0" to "3" and item 2 is selected.
  for (int i = 0; i < 4; ++i) list->pushBackCustomItem(item(10, 10, std::to_string(i)));
  list->select(2);
  list->insertCustomItem(item(10, 10, "a"), 2);  // at the selection
  // Inserting at the selected index pushes the selection down to 3.
  EXPECT_EQ(list->getCurSelectedIndex(), 3);
  list->insertCustomItem(item(10, 10, "b"), 4);  // after it
  EXPECT_EQ(list->getCurSelectedIndex(), 3);
  // The selection still points at the item named "2".
  EXPECT_EQ(list->getItem(3)->getName(), "2");
  list->removeItem(0);
  // Removing an item above the selection shifts the index down from 3 to 2.
  EXPECT_EQ(list->getCurSelectedIndex(), 2);
  // Five items remain at indexes 0 to 4, so index 5 is out of range and changes nothing.
  list->removeItem(5);  // outside: nothing
  list->removeItem(2);
  // Removing the selected item clears the selection to -1.
  EXPECT_EQ(list->getCurSelectedIndex(), -1);
  EXPECT_EQ(list->getItems().size(), 4);
  EXPECT_EQ(list->getChildrenCount(), 4);

  // Indexes outside 0 ... count are refused; count itself appends.
  auto* stray = item(10, 10, "stray");
  // With four items, -1 and 5 are both refused and the widget stays parentless; index 4, equal to
  // the count, appends.
  list->insertCustomItem(stray, -1);
  list->insertCustomItem(stray, 5);
  EXPECT_EQ(stray->getParent(), nullptr);
  EXPECT_EQ(list->getIndex(stray), -1);
  list->insertCustomItem(stray, 4);
  EXPECT_EQ(list->getIndex(stray), 4);
  EXPECT_EQ(list->getItem(4), stray);
  // Reading past the end returns null rather than failing.
  EXPECT_EQ(list->getItem(5), nullptr);
  EXPECT_EQ(list->getIndex(nullptr), -1);
}

// Default items are clones of the model; without one nothing happens.
TEST_F(ListViewTest, DefaultItemsCloneTheModel) {
  auto* list = ListView::create();
  list->pushBackDefaultItem();
  list->insertDefaultItem(0);
  list->setItemModel(nullptr);
  // Both the push and the insert above added nothing.
  EXPECT_EQ(list->getItems().size(), 0);

  list->setItemModel(item(10, 12, "model"));
  list->pushBackDefaultItem();
  list->pushBackDefaultItem();
  list->insertDefaultItem(1);
  // Only 3 items result from two pushes and one insert, so index 9, beyond the count, is refused
  // like a custom insert.
  list->insertDefaultItem(9);
  ASSERT_EQ(list->getItems().size(), 3);
  for (auto* w : list->getItems()) {
    EXPECT_NE(w, list->getItemModel());
    EXPECT_EQ(w->getName(), "model");
    EXPECT_TRUE(w->getContentSize().equals(Size(10, 12)));
  }

  list->setItemsMargin(3);
  list->setGravity(ListView::Gravity::LEFT);
  // The clone takes its own items but shares the same model object, and copies the margin and the
  // gravity.
  auto* copy = dynamic_cast<ListView*>(list->clone());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->getItems().size(), 3);
  EXPECT_EQ(copy->getItemModel(), list->getItemModel());
  EXPECT_EQ(copy->getItemsMargin(), 3);
  EXPECT_EQ(copy->getGravity(), ListView::Gravity::LEFT);
  copy->forceDoLayout();
  // Three items 12 high with margin 3 give 12*3 + 3*2 = 42.
  EXPECT_EQ(copy->getInnerContainerSize().height, 42);

  // The list can also be built by name through the object factory.
  auto* made = dynamic_cast<ListView*>(ObjectFactory::getInstance()->createObject("ListView"));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->getDescription(), "ListView");
}

// Directions 1 and 2 set the layout type, 3 scrolls both ways and keeps it.
TEST_F(ListViewTest, DirectionAndLayoutType) {
  auto* list = ListView::create();
  EXPECT_EQ(list->getLayoutType(), Layout::Type::VERTICAL);
  list->setDirection(ScrollView::Direction::HORIZONTAL);
  EXPECT_EQ(list->getLayoutType(), Layout::Type::HORIZONTAL);
  list->setDirection(ScrollView::Direction::BOTH);
  EXPECT_EQ(list->getDirection(), ScrollView::Direction::BOTH);
  // BOTH scrolls both ways but leaves the layout type at the previous HORIZONTAL.
  EXPECT_EQ(list->getLayoutType(), Layout::Type::HORIZONTAL);
  // An out-of-range direction value is ignored and BOTH stays.
  list->setDirection(static_cast<ScrollView::Direction>(4));
  EXPECT_EQ(list->getDirection(), ScrollView::Direction::BOTH);
}

// A press on a button inside an item selects the item and raises the start;
// a release ends it, a drag that became a scroll does not.
TEST_F(ListViewTest, PressSelectsTheItem) {
  // Two 64 x 32 cells, each filled by a button, fill the 64 x 64 view: index 0 on top and index 1
  // below.
  auto* list = ListView::create();
  list->setContentSize(Size(64, 64));
  for (int i = 0; i < 2; ++i) {
    auto* cell = Layout::create();
    cell->setContentSize(Size(64, 32));
    auto* button = Button::create();
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(Size(64, 32));
    button->setAnchorPoint(Vec2::ZERO);
    cell->addChild(button);
    list->pushBackCustomItem(cell);
  }
  std::vector<int> events;
  list->addEventListener([&events](Ref*, ListView::EventType e) { events.push_back(static_cast<int>(e)); });
  std::vector<int> general;
  list->addKTSEventListener([&general](Ref*, int e) { general.push_back(e); });
  drawFrame(list);
  // Discards what the first frame reported, so only touch-driven codes are compared.
  general.clear();

  touch("begin", 32, 16);  // the lower cell, index 1
  EXPECT_EQ(list->getCurSelectedIndex(), 1);
  // Code 0 starts a selection and code 1 ends it; the general listener gets the same codes.
  EXPECT_EQ(events, (std::vector<int>{0}));
  touch("end", 32, 16);
  EXPECT_EQ(events, (std::vector<int>{0, 1}));
  EXPECT_EQ(general, events);

  events.clear();
  // The press lands on the upper cell, index 0, and then drags 10 up.
  touch("begin", 32, 40);
  touch("move", 32, 50);
  touch("end", 32, 50);
  EXPECT_EQ(list->getCurSelectedIndex(), 0);
  // The drag turned into a scroll, so the selection changes but no end code follows.
  EXPECT_EQ(events, (std::vector<int>{0}));
}

// The adders refuse a null child, and a list lists only the children its
// container adopted: none with another parent, none twice.
TEST_F(ListViewTest, AddersListOnlyAdoptedChildren) {
  auto* scroll = ScrollView::create();
  auto* list = ProbeListView::create();
  for (ScrollView* view : {scroll, static_cast<ScrollView*>(list)}) {
    // Every addChild overload refuses null on both a plain scroll view and a list.
    view->addChild(nullptr);
    view->addChild(nullptr, 1);
    view->addChild(nullptr, 1, 2);
    view->addChild(nullptr, 1, "name");
  }
  list->pushBackCustomItem(nullptr);
  list->insertCustomItem(nullptr, 0);
  EXPECT_EQ(scroll->getChildrenCount(), 0);
  EXPECT_EQ(list->getChildrenCount(), 0);
  EXPECT_TRUE(list->getItems().empty());

  auto* owned = item(10, 10);
  scroll->addChild(owned);
  auto* again = item(10, 10);
  list->pushBackCustomItem(again);
  list->select(0);
  // owned already belongs to the scroll view and again is already in the list; no adder or
  // addChild overload changes either.
  for (Widget* child : {owned, again}) {
    list->pushBackCustomItem(child);
    list->insertCustomItem(child, 0);
    list->addChild(child);
    list->addChild(child, 1);
    list->addChild(child, 1, 2);
    list->addChild(child, 1, "name");
  }
  // A scroll view's addChild puts the child into its inner container.
  EXPECT_EQ(owned->getParent(), scroll->getInnerContainer());
  ASSERT_EQ(list->getItems().size(), 1u);
  EXPECT_EQ(list->getItem(0), again);
  // The refused re-adds also leave the selection alone.
  EXPECT_EQ(list->getCurSelectedIndex(), 0);
}

// An item that leaves the container by any path leaves the list; the
// selection follows.
TEST_F(ListViewTest, ItemsThatLeaveTheContainerLeaveTheList) {
  auto* list = ProbeListView::create();
  Widget* a = item(10, 10, "a");
  Widget* b = item(10, 10, "b");
  Widget* c = item(10, 10, "c");
  for (Widget* w : {a, b, c}) list->pushBackCustomItem(w);
  list->select(2);
  // Removal by a path outside the list's API still drops the item, and the selection shifts from 2
  // to 1.
  b->removeFromParent();
  ASSERT_EQ(list->getItems().size(), 2u);
  EXPECT_EQ(list->getIndex(c), 1);
  EXPECT_EQ(list->getCurSelectedIndex(), 1);
  // Removing the selected item through the container clears the selection.
  list->getInnerContainer()->removeChildByName("c");
  EXPECT_EQ(list->getCurSelectedIndex(), -1);
  ASSERT_EQ(list->getItems().size(), 1u);
  list->pushBackCustomItem(c);
  list->getInnerContainer()->removeAllChildren();
  EXPECT_TRUE(list->getItems().empty());
  // A widget dropped this way can be pushed back as a fresh item.
  list->pushBackCustomItem(b);
  ASSERT_EQ(list->getItems().size(), 1u);
  EXPECT_EQ(list->getItem(0), b);
}

// A list or scroll listener that removes the touched item, or the list
// itself, leaves the rest of the touch's phases on live widgets.
TEST_F(ListViewTest, ListenersMayRemoveTheTouchedItem) {
  struct Case {
    const char* what;
    bool scrollEvent;  // a scroll listener's code, else a selection code
    int code;
    bool removeList;
    bool drag;  // the touch moves far enough to scroll
  };
  const Case cases[] = {
      {"selection start", false, 0, false, false},    {"selection end", false, 1, false, false},
      {"scrolling", true, 4, false, true},            {"container moved", true, 9, false, true},
      {"selection end, list", false, 1, true, false}, {"scrolling, list", true, 4, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The holder gives the list a parent, so a listener can detach the list itself.
    auto* holder = Node::create();
    auto* list = ListView::create();
    list->setContentSize(Size(64, 64));
    for (int i = 0; i < 2; ++i) {
      auto* button = Button::create();
      button->ignoreContentAdaptWithSize(false);
      button->setContentSize(Size(64, 48));
      list->pushBackCustomItem(button);
    }
    holder->addChild(list);
    // armed stays false through the setup frame so only touch-time events act, and done makes the
    // removal happen once.
    bool armed = false, done = false;
    auto act = [&](int code) {
      if (!armed || done || code != c.code) return;
      done = true;
      if (c.removeList)
        list->removeFromParent();
      else
        list->removeItem(0);
    };
    if (c.scrollEvent)
      static_cast<ScrollView*>(list)->addEventListener([&](Ref*, ScrollView::EventType e) { act(static_cast<int>(e)); });
    else
      list->addEventListener([&](Ref*, ListView::EventType e) { act(static_cast<int>(e)); });
    drawFrame(holder);

    armed = true;
    // A drag moves 20 up, from 40 to 60, so it scrolls; otherwise the release is where the press
    // was.
    const float endY = c.drag ? 60 : 40;
    touch("begin", 32, 40);  // the first item
    if (c.drag) touch("move", 32, endY);
    touch("end", 32, endY);
    EXPECT_TRUE(done);
    if (c.removeList)
      EXPECT_EQ(holder->getChildrenCount(), 0);
    else
      EXPECT_EQ(list->getItems().size(), 1u);
  }
}

// A frame that only scrolls runs no layout manager: an item moved by hand stays
// put until a refresh is requested.
TEST_F(ListViewTest, ScrollOnlyFramesKeepTheLayout) {
  // Four 30-high items give a 120-high inner container in a 64 view, so there is room to scroll.
  auto* list = ListView::create();
  list->setContentSize(Size(64, 64));
  for (int i = 0; i < 4; ++i) list->pushBackCustomItem(item(64, 30));
  drawFrame(list);
  Widget* first = list->getItem(0);
  const Vec2 placed = first->getPosition();
  first->setPosition(placed + Vec2(5, 0));
  list->jumpToPercentVertical(50);
  nextFrame();
  // Both scroll calls only move the container; the hand-moved item keeps its offset through these
  // frames.
  list->scrollToBottom(0.0f, false);
  nextFrame();
  EXPECT_EQ(first->getPosition(), placed + Vec2(5, 0));
  // Only a requested refresh runs the layout again and puts the item back.
  list->requestRefreshView();
  nextFrame();
  EXPECT_EQ(first->getPosition(), placed);
}

// Read back: a list scrolled half-way inside a clipping scroll view shows its
// items only inside its own rectangle.
TEST_F(ListViewTest, DrawsInsideItsRectangle) {
  // The outer scroll view clips. The 40 x 40 list at (12, 12) holds 60 x 40 red and green cells,
  // making an 80-high inner container; at 50% the view shows red's lower half above green's upper
  // half.
  auto* outer = ScrollView::create();
  outer->setContentSize(Size(64, 64));
  outer->setScrollBarEnabled(false);
  auto* list = ListView::create();
  list->setScrollBarEnabled(false);
  list->setAnchorPoint(Vec2::ZERO);
  list->setPosition(Vec2(12, 12));
  list->setContentSize(Size(40, 40));
  list->setGravity(ListView::Gravity::LEFT);
  for (const Color3B& color : {Color3B(255, 0, 0), Color3B(0, 255, 0)}) {
    auto* cell = Layout::create();
    cell->setContentSize(Size(60, 40));
    cell->setBackGroundColor(color);
    cell->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    list->pushBackCustomItem(cell);
  }
  outer->addChild(list);
  drawFrame(outer);
  list->jumpToPercentVertical(50);
  nextFrame();

  const test::Pixel red{255, 0, 0, 255}, green{0, 255, 0, 255};
  // Red fills y 32 to 52 and green fills 12 to 32; above 52, below 12 and right of x 52 stays
  // black even though the cells are 60 wide.
  EXPECT_TRUE(pixelIs(20, 40, red));
  EXPECT_TRUE(pixelIs(20, 20, green));
  EXPECT_TRUE(pixelIs(20, 56, test::kBlack));  // the red cell's top half
  EXPECT_TRUE(pixelIs(20, 6, test::kBlack));   // the green cell's bottom half
  EXPECT_TRUE(pixelIs(56, 20, test::kBlack));  // both cells' right part
}

}  // namespace
}  // namespace kite::ui
