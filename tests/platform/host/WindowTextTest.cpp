// Typed text in the window reaches an attached text field through the view's
// text input: the app controller runs in this process on a virtual X server.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "VirtualDisplay.h"
#include "app/Director.h"
#include "classes/AppDelegate.h"
#include "foundation/EventDispatcher.h"
#include "foundation/EventListenerCustom.h"
#include "foundation/FileUtils.h"
#include "ios/AppController.h"
#include "platform/host/Application.h"
#include "platform/host/FileUtilsHost.h"
#include "platform/host/InputSource.h"
#include "platform/host/Window.h"
#include "support/TempDir.h"
#include "text/TextFieldTTF.h"
#include "nodes/Scene.h"
#include "ui/EditBox.h"

using namespace kite;

namespace {

// A client's folders for one window run: a game folder holding its config
// (titled `title`) and entry script, a writable folder, and the virtual
// display as DISPLAY; all put back when it goes.
// Waits until `ready`, then types `keys` (xdotool argument lists) into the
// window titled `title` and closes it; ends the run when there is no window.
void typeThenClose(const windowtest::VirtualDisplay& x, const char* title, const std::atomic<bool>& ready,
                   const std::vector<std::vector<std::string>>& keys) {
  const unsigned long id = x.findWindow(title);
  while (id && !ready) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (id) {
    x.focus(id);
    for (const auto& k : keys) x.xdotool(k);
    x.requestClose(id);
  } else if (auto* running = host::Application::getInstance()) {
    running->terminate();
  }
}

class WindowRun {
 public:
  WindowRun(const windowtest::VirtualDisplay& x, const std::string& title, const std::string& entry)
      : _oldResources(FileUtilsHost::getResourceFolder()) {
    _resources.write("config.json", "{\"init_cfg\": {\"width\": 96, \"height\": 64, \"name\": \"" + title +
                                        "\", \"entry\": \"run.lua\"}}");
    _resources.write("run.lua", entry);
    FileUtilsHost::setResourceFolder(_resources.path());
    FileUtils::getInstance()->setSearchPaths({});
    FileUtils::getInstance()->setWritablePath(_writable.path());
    host::InputSource::getInstance()->clear();
    setenv("DISPLAY", x.name().c_str(), 1);
  }
  ~WindowRun() {
    unsetenv("DISPLAY");
    FileUtilsHost::setResourceFolder(_oldResources);
    FileUtils::getInstance()->setSearchPaths({});
  }

 private:
  test::TempDir _resources, _writable;
  std::string _oldResources;
};

TEST(WindowTextTest, TypedTextReachesTheAttachedField) {
  windowtest::VirtualDisplay x;
  if (!windowtest::haveProgram("xdotool") || !x.available())
    GTEST_SKIP() << "needs Xvfb and xdotool (scripts/deps.sh installs them)";
  WindowRun run(x, "Kite text test", "print('running')");
  // The layout has the accented letter, as a French keyboard would.
  ASSERT_TRUE(x.addKey("eacute"));
  std::string error;
  std::unique_ptr<host::Window> window = host::Window::connect(error);
  ASSERT_TRUE(window) << error;

  std::string typed;
  {
    AppDelegate app;
    AppController controller(HostOptions{});
    controller.setWindow(std::move(window));
    auto* field = new TextFieldTTF();
    ASSERT_TRUE(field->initWithPlaceHolder("name", "DejaVu Sans", 12));
    std::atomic<bool> attached{false};
    Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        Director::EVENT_AFTER_DRAW, [&](EventCustom*) {
          if (!attached) attached = field->attachWithIME();
        });

    // Types once the field listens, then closes the window.
    std::thread user([&] {
      typeThenClose(x, "Kite text test", attached,
                    {{"type", "--delay", "20", "h\xC3\xA9llo"}, {"key", "BackSpace"}, {"type", "!"}});
    });
    host::Application host({0, 0.0});
    EXPECT_EQ(host.run(&controller), 0);
    user.join();
    typed = field->getString();
    field->release();
  }
  EXPECT_EQ(typed, "h\xC3\xA9ll!");
}

// Keys typed while an edit box edits reach its native text field: the length
// limit holds, Backspace removes a character and Return ends the editing.
TEST(WindowTextTest, TypedKeysFillTheEditingEditBox) {
  windowtest::VirtualDisplay x;
  if (!windowtest::haveProgram("xdotool") || !x.available())
    GTEST_SKIP() << "needs Xvfb and xdotool (scripts/deps.sh installs them)";
  WindowRun run(x, "Kite edit box test", "kt.Director:getInstance():runWithScene(kt.Scene:create())");
  std::string error;
  std::unique_ptr<host::Window> window = host::Window::connect(error);
  ASSERT_TRUE(window) << error;

  struct Heard : ui::EditBoxDelegate {
    std::string events;
    void editBoxEditingDidBegin(ui::EditBox*) override { events += "began "; }
    void editBoxEditingChanged(ui::EditBox*, const std::string& text) override { events += "changed:" + text + " "; }
    void editBoxEditingDidEnd(ui::EditBox*) override { events += "ended "; }
    void editBoxReturnPressed(ui::EditBox*) override { events += "return"; }
  } heard;
  std::string typed;
  {
    AppDelegate app;
    AppController controller(HostOptions{});
    controller.setWindow(std::move(window));
    // Made once the view runs, put in the running scene and opened as a tap would.
    ui::EditBox* box = nullptr;
    std::atomic<bool> editing{false};
    Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        Director::EVENT_AFTER_DRAW, [&](EventCustom*) {
          Scene* scene = Director::getInstance()->getRunningScene();
          if (box || !scene) return;
          box = ui::EditBox::create(Size(60, 20), std::string(TOVARN_RESOURCES) + "/res/ship.png");
          if (!box) return;
          box->retain();
          box->setMaxLength(5);
          box->setDelegate(&heard);
          box->setPosition(Vec2(48, 32));
          scene->addChild(box);
          box->touchDownAction(box, ui::Widget::TouchEventType::ENDED);
          editing = true;
        });

    std::thread user([&] {
      typeThenClose(x, "Kite edit box test", editing,
                    {{"type", "--delay", "20", "abcdefg"}, {"key", "BackSpace"}, {"type", "--delay", "20", "yz"},
                     {"key", "Return"}, {"type", "late"}});
    });
    host::Application host({0, 0.0});
    EXPECT_EQ(host.run(&controller), 0);
    user.join();
    EXPECT_NE(box, nullptr);
    if (box) {
      typed = box->getText();
      box->setDelegate(nullptr);
      box->release();
    }
  }
  EXPECT_EQ(typed, "abcdy");
  EXPECT_EQ(heard.events,
            "began changed:a changed:ab changed:abc changed:abcd changed:abcde changed:abcd changed:abcdy ended return");
}

}  // namespace
