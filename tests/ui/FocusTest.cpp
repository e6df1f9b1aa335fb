#include <string>
#include <vector>

#include "foundation/EventDispatcher.h"
#include "foundation/EventKeyboard.h"
#include "foundation/EventListenerFocus.h"
#include "nodes/NodeFixture.h"
#include "support/ClearPool.h"
#include "support/LogCapture.h"
#include "ui/Layout.h"

namespace kite::ui {
namespace {

using Dir = Widget::FocusDirection;
using Events = std::vector<std::string>;

// Exposes the class-wide controller and the accumulated size.
class FocusProbeLayout : public Layout {
 public:
  KT_CREATE_FUNC(FocusProbeLayout)
  static bool hasController() { return _focusNavigationController != nullptr; }
  Size accumulatedSize() const { return getLayoutAccumulatedSize(); }
};

class FocusTest : public test::NodeTest {
 protected:
  void SetUp() override {
    listener = EventListenerFocus::create();
    listener->onFocusChanged = [this](Widget* losing, Widget* gaining) {
      events.push_back(name(losing) + ">" + name(gaining));
    };
    // Without a GL view the dispatcher starts disabled.
    director()->getEventDispatcher()->setEnabled(true);
    director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    root = Node::create();
    root->retain();
  }
  void TearDown() override {
    director()->getEventDispatcher()->removeEventListener(listener);
    Widget::enableDpadNavigation(false);
    root->release();
    test::clearPool();
    test::NodeTest::TearDown();
  }
  static std::string name(Widget* widget) { return widget ? widget->getName() : "null"; }

  static Widget* widget(const std::string& name, float w = 10, float h = 10) {
    auto* widget = Widget::create();
    widget->setName(name);
    widget->ignoreContentAdaptWithSize(false);
    widget->setContentSize(Size(w, h));
    return widget;
  }
  // A laid-out list of named widgets under the root.
  Layout* list(Layout::Type type, const std::vector<std::string>& names, Node* parent = nullptr) {
    Layout* layout = FocusProbeLayout::create();
    layout->setName("list");
    layout->setLayoutType(type);
    layout->setContentSize(Size(64, 64));
    for (const auto& n : names) layout->addChild(widget(n));
    (parent ? parent : root)->addChild(layout);
    layout->forceDoLayout();
    return layout;
  }
  static Widget* child(Node* parent, const std::string& name) {
    return static_cast<Widget*>(parent->getChildByName(name));
  }
  // A move from the focused widget, as the navigation controller makes it.
  static Widget* move(Dir direction) {
    Widget* current = Widget::getCurrentFocusedWidget();
    return current->findNextFocusedWidget(direction, current);
  }
  void keyUp(EventKeyboard::KeyCode code, bool pressed = false) {
    EventKeyboard event(code, pressed);
    director()->getEventDispatcher()->dispatchEvent(&event);
  }

  EventListenerFocus* listener = nullptr;
  Node* root = nullptr;
  Events events;
};

// Right moves through a horizontal list; at its end the focus stays, or
// loops to the first widget with loop focus on.
TEST_F(FocusTest, HorizontalMovesAndLoop) {
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "loop" : "no loop");
    events.clear();
    Layout* layout = list(Layout::Type::HORIZONTAL, {"a", "b", "c"});
    layout->setLoopFocus(loop);
    child(layout, "b")->setFocused(true);
    EXPECT_EQ(move(Dir::RIGHT), child(layout, "c"));
    EXPECT_EQ(events, (Events{"b>c"}));
    EXPECT_TRUE(child(layout, "c")->isFocused());
    EXPECT_FALSE(child(layout, "b")->isFocused());
    Widget* after = move(Dir::RIGHT);
    EXPECT_EQ(after, child(layout, loop ? "a" : "c"));
    EXPECT_EQ(events, loop ? (Events{"b>c", "c>a"}) : (Events{"b>c"}));
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), after);
    // Up and down run across a horizontal list: the focus stays.
    EXPECT_EQ(move(Dir::UP), after);
    EXPECT_EQ(events.size(), loop ? 2u : 1u);
    layout->removeFromParent();
  }
}

// Disabled widgets are skipped without events, both ways.
TEST_F(FocusTest, DisabledWidgetsSkipped) {
  Layout* layout = list(Layout::Type::VERTICAL, {"a", "x", "c"});
  child(layout, "x")->setFocusEnabled(false);
  child(layout, "a")->setFocused(true);
  EXPECT_EQ(move(Dir::DOWN), child(layout, "c"));
  EXPECT_EQ(move(Dir::UP), child(layout, "a"));
  EXPECT_EQ(events, (Events{"a>c", "c>a"}));
  // With only disabled widgets beside it, looping comes back to the focused one.
  layout->setLoopFocus(true);
  child(layout, "c")->setFocusEnabled(false);
  EXPECT_EQ(move(Dir::UP), child(layout, "a"));
  EXPECT_EQ(move(Dir::DOWN), child(layout, "a"));
  EXPECT_EQ(events.size(), 2u);
}

// requestFocus: nothing on the focused widget; otherwise one event, the
// gaining widget's callback first.
TEST_F(FocusTest, RequestFocus) {
  Layout* layout = list(Layout::Type::HORIZONTAL, {"a", "b"});
  Events calls;
  for (const char* n : {"a", "b"}) {
    Widget* w = child(layout, n);
    auto original = w->onFocusChanged;
    w->onFocusChanged = [&calls, original, n](Widget* losing, Widget* gaining) {
      calls.push_back(n);
      original(losing, gaining);
    };
  }
  child(layout, "a")->setFocused(true);
  child(layout, "a")->requestFocus();
  EXPECT_TRUE(events.empty());
  child(layout, "b")->requestFocus();
  EXPECT_EQ(calls, (Events{"b", "a"}));
  EXPECT_EQ(events, (Events{"a>b"}));
  EXPECT_TRUE(child(layout, "b")->isFocused());
  EXPECT_FALSE(child(layout, "a")->isFocused());
}

// A next-focused-widget callback that answers decides alone; one that
// answers null leaves the move to the layouts.
TEST_F(FocusTest, NextFocusedWidgetCallback) {
  Layout* layout = list(Layout::Type::HORIZONTAL, {"a", "b", "c"});
  Widget* a = child(layout, "a");
  int asked = 0;
  Widget* answer = child(layout, "c");
  a->onNextFocusedWidget = [&](Dir) {
    ++asked;
    return answer;
  };
  a->setFocused(true);
  EXPECT_EQ(move(Dir::RIGHT), child(layout, "c"));
  EXPECT_EQ(asked, 1);
  child(layout, "a")->requestFocus();
  events.clear();
  answer = nullptr;
  EXPECT_EQ(move(Dir::RIGHT), child(layout, "b"));
  EXPECT_EQ(events, (Events{"a>b"}));
}

// A layout gaining the focus hands it to its nearest child, or to the
// farthest when the move comes from the far side (a loop).
TEST_F(FocusTest, HandOverToNearestOrFarthest) {
  for (bool fromBelow : {false, true}) {
    SCOPED_TRACE(fromBelow ? "from below, looping" : "from above");
    events.clear();
    Layout* column = list(Layout::Type::VERTICAL, {});
    Widget* top = widget("top");
    Layout* row = list(Layout::Type::HORIZONTAL, {"l", "m", "r"}, column);
    row->setContentSize(Size(64, 10));
    row->forceDoLayout();
    column->removeChild(row, false);
    if (fromBelow) {
      column->addChild(row);
      column->addChild(top);
      column->setLoopFocus(true);
    } else {
      column->addChild(top);
      column->addChild(row);
    }
    // top sits at the right (above r) from above, at the left from below.
    static_cast<LinearLayoutParameter*>(top->getLayoutParameter())
        ->setGravity(fromBelow ? LinearLayoutParameter::LinearGravity::LEFT
                               : LinearLayoutParameter::LinearGravity::RIGHT);
    column->forceDoLayout();
    top->setFocused(true);
    // From above nearest is r; from below (farther from l's level) farthest is r too,
    // while the first focus-enabled child would be l.
    EXPECT_EQ(move(Dir::DOWN), child(row, "r"));
    EXPECT_EQ(events, (Events{"top>r"}));
    column->removeFromParent();
  }
}

// D-pad releases move the controller's widget; presses, other keys and a
// disabled controller change nothing. Destroying the focused widget clears
// the focus and deletes the controller.
TEST_F(FocusTest, DpadNavigation) {
  Layout* layout = list(Layout::Type::HORIZONTAL, {"a", "b", "c"});
  child(layout, "a")->setFocused(true);
  Widget::enableDpadNavigation(true);
  EXPECT_TRUE(FocusProbeLayout::hasController());
  keyUp(EventKeyboard::KeyCode::KEY_DPAD_RIGHT, true);  // a press
  keyUp(EventKeyboard::KeyCode::KEY_DPAD_UP);           // across the list
  keyUp(EventKeyboard::KeyCode::KEY_A);
  EXPECT_TRUE(events.empty());
  keyUp(EventKeyboard::KeyCode::KEY_DPAD_RIGHT);
  keyUp(EventKeyboard::KeyCode::KEY_DPAD_RIGHT);
  keyUp(EventKeyboard::KeyCode::KEY_DPAD_LEFT);
  EXPECT_EQ(events, (Events{"a>b", "b>c", "c>b"}));

  Widget* b = child(layout, "b");
  layout->removeChild(b);
  test::clearPool();
  EXPECT_EQ(Widget::getCurrentFocusedWidget(), nullptr);
  EXPECT_FALSE(FocusProbeLayout::hasController());
  keyUp(EventKeyboard::KeyCode::KEY_DPAD_RIGHT);
  EXPECT_EQ(events.size(), 3u);

  Widget::enableDpadNavigation(true);  // no current widget: keys do nothing
  keyUp(EventKeyboard::KeyCode::KEY_DPAD_RIGHT);
  child(layout, "a")->setFocused(true);
  Widget::enableDpadNavigation(false);
  keyUp(EventKeyboard::KeyCode::KEY_DPAD_RIGHT);
  EXPECT_EQ(events.size(), 3u);
}

// Lists without plain widgets: a zero accumulated size, and a hand-over into
// a layout with nothing to focus ends without looping forever.
TEST_F(FocusTest, ListsWithoutPlainWidgets) {
  auto* empty = static_cast<FocusProbeLayout*>(list(Layout::Type::VERTICAL, {}));
  empty->addChild(FocusProbeLayout::create());
  EXPECT_TRUE(empty->accumulatedSize().equals(Size::ZERO));

  Layout* column = list(Layout::Type::VERTICAL, {"top"});
  Layout* inner = FocusProbeLayout::create();
  inner->setLayoutType(Layout::Type::VERTICAL);
  inner->addChild(FocusProbeLayout::create());  // focus-enabled, nothing inside
  column->addChild(inner);
  column->forceDoLayout();
  child(column, "top")->setFocused(true);
  test::LogCapture logs;
  EXPECT_EQ(move(Dir::DOWN), child(column, "top"));
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(logs.contains("the focus stays"));
}

}  // namespace
}  // namespace kite::ui
