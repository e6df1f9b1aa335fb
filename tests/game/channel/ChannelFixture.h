// The client's Lua modules, a folder first in the search paths holding the
// sandbox's settings and property list, a script table Tovarn whose functions
// note each call ("<function> <frame> <arguments>") in seen, and frames that
// run the main thread's queue.
#pragma once

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "app/Director.h"
#include "channel/ChannelSandbox.h"
#include "classes/GameLuaModule.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/FileUtils.h"
#include "foundation/Scheduler.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "support/LuaEval.h"
#include "support/TempDir.h"

namespace kite::test {

// A property list with the three channel keys (a null value leaves a key out).
inline std::string channelPropertyList(const char* channel = "CH01", const char* product = "PR01",
                                       const char* label = "sandbox") {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
  const std::pair<const char*, const char*> keys[] = {
      {"QPGAME_CHANNEL_CODE", channel}, {"QPGAME_PRODUCT_CODE", product}, {"CHANNEL_LABEL", label}};
  for (const auto& [key, value] : keys)
    if (value) text += std::string("<key>") + key + "</key><string>" + value + "</string>\n";
  return text + "</dict>\n</plist>\n";
}

class ChannelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ScriptEngineManager::getInstance()->setScriptEngine(LuaEngine::getInstance());
    L = LuaEngine::getInstance()->getStack()->getState();
    lua_module_register(L);
    _savedPaths = FileUtils::getInstance()->getSearchPaths();
    FileUtils::getInstance()->setSearchPaths({dir.path()});
    files(R"({"init": {"message": "ready"}})");
    ASSERT_EQ(run(R"(
      seen = {}
      local function show(v)
        if type(v) == "userdata" then
          return tolua.type(v) .. "{" .. table.concat({v:getUserId(), v:getUserName(), v:getToken(),
              v:getChannelId(), v:getProductCode(), v:getChannelUserId(), v:getChannelLabel()}, ",") .. "}"
        end
        return tostring(v)
      end
      Tovarn = {}
      for _, name in ipairs({"onInitSuccess", "onInitFailed", "onLoginSuccess", "onLoginFailed", "onLogout",
                             "onPaySuccess", "onPayFail", "onGameExit", "onNo3rd"}) do
        Tovarn[name] = function(...)
          local parts = {name, tostring(__frame or 0)}
          for i = 1, select("#", ...) do parts[#parts + 1] = show((select(i, ...))) end
          seen[#seen + 1] = table.concat(parts, " ")
        end
      end)"),
              "");
  }
  void TearDown() override {
    FileUtils::getInstance()->setSearchPaths(_savedPaths);
    FileUtils::getInstance()->purgeCachedEntries();
    run("Tovarn = nil seen = nil __frame = nil");
    PoolManager::getInstance()->getCurrentPool()->clear();
    ScriptEngineManager::getInstance()->removeScriptEngine();
  }

  // The sandbox's settings and property list.
  void files(const std::string& settings, const std::string& plist = channelPropertyList()) {
    dir.write("channel-sandbox.json", settings);
    dir.write("Info.plist", plist);
    FileUtils::getInstance()->purgeCachedEntries();
  }

  void frame() {
    ++_frame;
    lua_pushinteger(L, _frame);
    lua_setglobal(L, "__frame");
    Director::getInstance()->getScheduler()->update(1.0f / 60);
  }
  // Frames from 1 until the script has seen n calls (at most 700 frames).
  std::vector<std::string> waitFor(size_t n) {
    _frame = 0;
    for (int i = 0; i < 700 && seen().size() < n; ++i) frame();
    return seen();
  }
  std::vector<std::string> seen() {
    std::vector<std::string> out;
    lua_getglobal(L, "seen");
    const int count = lua_istable(L, -1) ? static_cast<int>(lua_objlen(L, -1)) : 0;
    for (int i = 1; i <= count; ++i) {
      lua_rawgeti(L, -1, i);
      out.push_back(lua_tostring(L, -1));
      lua_pop(L, 1);
    }
    lua_settop(L, 0);
    return out;
  }
  void clearSeen() { run("seen = {} __frame = 0"); }

  // Runs code; "" when it ran, else the error text.
  std::string run(const std::string& code) { return luaRunError(L, code); }

  lua_State* L = nullptr;
  TempDir dir;
  int _frame = 0;

 private:
  std::vector<std::string> _savedPaths;
};

}  // namespace kite::test
