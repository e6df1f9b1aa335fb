/*
 * Wraps a Bullet constraint together with the bodies it links. Each create checks its bodies,
 * builds a Bullet point-to-point constraint on their Bullet rigid bodies, retains the bodies and
 * returns an autoreleased object. The destructor deletes the Bullet constraint before releasing
 * the bodies it refers to.
 */
#include "3d/physics3d/Physics3DConstraint.h"

#include <btBulletDynamicsCommon.h>

#include <new>

#include "3d/physics3d/Physics3DConvert.h"
#include "3d/physics3d/Physics3DObject.h"
#include "foundation/Log.h"

namespace kite {

Physics3DConstraint::~Physics3DConstraint() {
  // The Bullet constraint is deleted first, while the bodies it holds references to are still
  // retained.
  delete _constraint;
  if (_bodyA) _bodyA->release();
  if (_bodyB) _bodyB->release();
}

bool Physics3DConstraint::isEnabled() const { return _constraint->isEnabled(); }

void Physics3DConstraint::setEnabled(bool enabled) { _constraint->setEnabled(enabled); }

Physics3DPointToPointConstraint* Physics3DPointToPointConstraint::create(Physics3DRigidBody* bodyA,
                                                                         const Vec3& pivotPointInA) {
  if (!bodyA) {
    log("Physics3DPointToPointConstraint: a constraint needs a body");
    return nullptr;
  }
  auto* constraint = new (std::nothrow) Physics3DPointToPointConstraint();
  if (!constraint) return nullptr;
  constraint->_type = ConstraintType::POINT_TO_POINT;
  // With a single body, Bullet holds A's pivot at the world point it occupies when the constraint
  // is made.
  constraint->_constraint = new btPoint2PointConstraint(*bodyA->getRigidBody(), convertVec3TobtVector3(pivotPointInA));
  constraint->_bodyA = bodyA;
  // Each linked body is retained once here, and the destructor releases the same bodies.
  bodyA->retain();
  constraint->autorelease();
  return constraint;
}

Physics3DPointToPointConstraint* Physics3DPointToPointConstraint::create(Physics3DRigidBody* bodyA,
                                                                         Physics3DRigidBody* bodyB,
                                                                         const Vec3& pivotPointInA,
                                                                         const Vec3& pivotPointInB) {
  if (!bodyA || !bodyB) {
    log("Physics3DPointToPointConstraint: a constraint needs two bodies");
    return nullptr;
  }
  auto* constraint = new (std::nothrow) Physics3DPointToPointConstraint();
  if (!constraint) return nullptr;
  constraint->_type = ConstraintType::POINT_TO_POINT;
  constraint->_constraint =
      new btPoint2PointConstraint(*bodyA->getRigidBody(), *bodyB->getRigidBody(),
                                  convertVec3TobtVector3(pivotPointInA), convertVec3TobtVector3(pivotPointInB));
  constraint->_bodyA = bodyA;
  // Both bodies are stored and retained, so the destructor releases each of them once.
  constraint->_bodyB = bodyB;
  bodyA->retain();
  bodyB->retain();
  constraint->autorelease();
  return constraint;
}

void Physics3DPointToPointConstraint::setPivotPointInA(const Vec3& pivot) {
  // The cast holds because create, the only way to make this class, always stores a
  // btPoint2PointConstraint.
  static_cast<btPoint2PointConstraint*>(_constraint)->setPivotA(convertVec3TobtVector3(pivot));
}

Vec3 Physics3DPointToPointConstraint::getPivotPointInA() const {
  return convertbtVector3ToVec3(static_cast<btPoint2PointConstraint*>(_constraint)->getPivotInA());
}

}  // namespace kite
