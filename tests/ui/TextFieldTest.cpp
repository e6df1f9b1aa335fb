#include <string>
#include <vector>

#include "foundation/ObjectFactory.h"
#include "platform/IMEDispatcher.h"
#include "text/LabelFixture.h"
#include "ui/TextField.h"
#include "ui/TouchFixture.h"

namespace kite::ui {
namespace {

using Ev = TextField::EventType;

class TextFieldTest : public test::TouchFrameTest {
 protected:
  void TearDown() override {
    if (IMEDelegate* holder = IMEDispatcher::sharedDispatcher()->getDelegateWithIME()) holder->detachWithIME();
    test::TouchFrameTest::TearDown();
  }
  // A field in the running scene whose events land in `events`.
  TextField* running() {
    TextField* field = TextField::create();
    field->addEventListener([this](Ref*, Ev type) { events.push_back(type); });
    field->setPosition(Vec2(32, 32));
    drawFrame(field);
    return field;
  }
  static void type(const std::string& text) {
    IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.c_str(), text.size());
  }
  // What the inner label draws (the mask or the placeholder included).
  static std::string shown(TextField* field) { return field->getTextFieldRenderer()->Label::getString(); }
  std::vector<Ev> events;
};

// Made by name; a fresh field records size 10 while drawing at 20, and an
// empty style text while masking with "*".
TEST_F(TextFieldTest, FreshFieldDefaults) {
  auto* field = dynamic_cast<TextField*>(ObjectFactory::getInstance()->createObject("TextField"));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->getDescription(), "TextField");
  EXPECT_EQ(field->getFontSize(), 10);
  EXPECT_EQ(field->getTextFieldRenderer()->getSystemFontSize(), 20);
  EXPECT_STREQ(field->getPasswordStyleText(), "");
  EXPECT_EQ(field->getTextFieldRenderer()->getPasswordStyleText(), "*");
  EXPECT_EQ(field->getPlaceHolder(), "input words here");
  EXPECT_TRUE(field->isTouchEnabled());
}

// A typed newline is never inserted; it detaches the field, and the events
// come on the frame after the keys.
TEST_F(TextFieldTest, NewlineDetachesNextFrame) {
  TextField* field = running();
  field->attachWithIME();
  EXPECT_TRUE(events.empty());
  nextFrame();
  EXPECT_EQ(events, (std::vector<Ev>{Ev::ATTACH_WITH_IME}));
  type("ab\n");
  EXPECT_EQ(field->getString(), "ab");
  EXPECT_EQ(IMEDispatcher::sharedDispatcher()->getDelegateWithIME(), nullptr);
  nextFrame();
  EXPECT_EQ(events, (std::vector<Ev>{Ev::ATTACH_WITH_IME, Ev::DETACH_WITH_IME, Ev::INSERT_TEXT}));
}

// The maximum length counts UTF-8 characters; once full, typing inserts nothing.
TEST_F(TextFieldTest, MaxLengthCutsTypedText) {
  struct Case {
    int max;
    std::string typed, kept;
  };
  const std::vector<Case> cases = {{3, "abcdef", "abc"},
                                   {3, "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac", "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac"},
                                   {0, "a", ""}};
  for (const Case& c : cases) {
    TextField* field = running();
    field->setMaxLengthEnabled(true);
    field->setMaxLength(c.max);
    field->attachWithIME();
    type(c.typed);
    type("z");
    EXPECT_EQ(field->getString(), c.kept) << c.typed;
  }
}

// The mask shows once per character while getString gives the text; a bad
// style keeps the mask yet is what the getter returns.
TEST_F(TextFieldTest, PasswordMasksPerCharacter) {
  TextField* field = running();
  field->setPasswordEnabled(true);
  field->attachWithIME();
  type("ab\xe2\x82\xac");
  EXPECT_EQ(field->getString(), "ab\xe2\x82\xac");
  EXPECT_EQ(shown(field), "***");
  EXPECT_EQ(field->getStringLength(), 3);
  for (const char* bad : {"##", " ", "\x7f", ""}) {
    field->setPasswordStyleText(bad);
    EXPECT_STREQ(field->getPasswordStyleText(), bad);
    EXPECT_EQ(shown(field), "***") << bad;
  }
  field->setPasswordStyleText("#");
  EXPECT_EQ(shown(field), "###");
  IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
  EXPECT_EQ(shown(field), "##");
}

// setString raises INSERT_TEXT on the next frame only in password mode.
TEST_F(TextFieldTest, PasswordSetStringRaisesInsert) {
  TextField* field = running();
  field->setString("plain");
  nextFrame();
  EXPECT_TRUE(events.empty());
  field->setPasswordEnabled(true);
  field->setString("secret");
  EXPECT_EQ(field->getString(), "secret");
  EXPECT_EQ(shown(field), "******");
  nextFrame();
  EXPECT_EQ(events, (std::vector<Ev>{Ev::INSERT_TEXT}));
}

// setMaxLength cuts the current text at once; enabling the flag alone does not.
TEST_F(TextFieldTest, SetMaxLengthCutsCurrentText) {
  TextField* field = TextField::create();
  field->setString("abcdef");
  field->setMaxLengthEnabled(true);
  EXPECT_EQ(field->getString(), "abcdef");
  field->setMaxLength(2);
  EXPECT_EQ(field->getString(), "ab");
}

// Flags raised in one frame come out as detach, attach, delete, insert.
TEST_F(TextFieldTest, FlagsRaiseInFixedOrder) {
  TextField* field = running();
  std::vector<int> codes;
  field->addKTSEventListener([&codes](Ref*, int code) { codes.push_back(code); });
  field->setInsertText(true);
  field->setDeleteBackward(true);
  field->setAttachWithIME(true);
  field->setDetachWithIME(true);
  nextFrame();
  EXPECT_EQ(events, (std::vector<Ev>{Ev::DETACH_WITH_IME, Ev::ATTACH_WITH_IME, Ev::DELETE_BACKWARD, Ev::INSERT_TEXT}));
  EXPECT_EQ(codes, (std::vector<int>{1, 0, 3, 2}));
  EXPECT_FALSE(field->getInsertText() || field->getDeleteBackward() || field->getAttachWithIME() ||
               field->getDetachWithIME());
}

// With the touch area on, only the central 100 x 20 of 200 x 40 starts
// editing (drawn at a quarter scale: 25 x 5 of 50 x 10 around the centre).
TEST_F(TextFieldTest, TouchAreaInsideContent) {
  TextField* field = running();
  field->ignoreContentAdaptWithSize(false);
  field->setContentSize(Size(200, 40));
  field->setScale(0.25f);
  field->setTouchAreaEnabled(true);
  field->setTouchSize(Size(100, 20));
  nextFrame();
  struct Case {
    float x, y;
    bool attached;
  };
  for (const Case& c : {Case{32, 32, true}, Case{15, 32, false}, Case{32, 36, false}, Case{43, 33, true}}) {
    touch("begin", c.x, c.y);
    touch("end", c.x, c.y);
    EXPECT_EQ(IMEDispatcher::sharedDispatcher()->getDelegateWithIME() != nullptr, c.attached) << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace kite::ui
