/*
 * Binds the contact event, its pre-solve and post-solve views and the contact listeners to Lua
 * under the physics unit. A LuaResult specialization turns contact data pointers into a table or
 * nil. The unfiltered listener table is the base of three filtered listeners; one helper builds
 * all three the same way, and each keeps its table in its own static. The global functions at the
 * end are the ones kPhysicsSlots names.
 */
#include "physics/PhysicsBody.h"
#include "physics/PhysicsContact.h"
#include "physics/PhysicsShape.h"
#include "scripting/lua-bindings/classes/lua_kite_physics.h"

namespace kite {

// Contact data as its table; none gives nil.
template <>
struct LuaResult<const PhysicsContactData*, void> {
  // pushes is true because both branches leave exactly one value on the stack.
  static constexpr bool pushes = true;
  static void push(lua_State* L, const PhysicsContactData* data) {
    // A null pointer never reaches physics_contactdata_to_luaval; Lua sees nil instead.
    if (data) physics_contactdata_to_luaval(L, data);
    else lua_pushnil(L);
  }
};

namespace {

const LuaClass& luaClassPhysicsContact() {
  using C = PhysicsContact;
  // The base is given by its Lua name, kt.EventCustom, rather than by an accessor from this
  // source.
  static const LuaClass table =
      LuaClassBuilder<C>(KT_LUA_UNIT_PHYSICS, "PhysicsContact", LuaNamedBase{"kt.EventCustom"})
          .member("getContactData", &C::getContactData)
          .member("getEventCode", &C::getEventCode)
          .member("getPreContactData", &C::getPreContactData)
          .member("getShapeA", &C::getShapeA)
          .member("getShapeB", &C::getShapeB)
          .build();
  return table;
}

// The solve views live only while their handler runs.
const LuaClass& luaClassPhysicsContactPreSolve() {
  using V = PhysicsContactPreSolve;
  // Neither solve view names a base, so their tables carry only the members listed.
  static const LuaClass table = LuaClassBuilder<V>(KT_LUA_UNIT_PHYSICS, "PhysicsContactPreSolve")
                                    .member("getFriction", &V::getFriction)
                                    .member("getRestitution", &V::getRestitution)
                                    .member("setFriction", &V::setFriction)
                                    .member("ignore", &V::ignore)
                                    .member("getSurfaceVelocity", &V::getSurfaceVelocity)
                                    .member("setSurfaceVelocity", &V::setSurfaceVelocity)
                                    .member("setRestitution", &V::setRestitution)
                                    .build();
  return table;
}

const LuaClass& luaClassPhysicsContactPostSolve() {
  using V = PhysicsContactPostSolve;
  // The post-solve view has getters only; setFriction, setRestitution, setSurfaceVelocity and
  // ignore exist only on the pre-solve table.
  static const LuaClass table = LuaClassBuilder<V>(KT_LUA_UNIT_PHYSICS, "PhysicsContactPostSolve")
                                    .member("getFriction", &V::getFriction)
                                    .member("getSurfaceVelocity", &V::getSurfaceVelocity)
                                    .member("getRestitution", &V::getRestitution)
                                    .build();
  return table;
}

const LuaClass& luaClassEventListenerPhysicsContact() {
  using E = EventListenerPhysicsContact;
  // Only create is bound, and the base is named as kt.EventListenerCustom.
  static const LuaClass table =
      LuaClassBuilder<E>(KT_LUA_UNIT_PHYSICS, "EventListenerPhysicsContact", LuaNamedBase{"kt.EventListenerCustom"})
          .statics("create", &E::create)
          .build();
  return table;
}

// The three filtered listeners: hitTest, then their create.
template <class E, class Create>
LuaClass luaPhysicsFilteredListener(const char* name, Create create) {
  // Returns the table by value, and each caller keeps its copy in a static, so the helper runs
  // once per listener type. The base is this source's own accessor, so the unfiltered listener
  // table is built before any filtered one.
  return LuaClassBuilder<E>(KT_LUA_UNIT_PHYSICS, name, &luaClassEventListenerPhysicsContact())
      .member("hitTest", &E::hitTest)
      .statics("create", create)
      .build();
}

const LuaClass& luaClassEventListenerPhysicsContactWithGroup() {
  using E = EventListenerPhysicsContactWithGroup;
  // The group, bodies and shapes listeners differ only in E and their name.
  static const LuaClass table = luaPhysicsFilteredListener<E>("EventListenerPhysicsContactWithGroup", &E::create);
  return table;
}
const LuaClass& luaClassEventListenerPhysicsContactWithBodies() {
  using E = EventListenerPhysicsContactWithBodies;
  static const LuaClass table = luaPhysicsFilteredListener<E>("EventListenerPhysicsContactWithBodies", &E::create);
  return table;
}
const LuaClass& luaClassEventListenerPhysicsContactWithShapes() {
  using E = EventListenerPhysicsContactWithShapes;
  static const LuaClass table = luaPhysicsFilteredListener<E>("EventListenerPhysicsContactWithShapes", &E::create);
  return table;
}

}  // namespace

}  // namespace kite

// Each wrapper returns luaRegisterClass's result; kPhysicsSlots calls them in its own order, not
// in the order they appear here.
int lua_register_kite_physics_PhysicsContact(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassPhysicsContact());
}
int lua_register_kite_physics_PhysicsContactPreSolve(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassPhysicsContactPreSolve());
}
int lua_register_kite_physics_PhysicsContactPostSolve(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassPhysicsContactPostSolve());
}
int lua_register_kite_physics_EventListenerPhysicsContact(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassEventListenerPhysicsContact());
}
int lua_register_kite_physics_EventListenerPhysicsContactWithGroup(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassEventListenerPhysicsContactWithGroup());
}
int lua_register_kite_physics_EventListenerPhysicsContactWithBodies(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassEventListenerPhysicsContactWithBodies());
}
int lua_register_kite_physics_EventListenerPhysicsContactWithShapes(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassEventListenerPhysicsContactWithShapes());
}
