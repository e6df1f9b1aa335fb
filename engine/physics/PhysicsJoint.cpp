/*
 * Builds joints between two bodies, keeping each setting both in the joint's own fields and in the
 * library constraints made for it. A kind's construct goes through jointMake, which refuses null
 * bodies and non-finite values and links the joint into both bodies, but makes no constraint yet.
 * Once the joint has a world, initJoint has the kind's createConstraints make the constraints,
 * sets their max force and error bias and adds them to the world's space. Setters go through
 * writeParam, so values set earlier wait in fields for createConstraints, and later ones also
 * reach the first constraint.
 */
#include "physics/PhysicsJoint.h"

#include <chipmunk/chipmunk.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <new>

#include "foundation/Log.h"
#include "foundation/ScriptSupport.h"
#include "nodes/Node.h"
#include "physics/PhysicsAdapter.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsWorld.h"

namespace kite {

namespace {

// Logs only the first non-finite value and stops there; an empty list passes.
bool jointValuesFinite(std::initializer_list<float> values) {
  for (float v : values)
    if (!std::isfinite(v)) {
      log("PhysicsJoint: value %g is not finite", double(v));
      return false;
    }
  return true;
}
// There is one form for floats and one for vectors, so writeParam can check either type of
// parameter with the same call.
bool jointValueFinite(float v) { return jointValuesFinite({v}); }
bool jointValueFinite(const Vec2& v) { return jointValuesFinite({v.x, v.y}); }

// Allocates a joint of a kind and links it into both bodies.
template <typename J>
J* jointMake(PhysicsBody* a, PhysicsBody* b, std::initializer_list<float> values) {
  // The bodies are checked before the values, so a joint with a null body logs only this line.
  if (!a || !b) {
    log("PhysicsJoint: a joint needs two bodies");
    return nullptr;
  }
  if (!jointValuesFinite(values)) return nullptr;
  // The joint is null when allocation fails. Otherwise init links it into the joint lists of both
  // bodies, so each body knows the joints that use it.
  auto* joint = new (std::nothrow) J();
  if (joint) joint->init(a, b);
  return joint;
}

cpVect jointCp(const Vec2& v) { return PhysicsAdapter::toCp(v); }
Vec2 jointVec(cpVect v) { return PhysicsAdapter::toVec2(v); }

}  // namespace

// ------------------------------------------------------------------ base

PhysicsJoint::PhysicsJoint() : _maxForce(PHYSICS_INFINITY) {}

PhysicsJoint::~PhysicsJoint() {
  ScriptEngineManager::sendObjectGone(this);  // script values of it read as no object
  if (_listedWorld) _listedWorld->forgetJoint(this);
  // Takes this joint out of both bodies' lists, so no body keeps a pointer to it.
  unlinkBodies();
  for (cpConstraint* constraint : _cpConstraints) {
    // A constraint leaves its space only when that space is not locked, because the library
    // forbids changing a locked space. Either way, the constraint is then freed.
    if (cpSpace* space = cpConstraintGetSpace(constraint))
      if (!cpSpaceIsLocked(space)) cpSpaceRemoveConstraint(space, constraint);
    cpConstraintFree(constraint);
  }
}

// A joint whose two bodies are the same is listed once on that body. unlinkBodies erases every
// matching entry, so one pass over that body still clears it.
bool PhysicsJoint::init(PhysicsBody* a, PhysicsBody* b) {
  _bodyA = a;
  _bodyB = b;
  a->_joints.push_back(this);
  if (b != a) b->_joints.push_back(this);
  return true;
}

void PhysicsJoint::unlinkBodies() {
  for (PhysicsBody* body : {_bodyA, _bodyB}) {
    if (!body) continue;
    auto& joints = body->_joints;
    joints.erase(std::remove(joints.begin(), joints.end(), this), joints.end());
  }
}

// A library constructor that returns null makes this false, and the kind's createConstraints
// passes that failure up to initJoint.
bool PhysicsJoint::addConstraint(cpConstraint* constraint) {
  if (!constraint) return false;
  _cpConstraints.push_back(constraint);
  return true;
}

// A non-finite value is logged and changes nothing. A finite value always updates the field, so a
// joint with no constraint yet keeps it for createConstraints, and a live joint also writes it to
// its first constraint.
template <typename T, typename Write>
void PhysicsJoint::writeParam(T* stored, const T& value, Write write) {
  if (!jointValueFinite(value)) return;
  *stored = value;
  if (cpConstraint* constraint = first()) write(constraint, value);
}

void PhysicsJoint::setEnable(bool enable) {
  // Asking for the current state does nothing, and a joint outside any world only records the
  // flag.
  if (enable == _enable) return;
  _enable = enable;
  if (!_world) return;
  if (enable)
    _world->addJoint(this);
  else
    _world->removeJoint(this, false);
}

void PhysicsJoint::removeFormWorld() {
  if (_world) _world->removeJoint(this, false);
}

void PhysicsJoint::setMaxForce(float force) {
  // NaN and negative forces are refused with a log line. Infinity passes, and it is the default
  // the constructor sets.
  if (std::isnan(force) || force < 0) {
    log("PhysicsJoint: max force %g is refused", double(force));
    return;
  }
  _maxForce = force;
  // The force is applied to every constraint, so a fixed joint's pivot and gear both get it;
  // constraints not made yet take _maxForce later in initJoint.
  for (cpConstraint* constraint : _cpConstraints) cpConstraintSetMaxForce(constraint, force);
}

bool PhysicsJoint::initJoint() {
  // This runs once: after a success the dirty flag is clear, and later calls return true at once.
  if (!_initDirty) return true;
  // Without a world there is no space to add to; a failure here leaves the dirty flag set.
  if (!_world || !createConstraints()) return false;
  // The library reads error bias as the share of joint error left after one second. 0.85 to the
  // 60th power is about 5.8e-5, the same as correcting 15% of the error in each of 60 steps.
  const float bias = std::pow(1.0f - 0.15f, 60.0f);
  for (cpConstraint* constraint : _cpConstraints) {
    cpConstraintSetMaxForce(constraint, _maxForce);
    cpConstraintSetErrorBias(constraint, bias);
    cpSpaceAddConstraint(_world->getSpace(), constraint);
  }
  _initDirty = false;
  return true;
}

// ----------------------------------------------------------------- kinds

PhysicsJointFixed* PhysicsJointFixed::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchor) {
  // The anchor is checked and stored as given; createConstraints later uses it as the world point
  // where both bodies meet.
  auto* joint = jointMake<PhysicsJointFixed>(a, b, {anchor.x, anchor.y});
  if (joint) joint->_anchr = anchor;
  return joint;
}

bool PhysicsJointFixed::createConstraints() {
  // Both bodies and their nodes are moved onto the anchor before any constraint exists.
  for (PhysicsBody* body : {_bodyA, _bodyB}) {
    if (Node* node = body->getNode()) node->setPosition(_anchr);
    // The library body moves now, so the pivot's local anchors are right.
    body->setPosition(_anchr);
  }
  // The pivot at the anchor pins the bodies together at that point, and the gear with phase 0 and
  // ratio 1 makes them turn together. Between them, the two constraints hold the bodies fixed to
  // each other.
  if (!addConstraint(cpPivotJointNew(_bodyA->getCPBody(), _bodyB->getCPBody(), jointCp(_anchr)))) return false;
  if (!addConstraint(cpGearJointNew(_bodyA->getCPBody(), _bodyB->getCPBody(), 0, 1))) return false;
  // For this kind, collisions between the two bodies are turned off.
  _collisionEnable = false;
  return true;
}

PhysicsJointPin* PhysicsJointPin::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& pivot) {
  auto* joint = jointMake<PhysicsJointPin>(a, b, {pivot.x, pivot.y});
  if (joint) joint->_anchr1 = pivot;
  return joint;
}

PhysicsJointPin* PhysicsJointPin::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2) {
  auto* joint = jointMake<PhysicsJointPin>(a, b, {anchr1.x, anchr1.y, anchr2.x, anchr2.y});
  if (!joint) return nullptr;
  joint->_useSpecificAnchr = true;
  joint->_anchr1 = anchr1;
  joint->_anchr2 = anchr2;
  return joint;
}

bool PhysicsJointPin::createConstraints() {
  cpBody* a = _bodyA->getCPBody();
  cpBody* b = _bodyB->getCPBody();
  // The one-point form takes a world pivot, from which the library works out each body's local
  // anchor at the bodies' current places. The two-point form takes each body's local anchor as
  // given.
  return addConstraint(_useSpecificAnchr ? cpPivotJointNew2(a, b, jointCp(_anchr1), jointCp(_anchr2))
                                         : cpPivotJointNew(a, b, jointCp(_anchr1)));
}

PhysicsJointLimit* PhysicsJointLimit::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1,
                                                const Vec2& anchr2, float min, float max) {
  auto* joint = jointMake<PhysicsJointLimit>(a, b, {anchr1.x, anchr1.y, anchr2.x, anchr2.y, min, max});
  if (!joint) return nullptr;
  joint->_anchr1 = anchr1;
  joint->_anchr2 = anchr2;
  joint->_min = min;
  joint->_max = max;
  return joint;
}

PhysicsJointLimit* PhysicsJointLimit::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1,
                                                const Vec2& anchr2) {
  // Null bodies skip the measurement and go on to the full form, which logs and returns null.
  // Otherwise max becomes the current world distance between the anchors: for example, anchors at
  // world (0,0) and (3,4) give min 0 and max 5.
  if (!a || !b) return construct(a, b, anchr1, anchr2, 0, 0);
  // Anchor 1 sits on A, anchor 2 on B.
  return construct(a, b, anchr1, anchr2, 0, a->local2World(anchr1).distance(b->local2World(anchr2)));
}

bool PhysicsJointLimit::createConstraints() {
  return addConstraint(cpSlideJointNew(_bodyA->getCPBody(), _bodyB->getCPBody(), jointCp(_anchr1), jointCp(_anchr2),
                                       _min, _max));
}

// Each getter passes readParam the stored field and a lambda that reads the same value from the
// constraint. Each setter passes writeParam the field and a lambda that writes the value.
Vec2 PhysicsJointLimit::getAnchr1() const {
  return readParam(_anchr1, [](cpConstraint* c) { return jointVec(cpSlideJointGetAnchorA(c)); });
}
void PhysicsJointLimit::setAnchr1(const Vec2& anchr) {
  writeParam(&_anchr1, anchr, [](cpConstraint* c, const Vec2& v) { cpSlideJointSetAnchorA(c, jointCp(v)); });
}
Vec2 PhysicsJointLimit::getAnchr2() const {
  return readParam(_anchr2, [](cpConstraint* c) { return jointVec(cpSlideJointGetAnchorB(c)); });
}
void PhysicsJointLimit::setAnchr2(const Vec2& anchr) {
  writeParam(&_anchr2, anchr, [](cpConstraint* c, const Vec2& v) { cpSlideJointSetAnchorB(c, jointCp(v)); });
}
float PhysicsJointLimit::getMin() const {
  return readParam(_min, [](cpConstraint* c) { return float(cpSlideJointGetMin(c)); });
}
void PhysicsJointLimit::setMin(float min) {
  writeParam(&_min, min, [](cpConstraint* c, float v) { cpSlideJointSetMin(c, v); });
}
float PhysicsJointLimit::getMax() const {
  return readParam(_max, [](cpConstraint* c) { return float(cpSlideJointGetMax(c)); });
}
void PhysicsJointLimit::setMax(float max) {
  writeParam(&_max, max, [](cpConstraint* c, float v) { cpSlideJointSetMax(c, v); });
}

PhysicsJointDistance* PhysicsJointDistance::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1,
                                                      const Vec2& anchr2) {
  auto* joint = jointMake<PhysicsJointDistance>(a, b, {anchr1.x, anchr1.y, anchr2.x, anchr2.y});
  if (!joint) return nullptr;
  joint->_anchr1 = anchr1;
  joint->_anchr2 = anchr2;
  return joint;
}

bool PhysicsJointDistance::createConstraints() {
  // The pin joint starts at the distance between the anchors as they are placed now. A _distance
  // of zero or less keeps that measured distance.
  if (!addConstraint(cpPinJointNew(_bodyA->getCPBody(), _bodyB->getCPBody(), jointCp(_anchr1), jointCp(_anchr2))))
    return false;
  // A distance set before the joint was live replaces the measured one.
  if (_distance > 0) cpPinJointSetDist(first(), _distance);
  return true;
}

float PhysicsJointDistance::getDistance() const {
  return readParam(_distance, [](cpConstraint* c) { return float(cpPinJointGetDist(c)); });
}
void PhysicsJointDistance::setDistance(float distance) {
  writeParam(&_distance, distance, [](cpConstraint* c, float v) { cpPinJointSetDist(c, v); });
}

PhysicsJointSpring* PhysicsJointSpring::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1,
                                                  const Vec2& anchr2, float stiffness, float damping) {
  auto* joint = jointMake<PhysicsJointSpring>(a, b, {anchr1.x, anchr1.y, anchr2.x, anchr2.y, stiffness, damping});
  if (!joint) return nullptr;
  joint->_anchr1 = anchr1;
  joint->_anchr2 = anchr2;
  joint->_stiffness = stiffness;
  joint->_damping = damping;
  return joint;
}

bool PhysicsJointSpring::createConstraints() {
  // Unless setRestLength gave a value, the rest length is the anchors' current world distance. For
  // example, anchors at world (1,1) and (4,5) give a rest length of 5, so the spring starts
  // relaxed.
  if (!_restLengthSet) _restLength = _bodyA->local2World(_anchr1).distance(_bodyB->local2World(_anchr2));
  return addConstraint(cpDampedSpringNew(_bodyA->getCPBody(), _bodyB->getCPBody(), jointCp(_anchr1),
                                         jointCp(_anchr2), _restLength, _stiffness, _damping));
}

Vec2 PhysicsJointSpring::getAnchr1() const {
  return readParam(_anchr1, [](cpConstraint* c) { return jointVec(cpDampedSpringGetAnchorA(c)); });
}
void PhysicsJointSpring::setAnchr1(const Vec2& anchr) {
  writeParam(&_anchr1, anchr, [](cpConstraint* c, const Vec2& v) { cpDampedSpringSetAnchorA(c, jointCp(v)); });
}
Vec2 PhysicsJointSpring::getAnchr2() const {
  return readParam(_anchr2, [](cpConstraint* c) { return jointVec(cpDampedSpringGetAnchorB(c)); });
}
void PhysicsJointSpring::setAnchr2(const Vec2& anchr) {
  writeParam(&_anchr2, anchr, [](cpConstraint* c, const Vec2& v) { cpDampedSpringSetAnchorB(c, jointCp(v)); });
}
float PhysicsJointSpring::getRestLength() const {
  return readParam(_restLength, [](cpConstraint* c) { return float(cpDampedSpringGetRestLength(c)); });
}
void PhysicsJointSpring::setRestLength(float length) {
  // The flag follows the same finite check that writeParam makes, so a refused length still leaves
  // the length to be measured.
  if (jointValueFinite(length)) _restLengthSet = true;
  writeParam(&_restLength, length, [](cpConstraint* c, float v) { cpDampedSpringSetRestLength(c, v); });
}
float PhysicsJointSpring::getStiffness() const {
  return readParam(_stiffness, [](cpConstraint* c) { return float(cpDampedSpringGetStiffness(c)); });
}
void PhysicsJointSpring::setStiffness(float stiffness) {
  writeParam(&_stiffness, stiffness, [](cpConstraint* c, float v) { cpDampedSpringSetStiffness(c, v); });
}
float PhysicsJointSpring::getDamping() const {
  return readParam(_damping, [](cpConstraint* c) { return float(cpDampedSpringGetDamping(c)); });
}
void PhysicsJointSpring::setDamping(float damping) {
  writeParam(&_damping, damping, [](cpConstraint* c, float v) { cpDampedSpringSetDamping(c, v); });
}

PhysicsJointGroove* PhysicsJointGroove::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& grooveA,
                                                  const Vec2& grooveB, const Vec2& anchr2) {
  auto* joint =
      jointMake<PhysicsJointGroove>(a, b, {grooveA.x, grooveA.y, grooveB.x, grooveB.y, anchr2.x, anchr2.y});
  if (!joint) return nullptr;
  joint->_grooveA = grooveA;
  joint->_grooveB = grooveB;
  joint->_anchr2 = anchr2;
  return joint;
}

bool PhysicsJointGroove::createConstraints() {
  return addConstraint(cpGrooveJointNew(_bodyA->getCPBody(), _bodyB->getCPBody(), jointCp(_grooveA),
                                        jointCp(_grooveB), jointCp(_anchr2)));
}

Vec2 PhysicsJointGroove::getGrooveA() const {
  return readParam(_grooveA, [](cpConstraint* c) { return jointVec(cpGrooveJointGetGrooveA(c)); });
}
void PhysicsJointGroove::setGrooveA(const Vec2& groove) {
  writeParam(&_grooveA, groove, [](cpConstraint* c, const Vec2& v) { cpGrooveJointSetGrooveA(c, jointCp(v)); });
}
Vec2 PhysicsJointGroove::getGrooveB() const {
  return readParam(_grooveB, [](cpConstraint* c) { return jointVec(cpGrooveJointGetGrooveB(c)); });
}
void PhysicsJointGroove::setGrooveB(const Vec2& groove) {
  writeParam(&_grooveB, groove, [](cpConstraint* c, const Vec2& v) { cpGrooveJointSetGrooveB(c, jointCp(v)); });
}
Vec2 PhysicsJointGroove::getAnchr2() const {
  return readParam(_anchr2, [](cpConstraint* c) { return jointVec(cpGrooveJointGetAnchorB(c)); });
}
void PhysicsJointGroove::setAnchr2(const Vec2& anchr) {
  writeParam(&_anchr2, anchr, [](cpConstraint* c, const Vec2& v) { cpGrooveJointSetAnchorB(c, jointCp(v)); });
}

PhysicsJointRotarySpring* PhysicsJointRotarySpring::construct(PhysicsBody* a, PhysicsBody* b, float stiffness,
                                                              float damping) {
  auto* joint = jointMake<PhysicsJointRotarySpring>(a, b, {stiffness, damping});
  if (!joint) return nullptr;
  joint->_stiffness = stiffness;
  joint->_damping = damping;
  return joint;
}

bool PhysicsJointRotarySpring::createConstraints() {
  cpBody* a = _bodyA->getCPBody();
  cpBody* b = _bodyB->getCPBody();
  // The library's own angles (radians, turning its way); its spring
  // measures A's angle minus B's, so bodies at rest stay at rest.
  if (!_restAngleSet) _restAngle = float(cpBodyGetAngle(a) - cpBodyGetAngle(b));
  return addConstraint(cpDampedRotarySpringNew(a, b, _restAngle, _stiffness, _damping));
}

float PhysicsJointRotarySpring::getRestAngle() const {
  return readParam(_restAngle, [](cpConstraint* c) { return float(cpDampedRotarySpringGetRestAngle(c)); });
}
void PhysicsJointRotarySpring::setRestAngle(float restAngle) {
  // As in setRestLength, only a finite angle stops createConstraints from measuring the rest
  // angle.
  if (jointValueFinite(restAngle)) _restAngleSet = true;
  writeParam(&_restAngle, restAngle, [](cpConstraint* c, float v) { cpDampedRotarySpringSetRestAngle(c, v); });
}
float PhysicsJointRotarySpring::getStiffness() const {
  return readParam(_stiffness, [](cpConstraint* c) { return float(cpDampedRotarySpringGetStiffness(c)); });
}
void PhysicsJointRotarySpring::setStiffness(float stiffness) {
  writeParam(&_stiffness, stiffness, [](cpConstraint* c, float v) { cpDampedRotarySpringSetStiffness(c, v); });
}
float PhysicsJointRotarySpring::getDamping() const {
  return readParam(_damping, [](cpConstraint* c) { return float(cpDampedRotarySpringGetDamping(c)); });
}
void PhysicsJointRotarySpring::setDamping(float damping) {
  writeParam(&_damping, damping, [](cpConstraint* c, float v) { cpDampedRotarySpringSetDamping(c, v); });
}

PhysicsJointRotaryLimit* PhysicsJointRotaryLimit::construct(PhysicsBody* a, PhysicsBody* b, float min, float max) {
  auto* joint = jointMake<PhysicsJointRotaryLimit>(a, b, {min, max});
  if (!joint) return nullptr;
  joint->_min = min;
  joint->_max = max;
  return joint;
}

PhysicsJointRotaryLimit* PhysicsJointRotaryLimit::construct(PhysicsBody* a, PhysicsBody* b) {
  // With min and max both 0, the bodies' angle difference is held at zero.
  return construct(a, b, 0, 0);
}

bool PhysicsJointRotaryLimit::createConstraints() {
  return addConstraint(cpRotaryLimitJointNew(_bodyA->getCPBody(), _bodyB->getCPBody(), _min, _max));
}

float PhysicsJointRotaryLimit::getMin() const {
  return readParam(_min, [](cpConstraint* c) { return float(cpRotaryLimitJointGetMin(c)); });
}
void PhysicsJointRotaryLimit::setMin(float min) {
  writeParam(&_min, min, [](cpConstraint* c, float v) { cpRotaryLimitJointSetMin(c, v); });
}
float PhysicsJointRotaryLimit::getMax() const {
  return readParam(_max, [](cpConstraint* c) { return float(cpRotaryLimitJointGetMax(c)); });
}
void PhysicsJointRotaryLimit::setMax(float max) {
  writeParam(&_max, max, [](cpConstraint* c, float v) { cpRotaryLimitJointSetMax(c, v); });
}

PhysicsJointRatchet* PhysicsJointRatchet::construct(PhysicsBody* a, PhysicsBody* b, float phase, float ratchet) {
  auto* joint = jointMake<PhysicsJointRatchet>(a, b, {phase, ratchet});
  if (!joint) return nullptr;
  joint->_phase = phase;
  joint->_ratchet = ratchet;
  return joint;
}

bool PhysicsJointRatchet::createConstraints() {
  if (!addConstraint(cpRatchetJointNew(_bodyA->getCPBody(), _bodyB->getCPBody(), _phase, _ratchet))) return false;
  // An angle set before the joint was live is applied right after creation; an angle of 0 leaves
  // the library's starting angle.
  if (_angle != 0) cpRatchetJointSetAngle(first(), _angle);
  return true;
}

float PhysicsJointRatchet::getAngle() const {
  return readParam(_angle, [](cpConstraint* c) { return float(cpRatchetJointGetAngle(c)); });
}
void PhysicsJointRatchet::setAngle(float angle) {
  writeParam(&_angle, angle, [](cpConstraint* c, float v) { cpRatchetJointSetAngle(c, v); });
}
float PhysicsJointRatchet::getPhase() const {
  return readParam(_phase, [](cpConstraint* c) { return float(cpRatchetJointGetPhase(c)); });
}
void PhysicsJointRatchet::setPhase(float phase) {
  writeParam(&_phase, phase, [](cpConstraint* c, float v) { cpRatchetJointSetPhase(c, v); });
}
float PhysicsJointRatchet::getRatchet() const {
  return readParam(_ratchet, [](cpConstraint* c) { return float(cpRatchetJointGetRatchet(c)); });
}
void PhysicsJointRatchet::setRatchet(float ratchet) {
  writeParam(&_ratchet, ratchet, [](cpConstraint* c, float v) { cpRatchetJointSetRatchet(c, v); });
}

PhysicsJointGear* PhysicsJointGear::construct(PhysicsBody* a, PhysicsBody* b, float phase, float ratio) {
  auto* joint = jointMake<PhysicsJointGear>(a, b, {phase, ratio});
  if (!joint) return nullptr;
  joint->_phase = phase;
  joint->_ratio = ratio;
  return joint;
}

bool PhysicsJointGear::createConstraints() {
  return addConstraint(cpGearJointNew(_bodyA->getCPBody(), _bodyB->getCPBody(), _phase, _ratio));
}

float PhysicsJointGear::getPhase() const {
  return readParam(_phase, [](cpConstraint* c) { return float(cpGearJointGetPhase(c)); });
}
void PhysicsJointGear::setPhase(float phase) {
  writeParam(&_phase, phase, [](cpConstraint* c, float v) { cpGearJointSetPhase(c, v); });
}
float PhysicsJointGear::getRatio() const {
  return readParam(_ratio, [](cpConstraint* c) { return float(cpGearJointGetRatio(c)); });
}
void PhysicsJointGear::setRatio(float ratio) {
  writeParam(&_ratio, ratio, [](cpConstraint* c, float v) { cpGearJointSetRatio(c, v); });
}

PhysicsJointMotor* PhysicsJointMotor::construct(PhysicsBody* a, PhysicsBody* b, float rate) {
  auto* joint = jointMake<PhysicsJointMotor>(a, b, {rate});
  if (joint) joint->_rate = rate;
  return joint;
}

bool PhysicsJointMotor::createConstraints() {
  // The motor drives the bodies' relative spin at _rate.
  return addConstraint(cpSimpleMotorNew(_bodyA->getCPBody(), _bodyB->getCPBody(), _rate));
}

float PhysicsJointMotor::getRate() const {
  return readParam(_rate, [](cpConstraint* c) { return float(cpSimpleMotorGetRate(c)); });
}
void PhysicsJointMotor::setRate(float rate) {
  writeParam(&_rate, rate, [](cpConstraint* c, float v) { cpSimpleMotorSetRate(c, v); });
}

}  // namespace kite
