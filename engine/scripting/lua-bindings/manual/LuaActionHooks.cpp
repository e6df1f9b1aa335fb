// Hand-written action, scheduler, file and batch-node entries: CallFunc
// with a Lua function and data, sequences and spawns from argument lists
// or tables, spline and Bezier actions from point tables, the camera
// action's reverse, scheduled script functions, the user defaults'
// instance, file text, and a batch node's descendants.
#include <memory>
#include <vector>

#include "actions/ActionCamera.h"
#include "actions/ActionCatmullRom.h"
#include "actions/ActionGrid.h"
#include "actions/ActionInterval.h"
#include "actions/ActionTransform.h"
#include "foundation/FileUtils.h"
#include "foundation/LegacyString.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefault.h"
#include "nodes/Sprite.h"
#include "nodes/SpriteBatchNode.h"
#include "scripting/lua-bindings/manual/LuaCallFunc.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaHookSupport.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/lua_kite_manual.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace kite {

namespace {

// ---- kt.Scheduler ----

// lua-form kt.Scheduler:scheduleScriptFunc (function (dt), number interval, boolean paused) → integer entry id
int scheduleScriptFunc(lua_State* L) {
  auto* scheduler = luaHookSelf<Scheduler>(L, "kt.Scheduler", "tolua_kite_Scheduler_scheduleScriptFunc");
  const int argc = luaMethodArgCount(L);
  if (argc != 3) return luaWrongCount(L, KT_LUA_COUNT_NL, "kt.Scheduler:scheduleScriptFunc", argc, 3);
  const int handler = toluafix_ref_function(L, 2, 0);
  const auto interval = static_cast<float>(tolua_tonumber(L, 3, 0));
  const bool paused = tolua_toboolean(L, 4, 0) != 0;
  lua_pushnumber(L, scheduler->scheduleScriptFunc(static_cast<unsigned int>(handler), interval, paused));
  return 1;
}

// lua-form kt.Scheduler:unscheduleScriptEntry (integer entry id from scheduleScriptFunc)
int unscheduleScriptEntry(lua_State* L) {
  auto* scheduler = luaHookSelf<Scheduler>(L, "kt.Scheduler", "tolua_kite_Scheduler_unscheduleScriptEntry");
  const int argc = luaMethodArgCount(L);
  if (argc != 1) return luaWrongCount(L, KT_LUA_COUNT_NL, "kt.Scheduler:unscheduleScriptEntry", argc, 1);
  scheduler->unscheduleScriptEntry(luaval_number_to_uint32(L, 2));
  return 0;
}

// ---- kt.CallFunc ----

// The data value of one CallFunc:create, shared by the action and its
// copies: released once, at the first run of any of them, or when the last
// of them goes without having run.
struct CallFuncData {
  lua_State* L = nullptr;
  int ref = LUA_NOREF;

  bool pending() const { return ref != LUA_NOREF; }
  void release() {
    if (!pending()) return;
    // The Lua state may be gone already when an action outlives it; no
    // engine is made for the release.
    auto* engine = ScriptEngineManager::hasInstance()
                       ? dynamic_cast<LuaEngine*>(ScriptEngineManager::getInstance()->getScriptEngine())
                       : nullptr;
    if (engine && engine->getStack() && engine->getStack()->getState() == L) luaL_unref(L, LUA_REGISTRYINDEX, ref);
    ref = LUA_NOREF;
  }
  ~CallFuncData() { release(); }
};

// Runs the Lua function of the action that executes (a copy has its own
// handler id naming the same function). The stack is left as it was, so an
// execute called from Lua keeps its own frame.
void runCallFunc(const std::shared_ptr<CallFuncData>& data, void* action, Node* target) {
  const int handler = ScriptHandlerMgr::getInstance()->getObjectHandler(action, ScriptHandlerMgr::HandlerType::CALLFUNC);
  if (!handler) return;
  LuaStack* stack = LuaEngine::getInstance()->getStack();
  lua_State* L = stack->getState();
  if (target) stack->pushObject(target, "kt.Node");
  else stack->pushNil();
  int numArgs = 1;
  if (data && data->pending()) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, data->ref);
    if (lua_istable(L, -1)) numArgs = 2;
    else lua_pop(L, 1);
  }
  luaCallHandlerInPlace(stack, handler, numArgs);
  if (data) data->release();
}

// lua-form kt.CallFunc:create (function (node)) → kt.CallFunc · (function (node, table), table) → kt.CallFunc
int callFuncCreate(lua_State* L) {
  const int argc = luaMethodArgCount(L);
  if (argc != 1 && argc != 2) return luaWrongCount(L, KT_LUA_COUNT_NL, "kt.CallFunc:create", argc, 1);
  const int handler = toluafix_ref_function(L, 2, 0);
  std::shared_ptr<CallFuncData> data;
  if (argc == 2) {
    data = std::make_shared<CallFuncData>();
    // Released on the engine's state: L may be a coroutine of it.
    LuaStack* stack = luaStackFor(L);
    data->L = stack ? stack->getState() : L;
    lua_pushvalue(L, 3);
    data->ref = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  auto* action = LuaCallFunc::create([data](void* self, Node* target) { runCallFunc(data, self, target); });
  ScriptHandlerMgr::getInstance()->addObjectHandler(action, handler, ScriptHandlerMgr::HandlerType::CALLFUNC);
  object_to_luaval(L, "kt.CallFunc", static_cast<CallFunc*>(action));
  return 1;
}

// ---- kt.Sequence and kt.Spawn ----

// The actions of a table (one argument) or of every argument; nil and
// other non-objects are skipped. False when an object is no finite-time action.
bool collectActions(lua_State* L, Vector<FiniteTimeAction*>* actions) {
  const char* type = "kt.FiniteTimeAction";
  if (lua_gettop(L) == 2 && lua_istable(L, 2)) return luaval_to_ktvector(L, 2, actions);
  for (int i = 2; i <= lua_gettop(L); ++i) {
    if (!lua_isuserdata(L, i)) continue;
    auto* a = luaHookObject<FiniteTimeAction>(L, i, type);
    if (!a) return false;
    actions->pushBack(a);
  }
  return true;
}

template <class C>
int createFromActions(lua_State* L, const char* name, const char* function, const char* luaType) {
  const int argc = luaMethodArgCount(L);
  if (argc < 1) return luaWrongCount(L, KT_LUA_COUNT_NL, name, argc, 1);
  C* result = nullptr;
  bool ok = false;
  {
    Vector<FiniteTimeAction*> actions;
    ok = collectActions(L, &actions);
    if (ok) result = C::create(actions);
  }
  if (!ok) return luaInvalidArguments(L, function);
  object_to_luaval(L, luaType, result);
  return 1;
}

// lua-form kt.Sequence:create (kt.FiniteTimeAction, ...) → kt.Sequence · (array of kt.FiniteTimeAction) → kt.Sequence
int sequenceCreate(lua_State* L) {
  return createFromActions<Sequence>(L, "kt.Sequence:create", "tolua_kite_Sequence_create", "kt.Sequence");
}
// lua-form kt.Spawn:create (kt.FiniteTimeAction, ...) → kt.Spawn · (array of kt.FiniteTimeAction) → kt.Spawn
int spawnCreate(lua_State* L) {
  return createFromActions<Spawn>(L, "kt.Spawn:create", "tolua_kite_Spawn_create", "kt.Spawn");
}

// ---- spline and Bezier actions from point tables ----

// The duration (argument 2) and the points (argument 3); false when either
// does not convert.
bool readTimedPoints(lua_State* L, const char* name, double* duration, std::vector<Vec2>* points) {
  if (!luaval_to_number(L, 2, duration, name)) return false;
  Vec2* array = nullptr;
  int count = 0;
  if (!luaval_to_array_of_vec2(L, 3, &array, &count, name)) return false;
  points->assign(array, array + count);
  delete[] array;
  return true;
}

// Spline actions; a null engine result or no point raises the count error.
template <class C, int Args>
int createSpline(lua_State* L, const char* name, const char* luaType) {
  const int argc = luaMethodArgCount(L);
  if (argc != Args) return luaWrongCount(L, KT_LUA_COUNT_NL, name, argc, Args);
  double duration = 0, tension = 0;
  std::vector<Vec2> points;
  if (!readTimedPoints(L, name, &duration, &points)) return 0;
  if (Args == 3 && !luaval_to_number(L, 4, &tension, name)) return 0;
  C* action = nullptr;
  if (!points.empty()) {
    PointArray* array = PointArray::create(static_cast<long>(points.size()));
    if (!array) return 0;
    for (const Vec2& p : points) array->addControlPoint(p);
    if constexpr (Args == 3) action = C::create(static_cast<float>(duration), array, static_cast<float>(tension));
    else action = C::create(static_cast<float>(duration), array);
  }
  if (!action) return luaWrongCount(L, KT_LUA_COUNT_NL, name, argc, Args);
  object_to_luaval(L, luaType, action);
  return 1;
}

// lua-form kt.CardinalSplineBy:create (number duration, array of Vec2, number tension) → kt.CardinalSplineBy
int cardinalSplineByCreate(lua_State* L) {
  return createSpline<CardinalSplineBy, 3>(L, "kt.CardinalSplineBy:create", "kt.CardinalSplineBy");
}
// lua-form kt.CatmullRomBy:create (number duration, array of Vec2) → kt.CatmullRomBy
int catmullRomByCreate(lua_State* L) {
  return createSpline<CatmullRomBy, 2>(L, "kt.CatmullRomBy:create", "kt.CatmullRomBy");
}
// lua-form kt.CatmullRomTo:create (number duration, array of Vec2) → kt.CatmullRomTo
int catmullRomToCreate(lua_State* L) {
  return createSpline<CatmullRomTo, 2>(L, "kt.CatmullRomTo:create", "kt.CatmullRomTo");
}

template <class C>
int createBezier(lua_State* L, const char* name, const char* luaType) {
  const int argc = luaMethodArgCount(L);
  if (argc != 2) return luaWrongCount(L, KT_LUA_COUNT_NL, name, argc, 2);
  double duration = 0;
  std::vector<Vec2> points;
  if (!readTimedPoints(L, name, &duration, &points) || points.size() < 3) return 0;
  _ktBezierConfig config;
  config.controlPoint_1 = points[0];
  config.controlPoint_2 = points[1];
  config.endPosition = points[2];
  C* action = C::create(static_cast<float>(duration), config);
  if (!action) return luaWrongCount(L, KT_LUA_COUNT_NL, name, argc, 2);
  object_to_luaval(L, luaType, action);
  return 1;
}

// lua-form kt.BezierBy:create (number duration, {Vec2 control1, Vec2 control2, Vec2 end}) → kt.BezierBy
int bezierByCreate(lua_State* L) { return createBezier<BezierBy>(L, "kt.BezierBy:create", "kt.BezierBy"); }
// lua-form kt.BezierTo:create (number duration, {Vec2 control1, Vec2 control2, Vec2 end}) → kt.BezierTo
int bezierToCreate(lua_State* L) { return createBezier<BezierTo>(L, "kt.BezierTo:create", "kt.BezierTo"); }

// reverse pushed under the class's own type when the result is one; the
// time-reversing wrapper it returns otherwise has no Lua type of its own and
// goes as the interval action it is (under the class's type, the class's
// entries would run on an object of another class).
template <class A>
int reverseAs(lua_State* L, const char* type, const char* function, const char* entry) {
  auto* action = luaHookSelf<A>(L, type, function);
  const int argc = luaMethodArgCount(L);
  if (argc != 0) return luaWrongCount(L, KT_LUA_COUNT_SP, entry, argc, 0);
  ActionInterval* reversed = action->reverse();
  if (!reversed) {
    lua_pushnil(L);
    return 1;
  }
  const char* as = dynamic_cast<A*>(reversed) ? type : "kt.ActionInterval";
  toluafix_pushusertype_ktobject(L, static_cast<int>(reversed->_ID), &reversed->_luaID, reversed, as);
  return 1;
}
// lua-form kt.ActionCamera:reverse () → kt.ActionInterval
int actionCameraReverse(lua_State* L) {
  return reverseAs<ActionCamera>(L, "kt.ActionCamera", "tolua_kite_ActionCamera_reverse", "kt.ActionCamera:reverse");
}
// lua-form kt.GridAction:reverse () → kt.ActionInterval
int gridActionReverse(lua_State* L) {
  return reverseAs<GridAction>(L, "kt.GridAction", "tolua_kite_GridAction_reverse", "kt.GridAction:reverse");
}

// ---- kt.UserDefault and kt.FileUtils ----

// lua-form kt.UserDefault:getInstance () → kt.UserDefault
int userDefaultGetInstance(lua_State* L) {
  const int argc = luaMethodArgCount(L);
  if (argc != 0) return luaWrongCount(L, KT_LUA_COUNT_NL, "kt.UserDefault:getInstance", argc, 0);
  tolua_pushusertype(L, UserDefault::getInstance(), "kt.UserDefault");
  return 1;
}

int getStringFromFile(lua_State* L) {
  const int argc = luaMethodArgCount(L);
  std::string name;
  if (argc != 1 || !luaval_to_std_string(L, 2, &name, "kt.FileUtils:getStringFromFile"))
    return luaWrongCount(L, KT_LUA_COUNT_NL, "kt.FileUtils:getStringFromFile", argc, 1);
  const std::string path = FileUtils::getInstance()->fullPathForFilename(name);
  __String* text = path.empty() ? nullptr : __String::createWithContentsOfFile(path);
  if (text) lua_pushlstring(L, text->getCString(), text->length());
  else lua_pushnil(L);
  return 1;
}

// ---- kt.SpriteBatchNode ----

// The array holds the sprites as Lua values; no reference is taken for it.
// lua-form kt.SpriteBatchNode:getDescendants () → array of kt.Sprite
int getDescendants(lua_State* L) {
  auto* batch = luaHookSelf<SpriteBatchNode>(L, "kt.SpriteBatchNode", "tolua_kite_SpriteBatchNode_getDescendants");
  const int argc = luaMethodArgCount(L);
  if (argc != 0) return luaWrongCount(L, KT_LUA_COUNT_SP, "kt.SpriteBatchNode:getDescendants", argc, 0);
  const std::vector<Sprite*> sprites = batch->getDescendants();
  lua_newtable(L);
  int index = 1;
  for (Sprite* s : sprites) {
    if (!s) continue;
    toluafix_pushusertype_ktobject(L, static_cast<int>(s->_ID), &s->_luaID, s, "kt.Sprite");
    lua_rawseti(L, -2, index++);
  }
  return 1;
}

}  // namespace

void luaAddSchedulerHooks(lua_State* L) {
  luaAddEntries(L, "kt.Scheduler",
                {{"scheduleScriptFunc", luaGuarded<scheduleScriptFunc>},
                 {"unscheduleScriptEntry", luaGuarded<unscheduleScriptEntry>}});
}

void luaAddActionHooks(lua_State* L) {
  // The Lua call-function action (and its copies) reach scripts as kt.CallFunc.
  g_luaType[typeid(LuaCallFunc).name()] = "kt.CallFunc";
  luaAddEntries(L, "kt.Sequence", {{"create", luaGuarded<sequenceCreate>}});
  luaAddEntries(L, "kt.CallFunc", {{"create", luaGuarded<callFuncCreate>}});
  luaAddEntries(L, "kt.Spawn", {{"create", luaGuarded<spawnCreate>}});
  luaAddEntries(L, "kt.CardinalSplineBy", {{"create", luaGuarded<cardinalSplineByCreate>}});
  luaAddEntries(L, "kt.CatmullRomBy", {{"create", luaGuarded<catmullRomByCreate>}});
  luaAddEntries(L, "kt.CatmullRomTo", {{"create", luaGuarded<catmullRomToCreate>}});
  luaAddEntries(L, "kt.BezierBy", {{"create", luaGuarded<bezierByCreate>}});
  luaAddEntries(L, "kt.BezierTo", {{"create", luaGuarded<bezierToCreate>}});
}

void luaAddFileHooks(lua_State* L) {
  luaAddEntries(L, "kt.FileUtils", {{"getStringFromFile", luaGuarded<getStringFromFile>}});
  luaAddEntries(L, "kt.UserDefault", {{"getInstance", luaGuarded<userDefaultGetInstance>}});
}

void luaAddBatchNodeHooks(lua_State* L) {
  luaAddEntries(L, "kt.SpriteBatchNode", {{"getDescendants", luaGuarded<getDescendants>}});
}

void luaAddActionReverseHooks(lua_State* L) {
  luaAddEntries(L, "kt.GridAction", {{"reverse", luaGuarded<gridActionReverse>}});
  luaAddEntries(L, "kt.ActionCamera", {{"reverse", luaGuarded<actionCameraReverse>}});
}

}  // namespace kite
