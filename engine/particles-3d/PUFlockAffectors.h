// Affectors that move particles relative to each other, along a path or at
// random: align, flock centering, collision avoidance, velocity matching,
// line, path follower, particle follower and randomiser.
#pragma once

#include "particles-3d/PUAffector.h"
#include "particles-3d/PUScriptTranslator.h"
#include "particles-3d/PUSimpleSpline.h"

namespace kite {

// Besides the per-particle update it overrides firstParticleUpdate, so it has a separate entry for
// the first particle of a pass. Its only setting is the resize flag, which defaults to false.
class PUAlignAffector : public PUAffector {
 public:
  static PUAlignAffector* create();

  void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
  void firstParticleUpdate(PUParticle3D* particle, float deltaTime) override;
  void copyAttributesTo(PUAffector* affector) override;

  bool isResize() const { return _resize; }
  void setResize(bool resize) { _resize = resize; }

 private:
  bool _resize = false;
  // Starts null and is a plain pointer member.
  PUParticle3D* _previousParticle = nullptr;
};

// The sum, the average and the count below are the only state this type keeps. They are shared
// between its preUpdateAffector and updatePUAffector overrides.
class PUFlockCenteringAffector : public PUAffector {
 public:
  static PUFlockCenteringAffector* create();

  void preUpdateAffector(float deltaTime) override;
  void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
  void copyAttributesTo(PUAffector* affector) override;

 private:
  Vec3 _sum;
  Vec3 _average;
  // Held as a float, not an integer, and starts at 0.
  float _count = 0.0f;
};

// Holds a radius and changes nothing: the base of two such types.
class PURadiusAffector : public PUAffector {
 public:
  // The empty body is also what PUCollisionAvoidanceAffector and PUVelocityMatchingAffector run
  // per particle, since neither declares an override of its own.
  void updatePUAffector(PUParticle3D* /*particle*/, float /*deltaTime*/) override {}
  void copyAttributesTo(PUAffector* affector) override;

  float getRadius() const { return _radius; }
  void setRadius(float radius) { _radius = radius; }

 private:
  // Both derived types start with a radius of 100. setRadius stores any value without a check,
  // including zero or a negative one.
  float _radius = 100.0f;
};

// Adds only a factory. Its per-particle update and its radius all come from PURadiusAffector.
class PUCollisionAvoidanceAffector : public PURadiusAffector {
 public:
  static PUCollisionAvoidanceAffector* create();
};

// Like the collision avoidance type, it declares nothing but a factory on top of PURadiusAffector.
class PUVelocityMatchingAffector : public PURadiusAffector {
 public:
  static PUVelocityMatchingAffector* create();
};

class PULineAffector : public PUAffector {
 public:
  static PULineAffector* create();

  void notifyRescaled(const Vec3& scale) override;
  void preUpdateAffector(float deltaTime) override;
  void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
  void postUpdateAffector(float deltaTime) override;
  void firstParticleUpdate(PUParticle3D* particle, float deltaTime) override;
  void copyAttributesTo(PUAffector* affector) override;

  float getMaxDeviation() const { return _maxDeviation; }
  void setMaxDeviation(float deviation);
  const Vec3& getEnd() const { return _end; }
  void setEnd(const Vec3& end) { _end = end; }
  float getTimeStep() const { return _timeStep; }
  // Above 0 only (log line otherwise); the previous step stays.
  void setTimeStep(float timeStep);
  float getDrift() const { return _drift; }
  void setDrift(float drift);

 private:
  float _maxDeviation = 1.0f;
  // Starts equal to _maxDeviation at 1. notifyRescaled and the out-of-line setMaxDeviation are
  // declared beside it.
  float _scaledMaxDeviation = 1.0f;
  Vec3 _end;
  float _timeSinceLastUpdate = 0.0f;
  float _timeStep = 0.1f;
  // _drift and _oneMinusDrift start at 0 and 1 together. setDrift is defined out of line rather
  // than as a plain store.
  float _drift = 0.0f;
  float _oneMinusDrift = 1.0f;
  // Both flags start true, and the time accumulator starts at 0 against a step of 0.1.
  bool _update = true;
  bool _first = true;
};

class PUPathFollower : public PUAffector {
 public:
  static PUPathFollower* create();

  void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
  void copyAttributesTo(PUAffector* affector) override;

  void addPoint(const Vec3& point) { _spline.addPoint(point); }
  // Count and index are unsigned short, so the points reachable through this interface are limited
  // to that range.
  unsigned short getNumPoints() const { return _spline.getNumPoints(); }
  const Vec3& getPoint(unsigned short index) const { return _spline.getPoint(index); }
  void clearPoints() { _spline.clear(); }

 private:
  PUSimpleSpline _spline;
};

class PUParticleFollower : public PUAffector {
 public:
  static PUParticleFollower* create();

  void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
  void firstParticleUpdate(PUParticle3D* particle, float deltaTime) override;
  void copyAttributesTo(PUAffector* affector) override;

  float getMinDistance() const { return _minDistance; }
  void setMinDistance(float distance) { _minDistance = distance; }
  float getMaxDistance() const { return _maxDistance; }
  void setMaxDistance(float distance) { _maxDistance = distance; }

 private:
  float _minDistance = 10.0f;
  // Starts near the largest finite float. Both distance setters store their value without checking
  // the minimum against the maximum.
  float _maxDistance = 3.40282e38f;
  Vec3 _positionPreviousParticle;
  // Starts false, unlike the _first flag of PULineAffector.
  bool _first = false;
};

class PURandomiser : public PUAffector {
 public:
  static PURandomiser* create();

  void preUpdateAffector(float deltaTime) override;
  void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
  void postUpdateAffector(float deltaTime) override;
  void copyAttributesTo(PUAffector* affector) override;

  float getMaxDeviationX() const { return _maxDeviationX; }
  void setMaxDeviationX(float deviation) { _maxDeviationX = deviation; }
  float getMaxDeviationY() const { return _maxDeviationY; }
  void setMaxDeviationY(float deviation) { _maxDeviationY = deviation; }
  float getMaxDeviationZ() const { return _maxDeviationZ; }
  void setMaxDeviationZ(float deviation) { _maxDeviationZ = deviation; }
  float getTimeStep() const { return _timeStep; }
  // Defined out of line, unlike the deviation setters, which store any value directly. The step
  // itself starts at 0.
  void setTimeStep(float timeStep);
  bool isRandomDirection() const { return _randomDirection; }
  void setRandomDirection(bool randomDirection) { _randomDirection = randomDirection; }

 private:
  float _maxDeviationX = 0.0f;
  float _maxDeviationY = 0.0f;
  float _maxDeviationZ = 0.0f;
  float _timeSinceLastUpdate = 0.0f;
  float _timeStep = 0.0f;
  // Defaults to true. The three deviations start at 0, and _update starts true.
  bool _randomDirection = true;
  bool _update = true;
};

class PUAlignAffectorTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

// Declares no override, so a flock centering section gets only the handling PUScriptTranslator
// itself provides.
class PUFlockCenteringAffectorTranslator : public PUScriptTranslator {};

class PUCollisionAvoidanceAffectorTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUVelocityMatchingAffectorTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PULineAffectorTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUPathFollowerTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUParticleFollowerTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PURandomiserTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

}  // namespace kite
