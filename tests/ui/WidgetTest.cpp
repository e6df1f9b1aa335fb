/*
 * Tests Widget behaviour: touch dispatch into widgets, the press-state hooks, size and position
 * against a parent, flips, layout parameters and cloning. RecordingWidget writes its look hooks
 * and parent intercepts into a shared Calls vector, so tests can compare the exact order of calls.
 * ClippingWidget only switches on touch clipping. WidgetTouchTest draws widgets into a frame and
 * sends touches through TouchFrameTest::touch, while test::listen records each widget's callbacks
 * as "<name>.<phase>". WidgetTest works on nodes without drawing them and empties the autorelease
 * pool after each test.
 */
#include "ui/Widget.h"

#include <string>
#include <vector>

#include "nodes/Camera.h"
#include "nodes/NodeFixture.h"
#include "nodes/RenderFixture.h"
#include "platform/ios/GLView.h"
#include "support/ClearPool.h"
#include "ui/TouchFixture.h"

namespace kite::ui {
namespace {

using Calls = std::vector<std::string>;
using TouchType = Widget::TouchEventType;

// A widget that records its look hooks and the phases passed up to it, with a
// renderer of a fixed size.
class RecordingWidget : public Widget {
 public:
  // _calls and the name are set before init(), because init already fires the normal hook;
  // StateHooks expects exactly {"normal"} straight after create. The returned widget is
  // autoreleased, so the pool or a parent holds it.
  static RecordingWidget* create(Calls* calls = nullptr, const std::string& name = "") {
    auto* widget = new RecordingWidget();
    widget->_calls = calls;
    widget->setName(name);
    widget->init();
    widget->autorelease();
    return widget;
  }
  // Ignore-size mode reads its content size from here, so a fresh RecordingWidget measures 8 x 8
  // until rendererSize is changed.
  Size getVirtualRendererSize() const override { return rendererSize; }
  // These three report whether the protected callback members are set; Clone uses them to check
  // which callbacks a copy keeps.
  bool hasTouchCallback() const { return bool(_touchEventCallback); }
  bool hasClickCallback() const { return bool(_clickEventCallback); }
  bool hasEventCallback() const { return bool(_eventCallback); }

  Size rendererSize{8, 8};
  // Holds one entry per intercept call: true when _hittedByCamera was set at that moment.
  std::vector<bool> cameraSeenDuringIntercept;

 protected:
  void onPressStateChangedToNormal() override { record("normal"); }
  void onPressStateChangedToPressed() override { record("pressed"); }
  void onPressStateChangedToDisabled() override { record("disabled"); }
  // The phase is logged and the camera is checked before the base call, so the entries show the
  // state on arrival. The base call then still runs.
  void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override {
    static const char* const kNames[] = {"began", "moved", "ended", "canceled"};
    record(std::string("intercept.") + kNames[static_cast<int>(type)]);
    cameraSeenDuringIntercept.push_back(_hittedByCamera != nullptr);
    Widget::interceptTouchEvent(type, sender, touch);
  }
  // The copy shares the same log and name, so its hooks land in the same vector as the original's.
  Widget* createCloneInstance() override { return RecordingWidget::create(_calls, getName()); }

 private:
  void record(const std::string& what) {
    // An unnamed widget logs the bare hook, e.g. "normal"; one named "O" logs "O.intercept.began".
    if (_calls) _calls->push_back(getName().empty() ? what : getName() + "." + what);
  }
  Calls* _calls = nullptr;
};

using test::listen;

class WidgetTouchTest : public test::TouchFrameTest {
 protected:
  // A touch-enabled 16 x 16 widget "W" centred at (16, 16).
  Widget* button() {
    auto* widget = Widget::create();
    widget->setName("W");
    // Without this, setContentSize only stores a custom size and the widget keeps its renderer's
    // size.
    widget->ignoreContentAdaptWithSize(false);
    widget->setContentSize(Size(16, 16));
    // With the default anchor the 16 x 16 box centred here covers 8..24 on both axes, which the
    // touch points below are chosen against.
    widget->setPosition(Vec2(16, 16));
    widget->setTouchEnabled(true);
    listen(widget, &calls);
    return widget;
  }
  Calls calls;
};

// The three gestures and the callbacks they give, in order.
TEST_F(WidgetTouchTest, Gestures) {
  Widget* w = button();
  // The widget receives the view's touches only once it sits in a drawn scene.
  drawFrame(w);
  touch("begin", 16, 16);
  EXPECT_TRUE(w->isHighlighted());
  EXPECT_EQ(w->getBrightStyle(), Widget::BrightStyle::HIGHLIGHT);
  // (17, 15) is still inside 8..24, so the touch ends as ended plus click.
  touch("end", 17, 15);
  EXPECT_EQ(calls, (Calls{"W.began", "W.ended", "W.click"}));
  EXPECT_NEAR(w->getTouchBeganPosition().distance(Vec2(16, 16)), 0, 0.1);
  EXPECT_NEAR(w->getTouchEndPosition().distance(Vec2(17, 15)), 0, 0.1);
  EXPECT_FALSE(w->isHighlighted());

  calls.clear();
  touch("begin", 16, 16);
  touch("move", 18, 18);
  touch("move", 40, 40);  // outside
  EXPECT_FALSE(w->isHighlighted());
  // Ending outside the box gives canceled in place of ended, with no click.
  touch("end", 40, 40);
  EXPECT_EQ(calls, (Calls{"W.began", "W.moved", "W.moved", "W.canceled"}));

  calls.clear();
  touch("begin", 16, 16);
  touch("cancel", 16, 16);
  EXPECT_EQ(calls, (Calls{"W.began", "W.canceled"}));

  calls.clear();
  // (40, 40) misses the box, so began claims no touch and the end that follows reaches no
  // callback.
  touch("begin", 40, 40);  // a miss claims nothing
  touch("end", 40, 40);
  EXPECT_TRUE(calls.empty());
}

// A disabled ancestor widget (plain nodes between) or an invisible ancestor
// node blocks the touch.
TEST_F(WidgetTouchTest, AncestorsBlock) {
  auto* top = Widget::create();
  auto* plain = Node::create();
  auto* inner = Node::create();
  Widget* w = button();
  top->addChild(plain);
  plain->addChild(inner);
  inner->addChild(w);
  drawFrame(top);

  // Each of the three blocks below stops the touch in its own way: a disabled top widget, an
  // invisible plain node, then the widget itself disabled.
  top->setEnabled(false);
  touch("begin", 16, 16);
  touch("end", 16, 16);
  top->setEnabled(true);
  plain->setVisible(false);
  touch("begin", 16, 16);
  touch("end", 16, 16);
  EXPECT_TRUE(calls.empty());
  w->setEnabled(false);
  plain->setVisible(true);
  touch("begin", 16, 16);
  touch("end", 16, 16);
  EXPECT_TRUE(calls.empty());

  w->setEnabled(true);
  touch("begin", 16, 16);
  touch("end", 16, 16);
  EXPECT_EQ(calls, (Calls{"W.began", "W.ended", "W.click"}));
}

// The listener swallows unless told otherwise once it exists; the setting
// made while touch is off is lost.
TEST_F(WidgetTouchTest, Swallowing) {
  auto* root = Node::create();
  auto* back = Widget::create();
  back->setName("B");
  back->ignoreContentAdaptWithSize(false);
  back->setContentSize(Size(64, 64));
  back->setPosition(Vec2(32, 32));
  // No listener exists yet, so this false does not survive: enabling touch sets swallowing back to
  // true.
  back->setSwallowTouches(false);
  EXPECT_FALSE(back->isSwallowTouches());
  back->setTouchEnabled(true);
  EXPECT_TRUE(back->isSwallowTouches());
  listen(back, &calls);
  root->addChild(back);
  Widget* front = button();
  front->setSwallowTouches(false);
  root->addChild(front);
  drawFrame(root);

  touch("begin", 16, 16);
  touch("end", 16, 16);
  // front was added last and gets each phase first; since it does not swallow, back sees the same
  // phase right after it.
  EXPECT_EQ(calls, (Calls{"W.began", "B.began", "W.ended", "W.click", "B.ended", "B.click"}));

  calls.clear();
  front->setSwallowTouches(true);
  touch("begin", 16, 16);
  touch("end", 16, 16);
  EXPECT_EQ(calls, (Calls{"W.began", "W.ended", "W.click"}));
  front->setTouchEnabled(false);
  // After touch is disabled the getter reports false, whatever was set before.
  EXPECT_FALSE(front->isSwallowTouches());
}

// Every phase climbs through the widget parents' intercepts, which see the
// hitting camera only while they run.
TEST_F(WidgetTouchTest, PhasesClimbToTheParents) {
  auto* outer = RecordingWidget::create(&calls, "O");
  auto* middle = RecordingWidget::create(&calls, "M");
  // Zero anchors put both parents at the origin, so the child's world position stays (16, 16).
  outer->setAnchorPoint(Vec2::ZERO);
  middle->setAnchorPoint(Vec2::ZERO);
  outer->addChild(middle);
  Widget* w = button();
  middle->addChild(w);
  drawFrame(outer);
  // Drops the "O.normal" and "M.normal" entries that init logged.
  calls.clear();

  touch("begin", 16, 16);
  touch("move", 17, 17);
  touch("end", 17, 17);
  // For each phase the nearest widget parent intercepts first, then the outer one, and only then
  // does the child's own callback run.
  EXPECT_EQ(calls, (Calls{"M.intercept.began", "O.intercept.began", "W.began", "M.intercept.moved",
                          "O.intercept.moved", "W.moved", "M.intercept.ended", "O.intercept.ended", "W.ended",
                          "W.click"}));
  EXPECT_EQ(outer->cameraSeenDuringIntercept, std::vector<bool>(3, true));
  EXPECT_EQ(middle->cameraSeenDuringIntercept, std::vector<bool>(3, true));

  // Outside their own touches the parents hold no camera: a cancel passes nothing
  // up, and a moved phase sent by hand finds none.
  calls.clear();
  // The cancel reaches only W's callback. The parents log no intercept for it.
  touch("begin", 16, 16);
  touch("cancel", 16, 16);
  EXPECT_EQ(calls, (Calls{"M.intercept.began", "O.intercept.began", "W.began", "W.canceled"}));
  // Sent by hand outside any touch, so O's intercept records false for the camera.
  middle->propagateTouchEvent(TouchType::MOVED, middle, nullptr);
  EXPECT_FALSE(outer->cameraSeenDuringIntercept.back());

  calls.clear();
  // With propagation off no parent intercept is logged, while the widget's own callbacks stay the
  // same.
  w->setPropagateTouchEvents(false);
  touch("begin", 16, 16);
  touch("end", 16, 16);
  EXPECT_EQ(calls, (Calls{"W.began", "W.ended", "W.click"}));
}

// A widget that clips its children's touches to its own rectangle.
class ClippingWidget : public Widget {
 public:
  static ClippingWidget* create(Rect rect) {
    auto* widget = new ClippingWidget();
    widget->init();
    widget->ignoreContentAdaptWithSize(false);
    widget->setAnchorPoint(Vec2::ZERO);
    // With a zero anchor, rect.origin is the lower-left corner in parent coordinates.
    widget->setPosition(rect.origin);
    widget->setContentSize(rect.size);
    widget->autorelease();
    return widget;
  }

 protected:
  bool isClippingTouches() const override { return true; }
};

// A touch must lie inside every clipping parent above the widget.
TEST_F(WidgetTouchTest, ClippingParentsLimitTheHit) {
  auto* outer = ClippingWidget::create(Rect(0, 0, 20, 64));  // x below 20
  auto* inner = ClippingWidget::create(Rect(0, 12, 64, 52));  // y from 12 (world)
  auto* plain = Widget::create();
  plain->setAnchorPoint(Vec2::ZERO);
  outer->addChild(inner);
  inner->addChild(plain);
  Widget* w = button();  // world 8..24 on both axes
  // plain sits at inner's world origin (0, 12), so (16, 4) puts the centre at world (16, 16).
  w->setPosition(Vec2(16, 4));
  plain->addChild(w);
  drawFrame(outer);
  // (22, 16) is inside w and inner but past outer's x limit of 20; (16, 10) is inside w and outer
  // but below inner's y of 12.
  for (auto [x, y] : {std::pair{22, 16}, std::pair{16, 10}}) {  // outside one of the two
    touch("begin", x, y);
    touch("end", x, y);
  }
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(w->isAffectByClipping());
  touch("begin", 16, 16);
  touch("end", 16, 16);
  EXPECT_EQ(calls, (Calls{"W.began", "W.ended", "W.click"}));
}

// A click callback that removes its widget does not free it under the running code.
TEST_F(WidgetTouchTest, CallbackMayRemoveTheWidget) {
  auto* root = Node::create();
  Widget* w = button();
  root->addChild(w);
  w->addClickEventListener([&](Ref* sender) {
    calls.push_back("click");
    // The widget removes itself from inside its own click callback; the ended callback has already
    // run by then.
    static_cast<Widget*>(sender)->removeFromParent();
  });
  w->addTouchEventListener([&](Ref*, TouchType type) {
    if (type == TouchType::ENDED) calls.push_back("ended");
  });
  drawFrame(root);
  touch("begin", 16, 16);
  touch("end", 16, 16);
  EXPECT_EQ(calls, (Calls{"ended", "click"}));
  EXPECT_EQ(root->getChildrenCount(), 0);
  // One more frame is run with the widget out of the tree.
  nextFrame();
}

class WidgetTest : public test::NodeTest {
 protected:
  void TearDown() override {
    // Empties the autorelease pool of the objects each test creates before the node fixture tears
    // down.
    test::clearPool();
    test::NodeTest::TearDown();
  }
};

// The bright and highlighted states call the look hooks as a table of transitions.
TEST_F(WidgetTest, StateHooks) {
  Calls calls;
  auto* w = RecordingWidget::create(&calls);
  EXPECT_EQ(calls, (Calls{"normal"}));
  using Style = Widget::BrightStyle;
  struct Step {
    const char* what;
    std::function<void()> act;
    Calls want;
    Style style;
  };
  // calls is cleared before each step, so want holds only that step's hooks. While the widget is
  // not bright, highlight changes fire "disabled" and leave the style at NORMAL. Style NONE fires
  // nothing, disabling keeps NONE, and enabling goes back to NORMAL.
  const std::vector<Step> steps = {
      {"bright again", [&] { w->setBright(true); }, {"normal"}, Style::NORMAL},
      {"same style", [&] { w->setBrightStyle(Style::NORMAL); }, {}, Style::NORMAL},
      {"highlight style", [&] { w->setBrightStyle(Style::HIGHLIGHT); }, {"pressed"}, Style::HIGHLIGHT},
      {"highlighted, already", [&] { w->setHighlighted(true); }, {}, Style::HIGHLIGHT},
      {"not highlighted", [&] { w->setHighlighted(false); }, {"normal"}, Style::NORMAL},
      {"not bright", [&] { w->setBright(false); }, {"disabled"}, Style::NORMAL},
      {"highlighted, not bright", [&] { w->setHighlighted(true); }, {"disabled"}, Style::NORMAL},
      {"unhighlighted, not bright", [&] { w->setHighlighted(false); }, {"disabled"}, Style::NORMAL},
      {"style none", [&] { w->setBrightStyle(Style::NONE); }, {}, Style::NONE},
      {"disabled", [&] { w->setEnabled(false); }, {"disabled"}, Style::NONE},
      {"enabled", [&] { w->setEnabled(true); }, {"normal"}, Style::NORMAL},
  };
  for (const auto& step : steps) {
    calls.clear();
    step.act();
    EXPECT_EQ(calls, step.want) << step.what;
    EXPECT_EQ(w->getBrightStyle(), step.style) << step.what;
  }
}

// Absolute and percent size and position against the parent, followed on resize.
TEST_F(WidgetTest, SizeAndPositionFollowTheParent) {
  auto* root = Node::create();
  auto* parent = Widget::create();
  parent->ignoreContentAdaptWithSize(false);
  parent->setContentSize(Size(200, 100));
  root->addChild(parent);
  auto* percent = Widget::create();
  percent->ignoreContentAdaptWithSize(false);
  percent->setSizeType(Widget::SizeType::PERCENT);
  percent->setSizePercent(Vec2(0.5f, 0.25f));
  percent->setPositionType(Widget::PositionType::PERCENT);
  percent->setPositionPercent(Vec2(0.5f, 0.5f));
  auto* fixed = Widget::create();
  fixed->ignoreContentAdaptWithSize(false);
  fixed->setContentSize(Size(20, 10));
  fixed->setPosition(Vec2(50, 25));
  parent->addChild(percent);
  parent->addChild(fixed);
  // Entering the tree applies the percent settings against the 200 x 100 parent and derives
  // percentages for the absolute child.
  root->onEnter();

  // 0.5 x 200 = 100 and 0.25 x 100 = 25; the position 0.5 of (200, 100) is (100, 50).
  EXPECT_TRUE(percent->getContentSize().equals(Size(100, 25)));
  EXPECT_EQ(percent->getPosition(), Vec2(100, 50));
  // 20 / 200 and 10 / 100 both give 0.1; 50 / 200 and 25 / 100 both give 0.25.
  EXPECT_EQ(fixed->getSizePercent(), Vec2(0.1f, 0.1f));
  EXPECT_EQ(fixed->getPositionPercent(), Vec2(0.25f, 0.25f));

  // Resizing the parent applies at once: percent children scale, while absolute ones keep their
  // size and place and only their percentages change (50 / 400 = 0.125, 25 / 200 = 0.125).
  parent->setContentSize(Size(400, 200));
  EXPECT_TRUE(percent->getContentSize().equals(Size(200, 50)));
  EXPECT_EQ(percent->getPosition(), Vec2(200, 100));
  EXPECT_TRUE(fixed->getContentSize().equals(Size(20, 10)));
  EXPECT_EQ(fixed->getPosition(), Vec2(50, 25));
  EXPECT_EQ(fixed->getPositionPercent(), Vec2(0.125f, 0.125f));
  // 100 / 400 = 0.25 on x, with y unchanged.
  fixed->setPositionX(100);  // each way of moving keeps the percentage
  EXPECT_EQ(fixed->getPositionPercent(), Vec2(0.25f, 0.125f));
  fixed->setPosition(50, 25);
  EXPECT_EQ(fixed->getPositionPercent(), Vec2(0.125f, 0.125f));

  // A parent of zero width: percent placing gives x 0, absolute keeps its place.
  parent->setContentSize(Size(0, 200));
  // 0.5 x 0 gives x 0. The absolute child's position percent becomes (0, 0) on both axes, although
  // the height is still 200.
  EXPECT_FLOAT_EQ(percent->getPositionX(), 0);
  EXPECT_EQ(fixed->getPosition(), Vec2(50, 25));
  EXPECT_EQ(fixed->getPositionPercent(), Vec2(0, 0));
  EXPECT_FLOAT_EQ(fixed->getSizePercent().x, 0);

  // Without a parent nothing is read or changed.
  root->onExit();
  auto* orphan = Widget::create();
  orphan->ignoreContentAdaptWithSize(false);
  orphan->setContentSize(Size(3, 4));
  orphan->setSizeType(Widget::SizeType::PERCENT);
  // With PERCENT size and no parent, the update leaves the 3 x 4 size as it was.
  orphan->updateSizeAndPosition();
  EXPECT_TRUE(orphan->getContentSize().equals(Size(3, 4)));
}

// Ignore size takes the renderer's size and remembers the custom one; unify
// size keeps exactly what it is given.
TEST_F(WidgetTest, IgnoreAndUnifySize) {
  auto* w = RecordingWidget::create();
  EXPECT_TRUE(w->isIgnoreContentAdaptWithSize());
  EXPECT_TRUE(w->getContentSize().equals(Size(8, 8)));
  w->setContentSize(Size(30, 20));
  // While ignoring, the size given is stored as the custom size and the renderer's 8 x 8 stays in
  // effect.
  EXPECT_TRUE(w->getContentSize().equals(Size(8, 8)));
  EXPECT_TRUE(w->getCustomSize().equals(Size(30, 20)));
  w->ignoreContentAdaptWithSize(false);
  EXPECT_TRUE(w->getContentSize().equals(Size(30, 20)));
  // With ignore off, a texture size does not override the custom size.
  w->updateContentSizeWithTextureSize(Size(5, 5));
  EXPECT_TRUE(w->getContentSize().equals(Size(30, 20)));

  auto* unified = RecordingWidget::create();
  // With unify on, the given size holds even after ignore is turned back on, and only a texture
  // update changes it.
  unified->setUnifySizeEnabled(true);
  unified->setContentSize(Size(30, 20));
  EXPECT_TRUE(unified->getContentSize().equals(Size(30, 20)));
  unified->ignoreContentAdaptWithSize(true);
  EXPECT_TRUE(unified->getContentSize().equals(Size(30, 20)));
  unified->updateContentSizeWithTextureSize(Size(5, 5));
  EXPECT_TRUE(unified->getContentSize().equals(Size(5, 5)));
}

// A flip is the sign of the node's scale; the getters stay positive.
TEST_F(WidgetTest, FlipsKeepTheGettersPositive) {
  auto* w = Widget::create();
  w->setScale(2);
  w->setFlippedX(true);
  // Setting the same flip twice does not toggle it back: the node scale stays -2.
  w->setFlippedX(true);
  w->setFlippedY(true);
  EXPECT_FLOAT_EQ(w->getScaleX(), 2);
  EXPECT_FLOAT_EQ(w->getScaleY(), 2);
  EXPECT_FLOAT_EQ(w->getScale(), 2);
  // Node::getScaleX returns the signed value that carries the flip.
  EXPECT_FLOAT_EQ(w->Node::getScaleX(), -2);
  EXPECT_FLOAT_EQ(w->Node::getScaleY(), -2);
  // A new scale keeps the existing X flip, so the node holds -3.
  w->setScale(3, 4);
  EXPECT_FLOAT_EQ(w->Node::getScaleX(), -3);
  EXPECT_FLOAT_EQ(w->getScaleY(), 4);
  w->setFlippedX(false);
  EXPECT_FLOAT_EQ(w->Node::getScaleX(), 3);
}

// One parameter per type: a second of a type replaces and releases the first.
TEST_F(WidgetTest, LayoutParameterPerType) {
  auto* first = LinearLayoutParameter::create();
  first->retain();
  // Draining the pool leaves our retain as first's only owner (count 1), so the 2 below is exactly
  // the widget's hold plus ours.
  test::clearPool();
  auto* w = Widget::create();
  EXPECT_EQ(w->getLayoutParameter(), nullptr);
  // A null parameter is accepted on a fresh widget.
  w->setLayoutParameter(nullptr);
  w->setLayoutParameter(first);
  EXPECT_EQ(first->getReferenceCount(), 2u);
  auto* second = LinearLayoutParameter::create();
  w->setLayoutParameter(second);
  // A second linear parameter replaces the first and drops the widget's hold, going from 2 to 1.
  EXPECT_EQ(first->getReferenceCount(), 1u);
  // This releases the last hold, freeing first.
  first->release();
  auto* relative = RelativeLayoutParameter::create();
  w->setLayoutParameter(relative);
  EXPECT_EQ(w->getLayoutParameter(), relative);
  // A relative parameter is stored beside the linear one, and the getter returns the one set last.
  EXPECT_EQ(second->getReferenceCount(), 2u);  // still held beside it (and by the pool)
}

// A clone copies widget children recursively but not plain nodes, keeps the
// touch and click callbacks, drops the general one.
TEST_F(WidgetTest, Clone) {
  auto* w = RecordingWidget::create(nullptr, "top");
  w->ignoreContentAdaptWithSize(false);
  w->setContentSize(Size(40, 30));
  w->setPosition(Vec2(5, 6));
  w->setTag(3);
  w->setActionTag(33);
  w->setTouchEnabled(true);
  w->setFlippedX(true);
  w->setScaleX(2);
  w->setOpacity(100);
  w->setCallbackName("cb");
  w->addTouchEventListener([](Ref*, TouchType) {});
  w->addClickEventListener([](Ref*) {});
  w->addKTSEventListener([](Ref*, int) {});
  auto* margin = LinearLayoutParameter::create();
  margin->setMargin(Margin(1, 2, 3, 4));
  w->setLayoutParameter(margin);
  auto* child = RecordingWidget::create(nullptr, "child");
  child->addChild(RecordingWidget::create(nullptr, "grandchild"));
  w->addChild(child);
  // A plain Node child; the copy leaves it out, so it keeps a single child.
  w->addChild(Node::create());

  // createCloneInstance makes the copy a RecordingWidget, which the cast and the has*Callback
  // checks depend on.
  auto* copy = static_cast<RecordingWidget*>(w->clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getName(), "top");
  EXPECT_EQ(copy->getTag(), 3);
  EXPECT_EQ(copy->getActionTag(), 33);
  EXPECT_TRUE(copy->getContentSize().equals(Size(40, 30)));
  EXPECT_EQ(copy->getPosition(), Vec2(5, 6));
  EXPECT_TRUE(copy->isTouchEnabled());
  EXPECT_TRUE(copy->isFlippedX());
  // The flip lives in the sign of the node scale, so getScaleX still reports 2.
  EXPECT_FLOAT_EQ(copy->getScaleX(), 2);
  EXPECT_EQ(copy->getOpacity(), 100);
  EXPECT_TRUE(copy->hasTouchCallback());
  EXPECT_TRUE(copy->hasClickCallback());
  // The copy has no _eventCallback and an empty callback name, though both were set on the
  // original.
  EXPECT_FALSE(copy->hasEventCallback());
  EXPECT_TRUE(copy->getCallbackName().empty());
  ASSERT_NE(copy->getLayoutParameter(), nullptr);
  // The layout parameter is copied with its margin, not shared.
  EXPECT_NE(copy->getLayoutParameter(), margin);
  EXPECT_TRUE(copy->getLayoutParameter()->getMargin().equals(Margin(1, 2, 3, 4)));
  ASSERT_EQ(copy->getChildrenCount(), 1);
  auto* childCopy = dynamic_cast<RecordingWidget*>(copy->getChildren().at(0));
  ASSERT_NE(childCopy, nullptr);
  EXPECT_NE(childCopy, child);
  EXPECT_EQ(childCopy->getName(), "child");
  ASSERT_EQ(childCopy->getChildrenCount(), 1);
  EXPECT_EQ(childCopy->getChildren().at(0)->getName(), "grandchild");
  // RecordingWidget does not override getDescription, so the base answer "Widget" is expected.
  EXPECT_EQ(copy->getDescription(), "Widget");
}

}  // namespace
}  // namespace kite::ui
