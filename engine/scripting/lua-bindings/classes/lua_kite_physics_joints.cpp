/*
 * Builds the Lua class tables for the physics joint types and exports one registration function
 * per table. Each getter keeps its table in a function-local static, so the builder chain runs
 * once, on the first call, and later calls return the same object. Every joint kind names the
 * PhysicsJoint table as its parent, so asking for any joint table first builds the base table.
 * Each joint kind exposes its protected createConstraints through LuaOpenJoint. Each also passes
 * its finished builder through luaJointBodies right after registering construct.
 */
#include "physics/PhysicsBody.h"
#include "physics/PhysicsJoint.h"
#include "physics/PhysicsWorld.h"
#include "scripting/lua-bindings/classes/lua_kite_physics.h"

namespace kite {

namespace {

// A joint kind's own constraint creation, protected in the engine, named
// through a subclass.
template <class J>
struct LuaOpenJoint : J {
  using J::createConstraints;
};

// JB<J> only shortens the builder name; every table below is built with LuaClassBuilder of its own
// joint type.
template <class J>
using JB = LuaClassBuilder<J>;

// The base table lists the members shared by all joint kinds and has no parent, constructor or
// static entry. Scripts therefore get joint objects only from a kind's construct or from calls
// that return one.
const LuaClass& luaClassPhysicsJoint() {
  using J = PhysicsJoint;
  // Built in one chain on a temporary builder, since no step here needs the builder by name.
  static const LuaClass table = JB<J>(KT_LUA_UNIT_PHYSICS, "PhysicsJoint")
                                    .member("getBodyA", &J::getBodyA)
                                    .member("getBodyB", &J::getBodyB)
                                    .member("getMaxForce", &J::getMaxForce)
                                    .member("setMaxForce", &J::setMaxForce)
                                    .member("isEnabled", &J::isEnabled)
                                    .member("setEnable", &J::setEnable)
                                    .member("setCollisionEnable", &J::setCollisionEnable)
                                    .member("getWorld", &J::getWorld)
                                    .member("setTag", &J::setTag)
                                    .member("removeFormWorld", &J::removeFormWorld)
                                    .member("isCollisionEnabled", &J::isCollisionEnabled)
                                    .member("getTag", &J::getTag)
                                    .build();
  // The table is static, so this reference stays valid after the call; each joint kind below
  // passes its address as the parent.
  return table;
}

// Bodies given to construct cannot be nil.
template <class J>
JB<J>& luaJointBodies(JB<J>& b) {
  // Each joint table below adds construct as its last entry and then calls this, so the checks on
  // argument positions 0 and 1 follow construct directly in the chain. Keep construct last when
  // adding members to a joint table.
  return b.notNull(0).notNull(1);
}

const LuaClass& luaClassPhysicsJointLimit() {
  using J = PhysicsJointLimit;
  using B = JB<J>;
  // A lambda wraps the steps because the builder must be a named object to be passed to
  // luaJointBodies by reference. The lambda still runs only once, when the static is first
  // initialised.
  static const LuaClass table = [] {
    // The third argument links the base joint table as parent; calling its getter here builds that
    // table first if it does not exist yet.
    B b(KT_LUA_UNIT_PHYSICS, "PhysicsJointLimit", &luaClassPhysicsJoint());
    // createConstraints is named through LuaOpenJoint<J>, but with the using-declaration the
    // pointer is still a member pointer of J. It is therefore called on the joint itself, and no
    // LuaOpenJoint object is ever made. B::of with a full signature picks each construct overload,
    // since taking the address of an overloaded function needs a target type. Both forms take two
    // bodies and two Vec2 anchors, and the longer one adds two floats.
    b.member("setAnchr2", &J::setAnchr2)
        .member("setAnchr1", &J::setAnchr1)
        .member("setMax", &J::setMax)
        .member("getAnchr2", &J::getAnchr2)
        .member("getAnchr1", &J::getAnchr1)
        .member("createConstraints", &LuaOpenJoint<J>::createConstraints)
        .member("getMin", &J::getMin)
        .member("getMax", &J::getMax)
        .member("setMin", &J::setMin)
        .staticOverloads("construct",
                         B::of<J*(PhysicsBody*, PhysicsBody*, const Vec2&, const Vec2&, float, float)>(&J::construct),
                         B::of<J*(PhysicsBody*, PhysicsBody*, const Vec2&, const Vec2&)>(&J::construct));
    // build runs only after both nil checks are attached, so the stored table already carries
    // them.
    return luaJointBodies(b).build();
  }();
  return table;
}

const LuaClass& luaClassPhysicsJointFixed() {
  using J = PhysicsJointFixed;
  static const LuaClass table = [] {
    JB<J> b(KT_LUA_UNIT_PHYSICS, "PhysicsJointFixed", &luaClassPhysicsJoint());
    // construct has a single form here, so statics takes &J::construct directly, with no B::of
    // signature.
    b.member("createConstraints", &LuaOpenJoint<J>::createConstraints).statics("construct", &J::construct);
    return luaJointBodies(b).build();
  }();
  return table;
}

const LuaClass& luaClassPhysicsJointMotor() {
  using J = PhysicsJointMotor;
  static const LuaClass table = [] {
    JB<J> b(KT_LUA_UNIT_PHYSICS, "PhysicsJointMotor", &luaClassPhysicsJoint());
    // Motor adds only its rate accessors to the shared joint members; like the other single-form
    // kinds, it takes construct without a signature.
    b.member("setRate", &J::setRate)
        .member("getRate", &J::getRate)
        .member("createConstraints", &LuaOpenJoint<J>::createConstraints)
        .statics("construct", &J::construct);
    return luaJointBodies(b).build();
  }();
  return table;
}

const LuaClass& luaClassPhysicsJointRatchet() {
  using J = PhysicsJointRatchet;
  static const LuaClass table = [] {
    JB<J> b(KT_LUA_UNIT_PHYSICS, "PhysicsJointRatchet", &luaClassPhysicsJoint());
    // Ratchet's angle, phase and ratchet values each have their own getter and setter pair;
    // construct again comes last so luaJointBodies checks its two body arguments.
    b.member("getAngle", &J::getAngle)
        .member("setAngle", &J::setAngle)
        .member("createConstraints", &LuaOpenJoint<J>::createConstraints)
        .member("setPhase", &J::setPhase)
        .member("getPhase", &J::getPhase)
        .member("setRatchet", &J::setRatchet)
        .member("getRatchet", &J::getRatchet)
        .statics("construct", &J::construct);
    return luaJointBodies(b).build();
  }();
  return table;
}

const LuaClass& luaClassPhysicsJointDistance() {
  using J = PhysicsJointDistance;
  static const LuaClass table = [] {
    JB<J> b(KT_LUA_UNIT_PHYSICS, "PhysicsJointDistance", &luaClassPhysicsJoint());
    b.member("createConstraints", &LuaOpenJoint<J>::createConstraints)
        .member("setDistance", &J::setDistance)
        .member("getDistance", &J::getDistance)
        .statics("construct", &J::construct);
    return luaJointBodies(b).build();
  }();
  return table;
}

const LuaClass& luaClassPhysicsJointPin() {
  using J = PhysicsJointPin;
  using B = JB<J>;
  static const LuaClass table = [] {
    B b(KT_LUA_UNIT_PHYSICS, "PhysicsJointPin", &luaClassPhysicsJoint());
    // The two Pin construct forms differ by anchors: two Vec2 values or one. In both, the two
    // bodies lead, so the same nil checks fit either form.
    b.member("createConstraints", &LuaOpenJoint<J>::createConstraints)
        .staticOverloads("construct", B::of<J*(PhysicsBody*, PhysicsBody*, const Vec2&, const Vec2&)>(&J::construct),
                         B::of<J*(PhysicsBody*, PhysicsBody*, const Vec2&)>(&J::construct));
    return luaJointBodies(b).build();
  }();
  return table;
}

const LuaClass& luaClassPhysicsJointGear() {
  using J = PhysicsJointGear;
  static const LuaClass table = [] {
    JB<J> b(KT_LUA_UNIT_PHYSICS, "PhysicsJointGear", &luaClassPhysicsJoint());
    b.member("setRatio", &J::setRatio)
        .member("getPhase", &J::getPhase)
        .member("setPhase", &J::setPhase)
        .member("createConstraints", &LuaOpenJoint<J>::createConstraints)
        .member("getRatio", &J::getRatio)
        .statics("construct", &J::construct);
    return luaJointBodies(b).build();
  }();
  return table;
}

const LuaClass& luaClassPhysicsJointRotarySpring() {
  using J = PhysicsJointRotarySpring;
  static const LuaClass table = [] {
    JB<J> b(KT_LUA_UNIT_PHYSICS, "PhysicsJointRotarySpring", &luaClassPhysicsJoint());
    b.member("getDamping", &J::getDamping)
        .member("setRestAngle", &J::setRestAngle)
        .member("getStiffness", &J::getStiffness)
        .member("createConstraints", &LuaOpenJoint<J>::createConstraints)
        .member("setStiffness", &J::setStiffness)
        .member("setDamping", &J::setDamping)
        .member("getRestAngle", &J::getRestAngle)
        .statics("construct", &J::construct);
    return luaJointBodies(b).build();
  }();
  return table;
}

const LuaClass& luaClassPhysicsJointGroove() {
  using J = PhysicsJointGroove;
  static const LuaClass table = [] {
    JB<J> b(KT_LUA_UNIT_PHYSICS, "PhysicsJointGroove", &luaClassPhysicsJoint());
    // Groove exposes the groove end points and the second anchor, but no first anchor.
    b.member("setAnchr2", &J::setAnchr2)
        .member("setGrooveA", &J::setGrooveA)
        .member("setGrooveB", &J::setGrooveB)
        .member("getGrooveA", &J::getGrooveA)
        .member("getGrooveB", &J::getGrooveB)
        .member("getAnchr2", &J::getAnchr2)
        .member("createConstraints", &LuaOpenJoint<J>::createConstraints)
        .statics("construct", &J::construct);
    return luaJointBodies(b).build();
  }();
  return table;
}

const LuaClass& luaClassPhysicsJointRotaryLimit() {
  using J = PhysicsJointRotaryLimit;
  using B = JB<J>;
  static const LuaClass table = [] {
    B b(KT_LUA_UNIT_PHYSICS, "PhysicsJointRotaryLimit", &luaClassPhysicsJoint());
    // RotaryLimit's construct comes with or without the min and max floats after the two bodies.
    // getMin, getMax, setMin and setMax work on the same pair after creation.
    b.member("getMax", &J::getMax)
        .member("createConstraints", &LuaOpenJoint<J>::createConstraints)
        .member("setMin", &J::setMin)
        .member("setMax", &J::setMax)
        .member("getMin", &J::getMin)
        .staticOverloads("construct", B::of<J*(PhysicsBody*, PhysicsBody*)>(&J::construct),
                         B::of<J*(PhysicsBody*, PhysicsBody*, float, float)>(&J::construct));
    return luaJointBodies(b).build();
  }();
  return table;
}

const LuaClass& luaClassPhysicsJointSpring() {
  using J = PhysicsJointSpring;
  static const LuaClass table = [] {
    JB<J> b(KT_LUA_UNIT_PHYSICS, "PhysicsJointSpring", &luaClassPhysicsJoint());
    // Spring carries the most accessors of any kind here: both anchors, rest length, stiffness and
    // damping. Its construct still has a single form.
    b.member("setAnchr2", &J::setAnchr2)
        .member("setAnchr1", &J::setAnchr1)
        .member("getDamping", &J::getDamping)
        .member("setStiffness", &J::setStiffness)
        .member("getRestLength", &J::getRestLength)
        .member("getAnchr2", &J::getAnchr2)
        .member("getAnchr1", &J::getAnchr1)
        .member("getStiffness", &J::getStiffness)
        .member("createConstraints", &LuaOpenJoint<J>::createConstraints)
        .member("setRestLength", &J::setRestLength)
        .member("setDamping", &J::setDamping)
        .statics("construct", &J::construct);
    return luaJointBodies(b).build();
  }();
  return table;
}

}  // namespace

}  // namespace kite

// Defines one global registration function per table. NAME is pasted into both the exported name
// lua_register_kite_physics_NAME and the getter kite::luaClassNAME, so a new joint kind needs a
// getter named luaClass plus the same suffix. The functions lie outside the kite namespace but
// reach the unnamed-namespace getters through kite::, which works because they are in the same
// file.
#define KT_PHYSICS_JOINT_REGISTRATION(NAME)                      \
  int lua_register_kite_physics_##NAME(lua_State* L) {           \
    return kite::luaRegisterClass(L, kite::luaClass##NAME());    \
  }
// Each line below emits one registration function, and the #undef after the list keeps the macro
// from reaching any later code in this file.
KT_PHYSICS_JOINT_REGISTRATION(PhysicsJoint)
KT_PHYSICS_JOINT_REGISTRATION(PhysicsJointLimit)
KT_PHYSICS_JOINT_REGISTRATION(PhysicsJointFixed)
KT_PHYSICS_JOINT_REGISTRATION(PhysicsJointMotor)
KT_PHYSICS_JOINT_REGISTRATION(PhysicsJointRatchet)
KT_PHYSICS_JOINT_REGISTRATION(PhysicsJointDistance)
KT_PHYSICS_JOINT_REGISTRATION(PhysicsJointPin)
KT_PHYSICS_JOINT_REGISTRATION(PhysicsJointGear)
KT_PHYSICS_JOINT_REGISTRATION(PhysicsJointRotarySpring)
KT_PHYSICS_JOINT_REGISTRATION(PhysicsJointGroove)
KT_PHYSICS_JOINT_REGISTRATION(PhysicsJointRotaryLimit)
KT_PHYSICS_JOINT_REGISTRATION(PhysicsJointSpring)
#undef KT_PHYSICS_JOINT_REGISTRATION
