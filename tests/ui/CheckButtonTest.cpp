#include <string>
#include <vector>

#include "nodes/Sprite.h"
#include "support/LogCapture.h"
#include "ui/CheckBox.h"
#include "ui/RadioButton.h"
#include "ui/TouchFixture.h"

namespace kite::ui {
namespace {

using Calls = std::vector<std::string>;

class CheckButtonTest : public test::TouchFrameTest {
 protected:
  std::string solid(const std::string& name, const test::Pixel& color) {
    return test::writeSolidImage(dir, name, 16, 16, color);
  }
  // A 16 x 16 check button of class T named name, centred at (x, 32), whose
  // select events are recorded.
  template <class T>
  T* make(const std::string& name, float x) {
    T* button = T::create(solid("bg.png", {255, 0, 0, 255}), solid("cross.png", {0, 255, 0, 255}));
    button->setName(name);
    button->setPosition(Vec2(x, 32));
    test::listen(button, &calls);
    button->addEventListener([this, name](auto*, typename T::EventType type) {
      calls.push_back(name + (type == T::EventType::SELECTED ? ".selected" : ".unselected"));
    });
    return button;
  }
  // Three radio buttons A, B, C at x 12, 32, 52 in a group whose events are
  // recorded as "group.<button>.<index>".
  RadioButtonGroup* group3(Node* parent) {
    RadioButtonGroup* group = RadioButtonGroup::create();
    group->addEventListener([this](RadioButton* button, int index, RadioButtonGroup::EventType) {
      calls.push_back("group." + (button ? button->getName() : std::string("null")) + "." + std::to_string(index));
    });
    const std::pair<const char*, float> places[] = {{"A", 12}, {"B", 32}, {"C", 52}};
    for (const auto& [name, x] : places) {
      RadioButton* button = make<RadioButton>(name, x);
      parent->addChild(button);
      group->addRadioButton(button);
    }
    parent->addChild(group);
    return group;
  }
  void tap(float x) {
    touch("begin", x, 32);
    touch("end", x, 32);
  }

  test::TempDir dir;
  Calls calls;
};

// New boxes are unselected; setSelected raises nothing; a claimed touch
// released outside still toggles, after the cancel callback.
TEST_F(CheckButtonTest, CheckBoxToggles) {
  CheckBox* box = make<CheckBox>("C", 32);
  EXPECT_FALSE(box->isSelected());
  EXPECT_FALSE(box->getRendererFrontCross()->isVisible());
  drawFrame(box);

  touch("begin", 32, 32);
  touch("move", 60, 60);
  touch("end", 60, 60);
  EXPECT_EQ(calls, (Calls{"C.began", "C.moved", "C.canceled", "C.selected"}));
  EXPECT_TRUE(box->isSelected());
  EXPECT_TRUE(box->getRendererFrontCross()->isVisible());

  calls.clear();
  tap(32);
  EXPECT_EQ(calls, (Calls{"C.began", "C.ended", "C.click", "C.unselected"}));

  calls.clear();
  box->setSelected(true);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(box->getRendererFrontCross()->isVisible());
}

// Without a selected background pressing zooms background and cross at once.
TEST_F(CheckButtonTest, CheckBoxPressZooms) {
  CheckBox* box = make<CheckBox>("C", 32);
  drawFrame(box);
  touch("begin", 32, 32);
  EXPECT_FLOAT_EQ(box->getRendererBackground()->getScaleX(), 1.1f);
  EXPECT_FLOAT_EQ(box->getRendererFrontCross()->getScaleY(), 1.1f);
  touch("end", 32, 32);
  EXPECT_FLOAT_EQ(box->getRendererBackground()->getScaleX(), 1.0f);
}

// The disabled look is gray unless both disabled images are loaded; the
// disabled cross takes the cross's place while selected.
TEST_F(CheckButtonTest, CheckBoxDisabledLooks) {
  struct Case {
    bool background, cross, gray;
  };
  for (const Case& c : {Case{false, false, true}, Case{true, false, true}, Case{false, true, true},
                        Case{true, true, false}}) {
    CheckBox* box = make<CheckBox>("C", 32);
    if (c.background) box->loadTextureBackGroundDisabled(solid("dbg.png", {0, 0, 255, 255}));
    if (c.cross) box->loadTextureFrontCrossDisabled(solid("dcross.png", {0, 0, 255, 0}));
    box->setSelected(true);
    box->setEnabled(false);
    drawFrame(box);
    const auto* gray = box->getGrayGLProgramState();
    EXPECT_EQ(box->getRendererBackground()->getGLProgramState() == gray, c.gray);
    EXPECT_EQ(box->getRendererBackground()->isVisible(), c.gray);
    EXPECT_EQ(box->getRendererBackgroundDisabled()->isVisible(), !c.gray);
    EXPECT_FALSE(box->getRendererFrontCross()->isVisible());
    EXPECT_TRUE(box->getRendererFrontCrossDisabled()->isVisible());
    if (c.gray) {
      // The red background drawn gray.
      const test::Pixel got = target->pixel(26, 26);
      EXPECT_GT(got[0], 0);
      EXPECT_NEAR(got[0], got[1], 2);
      EXPECT_NEAR(got[1], got[2], 2);
    } else {
      // The blue disabled background.
      EXPECT_TRUE(pixelIs(26, 26, {0, 0, 255, 255}));
    }
  }
}

// Three buttons added to a new group select the first without a group event;
// touching the selected one raises only touch and click; touching another
// gives: it selected, the old one unselected, the group changed.
TEST_F(CheckButtonTest, RadioGroupSelection) {
  auto* root = Node::create();
  RadioButtonGroup* group = group3(root);
  EXPECT_EQ(group->getSelectedButtonIndex(), 0);
  EXPECT_TRUE(group->getRadioButtonByIndex(0)->isSelected());
  EXPECT_FALSE(group->getRadioButtonByIndex(1)->isSelected());
  EXPECT_TRUE(calls.empty());
  drawFrame(root);

  tap(12);
  EXPECT_EQ(calls, (Calls{"A.began", "A.ended", "A.click"}));

  calls.clear();
  tap(52);
  EXPECT_EQ(calls, (Calls{"C.began", "C.ended", "C.click", "C.selected", "A.unselected", "group.C.2"}));
  EXPECT_EQ(group->getSelectedButtonIndex(), 2);
  EXPECT_FALSE(group->getRadioButtonByIndex(0)->isSelected());

  EXPECT_EQ(group->getRadioButtonByIndex(-1), nullptr);
  EXPECT_EQ(group->getRadioButtonByIndex(3), nullptr);
}

// With no selection allowed, selecting null clears the selection, tells the
// old button and raises the group event with null and -1; indexes outside
// the list are ignored with a log line.
TEST_F(CheckButtonTest, RadioGroupNoSelectionAndBadIndexes) {
  auto* root = Node::create();
  RadioButtonGroup* group = group3(root);
  group->setAllowedNoSelection(true);
  group->setSelectedButton(nullptr);
  EXPECT_EQ(group->getSelectedButtonIndex(), -1);
  EXPECT_EQ(calls, (Calls{"A.unselected", "group.null.-1"}));

  calls.clear();
  test::LogCapture log;
  for (int index : {-1, 3}) {
    group->setSelectedButton(index);
    group->setSelectedButtonWithoutEvent(index);
  }
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(group->getSelectedButtonIndex(), -1);
  EXPECT_TRUE(log.contains("outside"));

  group->setAllowedNoSelection(false);
  EXPECT_EQ(group->getSelectedButtonIndex(), 0);
  EXPECT_EQ(calls, (Calls{"group.A.0"}));
}

// Removing all buttons with B selected: B is unselected when removed, then C
// as it becomes selected and is removed; A, before B, hears nothing.
TEST_F(CheckButtonTest, RadioGroupRemoveAll) {
  auto* root = Node::create();
  RadioButtonGroup* group = group3(root);
  group->setSelectedButtonWithoutEvent(1);
  calls.clear();
  group->removeAllRadioButtons();
  EXPECT_EQ(calls, (Calls{"B.unselected", "C.unselected"}));
  EXPECT_EQ(group->getNumberOfRadioButtons(), 0);
  EXPECT_EQ(group->getSelectedButtonIndex(), -1);
}

// A clone reports to its source's group (index -1); a destroyed group leaves
// no pointer behind in its buttons or their clones.
TEST_F(CheckButtonTest, RadioGroupPointerNeverDangles) {
  auto* root = Node::create();
  root->retain();
  RadioButtonGroup* group = group3(root);
  RadioButton* b = group->getRadioButtonByIndex(1);
  auto* clone = dynamic_cast<RadioButton*>(b->clone());
  ASSERT_NE(clone, nullptr);
  clone->retain();
  b->retain();
  EXPECT_EQ(clone->getGroup(), group);
  drawFrame(root);
  root->addChild(clone);
  clone->setPosition(Vec2(32, 12));
  nextFrame();

  calls.clear();
  tap(12.0f);  // A is already selected
  calls.clear();
  touch("begin", 32, 12);
  touch("end", 32, 12);
  EXPECT_EQ(calls, (Calls{"B.began", "B.ended", "B.click", "B.selected", "A.unselected", "group.B.-1"}));

  root->removeChild(group);  // the last reference to the group
  EXPECT_EQ(b->getGroup(), nullptr);
  EXPECT_EQ(clone->getGroup(), nullptr);
  clone->setSelected(false);
  calls.clear();
  touch("begin", 32, 12);
  touch("end", 32, 12);
  EXPECT_EQ(calls, (Calls{"B.began", "B.ended", "B.click", "B.selected"}));
  clone->release();
  b->release();
  root->release();
}

}  // namespace
}  // namespace kite::ui
