/*
 * Runs AppDelegate's whole launch against a temporary resource folder and a debug config in the
 * writable folder, then checks the effects through Lua globals the scripts set. evalString reads a
 * Lua expression back as text. channelInit appends to the same order table the entry script uses,
 * so that table shows which step ran first. writeFile puts files into the writable folder. Each
 * test builds the app inside a block and shuts the director down with end, one more mainLoop and
 * KTDirectorCaller::destroy. It then deletes the files it wrote and resets the search paths and
 * config so the next launch starts clean.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "game/GameTestSupport.h"
#include "app/Director.h"
#include "classes/AppDelegate.h"
#include "classes/ChannelInit.h"
#include "extensions/AssetsManagerSupport.h"
#include "extensions/UpdateFixtures.h"
#include "foundation/FileUtils.h"
#include "foundation/ScriptSupport.h"
#include "platform/host/DisplayLink.h"
#include "platform/ios/DirectorCaller.h"
#include "platform/ios/GLView.h"
#include "runtime/ConfigParser.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "support/GLTestContext.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using namespace kite;

namespace {

// Prefixing 'return' turns the expression into a chunk that leaves its value on top of the stack.
// A Lua error comes back as text starting with 'error: ', so it shows up in the failed comparison
// instead of stopping the test.
std::string evalString(const char* expr) {
  lua_State* L = LuaEngine::getInstance()->getStack()->getState();
  const std::string code = std::string("return ") + expr;
  if (luaL_dostring(L, code.c_str()) != 0) {
    std::string error = lua_tostring(L, -1);
    lua_settop(L, 0);
    return "error: " + error;
  }
  std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(not a string)";
  lua_settop(L, 0);
  return value;
}

// Installed in place of the channel init step. The 'order = order or {}' lets it run before or
// after the entry script without losing entries.
void channelInit() {
  LuaEngine::getInstance()->executeString("order = order or {} table.insert(order, 'channel')");
}

void writeFile(const std::string& path, const char* text) {
  FILE* f = fopen(path.c_str(), "w");
  // In a void helper, ASSERT only returns from the helper and the test goes on. A file that could
  // not be opened shows up in the later checks.
  ASSERT_NE(f, nullptr) << path;
  fputs(text, f);
  fclose(f);
}

class StartupTest : public test::GLTest {};

// The launch runs its steps in order: search paths, Lua engine, entry script, channel init;
// background and foreground reach the scripts.
TEST_F(StartupTest, LaunchOrderAndLifecycle) {
  const std::string& writable = gametest::writableFolder();
  FileUtils* utils = FileUtils::getInstance();
  test::TempDir resources;
  resources.write("startup.lua",
                  "order = order or {} table.insert(order, 'entry') "
                  "probe = require('probe') "
                  "bound = tostring(kt ~= nil and kt.Node ~= nil and kt.Scene ~= nil) "
                  "function applicationDidEnterBackground() table.insert(order, 'background') end "
                  "function applicationWillEnterForeground() table.insert(order, 'foreground') end");
  // probe.lua exists both in the resource folder and in the writable src/ folder. The later check
  // that probe is 'downloaded' shows the writable copy is found first.
  resources.write("probe.lua", "return 'shipped'");
  utils->createDirectory(writable + "src/");
  writeFile(writable + "src/probe.lua", "return 'downloaded'");
  utils->createDirectory(writable + "debugruntime/");
  // The launch takes its entry script and frame size from this file. The view width checked below
  // is the 320 given here.
  writeFile(writable + "debugruntime/config.json",
            R"({"init_cfg": {"entry": "startup.lua", "width": 320, "height": 200}})");
  utils->setSearchPaths({resources.path()});
  utils->setPopupNotify(true);
  // Drops any config parsed by an earlier test so this file is read.
  ConfigParser::purge();
  // The current init function is kept and put back at the end, so tests that run later get it
  // back.
  const ChannelInitFunction bridgeInit = channelInitFunction();
  setChannelInitFunction(channelInit);

  {
    AppDelegate app;
    app.initGLContextAttrs();
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_FALSE(app.entryScriptFailed());

    // The popup flag set to true above is expected to be off once the launch is done.
    EXPECT_FALSE(utils->isPopupNotify());
    Director* director = Director::getInstance();
    ASSERT_NE(director->getOpenGLView(), nullptr);
    EXPECT_EQ(director->getOpenGLView()->getFrameSize().width, 320);
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.0f / 30);
    // The launch puts writable res/, writable src/, the writable root and then the previous search
    // path at the front. Only those first four entries are compared.
    const std::vector<std::string> expected = {writable + "res/", writable + "src/", writable,
                                               resources.path()};
    EXPECT_EQ(std::vector<std::string>(utils->getSearchPaths().begin(),
                                       utils->getSearchPaths().begin() + 4),
              expected);
    EXPECT_EQ(ScriptEngineManager::getInstance()->getScriptEngine(), LuaEngine::getInstance());
    EXPECT_EQ(evalString("table.concat(order, ',')"), "entry,channel");
    EXPECT_EQ(evalString("probe"), "downloaded");
    EXPECT_EQ(evalString("bound"), "true");

    // The animation stops in the background: the main loop draws nothing.
    director->mainLoop();
    // One frame is drawn first to give a baseline count. In the background mainLoop leaves the
    // count unchanged; after foreground exactly one more frame is drawn.
    const unsigned int frames = director->getTotalFrames();
    app.applicationDidEnterBackground();
    director->mainLoop();
    EXPECT_EQ(director->getTotalFrames(), frames);
    app.applicationWillEnterForeground();
    director->mainLoop();
    EXPECT_EQ(director->getTotalFrames(), frames + 1);
    EXPECT_EQ(evalString("table.concat(order, ',')"), "entry,channel,background,foreground");

    // end followed by one more mainLoop lets the director finish shutting down. destroy then drops
    // the display caller before the app goes out of scope.
    director->end();
    director->mainLoop();
    KTDirectorCaller::destroy();
  }
  // Once the app is gone, either the manager has no script engine or the manager itself no longer
  // exists.
  EXPECT_FALSE(ScriptEngineManager::hasInstance() &&
               ScriptEngineManager::getInstance()->getScriptEngine());

  setChannelInitFunction(bridgeInit);
  utils = FileUtils::getInstance();  // the director's purge ended the old one
  remove((writable + "debugruntime/config.json").c_str());
  remove((writable + "src/probe.lua").c_str());
  utils->setSearchPaths({});
  utils->setPopupNotify(true);
}

// An update's install that a kill cut short is finished at the next launch
// before the entry script runs: the script loads the new file.
TEST_F(StartupTest, InterruptedInstallIsFinishedBeforeTheEntryScript) {
  const std::string& writable = gametest::writableFolder();
  FileUtils* utils = FileUtils::getInstance();
  test::TempDir resources;
  resources.write("startup.lua", "probe = require('probe')");
  const std::string storage = writable + "src/";
  // The staging folder inside src/ holds the new probe.lua, while src/ itself holds the old one.
  utils->createDirectory(storage + extension::UpdateStaging::KT_FOLDER_NAME);
  writeFile(storage + "probe.lua", "return 'old'");
  writeFile(storage + extension::UpdateStaging::KT_FOLDER_NAME + "probe.lua", "return 'new'");
  // The install is stopped at its first step, as a kill would leave it. killedAtStep must report
  // that the stop actually happened.
  ASSERT_TRUE(test::killedAtStep(0, [&] { extension::UpdateStaging(storage, utils).install({}); }));
  utils->createDirectory(writable + "debugruntime/");
  writeFile(writable + "debugruntime/config.json",
            R"({"init_cfg": {"entry": "startup.lua", "width": 32, "height": 32}})");
  utils->setSearchPaths({resources.path()});
  ConfigParser::purge();
  {
    AppDelegate app;
    app.initGLContextAttrs();
    test::LogCapture logs;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_FALSE(app.entryScriptFailed());
    EXPECT_EQ(evalString("probe"), "new");
    // This log line marks that the launch completed the pending install before running the script.
    EXPECT_TRUE(logs.contains("was completed"));
    Director::getInstance()->end();
    Director::getInstance()->mainLoop();
    KTDirectorCaller::destroy();
  }
  // The records folder being empty shows nothing is left pending for the next launch.
  EXPECT_TRUE(test::treeOf(writable + extension::UpdateStaging::KT_RECORDS_FOLDER_NAME).empty());
  remove((writable + "debugruntime/config.json").c_str());
  remove((storage + "probe.lua").c_str());
  ConfigParser::purge();
  FileUtils::getInstance()->setSearchPaths({});
}

// An entry script that is not there is logged; the launch still succeeds.
TEST_F(StartupTest, MissingEntryScriptIsLogged) {
  const std::string& writable = gametest::writableFolder();
  FileUtils::getInstance()->createDirectory(writable + "debugruntime/");
  writeFile(writable + "debugruntime/config.json",
            R"({"init_cfg": {"entry": "missing.lua", "width": 32, "height": 32}})");
  ConfigParser::purge();
  {
    AppDelegate app;
    app.initGLContextAttrs();
    test::LogCapture logs;
    // The launch still returns true. The missing script is reported only through the log line and
    // entryScriptFailed.
    EXPECT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_TRUE(logs.contains("[LUA ERROR] cannot open script missing.lua"));
    EXPECT_TRUE(app.entryScriptFailed());
    Director::getInstance()->end();
    Director::getInstance()->mainLoop();
    KTDirectorCaller::destroy();
  }
  remove((writable + "debugruntime/config.json").c_str());
  ConfigParser::purge();
  FileUtils::getInstance()->setSearchPaths({});
}

}  // namespace
