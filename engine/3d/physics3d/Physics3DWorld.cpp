/*
 * Owns the Bullet world with its collision configuration, dispatcher, broadphase and solver, and
 * holds retained rigid bodies, colliders and constraints. stepSimulate is the per-frame entry. It
 * lets every listed component push node transforms, steps Bullet, lets the components pull the
 * results back, and then delivers contact callbacks if any object has one. Two cached flags avoid
 * rescanning the object list each step: one for whether any collision callback exists, one for
 * whether the ghost pair callback must be refreshed. Objects point back at the world without
 * retaining it, and the component list holds no references.
 */
#include "3d/physics3d/Physics3DWorld.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <new>

#include "3d/Scene3DSupport.h"
#include "3d/physics3d/Physics3DComponent.h"
#include "3d/physics3d/Physics3DConstraint.h"
#include "3d/physics3d/Physics3DConvert.h"
#include "3d/physics3d/Physics3DDebugDrawer.h"
#include "3d/physics3d/Physics3DObject.h"
#include "foundation/Log.h"

namespace kite {

Physics3DWorld* Physics3DWorld::create(Physics3DWorldDes* info) {
  installScene3DHooks();
  auto* world = new (std::nothrow) Physics3DWorld();
  if (world && world->init(info)) {
    world->autorelease();
    return world;
  }
  delete world;
  return nullptr;
}

bool Physics3DWorld::init(Physics3DWorldDes* info) {
  Physics3DWorldDes defaults;
  // A null description builds a world with the default settings of Physics3DWorldDes.
  if (!info) info = &defaults;
  btDefaultCollisionConstructionInfo construction;
  _collisionConfig = new btDefaultCollisionConfiguration(construction);
  _dispatcher = new btCollisionDispatcher(_collisionConfig);
  _broadphase = new btDbvtBroadphase();
  _solver = new btSequentialImpulseConstraintSolver();
  // The ghost pair callback is created here, but only setGhostPairCallback installs it into the
  // pair cache, once a collider is listed.
  _ghostPairCallback = new btGhostPairCallback();
  _dynamicsWorld = new btDiscreteDynamicsWorld(_dispatcher, _broadphase, _solver, _collisionConfig);
  _dynamicsWorld->setGravity(convertVec3TobtVector3(info->gravity));
  if (info->debugDrawEnabled) setDebugDrawEnable(true);
  return true;
}

Physics3DWorld::~Physics3DWorld() {
  // Constraints are removed before objects, because removeAllPhysics3DObjects takes bodies out of
  // Bullet without touching their constraints.
  removeAllPhysics3DConstraints();
  removeAllPhysics3DObjects();
  // The world first: it still reaches the broadphase and the pair cache's
  // ghost callback while it goes.
  delete _dynamicsWorld;
  _dynamicsWorld = nullptr;
  delete _solver;
  _solver = nullptr;
  delete _broadphase;
  _broadphase = nullptr;
  delete _dispatcher;
  _dispatcher = nullptr;
  delete _collisionConfig;
  _collisionConfig = nullptr;
  delete _ghostPairCallback;
  _ghostPairCallback = nullptr;
  delete _debugDrawer;
  _debugDrawer = nullptr;
  // The list is emptied before the loop, so any removeComponent reached from inside the loop finds
  // nothing to erase.
  std::vector<Physics3DComponent*> components;
  components.swap(_componentList);
  for (auto* component : components) component->setPhysics3DObject(nullptr);
}

void Physics3DWorld::addPhysics3DObject(Physics3DObject* object) {
  if (!object) return;
  // An object belongs to at most one world; a second add is refused with a log line.
  if (object->getPhysicsWorld()) {
    log("Physics3DWorld: the object is already in a world");
    return;
  }
  const auto type = object->getObjType();
  if (type != Physics3DObject::PhysicsObjType::RIGID_BODY && type != Physics3DObject::PhysicsObjType::COLLIDER) {
    log("Physics3DWorld: the object is neither a rigid body nor a collider");
    return;
  }
  // The world holds one reference per listed object, dropped in removePhysics3DObject or
  // removeAllPhysics3DObjects.
  object->retain();
  object->setPhysicsWorld(this);
  _objectList.push_back(object);
  markObjectsChanged();
  if (type == Physics3DObject::PhysicsObjType::RIGID_BODY) {
    _dynamicsWorld->addRigidBody(static_cast<Physics3DRigidBody*>(object)->getRigidBody());
  } else {
    // The broadphase pairs a new object at once: the ghost callback must be
    // in place before, or the collider never hears of those pairs.
    setGhostPairCallback();
    _dynamicsWorld->addCollisionObject(object->getbtCollisionObject());
  }
}

void Physics3DWorld::removePhysics3DObject(Physics3DObject* object) {
  auto it = std::find(_objectList.begin(), _objectList.end(), object);
  if (it == _objectList.end()) return;
  if (object->getObjType() == Physics3DObject::PhysicsObjType::RIGID_BODY) {
    auto* body = static_cast<Physics3DRigidBody*>(object);
    // Its constraints leave with it: none may point at a body outside.
    std::vector<Physics3DConstraint*> constraints = body->getConstraints();
    // The loop walks a copy, because each removal erases from the body's own list.
    for (auto* constraint : constraints) removePhysics3DConstraint(constraint);
    _dynamicsWorld->removeRigidBody(body->getRigidBody());
  } else {
    _dynamicsWorld->removeCollisionObject(object->getbtCollisionObject());
  }
  _objectList.erase(it);
  object->setPhysicsWorld(nullptr);
  markObjectsChanged();
  // The world's reference is released last, after every use of the object, since it may be the
  // final reference.
  object->release();
}

void Physics3DWorld::removeAllPhysics3DObjects() {
  std::vector<Physics3DObject*> objects;
  objects.swap(_objectList);
  // The loop works on a swapped-out snapshot, so the world's list is already empty while objects
  // are released.
  for (auto* object : objects) {
    if (object->getObjType() == Physics3DObject::PhysicsObjType::RIGID_BODY)
      _dynamicsWorld->removeRigidBody(static_cast<Physics3DRigidBody*>(object)->getRigidBody());
    else if (object->getObjType() == Physics3DObject::PhysicsObjType::COLLIDER)
      _dynamicsWorld->removeCollisionObject(object->getbtCollisionObject());
    object->setPhysicsWorld(nullptr);
    object->release();
  }
  markObjectsChanged();
}

void Physics3DWorld::addPhysics3DConstraint(Physics3DConstraint* constraint, bool disableCollisionsBetweenLinkedObjs) {
  if (!constraint) return;
  Physics3DRigidBody* bodyA = constraint->getBodyA();
  Physics3DRigidBody* bodyB = constraint->getBodyB();
  // Every linked body must already be in this world; B may be null for a constraint to a world
  // point.
  if (bodyA->getPhysicsWorld() != this || (bodyB && bodyB->getPhysicsWorld() != this)) {
    log("Physics3DWorld: a constraint's bodies must be in the world");
    return;
  }
  // A constraint already in A's list is already in the world, so a second add is ignored.
  for (auto* held : bodyA->getConstraints())
    if (held == constraint) return;
  // When the flag is true, Bullet stops the linked bodies from colliding with each other.
  _dynamicsWorld->addConstraint(constraint->getbtContraint(), disableCollisionsBetweenLinkedObjs);
  // Each body's list retains the constraint, so a two-body constraint gets two references here.
  bodyA->addConstraint(constraint);
  if (bodyB) bodyB->addConstraint(constraint);
}

void Physics3DWorld::removePhysics3DConstraint(Physics3DConstraint* constraint) {
  if (!constraint) return;
  Physics3DRigidBody* bodyA = constraint->getBodyA();
  Physics3DRigidBody* bodyB = constraint->getBodyB();
  const auto& held = bodyA->getConstraints();
  // Membership in A's list marks the constraint as being in this world; otherwise removing it does
  // nothing.
  if (std::find(held.begin(), held.end(), constraint) == held.end()) return;
  _dynamicsWorld->removeConstraint(constraint->getbtContraint());
  // The bodies' lists retain it; keep it alive until both let go.
  constraint->retain();
  bodyA->removeConstraint(constraint);
  if (bodyB) bodyB->removeConstraint(constraint);
  constraint->release();
}

void Physics3DWorld::removeAllPhysics3DConstraints() {
  for (auto* object : _objectList) {
    if (object->getObjType() != Physics3DObject::PhysicsObjType::RIGID_BODY) continue;
    auto* body = static_cast<Physics3DRigidBody*>(object);
    std::vector<Physics3DConstraint*> constraints = body->getConstraints();
    // The loop uses a copy, because removal edits the body's list. A two-body constraint found
    // from A is already gone by the time B is visited.
    for (auto* constraint : constraints) removePhysics3DConstraint(constraint);
  }
}

void Physics3DWorld::setGravity(const Vec3& gravity) { _dynamicsWorld->setGravity(convertVec3TobtVector3(gravity)); }

Vec3 Physics3DWorld::getGravity() const { return convertbtVector3ToVec3(_dynamicsWorld->getGravity()); }

// This returns false before the Bullet world exists and while no drawer is attached.
bool Physics3DWorld::isDebugDrawEnabled() const { return _dynamicsWorld && _dynamicsWorld->getDebugDrawer(); }

void Physics3DWorld::setDebugDrawEnable(bool enabled) {
  // Nothing happens when the state already matches, so a drawer is never created twice or deleted
  // twice.
  if (enabled == (_debugDrawer != nullptr)) return;
  if (enabled) {
    _debugDrawer = new Physics3DDebugDrawer();
    _dynamicsWorld->setDebugDrawer(_debugDrawer);
  } else {
    // Bullet is detached before the drawer is deleted, so it never keeps a pointer to a deleted
    // drawer.
    _dynamicsWorld->setDebugDrawer(nullptr);
    delete _debugDrawer;
    _debugDrawer = nullptr;
  }
}

void Physics3DWorld::debugDraw(Renderer* renderer) {
  if (!_debugDrawer || !renderer) return;
  // Lines are gathered afresh on each call: the array is cleared, Bullet emits lines through
  // drawLine, and then one draw is queued.
  _debugDrawer->clear();
  _dynamicsWorld->debugDrawWorld();
  _debugDrawer->draw(renderer);
}

void Physics3DWorld::stepSimulate(float dt) {
  if (!_dynamicsWorld) return;
  // The ghost callback is brought up to date before stepping, so colliders see the pairs made
  // during this step.
  setGhostPairCallback();
  // A component may leave the world from its node's transform change; walk a copy.
  std::vector<Physics3DComponent*> components = _componentList;
  for (auto* component : components) component->preSimulate();
  // Bullet runs at most 3 fixed steps of 1/60 s per call. A dt of 0.1 s would need 6 steps, so
  // only 3 run; a dt below 1/60 s may run none and carry the time over.
  _dynamicsWorld->stepSimulation(dt, 3, 1.0f / 60.0f);
  for (auto* component : components) component->postSimulate();
  // Contacts are gathered only when at least one listed object has a collision callback.
  if (needCollisionChecking()) collisionChecking();
}

Physics3DObject* Physics3DWorld::getPhysicsObject(const btCollisionObject* object) const {
  Physics3DObject* found = Physics3DObject::fromBullet(object);
  // Only objects listed in this world and of a known kind are returned; anything else gives null,
  // and its manifold is skipped.
  if (!found || found->getPhysicsWorld() != this) return nullptr;
  const auto type = found->getObjType();
  if (type != Physics3DObject::PhysicsObjType::RIGID_BODY && type != Physics3DObject::PhysicsObjType::COLLIDER)
    return nullptr;
  return found;
}

bool Physics3DWorld::needCollisionChecking() {
  // The answer is recomputed only after it was marked stale, as setCollisionCallback does through
  // markCollisionFlagsStale.
  if (_collisionFlagsStale) {
    _anyCollisionCallback = std::any_of(_objectList.begin(), _objectList.end(),
                                        [](const Physics3DObject* object) { return object->needCollisionCallback(); });
    _collisionFlagsStale = false;
  }
  return _anyCollisionCallback;
}

void Physics3DWorld::collisionChecking() {
  // Every contact first, then the callbacks: a callback may remove objects,
  // which changes the manifolds and may free the objects.
  std::vector<Physics3DCollisionInfo> contacts;
  const int manifolds = _dispatcher->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* manifold = _dispatcher->getManifoldByIndexInternal(i);
    const int points = manifold->getNumContacts();
    // Manifolds whose shapes are not touching hold no points and are skipped.
    if (points <= 0) continue;
    Physics3DObject* a = getPhysicsObject(manifold->getBody0());
    Physics3DObject* b = getPhysicsObject(manifold->getBody1());
    if (!a || !b) continue;
    // A pair is recorded when either side has a callback, and each side that has one receives the
    // same info.
    if (!a->needCollisionCallback() && !b->needCollisionCallback()) continue;
    Physics3DCollisionInfo contact;
    contact.objectA = a;
    contact.objectB = b;
    contact.contactPoints.reserve(size_t(points));
    for (int j = 0; j < points; ++j) {
      const btManifoldPoint& point = manifold->getContactPoint(j);
      contact.contactPoints.push_back({convertbtVector3ToVec3(point.m_localPointA),
                                            convertbtVector3ToVec3(point.getPositionWorldOnA()),
                                            convertbtVector3ToVec3(point.m_localPointB),
                                            convertbtVector3ToVec3(point.getPositionWorldOnB()),
                                            convertbtVector3ToVec3(point.m_normalWorldOnB)});
    }
    // Each recorded pair retains both objects, so a callback that removes an object from the world
    // cannot free it while later callbacks still use it.
    a->retain();
    b->retain();
    contacts.push_back(std::move(contact));
  }
  for (const auto& contact : contacts) {
    Physics3DObject* a = contact.objectA;
    Physics3DObject* b = contact.objectB;
    if (a->needCollisionCallback()) {
      // The callback is copied before the call, so it survives even if it replaces or clears
      // itself. needCollisionCallback is checked again because an earlier callback may have
      // cleared it.
      auto callback = a->getCollisionCallback();
      callback(contact);
    }
    if (b->needCollisionCallback()) {
      auto callback = b->getCollisionCallback();
      callback(contact);
    }
  }
  // Objects are released only after every callback has run, matching the retains above.
  for (const auto& contact : contacts) {
    contact.objectA->release();
    contact.objectB->release();
  }
}

void Physics3DWorld::setGhostPairCallback() {
  // The check runs only when marked stale. It installs the callback when at least one collider is
  // listed and removes it otherwise.
  if (!_ghostCallbackStale) return;
  const bool anyCollider = std::any_of(_objectList.begin(), _objectList.end(), [](const Physics3DObject* object) {
    return object->getObjType() == Physics3DObject::PhysicsObjType::COLLIDER;
  });
  _dynamicsWorld->getBroadphase()->getOverlappingPairCache()->setInternalGhostPairCallback(
      anyCollider ? _ghostPairCallback : nullptr);
  _ghostCallbackStale = false;
}

void Physics3DWorld::addComponent(Physics3DComponent* component) {
  // A component is listed at most once, and the list holds no reference to it.
  if (component && std::find(_componentList.begin(), _componentList.end(), component) == _componentList.end())
    _componentList.push_back(component);
}

void Physics3DWorld::removeComponent(Physics3DComponent* component) {
  // Removing a component that is not listed does nothing.
  auto it = std::find(_componentList.begin(), _componentList.end(), component);
  if (it != _componentList.end()) _componentList.erase(it);
}

}  // namespace kite
