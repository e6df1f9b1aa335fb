// The push button: per-state looks with their fall-back to NORMAL, sizing
// around the title, the press zoom and the touch events.
#include <gtest/gtest.h>

#include "extensions/ControlButton.h"
#include "extensions/ControlFixture.h"
#include "nodes/Scene.h"
#include "text/Label.h"
#include "ui/Scale9Sprite.h"

namespace kite::test {
namespace {

using kite::extension::ControlButton;
using E = Control::EventType;
using S = Control::State;

class ControlButtonTest : public ControlTest {
 protected:
  // A 20 x 20 button with its centre at (32, 32), in the running scene, with
  // every button event recorded.
  ControlButton* placedButton() {
    auto* button = ControlButton::create();
    button->setPreferredSize(Size(20, 20));
    button->setPosition(Vec2(32, 32));
    recordEvents(button, E::TOUCH_DOWN | E::DRAG_INSIDE | E::DRAG_OUTSIDE | E::DRAG_ENTER | E::DRAG_EXIT |
                             E::TOUCH_UP_INSIDE | E::TOUCH_UP_OUTSIDE | E::TOUCH_CANCEL);
    drawFrame(button);
    return button;
  }
};

// An empty title measures (0, 0): the background is just the margins.
TEST_F(ControlButtonTest, EmptyTitleGivesTheMargins) {
  auto* button = ControlButton::create();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->getContentSize().equals(Size(16, 4)));
  EXPECT_EQ(button->getState(), S::NORMAL);
  EXPECT_TRUE(button->getZoomOnTouchDown());
  EXPECT_FLOAT_EQ(button->getScaleRatio(), 1.1f);
}

// A title node without label text, or no background, fails the init.
TEST_F(ControlButtonTest, RefusesAnUnusableTitleOrBackground) {
  EXPECT_EQ(ControlButton::create(Node::create(), ui::Scale9Sprite::create()), nullptr);
  EXPECT_EQ(ControlButton::create(Label::create(), nullptr), nullptr);
  EXPECT_EQ(ControlButton::create(nullptr), nullptr);
}

TEST_F(ControlButtonTest, StatesFallBackToNormal) {
  auto* button = ControlButton::create("Play", "Arial", 12);
  ASSERT_NE(button, nullptr);
  drawFrame(button);  // its press zoom runs, so it needs the scene's cleanup
  auto* normalBackground = button->getBackgroundSpriteForState(S::NORMAL);
  Node* normalLabel = button->getTitleLabelForState(S::NORMAL);
  button->setTitleColorForState(Color3B(10, 20, 30), S::NORMAL);
  button->setTitleForState("", S::HIGHLIGHTED);
  button->setHighlighted(true);
  EXPECT_EQ(button->getCurrentTitle(), "Play");
  EXPECT_EQ(button->getCurrentTitleColor(), Color3B(10, 20, 30));
  EXPECT_EQ(button->getTitleLabel(), normalLabel);
  EXPECT_EQ(button->getBackgroundSprite(), normalBackground);

  // The state's own entries win while it is current; only they are shown.
  auto* pressed = ui::Scale9Sprite::create();
  button->setBackgroundSpriteForState(pressed, S::HIGHLIGHTED);
  button->setTitleForState("Go", S::HIGHLIGHTED);
  button->setTitleColorForState(Color3B(200, 0, 0), S::HIGHLIGHTED);
  EXPECT_EQ(button->getBackgroundSprite(), pressed);
  EXPECT_EQ(button->getCurrentTitle(), "Go");
  EXPECT_EQ(normalLabel->getColor(), Color3B(200, 0, 0));
  EXPECT_TRUE(pressed->isVisible());
  EXPECT_FALSE(normalBackground->isVisible());

  button->setHighlighted(false);
  EXPECT_EQ(button->getCurrentTitle(), "Play");
  EXPECT_EQ(button->getBackgroundSprite(), normalBackground);
  EXPECT_FALSE(pressed->isVisible());
  // A disabled button set un-highlighted is NORMAL again.
  button->setEnabled(false);
  EXPECT_EQ(button->getState(), S::DISABLED);
  button->setHighlighted(false);
  EXPECT_EQ(button->getState(), S::NORMAL);
}

TEST_F(ControlButtonTest, PreferredSizeSwitchesAdjusting) {
  auto* button = ControlButton::create("Play", "Arial", 12);
  auto* pressed = ui::Scale9Sprite::create();
  button->setBackgroundSpriteForState(pressed, S::HIGHLIGHTED);
  const Size titleSize = button->getTitleLabel()->getContentSize();
  ASSERT_GT(titleSize.width, 0);
  EXPECT_TRUE(button->getContentSize().equals(Size(titleSize.width + 16, titleSize.height + 4)));

  button->setPreferredSize(Size(100, 40));
  EXPECT_FALSE(button->doesAdjustBackgroundImage());
  EXPECT_TRUE(pressed->getPreferredSize().equals(Size(100, 40)));
  EXPECT_TRUE(button->getBackgroundSpriteForState(S::NORMAL)->getPreferredSize().equals(Size(100, 40)));
  EXPECT_TRUE(button->getContentSize().equals(Size(100, 40)));
  // A background added later gets the preferred size too.
  auto* disabled = ui::Scale9Sprite::create();
  button->setBackgroundSpriteForState(disabled, S::DISABLED);
  EXPECT_TRUE(disabled->getPreferredSize().equals(Size(100, 40)));

  button->setPreferredSize(Size::ZERO);
  EXPECT_TRUE(button->doesAdjustBackgroundImage());
  EXPECT_TRUE(button->getContentSize().equals(Size(titleSize.width + 16, titleSize.height + 4)));
}

// Pressing grows the button to the scale ratio in 0.05 s and releasing
// shrinks it back; a selected or disabled button does not grow.
TEST_F(ControlButtonTest, ZoomWhilePressed) {
  auto* button = placedButton();
  touch("begin", 1, 32, 32);
  tick(4);
  EXPECT_NEAR(button->getScale(), 1.1f, 1e-4);
  touch("end", 1, 32, 32);
  tick(4);
  EXPECT_NEAR(button->getScale(), 1.0f, 1e-4);

  button->setSelected(true);
  touch("begin", 2, 32, 32);
  tick(4);
  EXPECT_NEAR(button->getScale(), 1.0f, 1e-4);
  touch("end", 2, 32, 32);
  button->setSelected(false);
  button->setEnabled(false);
  button->setHighlighted(true);
  tick(4);
  EXPECT_NEAR(button->getScale(), 1.0f, 1e-4);
}

TEST_F(ControlButtonTest, DragOutAndBackIn) {
  placedButton();
  touch("begin", 1, 32, 32);
  touch("move", 1, 34, 32);
  touch("move", 1, 60, 32);
  touch("move", 1, 61, 32);
  touch("move", 1, 62, 32);
  touch("move", 1, 33, 32);
  touch("move", 1, 32, 33);
  touch("end", 1, 32, 32);
  EXPECT_EQ(takeLog(),
            (std::vector<std::string>{"ev 1", "ev 2", "ev 16", "ev 4", "ev 4", "ev 8", "ev 2", "ev 32"}));
}

TEST_F(ControlButtonTest, EndsAndCancels) {
  auto* button = placedButton();
  // Ending outside is TOUCH_UP_OUTSIDE alone.
  touch("begin", 1, 32, 32);
  touch("end", 1, 60, 60);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"ev 1", "ev 64"}));
  EXPECT_FALSE(button->isPushed());
  EXPECT_FALSE(button->isHighlighted());
  // A touch beginning outside is not claimed.
  touch("begin", 2, 5, 5);
  touch("end", 2, 32, 32);
  EXPECT_TRUE(takeLog().empty());
  touch("begin", 3, 32, 32);
  touch("cancel", 3, 32, 32);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"ev 1", "ev 128"}));
  EXPECT_FALSE(button->isPushed());
  // A selected button un-highlights on the first move and sends no drag.
  button->setSelected(true);
  touch("begin", 4, 32, 32);
  touch("move", 4, 33, 32);
  EXPECT_FALSE(button->isHighlighted());
  touch("move", 4, 60, 32);
  touch("end", 4, 60, 32);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"ev 1", "ev 64"}));
  // A disabled or hidden button claims nothing.
  button->setSelected(false);
  button->setEnabled(false);
  touch("begin", 5, 32, 32);
  touch("end", 5, 32, 32);
  button->setEnabled(true);
  button->getParent()->setVisible(false);
  touch("begin", 6, 32, 32);
  touch("end", 6, 32, 32);
  EXPECT_TRUE(takeLog().empty());
}

// Lua handlers hear the button's events through the real engine.
TEST_F(ControlButtonTest, TapReachesLuaHandlers) {
  auto* button = placedButton();
  addLuaHandler(button, E::TOUCH_UP_INSIDE, "lua-up");
  touch("begin", 1, 32, 32);
  touch("end", 1, 32, 32);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"ev 1", "ev 32", "lua-up 32"}));
}

}  // namespace
}  // namespace kite::test
