/*
 * Describes kt.AABB, kt.OBB and kt.Ray to Lua as values with public fields, and registers them
 * together. Each luaClass3D function builds its table once in a function-local static.
 * register_all_kite3d_manual_class places the three registrations between luaBeginModule and
 * luaEndModule of the 3D unit, so they land in the same kt unit as the classes of lua_kite_3d.cpp.
 * Each type has a no-argument constructor and further forms that take values.
 */
#include <cstdint>

#include "3d/OBB.h"
#include "3d/Ray.h"
#include "foundation/Mat4.h"
#include "foundation/Vec3.h"
#include "nodes/AABB.h"
#include "scripting/lua-bindings/classes/lua_kite_3d.h"

// The bounding volumes and the ray: plain values owned by Lua (new), fields
// of vector tables read as copies, and the older manner for failures: an
// argument that does not convert makes a function return nothing. Points
// given as "kt.Vec3" objects convert from nothing (no such type exists), so
// getCorners and updateMinMax of kt.AABB never reach the engine.
// OBB:getCorners and Ray:intersects are hand-written (manual/3d).

namespace kite {

namespace {

const LuaClass& luaClass3DAABB() {
  using A = AABB;
  using B = LuaClassBuilder<A>;
  // quiet follows every entry that takes arguments and none of those that take no arguments
  // (reset, getCenter, isEmpty), which matches the return-nothing failure the note describes.
  // field exposes _min and _max to scripts.
  static const LuaClass table = B(KT_LUA_UNIT_3D, "AABB")
                                    .constructorOverloads(LuaCtor<>{}, LuaCtor<const Vec3&, const Vec3&>{})
                                    .reports(0)
                                    .field("_min", &A::_min)
                                    .field("_max", &A::_max)
                                    .member("reset", &A::reset)
                                    .member("set", &A::set)
                                    .quiet()
                                    .member("transform", &A::transform)
                                    .quiet()
                                    .member("getCenter", &A::getCenter)
                                    .member("isEmpty", &A::isEmpty)
                                    .member("getCorners", &A::getCorners)
                                    .quiet()
                                    .notNull(0)
                                    .member("updateMinMax", &A::updateMinMax)
                                    .quiet()
                                    .notNull(0)
                                    .member("containPoint", &A::containPoint)
                                    .quiet()
                                    .build();
  return table;
}

const LuaClass& luaClass3DOBB() {
  using O = OBB;
  using B = LuaClassBuilder<O>;
  // The third constructor takes a Vec3 pointer and an int. notNull(0) follows both the constructor
  // set and intersects, so nil is refused as the first argument there, as lua_kite_3d.h expects
  // for boxes passed by reference.
  static const LuaClass table =
      B(KT_LUA_UNIT_3D, "OBB")
          .constructorOverloads(LuaCtor<>{}, LuaCtor<const AABB&>{}, LuaCtor<const Vec3*, int>{})
          .notNull(0)
          .reports(2)
          .field("_center", &O::_center)
          .field("_xAxis", &O::_xAxis)
          .field("_yAxis", &O::_yAxis)
          .field("_zAxis", &O::_zAxis)
          .field("_extents", &O::_extents)
          .member("reset", &O::reset)
          .member("set", &O::set)
          .quiet()
          .member("transform", &O::transform)
          .quiet()
          .member("containPoint", &O::containPoint)
          .quiet()
          .member("intersects", &O::intersects)
          .quiet()
          .notNull(0)
          .build();
  return table;
}

const LuaClass& luaClass3DRay() {
  using R = Ray;
  using B = LuaClassBuilder<R>;
  // A ray exposes _origin and _direction as fields, and set and transform are its only methods
  // here, both marked quiet.
  static const LuaClass table = B(KT_LUA_UNIT_3D, "Ray")
                                    .constructorOverloads(LuaCtor<>{}, LuaCtor<const Vec3&, const Vec3&>{})
                                    .reports(0)
                                    .field("_origin", &R::_origin)
                                    .field("_direction", &R::_direction)
                                    .member("set", &R::set)
                                    .quiet()
                                    .member("transform", &R::transform)
                                    .quiet()
                                    .build();
  return table;
}

}  // namespace

}  // namespace kite

int lua_register_kite_3d_AABB(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClass3DAABB()); }
int lua_register_kite_3d_OBB(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClass3DOBB()); }
int lua_register_kite_3d_Ray(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClass3DRay()); }

// luaBeginModule and luaEndModule bracket the three registrations, and the function returns 0
// whatever those calls return.
int register_all_kite3d_manual_class(lua_State* L) {
  kite::luaBeginModule(L, kite::KT_LUA_UNIT_3D);
  lua_register_kite_3d_AABB(L);
  lua_register_kite_3d_OBB(L);
  lua_register_kite_3d_Ray(L);
  kite::luaEndModule(L, kite::KT_LUA_UNIT_3D);
  return 0;
}
