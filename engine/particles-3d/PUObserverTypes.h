// The observer types, each differing in its condition, a few hooks and its
// script properties; and the translators of those properties.
#pragma once

#include <cstdint>

#include "particles-3d/PUObserver.h"
#include "particles-3d/PUScriptTranslator.h"

namespace kite {

// EQUALS means nearly equal in puObserverCompare, but an exact match in OnPosition and OnCount.
enum ComparisonOperator {
  LESS_THAN,
  EQUALS,
  GREATER_THAN,
};

// Fires once, in the post-update, when the technique has run out of particles.
class PUOnClearObserver : public PUObserver {
 public:
  static PUOnClearObserver* create();
  void notifyStart() override;
  // Replaces the base per-particle path; only the first-particle flag is used.
  void updateObserver(PUParticle3D* particle, float delta, bool firstParticle) override;
  void postUpdateObserver(float delta) override;
  bool observe(PUParticle3D* particle, float delta) override;

 private:
  // Set when a frame had particles; cleared by the event or by a restart.
  bool _clearPending = false;
};

class PUOnCollisionObserver : public PUObserver {
 public:
  static PUOnCollisionObserver* create();
  // Holds for particles flagged as collided.
  bool observe(PUParticle3D* particle, float delta) override;
};

// Counts emitted particles since the start against a threshold.
class PUOnCountObserver : public PUObserver {
 public:
  static PUOnCountObserver* create();
  void notifyStart() override;
  bool observe(PUParticle3D* particle, float delta) override;
  void copyAttributesTo(PUObserver* observer) override;

  unsigned int getThreshold() const { return _threshold; }
  void setThreshold(unsigned int threshold) { _threshold = threshold; }
  ComparisonOperator getCompare() const { return _compare; }
  void setCompare(ComparisonOperator op) { _compare = op; }

 private:
  // Starts at 1, is reset to 1 by notifyStart, and rises only on emitted particles.
  unsigned int _count = 1;
  // Unsigned; the script reads it as an unsigned integer.
  unsigned int _threshold = 0;
  // The default LESS_THAN with threshold 0 never fires, since 1 < 0 is false.
  ComparisonOperator _compare = LESS_THAN;
};

class PUOnEmissionObserver : public PUObserver {
 public:
  static PUOnEmissionObserver* create();
  // Holds for particles flagged as emitted.
  bool observe(PUParticle3D* particle, float delta) override;
};

class PUOnEventFlagObserver : public PUObserver {
 public:
  static PUOnEventFlagObserver* create();
  bool observe(PUParticle3D* particle, float delta) override;
  void copyAttributesTo(PUObserver* observer) override;

  uint32_t getFlagMask() const { return _flagMask; }
  void setFlagMask(uint32_t mask) { _flagMask = mask; }

 private:
  // Zero until the event_flag property sets it.
  uint32_t _flagMask = 0;
};

class PUOnExpireObserver : public PUObserver {
 public:
  static PUOnExpireObserver* create();
  // Holds for particles flagged as expired.
  bool observe(PUParticle3D* particle, float delta) override;
};

// Holds for the first checked axis whose comparison with the scaled threshold holds.
class PUOnPositionObserver : public PUObserver {
 public:
  static const Vec3 DEFAULT_POSITION_THRESHOLD;

  static PUOnPositionObserver* create();
  bool observe(PUParticle3D* particle, float delta) override;
  void copyAttributesTo(PUObserver* observer) override;

  // axis 0, 1, 2 for x, y, z: that axis's operator and threshold, and its check on.
  void setAxis(int axis, ComparisonOperator op, float threshold);
  const Vec3& getPositionThreshold() const { return _positionThreshold; }
  // An out-of-range axis reads as LESS_THAN rather than indexing past the arrays.
  ComparisonOperator getCompare(int axis) const { return axis >= 0 && axis < 3 ? _compare[axis] : LESS_THAN; }
  // False for any axis outside 0 to 2.
  bool isChecked(int axis) const { return axis >= 0 && axis < 3 && _check[axis]; }

 private:
  // Per-axis thresholds, before the observer scale is applied.
  Vec3 _positionThreshold = DEFAULT_POSITION_THRESHOLD;
  // An axis is compared only after setAxis turns it on; with none on, the observer never fires.
  bool _check[3] = {false, false, false};
  // The operator an axis keeps when its script word is unknown.
  ComparisonOperator _compare[3] = {LESS_THAN, LESS_THAN, LESS_THAN};
};

// Holds while the technique's particles reach the quota of the observed type.
class PUOnQuotaObserver : public PUObserver {
 public:
  static PUOnQuotaObserver* create();
  bool observe(PUParticle3D* particle, float delta) override;
  // Computes, once per frame, the flag that observe returns.
  void postUpdateObserver(float delta) override;

 private:
  // The result of the last post-update; observe returns it for every particle.
  bool _quotaReached = false;
};

// Fires at random, at most once a frame, with no particle.
class PUOnRandomObserver : public PUObserver {
 public:
  static PUOnRandomObserver* create();
  void preUpdateObserver(float delta) override;
  // Empty, so the draw happens only in preUpdateObserver and never per particle.
  void updateObserver(PUParticle3D* particle, float delta, bool firstParticle) override;
  bool observe(PUParticle3D* particle, float delta) override;
  void copyAttributesTo(PUObserver* observer) override;

  float getThreshold() const { return _threshold; }
  void setThreshold(float threshold) { _threshold = threshold; }

 private:
  // Default 0.5: the event fires when the scaled random value exceeds it.
  float _threshold = 0.5f;
};

// Compares a particle's age, or the technique's time since start, with a threshold.
class PUOnTimeObserver : public PUObserver {
 public:
  static PUOnTimeObserver* create();
  // Adds a check with a null particle on frames with no live particles.
  void preUpdateObserver(float delta) override;
  bool observe(PUParticle3D* particle, float delta) override;
  void copyAttributesTo(PUObserver* observer) override;

  float getThreshold() const { return _threshold; }
  void setThreshold(float threshold) { _threshold = threshold; }
  ComparisonOperator getCompare() const { return _compare; }
  void setCompare(ComparisonOperator op) { _compare = op; }
  bool isSinceStartSystem() const { return _sinceStartSystem; }
  void setSinceStartSystem(bool since) { _sinceStartSystem = since; }

 private:
  float _threshold = 0.0f;
  // The default GREATER_THAN with threshold 0 holds for any positive age or elapsed time.
  ComparisonOperator _compare = GREATER_THAN;
  // False compares the particle's age; true compares the technique's time since start.
  bool _sinceStartSystem = false;
};

class PUOnVelocityObserver : public PUObserver {
 public:
  static PUOnVelocityObserver* create();
  // Compares the value of calculateVelocity with the scaled threshold.
  bool observe(PUParticle3D* particle, float delta) override;
  void copyAttributesTo(PUObserver* observer) override;

  float getThreshold() const { return _threshold; }
  void setThreshold(float threshold) { _threshold = threshold; }
  ComparisonOperator getCompare() const { return _compare; }
  void setCompare(ComparisonOperator op) { _compare = op; }

 private:
  float _threshold = 0.0f;
  // Default LESS_THAN with threshold 0.
  ComparisonOperator _compare = LESS_THAN;
};

// OnClear, OnCollision, OnEmission, OnExpire and OnQuota take no property.
class PUOnClearObserverTranslator : public PUScriptTranslator {};
class PUOnCollisionObserverTranslator : public PUScriptTranslator {};
class PUOnEmissionObserverTranslator : public PUScriptTranslator {};
class PUOnExpireObserverTranslator : public PUScriptTranslator {};
class PUOnQuotaObserverTranslator : public PUScriptTranslator {};

class PUOnCountObserverTranslator : public PUScriptTranslator {
 public:
  // Handles count_threshold only.
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUOnEventFlagObserverTranslator : public PUScriptTranslator {
 public:
  // Handles event_flag only.
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUOnPositionObserverTranslator : public PUScriptTranslator {
 public:
  // Handles position_x, position_y and position_z.
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUOnRandomObserverTranslator : public PUScriptTranslator {
 public:
  // Handles random_threshold only.
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUOnTimeObserverTranslator : public PUScriptTranslator {
 public:
  // Handles on_time and since_start_system.
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUOnVelocityObserverTranslator : public PUScriptTranslator {
 public:
  // Handles velocity_threshold only.
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

}  // namespace kite
