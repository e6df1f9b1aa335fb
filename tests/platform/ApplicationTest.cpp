/*
 * Tests for the host application run loop, the director caller's frame interval, language lookup
 * and URL opening. GameApp sets up a director with a test view when launched, and Controller is
 * what the host application drives. In didFinishLaunching it runs the game. In willTerminate it
 * records the frame count and last delta, then shuts the director down. Each host::Application is
 * built from a frame count and a fixed delta, and run returns the process exit code. The
 * display-link count on the main run loop shows whether the director's link was torn down.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>
#include <cstdlib>
#include <string>

#include "app/Director.h"
#include "foundation/Log.h"
#include "nodes/Scene.h"
#include "platform/host/Application.h"
#include "platform/host/DisplayLink.h"
#include "platform/ios/Application.h"
#include "platform/ios/DirectorCaller.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestGLView.h"

using namespace kite;

namespace {

// The game's delegate as a test sees it: sets up the director on launch.
class GameApp : public Application {
 public:
  bool applicationDidFinishLaunching() override {
    ++launches;
    // A refused launch sets up no director, so the host sees a failed launch through
    // didFinishLaunching's return value.
    if (!launchSucceeds) return false;
    Director* director = Director::getInstance();
    director->setOpenGLView(test::TestGLView::create(480, 320));
    director->setAnimationInterval(interval);
    director->runWithScene(Scene::create());
    return true;
  }
  void applicationDidEnterBackground() override {}
  void applicationWillEnterForeground() override {}

  bool launchSucceeds = true;
  float interval = 1.0f / 60;
  int launches = 0;
};

// The application controller: launches the game and ends the director at exit.
class Controller : public host::AppController {
 public:
  explicit Controller(GameApp* app) : _app(app) {}
  bool didFinishLaunching() override {
    _app->run();
    return _app->launchSucceeds;
  }
  void didBecomeActive() override {
    // Raising SIGINT or SIGTERM once active is how the signal cases end a run whose options ask
    // for zero frames; run still returns 0.
    if (signalOnActive) raise(signalOnActive);
  }
  void willTerminate() override {
    terminated = true;
    // Read the frame count and delta before end(), while the director still holds them.
    if (Director::hasInstance()) {
      framesDrawn = Director::getInstance()->getTotalFrames();
      lastDelta = Director::getInstance()->getDeltaTime();
      Director::getInstance()->end();
      // end() only asks for shutdown; one more mainLoop carries it out, which is why the tests
      // find no director left after run returns.
      Director::getInstance()->mainLoop();
    }
  }

  int signalOnActive = 0;
  bool terminated = false;
  unsigned int framesDrawn = 0;
  float lastDelta = -1.0f;

 private:
  GameApp* _app;
};

// N frames run through the director's main loop, in real time and fixed-step.
TEST(HostApplicationTest, RunsFramesThroughTheMainLoop) {
  struct Case {
    double fixedDelta;
    float interval;
    float expectedDelta;
  } cases[] = {{0.0, 1.0f / 30, -1.0f}, {0.1, 1.0f / 60, 0.1f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixedDelta);
    GameApp app;
    app.interval = c.interval;
    Controller controller(&app);
    host::Application host({4, c.fixedDelta});
    EXPECT_EQ(host.run(&controller), 0);
    EXPECT_EQ(host.getFrameCount(), 4u);
    EXPECT_EQ(controller.framesDrawn, 4u);
    EXPECT_TRUE(controller.terminated);
    if (c.expectedDelta >= 0) {
      EXPECT_NEAR(controller.lastDelta, c.expectedDelta, 1e-4);
    }
    EXPECT_FALSE(Director::hasInstance());
    // Ending the view stopped the display link.
    EXPECT_EQ(host::RunLoop::getMain()->getDisplayLinkCount(), 0u);
  }
}

// A failed launch starts no loop; a terminate signal ends a running one.
TEST(HostApplicationTest, FailedLaunchAndSignals) {
  {
    GameApp app;
    app.launchSucceeds = false;
    Controller controller(&app);
    host::Application host({3, 0.1});
    test::LogCapture logs;
    // A failed launch makes run return 1 with no frames drawn and no link left, yet willTerminate
    // is still called.
    EXPECT_EQ(host.run(&controller), 1);
    EXPECT_EQ(host.getFrameCount(), 0u);
    EXPECT_EQ(host::RunLoop::getMain()->getDisplayLinkCount(), 0u);
    EXPECT_TRUE(controller.terminated);
  }
  for (int sig : {SIGINT, SIGTERM}) {
    GameApp app;
    Controller controller(&app);
    controller.signalOnActive = sig;
    host::Application host({0, 0.1});
    EXPECT_EQ(host.run(&controller), 0);
    EXPECT_EQ(host.getFrameCount(), 0u);
    EXPECT_TRUE(controller.terminated);
  }
}

// The caller's frame interval is 60 × seconds truncated; one display link at a time.
TEST(DirectorCallerTest, IntervalsAndSingleLink) {
  KTDirectorCaller* caller = KTDirectorCaller::sharedDirectorCaller();
  caller->setAnimationInterval(1.0 / 30);
  EXPECT_EQ(caller->interval(), 2);
  // 60 × 1/40 is 1.5, truncated to 1; 0.25 s gives 15, and the display link takes that interval as
  // is.
  caller->setAnimationInterval(1.0 / 40);
  EXPECT_EQ(caller->interval(), 1);
  caller->setAnimationInterval(0.25);
  EXPECT_EQ(caller->interval(), 15);
  EXPECT_EQ(caller->displayLink()->getFrameInterval(), 15);
  EXPECT_EQ(host::RunLoop::getMain()->getDisplayLinkCount(), 1u);
  // Below 1/60 s the interval is 0; the link fires on every refresh.
  caller->setAnimationInterval(1.0 / 120);
  EXPECT_EQ(caller->interval(), 0);
  // An interval of 0 is raised to 1 on the link itself.
  EXPECT_EQ(caller->displayLink()->getFrameInterval(), 1);
  KTDirectorCaller::destroy();
  EXPECT_EQ(host::RunLoop::getMain()->getDisplayLinkCount(), 0u);
}

// Language codes and values come from the preferred language.
TEST(ApplicationTest, Languages) {
  // The code is the leading letters of LANGUAGE ("pt_BR.UTF-8" gives "pt", "fil_PH" gives "fi"); a
  // language with no LanguageType of its own ("sv") maps to ENGLISH, and "C" gives "en".
  struct Case {
    const char* language;
    LanguageType type;
    const char* code;
  } cases[] = {
      {"pt_BR.UTF-8", LanguageType::PORTUGUESE, "pt"},
      {"zh-Hans", LanguageType::CHINESE, "zh"},
      {"sv_SE", LanguageType::ENGLISH, "sv"},
      {"bg", LanguageType::BULGARIAN, "bg"},
      {"fil_PH", LanguageType::ENGLISH, "fi"},
      {"C", LanguageType::ENGLISH, "en"},
  };
  GameApp app;
  const char* saved = getenv("LANGUAGE");
  // The old value is copied because setenv may invalidate the pointer getenv returned; unset and
  // empty are restored differently.
  std::string savedValue = saved ? saved : "";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    setenv("LANGUAGE", c.language, 1);
    EXPECT_EQ(app.getCurrentLanguage(), c.type);
    EXPECT_STREQ(app.getCurrentLanguageCode(), c.code);
  }
  if (saved) {
    setenv("LANGUAGE", savedValue.c_str(), 1);
  } else {
    unsetenv("LANGUAGE");
  }
  EXPECT_EQ(Application::getInstance(), &app);
  EXPECT_EQ(app.getTargetPlatform(), ApplicationProtocol::Platform::OS_IPHONE);
}

// openURL hands http(s) and mailto URLs to xdg-open as its one argument (here
// a stand-in on PATH that records it) and refuses the rest.
TEST(ApplicationTest, OpenURL) {
  GameApp app;
  test::LogCapture logs;
  test::TempDir dir;
  const std::string seen = dir.path() + "seen";
  // The script appends its argument count and then each argument, each followed by '|', so a call
  // with one argument leaves "1|url|".
  chmod(dir.write("bin/xdg-open", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" >> '" + seen + "'\n").c_str(), 0755);
  const char* oldPath = getenv("PATH");
  const std::string keep = oldPath ? oldPath : "";
  setenv("PATH", (dir.path() + "bin:" + keep).c_str(), 1);
  // The first URL holds quotes, '&', '$(', ')' and ';'; a count of 1 and the exact text in the
  // record show it arrived as one unchanged argument. The upper-case scheme shows the scheme check
  // ignores case.
  const char* opened[] = {"https://example.org/a?b=c&d='e'$(id);x", "mailto:someone@example.org", "HTTP://x.org/"};
  for (const char* url : opened) EXPECT_TRUE(app.openURL(url)) << url;
  // Refused: no scheme, a scheme starting with a digit, a scheme with nothing after it, and
  // schemes other than http, https and mailto.
  const char* refused[] = {"no scheme here", "1http://x", "http:", "ftp://example.org/", "file:///etc/passwd",
                           "javascript:alert(1)"};
  for (const char* url : refused) EXPECT_FALSE(app.openURL(url)) << url;
  EXPECT_FALSE(app.openURL(nullptr));
  // The opener runs detached: wait for its three records, in any order.
  std::string got;
  // Polls up to 500 × 10 ms until six '|' are seen, two per record for the three accepted URLs.
  for (int i = 0; i < 500 && std::count(got.begin(), got.end(), '|') < 6; ++i) {
    usleep(10000);
    std::ifstream in(seen);
    got.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> records;
  std::istringstream fields(got);
  for (std::string count, url; std::getline(fields, count, '|') && std::getline(fields, url, '|');)
    records.push_back(count + "|" + url + "|");
  // Detached openers finish in any order, so the records are sorted before comparing.
  std::sort(records.begin(), records.end());
  setenv("PATH", (dir.path() + "none").c_str(), 1);
  // With no xdg-open on PATH, openURL reports failure.
  EXPECT_FALSE(app.openURL("https://example.org/")) << "no opener to start";
  setenv("PATH", keep.c_str(), 1);
  EXPECT_EQ(records, (std::vector<std::string>{"1|HTTP://x.org/|", "1|https://example.org/a?b=c&d='e'$(id);x|",
                                               "1|mailto:someone@example.org|"}));
}

}  // namespace
