// Objects of the 3D physics world: shapes, rigid bodies and ghost colliders
// over Bullet. Each Bullet object points back at its one physics object
// through its user pointer.
#pragma once

#include <functional>
#include <vector>

#include "foundation/Mat4.h"
#include "foundation/Ref.h"
#include "foundation/Vec3.h"

class btCollisionObject;
class btCollisionShape;
class btDefaultMotionState;
class btGhostObject;
class btRigidBody;

namespace kite {

class Physics3DConstraint;
class Physics3DObject;
class Physics3DWorld;

struct Physics3DCollisionInfo {
  struct CollisionPoint {
    Vec3 localPointA;
    Vec3 worldPointA;
    Vec3 localPointB;
    Vec3 worldPointB;
    Vec3 worldNormalB;
  };
  Physics3DObject* objectA = nullptr;
  Physics3DObject* objectB = nullptr;
  std::vector<CollisionPoint> contactPoints;
};

// A Bullet collision shape, shared by the objects built on it.
class Physics3DShape : public Ref {
 public:
  enum class ShapeType { UNKNOWN, BOX, SPHERE };

  // A box of the given full extent; a sphere of the given radius. Null (and a
  // log line) for a negative or non-finite size.
  static Physics3DShape* createBox(const Vec3& extent);
  static Physics3DShape* createSphere(float radius);

  ~Physics3DShape() override;
  ShapeType getShapeType() const { return _type; }
  btCollisionShape* getbtShape() const { return _btShape; }

 private:
  Physics3DShape() = default;
  ShapeType _type = ShapeType::UNKNOWN;
  btCollisionShape* _btShape = nullptr;
};

class Physics3DObject : public Ref {
 public:
  enum class PhysicsObjType { UNKNOWN = 0, RIGID_BODY = 1, COLLIDER = 2 };
  using CollisionCallbackFunc = std::function<void(const Physics3DCollisionInfo&)>;

  ~Physics3DObject() override;
  virtual PhysicsObjType getObjType() const = 0;
  int objectType() const { return int(getObjType()); }
  virtual Mat4 worldTransform() const = 0;
  // The Bullet object this one stands for.
  virtual btCollisionObject* getbtCollisionObject() const = 0;

  // Setting or clearing the callback tells the world to ask again.
  void setCollisionCallback(const CollisionCallbackFunc& callback);
  const CollisionCallbackFunc& getCollisionCallback() const { return _collisionCallback; }
  bool needCollisionCallback() const { return bool(_collisionCallback); }

  // The world holding the object, or null.
  Physics3DWorld* getPhysicsWorld() const { return _physicsWorld; }
  void setPhysicsWorld(Physics3DWorld* world) { _physicsWorld = world; }

  // The object behind a Bullet object, read from its user pointer.
  static Physics3DObject* fromBullet(const btCollisionObject* object);

 protected:
  Physics3DObject() = default;

  CollisionCallbackFunc _collisionCallback;
  Physics3DWorld* _physicsWorld = nullptr;  // not retained
};

struct Physics3DRigidBodyDes {
  float mass = 0.0f;  // 0 makes a static body
  Vec3 localInertia;  // computed from the shape when zero and the mass is positive
  Physics3DShape* shape = nullptr;
  Mat4 originalTransform;
  bool disableSleep = false;
};

class Physics3DRigidBody : public Physics3DObject {
 public:
  // Null (and a log line) without a shape or with a negative or non-finite mass.
  static Physics3DRigidBody* create(Physics3DRigidBodyDes* info);

  ~Physics3DRigidBody() override;
  PhysicsObjType getObjType() const override { return PhysicsObjType::RIGID_BODY; }
  Mat4 worldTransform() const override;
  btCollisionObject* getbtCollisionObject() const override;
  btRigidBody* getRigidBody() const { return _btRigidBody; }
  btDefaultMotionState* getMotionState() const { return _motionState; }
  Physics3DShape* getShape() const { return _shape; }

  void setLinearVelocity(const Vec3& velocity);
  Vec3 getLinearVelocity() const;

  // Constraints attached to this body, retained, in the order added.
  void addConstraint(Physics3DConstraint* constraint);
  void removeConstraint(Physics3DConstraint* constraint);
  void removeAllConstraints();
  const std::vector<Physics3DConstraint*>& getConstraints() const { return _constraintList; }

 private:
  Physics3DRigidBody() = default;
  bool init(Physics3DRigidBodyDes* info);

  btRigidBody* _btRigidBody = nullptr;
  btDefaultMotionState* _motionState = nullptr;
  Physics3DShape* _shape = nullptr;  // retained
  std::vector<Physics3DConstraint*> _constraintList;
};

struct Physics3DColliderDes {
  Physics3DShape* shape = nullptr;
  Mat4 originalTransform;
  bool isTrigger = false;
};

// A ghost object: it reports what overlaps it and pushes nothing.
class Physics3DCollider : public Physics3DObject {
 public:
  static Physics3DCollider* create(Physics3DColliderDes* info);

  ~Physics3DCollider() override;
  PhysicsObjType getObjType() const override { return PhysicsObjType::COLLIDER; }
  Mat4 worldTransform() const override;
  btCollisionObject* getbtCollisionObject() const override;
  btGhostObject* getGhostObject() const { return _btGhostObject; }
  bool isTrigger() const;
  // The objects overlapping the ghost after the last step.
  int getOverlappingCount() const;

 private:
  Physics3DCollider() = default;
  bool init(Physics3DColliderDes* info);

  btGhostObject* _btGhostObject = nullptr;
  Physics3DShape* _shape = nullptr;  // retained
};

}  // namespace kite
