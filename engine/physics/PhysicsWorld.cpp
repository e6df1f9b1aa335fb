#include "physics/PhysicsWorld.h"

#include <cfloat>
#include <cmath>
#include <new>

#include "foundation/Log.h"
#include "nodes/PhysicsHooks.h"
#include "nodes/Scene.h"
#include "physics/PhysicsAdapter.h"

namespace kite {

namespace {

// The node tree's way into bodies and worlds.
class PhysicsWorldNodeHooks : public PhysicsHooks {
 public:
  void retainBody(PhysicsBody* body) override { body->retain(); }
  void releaseBody(PhysicsBody* body) override { body->release(); }
  Node* getBodyNode(PhysicsBody* body) override { return body->getNode(); }
  void setBodyNode(PhysicsBody* body, Node* node) override { body->setNode(node); }
  void removeBodyFromWorld(PhysicsBody* body) override { body->removeFromWorld(); }
  void pushBodyTransform(PhysicsBody* body, const Vec2& position, float scaleX, float scaleY,
                         float rotation) override {
    body->setPosition(position);
    body->setScale(scaleX, scaleY);
    body->setRotation(rotation);
  }
  Vec2 getBodyPosition(PhysicsBody* body) override { return body->getPosition(); }
  float getBodyRotation(PhysicsBody* body) override { return body->getRotation(); }
  Vec2 getBodyRecordedPosition(PhysicsBody* body) override { return body->getRecordedPosition(); }
  void setBodyRecordedPosition(PhysicsBody* body, const Vec2& position) override {
    body->setRecordedPosition(position);
  }
  PhysicsWorld* createWorld(Scene& scene) override { return PhysicsWorld::construct(scene); }
  void deleteWorld(PhysicsWorld* world) override { delete world; }
  void addBodyToWorld(PhysicsWorld* world, PhysicsBody* body) override { world->addBody(body); }
  bool isWorldTransformDirty(PhysicsWorld* world) override { return world->isBodyTransformDirty(); }
  void setWorldTransformDirty(PhysicsWorld* world, bool dirty) override { world->setBodyTransformDirty(dirty); }
  void stepWorld(PhysicsWorld* world, float delta) override {
    if (world->isAutoStep()) world->update(delta, false);
  }
};

bool physicsWorldFinite(const char* what, float value) {
  if (std::isfinite(value)) return true;
  log("PhysicsWorld: %s %g is not finite", what, double(value));
  return false;
}

}  // namespace

void PhysicsWorld::installNodeHooks() {
  static PhysicsWorldNodeHooks hooks;
  PhysicsHooks::install(&hooks);
}

PhysicsWorld* PhysicsWorld::construct(Scene& scene) {
  installNodeHooks();
  auto* world = new (std::nothrow) PhysicsWorld();
  if (world && world->init(scene)) return world;
  delete world;
  return nullptr;
}

bool PhysicsWorld::init(Scene& scene) {
  _cpSpace = cpSpaceNew();
  if (!_cpSpace) return false;
  _scene = &scene;
  cpSpaceSetUserData(_cpSpace, this);
  cpSpaceSetGravity(_cpSpace, PhysicsAdapter::toCp(_gravity));
  // The contact callbacks find the world in the handler's data.
  cpCollisionHandler* handler = cpSpaceAddDefaultCollisionHandler(_cpSpace);
  handler->userData = this;
  return true;
}

PhysicsWorld::~PhysicsWorld() {
  removeAllBodies();
  // Removals that waited for a lock leave the space before it goes.
  updateBodies();
  _delayAddBodies.clear();
  if (_cpSpace) cpSpaceFree(_cpSpace);
}

void PhysicsWorld::setGravity(const Vec2& gravity) {
  if (!physicsWorldFinite("gravity x", gravity.x) || !physicsWorldFinite("gravity y", gravity.y)) return;
  _gravity = gravity;
  cpSpaceSetGravity(_cpSpace, PhysicsAdapter::toCp(gravity));
}

void PhysicsWorld::setSpeed(float speed) {
  if (!physicsWorldFinite("speed", speed) || speed < 0) return;
  _speed = speed;
}

void PhysicsWorld::setUpdateRate(int rate) {
  if (rate > 0) _updateRate = rate;
}

void PhysicsWorld::setSubsteps(int steps) {
  if (steps <= 0) return;
  _substeps = steps;
  if (steps > 1) _updateRate = 1;
}

void PhysicsWorld::step(float delta) {
  if (!_autoStep) update(delta, true);
}

PhysicsBody* PhysicsWorld::getBody(int tag) const {
  for (auto* body : _bodies)
    if (body->getTag() == tag) return body;
  return nullptr;
}

// ---------------------------------------------------------------- step

void PhysicsWorld::stepSpace(float delta) {
  cpSpaceStep(_cpSpace, delta);
  for (auto* body : _bodies) body->update(delta);
}

void PhysicsWorld::update(float delta, bool userCall) {
  if (!physicsWorldFinite("step", delta)) return;
  if (cpSpaceIsLocked(_cpSpace)) {
    log("PhysicsWorld: update while the space steps is ignored");
    return;
  }
  if (_updateBodyTransform || !_delayAddBodies.empty()) {
    _scene->updatePhysicsBodyTransform(_scene->getNodeToParentTransform(), 0, 1.0f, 1.0f);
    updateBodies();
    _updateBodyTransform = false;
  } else if (!_delayRemoveBodies.empty()) {
    updateBodies();
  }
  if (delta < FLT_EPSILON) return;

  if (userCall) {
    stepSpace(delta);
  } else {
    _updateTime += delta;
    if (++_updateRateCount >= _updateRate) {
      if (_substeps >= 1) {
        const float dt = _updateTime * _speed / float(_substeps);
        for (int i = 0; i < _substeps; ++i) stepSpace(dt);
      }
      _updateRateCount = 0;
      _updateTime = 0.0f;
    }
  }
  if (_debugDrawMask != DEBUGDRAW_NONE) debugDraw();
}

// -------------------------------------------------------------- bodies

void PhysicsWorld::addBody(PhysicsBody* body) {
  if (!body || body->_world == this) return;
  body->retain();
  if (body->_world) body->removeFromWorld();
  addBodyOrDelay(body);
  _bodies.pushBack(body);
  body->_world = this;
  body->release();
}

void PhysicsWorld::addBodyOrDelay(PhysicsBody* body) {
  if (_delayRemoveBodies.contains(body)) {
    _delayRemoveBodies.eraseObject(body);
    return;
  }
  if (!_delayAddBodies.contains(body)) _delayAddBodies.pushBack(body);
}

void PhysicsWorld::removeBody(PhysicsBody* body) {
  if (!body || body->_world != this) return;
  body->retain();  // alive until its world pointer is cleared
  removeBodyOrDelay(body);
  body->_world = nullptr;
  _bodies.eraseObject(body);
  body->release();
}

void PhysicsWorld::removeBody(int tag) {
  if (PhysicsBody* body = getBody(tag)) removeBody(body);
}

void PhysicsWorld::removeBodyOrDelay(PhysicsBody* body) {
  if (_delayAddBodies.contains(body)) {
    _delayAddBodies.eraseObject(body);
    return;
  }
  if (!cpSpaceIsLocked(_cpSpace))
    doRemoveBody(body);
  else if (!_delayRemoveBodies.contains(body))
    _delayRemoveBodies.pushBack(body);
}

void PhysicsWorld::removeAllBodies() {
  Vector<PhysicsBody*> bodies = _bodies;
  for (auto* body : bodies) {
    removeBodyOrDelay(body);
    body->_world = nullptr;
  }
  _bodies.clear();
}

void PhysicsWorld::updateBodies() {
  if (cpSpaceIsLocked(_cpSpace)) return;
  Vector<PhysicsBody*> adds = std::move(_delayAddBodies);
  _delayAddBodies.clear();
  for (auto* body : adds) doAddBody(body);
  Vector<PhysicsBody*> removes = std::move(_delayRemoveBodies);
  _delayRemoveBodies.clear();
  for (auto* body : removes) doRemoveBody(body);
}

void PhysicsWorld::doAddBody(PhysicsBody* body) {
  if (!body->isEnabled()) return;
  cpBody* cpBody = body->getCPBody();
  if (body->isDynamic() && !cpSpaceContainsBody(_cpSpace, cpBody)) cpSpaceAddBody(_cpSpace, cpBody);
  body->_librarySpace = _cpSpace;
  for (auto* shape : body->getShapes()) addShape(shape);
}

void PhysicsWorld::doRemoveBody(PhysicsBody* body) {
  if (body->_librarySpace != _cpSpace) return;
  body->_librarySpace = nullptr;
  for (auto* shape : body->getShapes()) removeShape(shape);
  cpBody* cpBody = body->getCPBody();
  if (cpSpaceContainsBody(_cpSpace, cpBody)) cpSpaceRemoveBody(_cpSpace, cpBody);
}

void PhysicsWorld::addShape(PhysicsShape* shape) {
  if (shape) shape->settleLibraryShapes();
}

void PhysicsWorld::removeShape(PhysicsShape* shape) {
  if (!shape || cpSpaceIsLocked(_cpSpace)) return;
  for (cpShape* s : shape->getShapes())
    if (cpSpaceContainsShape(_cpSpace, s)) cpSpaceRemoveShape(_cpSpace, s);
}

}  // namespace kite
