// A bound setter called from a Lua loop: the toolkit's binding against a
// bare lua_CFunction that checks its receiver the same way (metatable
// identity, up the class chain), reads the same two numbers and makes the
// same call. Also the toolkit's call on an object of a derived class (the
// method found through the base, the receiver accepted as a subclass), and
// the heap allocations per call.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <lua.hpp>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "foundation/Ref.h"
#include "scripting/lua-bindings/classes/lua_kite_Ref.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"

namespace {

struct BenchNode : kite::Ref {
  float x = 0, y = 0;
  void setPosition(float px, float py) {
    x = px;
    y = py;
  }
};
struct BenchSprite : BenchNode {};

const kite::LuaClass& benchNodeClass() {
  static const kite::LuaClass table = kite::LuaClassBuilder<BenchNode>("BenchNode", &kite::luaClassRef())
                                          .member("setPosition", &BenchNode::setPosition)
                                          .build();
  return table;
}
const kite::LuaClass& benchSpriteClass() {
  static const kite::LuaClass table =
      kite::LuaClassBuilder<BenchSprite>("BenchSprite", &benchNodeClass()).build();
  return table;
}

// Upvalue 1: the class's metatable.
int bareSetPosition(lua_State* L) {
  void* self = nullptr;
  if (lua_type(L, 1) == LUA_TUSERDATA && lua_getmetatable(L, 1)) {
    while (!lua_rawequal(L, -1, lua_upvalueindex(1))) {
      if (!lua_getmetatable(L, -1)) {
        lua_pop(L, 1);
        break;
      }
      lua_remove(L, -2);
    }
    if (lua_gettop(L) > 0 && lua_rawequal(L, -1, lua_upvalueindex(1))) {
      lua_pop(L, 1);
      self = *static_cast<void**>(lua_touserdata(L, 1));
    }
  }
  if (!self) return luaL_error(L, "invalid 'self'");
  const int argc = lua_gettop(L) - 1;
  if (argc != 2) return luaL_error(L, "wrong number of arguments");
  double x = 0, y = 0;
  bool ok = kite::luaval_to_number(L, 2, &x, "kt.BenchNode:setPosition");
  ok = kite::luaval_to_number(L, 3, &y, "kt.BenchNode:setPosition") && ok;
  if (!ok) return luaL_error(L, "invalid arguments");
  static_cast<BenchNode*>(static_cast<kite::Ref*>(self))->setPosition(static_cast<float>(x), static_cast<float>(y));
  lua_settop(L, 1);
  return 1;
}

constexpr int CALLS = 1000;

lua_State* stateWith(BenchNode* node, const char* type) {
  kite::LuaStack* stack = kite::LuaEngine::getInstance()->getStack();
  lua_State* L = stack->getState();
  kite::luaBeginModuleKt(L);
  kite::luaRegisterClass(L, benchSpriteClass());
  tolua_beginmodule(L, "BenchNode");
  lua_pushstring(L, "bareSetPosition");
  luaL_getmetatable(L, "kt.BenchNode");
  lua_pushcclosure(L, bareSetPosition, 1);
  lua_rawset(L, -3);
  tolua_endmodule(L);
  kite::luaEndModuleKt(L);
  lua_settop(L, 0);
  stack->pushObject(node, type);
  lua_setglobal(L, "obj");
  return L;
}

void runLoop(benchmark::State& state, BenchNode* node, const char* type, const char* method) {
  lua_State* L = stateWith(node, type);
  const std::string code = std::string("return function() for i = 1, ") + std::to_string(CALLS) +
                           " do obj:" + method + "(i, i) end end";
  luaL_dostring(L, code.c_str());
  const int loop = luaL_ref(L, LUA_REGISTRYINDEX);
  // Bytes the Lua heap grows by over a warm loop with the collector stopped.
  lua_gc(L, LUA_GCSTOP, 0);
  lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
  lua_pcall(L, 0, 0, 0);
  const double heapWarm = lua_gc(L, LUA_GCCOUNT, 0) * 1024.0 + lua_gc(L, LUA_GCCOUNTB, 0);
  lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
  lua_pcall(L, 0, 0, 0);
  const double heapAfter = lua_gc(L, LUA_GCCOUNT, 0) * 1024.0 + lua_gc(L, LUA_GCCOUNTB, 0);
  lua_gc(L, LUA_GCRESTART, 0);
  state.counters["lua bytes/call"] = (heapAfter - heapWarm) / CALLS;
  long allocations = 0;
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
    const long before = kite::bench::g_allocations.load(std::memory_order_relaxed);
    if (lua_pcall(L, 0, 0, 0) != 0) {
      state.SkipWithError(lua_tostring(L, -1));
      break;
    }
    allocations += kite::bench::g_allocations.load(std::memory_order_relaxed) - before;
  }
  benchmark::DoNotOptimize(node->x);
  state.SetItemsProcessed(state.iterations() * CALLS);
  state.counters["allocs/call"] =
      state.iterations() ? static_cast<double>(allocations) / (static_cast<double>(state.iterations()) * CALLS) : 0;
  luaL_unref(L, LUA_REGISTRYINDEX, loop);
  lua_pushnil(L);
  lua_setglobal(L, "obj");
  toluafix_remove_ktobject_by_refid(L, node->_luaID);
  node->_luaID = 0;
}

void BM_BareSetPosition(benchmark::State& state) {
  BenchNode node;
  runLoop(state, &node, "kt.BenchNode", "bareSetPosition");
}
BENCHMARK(BM_BareSetPosition)->Unit(benchmark::kMicrosecond);

void BM_ToolkitSetPosition(benchmark::State& state) {
  BenchNode node;
  runLoop(state, &node, "kt.BenchNode", "setPosition");
}
BENCHMARK(BM_ToolkitSetPosition)->Unit(benchmark::kMicrosecond);

// A derived object: the method is the base's, the receiver a subclass.
void BM_ToolkitSetPositionDerived(benchmark::State& state) {
  BenchSprite sprite;
  runLoop(state, &sprite, "kt.BenchSprite", "setPosition");
}
BENCHMARK(BM_ToolkitSetPositionDerived)->Unit(benchmark::kMicrosecond);

// The console report plus each toolkit time as a multiple of the bare one
// (run with --benchmark_repetitions=N on a busy machine).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string name = run.benchmark_name();
      if (run.run_type != Run::RT_Iteration) continue;
      // The fastest repetition: the one least disturbed by other work.
      const double ns = run.GetAdjustedCPUTime() * 1000.0 / CALLS;  // reported in microseconds
      double& slot = name.find("Bare") != std::string::npos      ? _bare
                     : name.find("Derived") != std::string::npos ? _derived
                                                                 : _toolkit;
      if (slot == 0 || ns < slot) slot = ns;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (_bare <= 0) return;
    std::printf("ns per call: bare %.1f, toolkit %.1f, toolkit on a derived object %.1f\n", _bare, _toolkit,
                _derived);
    std::printf("toolkit / bare: %.2fx, derived / bare: %.2fx (target <= 1.5x)\n", _toolkit / _bare,
                _derived / _bare);
  }

 private:
  double _bare = 0;
  double _toolkit = 0;
  double _derived = 0;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
