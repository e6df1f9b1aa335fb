/*
 * Defines the condition each observer type checks, the hooks some types override, and the
 * translators for their type-specific script properties. Most types only answer observe for one
 * particle and rely on the base cycle. OnClear and OnQuota do their work in postUpdateObserver.
 * OnRandom and OnTime call handleObserve themselves from preUpdateObserver with no particle.
 * Comparison types share puObserverCompare, and their translators share puObserverComparisonPair,
 * which reads a keyword and a number. Each copyAttributesTo casts its target to its own type, so
 * the target must be an observer of the same type.
 */
#include "particles-3d/PUObserverTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "particles-3d/PUPartSection.h"
#include "particles-3d/PUParticleSystem3D.h"
#include "particles-3d/PUPropertyReader.h"

namespace kite {

// The starting threshold of every new position observer: zero on each axis.
const Vec3 PUOnPositionObserver::DEFAULT_POSITION_THRESHOLD(0.0f, 0.0f, 0.0f);

namespace {

bool puObserverNearlyEqual(float a, float b) {
  // The tolerance is 1% of the larger magnitude. 100 and 100.5 differ by 0.5, within 1.005, so
  // they count as equal. 0 and 0.001 differ by 0.001 against a tolerance of 0.00001, so they do
  // not, and zero matches only an exact zero.
  return std::fabs(a - b) <= 0.01f * std::max(std::fabs(a), std::fabs(b));
}

// value against threshold; EQUALS is nearly equal.
bool puObserverCompare(ComparisonOperator op, float value, float threshold) {
  switch (op) {
    case LESS_THAN:
      return value < threshold;
    case GREATER_THAN:
      return value > threshold;
    case EQUALS:
      return puObserverNearlyEqual(value, threshold);
  }
  // Reached only for a value outside the three enumerators.
  return false;
}

// A property of exactly two values: a comparison word (an unknown word leaves
// op alone) and a number. False, changing nothing, when the number does not read.
template <typename T>
bool puObserverComparisonPair(const PUScriptTranslator& translator, const PUPropertyAbstractNode* prop,
                              ComparisonOperator* op, T* number) {
  if (prop->values.size() != 2) return false;
  std::string word;
  T value{};
  // A first value that is not a string fails before the number is read.
  if (!translator.getString(*prop->values.front(), &word)) return false;
  const PUAbstractNode& second = *prop->values.back();
  bool read = false;
  // The threshold's type picks the reader: float thresholds use getFloat, unsigned ones (OnCount)
  // use getUInt.
  if constexpr (std::is_same<T, float>::value) {
    read = translator.getFloat(second, &value);
  } else {
    read = translator.getUInt(second, &value);
  }
  if (!read) return false;
  // The keyword lookup's result is ignored, so an unknown word still succeeds with the number
  // taken.
  puKeywordValue<ComparisonOperator>(word, {{32, LESS_THAN}, {33, GREATER_THAN}, {34, EQUALS}}, op);
  *number = value;
  return true;
}

// A comparison property of an observer with getCompare and getThreshold.
template <typename O>
bool puObserverComparisonRow(const PUScriptTranslator& translator, const PUPropertyAbstractNode* prop, O* observer) {
  // Starting from the current operator keeps it when the script's word is unknown.
  ComparisonOperator op = observer->getCompare();
  // The local takes the getter's type, which selects the float or unsigned reader in
  // puObserverComparisonPair.
  std::decay_t<decltype(observer->getThreshold())> threshold{};
  if (!puObserverComparisonPair(translator, prop, &op, &threshold)) return false;
  // Both setters run only after the pair has read.
  observer->setCompare(op);
  observer->setThreshold(threshold);
  return true;
}

}  // namespace

// OnClear.

PUOnClearObserver* PUOnClearObserver::create() { return puCreatePart<PUOnClearObserver>(); }

void PUOnClearObserver::notifyStart() {
  PUObserver::notifyStart();
  // Cleared after the base reset so a restart cannot fire from a clear left pending by the
  // previous run.
  _clearPending = false;
}

// Replaces the base update entirely, so observe and the type filter are never reached. A first
// particle only records that the technique had particles this frame.
void PUOnClearObserver::updateObserver(PUParticle3D*, float, bool firstParticle) {
  if (firstParticle) _clearPending = true;
}

void PUOnClearObserver::postUpdateObserver(float delta) {
  // Fires once each time the technique empties. The pending flag needs a particle seen since the
  // last event, so a technique that is already empty stays silent.
  if (_clearPending && _particleSystem && _particleSystem->getAliveParticleCount() <= 0) {
    // Calls handleEvent directly with a null particle.
    handleEvent(nullptr, delta);
    _clearPending = false;
  }
}

// Always false, since the event comes only from postUpdateObserver.
bool PUOnClearObserver::observe(PUParticle3D*, float) { return false; }

// OnCollision, OnEmission, OnExpire, OnEventFlag.

PUOnCollisionObserver* PUOnCollisionObserver::create() { return puCreatePart<PUOnCollisionObserver>(); }

bool PUOnCollisionObserver::observe(PUParticle3D* particle, float) {
  // A null particle, as passed by the technique-wide calls, never matches.
  return particle && particle->hasEventFlags(PUParticle3D::COLLIDED);
}

PUOnEmissionObserver* PUOnEmissionObserver::create() { return puCreatePart<PUOnEmissionObserver>(); }

bool PUOnEmissionObserver::observe(PUParticle3D* particle, float) {
  return particle && particle->hasEventFlags(PUParticle3D::EMITTED);
}

PUOnExpireObserver* PUOnExpireObserver::create() { return puCreatePart<PUOnExpireObserver>(); }

bool PUOnExpireObserver::observe(PUParticle3D* particle, float) {
  return particle && particle->hasEventFlags(PUParticle3D::EXPIRED);
}

PUOnEventFlagObserver* PUOnEventFlagObserver::create() { return puCreatePart<PUOnEventFlagObserver>(); }

bool PUOnEventFlagObserver::observe(PUParticle3D* particle, float) {
  return particle && particle->hasEventFlags(_flagMask);
}

void PUOnEventFlagObserver::copyAttributesTo(PUObserver* observer) {
  PUObserver::copyAttributesTo(observer);
  // The static_cast requires the target to be an OnEventFlag observer.
  static_cast<PUOnEventFlagObserver*>(observer)->_flagMask = _flagMask;
}

// OnCount.

PUOnCountObserver* PUOnCountObserver::create() { return puCreatePart<PUOnCountObserver>(); }

void PUOnCountObserver::notifyStart() {
  PUObserver::notifyStart();
  // Counting restarts at 1 on each start, so the first emitted particle counts as 1.
  _count = 1;
}

bool PUOnCountObserver::observe(PUParticle3D* particle, float) {
  // Only particles flagged as emitted are counted; any other call leaves _count alone.
  if (!particle || !particle->hasEventFlags(PUParticle3D::EMITTED)) return false;
  switch (_compare) {
    // Threshold 2: counts 1 and 2 fail and advance. At 3 the test holds and _count stops growing,
    // so every later emission fires.
    case GREATER_THAN:
      if (_count > _threshold) return true;
      ++_count;
      return false;
    // Threshold 3: emissions 1 and 2 fire. At 3 the test fails and _count stops, so nothing fires
    // again until the next start.
    case LESS_THAN:
      if (_count < _threshold) {
        ++_count;
        return true;
      }
      return false;
    // Fires for exactly one emission, the one whose count equals the threshold. Threshold 0 never
    // fires, since counting starts at 1.
    case EQUALS: {
      const bool equal = _count == _threshold;
      ++_count;
      return equal;
    }
  }
  return false;
}

void PUOnCountObserver::copyAttributesTo(PUObserver* observer) {
  PUObserver::copyAttributesTo(observer);
  auto* target = static_cast<PUOnCountObserver*>(observer);
  // _count carries over, so the copy continues the source's tally.
  target->_count = _count;
  target->_threshold = _threshold;
  target->_compare = _compare;
}

// OnPosition.

PUOnPositionObserver* PUOnPositionObserver::create() { return puCreatePart<PUOnPositionObserver>(); }

void PUOnPositionObserver::setAxis(int axis, ComparisonOperator op, float threshold) {
  // An axis outside 0 to 2 is ignored and every check stays as it was.
  if (axis < 0 || axis > 2) return;
  _compare[axis] = op;
  _check[axis] = true;
  (axis == 0 ? _positionThreshold.x : axis == 1 ? _positionThreshold.y : _positionThreshold.z) = threshold;
}

bool PUOnPositionObserver::observe(PUParticle3D* particle, float) {
  if (!particle) return false;
  const float position[] = {particle->position.x, particle->position.y, particle->position.z};
  // Each axis threshold is multiplied by that axis of the observer scale: an x threshold of 2 with
  // an x scale of 3 is compared against 6.
  const float threshold[] = {_positionThreshold.x * _observerScale.x, _positionThreshold.y * _observerScale.y,
                             _positionThreshold.z * _observerScale.z};
  for (int axis = 0; axis < 3; ++axis) {
    if (!_check[axis]) continue;
    const float p = position[axis];
    const float t = threshold[axis];
    // Any operator other than greater or less compares exactly here, without the 1% tolerance.
    const bool holds = _compare[axis] == GREATER_THAN ? p > t : _compare[axis] == LESS_THAN ? p < t : p == t;
    if (holds) return true;
  }
  // Also the result when no axis is checked.
  return false;
}

void PUOnPositionObserver::copyAttributesTo(PUObserver* observer) {
  PUObserver::copyAttributesTo(observer);
  auto* target = static_cast<PUOnPositionObserver*>(observer);
  target->_positionThreshold = _positionThreshold;
  std::copy(_check, _check + 3, target->_check);
  std::copy(_compare, _compare + 3, target->_compare);
}

// OnQuota.

PUOnQuotaObserver* PUOnQuotaObserver::create() { return puCreatePart<PUOnQuotaObserver>(); }

// Returns what the last postUpdateObserver stored, and false before the first one.
bool PUOnQuotaObserver::observe(PUParticle3D*, float) { return _quotaReached; }

void PUOnQuotaObserver::postUpdateObserver(float) {
  // Reset first, so without a technique the condition stays false.
  _quotaReached = false;
  if (!_particleSystem) return;
  long long quota = 0;
  const long long visual = _particleSystem->getParticleQuota();
  const long long techniques = _particleSystem->getEmittedSystemQuota();
  const long long emitters = _particleSystem->getEmittedEmitterQuota();
  // With a filter, only visual, technique and emitter types map to a quota; other types leave
  // quota at 0.
  if (_particleTypeToObserveSet) {
    switch (_particleTypeToObserve) {
      case PUParticle3D::VISUAL:
        quota = visual;
        break;
      case PUParticle3D::TECHNIQUE:
        quota = techniques;
        break;
      case PUParticle3D::EMITTER:
        quota = emitters;
        break;
      default:
        break;
    }
  } else {
    // Without a filter the three quotas add up: 100 visual, 5 technique and 2 emitter give 107.
    quota = visual + techniques + emitters;
  }
  // Compared against the technique's count of live particles.
  _quotaReached = _particleSystem->getAliveParticleCount() >= quota;
}

// OnRandom.

PUOnRandomObserver* PUOnRandomObserver::create() { return puCreatePart<PUOnRandomObserver>(); }

void PUOnRandomObserver::preUpdateObserver(float delta) {
  // The base call runs the interval gating first, so with an interval set, handleObserve skips the
  // draw on frames where _observeNow is false.
  PUObserver::preUpdateObserver(delta);
  // One draw per frame, with no particle, since updateObserver is empty.
  handleObserve(nullptr, delta);
}

void PUOnRandomObserver::updateObserver(PUParticle3D*, float, bool) {}

bool PUOnRandomObserver::observe(PUParticle3D*, float) {
  // u is rand() scaled by a constant factor. The event fires when u exceeds _threshold, so a
  // higher threshold fires less often.
  const float u = static_cast<float>(std::rand() * (1.0 / 2147483648.0));
  return u > _threshold;
}

void PUOnRandomObserver::copyAttributesTo(PUObserver* observer) {
  PUObserver::copyAttributesTo(observer);
  static_cast<PUOnRandomObserver*>(observer)->_threshold = _threshold;
}

// OnTime.

PUOnTimeObserver* PUOnTimeObserver::create() { return puCreatePart<PUOnTimeObserver>(); }

void PUOnTimeObserver::preUpdateObserver(float delta) {
  // The base call sets _observeNow, which the extra handleObserve below respects.
  PUObserver::preUpdateObserver(delta);
  // Time conditions hold while nothing is alive too.
  if (_particleSystem && _particleSystem->getAliveParticleCount() <= 0) handleObserve(nullptr, delta);
}

bool PUOnTimeObserver::observe(PUParticle3D* particle, float) {
  float value = 0.0f;
  // In since-start mode the technique's elapsed time is compared, so a null particle still works;
  // otherwise the check needs a particle's age.
  if (_sinceStartSystem) {
    if (!_particleSystem) return false;
    value = _particleSystem->getTimeElapsedSinceStart();
  } else {
    if (!particle) return false;
    // Age is lifetime minus time left: 3 s total with 1.2 s left gives 1.8, which passes
    // GREATER_THAN 1.5.
    value = particle->totalTimeToLive - particle->timeToLive;
  }
  return puObserverCompare(_compare, value, _threshold);
}

void PUOnTimeObserver::copyAttributesTo(PUObserver* observer) {
  PUObserver::copyAttributesTo(observer);
  auto* target = static_cast<PUOnTimeObserver*>(observer);
  target->_threshold = _threshold;
  target->_compare = _compare;
  target->_sinceStartSystem = _sinceStartSystem;
}

// OnVelocity.

PUOnVelocityObserver* PUOnVelocityObserver::create() { return puCreatePart<PUOnVelocityObserver>(); }

bool PUOnVelocityObserver::observe(PUParticle3D* particle, float) {
  if (!particle) return false;
  // The threshold scales with the technique's velocity scale: 5 at scale 2 is compared against 10.
  // Without a technique the scale is 1.
  const float scale = _particleSystem ? _particleSystem->getParticleSystemScaleVelocity() : 1.0f;
  // EQUALS here uses the 1% tolerance.
  return puObserverCompare(_compare, particle->calculateVelocity(), scale * _threshold);
}

void PUOnVelocityObserver::copyAttributesTo(PUObserver* observer) {
  PUObserver::copyAttributesTo(observer);
  auto* target = static_cast<PUOnVelocityObserver*>(observer);
  target->_threshold = _threshold;
  target->_compare = _compare;
}

// Translators.

bool PUOnCountObserverTranslator::translateChildProperty(PUScriptCompiler*, PUAbstractNode* node) {
  // puPropertyOf gives null for a node that is not a property, and then no target is looked up.
  const PUPropertyAbstractNode* prop = puPropertyOf(node);
  auto* observer = prop ? puSectionTargetOf<PUOnCountObserver>(prop) : nullptr;
  // Any other name returns false, leaving the property unhandled here.
  if (!observer || prop->name != "count_threshold") return false;
  // Succeeds only when both values read; count_threshold's number is read as unsigned.
  return puObserverComparisonRow(*this, prop, observer);
}

bool PUOnEventFlagObserverTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  const PUPropertyAbstractNode* prop = puPropertyOf(node);
  auto* observer = prop ? puSectionTargetOf<PUOnEventFlagObserver>(prop) : nullptr;
  PUPropertyReader read(*this, compiler, prop);
  if (!observer || !read.nameIs("event_flag")) return false;
  return puPropertyRow(read, observer, &PUOnEventFlagObserver::setFlagMask);
}

bool PUOnPositionObserverTranslator::translateChildProperty(PUScriptCompiler*, PUAbstractNode* node) {
  const PUPropertyAbstractNode* prop = puPropertyOf(node);
  auto* observer = prop ? puSectionTargetOf<PUOnPositionObserver>(prop) : nullptr;
  if (!observer) return false;
  // The index into names is the axis passed to setAxis.
  static const char* const names[] = {"position_x", "position_y", "position_z"};
  for (int axis = 0; axis < 3; ++axis) {
    if (prop->name != names[axis]) continue;
    // Starting from the axis's current operator keeps it when the word is unknown.
    ComparisonOperator op = observer->getCompare(axis);
    float threshold = 0.0f;
    if (!puObserverComparisonPair(*this, prop, &op, &threshold)) return false;
    // Also turns that axis's check on.
    observer->setAxis(axis, op, threshold);
    return true;
  }
  return false;
}

bool PUOnRandomObserverTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  const PUPropertyAbstractNode* prop = puPropertyOf(node);
  auto* observer = prop ? puSectionTargetOf<PUOnRandomObserver>(prop) : nullptr;
  PUPropertyReader read(*this, compiler, prop);
  // random_threshold reads one value into setThreshold.
  if (!observer || !read.nameIs("random_threshold")) return false;
  return puPropertyRow(read, observer, &PUOnRandomObserver::setThreshold);
}

bool PUOnTimeObserverTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  const PUPropertyAbstractNode* prop = puPropertyOf(node);
  auto* observer = prop ? puSectionTargetOf<PUOnTimeObserver>(prop) : nullptr;
  if (!observer) return false;
  PUPropertyReader read(*this, compiler, prop);
  // on_time takes a comparison word and a float; since_start_system takes one value for
  // setSinceStartSystem.
  if (read.nameIs("on_time")) return puObserverComparisonRow(*this, prop, observer);
  if (read.nameIs("since_start_system")) return puPropertyRow(read, observer, &PUOnTimeObserver::setSinceStartSystem);
  return false;
}

bool PUOnVelocityObserverTranslator::translateChildProperty(PUScriptCompiler*, PUAbstractNode* node) {
  const PUPropertyAbstractNode* prop = puPropertyOf(node);
  auto* observer = prop ? puSectionTargetOf<PUOnVelocityObserver>(prop) : nullptr;
  // velocity_threshold takes a comparison word and a float.
  if (!observer || prop->name != "velocity_threshold") return false;
  return puObserverComparisonRow(*this, prop, observer);
}

}  // namespace kite
