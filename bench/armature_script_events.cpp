// Armature frame events handed to a Lua handler through the animation's
// script callback (wrapper, handler registry, the engine's event dispatch),
// against a call of the same Lua function with four prebuilt arguments.
// Counters: microseconds per event on each path and "ratio", the first over
// the second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include <lua.hpp>

#include "editor-support/studio/Bone.h"
#include "foundation/ScriptSupport.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/studio/lua_kite_studio.h"
#include "scripting/lua-bindings/manual/studio/lua_kite_studio_armature_manual.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const HANDLER = "frames = 0; return function(bone, name, key, frame) frames = frames + key end";

void BM_ArmatureFrameEventToLua(benchmark::State& state) {
  auto* engine = kite::LuaEngine::getInstance();
  kite::ScriptEngineManager::getInstance()->setScriptEngine(engine);
  kite::LuaStack* stack = engine->getStack();
  lua_State* L = stack->getState();
  lua_getglobal(L, "kts");
  const bool registered = lua_istable(L, -1);
  lua_settop(L, 0);
  if (!registered) register_kitestudio_module(L);
  if (luaL_dostring(L, HANDLER) != 0) {
    state.SkipWithError(lua_tostring(L, -1));
    lua_settop(L, 0);
    return;
  }
  // The callback owns one reference of the function, the direct call another.
  const int viaWrapper = toluafix_ref_function(L, -1, 0);
  const int direct = toluafix_ref_function(L, -1, 0);
  lua_settop(L, 0);

  kitestudio::Bone* bone = kitestudio::Bone::create("arm");
  bone->retain();
  stack->pushObject(bone, "kts.Bone");
  const int boneValue = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pushstring(L, "hit");
  const int nameValue = luaL_ref(L, LUA_REGISTRYINDEX);
  const std::string name = "hit";
  auto listener = kite::luaArmatureFrameListener(viaWrapper);

  Clock::duration wrapped{};
  Clock::duration plain{};
  int64_t events = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    listener(bone, name, 3, 5);
    const auto t1 = Clock::now();
    lua_rawgeti(L, LUA_REGISTRYINDEX, boneValue);
    lua_rawgeti(L, LUA_REGISTRYINDEX, nameValue);
    lua_pushinteger(L, 3);
    lua_pushinteger(L, 5);
    stack->executeFunctionByHandler(direct, 4);
    stack->clean();
    const auto t2 = Clock::now();
    wrapped += t1 - t0;
    plain += t2 - t1;
    ++events;
  }
  listener = nullptr;
  toluafix_remove_function_by_refid(L, direct);
  luaL_unref(L, LUA_REGISTRYINDEX, boneValue);
  luaL_unref(L, LUA_REGISTRYINDEX, nameValue);
  bone->release();
  kite::ScriptEngineManager::getInstance()->removeScriptEngine();
  if (!events) return;
  const auto perEvent = [events](Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count() / static_cast<double>(events);
  };
  state.counters["wrapper_us"] = perEvent(wrapped);
  state.counters["direct_us"] = perEvent(plain);
  state.counters["ratio"] = perEvent(plain) > 0 ? perEvent(wrapped) / perEvent(plain) : 0;
}
BENCHMARK(BM_ArmatureFrameEventToLua);

}  // namespace
