/*
 * Implements PhysicsBody on top of one Chipmunk body. The factories build a body with the default
 * or a given mass, sometimes with one shape attached, and addShape/removeShape keep the body's own
 * mass, moment, area and density in step as shapes move between this body and the shared static
 * body. Those values reach the library only for a dynamic body and only when positive, through
 * writeLibraryMass and writeLibraryMoment. A type switch or a reindex of static shapes that meets
 * a locked space is deferred to a post-step callback, which holds a retain on the body until it
 * runs. A custom velocity function applies gravity only when it is enabled and clamps both speeds
 * to the body's limits.
 */
#include "physics/PhysicsBody.h"

#include "physics/PhysicsJoint.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "foundation/KeepAlive.h"
#include "foundation/Log.h"
#include "nodes/Node.h"
#include "physics/PhysicsAdapter.h"
#include "physics/PhysicsWorld.h"

namespace kite {

const PhysicsMaterial PHYSICSBODY_MATERIAL_DEFAULT(0.1f, 0.5f, 0.5f);

namespace {

// The mass and moment a body has before any shape or setter gives it one; the header's field
// defaults use the same values.
constexpr float kPhysicsBodyDefaultMass = 1.0f;
constexpr float kPhysicsBodyDefaultMoment = 200.0f;

// Logs and returns false for NaN or infinite input, so the setters below drop such values before
// they reach the library.
bool physicsBodyFiniteOr(const char* what, float value) {
  if (std::isfinite(value)) return true;
  log("PhysicsBody: %s %g is not finite", what, double(value));
  return false;
}

bool physicsBodyFiniteOr(const char* what, const Vec2& value) {
  if (PhysicsAdapter::isFinite(value)) return true;
  log("PhysicsBody: %s (%g, %g) is not finite", what, double(value.x), double(value.y));
  return false;
}

// The library's integration, without gravity when the body ignores it, then
// the body's velocity limits.
void physicsBodyVelocity(cpBody* body, cpVect gravity, cpFloat damping, cpFloat dt) {
  // init stores this PhysicsBody as the library body's user data before it installs this function.
  auto* self = static_cast<PhysicsBody*>(cpBodyGetUserData(body));
  cpBodyUpdateVelocity(body, self->isGravityEnabled() ? gravity : cpvzero, damping, dt);
  const cpVect v = cpBodyGetVelocity(body);
  const double limit = self->getVelocityLimit();
  const double speed = cpvlength(v);
  // Scales the velocity back to the limit and keeps its direction: v=(30,40) with limit 10 has
  // speed 50, so v*0.2 gives (6,8). With the default infinite limit the test never passes.
  if (speed > limit) cpBodySetVelocity(body, cpvmult(v, limit / speed));
  const double w = cpBodyGetAngularVelocity(body);
  const double wLimit = self->getAngularVelocityLimit();
  // Angular velocity is clamped by magnitude and keeps its sign: w=-5 with limit 2 becomes -2.
  if (std::fabs(w) > wLimit) cpBodySetAngularVelocity(body, w > 0 ? wLimit : -wLimit);
}

}  // namespace

// Both limits start infinite, so physicsBodyVelocity leaves speeds alone until a limit is set.
PhysicsBody::PhysicsBody()
    : _velocityLimit(PHYSICS_INFINITY), _angularVelocityLimit(PHYSICS_INFINITY) {}

PhysicsBody::~PhysicsBody() {
  // The joints go first: each leaves the other body and any world listing it.
  std::vector<PhysicsJoint*> joints = std::move(_joints);
  _joints.clear();
  for (PhysicsJoint* joint : joints) delete joint;
  // A library body that is still in an unlocked space is taken out of it before cpBodyFree below.
  if (_cpBody) {
    if (cpSpace* space = cpBodyGetSpace(_cpBody))
      if (!cpSpaceIsLocked(space)) cpSpaceRemoveBody(space, _cpBody);
  }
  // The shapes go back to the shared static body before the library body goes.
  for (auto* shape : _shapes) {
    _librarySpace = nullptr;
    // With its body cleared, settleLibraryShapes puts the shape onto the shared static body rather
    // than onto this one.
    shape->_body = nullptr;
    shape->settleLibraryShapes();
  }
  _shapes.clear();
  // Freed last, once no shape is attached to it.
  if (_cpBody) cpBodyFree(_cpBody);
}

bool PhysicsBody::init(double mass, double moment) {
  // Every body makes these two calls before its library body exists, so both have run before any
  // shape can be added.
  PhysicsWorld::installNodeHooks();
  PhysicsAdapter::sharedStaticBody();
  _cpBody = cpBodyNew(mass, moment);
  if (!_cpBody) return false;
  // The user data lets physicsBodyVelocity get from the library body back to this object.
  cpBodySetUserData(_cpBody, this);
  cpBodySetVelocityUpdateFunc(_cpBody, &physicsBodyVelocity);
  return true;
}

PhysicsBody* PhysicsBody::create() {
  auto* body = new (std::nothrow) PhysicsBody();
  // Default mass and moment; _massDefault and _momentDefault stay true, so the first addMass or
  // addMoment replaces them instead of adding to them.
  if (body && body->init(kPhysicsBodyDefaultMass, kPhysicsBodyDefaultMoment)) {
    body->autorelease();
    return body;
  }
  // Deleting null does nothing, so this line also covers a failed allocation; it frees a body
  // whose init failed.
  delete body;
  return nullptr;
}

// Only the mass is given. The moment is the default and stays marked as default, so shape moments
// added later replace it.
PhysicsBody* PhysicsBody::create(float mass) { return createWithMass(mass, kPhysicsBodyDefaultMoment, false); }

PhysicsBody* PhysicsBody::create(float mass, float moment) { return createWithMass(mass, moment, true); }

PhysicsBody* PhysicsBody::createWithMass(float mass, float moment, bool momentGiven) {
  // The library refuses what is not a positive finite mass and a positive moment.
  if (!(mass > 0) || !std::isfinite(mass) || !(moment > 0) || std::isnan(moment)) {
    log("PhysicsBody: create with mass %g and moment %g is refused", double(mass), double(moment));
    return nullptr;
  }
  auto* body = new (std::nothrow) PhysicsBody();
  if (body && body->init(mass, moment)) {
    body->_mass = mass;
    body->_massDefault = false;
    if (momentGiven) {
      body->_moment = moment;
      body->_momentDefault = false;
    }
    body->autorelease();
    return body;
  }
  delete body;
  return nullptr;
}

PhysicsBody* PhysicsBody::createWithShape(PhysicsShape* shape, bool staticBody) {
  PhysicsBody* body = create();
  if (!body) return nullptr;
  // A null shape, as from a failed shape factory, still yields an empty body. The switch to static
  // comes after the shape is attached, so applyLibraryType moves the shape as well.
  if (shape) body->addShape(shape, true);
  if (staticBody) body->setDynamic(false);
  return body;
}

PhysicsBody* PhysicsBody::createCircle(float radius, const PhysicsMaterial& material, const Vec2& offset) {
  return createWithShape(PhysicsShapeCircle::create(radius, material, offset), false);
}

PhysicsBody* PhysicsBody::createBox(const Size& size, const PhysicsMaterial& material, const Vec2& offset) {
  return createWithShape(PhysicsShapeBox::create(size, material, offset), false);
}

PhysicsBody* PhysicsBody::createPolygon(const Vec2* points, int count, const PhysicsMaterial& material,
                                        const Vec2& offset) {
  return createWithShape(PhysicsShapePolygon::create(points, count, material, offset), false);
}

PhysicsBody* PhysicsBody::createEdgeSegment(const Vec2& a, const Vec2& b, const PhysicsMaterial& material,
                                            float border) {
  // Every edge factory passes true, so edge bodies are always static.
  return createWithShape(PhysicsShapeEdgeSegment::create(a, b, material, border), true);
}

PhysicsBody* PhysicsBody::createEdgeBox(const Size& size, const PhysicsMaterial& material, float border,
                                        const Vec2& offset) {
  return createWithShape(PhysicsShapeEdgeBox::create(size, material, border, offset), true);
}

PhysicsBody* PhysicsBody::createEdgePolygon(const Vec2* points, int count, const PhysicsMaterial& material,
                                            float border) {
  return createWithShape(PhysicsShapeEdgePolygon::create(points, count, material, border), true);
}

PhysicsBody* PhysicsBody::createEdgeChain(const Vec2* points, int count, const PhysicsMaterial& material,
                                          float border) {
  return createWithShape(PhysicsShapeEdgeChain::create(points, count, material, border), true);
}

// -------------------------------------------------------------- shapes

PhysicsShape* PhysicsBody::addShape(PhysicsShape* shape, bool addMassAndMoment) {
  if (!shape) return nullptr;
  // A shape added twice is returned as it is, and its mass is not counted again.
  if (_shapes.contains(shape)) return shape;
  KeepAlive hold(shape);  // kept alive through the move from a previous body
  shape->setBody(this);
  if (addMassAndMoment) {
    // Area is summed before addMass, so the density addMass computes includes this shape.
    _area += shape->getArea();
    addMass(shape->getMass());
    addMoment(shape->getMoment());
  }
  _shapes.pushBack(shape);
  return shape;
}

void PhysicsBody::removeShape(PhysicsShape* shape, bool reduceMassAndMoment) {
  if (!shape || !_shapes.contains(shape)) return;
  if (reduceMassAndMoment) {
    // Area drops before addMass recomputes density. Mass and moment are removed by adding their
    // negatives; a total that would fall to zero or below resets to the default.
    _area -= shape->getArea();
    addMass(-shape->getMass());
    addMoment(-shape->getMoment());
  }
  // Keeps the shape alive while it is erased from _shapes, which may hold its last reference.
  KeepAlive hold(shape);
  _shapes.eraseObject(shape);
  // Out of the space and back onto the shared static body.
  shape->_body = nullptr;
  shape->settleLibraryShapes();
}

void PhysicsBody::removeShape(int tag, bool reduceMassAndMoment) {
  if (PhysicsShape* shape = getShape(tag)) removeShape(shape, reduceMassAndMoment);
}

void PhysicsBody::removeAllShapes(bool reduceMassAndMoment) {
  // Copied because removeShape erases from _shapes while the loop runs.
  Vector<PhysicsShape*> shapes = _shapes;
  for (auto* shape : shapes) removeShape(shape, reduceMassAndMoment);
}

PhysicsShape* PhysicsBody::getShape(int tag) const {
  for (auto* shape : _shapes)
    if (shape->getTag() == tag) return shape;
  return nullptr;
}

// ------------------------------------------------------ mass and moment

void PhysicsBody::writeLibraryMass() {
  // A static body gets no library mass, and a non-positive mass is never written.
  if (!_dynamic || !(_mass > 0)) return;
  // An infinite mass is written as kInfiniteMassStandIn, since the library takes no infinity here.
  cpBodySetMass(_cpBody, std::isinf(_mass) ? PhysicsAdapter::kInfiniteMassStandIn : double(_mass));
}

void PhysicsBody::writeLibraryMoment() {
  if (!_dynamic) return;
  // With rotation off, the library gets an infinite moment so nothing can turn the body. _moment
  // keeps its value for when rotation comes back.
  double moment = _rotationEnabled ? double(_moment) : INFINITY;
  if (!(moment > 0)) return;  // a non-positive moment never reaches the library
  cpBodySetMoment(_cpBody, moment);
}

void PhysicsBody::addMass(float mass) {
  // Infinity makes mass and density infinite whatever they were before.
  if (mass == PHYSICS_INFINITY) {
    _mass = PHYSICS_INFINITY;
    _massDefault = false;
    _density = PHYSICS_INFINITY;
  } else if (mass == -PHYSICS_INFINITY || std::isnan(mass)) {
    return;
  } else {
    // The first finite mass replaces the default: a new body with the default 1 plus a shape of
    // mass 3 ends with 3, not 4.
    if (_massDefault) {
      _mass = 0;
      _massDefault = false;
    }
    // A total at or below zero resets to the default: mass 2 minus 5 gives 1, marked as default
    // again.
    if (_mass + mass > 0) {
      _mass += mass;
    } else {
      _mass = kPhysicsBodyDefaultMass;
      _massDefault = true;
    }
    // Density is mass over area, and 0 while the body has no area: mass 6 over area 3 gives 2.
    _density = _area > 0 ? _mass / _area : 0;
  }
  writeLibraryMass();
}

void PhysicsBody::addMoment(float moment) {
  if (moment == PHYSICS_INFINITY) {
    _moment = PHYSICS_INFINITY;
    _momentDefault = false;
  } else if (moment == -PHYSICS_INFINITY || std::isnan(moment)) {
    return;
  } else if (_moment != PHYSICS_INFINITY) {
    if (_momentDefault) {
      _moment = 0;
      _momentDefault = false;
    }
    if (_moment + moment > 0) {
      _moment += moment;
    } else {
      _moment = kPhysicsBodyDefaultMoment;
      _momentDefault = true;
    }
  }
  // With rotation off the library already holds an infinite moment, so nothing is written.
  if (_rotationEnabled) writeLibraryMoment();
}

void PhysicsBody::setMass(float mass) {
  // Zero, negative and NaN masses are ignored; infinity is accepted.
  if (!(mass > 0)) return;
  _mass = mass;
  _massDefault = false;
  _density = mass == PHYSICS_INFINITY ? PHYSICS_INFINITY : (_area > 0 ? _mass / _area : 0);
  writeLibraryMass();
}

void PhysicsBody::setMoment(float moment) {
  // Unlike setMass, any value is stored here. writeLibraryMoment then skips a non-positive one, so
  // the library keeps its previous moment.
  _moment = moment;
  _momentDefault = false;
  if (_rotationEnabled) writeLibraryMoment();
}

// ------------------------------------------------------------- flags

bool PhysicsBody::inLockedSpace() const { return _librarySpace && cpSpaceIsLocked(_librarySpace); }

void PhysicsBody::waitForUnlock(void* key) {
  retain();
  // The retain keeps the body alive until afterLock releases it. If the library does not register
  // the callback, which happens when that key is already queued, the retain is dropped at once.
  if (!cpSpaceAddPostStepCallback(_librarySpace, &PhysicsBody::afterLock, key, this)) release();
}

void PhysicsBody::afterLock(cpSpace* /*space*/, void* key, void* data) {
  auto* body = static_cast<PhysicsBody*>(data);
  // The key's address tells which deferred work to run. Both routines check their conditions
  // again, since the body may have changed after the work was queued.
  if (key == &body->_typeKey)
    body->applyLibraryType();
  else
    body->reindexStaticShapes();
  body->release();
}

void PhysicsBody::applyLibraryType() {
  const bool dynamicNow = cpBodyGetType(_cpBody) == CP_BODY_TYPE_DYNAMIC;
  // When the library type already matches, it returns here, so a setDynamic that was undone before
  // the deferred call runs does nothing.
  if (dynamicNow == _dynamic) return;
  // Bodies and shapes cannot be removed from a locked space, so the switch waits for the post-step
  // callback.
  if (inLockedSpace()) {
    waitForUnlock(&_typeKey);
    return;
  }
  cpSpace* space = _librarySpace;
  if (space) {
    // Shapes and the body leave the space before the type changes and are put back after it.
    for (auto* shape : _shapes)
      for (cpShape* s : shape->getShapes())
        if (cpSpaceContainsShape(space, s)) cpSpaceRemoveShape(space, s);
    if (cpSpaceContainsBody(space, _cpBody)) cpSpaceRemoveBody(space, _cpBody);
  }
  if (_dynamic) {
    cpBodySetType(_cpBody, CP_BODY_TYPE_DYNAMIC);
    // The library gathered a mass from the shapes; the body's own one holds.
    cpBodySetMass(_cpBody, kPhysicsBodyDefaultMass);
    cpBodySetMoment(_cpBody, kPhysicsBodyDefaultMoment);
    writeLibraryMass();
    writeLibraryMoment();
  } else {
    cpBodySetType(_cpBody, CP_BODY_TYPE_STATIC);
  }
  if (space) {
    // Only a dynamic body is added to the space; for a static body only its shapes go back.
    if (_dynamic) cpSpaceAddBody(space, _cpBody);
    // Each shape puts its library shapes back, now on a body of the new type.
    for (auto* shape : _shapes) shape->settleLibraryShapes();
  }
}

void PhysicsBody::setDynamic(bool dynamic) {
  if (dynamic == _dynamic) return;
  // The flag is set first, because applyLibraryType compares it with the library's type.
  _dynamic = dynamic;
  applyLibraryType();
}

void PhysicsBody::setRotationEnable(bool enable) {
  if (_rotationEnabled == enable) return;
  _rotationEnabled = enable;
  // writeLibraryMoment reads _rotationEnabled, so it writes either infinity or the stored moment.
  writeLibraryMoment();
}

// physicsBodyVelocity reads this flag at every velocity update.
void PhysicsBody::setGravityEnable(bool enable) { _gravityEnabled = enable; }

void PhysicsBody::setEnable(bool enable) {
  if (_enabled == enable) return;
  _enabled = enable;
  // Without a world only the flag changes.
  if (!_world) return;
  if (enable)
    _world->addBodyOrDelay(this);
  else
    _world->removeBodyOrDelay(this);
}

void PhysicsBody::removeFromWorld() {
  if (_world) _world->removeBody(this);
}

void PhysicsBody::setLinearDamping(float damping) {
  _linearDamping = damping;
  // update skips its damping work unless one of the two dampings is non-zero.
  _isDamping = _linearDamping != 0 || _angularDamping != 0;
}

void PhysicsBody::setAngularDamping(float damping) {
  _angularDamping = damping;
  _isDamping = _linearDamping != 0 || _angularDamping != 0;
}

bool PhysicsBody::isResting() const { return cpBodyIsSleeping(_cpBody); }

void PhysicsBody::setResting(bool rest) const {
  const bool sleeping = cpBodyIsSleeping(_cpBody);
  if (rest && !sleeping) {
    // The library sleeps only dynamic bodies of an unlocked space that allows it.
    cpSpace* space = cpBodyGetSpace(_cpBody);
    // The sleep time threshold is infinite when sleeping is switched off for the space.
    if (!_dynamic || !space || cpSpaceIsLocked(space) || std::isinf(cpSpaceGetSleepTimeThreshold(space))) {
      log("PhysicsBody: setResting(true) is refused: the body cannot sleep here");
      return;
    }
    cpBodySleep(_cpBody);
  } else if (!rest && sleeping) {
    cpBodyActivate(_cpBody);
  }
}

// ------------------------------------------------- velocity and forces

void PhysicsBody::applyForce(const Vec2& force) { applyForce(force, Vec2::ZERO); }

void PhysicsBody::applyForce(const Vec2& force, const Vec2& offset) {
  if (!physicsBodyFiniteOr("force", force) || !physicsBodyFiniteOr("force offset", offset)) return;
  // No force is applied to a static body or to one with infinite mass.
  if (!_dynamic || _mass == PHYSICS_INFINITY) return;
  // The offset is measured from the body's position along world axes; it does not turn with the
  // body.
  cpVect at = cpvadd(cpBodyGetPosition(_cpBody), PhysicsAdapter::toCp(offset));
  cpBodyApplyForceAtWorldPoint(_cpBody, PhysicsAdapter::toCp(force), at);
}

void PhysicsBody::resetForces() {
  cpBodySetForce(_cpBody, cpvzero);
  cpBodySetTorque(_cpBody, 0);
}

void PhysicsBody::applyImpulse(const Vec2& impulse) { applyImpulse(impulse, Vec2::ZERO); }

void PhysicsBody::applyImpulse(const Vec2& impulse, const Vec2& offset) {
  if (!physicsBodyFiniteOr("impulse", impulse) || !physicsBodyFiniteOr("impulse offset", offset)) return;
  // Unlike applyForce, impulses are not held back for static or infinite-mass bodies.
  cpVect at = cpvadd(cpBodyGetPosition(_cpBody), PhysicsAdapter::toCp(offset));
  cpBodyApplyImpulseAtWorldPoint(_cpBody, PhysicsAdapter::toCp(impulse), at);
}

void PhysicsBody::applyTorque(float torque) {
  if (!physicsBodyFiniteOr("torque", torque)) return;
  // This replaces the library torque rather than adding to it; resetForces clears it.
  cpBodySetTorque(_cpBody, torque);
}

void PhysicsBody::setVelocity(const Vec2& velocity) {
  // Ignored for static bodies.
  if (!_dynamic || !physicsBodyFiniteOr("velocity", velocity)) return;
  cpBodySetVelocity(_cpBody, PhysicsAdapter::toCp(velocity));
}

Vec2 PhysicsBody::getVelocity() { return PhysicsAdapter::toVec2(cpBodyGetVelocity(_cpBody)); }

void PhysicsBody::setAngularVelocity(float velocity) {
  if (!_dynamic || !physicsBodyFiniteOr("angular velocity", velocity)) return;
  cpBodySetAngularVelocity(_cpBody, velocity);
}

float PhysicsBody::getAngularVelocity() { return float(cpBodyGetAngularVelocity(_cpBody)); }

Vec2 PhysicsBody::getVelocityAtLocalPoint(const Vec2& point) {
  return PhysicsAdapter::toVec2(cpBodyGetVelocityAtLocalPoint(_cpBody, PhysicsAdapter::toCp(point)));
}

Vec2 PhysicsBody::getVelocityAtWorldPoint(const Vec2& point) {
  return PhysicsAdapter::toVec2(cpBodyGetVelocityAtWorldPoint(_cpBody, PhysicsAdapter::toCp(point)));
}

void PhysicsBody::setVelocityLimit(float limit) {
  if (std::isnan(limit)) return;
  _velocityLimit = limit;
  // Wakes the body so its next velocity update applies the new limit.
  cpBodyActivate(_cpBody);
}

float PhysicsBody::getVelocityLimit() { return _velocityLimit; }

void PhysicsBody::setAngularVelocityLimit(float limit) {
  if (std::isnan(limit)) return;
  _angularVelocityLimit = limit;
  cpBodyActivate(_cpBody);
}

float PhysicsBody::getAngularVelocityLimit() { return _angularVelocityLimit; }

// ------------------------------------------------- position and rotation

void PhysicsBody::reindexStaticShapes() {
  // Only a static body in a space needs this, because the library does not update the index for
  // its shapes when it moves.
  if (_dynamic || !_librarySpace) return;
  if (cpSpaceIsLocked(_librarySpace)) {
    waitForUnlock(&_reindexKey);
    return;
  }
  for (auto* shape : _shapes)
    for (cpShape* s : shape->getShapes())
      if (cpSpaceContainsShape(_librarySpace, s)) cpSpaceReindexShape(_librarySpace, s);
}

void PhysicsBody::setPosition(const Vec2& position) {
  if (!physicsBodyFiniteOr("position", position)) return;
  // From here on getPosition reads the library body instead of the node.
  _positionInitDirty = false;
  _recordedPosition = position;
  // The library body sits at position plus _positionOffset, and getPosition subtracts it again:
  // position (10,0) with offset (2,3) puts it at (12,3).
  cpBodySetPosition(_cpBody, PhysicsAdapter::toCp(position + _positionOffset));
  reindexStaticShapes();
}

Vec2 PhysicsBody::getPosition() {
  // Before any setPosition the position comes from the node's world position. With no node either,
  // the last cached value is returned.
  if (!_positionInitDirty) {
    _latestPosition = PhysicsAdapter::toVec2(cpBodyGetPosition(_cpBody)) - _positionOffset;
  } else if (_node) {
    Node* parent = _node->getParent();
    _latestPosition = parent ? parent->convertToWorldSpace(_node->getPosition()) : _node->getPosition();
  }
  return _latestPosition;
}

void PhysicsBody::setRotation(float rotation) {
  if (!physicsBodyFiniteOr("rotation", rotation)) return;
  _recordedRotation = rotation;
  // Negated degrees to radians, offset included: rotation 90 with offset 0 gives about -1.5708.
  _recordedAngle = -(double(_rotationOffset) + double(rotation)) * 0.017453292519943295;
  cpBodySetAngle(_cpBody, _recordedAngle);
  reindexStaticShapes();
}

float PhysicsBody::getRotation() {
  const double angle = cpBodyGetAngle(_cpBody);
  // The rotation is recomputed only when the library angle differs from the last one read or set,
  // so a value that was set comes back exactly, without a float round trip.
  if (angle != _recordedAngle) {
    _recordedAngle = angle;
    _recordedRotation = float(angle * -180.0 / M_PI - _rotationOffset);
  }
  return _recordedRotation;
}

void PhysicsBody::setScale(float scaleX, float scaleY) {
  if (!physicsBodyFiniteOr("scale x", scaleX) || !physicsBodyFiniteOr("scale y", scaleY)) return;
  for (auto* shape : _shapes) shape->setScale(scaleX, scaleY);
  // Each shape is scaled, and a static body's shapes are then reindexed.
  reindexStaticShapes();
}

void PhysicsBody::setPositionOffset(const Vec2& offset) {
  if (!physicsBodyFiniteOr("position offset", offset) || _positionOffset.equals(offset)) return;
  // The position is read under the old offset and written under the new one, so the reported
  // position stays put while the library body moves by the offset difference.
  Vec2 position = getPosition();
  _positionOffset = offset;
  setPosition(position);
}

void PhysicsBody::setRotationOffset(float rotation) {
  if (!physicsBodyFiniteOr("rotation offset", rotation)) return;
  // Changes of 0.5 degrees or less are ignored.
  if (!(std::fabs(_rotationOffset - rotation) > 0.5f)) return;
  // As in setPositionOffset, the current rotation is kept while the library angle takes the new
  // offset.
  float current = getRotation();
  _rotationOffset = rotation;
  setRotation(current);
}

Vec2 PhysicsBody::world2Local(const Vec2& point) {
  return PhysicsAdapter::toVec2(cpBodyWorldToLocal(_cpBody, PhysicsAdapter::toCp(point)));
}

Vec2 PhysicsBody::local2World(const Vec2& point) {
  return PhysicsAdapter::toVec2(cpBodyLocalToWorld(_cpBody, PhysicsAdapter::toCp(point)));
}

// ------------------------------------------------------------ masks

void PhysicsBody::setCategoryBitmask(int bitmask) {
  for (auto* shape : _shapes) shape->setCategoryBitmask(bitmask);
}

void PhysicsBody::setContactTestBitmask(int bitmask) {
  for (auto* shape : _shapes) shape->setContactTestBitmask(bitmask);
}

void PhysicsBody::setCollisionBitmask(int bitmask) {
  for (auto* shape : _shapes) shape->setCollisionBitmask(bitmask);
}

// The body's masks are read from its first shape. With no shapes, category and collision give -1
// (all bits set) and contact test gives 0.
int PhysicsBody::getCategoryBitmask() const { return _shapes.empty() ? -1 : _shapes.front()->getCategoryBitmask(); }

int PhysicsBody::getContactTestBitmask() const {
  return _shapes.empty() ? 0 : _shapes.front()->getContactTestBitmask();
}

int PhysicsBody::getCollisionBitmask() const { return _shapes.empty() ? -1 : _shapes.front()->getCollisionBitmask(); }

void PhysicsBody::setGroup(int group) {
  for (auto* shape : _shapes) shape->setGroup(group);
}

int PhysicsBody::getGroup() const { return _shapes.empty() ? 0 : _shapes.front()->getGroup(); }

// ------------------------------------------------------------ damping

void PhysicsBody::update(float delta) {
  // Runs only for a dynamic, awake body on a node that has some damping.
  if (!_node || !_isDamping || !_dynamic || isResting()) return;
  // Each velocity is multiplied by 1 - delta*damping, clamped to [0,1]: damping 2 over delta 0.1
  // keeps 80%, damping 20 stops the body, and negative damping is clamped to 1, so it never adds
  // speed.
  const double linear = std::clamp(1.0 - double(delta) * _linearDamping, 0.0, 1.0);
  const double angular = std::clamp(1.0 - double(delta) * _angularDamping, 0.0, 1.0);
  cpBodySetVelocity(_cpBody, cpvmult(cpBodyGetVelocity(_cpBody), linear));
  cpBodySetAngularVelocity(_cpBody, cpBodyGetAngularVelocity(_cpBody) * angular);
}

}  // namespace kite
