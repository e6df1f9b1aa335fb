// Affectors that change how a particle looks: colour along its life, its
// size, its speed along its heading, its texture cell and spin, and its
// orientation.
#pragma once

#include <map>

#include "foundation/Quaternion.h"
#include "foundation/Vec4.h"
#include "particles-3d/PUAffector.h"
#include "particles-3d/PUDynamicAttribute.h"
#include "particles-3d/PUScriptTranslator.h"

namespace kite {

// Colours a particle by a map from life fraction to colour, blending linearly between the keys
// around the particle's age.
class PUColorAffector : public PUAffector {
 public:
  // MULTIPLY scales originalColor by the map colour channel by channel; SET replaces the colour
  // outright.
  enum ColorOperation {
    CAO_MULTIPLY,
    CAO_SET,
  };
  // std::map keeps the keys sorted, which lets the update find the bracketing pair with
  // upper_bound.
  typedef std::map<float, Vec4> ColorMap;

  static PUColorAffector* create();

  void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
  void copyAttributesTo(PUAffector* affector) override;

  // Sets or replaces the colour keyed at timeFraction.
  void addColor(float timeFraction, const Vec4& color) { _colorMap[timeFraction] = color; }
  const ColorMap& getColorMap() const { return _colorMap; }
  void clearColorMap() { _colorMap.clear(); }
  ColorOperation getColorOperation() const { return _colorOperation; }
  void setColorOperation(const ColorOperation& operation) { _colorOperation = operation; }

 private:
  ColorMap _colorMap;
  ColorOperation _colorOperation = CAO_SET;
};

// Grows or shrinks a particle's size at rates from attributes; once XYZ is set, it overrides the
// per-axis rates.
class PUScaleAffector : public PUAffector {
 public:
  static PUScaleAffector* create();
  PUScaleAffector();
  ~PUScaleAffector() override;

  void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
  void copyAttributesTo(PUAffector* affector) override;

  // Each takes ownership, releases the previous attribute and marks the axis set.
  void setDynScaleX(PUDynamicAttribute* dyn);
  void setDynScaleY(PUDynamicAttribute* dyn);
  void setDynScaleZ(PUDynamicAttribute* dyn);
  void setDynScaleXYZ(PUDynamicAttribute* dyn);
  bool isSinceStartSystem() const { return _sinceStartSystem; }
  void setSinceStartSystem(bool sinceStart) { _sinceStartSystem = sinceStart; }

 protected:
  float calculateScale(PUDynamicAttribute* dyn, PUParticle3D* particle);

 private:
  // Owned attributes, each a fixed 1 from the constructor, released when replaced or on
  // destruction.
  PUDynamicAttribute* _dynScaleX;
  PUDynamicAttribute* _dynScaleY;
  PUDynamicAttribute* _dynScaleZ;
  PUDynamicAttribute* _dynScaleXYZ;
  // These flags decide which attributes apply; only the setters or a copy turn them on.
  bool _dynScaleXSet = false;
  bool _dynScaleYSet = false;
  bool _dynScaleZSet = false;
  bool _dynScaleXYZSet = false;
  PUDynamicAttributeHelper _dynamicAttributeHelper;
  // When true, attributes are evaluated at seconds since system start rather than at the
  // particle's life fraction.
  bool _sinceStartSystem = false;
};

// Changes a particle's speed along its heading by the attribute's rate per second.
class PUScaleVelocityAffector : public PUAffector {
 public:
  static PUScaleVelocityAffector* create();
  PUScaleVelocityAffector();
  ~PUScaleVelocityAffector() override;

  void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
  void copyAttributesTo(PUAffector* affector) override;

  // Takes ownership; the previous attribute is released.
  void setDynScaleVelocity(PUDynamicAttribute* dyn);
  void setSinceStartSystem(bool sinceStart) { _sinceStartSystem = sinceStart; }
  bool isSinceStartSystem() const { return _sinceStartSystem; }
  void setStopAtFlip(bool stopAtFlip) { _stopAtFlip = stopAtFlip; }
  bool isStopAtFlip() const { return _stopAtFlip; }

 private:
  PUDynamicAttribute* _dynScaleVelocity;
  PUDynamicAttributeHelper _dynamicAttributeHelper;
  bool _sinceStartSystem = false;
  // When true, a frame step that would reverse any direction component is dropped.
  bool _stopAtFlip = false;
};

// Steps a particle's texture cell within an inclusive range, either on a shared fixed step or on a
// per-particle step that spans its life.
class PUTextureAnimator : public PUAffector {
 public:
  enum TextureAnimationType {
    TAT_LOOP,
    TAT_UP_DOWN,
    TAT_RANDOM,
  };

  static PUTextureAnimator* create();

  void initParticleForEmission(PUParticle3D* particle) override;
  void preUpdateAffector(float deltaTime) override;
  void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
  void copyAttributesTo(PUAffector* affector) override;

  float getAnimationTimeStep() const { return _animationTimeStep; }
  void setAnimationTimeStep(float step);
  TextureAnimationType getTextureAnimationType() const { return _textureAnimationType; }
  void setTextureAnimationType(TextureAnimationType type) { _textureAnimationType = type; }
  unsigned short getTextureCoordsStart() const { return _textureCoordsStart; }
  void setTextureCoordsStart(unsigned short start) { _textureCoordsStart = start; }
  unsigned short getTextureCoordsEnd() const { return _textureCoordsEnd; }
  void setTextureCoordsEnd(unsigned short end) { _textureCoordsEnd = end; }
  bool isStartRandom() const { return _startRandom; }
  void setStartRandom(bool startRandom) { _startRandom = startRandom; }

 protected:
  void determineNextTextureCoords(PUParticle3D* particle);

 private:
  unsigned short randomCell() const;

  // The shared step in seconds, used only once set; _animationTimeStepCount accumulates frame time
  // toward it.
  float _animationTimeStep = 0.0f;
  float _animationTimeStepCount = 0.0f;
  // True, the default, makes each particle start at a random cell in range.
  bool _startRandom = true;
  bool _animationTimeStepSet = false;
  // Set in preUpdateAffector and read by every particle's update in the same frame.
  bool _nextFrame = false;
  TextureAnimationType _textureAnimationType = TAT_LOOP;
  // With start >= end, up_down holds each particle at start.
  unsigned short _textureCoordsStart = 0;
  unsigned short _textureCoordsEnd = 0;
};

// Spins a particle's texture through its z rotation at a speed from an attribute.
class PUTextureRotator : public PUAffector {
 public:
  static PUTextureRotator* create();
  PUTextureRotator();
  ~PUTextureRotator() override;

  void initParticleForEmission(PUParticle3D* particle) override;
  void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
  void copyAttributesTo(PUAffector* affector) override;

  bool useOwnRotationSpeed() const { return _useOwnRotationSpeed; }
  void setUseOwnRotationSpeed(bool useOwn) { _useOwnRotationSpeed = useOwn; }
  // Each takes ownership; the previous attribute is released.
  void setRotation(PUDynamicAttribute* dyn);
  void setRotationSpeed(PUDynamicAttribute* dyn);
  PUDynamicAttribute* getRotation() const { return _dynRotation; }
  PUDynamicAttribute* getRotationSpeed() const { return _dynRotationSpeed; }

 private:
  float dynValueSinceStart(PUDynamicAttribute* dyn);

  // True keeps the per-particle speed drawn at emission; false evaluates the attribute every
  // frame.
  bool _useOwnRotationSpeed = false;
  // Holds speed times deltaTime for the particle updated last.
  float _scaledRotationSpeed = 0.0f;
  // One full turn in radians; larger angles drop by this much.
  float _twoPiRad = 6.2831855f;
  PUDynamicAttribute* _dynRotation;
  PUDynamicAttribute* _dynRotationSpeed;
  PUDynamicAttributeHelper _dynamicAttributeHelper;
};

// Turns a particle's 3D orientation about a fixed or per-particle axis.
class PUGeometryRotator : public PUAffector {
 public:
  static PUGeometryRotator* create();
  PUGeometryRotator();
  ~PUGeometryRotator() override;

  void initParticleForEmission(PUParticle3D* particle) override;
  void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
  void copyAttributesTo(PUAffector* affector) override;

  const Vec3& getRotationAxis() const { return _rotationAxis; }
  void setRotationAxis(const Vec3& axis);
  bool useOwnRotationSpeed() const { return _useOwnRotationSpeed; }
  void setUseOwnRotationSpeed(bool useOwn) { _useOwnRotationSpeed = useOwn; }
  // Takes ownership; the previous attribute is released.
  void setRotationSpeed(PUDynamicAttribute* dyn);
  PUDynamicAttribute* getRotationSpeed() const { return _dynRotationSpeed; }

 private:
  float _scaledSpeed = 0.0f;
  // True makes each particle keep the speed drawn at emission.
  bool _useOwnRotationSpeed = false;
  PUDynamicAttribute* _dynRotationSpeed;
  // Reused scratch rotation, rebuilt for each particle update.
  Quaternion _rotationQuaternion;
  Vec3 _rotationAxis;
  // True once setRotationAxis has run; while false, emission gives each particle a random axis and
  // orientation.
  bool _rotationAxisSet = false;
  PUDynamicAttributeHelper _dynamicAttributeHelper;
};

// Each translator below reads only its own affector type's properties and returns false for other
// names or for values that do not read.
class PUColorAffectorTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

// Takes each scale name both as a one-number property and as a nested attribute object.
class PUScaleAffectorTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
  bool translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUScaleVelocityAffectorTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
  bool translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUTextureAnimatorTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUTextureRotatorTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
  bool translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUGeometryRotatorTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
  bool translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

}  // namespace kite
