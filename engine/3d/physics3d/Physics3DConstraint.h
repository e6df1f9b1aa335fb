// Constraints between rigid bodies of the 3D physics world.
#pragma once

#include "foundation/Ref.h"
#include "foundation/Vec3.h"

class btTypedConstraint;

namespace kite {

class Physics3DRigidBody;

class Physics3DConstraint : public Ref {
 public:
  enum class ConstraintType { UNKNOWN, POINT_TO_POINT };

  ~Physics3DConstraint() override;
  ConstraintType getConstraintType() const { return _type; }
  btTypedConstraint* getbtContraint() const { return _constraint; }
  // The bodies linked; B is null for a constraint to a point in the world.
  Physics3DRigidBody* getBodyA() const { return _bodyA; }
  Physics3DRigidBody* getBodyB() const { return _bodyB; }
  bool isEnabled() const;
  void setEnabled(bool enabled);

 protected:
  Physics3DConstraint() = default;

  btTypedConstraint* _constraint = nullptr;
  Physics3DRigidBody* _bodyA = nullptr;  // retained
  Physics3DRigidBody* _bodyB = nullptr;  // retained
  ConstraintType _type = ConstraintType::UNKNOWN;
};

class Physics3DPointToPointConstraint : public Physics3DConstraint {
 public:
  // Holds a point of A (in A's frame) where it is in the world; or ties a
  // point of A to a point of B. Null (and a log line) without a body.
  static Physics3DPointToPointConstraint* create(Physics3DRigidBody* bodyA, const Vec3& pivotPointInA);
  static Physics3DPointToPointConstraint* create(Physics3DRigidBody* bodyA, Physics3DRigidBody* bodyB,
                                                 const Vec3& pivotPointInA, const Vec3& pivotPointInB);

  void setPivotPointInA(const Vec3& pivot);
  Vec3 getPivotPointInA() const;

 private:
  Physics3DPointToPointConstraint() = default;
};

}  // namespace kite
