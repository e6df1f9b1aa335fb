// A bound setter called from a Lua loop: the toolkit's binding against a
// bare lua_CFunction that checks its receiver the same way (metatable
// identity, up the class chain), reads the same two numbers and makes the
// same call, and that function under the hand-written entries' guard
// (which holds the receiver over the call). Also the toolkit's call on an
// object of a derived class (the method found through the base, the
// receiver accepted as a subclass), and
// the heap allocations per call. Then four ktui calls, 1M each, against bare
// functions with the same conversions and call: a getter, a table-taking
// setter, an overloaded setter and an object-returning getter, and a
// physics shape's setDensity, and kt.AABB:new() with a field read (1,000
// values, then a full collection) against a bare userdata with the same
// collector, and a terrain's getHeight(x, z). A ray cast through 100 shapes with a Lua
// callback per hit against a bare lua_pcall per hit (with no values, and
// with the values a hit hands the callback), and a step of 1,000
// resting contacts with and without a kind-54 Lua handler per contact.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <lua.hpp>
#include <map>
#include <string>
#include <vector>

#include "3d/Terrain.h"
#include "AllocationCounter.h"
#include "foundation/Ref.h"
#include "foundation/ScriptSupport.h"
#include "nodes/AABB.h"
#include "physics/PhysicsShape.h"
#include "scripting/lua-bindings/classes/lua_kite_Ref.h"
#include "scripting/lua-bindings/manual/3d/lua_kite_3d_manual.h"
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
  lua_pushstring(L, "guardedSetPosition");
  luaL_getmetatable(L, "kt.BenchNode");
  lua_pushcclosure(L, kite::luaGuarded<bareSetPosition>, 1);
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

// The bare function as a hand-written entry: the receiver held over the call.
void BM_GuardedSetPosition(benchmark::State& state) {
  BenchNode node;
  runLoop(state, &node, "kt.BenchNode", "guardedSetPosition");
}
BENCHMARK(BM_GuardedSetPosition)->Unit(benchmark::kMicrosecond);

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

int bareSetDensity(lua_State* L) {
  auto* shape = bareUiSelf<kite::PhysicsShape>(L, 1);
  double density = 0;
  if (!kite::luaval_to_number(L, 2, &density, "kt.PhysicsShape:setDensity")) return luaL_error(L, "invalid arguments");
  shape->setDensity(static_cast<float>(density));
  lua_settop(L, 1);
  return 1;
}

// A box owned by Lua under the class's own collector, as kt.AABB:new() makes.
int bareNewAABB(lua_State* L) {
  tolua_pushusertype(L, new kite::AABB(), "kt.AABB");
  tolua_register_gc(L, lua_gettop(L));
  return 1;
}

int bareGetHeight(lua_State* L) {
  auto* terrain = bareUiSelf<kite::Terrain>(L, 2);
  double x = 0, z = 0;
  if (!kite::luaval_to_number(L, 2, &x) || !kite::luaval_to_number(L, 3, &z)) return luaL_error(L, "invalid arguments");
  lua_pushnumber(L, terrain->getHeight(static_cast<float>(x), static_cast<float>(z)));
  return 1;
}

// One bound call, its bare twin (entered in the class table under bareName)
// and the Lua expression that calls either (NAME stands for the method);
// after runs once behind each loop.
struct UiBenchCase {
  const char* luaType;
  const char* method;
  const char* bareName;
  lua_CFunction bare;
  const char* call;  // "w:NAME()"
  const char* after = "";
};

const UiBenchCase kUiBenchCases[] = {
    {"ktui.Widget", "isEnabled", "bareIsEnabled", bareIsEnabled, "w:NAME()"},
    {"ktui.Widget", "setPositionPercent", "bareSetPositionPercent", bareSetPositionPercent, "w:NAME({x = 0.5, y = i})"},
    {"ktui.Layout", "setBackGroundColor", "bareSetBackGroundColor", bareSetBackGroundColor, "w:NAME(c)"},
    {"ktui.Widget", "getLayoutParameter", "bareGetLayoutParameter", bareGetLayoutParameter, "w:NAME()"},
    {"kt.PhysicsShape", "setDensity", "bareSetDensity", bareSetDensity, "shape:NAME(i)"},
    {"kt.AABB", "new", "bareNewAABB", bareNewAABB, "local b = kt.AABB:NAME() local m = b._min", "collectgarbage()"},
    {"kt.Terrain", "getHeight", "bareGetHeight", bareGetHeight, "terrain:NAME(i % 3, 1)"},
};

// The ui module once, the bare twins in their class tables; w: a layout
// (a widget too) holding a layout parameter, c: a colour table, shape: a
// circle shape kept by the registry.
lua_State* uiBenchState() {
  static lua_State* L = nullptr;
  if (L) return L;
  kite::LuaStack* stack = kite::LuaEngine::getInstance()->getStack();
  L = stack->getState();
  register_ui_moudle(L);
  register_kite3d_module(L);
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
  luaL_dostring(L, "c = {r = 10, g = 20, b = 30} shape = kt.PhysicsShapeCircle:create(1) shape:retain()");
  // A terrain over the game's 32 x 32 ship image (no GL context: its
  // textures stay empty, its heights are there).
  const std::string source = __FILE__;
  const std::string map = source.substr(0, source.rfind('/')) + "/../game/res/ship.png";
  luaL_dostring(L, ("terrain = kt.Terrain:create({_heightMapSrc = '" + map + "'}) terrain:retain()").c_str());
  lua_settop(L, 0);
  return L;
}

void runUiLoop(benchmark::State& state, const UiBenchCase& c, bool bare) {
  lua_State* L = uiBenchState();
  std::string call = c.call;
  call.replace(call.find("NAME"), 4, bare ? c.bareName : c.method);
  const std::string code =
      std::string("return function() for i = 1, ") + std::to_string(CALLS) + " do " + call + " end " + c.after + " end";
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

// ---- physics queries and contact handlers from Lua ----

// count boxes in a row on a static floor of a physics scene kept in
// BINDINGS_SCENE, world in BINDINGS_WORLD, settled by 120 steps; with
// presolve, every shape asks for contact events and a kind-54 handler
// counts the pre-solves in BINDINGS_PRESOLVES.
lua_State* physicsBenchState(int count, bool gravity, bool presolve) {
  lua_State* L = uiBenchState();
  // Query and contact handlers run on the installed script engine's stack.
  kite::ScriptEngineManager::getInstance()->setScriptEngine(kite::LuaEngine::getInstance());
  const std::string code = "local count, gravity, presolve = " + std::to_string(count) + ", " +
                           (gravity ? "true" : "false") + ", " + (presolve ? "true" : "false") + R"(
    if BINDINGS_LISTENER then BINDINGS_SCENE:getEventDispatcher():removeEventListener(BINDINGS_LISTENER) end
    if BINDINGS_SCENE then BINDINGS_SCENE:release() end
    BINDINGS_LISTENER = nil
    local scene = kt.Scene:createWithPhysics()
    scene:retain()
    local world = scene:getPhysicsWorld()
    world:setAutoStep(false)
    if not gravity then world:setGravity({x = 0, y = 0}) end
    local width = count * 6 + 20
    local floor = kt.Node:create()
    floor:setPosition(width / 2, 5)
    local floorBody = kt.PhysicsBody:createBox({width = width, height = 10})
    floorBody:setDynamic(false)
    floor:setPhysicsBody(floorBody)
    scene:addChild(floor)
    for i = 0, count - 1 do
      local node = kt.Node:create()
      node:setPosition(12 + i * 6, 12)
      local body = kt.PhysicsBody:createBox({width = 4, height = 4})
      if presolve then body:setContactTestBitmask(-1) end
      node:setPhysicsBody(body)
      scene:addChild(node)
    end
    BINDINGS_PRESOLVES = 0
    if presolve then
      floorBody:setContactTestBitmask(-1)
      local listener = kt.EventListenerPhysicsContact:create()
      listener:registerScriptHandler(function() return true end, 53)
      listener:registerScriptHandler(function() BINDINGS_PRESOLVES = BINDINGS_PRESOLVES + 1 return true end, 54)
      scene:getEventDispatcher():setEnabled(true)
      scene:getEventDispatcher():addEventListenerWithFixedPriority(listener, 1)
      BINDINGS_LISTENER = listener
    end
    for i = 1, 121 do world:step(1 / 60) end
    BINDINGS_SCENE, BINDINGS_WORLD = scene, world
  )";
  if (luaL_dostring(L, code.c_str()) != 0) {
    std::fprintf(stderr, "physics bench set-up: %s\n", lua_tostring(L, -1));
    lua_settop(L, 0);
    return nullptr;
  }
  return L;
}

// Runs the function the code returns once per iteration.
bool runLuaFunction(benchmark::State& state, lua_State* L, const char* code) {
  if (!L || luaL_dostring(L, code) != 0) {
    state.SkipWithError(L ? lua_tostring(L, -1) : "no state");
    if (L) lua_settop(L, 0);
    return false;
  }
  const int fn = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
    if (lua_pcall(L, 0, 0, 0) != 0) {
      state.SkipWithError(lua_tostring(L, -1));
      lua_pop(L, 1);
      break;
    }
  }
  luaL_unref(L, LUA_REGISTRYINDEX, fn);
  return true;
}

double luaGlobalNumber(lua_State* L, const char* name) {
  lua_getglobal(L, name);
  const double v = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return v;
}

// A ray through 100 boxes with a Lua callback that goes on (time per hit),
// against the same Lua function called by lua_pcall 100 times.
void BM_LuaRayCast(benchmark::State& state) {
  lua_State* L = physicsBenchState(100, false, false);
  if (!runLuaFunction(state, L, R"(
        BINDINGS_HITS = 0
        local function hit() BINDINGS_HITS = BINDINGS_HITS + 1 return true end
        local world, a, b = BINDINGS_WORLD, {x = 0, y = 12}, {x = 700, y = 12}
        return function() world:rayCast(hit, a, b) end)"))
    return;
  const double hits = luaGlobalNumber(L, "BINDINGS_HITS") / double(state.iterations());
  state.counters["hits/cast"] = hits;
  state.counters["hit"] = benchmark::Counter(hits, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LuaRayCast)->Unit(benchmark::kMicrosecond);

void BM_LuaBarePcall(benchmark::State& state) {
  lua_State* L = uiBenchState();
  luaL_dostring(L, "local n = 0 return function(info) n = n + 1 return true end");
  const int fn = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
      lua_newtable(L);
      lua_pcall(L, 1, 1, 0);
      lua_pop(L, 1);
    }
  }
  luaL_unref(L, LUA_REGISTRYINDEX, fn);
  state.counters["hit"] = benchmark::Counter(100, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LuaBarePcall)->Unit(benchmark::kMicrosecond);

// The same callback per hit handed what a hit hands it — the world and a
// table of the shape, four points and the fraction — built with the bare
// API from values made once: the floor under the binding's own per-hit work.
void BM_LuaBarePcallWithHit(benchmark::State& state) {
  lua_State* L = physicsBenchState(100, false, false);
  if (!L || luaL_dostring(L, R"(
        BINDINGS_SHAPE = BINDINGS_WORLD:getShape({x = 12, y = 12})
        local n = 0
        return function(world, info) n = n + 1 return true end)") != 0) {
    state.SkipWithError(L ? lua_tostring(L, -1) : "no state");
    return;
  }
  const int fn = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_getglobal(L, "BINDINGS_WORLD");
  const int world = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_getglobal(L, "BINDINGS_SHAPE");
  const int shape = luaL_ref(L, LUA_REGISTRYINDEX);
  const auto point = [L](const char* key, double x, double y) {
    lua_pushstring(L, key);
    lua_createtable(L, 0, 2);
    lua_pushstring(L, "x");
    lua_pushnumber(L, x);
    lua_rawset(L, -3);
    lua_pushstring(L, "y");
    lua_pushnumber(L, y);
    lua_rawset(L, -3);
    lua_rawset(L, -3);
  };
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
      lua_rawgeti(L, LUA_REGISTRYINDEX, world);
      lua_createtable(L, 0, 6);
      lua_pushstring(L, "shape");
      lua_rawgeti(L, LUA_REGISTRYINDEX, shape);
      lua_rawset(L, -3);
      point("start", 0, 12);
      point("ended", 700, 12);
      point("contact", 10 + i * 6, 12);
      point("normal", -1, 0);
      lua_pushstring(L, "fraction");
      lua_pushnumber(L, i / 100.0);
      lua_rawset(L, -3);
      lua_pcall(L, 2, 1, 0);
      lua_pop(L, 1);
    }
  }
  for (int ref : {fn, world, shape}) luaL_unref(L, LUA_REGISTRYINDEX, ref);
  state.counters["hit"] = benchmark::Counter(100, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LuaBarePcallWithHit)->Unit(benchmark::kMicrosecond);

// One step of 1,000 resting contacts (range 0) with and without a kind-54
// Lua handler (range 1); time per contact.
void BM_LuaPreSolve(benchmark::State& state) {
  const int count = int(state.range(0));
  lua_State* L = physicsBenchState(count, true, state.range(1) != 0);
  if (L) luaL_dostring(L, "BINDINGS_PRESOLVES = 0");
  if (!runLuaFunction(state, L, "local world = BINDINGS_WORLD return function() world:step(1 / 60) end")) return;
  state.counters["presolve/step"] = luaGlobalNumber(L, "BINDINGS_PRESOLVES") / double(state.iterations());
  state.counters["contact"] =
      benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LuaPreSolve)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMicrosecond);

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
      const double ns = run.GetAdjustedCPUTime() * 1000.0;  // per iteration; reported in microseconds
      double& slot = _best[name];
      if (slot == 0 || ns < slot) slot = ns;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    ratio("setPosition", "BM_BareSetPosition", "BM_ToolkitSetPosition");
    ratio("setPosition on a derived object", "BM_BareSetPosition", "BM_ToolkitSetPositionDerived");
    // What the hold costs a hand-written call: measured, no target.
    ratio("setPosition as a hand-written entry, its receiver held", "BM_BareSetPosition", "BM_GuardedSetPosition",
          nullptr);
    for (const UiBenchCase& c : kUiBenchCases)
      ratio(c.method, std::string("BM_UiBare/") + c.method, std::string("BM_UiToolkit/") + c.method);
    // Per hit of 100: the cast's time over the twin's (both per 100 calls).
    ratio("rayCast per hit, against a bare call handed the same values", "BM_LuaBarePcallWithHit", "BM_LuaRayCast",
          "2x", 100);
  }

 private:
  // Iterations of `calls` calls each.
  void ratio(const std::string& what, const std::string& bare, const std::string& toolkit,
             const char* target = "1.5x", int calls = CALLS) {
    const double b = _best[bare] / calls, k = _best[toolkit] / calls;
    if (b <= 0 || k <= 0) return;
    std::printf("%s: bare %.1f ns, toolkit %.1f ns per call, toolkit / bare %.2fx", what.c_str(), b, k, k / b);
    if (target) std::printf(" (target <= %s)", target);
    std::printf("\n");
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
