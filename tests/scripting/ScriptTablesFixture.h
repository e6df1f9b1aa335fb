// The shared Lua engine installed as the script engine, for tests that run
// scripts against the registered tables; the director is ended afterwards.
#pragma once

#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "app/Director.h"
#include "foundation/AutoreleasePool.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"

namespace kite::test {

class ScriptTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* engine = LuaEngine::getInstance();
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    L = engine->getStack()->getState();
  }
  void TearDown() override {
    lua_settop(L, 0);
    ScriptEngineManager::getInstance()->removeScriptEngine();
    PoolManager::getInstance()->getCurrentPool()->clear();
    if (!Director::hasInstance()) return;
    Director::getInstance()->end();
    Director::getInstance()->mainLoop();
  }
  // The error text, empty when the code runs through.
  std::string run(const std::string& code) {
    std::string out;
    if (luaL_dostring(L, code.c_str()) != 0) out = lua_tostring(L, -1);
    lua_settop(L, 0);
    return out;
  }
  lua_State* L = nullptr;
};

}  // namespace kite::test
