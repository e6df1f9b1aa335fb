// The switch: taps toggle with a tween, drags settle on the side of release,
// the strip stops at its ends, and every setting broadcasts VALUE_CHANGED.
#include <gtest/gtest.h>

#include <vector>

#include "extensions/ControlFixture.h"
#include "extensions/ControlSwitch.h"
#include "nodes/Sprite.h"
#include "text/Label.h"

namespace kite::test {
namespace {

using kite::extension::ControlSwitch;
using E = Control::EventType;

class ControlSwitchTest : public ControlTest {
 protected:
  // A 40 x 16 mask, 40 x 16 on and off images and a 16 x 16 thumb, centred at
  // (32, 32): the switch runs from x 12 to 52, its middle at 32. The off
  // position is -40 + 8 = -32.
  ControlSwitch* placedSwitch(Label* onLabel = nullptr, Label* offLabel = nullptr) {
    auto* control = ControlSwitch::create(whiteSprite(40, 16), block(40, 16), block(40, 16), block(16, 16), onLabel,
                                          offLabel);
    control->setPosition(Vec2(32, 32));
    recordEvents(control, E::VALUE_CHANGED);
    drawFrame(control);
    takeLog();
    return control;
  }
  static float slider(ControlSwitch* control) { return control->getSwitchSprite()->getSliderXPosition(); }
};

TEST_F(ControlSwitchTest, StartsOnWithTheThumbAtTheOnImagesEdge) {
  auto* control = placedSwitch();
  EXPECT_TRUE(control->isOn());
  EXPECT_TRUE(control->getContentSize().equals(Size(40, 16)));
  auto* sprite = control->getSwitchSprite();
  EXPECT_FLOAT_EQ(sprite->getOffPosition(), -32);
  EXPECT_FLOAT_EQ(slider(control), 0);
  EXPECT_TRUE(sprite->getThumbSprite()->getPosition().equals(Vec2(40, 8)));
  EXPECT_TRUE(sprite->getOffSprite()->getPosition().equals(Vec2(60, 8)));
  EXPECT_EQ(sprite->getOnLabel(), nullptr);
  EXPECT_TRUE(sprite->isFlippedY());
}

TEST_F(ControlSwitchTest, TapTogglesWithATween) {
  auto* control = placedSwitch();
  touch("begin", 1, 30, 32);
  EXPECT_EQ(control->getSwitchSprite()->getThumbSprite()->getColor(), Color3B::GRAY);
  touch("end", 1, 30, 32);
  EXPECT_FALSE(control->isOn());
  EXPECT_EQ(control->getSwitchSprite()->getThumbSprite()->getColor(), Color3B::WHITE);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"ev 256"}));
  tick(7);
  EXPECT_LT(slider(control), -5.0f);
  EXPECT_GT(slider(control), -27.0f);
  tick(8);
  EXPECT_FLOAT_EQ(slider(control), -32);
  EXPECT_TRUE(takeLog().empty());
  // And back on.
  touch("begin", 1, 30, 32);
  touch("end", 1, 30, 32);
  tick(15);
  EXPECT_TRUE(control->isOn());
  EXPECT_FLOAT_EQ(slider(control), 0);
}

// Moves of the finger (x in GL coordinates) and where it is released; the
// strip follows and stops at either end, the release side decides.
TEST_F(ControlSwitchTest, DragSettlesOnTheSideOfRelease) {
  struct Case {
    std::vector<float> moves;
    std::vector<float> sliders;
    float releaseX;
    bool on;
  };
  const Case cases[] = {
      {{20, -10}, {-12, -32}, 40, true},  // dragged past the off end, released right
      {{40, 45}, {0, 0}, 25, false},      // pushed past the on end, released left
      {{26}, {-6}, 32, true},             // the middle counts as right
  };
  for (const Case& c : cases) {
    auto* control = placedSwitch();
    touch("begin", 1, 32, 32);
    for (size_t i = 0; i < c.moves.size(); ++i) {
      touch("move", 1, c.moves[i], 32);
      EXPECT_NEAR(slider(control), c.sliders[i], 0.05f) << c.releaseX;
    }
    EXPECT_TRUE(control->hasMoved());
    touch("end", 1, c.releaseX, 32);
    EXPECT_EQ(control->isOn(), c.on) << c.releaseX;
    EXPECT_EQ(takeLog().size(), 1u);
    tick(15);
    EXPECT_FLOAT_EQ(slider(control), c.on ? 0.0f : -32.0f) << c.releaseX;
  }
}

TEST_F(ControlSwitchTest, SetOnAlwaysBroadcasts) {
  auto* control = placedSwitch();
  control->setOn(false);
  EXPECT_FLOAT_EQ(slider(control), -32);
  control->setOn(true);
  control->setOn(true);
  EXPECT_FLOAT_EQ(slider(control), 0);
  EXPECT_EQ(takeLog().size(), 3u);
}

// A cancelled touch ends like a release: a tap toggles, a drag settles.
TEST_F(ControlSwitchTest, CancelEndsLikeARelease) {
  auto* control = placedSwitch();
  touch("begin", 1, 32, 32);
  touch("cancel", 1, 32, 32);
  EXPECT_FALSE(control->isOn());
  tick(15);
  touch("begin", 1, 20, 32);
  touch("move", 1, 50, 32);
  touch("cancel", 1, 50, 32);
  EXPECT_TRUE(control->isOn());
  EXPECT_EQ(control->getSwitchSprite()->getThumbSprite()->getColor(), Color3B::WHITE);
  EXPECT_EQ(takeLog().size(), 2u);
}

TEST_F(ControlSwitchTest, DisabledStaysNormalDimmedAndClaimsNothing) {
  auto* control = placedSwitch();
  control->setEnabled(false);
  EXPECT_EQ(control->getState(), Control::State::NORMAL);
  EXPECT_EQ(control->getSwitchSprite()->getOpacity(), 128);
  touch("begin", 1, 32, 32);
  touch("end", 1, 32, 32);
  EXPECT_TRUE(control->isOn());
  EXPECT_TRUE(takeLog().empty());
  control->setEnabled(true);
  EXPECT_EQ(control->getSwitchSprite()->getOpacity(), 255);
}

TEST_F(ControlSwitchTest, LabelsSitASixthOfAThumbFromTheImages) {
  auto* control = placedSwitch(Label::create(), Label::create());
  auto* sprite = control->getSwitchSprite();
  ASSERT_NE(sprite->getOnLabel(), nullptr);
  EXPECT_FLOAT_EQ(sprite->getOnLabel()->getPositionX(), 20 - 16.0f / 6);
  EXPECT_FLOAT_EQ(sprite->getOnLabel()->getPositionY(), 8);
  control->setOn(false);
  EXPECT_FLOAT_EQ(sprite->getOffLabel()->getPositionX(), 28 + 16.0f / 6);
}

TEST_F(ControlSwitchTest, MissingSpriteFails) {
  EXPECT_EQ(ControlSwitch::create(whiteSprite(40, 16), nullptr, block(40, 16), block(16, 16)), nullptr);
  EXPECT_EQ(ControlSwitch::create(block(40, 16), block(40, 16), block(40, 16), nullptr), nullptr);
  EXPECT_EQ(ControlSwitch::create(nullptr, block(40, 16), block(40, 16), block(16, 16)), nullptr);
}

}  // namespace
}  // namespace kite::test
