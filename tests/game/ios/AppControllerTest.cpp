/*
 * Drives one whole fixed-step run of the game through AppController under host::Application and
 * checks what the run leaves behind. The test writes a config and an entry script into a temporary
 * resource folder, queues one scripted touch, and attaches listeners to the director and the
 * notification center before the run starts, because the run owns the loop until its last frame. A
 * raised SIGTSTP sends the run into the background, and a second thread waits on isInBackground
 * before sending SIGCONT to bring it back. Afterwards it compares drawn frames, touches, the
 * script's lifecycle order, the application notices with the music state, and the sizes of the
 * captured images.
 */
#include <gtest/gtest.h>

#include <lua.hpp>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "game/GameTestSupport.h"
#include "app/Director.h"
#include "audio/CDAudioManager.h"
#include "classes/AppDelegate.h"
#include "foundation/EventDispatcher.h"
#include "foundation/EventListenerCustom.h"
#include "foundation/EventListenerTouch.h"
#include "foundation/FileUtils.h"
#include "foundation/Image.h"
#include "ios/AppController.h"
#include "platform/host/Application.h"
#include "platform/host/FileUtilsHost.h"
#include "platform/host/InputSource.h"
#include "platform/host/NotificationCenter.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "support/TempDir.h"
#include "support/WavFile.h"

using namespace kite;

namespace {

// Evaluates a Lua expression in the engine's state and returns it as text, or "(none)" when the
// top value is neither a string nor a number; a failing chunk leaves its error message on the
// stack, and that message is returned instead.
std::string luaGlobal(const char* expr) {
  lua_State* L = LuaEngine::getInstance()->getStack()->getState();
  luaL_dostring(L, (std::string("return ") + expr).c_str());
  std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(none)";
  // Empties the whole stack, not just the result, so each call starts from a clean state.
  lua_settop(L, 0);
  return value;
}

// Width and height are written even when loading fails, so callers must check the returned flag
// before trusting them.
bool imageSize(const std::string& path, int& width, int& height) {
  auto* image = new Image();
  const bool ok = image->initWithImageFile(path);
  width = image->getWidth();
  height = image->getHeight();
  image->release();
  return ok;
}

// A whole fixed-step run: the configured view, scripted touches, SIGTSTP/SIGCONT as
// background and foreground (with the application notices around them, which
// stop and resume the music), the frame limit and the captures.
TEST(AppControllerTest, RunsConfiguredFramesWithInputLifecycleAndCapture) {
  gametest::writableFolder();
  test::TempDir resources, capture;
  // The 64 by 48 view set here is what every capture is checked against at the end.
  resources.write("config.json",
                  R"({"init_cfg": {"width": 64, "height": 48, "entry": "run.lua"}})");
  // The two lifecycle callbacks append to the global `order`, which the last frame reads to prove
  // background came before foreground.
  resources.write("run.lua",
                  "order = {} "
                  "function applicationDidEnterBackground() table.insert(order, 'background') end "
                  "function applicationWillEnterForeground() table.insert(order, 'foreground') end");
  // The previous folder is restored after the inner scope, so later tests keep their own
  // resources.
  const std::string oldResources = FileUtilsHost::getResourceFolder();
  FileUtilsHost::setResourceFolder(resources.path());
  FileUtils::getInstance()->setSearchPaths({});

  HostOptions options;
  // Six frames with captureEvery 3 should give frame-000003.png and frame-000006.png, plus
  // last-frame.png.
  options.frames = 6;
  options.fixedDelta = 1.0 / 30;
  options.captureDir = capture.path();
  options.captureEvery = 3;
  // Clearing drops any input left queued by an earlier test, so exactly one touch reaches the
  // listener.
  host::InputSource::getInstance()->clear();
  host::InputSource::getInstance()->addTouch(0.05, host::TouchPhase::BEGAN, 1, 10, 10);

  {
    // The braces scope the delegate and controller so they are destroyed before the resource
    // folder is restored.
    AppDelegate app;
    AppController controller(options);
    Director* director = Director::getInstance();
    int touches = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&touches](Touch*, Event*) {
      ++touches;
      // Returning true claims the touch, which lets the count reach exactly one.
      return true;
    };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    int drawn = 0;
    std::string order;  // read on the last frame: the script state closes with the run
    director->getEventDispatcher()->addCustomEventListener(
        Director::EVENT_AFTER_DRAW, [&drawn, &order](EventCustom*) {
          // After the second drawn frame the process stops itself, which the run treats as going
          // to the background.
          if (++drawn == 2) raise(SIGTSTP);
          if (drawn == 6) order = luaGlobal("table.concat(order, ',')");
        });
    // Continues the run once it is in the background.
    std::thread continuer([&controller] {
      while (!controller.isInBackground()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      // The thread polls once a millisecond and resumes the process only once the controller
      // reports the background state.
      kill(getpid(), SIGCONT);
    });

    CDAudioManager::configure(CDAudioManagerMode::EffectsAndMusic);
    CDAudioManager* audio = CDAudioManager::sharedManager();
    // StopAndResume makes the music stop on resign and start again on activation, which the notice
    // log records.
    audio->setResignBehavior(CDResignBehavior::StopAndResume, true);
    audio->playBackgroundMusic(resources.write("music.wav", test::silentWav(441000)), true);
    // Each notice with whether the music plays once the audio manager has seen it.
    std::vector<std::string> notices;
    for (const char* name : {"UIApplicationWillResignActiveNotification", "UIApplicationDidBecomeActiveNotification",
                             "UIApplicationWillTerminateNotification"}) {
      // Every observer is keyed by &notices, so one removeObserver call drops all three;
      // substr(13) strips "UIApplication", so "UIApplicationWillResignActiveNotification" becomes
      // "WillResignActiveNotification".
      host::NotificationCenter::getInstance()->addObserver(&notices, name, [&notices, audio, name] {
        notices.push_back(std::string(name).substr(13) + (audio->isBackgroundMusicPlaying() ? " playing" : ""));
      });
    }

    host::Application host({0, options.fixedDelta});
    EXPECT_EQ(host.run(&controller), 0);
    // Joined only after the run returns, since the thread ends only after sending SIGCONT.
    continuer.join();
    host::NotificationCenter::getInstance()->removeObserver(&notices);
    // The run's end ended the audio manager with the engine: `audio` is gone.
    EXPECT_EQ(notices, (std::vector<std::string>{"DidBecomeActiveNotification playing", "WillResignActiveNotification",
                                                 "DidBecomeActiveNotification playing", "WillResignActiveNotification",
                                                 "WillTerminateNotification"}));

    EXPECT_EQ(drawn, 6);
    EXPECT_EQ(touches, 1);
    EXPECT_EQ(order, "background,foreground");
    // The script engine is gone once the run has ended.
    EXPECT_FALSE(ScriptEngineManager::hasInstance() && ScriptEngineManager::getInstance()->getScriptEngine());
    EXPECT_EQ(controller.getLastCapturePath(), capture.path() + "last-frame.png");
    for (const char* name : {"frame-000003.png", "frame-000006.png", "last-frame.png"}) {
      SCOPED_TRACE(name);
      int width = 0, height = 0;
      EXPECT_TRUE(imageSize(capture.path() + name, width, height));
      EXPECT_EQ(width, 64);
      EXPECT_EQ(height, 48);
    }
  }
  FileUtilsHost::setResourceFolder(oldResources);
  FileUtils::getInstance()->setSearchPaths({});
}

}  // namespace
