/*
 * Implements the linear, sine, gravity, jet and vortex affectors, which change a particle's
 * direction, position or orientation each step, plus the translators that fill them from script
 * properties. Linear and sine forces work out one vector per step in preUpdateAffector and store
 * it in _scaledVector. Each per-particle call then hands that vector to applyForce, which either
 * adds it or averages the direction with the raw force. Gravity and vortex read their system
 * through getSystem and do nothing without one. Jet and vortex each own a dynamic attribute, which
 * is released on replacement and destruction and cloned on copy.
 */
#include "particles-3d/PUForceAffectors.h"

#include <cmath>

#include "foundation/Mat4.h"
#include "foundation/RandomHelper.h"
#include "particles-3d/PUParticle3D.h"
#include "particles-3d/PUParticleSystem3D.h"
#include "particles-3d/PUPropertyReader.h"

namespace kite {

namespace {

// Turns a quaternion into a rotation matrix. The vortex uses it both for the system orientation
// and for its own per-step rotation.
Mat4 puForceRotation(const Quaternion& q) {
  Mat4 m;
  Mat4::createRotation(q, &m);
  return m;
}

}  // namespace

// Base force.

void PUBaseForceAffector::copyAttributesTo(PUAffector* affector) {
  // Base attributes are copied first. A target that is not a force affector gets only those,
  // because the cast fails and the method returns.
  PUAffector::copyAttributesTo(affector);
  auto* force = dynamic_cast<PUBaseForceAffector*>(affector);
  if (!force) return;
  force->_forceVector = _forceVector;
  force->_forceApplication = _forceApplication;
}

// FA_ADD adds the step, which the caller has already scaled. The other mode ignores step and moves
// the direction halfway to the unscaled _forceVector, whatever deltaTime is. Direction (2,0,0)
// with force (0,2,0) gives (1,1,0).
void PUBaseForceAffector::applyForce(PUParticle3D* particle, const Vec3& step) const {
  if (_forceApplication == FA_ADD)
    particle->direction += step;
  else
    particle->direction = (particle->direction + _forceVector) * 0.5f;
}

// Linear force.

PULinearForceAffector* PULinearForceAffector::create() { return puAffectorCreate<PULinearForceAffector>(); }

// Computed once per step for all particles. A force of (0,-10,0) at deltaTime 0.02 gives
// (0,-0.2,0).
void PULinearForceAffector::preUpdateAffector(float deltaTime) { _scaledVector = _forceVector * deltaTime; }

void PULinearForceAffector::updatePUAffector(PUParticle3D* particle, float /*deltaTime*/) {
  // Each particle then scales the shared vector by its own specialisation factor.
  applyForce(particle, _scaledVector * calculateAffectSpecialisationFactor(particle));
}

// Sine force.

PUSineForceAffector* PUSineForceAffector::create() { return puAffectorCreate<PUSineForceAffector>(); }

void PUSineForceAffector::preUpdateAffector(float deltaTime) {
  // _angle is in radians, as the wrap at 2π shows. It starts at 361, so the very first call
  // already passes the wrap.
  _angle += _frequency * deltaTime;
  const double sine = std::sin(static_cast<double>(_angle));
  // The sine is taken before the wrap below, so a wrapping step still uses the angle beyond 2π.
  _scaledVector = _forceVector * deltaTime * static_cast<float>(sine);
  if (static_cast<double>(_angle) > 6.283185307179586) {
    _angle = 0.0f;
    if (_frequencyMin != _frequencyMax) {
      // On each wrap the phase restarts at 0. A new frequency between min and max is drawn only
      // when the two differ, from the engine's output divided by 2^32.
      const double u = static_cast<double>(RandomHelper::getEngine()()) / 4294967296.0;
      _frequency = _frequencyMin + (_frequencyMax - _frequencyMin) * static_cast<float>(u);
    }
  }
}

void PUSineForceAffector::updatePUAffector(PUParticle3D* particle, float /*deltaTime*/) {
  // Unlike the linear force, no specialisation factor is applied, so every particle gets the same
  // step.
  applyForce(particle, _scaledVector);
}

// The current frequency changes only when the new minimum exceeds the maximum, while
// setFrequencyMax always resets it to the maximum. Setting min 2 then max 5 leaves 5. Setting max
// 5 then min 2 also leaves 5. Setting min 7 after max 5 gives 7.
void PUSineForceAffector::setFrequencyMin(float frequencyMin) {
  _frequencyMin = frequencyMin;
  if (frequencyMin > _frequencyMax) _frequency = frequencyMin;
}

void PUSineForceAffector::setFrequencyMax(float frequencyMax) {
  _frequencyMax = frequencyMax;
  _frequency = frequencyMax;
}

void PUSineForceAffector::copyAttributesTo(PUAffector* affector) {
  PUBaseForceAffector::copyAttributesTo(affector);
  auto* sine = dynamic_cast<PUSineForceAffector*>(affector);
  if (!sine) return;
  // The phase is copied too, so the copy continues the same swing instead of starting from the
  // default.
  sine->_angle = _angle;
  sine->_frequencyMin = _frequencyMin;
  sine->_frequencyMax = _frequencyMax;
  sine->_frequency = _frequency;
}

// Gravity.

PUGravityAffector* PUGravityAffector::create() { return puAffectorCreate<PUGravityAffector>(); }

// The derived position is fetched and the result dropped. updatePUAffector later reads
// _derivedPosition.
void PUGravityAffector::preUpdateAffector(float /*deltaTime*/) { getDerivedPosition(); }

void PUGravityAffector::updatePUAffector(PUParticle3D* particle, float deltaTime) {
  PUParticleSystem3D* system = getSystem();
  // Only its system drives it; without one there is no scale velocity to pull with.
  if (!system) return;
  const Vec3 distance = _derivedPosition - particle->position;
  const float lengthSquared = distance.x * distance.x + distance.y * distance.y + distance.z * distance.z;
  // A particle exactly at the centre is skipped, which keeps the division by lengthSquared away
  // from zero.
  if (lengthSquared > 0.0f) {
    // distance is not normalised, so the change grows as distance over its square, falling off as
    // 1/d. With a combined factor of 1, distance (3,4,0) gives lengthSquared 25 and force 0.04. At
    // deltaTime 1 that adds (0.12,0.16,0).
    const float force =
        (system->getParticleSystemScaleVelocity() * _gravity * particle->mass * _mass) / lengthSquared;
    particle->direction += distance * (force * deltaTime * calculateAffectSpecialisationFactor(particle));
  }
}

void PUGravityAffector::copyAttributesTo(PUAffector* affector) {
  PUAffector::copyAttributesTo(affector);
  // Only _gravity is copied beyond the base attributes.
  if (auto* gravity = dynamic_cast<PUGravityAffector*>(affector)) gravity->_gravity = _gravity;
}

// Jet.

PUJetAffector* PUJetAffector::create() { return puAffectorCreate<PUJetAffector>(); }

// Starts with a fixed acceleration of 1 that the affector owns. The destructor releases whichever
// attribute is held at that time.
PUJetAffector::PUJetAffector() : _dynAcceleration(puFixedAttribute(1.0f)) {}

PUJetAffector::~PUJetAffector() { puReplaceDynamicAttribute(&_dynAcceleration, nullptr); }

void PUJetAffector::setDynAcceleration(PUDynamicAttribute* dyn) { puReplaceDynamicAttribute(&_dynAcceleration, dyn); }

void PUJetAffector::updatePUAffector(PUParticle3D* particle, float deltaTime) {
  // The acceleration is sampled at the particle's own time fraction, so it can vary over each
  // particle's life. _scaled ends up holding the value for the last particle handled.
  _scaled = deltaTime * _dynamicAttributeHelper.calculate(_dynAcceleration, particle->timeFraction);
  // A particle at rest restarts along its original direction. Otherwise its direction grows by a
  // factor of 1+_scaled: (1,0,0) with acceleration 2 and deltaTime 0.5 becomes (2,0,0).
  if (particle->direction == Vec3::ZERO)
    particle->direction += particle->originalDirection * _scaled;
  else
    particle->direction += particle->direction * _scaled;
}

void PUJetAffector::copyAttributesTo(PUAffector* affector) {
  PUAffector::copyAttributesTo(affector);
  if (auto* jet = dynamic_cast<PUJetAffector*>(affector))
    if (jet != this) jet->setDynAcceleration(puCloneAttribute(_dynAcceleration));
}

// Vortex.

PUVortexAffector* PUVortexAffector::create() { return puAffectorCreate<PUVortexAffector>(); }

PUVortexAffector::PUVortexAffector() : _dynRotationSpeed(puFixedAttribute(1.0f)) {}

PUVortexAffector::~PUVortexAffector() { puReplaceDynamicAttribute(&_dynRotationSpeed, nullptr); }

void PUVortexAffector::setRotationSpeed(PUDynamicAttribute* dyn) { puReplaceDynamicAttribute(&_dynRotationSpeed, dyn); }

void PUVortexAffector::preUpdateAffector(float deltaTime) {
  PUParticleSystem3D* system = getSystem();
  // Only its system drives it: without one the rotation stays as it was.
  if (!system) return;
  Vec3 axis;
  // The configured axis is rotated into the system's current orientation and then normalised, so
  // the vortex turns with its system.
  puForceRotation(system->getDerivedOrientation()).transformVector(_rotationVector, &axis);
  axis.normalize();
  // Speed is sampled at the system's elapsed time once per step, so every particle turns by the
  // same angle, speed times deltaTime.
  const float speed = _dynamicAttributeHelper.calculate(_dynRotationSpeed, system->getTimeElapsedSinceStart());
  _rotation.set(axis, speed * deltaTime);
  // Fetched for its effect. The per-particle pass then rotates around _derivedPosition.
  getDerivedPosition();
}

void PUVortexAffector::updatePUAffector(PUParticle3D* particle, float /*deltaTime*/) {
  // Frozen particles keep their state. For the others, one rotation moves the position around the
  // centre, turns the direction and pre-multiplies the orientation.
  if (particle->frozen || !getSystem()) return;
  const Mat4 rotation = puForceRotation(_rotation);
  Vec3 offset = particle->position - _derivedPosition;
  rotation.transformVector(&offset);
  particle->position = _derivedPosition + offset;
  rotation.transformVector(&particle->direction);
  particle->orientation = _rotation * particle->orientation;
}

void PUVortexAffector::copyAttributesTo(PUAffector* affector) {
  PUAffector::copyAttributesTo(affector);
  auto* vortex = dynamic_cast<PUVortexAffector*>(affector);
  // A copy onto itself returns before anything is written.
  if (!vortex || vortex == this) return;
  vortex->_rotation = _rotation;
  vortex->_rotationVector = _rotationVector;
  vortex->setRotationSpeed(puCloneAttribute(_dynRotationSpeed));
}

// Translators.

bool PUBaseForceAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  const PUPropertyAbstractNode* prop = puPropertyOf(node);
  auto* force = prop ? puSectionTargetOf<PUBaseForceAffector>(prop) : nullptr;
  // Only a property node whose section target is a force affector is handled; anything else
  // returns false.
  if (!force) return false;
  PUPropertyReader read(*this, compiler, prop);
  // Each property is accepted under either of two names.
  if (read.nameIs("force_vector", "force_aff_vector"))
    return puPropertyRow(read, force, &PUBaseForceAffector::setForceVector);
  if (read.nameIs("force_application", "force_aff_application")) {
    std::string word;
    if (!read.read(&word)) return false;
    // Only the words add and average are understood. Any other word returns false and leaves the
    // mode as it was.
    if (word == "add")
      force->setForceApplication(PUBaseForceAffector::FA_ADD);
    else if (word == "average")
      force->setForceApplication(PUBaseForceAffector::FA_AVERAGE);
    else
      return false;
    return true;
  }
  return false;
}

bool PULinearForceAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  // This class does not derive from the base translator, so it forwards to a temporary instance of
  // it.
  return PUBaseForceAffectorTranslator().translateChildProperty(compiler, node);
}

bool PUSineForceAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  const PUPropertyAbstractNode* prop = puPropertyOf(node);
  auto* sine = prop ? puSectionTargetOf<PUSineForceAffector>(prop) : nullptr;
  if (!sine) return false;
  PUPropertyReader read(*this, compiler, prop);
  if (read.nameIs("min_frequency", "sinef_aff_frequency_min"))
    return puPropertyRow(read, sine, &PUSineForceAffector::setFrequencyMin);
  if (read.nameIs("max_frequency", "sinef_aff_frequency_max"))
    return puPropertyRow(read, sine, &PUSineForceAffector::setFrequencyMax);
  // The frequency names are checked first. Any other property goes to a temporary base translator,
  // which parses the node again from the start.
  return PUBaseForceAffectorTranslator().translateChildProperty(compiler, node);
}

bool PUGravityAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  const PUPropertyAbstractNode* prop = puPropertyOf(node);
  auto* gravity = prop ? puSectionTargetOf<PUGravityAffector>(prop) : nullptr;
  if (!gravity) return false;
  PUPropertyReader read(*this, compiler, prop);
  // Only the gravity name is accepted; every other property returns false.
  return read.nameIs("gravity") && puPropertyRow(read, gravity, &PUGravityAffector::setGravity);
}

bool PUJetAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  const PUPropertyAbstractNode* prop = puPropertyOf(node);
  auto* jet = prop ? puSectionTargetOf<PUJetAffector>(prop) : nullptr;
  if (!jet) return false;
  PUPropertyReader read(*this, compiler, prop);
  if (!read.nameIs("acceleration", "jet_aff_accel")) return false;
  // A plain value becomes the new owned fixed attribute. If the read fails, the old attribute
  // stays.
  PUDynamicAttribute* dyn = read.readFixed();
  if (!dyn) return false;
  jet->setDynAcceleration(dyn);
  return true;
}

bool PUJetAffectorTranslator::translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) {
  auto* jet = puSectionTargetOf<PUJetAffector>(node);
  // Handles the same property given as a nested object. A node that is not a jet section, or a
  // null from puNestedAttribute, returns false.
  PUDynamicAttribute* dyn = jet ? puNestedAttribute(compiler, node, "acceleration", "jet_aff_accel") : nullptr;
  if (!dyn) return false;
  jet->setDynAcceleration(dyn);
  return true;
}

bool PUVortexAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  const PUPropertyAbstractNode* prop = puPropertyOf(node);
  auto* vortex = prop ? puSectionTargetOf<PUVortexAffector>(prop) : nullptr;
  if (!vortex) return false;
  PUPropertyReader read(*this, compiler, prop);
  if (read.nameIs("rotation_axis", "vortex_aff_vector"))
    return puPropertyRow(read, vortex, &PUVortexAffector::setRotationVector);
  if (!read.nameIs("rotation_speed", "vortex_aff_speed")) return false;
  // As with the jet, a plain value becomes a fixed attribute, and a failed read keeps the current
  // speed.
  PUDynamicAttribute* dyn = read.readFixed();
  if (!dyn) return false;
  vortex->setRotationSpeed(dyn);
  return true;
}

bool PUVortexAffectorTranslator::translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) {
  auto* vortex = puSectionTargetOf<PUVortexAffector>(node);
  PUDynamicAttribute* dyn = vortex ? puNestedAttribute(compiler, node, "rotation_speed", "vortex_aff_speed") : nullptr;
  if (!dyn) return false;
  vortex->setRotationSpeed(dyn);
  return true;
}

}  // namespace kite
