/*
 * Implements the engine–Bullet math conversions, the shapes and the two kinds of physics object.
 * Each create builds its object with a nothrow new, runs the checks, and returns the object
 * autoreleased, or returns null after a log line. Rigid bodies and colliders retain their shape,
 * own their Bullet objects, and store themselves as the Bullet object's user pointer, which
 * fromBullet reads back. Rigid bodies also retain each attached constraint until it is removed or
 * the body is destroyed.
 */
#include "3d/physics3d/Physics3DObject.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <LinearMath/btDefaultMotionState.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <new>

#include "3d/physics3d/Physics3DConstraint.h"
#include "3d/physics3d/Physics3DConvert.h"
#include "3d/physics3d/Physics3DWorld.h"
#include "foundation/Log.h"

namespace kite {

Vec3 convertbtVector3ToVec3(const btVector3& vector) { return Vec3(vector.x(), vector.y(), vector.z()); }

btVector3 convertVec3TobtVector3(const Vec3& vector) { return btVector3(vector.x, vector.y, vector.z); }

btTransform convertMat4TobtTransform(const Mat4& matrix) {
  const float* m = matrix.m;
  // Mat4 is column-major with the translation in m[12..14], while btMatrix3x3 takes rows. Each row
  // is therefore gathered across the columns; row 0 is (m[0], m[4], m[8]).
  btMatrix3x3 basis(m[0], m[4], m[8], m[1], m[5], m[9], m[2], m[6], m[10]);
  return btTransform(basis, btVector3(m[12], m[13], m[14]));
}

Mat4 convertbtTransformToMat4(const btTransform& transform) {
  Mat4 matrix;
  // getOpenGLMatrix writes 16 column-major floats, including the bottom row (0, 0, 0, 1).
  transform.getOpenGLMatrix(matrix.m);
  return matrix;
}

Physics3DShape::~Physics3DShape() { delete _btShape; }

Physics3DShape* Physics3DShape::createBox(const Vec3& extent) {
  for (float v : {extent.x, extent.y, extent.z}) {
    // The negated tests reject NaN and infinity; zero passes and makes a flat box.
    if (!std::isfinite(v) || v < 0) {
      log("Physics3DShape: box extent (%g, %g, %g) is not valid", double(extent.x), double(extent.y),
          double(extent.z));
      return nullptr;
    }
  }
  auto* shape = new (std::nothrow) Physics3DShape();
  if (!shape) return nullptr;
  shape->_type = ShapeType::BOX;
  // btBoxShape takes half-extents, so an extent of (2, 4, 6) becomes (1, 2, 3).
  shape->_btShape = new btBoxShape(convertVec3TobtVector3(extent * 0.5f));
  shape->autorelease();
  return shape;
}

Physics3DShape* Physics3DShape::createSphere(float radius) {
  if (!std::isfinite(radius) || radius < 0) {
    log("Physics3DShape: sphere radius %g is not valid", double(radius));
    return nullptr;
  }
  auto* shape = new (std::nothrow) Physics3DShape();
  if (!shape) return nullptr;
  shape->_type = ShapeType::SPHERE;
  shape->_btShape = new btSphereShape(radius);
  shape->autorelease();
  return shape;
}

Physics3DObject::~Physics3DObject() = default;

void Physics3DObject::setCollisionCallback(const CollisionCallbackFunc& callback) {
  _collisionCallback = callback;
  // The world caches whether any object has a callback. Marking that cache stale makes its next
  // collision check recompute it.
  if (_physicsWorld) _physicsWorld->markCollisionFlagsStale();
}

Physics3DObject* Physics3DObject::fromBullet(const btCollisionObject* object) {
  return object ? static_cast<Physics3DObject*>(object->getUserPointer()) : nullptr;
}

Physics3DRigidBody* Physics3DRigidBody::create(Physics3DRigidBodyDes* info) {
  auto* body = new (std::nothrow) Physics3DRigidBody();
  if (body && body->init(info)) {
    body->autorelease();
    return body;
  }
  // A failed init has retained nothing, so deleting the body directly is enough.
  delete body;
  return nullptr;
}

bool Physics3DRigidBody::init(Physics3DRigidBodyDes* info) {
  if (!info || !info->shape) {
    log("Physics3DRigidBody: a body needs a shape");
    return false;
  }
  if (!std::isfinite(info->mass) || info->mass < 0) {
    log("Physics3DRigidBody: mass %g is not valid", double(info->mass));
    return false;
  }
  _shape = info->shape;
  _shape->retain();
  btVector3 inertia = convertVec3TobtVector3(info->localInertia);
  // Inertia is computed only for a body with positive mass whose given inertia is zero. A mass of
  // 0 keeps zero inertia and makes the body static.
  if (info->mass > 0 && inertia.isZero()) _shape->getbtShape()->calculateLocalInertia(info->mass, inertia);
  // The motion state holds the starting transform, and worldTransform later reads the body's place
  // back from it.
  _motionState = new btDefaultMotionState(convertMat4TobtTransform(info->originalTransform));
  btRigidBody::btRigidBodyConstructionInfo construction(info->mass, _motionState, _shape->getbtShape(), inertia);
  _btRigidBody = new btRigidBody(construction);
  _btRigidBody->setUserPointer(this);
  // The body is never put to sleep, so it keeps being simulated while at rest.
  if (info->disableSleep) _btRigidBody->setActivationState(DISABLE_DEACTIVATION);
  return true;
}

Physics3DRigidBody::~Physics3DRigidBody() {
  // Constraints are released before the Bullet body and motion state are deleted.
  removeAllConstraints();
  delete _btRigidBody;
  delete _motionState;
  if (_shape) _shape->release();
}

Mat4 Physics3DRigidBody::worldTransform() const {
  btTransform transform;
  _motionState->getWorldTransform(transform);
  return convertbtTransformToMat4(transform);
}

btCollisionObject* Physics3DRigidBody::getbtCollisionObject() const { return _btRigidBody; }

void Physics3DRigidBody::setLinearVelocity(const Vec3& velocity) {
  _btRigidBody->setLinearVelocity(convertVec3TobtVector3(velocity));
  // This wakes the body, so a sleeping body takes up the new velocity.
  _btRigidBody->activate();
}

Vec3 Physics3DRigidBody::getLinearVelocity() const {
  return convertbtVector3ToVec3(_btRigidBody->getLinearVelocity());
}

void Physics3DRigidBody::addConstraint(Physics3DConstraint* constraint) {
  if (!constraint) return;
  // Adding a constraint that is already held does nothing, so each constraint is retained at most
  // once per body.
  for (auto* held : _constraintList)
    if (held == constraint) return;
  constraint->retain();
  _constraintList.push_back(constraint);
}

void Physics3DRigidBody::removeConstraint(Physics3DConstraint* constraint) {
  for (auto it = _constraintList.begin(); it != _constraintList.end(); ++it) {
    if (*it == constraint) {
      _constraintList.erase(it);
      constraint->release();
      return;
    }
  }
}

void Physics3DRigidBody::removeAllConstraints() {
  std::vector<Physics3DConstraint*> held;
  // The list is emptied before any release runs, so a release that reaches back into this body
  // finds no entries.
  held.swap(_constraintList);
  for (auto* constraint : held) constraint->release();
}

Physics3DCollider* Physics3DCollider::create(Physics3DColliderDes* info) {
  auto* collider = new (std::nothrow) Physics3DCollider();
  if (collider && collider->init(info)) {
    collider->autorelease();
    return collider;
  }
  delete collider;
  return nullptr;
}

bool Physics3DCollider::init(Physics3DColliderDes* info) {
  if (!info || !info->shape) {
    log("Physics3DCollider: a collider needs a shape");
    return false;
  }
  _shape = info->shape;
  _shape->retain();
  _btGhostObject = new btPairCachingGhostObject();
  _btGhostObject->setCollisionShape(_shape->getbtShape());
  _btGhostObject->setWorldTransform(convertMat4TobtTransform(info->originalTransform));
  _btGhostObject->setUserPointer(this);
  // A trigger still reports overlaps but gets no contact response; isTrigger reads the same flag
  // back.
  if (info->isTrigger)
    _btGhostObject->setCollisionFlags(_btGhostObject->getCollisionFlags() |
                                      btCollisionObject::CF_NO_CONTACT_RESPONSE);
  return true;
}

Physics3DCollider::~Physics3DCollider() {
  delete _btGhostObject;
  if (_shape) _shape->release();
}

Mat4 Physics3DCollider::worldTransform() const { return convertbtTransformToMat4(_btGhostObject->getWorldTransform()); }

btCollisionObject* Physics3DCollider::getbtCollisionObject() const { return _btGhostObject; }

bool Physics3DCollider::isTrigger() const {
  return (_btGhostObject->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

// This counts the pairs cached on the ghost object, which the world fills only while its ghost
// pair callback is installed.
int Physics3DCollider::getOverlappingCount() const { return _btGhostObject->getNumOverlappingObjects(); }

}  // namespace kite
