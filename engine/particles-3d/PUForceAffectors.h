// Affectors that push a particle's direction or turn it around a point:
// linear and sine forces, gravity, jet and vortex.
#pragma once

#include "foundation/Quaternion.h"
#include "particles-3d/PUAffector.h"
#include "particles-3d/PUDynamicAttribute.h"
#include "particles-3d/PUScriptTranslator.h"

namespace kite {

class PUBaseForceAffector : public PUAffector {
 public:
  // Chooses how applyForce combines. FA_ADD adds the per-step vector, and FA_AVERAGE replaces the
  // direction with its mean with the raw force vector.
  enum ForceApplication {
    FA_AVERAGE,
    FA_ADD,
  };

  void copyAttributesTo(PUAffector* affector) override;

  const Vec3& getForceVector() const { return _forceVector; }
  void setForceVector(const Vec3& forceVector) { _forceVector = forceVector; }
  ForceApplication getForceApplication() const { return _forceApplication; }
  void setForceApplication(ForceApplication application) { _forceApplication = application; }

 protected:
  // The direction after one update, with the step's force already scaled.
  void applyForce(PUParticle3D* particle, const Vec3& step) const;

  // The raw force as set or parsed. FA_AVERAGE uses it without scaling.
  Vec3 _forceVector;
  // The per-step vector, written by the linear and sine preUpdateAffector and read for every
  // particle in that step.
  Vec3 _scaledVector;
  // Defaults to adding.
  ForceApplication _forceApplication = FA_ADD;
};

class PULinearForceAffector : public PUBaseForceAffector {
 public:
  static PULinearForceAffector* create();

  void preUpdateAffector(float deltaTime) override;
  void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
};

class PUSineForceAffector : public PUBaseForceAffector {
 public:
  static PUSineForceAffector* create();

  void preUpdateAffector(float deltaTime) override;
  void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
  void copyAttributesTo(PUAffector* affector) override;

  float getFrequencyMin() const { return _frequencyMin; }
  void setFrequencyMin(float frequencyMin);
  float getFrequencyMax() const { return _frequencyMax; }
  void setFrequencyMax(float frequencyMax);
  float getFrequency() const { return _frequency; }
  float getAngle() const { return _angle; }

 private:
  // Starts above 2π, so the first preUpdateAffector wraps it to 0. If the limits differ, that wrap
  // also draws a new frequency.
  float _angle = 361.0f;
  float _frequencyMin = 1.0f;
  float _frequencyMax = 1.0f;
  // The current frequency, which preUpdateAffector replaces only at a wrap.
  float _frequency = 1.0f;
};

class PUGravityAffector : public PUAffector {
 public:
  static PUGravityAffector* create();

  void preUpdateAffector(float deltaTime) override;
  void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
  void copyAttributesTo(PUAffector* affector) override;

  float getGravity() const { return _gravity; }
  void setGravity(float gravity) { _gravity = gravity; }

 private:
  // Multiplied with the system's scale velocity and both masses. Defaults to 1.
  float _gravity = 1.0f;
};

class PUJetAffector : public PUAffector {
 public:
  static PUJetAffector* create();
  // Installs an owned fixed acceleration of 1, so _dynAcceleration is not null once construction
  // ends.
  PUJetAffector();
  ~PUJetAffector() override;

  void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
  void copyAttributesTo(PUAffector* affector) override;

  PUDynamicAttribute* getDynAcceleration() const { return _dynAcceleration; }
  // Takes ownership; the previous attribute is released.
  void setDynAcceleration(PUDynamicAttribute* dyn);

 private:
  // The last computed value of deltaTime times acceleration, overwritten for each particle.
  float _scaled = 0.0f;
  PUDynamicAttribute* _dynAcceleration = nullptr;
  // Evaluates the dynamic attribute at a time value: the particle's time fraction for the jet, and
  // the system's elapsed time for the vortex.
  PUDynamicAttributeHelper _dynamicAttributeHelper;
};

class PUVortexAffector : public PUAffector {
 public:
  static PUVortexAffector* create();
  PUVortexAffector();
  ~PUVortexAffector() override;

  void preUpdateAffector(float deltaTime) override;
  void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
  void copyAttributesTo(PUAffector* affector) override;

  const Vec3& getRotationVector() const { return _rotationVector; }
  void setRotationVector(const Vec3& rotationVector) { _rotationVector = rotationVector; }
  PUDynamicAttribute* getRotationSpeed() const { return _dynRotationSpeed; }
  // Takes ownership; the previous attribute is released.
  void setRotationSpeed(PUDynamicAttribute* dyn);

 private:
  // The axis in the system's local frame. preUpdateAffector rotates it by the system orientation
  // each step and normalises it.
  Vec3 _rotationVector;
  // The rotation for one step, rebuilt in preUpdateAffector and applied to every particle in that
  // step.
  Quaternion _rotation;
  PUDynamicAttribute* _dynRotationSpeed = nullptr;
  PUDynamicAttributeHelper _dynamicAttributeHelper;
};

class PUBaseForceAffectorTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

// Derives from PUScriptTranslator, not from the base force translator, and forwards to a temporary
// instance of the latter.
class PULinearForceAffectorTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUSineForceAffectorTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUGravityAffectorTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUJetAffectorTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
  // Also accepts the acceleration given as a nested object rather than a plain value.
  bool translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUVortexAffectorTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
  bool translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

}  // namespace kite
