/*
 * Builds the Lua class tables for the physics shape types and exports a registration function for
 * each. Every getter keeps its table in a function-local static built on its first call, and each
 * getter names a parent table. The resulting chain runs from Ref to PhysicsShape to the concrete
 * shapes, with Box under Polygon and EdgeBox under EdgePolygon. Where a concrete shape has a
 * create entry, it is wrapped in luaDefaults, whose extra values fill the trailing parameters a
 * script leaves out.
 */
#include "physics/PhysicsBody.h"
#include "physics/PhysicsShape.h"
#include "scripting/lua-bindings/classes/lua_kite_Ref.h"
#include "scripting/lua-bindings/classes/lua_kite_physics.h"

namespace kite {

namespace {

// The base shape table holds the material, mass, bitmask, tag and point-query members common to
// every shape and has no create entry. Scripts get shape objects from the concrete kinds' create
// or from accessors such as PhysicsBody.getShape.
const LuaClass& luaClassPhysicsShape() {
  using S = PhysicsShape;
  using B = LuaClassBuilder<S>;
  // Its parent is the Ref table, so Ref's members reach every shape table through the parent
  // chain.
  static const LuaClass table = B(KT_LUA_UNIT_PHYSICS, "PhysicsShape", &luaClassRef())
                                    .member("getFriction", &S::getFriction)
                                    .member("setGroup", &S::setGroup)
                                    .member("setDensity", &S::setDensity)
                                    .member("getMass", &S::getMass)
                                    .member("getMaterial", &S::getMaterial)
                                    .member("setSensor", &S::setSensor)
                                    .member("getCollisionBitmask", &S::getCollisionBitmask)
                                    .member("getArea", &S::getArea)
                                    .member("setCategoryBitmask", &S::setCategoryBitmask)
                                    .member("getGroup", &S::getGroup)
                                    .member("setMoment", &S::setMoment)
                                    .member("containsPoint", &S::containsPoint)
                                    .member("getCategoryBitmask", &S::getCategoryBitmask)
                                    .member("isSensor", &S::isSensor)
                                    .member("getType", &S::getType)
                                    .member("getContactTestBitmask", &S::getContactTestBitmask)
                                    .member("getCenter", &S::getCenter)
                                    .member("getDensity", &S::getDensity)
                                    .member("setMass", &S::setMass)
                                    .member("getTag", &S::getTag)
                                    .member("calculateDefaultMoment", &S::calculateDefaultMoment)
                                    .member("setCollisionBitmask", &S::setCollisionBitmask)
                                    .member("getMoment", &S::getMoment)
                                    .member("getOffset", &S::getOffset)
                                    .member("getRestitution", &S::getRestitution)
                                    .member("setFriction", &S::setFriction)
                                    .member("setMaterial", &S::setMaterial)
                                    .member("setTag", &S::setTag)
                                    .member("setContactTestBitmask", &S::setContactTestBitmask)
                                    .member("setRestitution", &S::setRestitution)
                                    .member("getBody", &S::getBody)
                                    .build();
  return table;
}

const LuaClass& luaClassPhysicsShapeCircle() {
  using C = PhysicsShapeCircle;
  using B = LuaClassBuilder<C>;
  // A script calling create with only its leading arguments gets PHYSICSSHAPE_MATERIAL_DEFAULT and
  // Vec2::ZERO for the last two parameters. B::of<float(float)> picks the one-argument
  // calculateArea, since an overloaded function's address needs a target type. calculateMoment
  // defaults only its final Vec2, so both floats must always be passed.
  static const LuaClass table =
      B(KT_LUA_UNIT_PHYSICS, "PhysicsShapeCircle", &luaClassPhysicsShape())
          .member("getRadius", &C::getRadius)
          .statics("create", luaDefaults(&C::create, PHYSICSSHAPE_MATERIAL_DEFAULT, Vec2::ZERO))
          .statics("calculateArea", B::of<float(float)>(&C::calculateArea))
          .statics("calculateMoment", luaDefaults(B::of<float(float, float, const Vec2&)>(&C::calculateMoment), Vec2::ZERO))
          .build();
  return table;
}

const LuaClass& luaClassPhysicsShapePolygon() {
  using P = PhysicsShapePolygon;
  // Polygon has no create entry; its point accessors reach scripts mainly through tables such as
  // Box that name it as parent.
  static const LuaClass table =
      LuaClassBuilder<P>(KT_LUA_UNIT_PHYSICS, "PhysicsShapePolygon", &luaClassPhysicsShape())
          .member("getPointsCount", &P::getPointsCount)
          .member("getPoint", &P::getPoint)
          .build();
  return table;
}

const LuaClass& luaClassPhysicsShapeBox() {
  using X = PhysicsShapeBox;
  // The parent is the Polygon table, not PhysicsShape, so a box also answers getPointsCount and
  // getPoint. Its create fills material and offset like the circle's.
  static const LuaClass table =
      LuaClassBuilder<X>(KT_LUA_UNIT_PHYSICS, "PhysicsShapeBox", &luaClassPhysicsShapePolygon())
          .member("getSize", &X::getSize)
          .statics("create", luaDefaults(&X::create, PHYSICSSHAPE_MATERIAL_DEFAULT, Vec2::ZERO))
          .build();
  return table;
}

const LuaClass& luaClassPhysicsShapeEdgeSegment() {
  using E = PhysicsShapeEdgeSegment;
  // The segment's trailing float defaults to 1.0f, the same value PhysicsBody's createEdgeSegment
  // uses.
  static const LuaClass table =
      LuaClassBuilder<E>(KT_LUA_UNIT_PHYSICS, "PhysicsShapeEdgeSegment", &luaClassPhysicsShape())
          .member("getPointB", &E::getPointB)
          .member("getPointA", &E::getPointA)
          .statics("create", luaDefaults(&E::create, PHYSICSSHAPE_MATERIAL_DEFAULT, 1.0f))
          .build();
  return table;
}

const LuaClass& luaClassPhysicsShapeEdgePolygon() {
  using E = PhysicsShapeEdgePolygon;
  // Only the point count is listed here; EdgeBox inherits it by naming this table as parent.
  static const LuaClass table =
      LuaClassBuilder<E>(KT_LUA_UNIT_PHYSICS, "PhysicsShapeEdgePolygon", &luaClassPhysicsShape())
          .member("getPointsCount", &E::getPointsCount)
          .build();
  return table;
}

// An edge box made here has border 0, unlike the body's edge box.
const LuaClass& luaClassPhysicsShapeEdgeBox() {
  using E = PhysicsShapeEdgeBox;
  // Material, 0.0f and Vec2::ZERO fill the last three create parameters in that order.
  static const LuaClass table =
      LuaClassBuilder<E>(KT_LUA_UNIT_PHYSICS, "PhysicsShapeEdgeBox", &luaClassPhysicsShapeEdgePolygon())
          .statics("create", luaDefaults(&E::create, PHYSICSSHAPE_MATERIAL_DEFAULT, 0.0f, Vec2::ZERO))
          .build();
  return table;
}

const LuaClass& luaClassPhysicsShapeEdgeChain() {
  using E = PhysicsShapeEdgeChain;
  // EdgeChain hangs directly under PhysicsShape, not under EdgePolygon, so it lists its own
  // getPointsCount.
  static const LuaClass table =
      LuaClassBuilder<E>(KT_LUA_UNIT_PHYSICS, "PhysicsShapeEdgeChain", &luaClassPhysicsShape())
          .member("getPointsCount", &E::getPointsCount)
          .build();
  return table;
}

}  // namespace

}  // namespace kite

// Calling the getter here builds this table and, through the parent arguments, every table above
// it that does not exist yet.
int lua_register_kite_physics_PhysicsShape(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassPhysicsShape());
}
int lua_register_kite_physics_PhysicsShapePolygon(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassPhysicsShapePolygon());
}
int lua_register_kite_physics_PhysicsShapeBox(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassPhysicsShapeBox());
}
int lua_register_kite_physics_PhysicsShapeCircle(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassPhysicsShapeCircle());
}
int lua_register_kite_physics_PhysicsShapeEdgePolygon(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassPhysicsShapeEdgePolygon());
}
int lua_register_kite_physics_PhysicsShapeEdgeChain(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassPhysicsShapeEdgeChain());
}
int lua_register_kite_physics_PhysicsShapeEdgeSegment(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassPhysicsShapeEdgeSegment());
}
// EdgeBox's getter in turn builds the EdgePolygon table, which registers through its own function
// above.
int lua_register_kite_physics_PhysicsShapeEdgeBox(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassPhysicsShapeEdgeBox());
}
