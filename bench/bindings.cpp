// A bound setter called from a Lua loop: the toolkit's binding against a
// bare lua_CFunction that reads the same two numbers and makes the same call.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <lua.hpp>
#include <string>
#include <vector>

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

const kite::LuaClass& benchNodeClass() {
  static const kite::LuaClass table = kite::LuaClassBuilder<BenchNode>("BenchNode", &kite::luaClassRef())
                                          .member("setPosition", &BenchNode::setPosition)
                                          .build();
  return table;
}

int bareSetPosition(lua_State* L) {
  auto* self = static_cast<BenchNode*>(static_cast<kite::Ref*>(tolua_tousertype(L, 1, nullptr)));
  const int argc = lua_gettop(L) - 1;
  if (argc != 2) return luaL_error(L, "wrong number of arguments");
  double x = 0, y = 0;
  bool ok = kite::luaval_to_number(L, 2, &x, "kt.BenchNode:setPosition");
  ok = kite::luaval_to_number(L, 3, &y, "kt.BenchNode:setPosition") && ok;
  if (!ok) return luaL_error(L, "invalid arguments");
  self->setPosition(static_cast<float>(x), static_cast<float>(y));
  lua_settop(L, 1);
  return 1;
}

constexpr int CALLS = 1000;

lua_State* stateWithNode(BenchNode* node) {
  kite::LuaStack* stack = kite::LuaEngine::getInstance()->getStack();
  lua_State* L = stack->getState();
  kite::luaBeginModuleKt(L);
  kite::luaRegisterClass(L, benchNodeClass());
  kite::luaEndModuleKt(L);
  luaL_getmetatable(L, "kt.BenchNode");
  lua_pushstring(L, "bareSetPosition");
  lua_pushcfunction(L, bareSetPosition);
  lua_rawset(L, -3);
  lua_settop(L, 0);
  stack->pushObject(node, "kt.BenchNode");
  lua_setglobal(L, "obj");
  return L;
}

void runLoop(benchmark::State& state, const char* method) {
  BenchNode node;
  lua_State* L = stateWithNode(&node);
  const std::string code = std::string("return function() for i = 1, ") + std::to_string(CALLS) +
                           " do obj:" + method + "(i, i) end end";
  luaL_dostring(L, code.c_str());
  const int loop = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
    if (lua_pcall(L, 0, 0, 0) != 0) {
      state.SkipWithError(lua_tostring(L, -1));
      break;
    }
  }
  benchmark::DoNotOptimize(node.x);
  state.SetItemsProcessed(state.iterations() * CALLS);
  luaL_unref(L, LUA_REGISTRYINDEX, loop);
  lua_pushnil(L);
  lua_setglobal(L, "obj");
  toluafix_remove_ktobject_by_refid(L, node._luaID);
  node._luaID = 0;
}

void BM_BareSetPosition(benchmark::State& state) {
  runLoop(state, "bareSetPosition");
}
BENCHMARK(BM_BareSetPosition)->Unit(benchmark::kMicrosecond);

void BM_ToolkitSetPosition(benchmark::State& state) { runLoop(state, "setPosition"); }
BENCHMARK(BM_ToolkitSetPosition)->Unit(benchmark::kMicrosecond);

// The console report plus the toolkit's time as a multiple of the bare one.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string name = run.benchmark_name();
      if (name.find("Bare") != std::string::npos) _bare = run.GetAdjustedCPUTime();
      if (name.find("Toolkit") != std::string::npos) _toolkit = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (_bare > 0 && _toolkit > 0) std::printf("toolkit / bare: %.2fx (target <= 1.5x)\n", _toolkit / _bare);
  }

 private:
  double _bare = 0;
  double _toolkit = 0;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
