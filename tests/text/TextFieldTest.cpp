#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Director.h"
#include "platform/IMEDispatcher.h"
#include "platform/host/InputSource.h"
#include "platform/ios/GLViewImpl.h"
#include "platform/ios/KTEAGLView.h"
#include "text/Label.h"
#include "text/LabelFixture.h"
#include "text/TextFieldTTF.h"

using namespace kite;

namespace {

const std::string kBullet = "\xe2\x80\xa2";
constexpr Color4B kGrey(127, 127, 127, 255);

struct ReleaseRef {
  void operator()(Ref* ref) const { ref->release(); }
};
using FieldPtr = std::unique_ptr<TextFieldTTF, ReleaseRef>;

FieldPtr makeField(const std::string& placeholder = "Name") {
  FieldPtr field(new TextFieldTTF());
  EXPECT_TRUE(field->initWithPlaceHolder(placeholder, "DejaVu Sans", 24));
  return field;
}

bool holdsKeyboard(TextFieldTTF* field) { return IMEDispatcher::sharedDispatcher()->getDelegateWithIME() == field; }

::testing::AssertionResult colorIs(const Color4B& got, const Color4B& want) {
  if (!(got != want)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "colour is " << int(got.r) << "," << int(got.g) << "," << int(got.b) << ","
                                       << int(got.a);
}

// Types through the dispatcher: each step is text, or "<" for backspace.
void type(const std::vector<std::string>& steps) {
  IMEDispatcher* ime = IMEDispatcher::sharedDispatcher();
  for (const std::string& step : steps) {
    if (step == "<")
      ime->dispatchDeleteBackward();
    else
      ime->dispatchInsertText(step.data(), step.size());
  }
}

// Answers the test sets, recording each question.
class FieldHooks : public TextFieldDelegate {
 public:
  bool refuseAttach = false, refuseDetach = false, refuseInsert = false, takeNewline = false, refuseDelete = false,
       drawsItself = false;
  std::vector<std::string> inserts, deletes;

  bool onTextFieldAttachWithIME(TextFieldTTF*) override { return refuseAttach; }
  bool onTextFieldDetachWithIME(TextFieldTTF*) override { return refuseDetach; }
  bool onTextFieldInsertText(TextFieldTTF*, const char* text, size_t len) override {
    inserts.emplace_back(text, len);
    return inserts.back() == "\n" ? takeNewline : refuseInsert;
  }
  bool onTextFieldDeleteBackward(TextFieldTTF*, const char* text, size_t len) override {
    deletes.emplace_back(text, len);
    return refuseDelete;
  }
  bool onVisit(TextFieldTTF*, Renderer*, const Mat4&, uint32_t) override { return drawsItself; }
};

class TextFieldTest : public test::LabelFrameTest {};

}  // namespace

// Typing and backspace through the dispatcher: a newline keeps what came
// before it and gives the keyboard back; backspace takes whole UTF-8
// characters; an empty field shows the placeholder in its colour.
TEST_F(TextFieldTest, TypingAndBackspace) {
  struct Case {
    std::vector<std::string> steps;
    std::string text;
    int chars;
    bool attached;
  };
  const Case cases[] = {
      {{"ab\ncd"}, "ab", 2, false},
      {{"ab", "\n", "cd"}, "ab", 2, false},
      {{"\n"}, "", 0, false},
      {{"x\xc3\xa9", "<"}, "x", 1, true},                          // two-byte character
      {{"x\xf0\x9f\x98\x80", "<"}, "x", 1, true},                  // four-byte character
      {{"\xe2\x82\xac", "a", "<", "<"}, "", 0, true},
      {{"\xc3\xa9\xf0\x9f\x98\x80"}, "\xc3\xa9\xf0\x9f\x98\x80", 2, true},
      {{"<", "ab", "<", "<", "<"}, "", 0, true},                    // backspace on empty does nothing
      {{"\x80\x80", "<"}, "", 0, true},                             // stray continuation bytes: no overrun
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.steps));
    FieldPtr field = makeField();
    field->setTextColor(Color4B::GREEN);
    ASSERT_TRUE(field->attachWithIME());
    type(c.steps);
    EXPECT_EQ(field->getString(), c.text);
    EXPECT_EQ(field->getContentText(), c.text);
    EXPECT_EQ(field->getCharCount(), c.chars);
    EXPECT_EQ(holdsKeyboard(field.get()), c.attached);
    const bool empty = c.text.empty();
    EXPECT_EQ(field->Label::getString(), empty ? "Name" : c.text);
    EXPECT_TRUE(colorIs(field->getTextColor(), empty ? kGrey : Color4B::GREEN));
  }
}

// The placeholder and its colour, the text colour and secure entry: what
// the label shows against what the field holds.
TEST_F(TextFieldTest, PlaceholderColoursAndSecureEntry) {
  FieldPtr field = makeField("Name");
  EXPECT_EQ(field->getSystemFontName(), "DejaVu Sans");
  EXPECT_EQ(field->getSystemFontSize(), 24);
  EXPECT_TRUE(colorIs(field->getColorSpaceHolder(), kGrey));
  EXPECT_TRUE(colorIs(field->getTextColor(), kGrey));
  EXPECT_EQ(field->Label::getString(), "Name");
  EXPECT_EQ(field->getString(), "");

  field->setTextColor(Color4B::RED);  // nothing visible while the placeholder shows
  EXPECT_TRUE(colorIs(field->getTextColor(), kGrey));
  field->setColorSpaceHolder(Color3B(10, 20, 30));
  EXPECT_TRUE(colorIs(field->getColorSpaceHolder(), Color4B(10, 20, 30, 255)));
  EXPECT_TRUE(colorIs(field->getTextColor(), Color4B(10, 20, 30, 255)));
  field->setColorSpaceHolder(Color4B(1, 2, 3, 4));
  EXPECT_TRUE(colorIs(field->getTextColor(), Color4B(1, 2, 3, 4)));
  field->setPlaceHolder("Who");
  EXPECT_EQ(field->Label::getString(), "Who");

  field->setString("\xc3\xa9");
  EXPECT_TRUE(colorIs(field->getTextColor(), Color4B::RED));
  field->setPlaceHolder("Hidden");  // kept for later, not shown
  field->setColorSpaceHolder(Color3B::BLUE);
  EXPECT_EQ(field->Label::getString(), "\xc3\xa9");
  EXPECT_TRUE(colorIs(field->getTextColor(), Color4B::RED));

  field->setSecureTextEntry(true);  // one bullet per byte
  EXPECT_TRUE(field->isSecureTextEntry());
  EXPECT_EQ(field->Label::getString(), kBullet + kBullet);
  EXPECT_EQ(field->getString(), "\xc3\xa9");
  EXPECT_EQ(field->getCharCount(), 1);
  field->setSecureTextEntry(false);
  EXPECT_EQ(field->Label::getString(), "\xc3\xa9");

  field->setString("");
  EXPECT_EQ(field->Label::getString(), "Hidden");
  EXPECT_TRUE(colorIs(field->getTextColor(), Color4B(0, 0, 255, 255)));
  EXPECT_EQ(field->getCharCount(), 0);
}

// The delegate may refuse attaching, detaching, text and backspace, and may
// take over the newline; a refused text leaves its newline unhandled.
TEST_F(TextFieldTest, DelegateRefusals) {
  FieldHooks hooks;
  FieldPtr field = makeField();
  field->setDelegate(&hooks);
  EXPECT_EQ(field->getDelegate(), &hooks);

  hooks.refuseAttach = true;
  EXPECT_FALSE(field->attachWithIME());
  EXPECT_FALSE(holdsKeyboard(field.get()));
  hooks.refuseAttach = false;
  ASSERT_TRUE(field->attachWithIME());

  hooks.refuseInsert = true;
  type({"ab\ncd"});
  EXPECT_EQ(hooks.inserts, (std::vector<std::string>{"ab"}));
  EXPECT_EQ(field->getString(), "");
  EXPECT_TRUE(holdsKeyboard(field.get()));

  hooks.refuseInsert = false;
  hooks.takeNewline = true;
  hooks.inserts.clear();
  type({"x\xc3\xa9\ny"});
  EXPECT_EQ(hooks.inserts, (std::vector<std::string>{"x\xc3\xa9", "\n"}));
  EXPECT_EQ(field->getString(), "x\xc3\xa9");
  EXPECT_TRUE(holdsKeyboard(field.get()));

  hooks.refuseDelete = true;
  type({"<"});
  EXPECT_EQ(hooks.deletes, (std::vector<std::string>{"\xc3\xa9"}));
  EXPECT_EQ(field->getString(), "x\xc3\xa9");
  hooks.refuseDelete = false;
  type({"<"});
  EXPECT_EQ(field->getString(), "x");

  hooks.refuseDetach = true;
  hooks.takeNewline = false;
  EXPECT_FALSE(field->detachWithIME());
  type({"\n"});
  EXPECT_TRUE(holdsKeyboard(field.get()));
  // Another field cannot take the keyboard while this one refuses to let go.
  FieldPtr other = makeField();
  EXPECT_FALSE(other->attachWithIME());
  hooks.refuseDetach = false;
  EXPECT_TRUE(other->attachWithIME());
  EXPECT_TRUE(holdsKeyboard(other.get()));
  other.reset();  // destroyed while holding: typed text is dropped
  EXPECT_EQ(IMEDispatcher::sharedDispatcher()->getDelegateWithIME(), nullptr);
  type({"lost"});
  EXPECT_EQ(field->getString(), "x");
}

// On frames: the placeholder in grey, typed text in the text colour, bullets
// for secure entry, and nothing when the delegate draws instead.
TEST_F(TextFieldTest, DrawsPlaceholderTextAndBullets) {
  FieldPtr field = makeField("Name");
  field->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
  field->setPosition(10, 10);
  drawFrame(field.get());
  readFrame();
  EXPECT_GT(count(0, 0, kWidth, kHeight, 0, 100), 20);  // grey ink, nothing brighter
  EXPECT_EQ(count(0, 0, kWidth, kHeight, 0, 140), 0);

  field->setTextColor(Color4B::GREEN);
  field->setString("Hi");
  nextFrame();
  readFrame();
  EXPECT_GT(countAll(1), 20);
  EXPECT_EQ(countAll(0, 20), 0);

  FieldHooks hooks;
  hooks.drawsItself = true;
  field->setDelegate(&hooks);
  nextFrame();
  readFrame();
  EXPECT_EQ(countAll(1, 10), 0);
  field->setDelegate(nullptr);

  field->setTextColor(Color4B::WHITE);
  field->setSecureTextEntry(true);
  nextFrame();
  readFrame();
  const std::vector<uint8_t> bullets = frame;
  EXPECT_GT(countAll(0), 20);
  Label* reference = Label::createWithSystemFont(kBullet + kBullet, "DejaVu Sans", 24);
  reference->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
  reference->setPosition(10, 10);
  drawFrame(reference);
  readFrame();
  EXPECT_TRUE(frame == bullets);
}

namespace {

// Records the keyboard notices every delegate gets.
class KeyboardWatcher : public IMEDelegate {
 public:
  std::vector<std::string> notes;
  void keyboardWillShow(IMEKeyboardNotificationInfo&) override { notes.push_back("will show"); }
  void keyboardDidShow(IMEKeyboardNotificationInfo&) override { notes.push_back("did show"); }
  void keyboardWillHide(IMEKeyboardNotificationInfo&) override { notes.push_back("will hide"); }
  void keyboardDidHide(IMEKeyboardNotificationInfo&) override { notes.push_back("did hide"); }
};

class TextFieldKeyboardTest : public test::GLTest {
 protected:
  void TearDown() override {
    if (Director::hasInstance()) {
      Director::getInstance()->end();
      Director::getInstance()->mainLoop();
    }
  }
};

}  // namespace

// Through the real view: attaching shows the keyboard (will/did show),
// text and backspace from the host input source reach the field, and the
// typed newline detaches it and hides the keyboard (will/did hide).
TEST_F(TextFieldKeyboardTest, HostKeyboardAndInputSource) {
  GLViewImpl* view = GLViewImpl::createWithRect("field", Rect(0, 0, 320, 480));
  ASSERT_NE(view, nullptr);
  Director::getInstance()->setOpenGLView(view);
  auto* eagl = static_cast<KTEAGLView*>(view->getEAGLView());
  KeyboardWatcher watcher;
  FieldPtr field = makeField();

  ASSERT_TRUE(field->attachWithIME());
  EXPECT_EQ(watcher.notes, (std::vector<std::string>{"will show", "did show"}));
  EXPECT_TRUE(eagl->isKeyboardShown());
  FieldPtr other = makeField();  // taking over keeps the keyboard up
  ASSERT_TRUE(other->attachWithIME());
  ASSERT_TRUE(field->attachWithIME());
  EXPECT_EQ(watcher.notes.size(), 2u);

  host::InputSource source;
  source.setTextHandler([eagl](const std::string& text) { eagl->insertText(text); });
  source.setBackspaceHandler([eagl] { eagl->deleteBackward(); });
  ASSERT_TRUE(source.loadText("0 text ab\n0.1 backspace\n0.2 text \xc3\xa9x\\ny\n0.3 text z\n"));
  source.advanceTo(1.0);
  EXPECT_EQ(field->getString(), "a\xc3\xa9x");
  EXPECT_EQ(other->getString(), "");
  EXPECT_FALSE(holdsKeyboard(field.get()));
  EXPECT_EQ(watcher.notes,
            (std::vector<std::string>{"will show", "did show", "will hide", "did hide"}));
  EXPECT_FALSE(eagl->isKeyboardShown());
  EXPECT_FALSE(field->detachWithIME());  // not holding: nothing more
  EXPECT_EQ(watcher.notes.size(), 4u);
}
