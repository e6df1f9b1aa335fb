/*
 * Checks how LuaTools calls into Lua: plain handlers, the message handler and module functions,
 * all on one shared Lua engine. SetUp installs the engine and defines a recorder function, rec,
 * which joins its arguments with commas into got and counts its calls in calls. SetUp also
 * registers rec as a handler reference. Each test calls LuaTools and then reads got and calls back
 * as text. TearDown clears the message handler and removes the engine, so the next test starts
 * without either.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "classes/LuaTools.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/Ref.h"
#include "foundation/ScriptSupport.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "tolua++.h"

using namespace kite;

namespace {

struct MessageRef : Ref {};

class LuaToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScriptEngineManager::getInstance()->setScriptEngine(LuaEngine::getInstance());
    stack = LuaEngine::getInstance()->getStack();
    L = stack->getState();
    // rec records userdata as the word 'userdata', because tostring on userdata includes an
    // address that changes between runs. fail raises an error so the error path can be driven
    // without ending the test.
    run("got = nil; calls = 0 "
        "function rec(...) local t = {} for i = 1, select('#', ...) do "
        "local v = select(i, ...) t[i] = type(v) == 'userdata' and 'userdata' or tostring(v) end "
        "got = table.concat(t, ','); calls = calls + 1 end "
        "T = {f = rec} NotATable = 5 "
        "function fail() error('boom') end");
    lua_getglobal(L, "rec");
    // The returned reference id is the handler number LuaTools takes. The stack is emptied
    // afterwards so every test starts at top 0, which the lua_gettop checks depend on.
    handler = toluafix_ref_function(L, lua_gettop(L), 0);
    lua_settop(L, 0);
  }
  void TearDown() override {
    LuaTools::setMsgHandler(0);
    ScriptEngineManager::getInstance()->removeScriptEngine();
    PoolManager::getInstance()->getCurrentPool()->clear();
  }
  void run(const char* code) { ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1); }
  std::string global(const char* name) {
    lua_getglobal(L, name);
    // Numbers come back through lua_tostring as text, so a calls count of 1 reads as "1".
    std::string value = lua_isnil(L, -1) ? "nil" : lua_tostring(L, -1);
    lua_pop(L, 1);
    return value;
  }
  void reset() { run("got = nil; calls = 0"); }

  LuaStack* stack = nullptr;
  lua_State* L = nullptr;
  int handler = 0;
};

// Each execute form passes its arguments in order; handler 0 calls nothing.
TEST_F(LuaToolsTest, ExecutePassesArguments) {
  // Each case pairs a call form with the text rec should record. The lambdas capture nothing, so
  // they convert to plain function pointers.
  struct Case {
    void (*call)(int);
    const char* got;
  } cases[] = {
      {[](int h) { LuaTools::execute(h); }, ""},
      {[](int h) { LuaTools::execute(h, true); }, "true"},
      {[](int h) { LuaTools::execute(h, 7); }, "7"},
      {[](int h) { LuaTools::execute(h, 3, 0.5f); }, "3,0.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.got);
    reset();
    c.call(handler);
    EXPECT_EQ(global("calls"), "1");
    EXPECT_EQ(global("got"), c.got);
    EXPECT_EQ(lua_gettop(L), 0);
    reset();
    // Handler 0 means no handler: the same call must leave calls at 0.
    c.call(0);
    EXPECT_EQ(global("calls"), "0");
  }
}

// The message goes to the message handler only when one is set; the stack is left clean.
TEST_F(LuaToolsTest, HandlerMsg) {
  // The game's hand-written modules register the bare type "Ref".
  tolua_open(L);
  tolua_usertype(L, "Ref");
  MessageRef message;
  LuaTools::handlerMsg(&message);
  EXPECT_EQ(global("calls"), "0");
  EXPECT_EQ(lua_gettop(L), 0);

  LuaTools::setMsgHandler(handler);
  EXPECT_EQ(LuaTools::getMsgHandler(), handler);
  LuaTools::handlerMsg(&message);
  EXPECT_EQ(global("calls"), "1");
  EXPECT_EQ(global("got"), "userdata");
  EXPECT_EQ(lua_gettop(L), 0);
  // A null message is not pushed.
  LuaTools::handlerMsg(nullptr);
  EXPECT_EQ(global("calls"), "1");
}

// Module functions are called by table and name; the stack top is restored in every case.
TEST_F(LuaToolsTest, CallModuleFunction) {
  lua_pushinteger(L, 42);  // something the caller had on the stack
  LuaTools::callModuleFunction("T", "f");
  EXPECT_EQ(global("calls"), "1");
  EXPECT_EQ(global("got"), "");
  LuaTools::callModuleFunction("T", "f", "hello");
  EXPECT_EQ(global("got"), "hello");
  EXPECT_EQ(lua_gettop(L), 1);

  reset();
  // A global that is a number and a global that does not exist both make the call do nothing.
  for (const char* table : {"NotATable", "Missing"}) LuaTools::callModuleFunction(table, "f");
  LuaTools::callModuleFunction("T", "missing", "x");
  run("T.err = fail");
  // fail raises inside the call. The error does not escape, and the 42 pushed earlier is still the
  // only stack entry.
  LuaTools::callModuleFunction("T", "err");
  EXPECT_EQ(global("calls"), "0");
  EXPECT_EQ(lua_gettop(L), 1);
  EXPECT_EQ(lua_tointeger(L, 1), 42);
  lua_settop(L, 0);
}

}  // namespace
