// The stepper: a release steps once, holding repeats at 0.45 s and every
// 0.45 s after, the ends stop or wrap, and labels show which half can step.
#include <gtest/gtest.h>

#include "extensions/ControlFixture.h"
#include "extensions/ControlStepper.h"
#include "nodes/Sprite.h"
#include "text/Label.h"

namespace kite::test {
namespace {

using kite::extension::ControlStepper;
using E = Control::EventType;

Sprite* half() {
  auto* sprite = Sprite::create();
  sprite->setTextureRect(Rect(0, 0, 20, 20));
  return sprite;
}

// Halves 20 x 20 side by side, centred at (32, 32): minus from x 12 to 32,
// plus from 32 to 52.
class ControlStepperTest : public ControlTest {
 protected:
  static constexpr float kMinusX = 22, kPlusX = 42, kY = 32;
  ControlStepper* placedStepper() {
    auto* stepper = ControlStepper::create(half(), half());
    stepper->setPosition(Vec2(32, 32));
    recordEvents(stepper, E::VALUE_CHANGED);
    drawFrame(stepper);
    return stepper;
  }
  // Presses at x, holds for the frames and lets go there.
  void press(float x, int frames) {
    touch("begin", 1, x, kY);
    tick(frames);
    touch("end", 1, x, kY);
  }
};

TEST_F(ControlStepperTest, NewStepperLooks) {
  auto* stepper = placedStepper();
  EXPECT_TRUE(stepper->getContentSize().equals(Size(40, 20)));
  EXPECT_EQ(stepper->getMinusLabel()->getColor(), ControlStepper::kLabelColorDisabled);
  EXPECT_EQ(stepper->getPlusLabel()->getColor(), ControlStepper::kLabelColorEnabled);
  EXPECT_EQ(ControlStepper::create(half(), nullptr), nullptr);
}

TEST_F(ControlStepperTest, TapStepsOnceAtRelease) {
  auto* stepper = placedStepper();
  touch("begin", 1, kPlusX, kY);
  EXPECT_EQ(stepper->getPlusSprite()->getColor(), Color3B::GRAY);
  tick(20);
  EXPECT_EQ(stepper->getValue(), 0);
  touch("end", 1, kPlusX, kY);
  EXPECT_EQ(stepper->getValue(), 1);
  EXPECT_EQ(takeLog().size(), 1u);
  EXPECT_EQ(stepper->getPlusSprite()->getColor(), Color3B::WHITE);
}

// Repeats at about 0.45 and 0.90 s, then the release step.
TEST_F(ControlStepperTest, HoldingRepeats) {
  auto* stepper = placedStepper();
  press(kPlusX, 60);
  EXPECT_EQ(stepper->getValue(), 3);
  EXPECT_EQ(takeLog().size(), 3u);

  // Without continuous, the repeats change the value silently.
  stepper->setContinuous(false);
  press(kPlusX, 60);
  EXPECT_EQ(stepper->getValue(), 6);
  EXPECT_EQ(takeLog().size(), 1u);
}

TEST_F(ControlStepperTest, EndsWithoutWrapping) {
  auto* stepper = placedStepper();
  stepper->setValue(100);
  EXPECT_EQ(stepper->getPlusLabel()->getColor(), ControlStepper::kLabelColorDisabled);
  EXPECT_EQ(stepper->getMinusLabel()->getColor(), ControlStepper::kLabelColorEnabled);
  takeLog();
  touch("begin", 1, kPlusX, kY);
  EXPECT_EQ(stepper->getTouchedPart(), ControlStepper::Part::NONE);
  EXPECT_EQ(stepper->getPlusSprite()->getColor(), Color3B::WHITE);
  tick(60);
  touch("end", 1, kPlusX, kY);
  EXPECT_EQ(stepper->getValue(), 100);
  EXPECT_EQ(takeLog().size(), 1u);  // the release step re-sets 100
}

TEST_F(ControlStepperTest, WrapsToTheOppositeEnd) {
  auto* stepper = placedStepper();
  stepper->setWraps(true);
  press(kMinusX, 2);
  EXPECT_EQ(stepper->getValue(), 100);
  stepper->setValue(95);
  stepper->setStepValue(10);
  press(kPlusX, 2);
  EXPECT_EQ(stepper->getValue(), 0);
}

TEST_F(ControlStepperTest, LeavingOrCancellingStepsNoMore) {
  auto* stepper = placedStepper();
  // Released outside: no release step, and the repeat stopped on leaving.
  touch("begin", 1, kPlusX, kY);
  touch("move", 1, 60, kY);
  tick(60);
  touch("end", 1, 60, kY);
  EXPECT_EQ(stepper->getValue(), 0);
  // Cancelled after one repeat: no more repeats, no release step.
  touch("begin", 2, kPlusX, kY);
  tick(40);
  EXPECT_EQ(stepper->getValue(), 1);
  touch("cancel", 2, kPlusX, kY);
  EXPECT_EQ(stepper->getPlusSprite()->getColor(), Color3B::WHITE);
  tick(60);
  EXPECT_EQ(stepper->getValue(), 1);
}

}  // namespace
}  // namespace kite::test
