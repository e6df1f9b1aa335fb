/*
 * Builds the Lua class tables for physics bodies, the physics world and the debug-draw type, and
 * exports one registration function for each. As in the other binding files, each table lives in a
 * function-local static made on first call. The body table sits under Ref and collects the body's
 * motion, mass, shape and bitmask members plus its static factories. The world table has no parent
 * and no factory. Overloaded engine functions are split by explicit signatures through B::of, and
 * trailing bool parameters default to true through luaDefaults.
 */
#include "nodes/Node.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsDebugDraw.h"
#include "physics/PhysicsJoint.h"
#include "physics/PhysicsShape.h"
#include "physics/PhysicsWorld.h"
#include "scripting/lua-bindings/classes/lua_kite_physics.h"
#include "scripting/lua-bindings/classes/lua_kite_Ref.h"

namespace kite {

namespace {

// create comes in three forms: no argument, one float or two floats. The four shape-based
// factories each fill their trailing parameters from luaDefaults.
const LuaClass& luaClassPhysicsBody() {
  using P = PhysicsBody;
  using B = LuaClassBuilder<P>;
  // applyImpulse and applyForce each have a form taking two Vec2 values and a form taking one.
  // removeShape accepts an int index or a shape pointer, and each form is wrapped in luaDefaults
  // on its own so both keep the trailing true. addShape and removeAllShapes share that default.
  // createEdgeBox fills PHYSICSBODY_MATERIAL_DEFAULT, 1.0f and Vec2::ZERO, while
  // PhysicsShapeEdgeBox.create uses 0.0f in the middle position.
  static const LuaClass table =
      B(KT_LUA_UNIT_PHYSICS, "PhysicsBody", &luaClassRef())
          .member("isGravityEnabled", &P::isGravityEnabled)
          .member("resetForces", &P::resetForces)
          .member("getVelocityLimit", &P::getVelocityLimit)
          .member("setGroup", &P::setGroup)
          .member("getMass", &P::getMass)
          .member("getCollisionBitmask", &P::getCollisionBitmask)
          .member("getRotationOffset", &P::getRotationOffset)
          .member("getRotation", &P::getRotation)
          .member("getMoment", &P::getMoment)
          .memberOverloads("applyImpulse", B::of<void(const Vec2&, const Vec2&)>(&P::applyImpulse),
                           B::of<void(const Vec2&)>(&P::applyImpulse))
          .member("setRotationOffset", &P::setRotationOffset)
          .memberOverloads("applyForce", B::of<void(const Vec2&, const Vec2&)>(&P::applyForce),
                           B::of<void(const Vec2&)>(&P::applyForce))
          .member("addShape", luaDefaults(&P::addShape, true))
          .member("applyTorque", &P::applyTorque)
          .member("getAngularVelocityLimit", &P::getAngularVelocityLimit)
          .member("setAngularVelocityLimit", &P::setAngularVelocityLimit)
          .member("getVelocity", &P::getVelocity)
          .member("getLinearDamping", &P::getLinearDamping)
          .member("removeAllShapes", luaDefaults(&P::removeAllShapes, true))
          .member("setAngularDamping", &P::setAngularDamping)
          .member("setVelocityLimit", &P::setVelocityLimit)
          .member("setResting", &P::setResting)
          .member("getPositionOffset", &P::getPositionOffset)
          .member("setCategoryBitmask", &P::setCategoryBitmask)
          .member("getWorld", &P::getWorld)
          .member("getAngularVelocity", &P::getAngularVelocity)
          .member("getPosition", &P::getPosition)
          .member("setEnable", &P::setEnable)
          .member("setGravityEnable", &P::setGravityEnable)
          .member("getGroup", &P::getGroup)
          .member("setMoment", &P::setMoment)
          .member("getTag", &P::getTag)
          .member("local2World", &P::local2World)
          .member("getCategoryBitmask", &P::getCategoryBitmask)
          .member("setDynamic", &P::setDynamic)
          .member("getFirstShape", &P::getFirstShape)
          .member("getShapes", &P::getShapes)
          .member("getContactTestBitmask", &P::getContactTestBitmask)
          .member("setAngularVelocity", &P::setAngularVelocity)
          .member("world2Local", &P::world2Local)
          .member("isEnabled", &P::isEnabled)
          .memberOverloads("removeShape", luaDefaults(B::of<void(int, bool)>(&P::removeShape), true),
                           luaDefaults(B::of<void(PhysicsShape*, bool)>(&P::removeShape), true))
          .member("setMass", &P::setMass)
          .member("addMoment", &P::addMoment)
          .member("setVelocity", &P::setVelocity)
          .member("setLinearDamping", &P::setLinearDamping)
          .member("setCollisionBitmask", &P::setCollisionBitmask)
          .member("setPositionOffset", &P::setPositionOffset)
          .member("setRotationEnable", &P::setRotationEnable)
          .member("isRotationEnabled", &P::isRotationEnabled)
          .member("getCPBody", &P::getCPBody)
          .member("getAngularDamping", &P::getAngularDamping)
          .member("getVelocityAtLocalPoint", &P::getVelocityAtLocalPoint)
          .member("isResting", &P::isResting)
          .member("addMass", &P::addMass)
          .member("getShape", &P::getShape)
          .member("setTag", &P::setTag)
          .member("getVelocityAtWorldPoint", &P::getVelocityAtWorldPoint)
          .member("setContactTestBitmask", &P::setContactTestBitmask)
          .member("removeFromWorld", &P::removeFromWorld)
          .member("isDynamic", &P::isDynamic)
          .member("getNode", &P::getNode)
          .statics("createBox", luaDefaults(&P::createBox, PHYSICSBODY_MATERIAL_DEFAULT, Vec2::ZERO))
          .statics("createEdgeSegment",
                   luaDefaults(&P::createEdgeSegment, PHYSICSBODY_MATERIAL_DEFAULT, 1.0f))
          .staticOverloads("create", B::of<P*()>(&P::create), B::of<P*(float, float)>(&P::create),
                           B::of<P*(float)>(&P::create))
          .reports(2)
          .statics("createEdgeBox",
                   luaDefaults(&P::createEdgeBox, PHYSICSBODY_MATERIAL_DEFAULT, 1.0f, Vec2::ZERO))
          .statics("createCircle", luaDefaults(&P::createCircle, PHYSICSBODY_MATERIAL_DEFAULT, Vec2::ZERO))
          .build();
  // The same table object is returned on every call, and its address serves as a parent wherever
  // another table names it.
  return table;
}

// Reached from a scene or a body, never made from Lua; a body argument of
// removeBody cannot be nil.
const LuaClass& luaClassPhysicsWorld() {
  using W = PhysicsWorld;
  using B = LuaClassBuilder<W>;
  // removeBody accepts an int or a body pointer, picked by the signatures given to B::of.
  // removeJoint and removeAllJoints get true for their trailing bool when a script omits it. step,
  // setSpeed, setSubsteps and setUpdateRate are all open to scripts alongside setAutoStep.
  static const LuaClass table =
      B(KT_LUA_UNIT_PHYSICS, "PhysicsWorld")
          .member("setGravity", &W::setGravity)
          .member("getAllBodies", &W::getAllBodies)
          .member("getDebugDrawMask", &W::getDebugDrawMask)
          .member("setSubsteps", &W::setSubsteps)
          .member("setAutoStep", &W::setAutoStep)
          .member("addJoint", &W::addJoint)
          .member("removeAllJoints", luaDefaults(&W::removeAllJoints, true))
          .member("isAutoStep", &W::isAutoStep)
          .memberOverloads("removeBody", B::of<void(int)>(&W::removeBody),
                           B::of<void(PhysicsBody*)>(&W::removeBody))
          .notNull(0)
          .member("removeJoint", luaDefaults(&W::removeJoint, true))
          .member("getShapes", &W::getShapes)
          .member("step", &W::step)
          .member("setDebugDrawMask", &W::setDebugDrawMask)
          .member("getGravity", &W::getGravity)
          .member("setUpdateRate", &W::setUpdateRate)
          .member("getSubsteps", &W::getSubsteps)
          .member("getSpeed", &W::getSpeed)
          .member("getUpdateRate", &W::getUpdateRate)
          .member("removeAllBodies", &W::removeAllBodies)
          .member("setSpeed", &W::setSpeed)
          .member("getShape", &W::getShape)
          .member("getBody", &W::getBody)
          .build();
  return table;
}

// The debug-draw table is built from its class name and unit alone, with no parent, members or
// constructor.
const LuaClass& luaClassPhysicsDebugDraw() {
  static const LuaClass table = LuaClassBuilder<PhysicsDebugDraw>(KT_LUA_UNIT_PHYSICS, "PhysicsDebugDraw").build();
  return table;
}

}  // namespace

}  // namespace kite

// Each function hands its getter's table to luaRegisterClass; calling the body getter also builds
// the Ref table it names as parent if it does not exist yet.
int lua_register_kite_physics_PhysicsBody(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassPhysicsBody());
}
int lua_register_kite_physics_PhysicsWorld(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassPhysicsWorld());
}
int lua_register_kite_physics_PhysicsDebugDraw(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassPhysicsDebugDraw());
}
