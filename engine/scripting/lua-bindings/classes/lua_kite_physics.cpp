/*
 * Registers every class of the 2D physics module in one call, reading each Lua name and its
 * registration function from a fixed slot table. register_all_kite_physics wraps the table with
 * luaClassList and hands it to luaRegisterSlots, together with the physics unit descriptor from
 * the header. The entries are listed in registration order.
 */
#include "scripting/lua-bindings/classes/lua_kite_physics.h"

namespace kite {

namespace {

// Bases before their subclasses; otherwise the order is the module's own.
const LuaClassSlot kPhysicsSlots[] = {
    {"kt.PhysicsBody", lua_register_kite_physics_PhysicsBody},
    {"kt.PhysicsWorld", lua_register_kite_physics_PhysicsWorld},
    {"kt.PhysicsJoint", lua_register_kite_physics_PhysicsJoint},
    {"kt.PhysicsJointLimit", lua_register_kite_physics_PhysicsJointLimit},
    {"kt.PhysicsJointFixed", lua_register_kite_physics_PhysicsJointFixed},
    {"kt.EventListenerPhysicsContact", lua_register_kite_physics_EventListenerPhysicsContact},
    {"kt.EventListenerPhysicsContactWithGroup", lua_register_kite_physics_EventListenerPhysicsContactWithGroup},
    {"kt.PhysicsShape", lua_register_kite_physics_PhysicsShape},
    {"kt.PhysicsShapePolygon", lua_register_kite_physics_PhysicsShapePolygon},
    {"kt.PhysicsShapeBox", lua_register_kite_physics_PhysicsShapeBox},
    {"kt.PhysicsJointMotor", lua_register_kite_physics_PhysicsJointMotor},
    {"kt.PhysicsJointRatchet", lua_register_kite_physics_PhysicsJointRatchet},
    {"kt.PhysicsJointDistance", lua_register_kite_physics_PhysicsJointDistance},
    {"kt.PhysicsShapeCircle", lua_register_kite_physics_PhysicsShapeCircle},
    {"kt.PhysicsShapeEdgePolygon", lua_register_kite_physics_PhysicsShapeEdgePolygon},
    {"kt.PhysicsJointPin", lua_register_kite_physics_PhysicsJointPin},
    {"kt.PhysicsContactPreSolve", lua_register_kite_physics_PhysicsContactPreSolve},
    {"kt.PhysicsDebugDraw", lua_register_kite_physics_PhysicsDebugDraw},
    {"kt.PhysicsShapeEdgeChain", lua_register_kite_physics_PhysicsShapeEdgeChain},
    {"kt.PhysicsShapeEdgeSegment", lua_register_kite_physics_PhysicsShapeEdgeSegment},
    {"kt.PhysicsJointGear", lua_register_kite_physics_PhysicsJointGear},
    {"kt.PhysicsContact", lua_register_kite_physics_PhysicsContact},
    {"kt.EventListenerPhysicsContactWithBodies", lua_register_kite_physics_EventListenerPhysicsContactWithBodies},
    {"kt.PhysicsJointRotarySpring", lua_register_kite_physics_PhysicsJointRotarySpring},
    {"kt.PhysicsContactPostSolve", lua_register_kite_physics_PhysicsContactPostSolve},
    {"kt.PhysicsJointGroove", lua_register_kite_physics_PhysicsJointGroove},
    {"kt.PhysicsShapeEdgeBox", lua_register_kite_physics_PhysicsShapeEdgeBox},
    {"kt.PhysicsJointRotaryLimit", lua_register_kite_physics_PhysicsJointRotaryLimit},
    {"kt.PhysicsJointSpring", lua_register_kite_physics_PhysicsJointSpring},
    {"kt.EventListenerPhysicsContactWithShapes", lua_register_kite_physics_EventListenerPhysicsContactWithShapes},
};

}  // namespace

}  // namespace kite

// A new subclass slot must come after its base's slot: a new joint after kt.PhysicsJoint, a new
// shape after kt.PhysicsShape, and a new listener after kt.EventListenerPhysicsContact. The
// header's declaration order plays no part.
int register_all_kite_physics(lua_State* L) {
  // Returns luaRegisterSlots' result unchanged.
  return kite::luaRegisterSlots(L, kite::KT_LUA_UNIT_PHYSICS, kite::luaClassList(kite::kPhysicsSlots));
}
