#include "scripting/lua-bindings/manual/physics/lua_kite_physics_manual.h"

#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#include "foundation/Log.h"
#include "nodes/Scene.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsContact.h"
#include "physics/PhysicsJoint.h"
#include "physics/PhysicsShape.h"
#include "physics/PhysicsWorld.h"
#include "scripting/lua-bindings/manual/LuaHookSupport.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
}

namespace kite {

namespace {

const char* const kPhysicsManualFile = "engine/scripting/lua-bindings/manual/physics/lua_kite_physics_manual";

// A point-list argument: an array table of {x=, y=} tables.
struct LuaPhysicsPoints {
  Vec2* points = nullptr;
  int count = 0;
  ~LuaPhysicsPoints() { delete[] points; }
};

// Reads the list at lo; false for a value that is no list, and for an
// empty list (logged with the binding's name).
bool luaPhysicsReadPoints(lua_State* L, int lo, LuaPhysicsPoints* out, const char* message, const char* function,
                          int line) {
  if (!luaval_to_array_of_vec2(L, lo, &out->points, &out->count, message)) return false;
  if (out->count > 0) return true;
  log("lua: ERROR: File %s: Line: %d, Function: %s", kPhysicsManualFile, line, function);
  log("Invalid Native Object");
  return false;
}

// The receiver of a hand-written physics function; raises the receiver
// error when it is not a live object of luaType.
template <class T>
T* luaPhysicsSelf(lua_State* L, const char* luaType, const char* function) {
  return luaHookSelf<T>(L, luaType, function);
}

// ---- bodies and shapes made from point lists -------------------------

// The bodies and shapes a point list makes, one row each: create(points[,
// material[, offset or border]]). One binding serves every row.
struct PointsMaker {
  const char* luaType;
  const char* entry;
  const char* message;   // "kt.PhysicsBody:createPolygon"
  const char* function;  // the binding's name in its errors
  bool body;             // the body's default material, else the shape's
  bool offset;           // the last argument is an offset (a Vec2), else a border (a number, 1 by default)
  Ref* (*make)(const Vec2* points, int count, const PhysicsMaterial& material, Vec2 offset, float border);
  int line;
};

const PointsMaker kPointsMakers[] = {
    // lua-form kt.PhysicsBody:createPolygon (array of Vec2, [physics material], [Vec2 offset]) → kt.PhysicsBody
    {"kt.PhysicsBody", "createPolygon", "kt.PhysicsBody:createPolygon", "lua_kite_physics_PhysicsBody_createPolygon",
     true, true, [](const Vec2* p, int n, const PhysicsMaterial& m, Vec2 o, float) -> Ref* {
       return PhysicsBody::createPolygon(p, n, m, o);
     }, __LINE__},
    // lua-form kt.PhysicsBody:createEdgePolygon (array of Vec2, [physics material], [number border]) → kt.PhysicsBody
    {"kt.PhysicsBody", "createEdgePolygon", "kt.PhysicsBody:createEdgePolygon",
     "lua_kite_physics_PhysicsBody_createEdgePolygon", true, false,
     [](const Vec2* p, int n, const PhysicsMaterial& m, Vec2, float b) -> Ref* {
       return PhysicsBody::createEdgePolygon(p, n, m, b);
     }, __LINE__},
    // lua-form kt.PhysicsBody:createEdgeChain (array of Vec2, [physics material], [number border]) → kt.PhysicsBody
    {"kt.PhysicsBody", "createEdgeChain", "kt.PhysicsBody:createEdgeChain", "lua_kite_physics_PhysicsBody_createEdgeChain",
     true, false, [](const Vec2* p, int n, const PhysicsMaterial& m, Vec2, float b) -> Ref* {
       return PhysicsBody::createEdgeChain(p, n, m, b);
     }, __LINE__},
    // lua-form kt.PhysicsShapePolygon:create (array of Vec2, [physics material], [Vec2 offset]) → kt.PhysicsShapePolygon
    {"kt.PhysicsShapePolygon", "create", "kt.PhysicsShapePolygon:create", "lua_kite_physics_PhysicsShapePolygon_create",
     false, true, [](const Vec2* p, int n, const PhysicsMaterial& m, Vec2 o, float) -> Ref* {
       return PhysicsShapePolygon::create(p, n, m, o);
     }, __LINE__},
    // lua-form kt.PhysicsShapeEdgePolygon:create (array of Vec2, [physics material], [number border]) → kt.PhysicsShapeEdgePolygon
    {"kt.PhysicsShapeEdgePolygon", "create", "kt.PhysicsShapeEdgePolygon:create",
     "lua_kite_physics_PhysicsShapeEdgePolygon_create", false, false,
     [](const Vec2* p, int n, const PhysicsMaterial& m, Vec2, float b) -> Ref* {
       return PhysicsShapeEdgePolygon::create(p, n, m, b);
     }, __LINE__},
    // lua-form kt.PhysicsShapeEdgeChain:create (array of Vec2, [physics material], [number border]) → kt.PhysicsShapeEdgeChain
    {"kt.PhysicsShapeEdgeChain", "create", "kt.PhysicsShapeEdgeChain:create",
     "lua_kite_physics_PhysicsShapeEdgeChain_create", false, false,
     [](const Vec2* p, int n, const PhysicsMaterial& m, Vec2, float b) -> Ref* {
       return PhysicsShapeEdgeChain::create(p, n, m, b);
     }, __LINE__},
};

// The optional material and the offset or border after a point list; false
// when one given does not convert.
bool luaPhysicsReadTail(lua_State* L, int argc, const PointsMaker& row, PhysicsMaterial* material, Vec2* offset,
                        float* border) {
  if (argc >= 2 && !luaval_to_physics_material(L, 3, material, row.message)) return false;
  if (argc < 3) return true;
  if (row.offset) return luaval_to_vec2(L, 4, offset, row.message);
  double d = 0;
  if (!luaval_to_number(L, 4, &d, row.message)) return false;
  *border = static_cast<float>(d);
  return true;
}

template <int I>
int luaPhysicsCreateFromPoints(lua_State* L) {
  const PointsMaker& row = kPointsMakers[I];
  const int argc = lua_gettop(L) - 1;
  if (argc < 1 || argc > 3) return luaWrongCount(L, KT_LUA_COUNT_NL_SP, std::strchr(row.message, ':') + 1, argc, 2);
  LuaPhysicsPoints points;
  const bool listed = luaPhysicsReadPoints(L, 2, &points, row.message, row.function, row.line);
  PhysicsMaterial material = row.body ? PHYSICSBODY_MATERIAL_DEFAULT : PHYSICSSHAPE_MATERIAL_DEFAULT;
  Vec2 offset = Vec2::ZERO;
  float border = 1.0f;
  const bool rest = luaPhysicsReadTail(L, argc, row, &material, &offset, &border);
  if (!listed) {
    if (points.count == 0 && lua_istable(L, 2) && rest) {
      lua_pushnil(L);
      return 1;
    }
    return 0;
  }
  if (!rest) return 0;
  if (!object_to_luaval(L, row.luaType, row.make(points.points, points.count, material, offset, border))) lua_pushnil(L);
  return 1;
}

template <int... I>
void luaPhysicsAddMakers(lua_State* L, std::integer_sequence<int, I...>) {
  (luaAddEntries(L, kPointsMakers[I].luaType, {{kPointsMakers[I].entry, luaGuarded<luaPhysicsCreateFromPoints<I>>}}),
   ...);
}

// ---- point-list helpers ------------------------------------------------

// lua-form kt.PhysicsShape:recenterPoints (array of Vec2, [Vec2 center]) → array of Vec2
int shapeRecenterPoints(lua_State* L) {
  const int argc = lua_gettop(L) - 1;
  const char* message = "kt.PhysicsShape:recenterPoints";
  if (argc < 1 || argc > 2)
    return luaWrongCount(L, KT_LUA_COUNT_NL_SP, "recenterPoints", argc, 2);
  LuaPhysicsPoints points;
  const bool listed = luaPhysicsReadPoints(L, 2, &points, message, "lua_kite_physics_PhysicsShape_recenterPoints",
                                           __LINE__);
  Vec2 center = Vec2::ZERO;
  if (argc == 2 && !luaval_to_vec2(L, 3, &center, message)) return 0;
  if (!listed) return 0;
  PhysicsShape::recenterPoints(points.points, points.count, center);
  vec2_array_to_luaval(L, points.points, points.count);
  return 1;
}

// A static taking one point list: the engine function's value of the points.
template <class R, R (*Fn)(const Vec2*, int), void (*Push)(lua_State*, R)>
int luaPhysicsOfPoints(lua_State* L, const char* luaName, const char* messageName, const char* function) {
  const int argc = lua_gettop(L) - 1;
  if (argc != 1) return luaWrongCount(L, KT_LUA_COUNT_NL_SP, luaName, argc, 2);
  LuaPhysicsPoints points;
  if (!luaPhysicsReadPoints(L, 2, &points, messageName, function, __LINE__)) return 0;
  Push(L, Fn(points.points, points.count));
  return 1;
}

void luaPhysicsPushVec2(lua_State* L, Vec2 v) { vec2_to_luaval(L, v); }
void luaPhysicsPushFloat(lua_State* L, float v) { lua_pushnumber(L, v); }

// lua-form kt.PhysicsShape:getPolyonCenter (array of Vec2) → Vec2
int shapeGetPolyonCenter(lua_State* L) {
  return luaPhysicsOfPoints<Vec2, &PhysicsShape::getPolyonCenter, luaPhysicsPushVec2>(
      L, "getPolyonCenter", "kt.PhysicsShape:getPolyonCenter", "lua_kite_physics_PhysicsShape_getPolyonCenter");
}

// lua-form kt.PhysicsShapePolygon:calculateArea (array of Vec2) → number
int polygonCalculateArea(lua_State* L) {
  return luaPhysicsOfPoints<float, &PhysicsShapePolygon::calculateArea, luaPhysicsPushFloat>(
      L, "calculateArea", "kt.PhysicsShapePolygon:calculateArea", "lua_kite_physics_PhysicsShapePolygon_calculateArea");
}

// The mass must be a number.
// lua-form kt.PhysicsShapePolygon:calculateMoment (number mass, array of Vec2) → number
int polygonCalculateMoment(lua_State* L) {
  const int argc = lua_gettop(L) - 1;
  if (argc != 2)
    return luaWrongCount(L, KT_LUA_COUNT_NL_SP, "calculateMoment", argc, 3);
  if (!lua_isnumber(L, 2)) return luaInvalidArguments(L, "lua_kite_physics_PhysicsShapePolygon_calculateMoment");
  const auto mass = static_cast<float>(lua_tonumber(L, 2));
  LuaPhysicsPoints points;
  if (!luaPhysicsReadPoints(L, 3, &points, "kt.PhysicsShapePolygon:calculateMoment",
                            "lua_kite_physics_PhysicsShapePolygon_calculateMoment", __LINE__))
    return 0;
  lua_pushnumber(L, PhysicsShapePolygon::calculateMoment(mass, points.points, points.count, Vec2::ZERO));
  return 1;
}

// getPoints of the shapes with a point list.
template <class S>
int luaPhysicsGetPoints(lua_State* L, const char* luaType, const char* function) {
  S* shape = luaPhysicsSelf<S>(L, luaType, function);
  const int argc = lua_gettop(L) - 1;
  if (argc != 0) return luaWrongCount(L, KT_LUA_COUNT_SP, "getPoints", argc, 1);
  const int count = shape->getPointsCount();
  std::unique_ptr<Vec2[]> points(new Vec2[count > 0 ? count : 1]);
  shape->getPoints(points.get());
  vec2_array_to_luaval(L, points.get(), count);
  return 1;
}
// lua-form kt.PhysicsShapeBox:getPoints () → array of Vec2
int boxGetPoints(lua_State* L) {
  return luaPhysicsGetPoints<PhysicsShapePolygon>(L, "kt.PhysicsShapeBox", "lua_kite_physics_PhysicsShapeBox_getPoints");
}
// lua-form kt.PhysicsShapePolygon:getPoints () → array of Vec2
int polygonGetPoints(lua_State* L) {
  return luaPhysicsGetPoints<PhysicsShapePolygon>(L, "kt.PhysicsShapePolygon",
                                                  "lua_kite_physics_PhysicsShapePolygon_getPoints");
}
// lua-form kt.PhysicsShapeEdgeBox:getPoints () → array of Vec2
int edgeBoxGetPoints(lua_State* L) {
  return luaPhysicsGetPoints<PhysicsShapeEdgePolygon>(L, "kt.PhysicsShapeEdgeBox",
                                                      "lua_kite_physics_PhysicsShapeEdgeBox_getPoints");
}
// lua-form kt.PhysicsShapeEdgePolygon:getPoints () → array of Vec2
int edgePolygonGetPoints(lua_State* L) {
  return luaPhysicsGetPoints<PhysicsShapeEdgePolygon>(L, "kt.PhysicsShapeEdgePolygon",
                                                      "lua_kite_physics_PhysicsShapeEdgePolygon_getPoints");
}
// lua-form kt.PhysicsShapeEdgeChain:getPoints () → array of Vec2
int edgeChainGetPoints(lua_State* L) {
  return luaPhysicsGetPoints<PhysicsShapeEdgeChain>(L, "kt.PhysicsShapeEdgeChain",
                                                    "lua_kite_physics_PhysicsShapeEdgeChain_getPoints");
}

// ---- a body's joints, the world's scene and queries ----------------------

// lua-form kt.PhysicsBody:getJoints () → array of kt.PhysicsJoint
int bodyGetJoints(lua_State* L) {
  auto* body = luaPhysicsSelf<PhysicsBody>(L, "kt.PhysicsBody", "lua_kite_physics_PhysicsBody_getJoints");
  const int argc = lua_gettop(L) - 1;
  if (argc != 0) return luaWrongCount(L, KT_LUA_COUNT_SP, "getJoints", argc, 0);
  lua_newtable(L);
  int index = 1;
  for (PhysicsJoint* joint : body->getJoints()) {
    if (!joint || !object_to_luaval(L, "kt.PhysicsJoint", joint)) continue;
    lua_rawseti(L, -2, index++);
  }
  return 1;
}

// lua-form kt.PhysicsWorld:getScene () → kt.Scene
int worldGetScene(lua_State* L) {
  auto* world = luaPhysicsSelf<PhysicsWorld>(L, "kt.PhysicsWorld", "lua_kite_physics_PhysicsWorld_getScene");
  const int argc = lua_gettop(L) - 1;
  if (argc != 0) return luaWrongCount(L, KT_LUA_COUNT_SP, "getScene", argc, 0);
  if (!object_to_luaval(L, "kt.Scene", &world->getScene())) lua_pushnil(L);
  return 1;
}

// A query's Lua function: referenced for the query, released on every path.
// The world lives in its scene, held until the query is over: the function
// may let go of the scene's last holder.
class LuaPhysicsQueryHandler {
 public:
  LuaPhysicsQueryHandler(lua_State* L, int lo, PhysicsWorld& world)
      : _L(L), _handler(toluafix_ref_function(L, lo, 0)), _scene(&world.getScene()) {}
  ~LuaPhysicsQueryHandler() {
    if (_handler) toluafix_remove_function_by_refid(_L, _handler);
  }
  LuaPhysicsQueryHandler(const LuaPhysicsQueryHandler&) = delete;
  LuaPhysicsQueryHandler& operator=(const LuaPhysicsQueryHandler&) = delete;

  // Calls the function with the world and the value push leaves; true to go on.
  template <class Push>
  bool call(PhysicsWorld& world, Push push) const {
    LuaStack* stack = luaStackFor(_L);
    if (!stack || !_handler) return false;
    lua_State* L = stack->getState();
    // One world per query: its Lua type is looked up once.
    if (!_worldType) _worldType = getLuaTypeName(&world, "kt.PhysicsWorld");
    tolua_pushusertype(L, &world, _worldType);
    push(L);
    return luaCallHandlerInPlace(stack, _handler, 2) != 0;
  }

 private:
  lua_State* _L;
  int _handler;
  KeepAlive _scene;
  mutable const char* _worldType = nullptr;
};

// lua-form kt.PhysicsWorld:rayCast (function (world, info), Vec2 from, Vec2 to) → the world: info {shape, start, ended, contact, normal, fraction}; true goes on
int worldRayCast(lua_State* L) {
  auto* world = luaPhysicsSelf<PhysicsWorld>(L, "kt.PhysicsWorld", "lua_kite_physics_PhysicsWorld_rayCast");
  const int argc = lua_gettop(L) - 1;
  if (argc != 3) return luaWrongCount(L, KT_LUA_COUNT_SP, "rayCast", argc, 4);
  LuaPhysicsQueryHandler handler(L, 2, *world);
  Vec2 a, b;
  if (!luaval_to_vec2(L, 3, &a, "kt.PhysicsWorld:rayCast") || !luaval_to_vec2(L, 4, &b, "kt.PhysicsWorld:rayCast"))
    return 0;
  world->rayCast(
      [&handler](PhysicsWorld& w, const PhysicsRayCastInfo& info, void*) {
        return handler.call(w, [&info](lua_State* S) { physics_raycastinfo_to_luaval(S, info); });
      },
      a, b, nullptr);
  lua_settop(L, 1);
  return 1;
}

int pushShapeTo(lua_State* L, PhysicsShape& shape) {
  if (!object_to_luaval(L, "kt.PhysicsShape", &shape)) lua_pushnil(L);
  return 1;
}

// lua-form kt.PhysicsWorld:queryRect (function (world, shape), Rect) → the world: true goes on to the next shape
int worldQueryRect(lua_State* L) {
  auto* world = luaPhysicsSelf<PhysicsWorld>(L, "kt.PhysicsWorld", "lua_kite_physics_PhysicsWorld_queryRect");
  const int argc = lua_gettop(L) - 1;
  if (argc != 2) return luaWrongCount(L, KT_LUA_COUNT_SP, "queryRect", argc, 3);
  LuaPhysicsQueryHandler handler(L, 2, *world);
  Rect rect;
  if (!luaval_to_rect(L, 3, &rect, "kt.PhysicsWorld:queryRect")) return 0;
  world->queryRect(
      [&handler](PhysicsWorld& w, PhysicsShape& shape, void*) {
        return handler.call(w, [&shape](lua_State* S) { pushShapeTo(S, shape); });
      },
      rect, nullptr);
  lua_settop(L, 1);
  return 1;
}

// lua-form kt.PhysicsWorld:queryPoint (function (world, shape), Vec2) → the world: true goes on to the next shape
int worldQueryPoint(lua_State* L) {
  auto* world = luaPhysicsSelf<PhysicsWorld>(L, "kt.PhysicsWorld", "lua_kite_physics_PhysicsWorld_queryPoint");
  const int argc = lua_gettop(L) - 1;
  if (argc != 2) return luaWrongCount(L, KT_LUA_COUNT_SP, "queryPoint", argc, 3);
  LuaPhysicsQueryHandler handler(L, 2, *world);
  Vec2 point;
  if (!luaval_to_vec2(L, 3, &point, "kt.PhysicsWorld:queryPoint")) return 0;
  world->queryPoint(
      [&handler](PhysicsWorld& w, PhysicsShape& shape, void*) {
        return handler.call(w, [&shape](lua_State* S) { pushShapeTo(S, shape); });
      },
      point, nullptr);
  lua_settop(L, 1);
  return 1;
}

// ---- contact handlers (kinds 53 to 56) ------------------------------------

using HandlerType = ScriptHandlerMgr::HandlerType;

// Calls the listener's handler of kind with the contact and, for the solve
// kinds, the view; the caller's stack is kept. The result as an integer.
int luaPhysicsContactCall(EventListenerPhysicsContact* listener, HandlerType kind, PhysicsContact& contact,
                          void* view, const char* viewType) {
  LuaStack* stack = luaCurrentStack();
  if (!stack) return 0;
  const int handler = ScriptHandlerMgr::getInstance()->getObjectHandler(listener, kind);
  if (!handler) return 0;
  lua_State* L = stack->getState();
  if (!object_to_luaval(L, "kt.PhysicsContact", &contact)) lua_pushnil(L);
  int args = 1;
  if (view) {
    tolua_pushusertype(L, view, viewType);
    ++args;
  }
  const int ret = luaCallHandlerInPlace(stack, handler, args);
  // The view is gone once the handler returns.
  if (view) ScriptEngineManager::sendObjectGone(view);
  return ret;
}

// lua-form kt.EventListenerPhysicsContact:registerScriptHandler (function (contact, [solve]), int kind): kinds 53 to 56; begin and pre-solve return true to let the bodies collide
int listenerRegisterScriptHandler(lua_State* L) {
  auto* listener = luaPhysicsSelf<EventListenerPhysicsContact>(
      L, "kt.EventListenerPhysicsContact", "lua_kite_physics_EventListenerPhysicsContact_registerScriptHandler");
  const int argc = lua_gettop(L) - 1;
  if (argc != 2)
    return luaWrongCount(L, KT_LUA_COUNT_NL, "'registerScriptHandler'", argc, 2);
  const int kind = luaval_number_to_int32(L, 3);
  if (kind < static_cast<int>(HandlerType::EVENT_PHYSICS_CONTACT_BEGIN) ||
      kind > static_cast<int>(HandlerType::EVENT_PHYSICS_CONTACT_SEPARATE)) {
    log("registerScriptHandler: kind %d is no contact kind; nothing registered", kind);
    return 0;
  }
  const int handler = toluafix_ref_function(L, 2, 0);
  const auto type = static_cast<HandlerType>(kind);
  ScriptHandlerMgr::getInstance()->addObjectHandler(listener, handler, type);
  switch (type) {
    case HandlerType::EVENT_PHYSICS_CONTACT_BEGIN:
      listener->onBegin = [listener](PhysicsContact& contact) {
        return luaPhysicsContactCall(listener, HandlerType::EVENT_PHYSICS_CONTACT_BEGIN, contact, nullptr,
                                     nullptr) != 0;
      };
      break;
    case HandlerType::EVENT_PHYSICS_CONTACT_PRESOLVE:
      listener->onPreSolve = [listener](PhysicsContact& contact, PhysicsContactPreSolve& solve) {
        return luaPhysicsContactCall(listener, HandlerType::EVENT_PHYSICS_CONTACT_PRESOLVE, contact, &solve,
                                     "kt.PhysicsContactPreSolve") != 0;
      };
      break;
    case HandlerType::EVENT_PHYSICS_CONTACT_POSTSOLVE:
      listener->onPostSolve = [listener](PhysicsContact& contact, const PhysicsContactPostSolve& solve) {
        luaPhysicsContactCall(listener, HandlerType::EVENT_PHYSICS_CONTACT_POSTSOLVE, contact,
                              const_cast<PhysicsContactPostSolve*>(&solve), "kt.PhysicsContactPostSolve");
      };
      break;
    default:
      listener->onSeparate = [listener](PhysicsContact& contact) {
        luaPhysicsContactCall(listener, HandlerType::EVENT_PHYSICS_CONTACT_SEPARATE, contact, nullptr, nullptr);
      };
      break;
  }
  return 0;
}

// Sets value under name in the table on top.
void luaPhysicsSetNumber(lua_State* L, const char* name, double value) {
  lua_pushstring(L, name);
  lua_pushnumber(L, value);
  lua_rawset(L, -3);
}

}  // namespace

}  // namespace kite

int register_all_kite_physics_manual(lua_State* L) {
  using namespace kite;
  luaAddEntries(L, "kt.PhysicsBody", {{"getJoints", luaGuarded<bodyGetJoints>}});
  luaPhysicsAddMakers(L, std::make_integer_sequence<int, int(sizeof kPointsMakers / sizeof kPointsMakers[0])>());
  luaAddEntries(L, "kt.PhysicsShape",
                {{"recenterPoints", luaGuarded<shapeRecenterPoints>},
                 {"getPolyonCenter", luaGuarded<shapeGetPolyonCenter>}});
  luaAddEntries(L, "kt.PhysicsShapeBox", {{"getPoints", luaGuarded<boxGetPoints>}});
  luaAddEntries(L, "kt.PhysicsShapeEdgeBox", {{"getPoints", luaGuarded<edgeBoxGetPoints>}});
  luaAddEntries(L, "kt.PhysicsShapePolygon",
                {{"getPoints", luaGuarded<polygonGetPoints>},
                 {"calculateArea", luaGuarded<polygonCalculateArea>},
                 {"calculateMoment", luaGuarded<polygonCalculateMoment>}});
  luaAddEntries(L, "kt.PhysicsShapeEdgePolygon",
                {{"getPoints", luaGuarded<edgePolygonGetPoints>}});
  luaAddEntries(L, "kt.PhysicsShapeEdgeChain",
                {{"getPoints", luaGuarded<edgeChainGetPoints>}});
  luaAddEntries(L, "kt.PhysicsWorld",
                {{"getScene", luaGuarded<worldGetScene>},
                 {"queryPoint", luaGuarded<worldQueryPoint>},
                 {"queryRect", luaGuarded<worldQueryRect>},
                 {"rayCast", luaGuarded<worldRayCast>}});
  luaL_getmetatable(L, "kt.PhysicsWorld");
  if (lua_istable(L, -1)) {
    luaPhysicsSetNumber(L, "DEBUGDRAW_NONE", 0);
    luaPhysicsSetNumber(L, "DEBUGDRAW_SHAPE", 1);
    luaPhysicsSetNumber(L, "DEBUGDRAW_JOINT", 2);
    luaPhysicsSetNumber(L, "DEBUGDRAW_CONTACT", 4);
    luaPhysicsSetNumber(L, "DEBUGDRAW_ALL", 7);
  }
  lua_pop(L, 1);
  luaAddEntries(L, "kt.EventListenerPhysicsContact",
                {{"registerScriptHandler", luaGuarded<listenerRegisterScriptHandler>}});
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  luaPhysicsSetNumber(L, "PHYSICS_INFINITY", std::numeric_limits<double>::infinity());
  lua_pop(L, 1);
  return 0;
}
