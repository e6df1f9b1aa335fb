/*
 * Keeps a node and a rigid body or collider at the same place, separated by a fixed offset that
 * holds only rotation and translation. The world calls preSimulate before each step and
 * postSimulate after it, and the sync flags decide whether syncNodeToPhysics or syncPhysicsToNode
 * runs. Both directions strip scale from the matrices first. In onEnter the component joins its
 * scene's world list, and it leaves in onExit or its destructor. It retains the world while
 * listed, and retains the physics object for as long as it holds it.
 */
#include "3d/physics3d/Physics3DComponent.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <LinearMath/btDefaultMotionState.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <new>

#include "3d/physics3d/Physics3DConvert.h"
#include "3d/physics3d/Physics3DObject.h"
#include "3d/physics3d/Physics3DWorld.h"
#include "nodes/Node.h"
#include "nodes/Scene.h"

namespace kite {
namespace {

// Divides each of the first three columns by its length; false (the matrix
// untouched) when one has no length, so no NaN reaches the physics.
bool physics3DComponentDropScale(Mat4* matrix) {
  // These are the lengths of the first three columns, which hold the basis axes times the node's
  // scale. For example, a column (0, 3, 0) has length 3 and becomes (0, 1, 0). The translation in
  // column 3 is left as it is.
  float lengths[3];
  for (int column = 0; column < 3; ++column) {
    const float* c = matrix->m + column * 4;
    lengths[column] = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    // The negated test also rejects NaN. A zero-scaled or broken matrix therefore stays unchanged,
    // and the caller skips the sync.
    if (!(lengths[column] > 0.0f) || !std::isfinite(lengths[column])) return false;
  }
  for (int column = 0; column < 3; ++column)
    for (int row = 0; row < 3; ++row) matrix->m[column * 4 + row] /= lengths[column];
  return true;
}

}  // namespace

const std::string& Physics3DComponent::getPhysics3DComponentName() {
  static const std::string name = "Physics3DComponent";
  return name;
}

Physics3DComponent* Physics3DComponent::create(Physics3DObject* object, const Vec3& translateInPhysics,
                                               const Quaternion& rotInPhysics) {
  auto* component = new (std::nothrow) Physics3DComponent();
  // When init fails, the object is deleted directly because it was never autoreleased. On success
  // the caller receives an autoreleased component.
  if (!component || !component->init()) {
    delete component;
    return nullptr;
  }
  component->setPhysics3DObject(object);
  component->setTransformInPhysics(translateInPhysics, rotInPhysics);
  component->autorelease();
  return component;
}

bool Physics3DComponent::init() {
  setName(getPhysics3DComponentName());
  return Component::init();
}

// The component leaves the world's list before the world is released, so the world never keeps a
// pointer to a destroyed component.
Physics3DComponent::~Physics3DComponent() {
  if (_world) {
    _world->removeComponent(this);
    _world->release();
  }
  if (_physicsObject) _physicsObject->release();
}

void Physics3DComponent::setPhysics3DObject(Physics3DObject* object) {
  // The new object is retained before the old one is released, which keeps it alive when the same
  // object is set again.
  if (object) object->retain();
  if (_physicsObject) _physicsObject->release();
  _physicsObject = object;
}

void Physics3DComponent::setTransformInPhysics(const Vec3& translateInPhysics, const Quaternion& rotInPhysics) {
  // The inverse is computed once here, so syncPhysicsToNode needs no matrix inversion per step.
  Mat4::createRotation(rotInPhysics, &_offset);
  _offset.m[12] = translateInPhysics.x;
  _offset.m[13] = translateInPhysics.y;
  _offset.m[14] = translateInPhysics.z;
  _inverseOffset = _offset.getInversed();
}

void Physics3DComponent::syncNodeToPhysics() {
  if (!_physicsObject || !_owner) return;
  const auto type = _physicsObject->getObjType();
  if (type != Physics3DObject::PhysicsObjType::RIGID_BODY && type != Physics3DObject::PhysicsObjType::COLLIDER)
    return;
  // The physics transform is the node's world matrix without scale, times the offset. For example,
  // an unrotated node at world x = 5 with an offset of 1 along y puts the object at (5, 1, 0).
  Mat4 matrix = _owner->getNodeToWorldTransform();
  if (!physics3DComponentDropScale(&matrix)) return;
  matrix = matrix * _offset;
  const btTransform transform = convertMat4TobtTransform(matrix);
  if (type == Physics3DObject::PhysicsObjType::RIGID_BODY) {
    auto* body = static_cast<Physics3DRigidBody*>(_physicsObject);
    // Assigning the same motion state again makes Bullet copy its transform into the body itself,
    // not only into the motion state.
    body->getMotionState()->setWorldTransform(transform);
    body->getRigidBody()->setMotionState(body->getMotionState());
  } else {
    static_cast<Physics3DCollider*>(_physicsObject)->getGhostObject()->setWorldTransform(transform);
  }
}

void Physics3DComponent::syncPhysicsToNode() {
  if (!_physicsObject || !_owner) return;
  const auto type = _physicsObject->getObjType();
  if (type != Physics3DObject::PhysicsObjType::RIGID_BODY && type != Physics3DObject::PhysicsObjType::COLLIDER)
    return;
  Mat4 parent;
  if (Node* node = _owner->getParent()) parent = node->getNodeToWorldTransform();
  // The local matrix is the inverse of the parent's world matrix times the object's matrix; a node
  // without a parent uses the identity. For example, a parent scaled by 2 at the origin and an
  // object at world x = 4 give a local translation of 2.
  Mat4 matrix = parent.getInversed() * _physicsObject->worldTransform();
  if (!physics3DComponentDropScale(&matrix)) return;
  // Undoing the offset turns the object's place back into the node's place, the reverse of
  // syncNodeToPhysics.
  matrix = matrix * _inverseOffset;
  Vec3 scale;
  Vec3 translation;
  Quaternion rotation;
  // The decomposed scale is discarded. Only position and rotation are written, so the node keeps
  // its own scale.
  matrix.decompose(&scale, &rotation, &translation);
  rotation.normalize();
  _owner->setPosition3D(translation);
  _owner->setRotationQuat(rotation);
}

void Physics3DComponent::preSimulate() {
  // NODE_AND_NODE is 3, so it passes both this test and the one in postSimulate; NONE passes
  // neither.
  if ((int(_syncFlags) & int(PhysicsSyncFlag::NODE_TO_PHYSICS)) && _physicsObject && _owner) syncNodeToPhysics();
}

void Physics3DComponent::postSimulate() {
  if ((int(_syncFlags) & int(PhysicsSyncFlag::PHYSICS_TO_NODE)) && _physicsObject && _owner) syncPhysicsToNode();
}

void Physics3DComponent::onEnter() {
  Component::onEnter();
  // The component joins only once, and only when the node's scene has a physics world. Otherwise
  // it stays outside every world until a later onEnter.
  if (_world || !_owner) return;
  Scene* scene = _owner->getScene();
  Physics3DWorld* world = scene ? scene->getPhysics3DWorld() : nullptr;
  if (!world) return;
  _world = world;
  _world->retain();
  _world->addComponent(this);
}

void Physics3DComponent::onExit() {
  Component::onExit();
  if (!_world) return;
  Physics3DWorld* world = _world;
  // _world is cleared before the world is told and released. The destructor then finds nothing
  // left to undo, and a later onEnter can join again.
  _world = nullptr;
  world->removeComponent(this);
  world->release();
}

}  // namespace kite
