#include <gtest/gtest.h>

#include <lua.hpp>

#include "LuaTestClasses.h"
#include "foundation/LegacyArray.h"
#include "foundation/LegacyNumbers.h"
#include "foundation/LegacyString.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

using namespace kite;
using namespace kite::test;

namespace {

using LuaStackTest = LuaEngineTest;

// The single result of a call becomes an integer as native callers see it.
TEST_F(LuaStackTest, ResultConversion) {
  const struct {
    const char* code;
    int expected;
  } cases[] = {{"return true", 1}, {"return false", 0}, {"return 2.9", 2},  {"return -2.9", -2},
               {"return '3'", 3},  {"return 'yes'", 0}, {"return nil", 0},  {"local a = 1", 0},
               {"return {}", 0},   {"return 7, 8", 7}};
  for (const auto& c : cases) {
    lua_pushinteger(L, 99);  // something of the caller's below
    EXPECT_EQ(c.expected, stack->executeString(c.code)) << c.code;
    EXPECT_EQ(1, lua_gettop(L)) << c.code;
    lua_settop(L, 0);
  }
}

// Errors return 0, leave the stack as it was, and reach the log through the
// script's message handler with its traceback.
TEST_F(LuaStackTest, ErrorsGoToTheMessageHandler) {
  stack->executeString(
      "function __G__TRACKBACK__(msg) release_print('ERROR: ' .. tostring(msg)); "
      "release_print(debug.traceback()) return msg end");
  lua_pushinteger(L, 1);
  EXPECT_EQ(0, stack->executeString("local function inner() error('boom') end inner()"));
  EXPECT_EQ(1, lua_gettop(L));
  EXPECT_TRUE(logs.contains("[LUA-print] ERROR: [string \"local function inner() error('boom') end inner()\"]:1: boom"));
  EXPECT_TRUE(logs.contains("stack traceback:"));
  EXPECT_TRUE(logs.contains("in function 'inner'"));

  // A compile error finds no function to call.
  EXPECT_EQ(0, stack->executeString("this is not lua"));
  EXPECT_EQ(1, lua_gettop(L));
  // A value that is not a function is popped with its arguments.
  lua_pushinteger(L, 5);
  lua_pushinteger(L, 6);
  EXPECT_EQ(0, stack->executeFunction(1));
  EXPECT_EQ(1, lua_gettop(L));
  // Without a message handler errors pass unreported.
  stack->executeString("__G__TRACKBACK__ = nil");
  logs.clear();
  EXPECT_EQ(0, stack->executeString("error('quiet')"));
  EXPECT_TRUE(logs.lines().empty());
}

// release_print writes one tab-separated line; print writes nothing.
TEST_F(LuaStackTest, PrintAndReleasePrint) {
  stack->executeString("print(1, nil, true, {})");
  EXPECT_TRUE(logs.lines().empty());
  stack->executeString(
      "release_print(1, nil, true, {}, 'x', 2.5, print, coroutine.create(print), false)");
  stack->executeString("release_print()");
  ASSERT_EQ(2u, logs.lines().size());
  EXPECT_EQ("[LUA-print] 1\tnil\ttrue\ttable\tx\t2.5\tfunction\tthread\tfalse\n", logs.lines()[0]);
  EXPECT_EQ("[LUA-print] \n", logs.lines()[1]);
  // Userdata gives its type name; no metamethod is asked.
  auto* n = new TestNode;
  stack->pushObject(n, "kt.Node");
  lua_setglobal(L, "n");
  logs.clear();
  stack->executeString("release_print(n)");
  EXPECT_EQ("[LUA-print] userdata\n", logs.lines().at(0));
  n->release();
}

// Functions by handler: found, missing, and the stack afterwards.
TEST_F(LuaStackTest, FunctionsByHandler) {
  const int h = refFunction("function(a, b) return a + b end");
  stack->pushInt(2);
  stack->pushInt(3);
  EXPECT_EQ(5, stack->executeFunctionByHandler(h, 2));
  EXPECT_EQ(0, lua_gettop(L));
  stack->pushInt(2);
  EXPECT_EQ(0, stack->executeFunctionByHandler(123456, 1));
  EXPECT_EQ(0, lua_gettop(L));
  EXPECT_FALSE(stack->pushFunctionByHandler(123456));
  EXPECT_EQ(0, lua_gettop(L));

  // A new id for the same function; the old one can go.
  const int copy = stack->reallocateScriptHandler(h);
  lua_settop(L, 0);
  EXPECT_NE(h, copy);
  stack->removeScriptHandler(h);
  stack->pushInt(1);
  stack->pushInt(1);
  EXPECT_EQ(2, stack->executeFunctionByHandler(copy, 2));
  EXPECT_EQ(-1, stack->reallocateScriptHandler(h));
}

// Several results into an engine array: last result first, boxed by kind.
TEST_F(LuaStackTest, ReturnArray) {
  const int h = refFunction("function() return 1, 'a', true end");
  const int failing = refFunction("function() error('x') end");
  __Array* results = __Array::create();
  lua_pushinteger(L, 9);
  ASSERT_TRUE(stack->executeFunctionReturnArray(h, 0, 3, *results));
  EXPECT_EQ(1, lua_gettop(L));
  ASSERT_EQ(3, results->count());
  auto* b = dynamic_cast<__Bool*>(results->getObjectAtIndex(0));
  auto* s = dynamic_cast<__String*>(results->getObjectAtIndex(1));
  auto* d = dynamic_cast<__Double*>(results->getObjectAtIndex(2));
  ASSERT_TRUE(b && s && d);
  EXPECT_TRUE(b->getValue());
  EXPECT_STREQ("a", s->getCString());
  EXPECT_EQ(1.0, d->getValue());
  // No results asked, an error, a missing handler.
  EXPECT_FALSE(stack->executeFunctionReturnArray(h, 0, 0, *results));
  EXPECT_FALSE(stack->executeFunctionReturnArray(failing, 0, 1, *results));
  EXPECT_TRUE(stack->executeFunctionReturnArray(777777, 0, 1, *results));
  EXPECT_EQ(1, lua_gettop(L));
  EXPECT_EQ(3, results->count());
}

// Results read by a reader; a missing handler reports success without a call.
TEST_F(LuaStackTest, ExecuteWithReader) {
  const int h = refFunction("function(x) return x * 2, x * 3 end");
  stack->pushInt(5);
  int got[2] = {};
  EXPECT_EQ(1, stack->executeFunction(h, 1, 2, [&](lua_State* S, int n) {
    EXPECT_EQ(2, n);
    got[0] = static_cast<int>(lua_tointeger(S, -2));
    got[1] = static_cast<int>(lua_tointeger(S, -1));
    lua_pop(S, 2);
  }));
  EXPECT_EQ(10, got[0]);
  EXPECT_EQ(15, got[1]);
  EXPECT_EQ(0, lua_gettop(L));
  EXPECT_EQ(0, stack->executeFunction(refFunction("function() error('x') end"), 0, 1, nullptr));
  EXPECT_EQ(0, lua_gettop(L));
  stack->pushInt(1);
  EXPECT_EQ(1, stack->executeFunction(888888, 1, 1, nullptr));
  EXPECT_EQ(1, lua_gettop(L));  // arguments stay
}

int assertFromNative(lua_State*) {
  LuaEngine::getInstance()->getStack()->handleAssert("bad state");
  return 0;
}

// handleAssert is a Lua error inside a call and nothing outside one.
TEST_F(LuaStackTest, HandleAssert) {
  EXPECT_EQ(0, stack->handleAssert("outside"));
  EXPECT_EQ(0, lua_gettop(L));
  lua_register(L, "nativeAssert", assertFromNative);
  stack->executeString("ok, err = pcall(nativeAssert)");
  EXPECT_EQ("ASSERT FAILED ON LUA EXECUTE: bad state", eval("err"));
  EXPECT_EQ(0, stack->executeString("nativeAssert()"));
}

// Package path, searcher order, global functions and reload of an empty name.
TEST_F(LuaStackTest, PathLoaderGlobalsReload) {
  stack->executeString("package.path = 'a/?.lua'");
  stack->addSearchPath("res");
  EXPECT_EQ("a/?.lua;res/?.lua", eval("package.path"));
  EXPECT_EQ("5", eval("#package.loaders"));
  EXPECT_EQ("true", eval("package.loaders[1] == package.loaders[1] and type(package.loaders[2]) == 'function'"));
  stack->addLuaLoader(nullptr);
  EXPECT_EQ("5", eval("#package.loaders"));

  stack->executeString("function seven() return 7 end; notfn = 3");
  EXPECT_EQ(7, stack->executeGlobalFunction("seven"));
  EXPECT_EQ(0, stack->executeGlobalFunction("notfn"));
  EXPECT_EQ(0, stack->executeGlobalFunction("missing"));
  EXPECT_EQ(0, lua_gettop(L));

  stack->executeString("package.loaded[''] = 'kept'");
  EXPECT_EQ(1, stack->reload(""));
  EXPECT_EQ(1, stack->reload(nullptr));
  EXPECT_EQ("kept", eval("package.loaded['']"));
}

// The registrations run by init come from one list; the handler registry is in it.
TEST_F(LuaStackTest, CoreModuleList) {
  const LuaModuleRegistration* m = LuaStack::coreModules();
  ASSERT_TRUE(m && m->name);
  bool found = false;
  for (; m->open; ++m) found |= std::string(m->name) == "tolua_script_handler_mgr_open";
  EXPECT_TRUE(found);
  EXPECT_EQ("true", eval("ScriptHandlerMgr['.isclass']"));
  // The generated module comes first: kt.Ref has its entries.
  EXPECT_EQ("register_all_kite", std::string(LuaStack::coreModules()->name));
  EXPECT_EQ("function", eval("type(kt.Ref.retain)"));
}

// Pushes: integers stay integers, strings by length, longs as doubles.
TEST_F(LuaStackTest, Pushes) {
  stack->pushInt(-4);
  stack->pushFloat(0.5f);
  stack->pushLong(1L << 40);
  stack->pushBoolean(true);
  stack->pushString("ab\0cd", 5);
  stack->pushString("xyz");
  stack->pushNil();
  ASSERT_EQ(7, stack->getTop());
  EXPECT_EQ(-4, lua_tointeger(L, 1));
  EXPECT_EQ(0.5, lua_tonumber(L, 2));
  EXPECT_EQ(double(1L << 40), lua_tonumber(L, 3));
  EXPECT_TRUE(lua_toboolean(L, 4));
  size_t len = 0;
  lua_tolstring(L, 5, &len);
  EXPECT_EQ(5u, len);
  EXPECT_STREQ("xyz", lua_tostring(L, 6));
  EXPECT_TRUE(lua_isnil(L, 7));
  stack->setTop(2);
  EXPECT_EQ(2, stack->getTop());
  stack->clean();
  EXPECT_EQ(0, stack->getTop());
}

}  // namespace
