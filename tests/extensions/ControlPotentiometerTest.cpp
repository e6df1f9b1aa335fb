// The knob: drags around the centre add the swept angle, clamped to the
// range; range changes; the circular hit test.
#include <gtest/gtest.h>

#include <cmath>

#include "extensions/ControlFixture.h"
#include "extensions/ControlPotentiometer.h"
#include "nodes/ProgressTimer.h"

namespace kite::test {
namespace {

using kite::extension::ControlPotentiometer;
using E = Control::EventType;

class ControlPotentiometerTest : public ControlTest {
 protected:
  // A 40 x 40 track with the timer at its middle, placed at (12, 12): the
  // centre is at (32, 32), the hit circle's radius 20.
  ControlPotentiometer* knob() {
    auto* track = whiteSprite(40, 40);
    track->setPosition(Vec2(20, 20));
    auto* timer = ProgressTimer::create(whiteSprite(40, 40));
    timer->setPosition(Vec2(20, 20));
    auto* knob = new ControlPotentiometer();
    knob->initWithTrackSprite_ProgressTimer_ThumbSprite(track, timer, whiteSprite(8, 8));
    knob->autorelease();
    knob->setPosition(Vec2(12, 12));
    recordEvents(knob, E::VALUE_CHANGED);
    drawFrame(knob);
    takeLog();
    return knob;
  }
  // One drag through points given as offsets from the centre.
  void drag(std::initializer_list<Vec2> offsets) {
    bool first = true;
    Vec2 last;
    for (const Vec2& o : offsets) {
      touch(first ? "begin" : "move", 1, 32 + o.x, 32 + o.y);
      first = false;
      last = o;
    }
    touch("end", 1, 32 + last.x, 32 + last.y);
  }
};

TEST_F(ControlPotentiometerTest, StartsEmpty) {
  auto* control = knob();
  EXPECT_FLOAT_EQ(control->getValue(), 0);
  EXPECT_FLOAT_EQ(control->getMaximumValue(), 1);
  EXPECT_FLOAT_EQ(control->getProgressTimer()->getPercentage(), 0);
  EXPECT_FLOAT_EQ(control->getThumbSprite()->getRotation(), 0);
  EXPECT_TRUE(control->getThumbSprite()->getPosition().equals(Vec2(20, 20)));
  EXPECT_TRUE(control->getContentSize().equals(Size(40, 40)));
}

TEST_F(ControlPotentiometerTest, QuarterTurnsAddAndSubtractWithinTheRange) {
  auto* control = knob();
  // Top, top right, right: a quarter turn clockwise in two steps.
  drag({Vec2(0, 15), Vec2(10, 10), Vec2(15, 0)});
  EXPECT_NEAR(control->getValue(), 0.25f, 1e-5f);
  EXPECT_NEAR(control->getProgressTimer()->getPercentage(), 25.0f, 1e-3f);
  EXPECT_NEAR(control->getThumbSprite()->getRotation(), 90.0f, 1e-3f);
  EXPECT_FALSE(control->isSelected());
  EXPECT_EQ(takeLog().size(), 2u);
  drag({Vec2(15, 0), Vec2(0, 15)});
  EXPECT_NEAR(control->getValue(), 0.0f, 1e-5f);
  // Past either end the value stops there.
  drag({Vec2(0, 15), Vec2(-15, 0)});
  EXPECT_FLOAT_EQ(control->getValue(), 0);
  drag({Vec2(0, 15), Vec2(15, 0), Vec2(0, -15), Vec2(-15, 0), Vec2(0, 15), Vec2(15, 0)});
  EXPECT_FLOAT_EQ(control->getValue(), 1);
}

// Left of the line below the centre to right of it is a small anticlockwise
// step, not nearly a whole turn.
TEST_F(ControlPotentiometerTest, StepAcrossTheLineBelowTheCentre) {
  auto* control = knob();
  control->setValue(0.5f);
  drag({Vec2(-1, -15), Vec2(1, -15)});
  const float swept = 2 * std::atan(1.0f / 15) * 180 / float(M_PI);
  EXPECT_NEAR(control->getValue(), 0.5f - swept / 360, 1e-5f);
  drag({Vec2(1, -15), Vec2(-1, -15)});
  EXPECT_NEAR(control->getValue(), 0.5f, 1e-5f);
}

TEST_F(ControlPotentiometerTest, RangeChangesJumpToTheOtherEnd) {
  auto* control = knob();
  control->setMinimumValue(0.2f);
  EXPECT_FLOAT_EQ(control->getValue(), 1);
  control->setMaximumValue(0.8f);
  EXPECT_FLOAT_EQ(control->getValue(), 0.2f);
  auto* other = knob();
  other->setMaximumValue(-1);
  EXPECT_FLOAT_EQ(other->getMinimumValue(), -2);
  EXPECT_FLOAT_EQ(other->getValue(), -2);
}

// Corner of the content rectangle, outside the circle; then disabled.
TEST_F(ControlPotentiometerTest, ClaimsOnlyTouchesInTheCircleWhileEnabled) {
  auto* control = knob();
  touch("begin", 1, 14, 14);
  EXPECT_FALSE(control->isSelected());
  touch("end", 1, 14, 14);
  control->setEnabled(false);
  EXPECT_EQ(control->getThumbSprite()->getOpacity(), 128);
  touch("begin", 2, 32, 45);
  EXPECT_FALSE(control->isSelected());
  touch("end", 2, 32, 45);
}

// A cancelled drag clears the selected look and keeps the value.
TEST_F(ControlPotentiometerTest, CancelKeepsTheValue) {
  auto* control = knob();
  touch("begin", 1, 32, 47);
  EXPECT_TRUE(control->isSelected());
  EXPECT_EQ(control->getThumbSprite()->getColor(), Color3B::GRAY);
  touch("move", 1, 47, 32);
  touch("cancel", 1, 47, 32);
  EXPECT_NEAR(control->getValue(), 0.25f, 1e-5f);
  EXPECT_FALSE(control->isSelected());
  EXPECT_EQ(control->getThumbSprite()->getColor(), Color3B::WHITE);
}

TEST_F(ControlPotentiometerTest, MissingImageFails) {
  EXPECT_EQ(ControlPotentiometer::create("no-such-track.png", "no-such-progress.png", "no-such-thumb.png"),
            nullptr);
  auto* knob = new ControlPotentiometer();
  EXPECT_FALSE(knob->initWithTrackSprite_ProgressTimer_ThumbSprite(whiteSprite(4, 4), nullptr, whiteSprite(4, 4)));
  delete knob;
}

}  // namespace
}  // namespace kite::test
