// The slider: values from drags, the allowed range, range changes, the
// progress crop and its VALUE_CHANGED broadcasts.
#include <gtest/gtest.h>

#include "extensions/ControlFixture.h"
#include "extensions/ControlSlider.h"
#include "nodes/Sprite.h"

namespace kite::test {
namespace {

using kite::extension::ControlSlider;
using E = Control::EventType;

class ControlSliderTest : public ControlTest {
 protected:
  // A 40 x 10 background and an 8 x 8 thumb, centred at (32, 32): its
  // background runs from x 12 to 52.
  ControlSlider* placedSlider() {
    auto* slider = ControlSlider::create(block(40, 10), block(40, 10), block(8, 8));
    slider->setPosition(Vec2(32, 32));
    recordEvents(slider, E::VALUE_CHANGED);
    drawFrame(slider);
    return slider;
  }
};

TEST_F(ControlSliderTest, DragToTheMiddle) {
  auto* slider = placedSlider();
  EXPECT_TRUE(slider->getContentSize().equals(Size(40, 10)));
  touch("begin", 1, 14, 32);
  EXPECT_TRUE(slider->isSelected());
  EXPECT_FALSE(slider->getThumbSprite()->isVisible());
  EXPECT_TRUE(slider->getSelectedThumbSprite()->isVisible());
  touch("move", 1, 32, 32);
  EXPECT_FLOAT_EQ(slider->getValue(), 0.5f);
  touch("end", 1, 32, 32);
  EXPECT_FLOAT_EQ(slider->getValue(), 0.5f);
  EXPECT_FALSE(slider->isSelected());
  EXPECT_TRUE(slider->getThumbSprite()->isVisible());
  EXPECT_FLOAT_EQ(slider->getThumbSprite()->getPositionX(), 20);
  EXPECT_FLOAT_EQ(slider->getProgressSprite()->getTextureRect().size.width, 20);
}

// Half a thumb of slack at each end; beyond it nothing is claimed.
TEST_F(ControlSliderTest, HalfAThumbOfSlack) {
  auto* slider = placedSlider();
  slider->setValue(0.5f);
  touch("begin", 1, 9, 32);
  EXPECT_FLOAT_EQ(slider->getValue(), 0.0f);
  touch("end", 1, 9, 32);
  slider->setValue(0.5f);
  touch("begin", 2, 7, 32);
  touch("begin", 3, 57, 32);
  EXPECT_FLOAT_EQ(slider->getValue(), 0.5f);
  EXPECT_FALSE(slider->isSelected());
}

TEST_F(ControlSliderTest, AllowedRangeBoundsDragsOnly) {
  auto* slider = placedSlider();
  slider->setMinimumAllowedValue(0.2f);
  slider->setMaximumAllowedValue(0.8f);
  touch("begin", 1, 32, 32);
  touch("move", 1, 60, 32);
  EXPECT_FLOAT_EQ(slider->getValue(), 0.8f);
  touch("move", 1, 2, 32);
  EXPECT_FLOAT_EQ(slider->getValue(), 0.2f);
  touch("end", 1, 2, 32);
  slider->setValue(1);
  EXPECT_FLOAT_EQ(slider->getValue(), 1.0f);
}

TEST_F(ControlSliderTest, RangeChanges) {
  auto* slider = placedSlider();
  slider->setMinimumValue(5);
  EXPECT_FLOAT_EQ(slider->getMinimumValue(), 5);
  EXPECT_FLOAT_EQ(slider->getMaximumValue(), 6);
  EXPECT_FLOAT_EQ(slider->getValue(), 5);
  // The maximum allowed value stayed at 1, so drags stay at the minimum.
  touch("begin", 1, 40, 32);
  touch("move", 1, 50, 32);
  touch("end", 1, 50, 32);
  EXPECT_FLOAT_EQ(slider->getValue(), 5);

  auto* other = ControlSlider::create(block(40, 10), block(40, 10), block(8, 8));
  other->setMaximumValue(-2);
  EXPECT_FLOAT_EQ(other->getMinimumValue(), -3);
  EXPECT_FLOAT_EQ(other->getValue(), -2);
}

TEST_F(ControlSliderTest, ProgressIsCroppedAtTheThumb) {
  auto* slider = placedSlider();
  EXPECT_FLOAT_EQ(slider->getProgressSprite()->getTextureRect().size.width, 0);
  slider->setValue(0.25f);
  EXPECT_FLOAT_EQ(slider->getProgressSprite()->getTextureRect().size.width, 10);
  EXPECT_FLOAT_EQ(slider->getProgressSprite()->getContentSize().width, 10);
}

// Every setting broadcasts, changed or not: begin, two moves to one place, end.
TEST_F(ControlSliderTest, EveryMoveBroadcasts) {
  placedSlider();
  takeLog();
  touch("begin", 1, 32, 32);
  touch("move", 1, 32, 32);
  touch("move", 1, 32, 32);
  touch("end", 1, 32, 32);
  EXPECT_EQ(takeLog().size(), 4u);
}

// A cancelled drag clears the drag look and keeps the value.
TEST_F(ControlSliderTest, CancelKeepsTheValue) {
  auto* slider = placedSlider();
  touch("begin", 1, 22, 32);
  touch("move", 1, 32, 32);
  takeLog();
  touch("cancel", 1, 50, 32);
  EXPECT_FLOAT_EQ(slider->getValue(), 0.5f);
  EXPECT_FALSE(slider->isSelected());
  EXPECT_TRUE(slider->getThumbSprite()->isVisible());
  EXPECT_FALSE(slider->getSelectedThumbSprite()->isVisible());
  EXPECT_TRUE(takeLog().empty());
}

TEST_F(ControlSliderTest, MissingSpriteFailsAndDisablingDimsTheThumb) {
  EXPECT_EQ(ControlSlider::create(block(40, 10), nullptr, block(8, 8)), nullptr);
  EXPECT_EQ(ControlSlider::create("no-such-bg.png", "no-such-progress.png", "no-such-thumb.png"), nullptr);
  auto* slider = placedSlider();
  slider->setEnabled(false);
  EXPECT_EQ(slider->getThumbSprite()->getOpacity(), 128);
  touch("begin", 1, 32, 32);
  EXPECT_FALSE(slider->isSelected());
  slider->setEnabled(true);
  EXPECT_EQ(slider->getThumbSprite()->getOpacity(), 255);
}

}  // namespace
}  // namespace kite::test
