// Crossing into Lua: pushing an object Lua already knows, and calling a Lua
// handler with two arguments through the stack, against a bare lua_pcall;
// Spine event tables delivered to a handler, against a prebuilt table.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <lua.hpp>

#include "foundation/Ref.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/spine/LuaSkeletonAnimation.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace {

// A plain Ref with nothing added, giving pushObject an object that carries a _luaID.
struct BenchNode : kite::Ref {};

// Registers the usertype "kt.Node" as class Node inside module kt on the engine's shared Lua
// state. Each benchmark calls this before touching the state.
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
  // The first push, made before timing, registers the object, so the loop measures only pushes of
  // a known object. lua_settop(L, 0) empties the stack each time so it never grows.
  stack->pushObject(&node, "kt.Node");
  lua_settop(L, 0);
  for (auto _ : state) {
    stack->pushObject(&node, "kt.Node");
    lua_settop(L, 0);
  }
  // The node lives on the C++ stack. Its Lua-side entry, keyed by _luaID, is removed and the id
  // cleared before the node goes out of scope.
  toluafix_remove_ktobject_by_refid(L, node._luaID);
  node._luaID = 0;
}
BENCHMARK(BM_PushKnownObject);

// The chunk returns an adding function. It is the shared callee for the handler path and the bare
// lua_pcall baseline.
const char* const ADD = "return function(a, b) return a + b end";

void BM_HandlerCallTwoArgs(benchmark::State& state) {
  kite::LuaStack* stack = stackWithNodeType();
  lua_State* L = stack->getState();
  luaL_dostring(L, ADD);
  // luaL_dostring leaves the returned function on top of the stack, and toluafix_ref_function
  // references it from index -1.
  const int handler = toluafix_ref_function(L, -1, 0);
  lua_settop(L, 0);
  int sum = 0;
  for (auto _ : state) {
    stack->pushInt(1);
    stack->pushInt(2);
    // Two arguments are pushed, then executeFunctionByHandler runs the handler with them. Its int
    // result is summed so the call is not optimised away.
    sum += stack->executeFunctionByHandler(handler, 2);
  }
  benchmark::DoNotOptimize(sum);
  toluafix_remove_function_by_refid(L, handler);
}
BENCHMARK(BM_HandlerCallTwoArgs);

// A Spine node from a one-bone skeleton written to a scratch folder, "idle"
// playing on track 0 (its name goes into each event table).
struct SpineBenchNode {
  SpineBenchNode() {
    // mkdtemp fills in the XXXXXX of pattern in place, so on success pattern holds the created
    // folder. On failure dir stays empty.
    char pattern[] = "/tmp/kite_bench_spine_XXXXXX";
    dir = mkdtemp(pattern) ? pattern : "";
    write("hero.atlas", "page.png\nsize: 16,16\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n");
    write("hero.json",
          R"({"skeleton":{"hash":"x","spine":"2","width":10,"height":10},"bones":[{"name":"root"}],)"
          R"("events":{"hit":{}},"animations":{"idle":{"bones":{"root":{"rotate":[)"
          R"({"time":0,"angle":0},{"time":1,"angle":90}]}}}}})");
    // The files are written before this call, since it reads both paths. A null node makes
    // BM_SpineEventToHandler skip.
    node = kite::LuaSkeletonAnimation::createWithFile((dir + "/hero.json").c_str(), (dir + "/hero.atlas").c_str(), 1);
    if (node) {
      // Retained so the node outlives autorelease pools. The destructor releases it.
      node->retain();
      node->setAnimation(0, "idle", true);
    }
  }
  ~SpineBenchNode() {
    if (node) node->release();
    std::error_code ec;
    // The error_code overload of remove_all reports failure through ec and does not throw.
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
  void write(const char* name, const char* text) {
    // The temporary ofstream is closed at the end of this statement, so the file is complete
    // before createWithFile reads it.
    std::ofstream(dir + "/" + name) << text;
  }
  std::string dir;
  kite::LuaSkeletonAnimation* node = nullptr;
};

// Counts the entries in the registry's function-mapping table. lua_next pushes a key and a value,
// lua_pop(L, 1) drops the value and keeps the key for the next step, and the final pop removes the
// table.
int spineBenchFunctionCount(lua_State* L) {
  lua_pushstring(L, TOLUA_REFID_FUNCTION_MAPPING);
  lua_rawget(L, LUA_REGISTRYINDEX);
  int n = 0;
  for (lua_pushnil(L); lua_next(L, -2) != 0; lua_pop(L, 1)) ++n;
  lua_pop(L, 1);
  return n;
}

// The handler reads what a script reads from an event table.
const char* const SPINE_HANDLER =
    "return function(e) return e.trackIndex + e.eventData.intValue + #e.animation + #e.type end";
// Events per benchmark iteration. The per-event counters divide by this.
constexpr int SPINE_EVENTS = 10000;

// 10,000 "event" notifications through the Spine event table to a Lua
// handler (compare with BM_SpineBareHandlerCall: target at most 3x per event).
void BM_SpineEventToHandler(benchmark::State& state) {
  kite::LuaStack* stack = stackWithNodeType();
  lua_State* L = stack->getState();
  SpineBenchNode spine;
  if (!spine.node) {
    state.SkipWithError("the skeleton did not load");
    return;
  }
  luaL_dostring(L, SPINE_HANDLER);
  const int handler = toluafix_ref_function(L, -1, 0);
  lua_settop(L, 0);
  const int before = spineBenchFunctionCount(L);
  // These values match the prebuilt table in BM_SpineBareHandlerCall ("hit", 3, 0.5, "pow"), so
  // both handlers compute the same sum.
  spEventData data{const_cast<char*>("hit"), 3, 0.5f, const_cast<char*>("pow")};
  spEvent event{&data, 3, 0.5f, const_cast<char*>("pow")};
  long sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < SPINE_EVENTS; ++i)
      sum += kite::executeSpineEvent(spine.node, handler, SP_ANIMATION_EVENT, 0, 0, &event);
  }
  benchmark::DoNotOptimize(sum);
  // kIsRate divides the event count by elapsed time, and kInvert flips that into time per single
  // event.
  state.counters["ns_per_event"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * SPINE_EVENTS, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // A value above zero means delivering events left function references behind in the mapping
  // table.
  state.counters["registry_growth"] = spineBenchFunctionCount(L) - before;
  toluafix_remove_function_by_refid(L, handler);
}
BENCHMARK(BM_SpineEventToHandler)->Unit(benchmark::kMillisecond);

// The same handler called with one prebuilt event table.
void BM_SpineBareHandlerCall(benchmark::State& state) {
  kite::LuaStack* stack = stackWithNodeType();
  lua_State* L = stack->getState();
  luaL_dostring(L, SPINE_HANDLER);
  const int handler = toluafix_ref_function(L, -1, 0);
  // The event table is built once and held in the registry. Each call only pushes it with
  // lua_rawgeti, so table construction is not timed.
  luaL_dostring(L,
                "return {type = 'event', trackIndex = 0, animation = 'idle', loopCount = 0, eventData = "
                "{name = 'hit', intValue = 3, floatValue = 0.5, stringValue = 'pow'}}");
  const int table = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_settop(L, 0);
  long sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < SPINE_EVENTS; ++i) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, table);
      sum += stack->executeFunctionByHandler(handler, 1);
    }
  }
  benchmark::DoNotOptimize(sum);
  state.counters["ns_per_event"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * SPINE_EVENTS, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  luaL_unref(L, LUA_REGISTRYINDEX, table);
  toluafix_remove_function_by_refid(L, handler);
}
BENCHMARK(BM_SpineBareHandlerCall)->Unit(benchmark::kMillisecond);

// A baseline: the same adding function called through the raw Lua API, without the stack wrapper.
void BM_BarePcallTwoArgs(benchmark::State& state) {
  lua_State* L = stackWithNodeType()->getState();
  luaL_dostring(L, ADD);
  // luaL_ref pops the function from the stack and stores it under a new registry reference.
  const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_settop(L, 0);
  lua_Integer sum = 0;
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_pushinteger(L, 1);
    lua_pushinteger(L, 2);
    // One result is asked for and popped after reading, so the stack stays at the same height on
    // every iteration.
    lua_pcall(L, 2, 1, 0);
    sum += lua_tointeger(L, -1);
    lua_pop(L, 1);
  }
  benchmark::DoNotOptimize(sum);
  luaL_unref(L, LUA_REGISTRYINDEX, ref);
}
BENCHMARK(BM_BarePcallTwoArgs);

}  // namespace
