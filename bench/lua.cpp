// Crossing into Lua: pushing an object Lua already knows, and calling a Lua
// handler with two arguments through the stack, against a bare lua_pcall.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "foundation/Ref.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace {

struct BenchNode : kite::Ref {};

kite::LuaStack* stackWithNodeType() {
  kite::LuaStack* stack = kite::LuaEngine::getInstance()->getStack();
  lua_State* L = stack->getState();
  tolua_open(L);
  tolua_module(L, nullptr, 0);
  tolua_beginmodule(L, nullptr);
  tolua_module(L, "kt", 0);
  tolua_beginmodule(L, "kt");
  tolua_usertype(L, "kt.Node");
  tolua_cclass(L, "Node", "kt.Node", "", nullptr);
  tolua_endmodule(L);
  tolua_endmodule(L);
  return stack;
}

void BM_PushKnownObject(benchmark::State& state) {
  kite::LuaStack* stack = stackWithNodeType();
  lua_State* L = stack->getState();
  BenchNode node;
  stack->pushObject(&node, "kt.Node");
  lua_settop(L, 0);
  for (auto _ : state) {
    stack->pushObject(&node, "kt.Node");
    lua_settop(L, 0);
  }
  toluafix_remove_ktobject_by_refid(L, node._luaID);
  node._luaID = 0;
}
BENCHMARK(BM_PushKnownObject);

const char* const ADD = "return function(a, b) return a + b end";

void BM_HandlerCallTwoArgs(benchmark::State& state) {
  kite::LuaStack* stack = stackWithNodeType();
  lua_State* L = stack->getState();
  luaL_dostring(L, ADD);
  const int handler = toluafix_ref_function(L, -1, 0);
  lua_settop(L, 0);
  int sum = 0;
  for (auto _ : state) {
    stack->pushInt(1);
    stack->pushInt(2);
    sum += stack->executeFunctionByHandler(handler, 2);
  }
  benchmark::DoNotOptimize(sum);
  toluafix_remove_function_by_refid(L, handler);
}
BENCHMARK(BM_HandlerCallTwoArgs);

void BM_BarePcallTwoArgs(benchmark::State& state) {
  lua_State* L = stackWithNodeType()->getState();
  luaL_dostring(L, ADD);
  const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_settop(L, 0);
  lua_Integer sum = 0;
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_pushinteger(L, 1);
    lua_pushinteger(L, 2);
    lua_pcall(L, 2, 1, 0);
    sum += lua_tointeger(L, -1);
    lua_pop(L, 1);
  }
  benchmark::DoNotOptimize(sum);
  luaL_unref(L, LUA_REGISTRYINDEX, ref);
}
BENCHMARK(BM_BarePcallTwoArgs);

}  // namespace
