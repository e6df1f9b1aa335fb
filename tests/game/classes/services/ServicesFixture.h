// A Lua engine with the services' Lua side, a writable folder of its own, a
// test HTTP server on 127.0.0.1 and a frame pump. Handlers made by
// recorder() append their arguments, and the frame they ran in, to a list.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <lua.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/Director.h"
#include "classes/GameLuaModule.h"
#include "classes/services/FileDataFromDLServer.h"
#include "classes/services/HttpDownload.h"
#include "classes/services/HttpMsgService.h"
#include "classes/services/UtilityTools.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/FileUtils.h"
#include "foundation/Scheduler.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "servers/HttpTestServer.h"
#include "support/FramePump.h"
#include "support/LogCapture.h"
#include "support/LuaEval.h"
#include "support/TempDir.h"

namespace kite::test {

class ServicesFixture : public ::testing::Test {
 protected:
  // One handler call: its frame and its arguments (booleans as 0 or 1).
  struct Call {
    int frame = 0;
    std::vector<double> args;
  };

  void SetUp() override {
    auto* engine = LuaEngine::getInstance();
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    L = engine->getStack()->getState();
    lua_module_register(L);
    _oldWritable = FileUtils::getInstance()->getWritablePath();
    FileUtils::getInstance()->setWritablePath(dir.path());
    ASSERT_TRUE(server.start());
  }

  void TearDown() override {
    server.release();
    HttpMsgService::destroyInstance();
    HttpDownload::destroyInstance();
    FileDataFromDLServer::destroyInstance();
    UtilityTools::destroyInstance();
    server.stop();
    FileUtils::getInstance()->setWritablePath(_oldWritable);
    ScriptEngineManager::getInstance()->removeScriptEngine();
    PoolManager::getInstance()->getCurrentPool()->clear();
    if (!Director::hasInstance()) return;
    Director::getInstance()->end();
    Director::getInstance()->mainLoop();
  }

  void frame() {
    ++_frame;
    lua_pushinteger(L, _frame);
    lua_setglobal(L, "__frame");
    Director::getInstance()->getScheduler()->update(1.0f / 60);
  }
  // Runs frames until done() holds (false if it never does).
  bool pumpUntil(const std::function<bool()>& done) {
    return pumpFramesUntil([this] { frame(); }, done);
  }

  // A Lua handler id whose calls calls() returns.
  int recorder() {
    const char* code =
        "__calls = {} return function(...) local c = {__frame or 0} "
        "for i = 1, select('#', ...) do local v = select(i, ...) "
        "if type(v) == 'boolean' then v = v and 1 or 0 end c[#c + 1] = v end "
        "__calls[#__calls + 1] = c end";
    EXPECT_EQ(luaL_dostring(L, code), 0);
    const int id = toluafix_ref_function(L, lua_gettop(L), 0);
    lua_settop(L, 0);
    return id;
  }
  std::vector<Call> calls() {
    std::vector<Call> out;
    lua_getglobal(L, "__calls");
    const int n = lua_istable(L, -1) ? static_cast<int>(lua_objlen(L, -1)) : 0;
    for (int i = 1; i <= n; ++i) {
      lua_rawgeti(L, -1, i);
      Call c;
      const int m = static_cast<int>(lua_objlen(L, -1));
      for (int j = 1; j <= m; ++j) {
        lua_rawgeti(L, -1, j);
        if (j == 1) c.frame = static_cast<int>(lua_tointeger(L, -1));
        else c.args.push_back(lua_tonumber(L, -1));
        lua_pop(L, 1);
      }
      out.push_back(c);
      lua_pop(L, 1);
    }
    lua_settop(L, 0);
    return out;
  }
  // True once the last call carries a final download status (0 or 2).
  bool finalStatus() {
    auto c = calls();
    return !c.empty() && !c.back().args.empty() && c.back().args[0] != 1;
  }

  // Runs code; "" when it ran, else the error text.
  std::string run(const std::string& code) { return luaRunError(L, code); }

  static std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // n bytes of a pattern with zero bytes in it.
  static std::string pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) % 256);
    return s;
  }

  lua_State* L = nullptr;
  TempDir dir;
  HttpTestServer server;
  int _frame = 0;

 private:
  std::string _oldWritable;
};

}  // namespace kite::test
