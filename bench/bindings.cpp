// A bound setter called from a Lua loop: the toolkit's binding against a
// bare lua_CFunction that checks its receiver the same way (metatable
// identity, up the class chain), reads the same two numbers and makes the
// same call. Also the toolkit's call on an object of a derived class (the
// method found through the base, the receiver accepted as a subclass), and
// the heap allocations per call. Then four ktui calls, 1M each, against bare
// functions with the same conversions and call: a getter, a table-taking
// setter, an overloaded setter and an object-returning getter.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <lua.hpp>
#include <map>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "foundation/Ref.h"
#include "scripting/lua-bindings/classes/lua_kite_Ref.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/ui/lua_kite_ui_manual.h"
#include "ui/Layout.h"
#include "ui/LayoutParameter.h"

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

// The receiver when its metatable is upvalue 1 or below it, else null.
void* bareSelf(lua_State* L) {
  void* self = nullptr;
  const int top = lua_gettop(L);
  if (lua_type(L, 1) == LUA_TUSERDATA && lua_getmetatable(L, 1)) {
    while (!lua_rawequal(L, -1, lua_upvalueindex(1))) {
      if (!lua_getmetatable(L, -1)) {
        lua_pop(L, 1);
        break;
      }
      lua_remove(L, -2);
    }
    if (lua_gettop(L) > top && lua_rawequal(L, -1, lua_upvalueindex(1))) {
      lua_pop(L, 1);
      self = *static_cast<void**>(lua_touserdata(L, 1));
    }
  }
  return self;
}

// Upvalue 1: the class's metatable.
int bareSetPosition(lua_State* L) {
  void* self = bareSelf(L);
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

// ---- ktui calls ----

template <class T>
T* bareUiSelf(lua_State* L, int argc) {
  void* self = bareSelf(L);
  if (!self) luaL_error(L, "invalid 'self'");
  if (lua_gettop(L) - 1 != argc) luaL_error(L, "wrong number of arguments");
  return static_cast<T*>(static_cast<kite::Ref*>(self));
}

int bareIsEnabled(lua_State* L) {
  tolua_pushboolean(L, bareUiSelf<kite::ui::Widget>(L, 0)->isEnabled());
  return 1;
}

int bareSetPositionPercent(lua_State* L) {
  auto* w = bareUiSelf<kite::ui::Widget>(L, 1);
  kite::Vec2 v;
  if (!kite::luaval_to_vec2(L, 2, &v, "ktui.Widget:setPositionPercent")) return luaL_error(L, "invalid arguments");
  w->setPositionPercent(v);
  lua_settop(L, 1);
  return 1;
}

int bareSetBackGroundColor(lua_State* L) {
  auto* layout = bareUiSelf<kite::ui::Layout>(L, 1);
  kite::Color3B c;
  if (!kite::luaval_to_color3b(L, 2, &c, "ktui.Layout:setBackGroundColor")) return luaL_error(L, "invalid arguments");
  layout->setBackGroundColor(c);
  lua_settop(L, 1);
  return 1;
}

int bareGetLayoutParameter(lua_State* L) {
  kite::luaPushObject(L, bareUiSelf<kite::ui::Widget>(L, 0)->getLayoutParameter(), typeid(kite::ui::LayoutParameter));
  return 1;
}

// One ktui call, its bare twin (entered in the class table under bareName)
// and the Lua expression that calls either (NAME stands for the method).
struct UiBenchCase {
  const char* luaType;
  const char* method;
  const char* bareName;
  lua_CFunction bare;
  const char* call;  // "w:NAME()"
};

const UiBenchCase kUiBenchCases[] = {
    {"ktui.Widget", "isEnabled", "bareIsEnabled", bareIsEnabled, "w:NAME()"},
    {"ktui.Widget", "setPositionPercent", "bareSetPositionPercent", bareSetPositionPercent, "w:NAME({x = 0.5, y = i})"},
    {"ktui.Layout", "setBackGroundColor", "bareSetBackGroundColor", bareSetBackGroundColor, "w:NAME(c)"},
    {"ktui.Widget", "getLayoutParameter", "bareGetLayoutParameter", bareGetLayoutParameter, "w:NAME()"},
};

// The ui module once, the bare twins in their class tables; w: a layout
// (a widget too) holding a layout parameter, c: a colour table.
lua_State* uiBenchState() {
  static lua_State* L = nullptr;
  if (L) return L;
  kite::LuaStack* stack = kite::LuaEngine::getInstance()->getStack();
  L = stack->getState();
  register_ui_moudle(L);
  for (const UiBenchCase& c : kUiBenchCases) {
    luaL_getmetatable(L, c.luaType);
    lua_pushstring(L, c.bareName);
    lua_pushvalue(L, -2);
    lua_pushcclosure(L, c.bare, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
  }
  auto* layout = kite::ui::Layout::create();
  layout->retain();
  layout->setLayoutParameter(kite::ui::LinearLayoutParameter::create());
  stack->pushObject(layout, "ktui.Layout");
  lua_setglobal(L, "w");
  luaL_dostring(L, "c = {r = 10, g = 20, b = 30}");
  lua_settop(L, 0);
  return L;
}

void runUiLoop(benchmark::State& state, const UiBenchCase& c, bool bare) {
  lua_State* L = uiBenchState();
  std::string call = c.call;
  call.replace(call.find("NAME"), 4, bare ? c.bareName : c.method);
  const std::string code =
      std::string("return function() for i = 1, ") + std::to_string(CALLS) + " do " + call + " end end";
  luaL_dostring(L, code.c_str());
  const int loop = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
    if (lua_pcall(L, 0, 0, 0) != 0) {
      state.SkipWithError(lua_tostring(L, -1));
      lua_pop(L, 1);
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * CALLS);
  luaL_unref(L, LUA_REGISTRYINDEX, loop);
}

// 1,000 loops of 1,000 calls: 1M calls per case.
constexpr int UI_LOOPS = 1000;

void registerUiBenchmarks() {
  for (const UiBenchCase& c : kUiBenchCases) {
    for (bool bare : {true, false}) {
      const std::string name = std::string(bare ? "BM_UiBare/" : "BM_UiToolkit/") + c.method;
      benchmark::RegisterBenchmark(name.c_str(), [&c, bare](benchmark::State& s) { runUiLoop(s, c, bare); })
          ->Iterations(UI_LOOPS)
          ->Unit(benchmark::kMicrosecond);
    }
  }
}

// The console report plus each toolkit time as a multiple of its bare twin's
// (run with --benchmark_repetitions=N on a busy machine).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      std::string name = run.benchmark_name();
      name = name.substr(0, name.find("/iterations:"));
      // The fastest repetition: the one least disturbed by other work.
      const double ns = run.GetAdjustedCPUTime() * 1000.0 / CALLS;  // reported in microseconds
      double& slot = _best[name];
      if (slot == 0 || ns < slot) slot = ns;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    ratio("setPosition", "BM_BareSetPosition", "BM_ToolkitSetPosition");
    ratio("setPosition on a derived object", "BM_BareSetPosition", "BM_ToolkitSetPositionDerived");
    for (const UiBenchCase& c : kUiBenchCases)
      ratio(c.method, std::string("BM_UiBare/") + c.method, std::string("BM_UiToolkit/") + c.method);
  }

 private:
  void ratio(const std::string& what, const std::string& bare, const std::string& toolkit) {
    const double b = _best[bare], k = _best[toolkit];
    if (b <= 0 || k <= 0) return;
    std::printf("%s: bare %.1f ns, toolkit %.1f ns per call, toolkit / bare %.2fx (target <= 1.5x)\n", what.c_str(), b,
                k, k / b);
  }
  std::map<std::string, double> _best;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  registerUiBenchmarks();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
