// The control base: broadcasting to actions and Lua handlers, registration,
// states; and the colour and rectangle utilities.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "extensions/ControlFixture.h"
#include "extensions/ControlUtils.h"
#include "nodes/Scene.h"

namespace kite::test {
namespace {

using kite::extension::ControlUtils;
using kite::extension::HSV;
using kite::extension::RGBA;
using E = Control::EventType;

// A two-bit mask runs each bit's actions, then one script event carrying the
// whole mask, bit by bit; Lua handlers of both bits see each event.
TEST_F(ControlTest, MaskRunsEachBitThenSendsTheWholeMask) {
  auto* control = Control::create();
  ASSERT_NE(control, nullptr);
  auto* up = new ActionRecorder("up");
  auto* changed = new ActionRecorder("changed");
  control->addTargetWithActionForControlEvents(up, KT_CONTROL_SELECTOR(ActionRecorder::onEvent),
                                               E::TOUCH_UP_INSIDE);
  control->addTargetWithActionForControlEvents(changed, KT_CONTROL_SELECTOR(ActionRecorder::onEvent),
                                               E::VALUE_CHANGED);
  addLuaHandler(control, E::TOUCH_UP_INSIDE, "lua-up");
  addLuaHandler(control, E::VALUE_CHANGED, "lua-changed");

  // TOUCH_UP_INSIDE is bit 32 and VALUE_CHANGED bit 256, so the mask is 288. The lower bit runs
  // first, and after each bit's native action the script event goes out with all of 288, so every
  // Lua handler logs twice.
  control->sendActionsForControlEvents(E::VALUE_CHANGED | E::TOUCH_UP_INSIDE);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"up 32", "lua-up 288", "lua-changed 288", "changed 256",
                                                 "lua-up 288", "lua-changed 288"}));
  // The recorders came from new rather than create, so the test gives up its own reference once
  // the control is done with them.
  up->release();
  changed->release();
}

// Nothing native is registered, yet the script event goes out.
TEST_F(ControlTest, UnregisteredEventStillReachesScripts) {
  auto* control = Control::create();
  addLuaHandler(control, E::TOUCH_DOWN, "lua-down");
  control->sendActionsForControlEvents(E::TOUCH_DOWN);
  // TOUCH_DOWN is bit 1, and the script event carries that single bit.
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"lua-down 1"}));
  // The broadcast leaves the native record list for that bit empty.
  EXPECT_TRUE(control->dispatchListforControlEvent(E::TOUCH_DOWN).empty());
}

TEST_F(ControlTest, RemovalByTargetAndAction) {
  auto* control = Control::create();
  auto* a = new ActionRecorder("a");
  auto* b = new ActionRecorder("b");
  // Bits 1 and 128, as the log below shows; dropSender goes on VALUE_CHANGED, a bit that none of
  // the sends here include.
  const E both = E::TOUCH_DOWN | E::TOUCH_CANCEL;
  for (auto* r : {a, b}) {
    control->addTargetWithActionForControlEvents(r, KT_CONTROL_SELECTOR(ActionRecorder::onEvent), both);
    control->addTargetWithActionForControlEvents(r, KT_CONTROL_SELECTOR(ActionRecorder::dropSender),
                                                 E::VALUE_CHANGED);
  }
  // The same pair twice runs twice.
  control->addTargetWithActionForControlEvents(a, KT_CONTROL_SELECTOR(ActionRecorder::onEvent),
                                               E::TOUCH_DOWN);
  // Two records from the loop (a and b) plus a's repeated one: a duplicate pair is kept as its own
  // record, not merged.
  EXPECT_EQ(control->dispatchListforControlEvent(E::TOUCH_DOWN).size(), 3);

  // A target with a null action removes only that target's records.
  control->removeTargetWithActionForControlEvents(a, nullptr, both);
  // With a's records gone, only b's onEvent remains on each bit, logging 1 then 128; dropSender
  // sits outside this mask and no Lua handler is added, so nothing else logs.
  control->sendActionsForControlEvents(both);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"b 1", "b 128"}));

  // An action with a null target removes that action's records of anyone.
  control->removeTargetWithActionForControlEvents(nullptr, KT_CONTROL_SELECTOR(ActionRecorder::dropSender),
                                                  E::VALUE_CHANGED);
  // Both a's and b's dropSender records on VALUE_CHANGED go, leaving that bit with none.
  EXPECT_TRUE(control->dispatchListforControlEvent(E::VALUE_CHANGED).empty());

  // Null target and action empty the bits.
  control->removeTargetWithActionForControlEvents(nullptr, nullptr, both);
  EXPECT_TRUE(control->dispatchListforControlEvent(E::TOUCH_DOWN).empty());
  EXPECT_TRUE(control->dispatchListforControlEvent(E::TOUCH_CANCEL).empty());

  // A record without a target does nothing.
  auto* empty = kite::extension::Invocation::create(nullptr, KT_CONTROL_SELECTOR(ActionRecorder::onEvent),
                                                    E::TOUCH_DOWN);
  // Invoked directly, outside any control's lists, a record whose target is null writes nothing to
  // the log.
  empty->invoke(control);
  EXPECT_TRUE(takeLog().empty());
  a->release();
  b->release();
}

TEST_F(ControlTest, EnablingPutsTheStateBackToNormal) {
  auto* control = Control::create();
  EXPECT_TRUE(control->isEnabled());
  // A new control starts enabled and in NORMAL.
  EXPECT_EQ(control->getState(), Control::State::NORMAL);
  control->setEnabled(false);
  EXPECT_EQ(control->getState(), Control::State::DISABLED);
  control->setHighlighted(true);
  // While disabled, highlighting keeps the state at DISABLED.
  EXPECT_EQ(control->getState(), Control::State::DISABLED);
  control->setEnabled(true);
  // Re-enabling resets the state to NORMAL even though the highlight flag stays set, as the next
  // check shows.
  EXPECT_EQ(control->getState(), Control::State::NORMAL);
  EXPECT_TRUE(control->isHighlighted());
}

// A handler that drops the last reference must not free the control while
// the broadcast still runs (the sanitizer catches a use after free).
TEST_F(ControlTest, HandlerReleasingTheControlDuringABroadcast) {
  auto* control = Control::create();
  // The extra retain outlives the pool. Clearing the pool drops the autorelease reference, so the
  // count is exactly 1 and dropSender's release is the one that would free the control.
  control->retain();
  PoolManager::getInstance()->getCurrentPool()->clear();
  ASSERT_EQ(control->getReferenceCount(), 1u);
  auto* owner = new ActionRecorder("owner");
  auto* later = new ActionRecorder("later");
  control->addTargetWithActionForControlEvents(owner, KT_CONTROL_SELECTOR(ActionRecorder::dropSender),
                                               E::TOUCH_UP_INSIDE);
  control->addTargetWithActionForControlEvents(later, KT_CONTROL_SELECTOR(ActionRecorder::onEvent),
                                               E::TOUCH_UP_INSIDE | E::VALUE_CHANGED);
  control->sendActionsForControlEvents(E::TOUCH_UP_INSIDE | E::VALUE_CHANGED);
  // The owner runs first on bit 32. After it releases the control, the later recorder still sees
  // bit 32 and then bit 256, so the broadcast finishes both bits.
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"owner 32", "later 32", "later 256"}));
  owner->release();
  later->release();
}

TEST_F(ControlTest, TouchInsideUsesTheBoundingBoxInTheParent) {
  auto* parent = Node::create();
  parent->setPosition(Vec2(10, 10));
  auto* control = Control::create();
  control->setContentSize(Size(20, 10));
  control->setPosition(Vec2(5, 5));
  // The control's box in the parent spans x 5..25 and y 5..15: position (5, 5), size 20 x 10.
  parent->addChild(control);
  drawFrame(parent);
  Touch inside;
  inside.setTouchInfo(0, 20, kSize - 20);  // GL (20, 20): parent (10, 10)
  Touch outside;
  // GL (40, 20) is (30, 10) in the parent, right of the box's edge at x 25.
  outside.setTouchInfo(1, 40, kSize - 20);
  EXPECT_TRUE(control->isTouchInside(&inside));
  EXPECT_FALSE(control->isTouchInside(&outside));
  // Parent point (10, 10) minus the box origin (5, 5) gives the local (5, 5).
  const Vec2 local = control->getTouchLocation(&inside);
  EXPECT_NEAR(local.x, 5, 0.1);
  EXPECT_NEAR(local.y, 5, 0.1);
}

TEST(ControlUtilsTest, ColourConversions) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct RgbToHsv {
    RGBA rgb;
    HSV hsv;
  };
  // Black gets hue -1 while grey gets NaN. For (1, 0, 0.5): max r = 1, min g = 0, delta 1, and 60
  // × (g − b) / delta = −30, which wraps to 330.
  const RgbToHsv toHsv[] = {
      {{0, 0, 0, 1}, {-1, 0, 0}},    {{1, 0, 0, 1}, {0, 1, 1}},           {{0, 0, 1, 1}, {240, 1, 1}},
      {{1, 0, 0.5, 1}, {330, 1, 1}}, {{0.5, 0.5, 0.5, 1}, {nan, 0, 0.5}},
  };
  for (const auto& c : toHsv) {
    const HSV got = ControlUtils::HSVfromRGB(c.rgb);
    SCOPED_TRACE(testing::Message() << c.rgb.r << "," << c.rgb.g << "," << c.rgb.b);
    // NaN never compares equal, so an expected NaN hue is checked with isnan instead.
    if (std::isnan(c.hsv.h))
      EXPECT_TRUE(std::isnan(got.h));
    else
      EXPECT_DOUBLE_EQ(got.h, c.hsv.h);
    EXPECT_DOUBLE_EQ(got.s, c.hsv.s);
    EXPECT_DOUBLE_EQ(got.v, c.hsv.v);
  }
  // Hue 360 maps back to pure red like hue 0, and a NaN hue with zero saturation still gives grey
  // at v = 0.5.
  const RgbToHsv toRgb[] = {
      {{0, 1, 0, 1}, {120, 1, 1}},         {{1, 0, 0, 1}, {360, 1, 1}},
      {{0, 0, 0, 1}, {200, 0, 0.5}},  // no hue and no saturation: black
      {{0.5, 0.5, 0.5, 1}, {nan, 0, 0.5}}, {{1, 0, 0.5, 1}, {330, 1, 1}},
      {{0, 0, 1, 1}, {240, 1, 1}},
  };
  for (const auto& c : toRgb) {
    const RGBA got = ControlUtils::RGBfromHSV(c.hsv);
    SCOPED_TRACE(testing::Message() << c.hsv.h << "," << c.hsv.s << "," << c.hsv.v);
    EXPECT_NEAR(got.r, c.rgb.r, 1e-9);
    EXPECT_NEAR(got.g, c.rgb.g, 1e-9);
    EXPECT_NEAR(got.b, c.rgb.b, 1e-9);
    // The conversion sets alpha to 1 in every case.
    EXPECT_EQ(got.a, 1.0);
  }
}

TEST(ControlUtilsTest, RectUnionCountsEmptyRectangles) {
  // Rect::ZERO is not skipped: its origin (0, 0) stretches the union of (10, 10, 5, 5) down to (0,
  // 0, 15, 15).
  EXPECT_TRUE(ControlUtils::RectUnion(Rect(10, 10, 5, 5), Rect::ZERO).equals(Rect(0, 0, 15, 15)));
  // x spans min(-5, 1) = -5 to max(5, 3) = 5, width 10; y spans min(2, -4) = -4 to max(5, -2) = 5,
  // height 9.
  EXPECT_TRUE(ControlUtils::RectUnion(Rect(-5, 2, 10, 3), Rect(1, -4, 2, 2)).equals(Rect(-5, -4, 10, 9)));
}

}  // namespace
}  // namespace kite::test
