/*
 * Implements particle affectors that move or steer particles relative to a line, a spline path,
 * the previous particle or the flock's average, or by random jitter. It also holds the script
 * translators for their settings. Several affectors keep state across the per-particle calls of
 * one pass: the previous particle or its position, a running sum of positions, or an update flag.
 * preUpdateAffector raises that flag on a time step and postUpdateAffector clears it, so the
 * per-particle work runs only in passes where it is set. Translators are table-driven: each row
 * pairs a keyword and its alternative form with a setter.
 */
#include "particles-3d/PUFlockAffectors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/Log.h"
#include "particles-3d/PUParticle3D.h"
#include "particles-3d/PUParticleSystem3D.h"
#include "particles-3d/PUPropertyReader.h"

namespace kite {

namespace {

// rand() scaled to [0, 1).
float flockRand() { return static_cast<float>(std::rand()) * (1.0f / 2147483648.0f); }
// rand() scaled to [-1, 1).
float flockSigned() { return 2.0f * flockRand() - 1.0f; }

bool flockSystemHasParticles(const PUAffector& affector) {
  PUParticleSystem3D* system = affector.getSystem();
  // Used to pause the time-step clocks while the system has no live particles.
  return system && system->getAliveParticleCount() > 0;
}

void flockRotationOffset(const PUAffector& affector, Vec3& v) {
  // Without a system, the vector is left as it is.
  if (PUParticleSystem3D* system = affector.getSystem()) system->rotationOffset(v);
}

}  // namespace

// Align.

PUAlignAffector* PUAlignAffector::create() { return puAffectorCreate<PUAlignAffector>(); }

void PUAlignAffector::firstParticleUpdate(PUParticle3D* particle, float /*deltaTime*/) {
  // Making the first particle its own predecessor gives it a zero offset in update, so it is not
  // aligned against the last particle of the previous pass.
  _previousParticle = particle;
}

void PUAlignAffector::updatePUAffector(PUParticle3D* particle, float /*deltaTime*/) {
  // Run before any first-particle call, the particle is its own previous one.
  if (!_previousParticle) _previousParticle = particle;
  // Each particle points toward the one updated before it. With resize on, its height becomes that
  // distance, so particles 3 apart get height 3.
  Vec3 d = _previousParticle->position - particle->position;
  if (_resize) particle->setOwnDimensions(particle->width, d.length(), particle->depth);
  d.normalize();
  particle->orientation.x = d.x;
  particle->orientation.y = d.y;
  particle->orientation.z = d.z;
  _previousParticle = particle;
}

void PUAlignAffector::copyAttributesTo(PUAffector* affector) {
  PUAffector::copyAttributesTo(affector);
  if (auto* align = dynamic_cast<PUAlignAffector*>(affector)) align->_resize = _resize;
}

// Flock centering.

PUFlockCenteringAffector* PUFlockCenteringAffector::create() { return puAffectorCreate<PUFlockCenteringAffector>(); }

void PUFlockCenteringAffector::preUpdateAffector(float /*deltaTime*/) {
  // The target is the previous pass's average position, so it runs one pass behind. Until any
  // particle has been counted, the affector's own derived position is used.
  _average = _count == 0.0f ? getDerivedPosition() : _sum / _count;
  _sum = Vec3::ZERO;
  _count = 0.0f;
}

void PUFlockCenteringAffector::updatePUAffector(PUParticle3D* particle, float deltaTime) {
  _sum += particle->position;
  _count += 1.0f;
  // The pull grows with distance and delta time. A particle 10 units from the average, with delta
  // 0.1, gains 1 unit of direction toward it.
  particle->direction += (_average - particle->position) * deltaTime;
}

void PUFlockCenteringAffector::copyAttributesTo(PUAffector* affector) {
  PUAffector::copyAttributesTo(affector);
  auto* flock = dynamic_cast<PUFlockCenteringAffector*>(affector);
  if (!flock) return;
  flock->_sum = _sum;
  flock->_average = _average;
  flock->_count = _count;
}

// Collision avoidance and velocity matching.

void PURadiusAffector::copyAttributesTo(PUAffector* affector) {
  PUAffector::copyAttributesTo(affector);
  if (auto* radius = dynamic_cast<PURadiusAffector*>(affector)) radius->_radius = _radius;
}

PUCollisionAvoidanceAffector* PUCollisionAvoidanceAffector::create() {
  return puAffectorCreate<PUCollisionAvoidanceAffector>();
}

PUVelocityMatchingAffector* PUVelocityMatchingAffector::create() {
  return puAffectorCreate<PUVelocityMatchingAffector>();
}

// Line.

PULineAffector* PULineAffector::create() { return puAffectorCreate<PULineAffector>(); }

void PULineAffector::setMaxDeviation(float deviation) {
  _maxDeviation = deviation;
  // The deviation is scaled by the length of the affector's scale vector, so a scale of (1,1,1)
  // gives about 1.73 times the value.
  _scaledMaxDeviation = deviation * _affectorScale.length();
}

void PULineAffector::setTimeStep(float timeStep) {
  // The negated test also refuses NaN, and a zero step would make the fmod in preUpdateAffector
  // produce NaN.
  if (!(timeStep > 0.0f)) {
    log("PULineAffector: time step %g refused; keeping %g", timeStep, _timeStep);
    return;
  }
  _timeStep = timeStep;
}

void PULineAffector::setDrift(float drift) {
  _drift = drift;
  // The complement is cached so each particle blend can use it directly.
  _oneMinusDrift = 1.0f - drift;
}

void PULineAffector::notifyRescaled(const Vec3& scale) { _scaledMaxDeviation = _maxDeviation * scale.length(); }

void PULineAffector::preUpdateAffector(float deltaTime) {
  if (flockSystemHasParticles(*this)) {
    _timeSinceLastUpdate += deltaTime;
    // With step 0.25 and an accumulated 0.6, fmod leaves 0.1. An accumulated 0.75 leaves 0, which
    // the next line turns into 0.25.
    if (_timeSinceLastUpdate > _timeStep) {
      // All whole steps at once, leaving a rest in (0, step]: one subtraction per
      // step would never end for a step below the float precision of the sum.
      _timeSinceLastUpdate = std::fmod(_timeSinceLastUpdate, _timeStep);
      if (!(_timeSinceLastUpdate > 0.0f)) _timeSinceLastUpdate = _timeStep;
      _update = true;
    }
  }
  // The end point goes through the system's rotation offset on every pass, whether or not a step
  // fires.
  flockRotationOffset(*this, _end);
}

void PULineAffector::firstParticleUpdate(PUParticle3D* /*particle*/, float /*deltaTime*/) { _first = true; }

void PULineAffector::postUpdateAffector(float /*deltaTime*/) { _update = false; }

void PULineAffector::updatePUAffector(PUParticle3D* particle, float /*deltaTime*/) {
  // The original position gets the same rotation offset for each particle on every pass.
  flockRotationOffset(*this, particle->originalPosition);
  // Moves happen only on a step pass, for roughly half the particles by coin flip, and never for
  // the first particle of a pass.
  if (_update && flockRand() > 0.5f && !_first) {
    const float x = flockSigned();
    const float y = flockSigned();
    const float z = flockSigned();
    Vec3 perpendicular;
    // Crossing a random vector with the end direction gives a direction perpendicular to the line.
    // The target lies up to the scaled deviation off the original position.
    Vec3::cross(_end, Vec3(x, y, z), &perpendicular);
    perpendicular.normalize();
    const Vec3 target = particle->originalPosition + perpendicular * (_scaledMaxDeviation * flockRand());
    // A blend: drift 0.25 moves the particle a quarter of the way from its current position to the
    // target.
    particle->position = target * _drift + particle->position * _oneMinusDrift;
    flockRotationOffset(*this, particle->position);
  }
  // Cleared after every particle, so only the first particle after firstParticleUpdate is skipped.
  _first = false;
}

void PULineAffector::copyAttributesTo(PUAffector* affector) {
  PUAffector::copyAttributesTo(affector);
  auto* line = dynamic_cast<PULineAffector*>(affector);
  if (!line) return;
  line->_maxDeviation = _maxDeviation;
  // The scaled deviation is recomputed from the target's own scale instead of copied.
  line->_scaledMaxDeviation = _maxDeviation * line->_affectorScale.length();
  line->_end = _end;
  line->_timeStep = _timeStep;
  line->_drift = _drift;
  line->_oneMinusDrift = _oneMinusDrift;
}

// Path follower.

PUPathFollower* PUPathFollower::create() { return puAffectorCreate<PUPathFollower>(); }

void PUPathFollower::updatePUAffector(PUParticle3D* particle, float deltaTime) {
  // An empty spline leaves particles where they are.
  if (_spline.getNumPoints() == 0) return;
  const float total = particle->totalTimeToLive;
  const float age = total - particle->timeToLive;
  // A particle with total life 4 and 3 left, updated with delta 0.5, moves by the spline
  // difference between 0.25 and 0.375, scaled per axis. t1 is capped at 1, so a particle never
  // runs past the path's end.
  const float t0 = age / total;
  const float t1 = std::min(1.0f, (age + deltaTime) / total);
  const Vec3 step = _spline.interpolate(t1) - _spline.interpolate(t0);
  particle->position += Vec3(step.x * _affectorScale.x, step.y * _affectorScale.y, step.z * _affectorScale.z);
}

void PUPathFollower::copyAttributesTo(PUAffector* affector) {
  PUAffector::copyAttributesTo(affector);
  auto* path = dynamic_cast<PUPathFollower*>(affector);
  // Copying into itself is skipped, because clearing would erase the source points.
  if (!path || path == this) return;
  path->_spline.clear();
  for (unsigned short i = 0; i < _spline.getNumPoints(); ++i) path->_spline.addPoint(_spline.getPoint(i));
}

// Particle follower.

PUParticleFollower* PUParticleFollower::create() { return puAffectorCreate<PUParticleFollower>(); }

void PUParticleFollower::firstParticleUpdate(PUParticle3D* /*particle*/, float /*deltaTime*/) { _first = true; }

void PUParticleFollower::updatePUAffector(PUParticle3D* particle, float /*deltaTime*/) {
  if (!_first) {
    const float distance = (particle->position - _positionPreviousParticle).length();
    // The distance thresholds use the mean of the three scale components.
    const float scale = 0.3333f * (_affectorScale.x + _affectorScale.y + _affectorScale.z);
    const float minimum = scale * _minDistance;
    // With min 1, max 3 and scale 1, a particle 2 away is pulled to exactly 1 along the same line.
    // Distances at or below 1, or at or above 3, are left alone.
    if (distance > minimum && distance < scale * _maxDistance)
      particle->position =
          _positionPreviousParticle + (particle->position - _positionPreviousParticle) * (minimum / distance);
  }
  // The stored position is taken after any pull, so each particle is measured against where the
  // previous one ended up.
  _positionPreviousParticle = particle->position;
  _first = false;
}

void PUParticleFollower::copyAttributesTo(PUAffector* affector) {
  PUAffector::copyAttributesTo(affector);
  auto* follower = dynamic_cast<PUParticleFollower*>(affector);
  if (!follower) return;
  follower->_maxDistance = _maxDistance;
  follower->_minDistance = _minDistance;
}

// Randomiser.

PURandomiser* PURandomiser::create() { return puAffectorCreate<PURandomiser>(); }

void PURandomiser::setTimeStep(float timeStep) {
  _timeStep = timeStep;
  // Starting the clock at a full step makes the first pass with particles and a positive delta
  // trigger an update.
  _timeSinceLastUpdate = timeStep;
}

void PURandomiser::preUpdateAffector(float deltaTime) {
  if (!flockSystemHasParticles(*this)) return;
  _timeSinceLastUpdate += deltaTime;
  if (_timeSinceLastUpdate > _timeStep) {
    // Only one step is taken off per trigger, so a long frame leaves time over that triggers again
    // in the following passes.
    _timeSinceLastUpdate -= _timeStep;
    _update = true;
  }
}

void PURandomiser::updatePUAffector(PUParticle3D* particle, float /*deltaTime*/) {
  if (!_update) return;
  // Direction jitter ignores both the affector scale and the frozen state. The position jitter
  // below respects both.
  if (_randomDirection) {
    const float x = _maxDeviationX * flockSigned();
    const float y = _maxDeviationY * flockSigned();
    const float z = _maxDeviationZ * flockSigned();
    particle->direction += Vec3(x, y, z);
    return;
  }
  if (particle->frozen) return;
  const float x = _affectorScale.x * _maxDeviationX * flockSigned();
  const float y = _affectorScale.y * _maxDeviationY * flockSigned();
  const float z = _affectorScale.z * _maxDeviationZ * flockSigned();
  particle->position += Vec3(x, y, z);
}

void PURandomiser::postUpdateAffector(float /*deltaTime*/) { _update = false; }

void PURandomiser::copyAttributesTo(PUAffector* affector) {
  PUAffector::copyAttributesTo(affector);
  auto* randomiser = dynamic_cast<PURandomiser*>(affector);
  if (!randomiser) return;
  randomiser->_maxDeviationX = _maxDeviationX;
  randomiser->_maxDeviationY = _maxDeviationY;
  randomiser->_maxDeviationZ = _maxDeviationZ;
  // Copied through setTimeStep so the target's clock is also reset to a full step.
  randomiser->setTimeStep(_timeStep);
  randomiser->_randomDirection = _randomDirection;
}

// Translators.

namespace {

// A row: the keyword's two forms and the setter its one value goes to.
template <typename T, typename V>
struct PUFlockRow {
  const char* name;
  const char* otherName;
  void (T::*set)(V);
};

// The first row matching the property decides; false when none matches or the value does not read.
template <typename T, typename V, size_t N>
bool puFlockApply(const PUFlockRow<T, V> (&rows)[N], const PUScriptTranslator& translator,
                  PUScriptCompiler* compiler, PUAbstractNode* node) {
  const PUPropertyAbstractNode* prop = puPropertyOf(node);
  // Properties outside a section of type T are refused.
  T* target = prop ? puSectionTargetOf<T>(prop) : nullptr;
  if (!target) return false;
  PUPropertyReader read(translator, compiler, prop);
  for (const auto& row : rows) {
    // A row with a null otherName has only one keyword form.
    if (read.nameIs(row.name, row.otherName)) return puPropertyRow(read, target, row.set);
  }
  return false;
}

// A one-word flag read as (word is "true").
template <typename T>
bool puFlockFlag(const PUScriptTranslator& translator, PUScriptCompiler* compiler, PUAbstractNode* node,
                 const char* name, const char* otherName, void (T::*set)(bool)) {
  const PUPropertyAbstractNode* prop = puPropertyOf(node);
  T* target = prop ? puSectionTargetOf<T>(prop) : nullptr;
  if (!target) return false;
  PUPropertyReader read(translator, compiler, prop);
  std::string word;
  // Any word other than exactly true, such as True or yes, sets false.
  if (!read.nameIs(name, otherName) || !read.read(&word)) return false;
  (target->*set)(word == "true");
  return true;
}

const PUFlockRow<PURadiusAffector, float> puAvoidanceRows[] = {
    {"avoidance_radius", nullptr, &PURadiusAffector::setRadius},
};
const PUFlockRow<PURadiusAffector, float> puMatchingRows[] = {
    {"radius", "velocity_matching_radius", &PURadiusAffector::setRadius},
};
const PUFlockRow<PULineAffector, float> puLineFloatRows[] = {
    {"max_deviation", "line_aff_max_deviation", &PULineAffector::setMaxDeviation},
    {"time_step", "line_aff_time_step", &PULineAffector::setTimeStep},
    {"drift", "line_aff_drift", &PULineAffector::setDrift},
};
const PUFlockRow<PULineAffector, const Vec3&> puLineVec3Rows[] = {
    {"end", "line_aff_end", &PULineAffector::setEnd},
};
const PUFlockRow<PUPathFollower, const Vec3&> puPathRows[] = {
    {"path_follower_point", nullptr, &PUPathFollower::addPoint},
};
const PUFlockRow<PUParticleFollower, float> puFollowerRows[] = {
    {"min_distance", "follower_min_distance", &PUParticleFollower::setMinDistance},
    {"max_distance", "follower_max_distance", &PUParticleFollower::setMaxDistance},
};
const PUFlockRow<PURandomiser, float> puRandomiserRows[] = {
    {"max_deviation_x", "rand_aff_max_deviation_x", &PURandomiser::setMaxDeviationX},
    {"max_deviation_y", "rand_aff_max_deviation_y", &PURandomiser::setMaxDeviationY},
    {"max_deviation_z", "rand_aff_max_deviation_z", &PURandomiser::setMaxDeviationZ},
    {"time_step", "rand_aff_time_step", &PURandomiser::setTimeStep},
};

}  // namespace

bool PUAlignAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  return puFlockFlag(*this, compiler, node, "resize", "align_aff_resize", &PUAlignAffector::setResize);
}

bool PUCollisionAvoidanceAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  return puFlockApply(puAvoidanceRows, *this, compiler, node);
}

bool PUVelocityMatchingAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  return puFlockApply(puMatchingRows, *this, compiler, node);
}

bool PULineAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  // Float rows are tried before the Vec3 row, and each attempt builds its own reader.
  return puFlockApply(puLineFloatRows, *this, compiler, node) || puFlockApply(puLineVec3Rows, *this, compiler, node);
}

bool PUPathFollowerTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  return puFlockApply(puPathRows, *this, compiler, node);
}

bool PUParticleFollowerTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  return puFlockApply(puFollowerRows, *this, compiler, node);
}

bool PURandomiserTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  // A property matching neither the table nor the flag is refused.
  return puFlockApply(puRandomiserRows, *this, compiler, node) ||
         puFlockFlag(*this, compiler, node, "use_direction", "rand_aff_direction", &PURandomiser::setRandomDirection);
}

}  // namespace kite
