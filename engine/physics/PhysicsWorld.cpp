/*
 * Runs one scene's 2D physics on a cpSpace from the library and keeps the bodies and joints that
 * live in it. Changes made while the space is locked, during a step or inside its callbacks, wait
 * in add and remove queues. update and startQuery flush those queues once the space is free, and
 * stepSpace flushes queued body removals right after each library step. PhysicsWorldCallback turns
 * library callbacks into world calls: each query passes a record on the stack, and each colliding
 * pair keeps its PhysicsContact in the arbiter's user data, which goes to the scene's event
 * dispatcher. PhysicsWorldNodeHooks is how the node tree reaches bodies and worlds without
 * including this code.
 */
#include "physics/PhysicsWorld.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "foundation/KeepAlive.h"
#include "foundation/Log.h"
#include "nodes/PhysicsHooks.h"
#include "foundation/EventDispatcher.h"
#include "foundation/ScriptSupport.h"
#include "nodes/Scene.h"
#include "physics/PhysicsAdapter.h"
#include "physics/PhysicsContact.h"
#include "physics/PhysicsDebugDraw.h"
#include "physics/PhysicsJoint.h"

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
  // Worlds come from construct, which allocates with new, so deleteWorld frees them with a plain
  // delete.
  PhysicsWorld* createWorld(Scene& scene) override { return PhysicsWorld::construct(scene); }
  void deleteWorld(PhysicsWorld* world) override { delete world; }
  void addBodyToWorld(PhysicsWorld* world, PhysicsBody* body) override { world->addBody(body); }
  bool isWorldTransformDirty(PhysicsWorld* world) override { return world->isBodyTransformDirty(); }
  void setWorldTransformDirty(PhysicsWorld* world, bool dirty) override { world->setBodyTransformDirty(dirty); }
  // Only auto-stepping worlds advance from the frame; with auto-step off the frame does nothing
  // here and step() drives the world instead.
  void stepWorld(PhysicsWorld* world, float delta) override {
    if (world->isAutoStep()) world->update(delta, false);
  }
};

// Returns true for a finite value; NaN or an infinity logs the label and value and returns false,
// and each caller then drops the whole change. For example, setGravity(Vec2(0, INFINITY)) logs
// "gravity y inf" and keeps the old gravity.
bool physicsWorldFinite(const char* what, float value) {
  if (std::isfinite(value)) return true;
  log("PhysicsWorld: %s %g is not finite", what, double(value));
  return false;
}

}  // namespace

// The library's collision handler: the contact of a pair lives in its
// arbiter's user data from begin to separate.
class PhysicsWorldCallback {
 public:
  // One record per running query, so a query started from a callback has
  // its own stop flag.
  struct RayCastCallbackInfo {
    PhysicsWorld* world;
    const PhysicsRayCastCallbackFunc* func;
    Vec2 p1, p2;
    void* data;
    // Starts true and is cleared once the callback answers false; the library query still runs to
    // its end, but every later hit returns at once.
    bool continues;
  };
  struct QueryCallbackInfo {
    PhysicsWorld* world;
    const PhysicsQueryRectCallbackFunc* func;
    void* data;
    bool continues;
  };

  // The hit point is rebuilt from the fraction: with p1 (0,0), p2 (10,0) and alpha 0.25 the
  // contact is (2.5,0). Library shapes with no PhysicsShape are skipped, and hit.data stays null.
  static void rayCastCallbackFunc(cpShape* s, cpVect, cpVect normal, cpFloat alpha, void* data) {
    auto* info = static_cast<RayCastCallbackInfo*>(data);
    if (!info->continues) return;
    PhysicsShape* shape = PhysicsShape::getShape(s);
    if (!shape) return;
    PhysicsRayCastInfo hit;
    hit.shape = shape;
    hit.start = info->p1;
    hit.end = info->p2;
    hit.fraction = float(alpha);
    hit.contact = Vec2(info->p1.x + (info->p2.x - info->p1.x) * hit.fraction,
                       info->p1.y + (info->p2.y - info->p1.y) * hit.fraction);
    hit.normal = PhysicsAdapter::toVec2(normal);
    info->continues = (*info->func)(*info->world, hit, info->data);
  }
  static void queryRectCallbackFunc(cpShape* s, void* data) {
    auto* info = static_cast<QueryCallbackInfo*>(data);
    if (!info->continues) return;
    if (PhysicsShape* shape = PhysicsShape::getShape(s))
      info->continues = (*info->func)(*info->world, *shape, info->data);
  }
  // A point query reports through the rect callback, dropping the point, distance and gradient the
  // library passes.
  static void queryPointFunc(cpShape* s, cpVect, cpFloat, cpVect, void* data) { queryRectCallbackFunc(s, data); }
  // Collects every shape the point query finds; there is no stop flag, so all matches are
  // gathered.
  static void getShapesAtPointFunc(cpShape* s, cpVect, cpFloat, cpVect, void* data) {
    if (PhysicsShape* shape = PhysicsShape::getShape(s)) static_cast<Vector<PhysicsShape*>*>(data)->pushBack(shape);
  }

  // Returning false makes the library ignore the pair. That happens when a shape has no
  // PhysicsShape or no contact can be made; otherwise the world's answer decides whether the pair
  // collides.
  static cpBool collisionBeginCallbackFunc(cpArbiter* arb, cpSpace*, cpDataPointer data) {
    CP_ARBITER_GET_SHAPES(arb, a, b);
    PhysicsShape* shapeA = PhysicsShape::getShape(a);
    PhysicsShape* shapeB = PhysicsShape::getShape(b);
    if (!shapeA || !shapeB) return cpFalse;
    PhysicsContact* contact = PhysicsContact::construct(shapeA, shapeB);
    if (!contact) {
      log("PhysicsWorld: no contact could be made; the pair passes through");
      return cpFalse;
    }
    cpArbiterSetUserData(arb, contact);
    contact->_contactInfo = arb;
    return static_cast<PhysicsWorld*>(data)->collisionBeginCallback(*contact);
  }
  // A null user data means begin made no contact, so the pair is refused here too.
  static cpBool collisionPreSolveCallbackFunc(cpArbiter* arb, cpSpace*, cpDataPointer data) {
    auto* contact = static_cast<PhysicsContact*>(cpArbiterGetUserData(arb));
    if (!contact) return cpFalse;
    return static_cast<PhysicsWorld*>(data)->collisionPreSolveCallback(*contact);
  }
  static void collisionPostSolveCallbackFunc(cpArbiter* arb, cpSpace*, cpDataPointer data) {
    auto* contact = static_cast<PhysicsContact*>(cpArbiterGetUserData(arb));
    if (contact) static_cast<PhysicsWorld*>(data)->collisionPostSolveCallback(*contact);
  }
  static void collisionSeparateCallbackFunc(cpArbiter* arb, cpSpace*, cpDataPointer data) {
    auto* contact = static_cast<PhysicsContact*>(cpArbiterGetUserData(arb));
    if (!contact) return;
    static_cast<PhysicsWorld*>(data)->collisionSeparateCallback(*contact);
    // A cached arbiter may begin again later: it must not find this one.
    cpArbiterSetUserData(arb, nullptr);
    // The contact ends here, after its separate event, so listeners must not keep it past that
    // event.
    delete contact;
  }
};

// The hooks object is static and outlives every world; construct installs it again each time,
// always with the same pointer.
void PhysicsWorld::installNodeHooks() {
  static PhysicsWorldNodeHooks hooks;
  PhysicsHooks::install(&hooks);
}

// Returns null when allocation or space creation fails; a world that fails init is deleted here.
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
  // The space's user data points back at this world.
  cpSpaceSetUserData(_cpSpace, this);
  // The space starts with the default gravity of (0, -98) unless setGravity has already run.
  cpSpaceSetGravity(_cpSpace, PhysicsAdapter::toCp(_gravity));
  // The contact callbacks find the world in the handler's data.
  cpCollisionHandler* handler = cpSpaceAddDefaultCollisionHandler(_cpSpace);
  handler->userData = this;
  handler->beginFunc = PhysicsWorldCallback::collisionBeginCallbackFunc;
  handler->preSolveFunc = PhysicsWorldCallback::collisionPreSolveCallbackFunc;
  handler->postSolveFunc = PhysicsWorldCallback::collisionPostSolveCallbackFunc;
  handler->separateFunc = PhysicsWorldCallback::collisionSeparateCallbackFunc;
  return true;
}

PhysicsWorld::~PhysicsWorld() {
  ScriptEngineManager::sendObjectGone(this);  // script values of it read as no object
  // Live joints are removed and deleted; joints still queued to be added are only unlisted below,
  // not deleted.
  removeAllJoints(true);
  // Joints still waiting stay with their bodies.
  for (PhysicsJoint* joint : _delayAddJoints) joint->_listedWorld = nullptr;
  _delayAddJoints.clear();
  removeAllBodies();
  // Removals that waited for a lock leave the space before it goes.
  updateBodies();
  _delayAddBodies.clear();
  if (_cpSpace) cpSpaceFree(_cpSpace);
  // The debug drawer goes last, after all bodies have left the space.
  delete _debugDraw;
}

void PhysicsWorld::setGravity(const Vec2& gravity) {
  // Both components must be finite, or nothing changes; the value is stored and also pushed to the
  // space.
  if (!physicsWorldFinite("gravity x", gravity.x) || !physicsWorldFinite("gravity y", gravity.y)) return;
  _gravity = gravity;
  cpSpaceSetGravity(_cpSpace, PhysicsAdapter::toCp(gravity));
}

void PhysicsWorld::setSpeed(float speed) {
  // Negative and non-finite speeds are refused. Zero is kept, so auto steps then run with a dt of
  // 0.
  if (!physicsWorldFinite("speed", speed) || speed < 0) return;
  _speed = speed;
}

void PhysicsWorld::setUpdateRate(int rate) {
  // A rate of zero or less is ignored.
  if (rate > 0) _updateRate = rate;
}

void PhysicsWorld::setSubsteps(int steps) {
  if (steps <= 0) return;
  _substeps = steps;
  // More than one substep forces a rate of 1: setSubsteps(4) steps the space four times every
  // frame. A later setUpdateRate can raise the rate again.
  if (steps > 1) _updateRate = 1;
}

void PhysicsWorld::step(float delta) {
  // Manual stepping works only with auto-step off. Its delta goes to the space as it is, with no
  // speed, rate or substeps applied.
  if (!_autoStep) update(delta, true);
}

PhysicsBody* PhysicsWorld::getBody(int tag) const {
  // Linear search; the first body with the tag wins, and null is returned if none matches.
  for (auto* body : _bodies)
    if (body->getTag() == tag) return body;
  return nullptr;
}

// ---------------------------------------------------------------- step

void PhysicsWorld::stepSpace(float delta) {
  cpSpaceStep(_cpSpace, delta);
  // Bodies a contact handler removed, or moved to another world, leave the
  // space as soon as the step has ended: the other world may step next.
  if (!_delayRemoveBodies.empty()) {
    // The queue is cleared after the move so that it is surely empty before it is used again.
    Vector<PhysicsBody*> removes = std::move(_delayRemoveBodies);
    _delayRemoveBodies.clear();
    for (auto* body : removes) doRemoveBody(body);
  }
  // Iterates over a copy, so changes to _bodies during a body's update leave the loop intact.
  const Vector<PhysicsBody*> bodies(_bodies);
  for (auto* body : bodies) body->update(delta);
}

void PhysicsWorld::update(float delta, bool userCall) {
  if (!physicsWorldFinite("step", delta)) return;
  // Calls made from inside a step, such as from a contact listener, are refused, because the space
  // can't be changed then.
  if (cpSpaceIsLocked(_cpSpace)) {
    log("PhysicsWorld: update while the space steps is ignored");
    return;
  }
  if (_updateBodyTransform || !_delayAddBodies.empty()) {
    // Node transforms are pushed to the bodies before queued bodies enter the space, so new bodies
    // start where their nodes are.
    _scene->updatePhysicsBodyTransform(_scene->getNodeToParentTransform(), 0, 1.0f, 1.0f);
    updateBodies();
    _updateBodyTransform = false;
  } else if (!_delayRemoveBodies.empty()) {
    updateBodies();
  }
  if (!_delayAddJoints.empty() || !_delayRemoveJoints.empty()) updateJoints();
  // A delta below FLT_EPSILON still flushes the queues but steps nothing and draws nothing.
  if (delta < FLT_EPSILON) return;

  if (userCall) {
    stepSpace(delta);
  } else {
    // Time builds up across frames. With rate 3, speed 1, two substeps and frames of 1/60, the
    // third frame holds 0.05 s and steps twice with dt 0.025.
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
  // The debug drawing is redone on every update that gets past the delta check while a mask is
  // set.
  if (_debugDrawMask != DEBUGDRAW_NONE) debugDraw();
}

// ---------------------------------------------------------- debug draw

void PhysicsWorld::setDebugDrawMask(int mask) {
  // Only mask 0 frees the drawer; any other mask keeps the current one, and debugDraw makes one
  // when it is needed.
  if (mask == DEBUGDRAW_NONE) {
    delete _debugDraw;
    _debugDraw = nullptr;
  }
  _debugDrawMask = mask;
}

void PhysicsWorld::debugDraw() {
  // If the drawer can't be made, nothing is drawn, and it is tried again on the next call.
  if (!_debugDraw) _debugDraw = PhysicsDebugDraw::construct(*this);
  if (!_debugDraw || _bodies.empty()) return;
  if (!_debugDraw->begin()) return;
  if (_debugDrawMask & DEBUGDRAW_SHAPE)
    for (PhysicsBody* body : _bodies)
      if (body->isEnabled())
        for (PhysicsShape* shape : body->getShapes()) _debugDraw->drawShape(*shape);
  if (_debugDrawMask & DEBUGDRAW_JOINT)
    for (PhysicsJoint* joint : _joints) _debugDraw->drawJoint(*joint);
  _debugDraw->end();
}

// ------------------------------------------------------------ contacts

void PhysicsWorld::dispatchContact(PhysicsContact& contact, int code) {
  contact._eventCode = PhysicsContact::EventCode(code);
  contact._world = this;
  // With no dispatcher on the scene, the event is not delivered to anyone.
  if (EventDispatcher* dispatcher = _scene->getEventDispatcher()) dispatcher->dispatchEvent(&contact);
}

bool PhysicsWorld::collisionBeginCallback(PhysicsContact& contact) {
  PhysicsShape* a = contact.getShapeA();
  PhysicsShape* b = contact.getShapeB();
  // Two bodies joined by one of this world's live joints with collision off never collide and are
  // never reported. Joints that are only queued, or that belong to another world, don't count.
  if (PhysicsBody* bodyA = a->getBody()) {
    const std::vector<PhysicsJoint*> joints = bodyA->getJoints();
    for (PhysicsJoint* joint : joints) {
      if (joint->isCollisionEnabled() || std::find(_joints.begin(), _joints.end(), joint) == _joints.end()) continue;
      PhysicsBody* other = joint->getBodyA() == bodyA ? joint->getBodyB() : joint->getBodyA();
      if (other == b->getBody()) {
        contact._notificationEnable = false;
        return false;
      }
    }
  }
  // Reporting needs a match both ways. For example, a with category 0x1 and contact test 0x2, and
  // b with category 0x2 and contact test 0x1, do get reported.
  contact._notificationEnable = (a->getCategoryBitmask() & b->getContactTestBitmask()) != 0 &&
                                (a->getContactTestBitmask() & b->getCategoryBitmask()) != 0;
  bool collides;
  // A shared nonzero group overrides the bitmasks: a positive group always collides and a negative
  // one never does.
  if (a->getGroup() != 0 && a->getGroup() == b->getGroup())
    collides = a->getGroup() > 0;
  else
    collides = (a->getCategoryBitmask() & b->getCollisionBitmask()) != 0 &&
               (b->getCategoryBitmask() & a->getCollisionBitmask()) != 0;
  // Begin is dispatched even for pairs that won't collide, as long as they pass the contact test.
  if (contact._notificationEnable) dispatchContact(contact, int(PhysicsContact::EventCode::BEGIN));
  if (!collides) return false;
  // A listener can reject the collision by clearing _result during BEGIN; it is set back to true
  // for the next event.
  const bool result = contact._result;
  contact._result = true;
  return result;
}

bool PhysicsWorld::collisionPreSolveCallback(PhysicsContact& contact) {
  // Pairs that are not reported always collide in pre-solve; otherwise the listener's answer is
  // used and then reset.
  if (!contact._notificationEnable) return true;
  dispatchContact(contact, int(PhysicsContact::EventCode::PRESOLVE));
  const bool result = contact._result;
  contact._result = true;
  return result;
}

void PhysicsWorld::collisionPostSolveCallback(PhysicsContact& contact) {
  if (contact._notificationEnable) dispatchContact(contact, int(PhysicsContact::EventCode::POSTSOLVE));
}

void PhysicsWorld::collisionSeparateCallback(PhysicsContact& contact) {
  if (contact._notificationEnable) dispatchContact(contact, int(PhysicsContact::EventCode::SEPARATE));
}

// ------------------------------------------------------------- queries

bool PhysicsWorld::startQuery(bool hasCallback, const Vec2* points, int count) {
  // A query with no callback does nothing. Any non-finite input refuses the whole query.
  if (!hasCallback) return false;
  for (int i = 0; i < count; ++i)
    if (!physicsWorldFinite("query x", points[i].x) || !physicsWorldFinite("query y", points[i].y)) return false;
  if (!_delayAddBodies.empty() || !_delayRemoveBodies.empty()) {
    // Queued bodies settle first, after the node transforms are pushed, so the query sees them.
    _scene->updatePhysicsBodyTransform(_scene->getNodeToParentTransform(), 0, 1.0f, 1.0f);
    updateBodies();
  }
  return true;
}

void PhysicsWorld::rayCast(const PhysicsRayCastCallbackFunc& func, const Vec2& point1, const Vec2& point2,
                           void* data) {
  const Vec2 points[] = {point1, point2};
  if (!startQuery(bool(func), points, 2)) return;
  // The record lives on this stack frame, so a query started from inside the callback gets its own
  // stop flag.
  PhysicsWorldCallback::RayCastCallbackInfo info{this, &func, point1, point2, data, true};
  cpSpaceSegmentQuery(_cpSpace, PhysicsAdapter::toCp(point1), PhysicsAdapter::toCp(point2), 0, CP_SHAPE_FILTER_ALL,
                      PhysicsWorldCallback::rayCastCallbackFunc, &info);
}

void PhysicsWorld::queryRect(const PhysicsQueryRectCallbackFunc& func, const Rect& rect, void* data) {
  // The second point checked is the size, not the far corner.
  const Vec2 points[] = {rect.origin, Vec2(rect.size.width, rect.size.height)};
  if (!startQuery(bool(func), points, 2)) return;
  PhysicsWorldCallback::QueryCallbackInfo info{this, &func, data, true};
  // Origin (10,20) with size (5,5) gives a box from 10 to 15 in x and from 20 to 25 in y.
  const cpBB box = cpBBNew(rect.origin.x, rect.origin.y, rect.origin.x + rect.size.width,
                           rect.origin.y + rect.size.height);
  cpSpaceBBQuery(_cpSpace, box, CP_SHAPE_FILTER_ALL, PhysicsWorldCallback::queryRectCallbackFunc, &info);
}

void PhysicsWorld::queryPoint(const PhysicsQueryPointCallbackFunc& func, const Vec2& point, void* data) {
  if (!startQuery(bool(func), &point, 1)) return;
  PhysicsWorldCallback::QueryCallbackInfo info{this, &func, data, true};
  // A radius of 0 finds only the shapes that contain the point.
  cpSpacePointQuery(_cpSpace, PhysicsAdapter::toCp(point), 0, CP_SHAPE_FILTER_ALL, PhysicsWorldCallback::queryPointFunc,
                    &info);
}

Vector<PhysicsShape*> PhysicsWorld::getShapes(const Vec2& point) const {
  Vector<PhysicsShape*> shapes;
  // Non-finite points give an empty result without a log line. Queues are not flushed here, so
  // bodies still waiting to be added are not found.
  if (!PhysicsAdapter::isFinite(point)) return shapes;
  cpSpacePointQuery(_cpSpace, PhysicsAdapter::toCp(point), 0, CP_SHAPE_FILTER_ALL,
                    PhysicsWorldCallback::getShapesAtPointFunc, &shapes);
  return shapes;
}

PhysicsShape* PhysicsWorld::getShape(const Vec2& point) const {
  if (!PhysicsAdapter::isFinite(point)) return nullptr;
  cpShape* shape = cpSpacePointQueryNearest(_cpSpace, PhysicsAdapter::toCp(point), 0, CP_SHAPE_FILTER_ALL, nullptr);
  // A null library result and a shape with no PhysicsShape both give null.
  return shape ? PhysicsShape::getShape(shape) : nullptr;
}

// -------------------------------------------------------------- bodies

void PhysicsWorld::addBody(PhysicsBody* body) {
  // Adding a body to its own world again does nothing. A body in another world is taken out of
  // that world first.
  if (!body || body->_world == this) return;
  KeepAlive hold(body);
  if (body->_world) body->removeFromWorld();
  // The body joins _bodies right away, but it enters the library space only when the queue is
  // flushed.
  addBodyOrDelay(body);
  _bodies.pushBack(body);
  body->_world = this;
}

void PhysicsWorld::addBodyOrDelay(PhysicsBody* body) {
  // Re-adding a body whose removal is still queued cancels that removal; the body never left the
  // space.
  if (_delayRemoveBodies.contains(body)) {
    _delayRemoveBodies.eraseObject(body);
    return;
  }
  if (!_delayAddBodies.contains(body)) _delayAddBodies.pushBack(body);
}

void PhysicsWorld::removeBody(PhysicsBody* body) {
  if (!body || body->_world != this) return;
  KeepAlive hold(body);  // alive until its world pointer is cleared
  // Joints live here are destroyed; the others stay linked to the body, so
  // its destructor still deletes them.
  const std::vector<PhysicsJoint*> joints = body->getJoints();
  for (PhysicsJoint* joint : joints) removeJoint(joint, true);
  removeBodyOrDelay(body);
  body->_world = nullptr;
  _bodies.eraseObject(body);
}

void PhysicsWorld::removeBody(int tag) {
  if (PhysicsBody* body = getBody(tag)) removeBody(body);
}

void PhysicsWorld::removeBodyOrDelay(PhysicsBody* body) {
  // A body still waiting to be added never entered the space, so it only leaves the queue. While
  // the space is locked the removal waits for stepSpace or updateBodies.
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
  // Works on a copy of the list; unlike removeBody, this leaves the bodies' joints alone.
  Vector<PhysicsBody*> bodies = _bodies;
  for (auto* body : bodies) {
    removeBodyOrDelay(body);
    body->_world = nullptr;
  }
  _bodies.clear();
}

void PhysicsWorld::updateBodies() {
  // While locked, both queues are kept for a later call.
  if (cpSpaceIsLocked(_cpSpace)) return;
  // The queue is taken before the loop because doAddBody can queue a body again. Such a body lands
  // in the fresh queue and is tried on the next update.
  Vector<PhysicsBody*> adds = std::move(_delayAddBodies);
  _delayAddBodies.clear();
  for (auto* body : adds) doAddBody(body);
  Vector<PhysicsBody*> removes = std::move(_delayRemoveBodies);
  _delayRemoveBodies.clear();
  for (auto* body : removes) doRemoveBody(body);
}

// -------------------------------------------------------------- joints

namespace {
void physicsJointErase(std::vector<PhysicsJoint*>& list, PhysicsJoint* joint) {
  list.erase(std::remove(list.begin(), list.end(), joint), list.end());
}
bool physicsJointListed(const std::vector<PhysicsJoint*>& list, PhysicsJoint* joint) {
  return std::find(list.begin(), list.end(), joint) != list.end();
}
}  // namespace

void PhysicsWorld::addJoint(PhysicsJoint* joint) {
  if (!joint) return;
  // A joint live in another world is removed there first, and one still listed in another world's
  // queues is dropped from them.
  if (joint->_world && joint->_world != this) joint->removeFormWorld();
  // One world's lists at a time.
  if (joint->_listedWorld && joint->_listedWorld != this) joint->_listedWorld->forgetJoint(joint);
  joint->_listedWorld = this;
  // Re-adding a joint whose removal is queued cancels that removal. Otherwise the joint waits for
  // updateJoints, even when the space is unlocked.
  if (physicsJointListed(_delayRemoveJoints, joint)) {
    physicsJointErase(_delayRemoveJoints, joint);
    return;
  }
  if (!physicsJointListed(_delayAddJoints, joint)) _delayAddJoints.push_back(joint);
}

void PhysicsWorld::removeJoint(PhysicsJoint* joint, bool destroy) {
  if (!joint) return;
  // A joint live elsewhere or in no world is not this world's to touch.
  if (joint->_world != this && !physicsJointListed(_delayAddJoints, joint)) return;
  // The flag lives on the joint, so a queued removal uses the value of the last call made for it.
  joint->_destroyMark = destroy;
  // When unlocked the joint goes at once. When locked, a joint still queued to be added just
  // leaves that queue; a live joint is queued for removal.
  if (!cpSpaceIsLocked(_cpSpace)) {
    doRemoveJoint(joint);
  } else if (physicsJointListed(_delayAddJoints, joint)) {
    physicsJointErase(_delayAddJoints, joint);
    if (joint->_world != this) joint->_listedWorld = nullptr;
  } else if (!physicsJointListed(_delayRemoveJoints, joint)) {
    _delayRemoveJoints.push_back(joint);
  }
}

void PhysicsWorld::removeAllJoints(bool destroy) {
  const std::vector<PhysicsJoint*> joints = _joints;
  for (PhysicsJoint* joint : joints) removeJoint(joint, destroy);
}

void PhysicsWorld::updateJoints() {
  if (cpSpaceIsLocked(_cpSpace)) return;
  std::vector<PhysicsJoint*> adds = std::move(_delayAddJoints);
  _delayAddJoints.clear();
  for (PhysicsJoint* joint : adds) {
    // The world is set before initJoint runs; if initJoint fails, both world links are cleared and
    // the joint is deleted.
    joint->_world = this;
    if (joint->initJoint()) {
      _joints.push_back(joint);
    } else {
      log("PhysicsWorld: a joint's constraints could not be made; the joint is deleted");
      joint->_world = nullptr;
      joint->_listedWorld = nullptr;
      delete joint;
    }
  }
  std::vector<PhysicsJoint*> removes = std::move(_delayRemoveJoints);
  _delayRemoveJoints.clear();
  for (PhysicsJoint* joint : removes) doRemoveJoint(joint);
}

void PhysicsWorld::doRemoveJoint(PhysicsJoint* joint) {
  // Only constraints the space holds are removed, so a joint that was never made live is handled
  // as well.
  for (cpConstraint* constraint : joint->getConstraints())
    if (cpSpaceContainsConstraint(_cpSpace, constraint)) cpSpaceRemoveConstraint(_cpSpace, constraint);
  physicsJointErase(_joints, joint);
  physicsJointErase(_delayAddJoints, joint);
  joint->_world = nullptr;
  if (joint->_listedWorld == this) joint->_listedWorld = nullptr;
  // The body links are cut before any delete, so the bodies keep no pointer to a deleted joint.
  joint->unlinkBodies();
  if (joint->_destroyMark) delete joint;
}

void PhysicsWorld::forgetJoint(PhysicsJoint* joint) {
  // Only this world's lists are changed; no constraint is taken out of the space here.
  physicsJointErase(_joints, joint);
  physicsJointErase(_delayAddJoints, joint);
  physicsJointErase(_delayRemoveJoints, joint);
  if (joint->_world == this) joint->_world = nullptr;
  joint->_listedWorld = nullptr;
}

void PhysicsWorld::doAddBody(PhysicsBody* body) {
  // Disabled bodies stay in _bodies but don't enter the space.
  if (!body->isEnabled()) return;
  if (body->_librarySpace && body->_librarySpace != _cpSpace) {
    // Its old world lets it go when its own step ends: it waits until then.
    if (!_delayAddBodies.contains(body)) _delayAddBodies.pushBack(body);
    return;
  }
  cpBody* cpBody = body->getCPBody();
  // Only a dynamic body's cpBody is added to the space; other bodies enter through their shapes
  // alone.
  if (body->isDynamic() && !cpSpaceContainsBody(_cpSpace, cpBody)) cpSpaceAddBody(_cpSpace, cpBody);
  body->_librarySpace = _cpSpace;
  for (auto* shape : body->getShapes()) addShape(shape);
}

void PhysicsWorld::doRemoveBody(PhysicsBody* body) {
  // A body whose library space is not this one is left alone; its link is cleared before its
  // shapes leave.
  if (body->_librarySpace != _cpSpace) return;
  body->_librarySpace = nullptr;
  for (auto* shape : body->getShapes()) removeShape(shape);
  cpBody* cpBody = body->getCPBody();
  if (cpSpaceContainsBody(_cpSpace, cpBody)) cpSpaceRemoveBody(_cpSpace, cpBody);
}

void PhysicsWorld::addShape(PhysicsShape* shape) {
  // Entering the space is left to the shape itself.
  if (shape) shape->settleLibraryShapes();
}

void PhysicsWorld::removeShape(PhysicsShape* shape) {
  // While the space is locked this returns without removing anything, and the shape stays in the
  // space.
  if (!shape || cpSpaceIsLocked(_cpSpace)) return;
  for (cpShape* s : shape->getShapes())
    if (cpSpaceContainsShape(_cpSpace, s)) cpSpaceRemoveShape(_cpSpace, s);
}

}  // namespace kite
