/*
 * Shared by the physics binding sources. It supplies the unit descriptor they pass to their
 * builders, defines how PhysicsMaterial crosses into and out of Lua, marks cpBody* as having no
 * Lua form, and declares each class's registration function. The specializations sit here so that
 * every including source sees them before any builder call instantiates the primary templates, as
 * C++ requires of explicit specializations.
 */
#pragma once

#include "physics/PhysicsBody.h"
#include "physics/PhysicsShape.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace kite {

// The 2D physics unit: kt.PhysicsBody, "kt.PhysicsBody:applyImpulse",
// lua_kite_physics_PhysicsBody_applyImpulse. A result of no Lua form gives
// the receiver.
inline constexpr LuaUnit KT_LUA_UNIT_PHYSICS = {"kt", "kt.", "lua_kite_physics_", true};

// A material travels as {density=, restitution=, friction=}.
template <>
struct LuaArg<PhysicsMaterial> : LuaArgRecord<PhysicsMaterial, luaval_to_physics_material> {};
// Results leave through physics_material_to_luaval, the counterpart of the argument converter
// above.
template <>
struct LuaResult<PhysicsMaterial> : LuaResultVia<PhysicsMaterial, physics_material_to_luaval> {};
// The library body has no Lua form.
template <>
struct LuaNoConversion<cpBody*> : std::true_type {};

}  // namespace kite

// The module's classes in their registration order.
int register_all_kite_physics(lua_State* L);

// Each is listed in kPhysicsSlots and reached through register_all_kite_physics; the order here is
// not the registration order.
int lua_register_kite_physics_PhysicsBody(lua_State* L);
int lua_register_kite_physics_PhysicsWorld(lua_State* L);
int lua_register_kite_physics_PhysicsDebugDraw(lua_State* L);
int lua_register_kite_physics_PhysicsShape(lua_State* L);
int lua_register_kite_physics_PhysicsShapePolygon(lua_State* L);
int lua_register_kite_physics_PhysicsShapeBox(lua_State* L);
int lua_register_kite_physics_PhysicsShapeCircle(lua_State* L);
int lua_register_kite_physics_PhysicsShapeEdgePolygon(lua_State* L);
int lua_register_kite_physics_PhysicsShapeEdgeChain(lua_State* L);
int lua_register_kite_physics_PhysicsShapeEdgeSegment(lua_State* L);
int lua_register_kite_physics_PhysicsShapeEdgeBox(lua_State* L);
// PhysicsContact, its two solve views and the four contact listeners are defined alongside the
// contact data converter in the contacts source.
int lua_register_kite_physics_PhysicsContact(lua_State* L);
int lua_register_kite_physics_PhysicsContactPreSolve(lua_State* L);
int lua_register_kite_physics_PhysicsContactPostSolve(lua_State* L);
int lua_register_kite_physics_EventListenerPhysicsContact(lua_State* L);
int lua_register_kite_physics_EventListenerPhysicsContactWithGroup(lua_State* L);
int lua_register_kite_physics_EventListenerPhysicsContactWithBodies(lua_State* L);
int lua_register_kite_physics_EventListenerPhysicsContactWithShapes(lua_State* L);
int lua_register_kite_physics_PhysicsJoint(lua_State* L);
int lua_register_kite_physics_PhysicsJointLimit(lua_State* L);
int lua_register_kite_physics_PhysicsJointFixed(lua_State* L);
int lua_register_kite_physics_PhysicsJointMotor(lua_State* L);
int lua_register_kite_physics_PhysicsJointRatchet(lua_State* L);
int lua_register_kite_physics_PhysicsJointDistance(lua_State* L);
int lua_register_kite_physics_PhysicsJointPin(lua_State* L);
int lua_register_kite_physics_PhysicsJointGear(lua_State* L);
int lua_register_kite_physics_PhysicsJointRotarySpring(lua_State* L);
int lua_register_kite_physics_PhysicsJointGroove(lua_State* L);
int lua_register_kite_physics_PhysicsJointRotaryLimit(lua_State* L);
int lua_register_kite_physics_PhysicsJointSpring(lua_State* L);
