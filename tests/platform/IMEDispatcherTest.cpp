#include "platform/IMEDispatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kite {
namespace {

// A delegate whose answers the test sets, recording what reaches it.
class Editor : public IMEDelegate {
 public:
  Editor(std::string name, std::vector<std::string>* log) : _name(std::move(name)), _log(log) {}
  bool canAttach = true;
  bool canDetach = true;
  std::string typed;

  bool canAttachWithIME() override { return canAttach; }
  bool canDetachWithIME() override { return canDetach; }
  void didAttachWithIME() override { _log->push_back(_name + " attached"); }
  void didDetachWithIME() override { _log->push_back(_name + " detached"); }
  void insertText(const char* text, size_t len) override { typed.append(text, len); }
  void deleteBackward() override { typed += "<"; }
  void keyboardWillShow(IMEKeyboardNotificationInfo&) override {
    _log->push_back(_name + " will show");
  }

 private:
  std::string _name;
  std::vector<std::string>* _log;
};

// Attach and detach rules: refusals keep the holder, re-attaching the holder
// detaches it first, a destroyed holder leaves nobody and text is dropped.
TEST(IMEDispatcher, AttachAndDetachRules) {
  IMEDispatcher* ime = IMEDispatcher::sharedDispatcher();
  std::vector<std::string> log;
  Editor a("a", &log), b("b", &log);
  EXPECT_TRUE(ime->isRegistered(&a));
  EXPECT_TRUE(a.attachWithIME());
  b.canAttach = false;
  EXPECT_FALSE(b.attachWithIME());
  EXPECT_EQ(ime->getDelegateWithIME(), &a);
  b.canAttach = true;
  a.canDetach = false;
  EXPECT_FALSE(b.attachWithIME());
  EXPECT_FALSE(a.detachWithIME());
  a.canDetach = true;
  EXPECT_FALSE(b.detachWithIME());  // not the holder

  log.clear();
  EXPECT_TRUE(a.attachWithIME());  // the holder again: detached, then attached
  EXPECT_EQ(log, (std::vector<std::string>{"a detached", "a attached"}));
  EXPECT_TRUE(b.attachWithIME());
  EXPECT_EQ(log.back(), "b attached");

  ime->dispatchInsertText("hi", 2);
  ime->dispatchInsertText("", 0);
  ime->dispatchInsertText(nullptr, 3);
  ime->dispatchDeleteBackward();
  EXPECT_EQ(b.typed, "hi<");
  EXPECT_EQ(a.typed, "");

  {
    auto c = std::make_unique<Editor>("c", &log);
    EXPECT_TRUE(c->attachWithIME());
    log.clear();
  }  // destroyed while holding: nobody holds, no detach call
  EXPECT_EQ(ime->getDelegateWithIME(), nullptr);
  EXPECT_TRUE(log.empty());
  ime->dispatchInsertText("lost", 4);
  EXPECT_EQ(b.typed, "hi<");
}

// Keyboard notifications reach every delegate, newest first, attached or not.
TEST(IMEDispatcher, KeyboardNotificationsReachEveryone) {
  std::vector<std::string> log;
  Editor first("first", &log), second("second", &log);
  IMEKeyboardNotificationInfo info;
  IMEDispatcher::sharedDispatcher()->dispatchKeyboardWillShow(info);
  EXPECT_EQ(log, (std::vector<std::string>{"second will show", "first will show"}));
}

}  // namespace
}  // namespace kite
