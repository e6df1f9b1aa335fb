// The base of the script-driven emitters: the hooks a technique drives and
// the fields it reads (what is emitted, by whom, from where).
#pragma once

#include <string>

#include "particles-3d/PUDynamicAttribute.h"

#include "particles-3d/PUParticle3D.h"
#include "particles-3d/ParticleSystem3D.h"

namespace kite {

// Only declared, because the header uses it just as getSystem's return type.
class PUParticleSystem3D;

// Abstract because clone is pure virtual; the notify and update hooks with empty bodies here do
// nothing unless a subclass overrides them.
class PUEmitter : public Particle3DEmitter {
 public:
  // These statics seed the default member initializers below at each construction, so no emitter
  // may be constructed before they are initialized, as could happen during another file's static
  // initialization.
  static const Vec3 DEFAULT_DIRECTION;
  static const Vec4 DEFAULT_COLOUR;
  static const Vec4 DEFAULT_START_COLOUR_RANGE;
  static const Vec4 DEFAULT_END_COLOUR_RANGE;

  PUEmitter();
  ~PUEmitter() override;

  virtual void notifyStart();
  virtual void notifyStop() {}
  virtual void notifyPause() {}
  virtual void notifyResume() {}
  virtual void notifyRescaled(const Vec3& scale);
  virtual void prepare();
  virtual void unPrepare();
  virtual void preUpdateEmitter(float /*deltaTime*/) {}
  virtual void postUpdateEmitter(float deltaTime);
  // The result is unsigned short, so one call can request at most 65535 particles.
  virtual unsigned short calculateRequestedParticles(float timeElapsed);
  // Autoreleased.
  virtual PUEmitter* clone() = 0;
  virtual void copyAttributesTo(PUEmitter* emitter);
  virtual void initParticlePosition(PUParticle3D* particle);
  virtual void initParticleDirection(PUParticle3D* particle);
  virtual void initParticleOrientation(PUParticle3D* particle);
  virtual void initParticleVelocity(PUParticle3D* particle);
  virtual void initParticleMass(PUParticle3D* particle);
  virtual void initParticleColor(PUParticle3D* particle);
  virtual void initParticleTextureCoords(PUParticle3D* particle);
  // Unlike the other init hooks, it takes no particle and returns the lifetime for its caller to
  // use.
  virtual float initParticleTimeToLive();
  virtual void initParticleDimensions(PUParticle3D* particle);
  virtual void initParticleForEmission(PUParticle3D* particle);

  void setEnabled(bool enabled);
  bool makeParticleLocal(PUParticle3D* particle);
  // Both conditions must hold, so while _dynRepeatDelaySet is true the emitter never reports done,
  // even when disabled.
  bool isEmitterDone() const { return !_isEnabled && !_dynRepeatDelaySet; }

  void setForceEmission(bool forceEmission);
  // These are plain stores, unlike setEnabled and the range and direction setters, which are
  // defined out of line and may do more.
  void setAutoDirection(bool autoDirection) { _autoDirection = autoDirection; }
  void setParticleColor(const Vec4& color) { _particleColor = color; }
  void setParticleColorRangeStart(const Vec4& color);
  void setParticleColorRangeEnd(const Vec4& color);
  // Texture coordinates are unsigned short, so indices run from 0 to 65535.
  void setParticleTextureCoords(unsigned short coords) { _particleTextureCoords = coords; }
  void setParticleTextureCoordsRangeStart(unsigned short coords);
  void setParticleTextureCoordsRangeEnd(unsigned short coords);
  void setParticleOrientation(const Quaternion& orientation) { _particleOrientation = orientation; }
  void setParticleOrientationRangeStart(const Quaternion& orientation);
  void setParticleOrientationRangeEnd(const Quaternion& orientation);
  void setParticleDirection(const Vec3& direction);
  const Vec3& getParticleDirection() const { return _particleDirection; }

  // Each setter deletes the attribute it replaces and owns the new one.
  void setDynEmissionRate(PUDynamicAttribute* dyn);
  void setDynTotalTimeToLive(PUDynamicAttribute* dyn);
  void setDynParticleMass(PUDynamicAttribute* dyn);
  void setDynAngle(PUDynamicAttribute* dyn);
  void setDynVelocity(PUDynamicAttribute* dyn);
  void setDynDuration(PUDynamicAttribute* dyn);
  void setDynRepeatDelay(PUDynamicAttribute* dyn);
  void setDynParticleAllDimensions(PUDynamicAttribute* dyn);
  void setDynParticleWidth(PUDynamicAttribute* dyn);
  void setDynParticleHeight(PUDynamicAttribute* dyn);
  void setDynParticleDepth(PUDynamicAttribute* dyn);

  const std::string& getName() const { return _name; }
  void setName(const std::string& name) { _name = name; }
  const std::string& getEmitterType() const { return _emitterType; }
  void setEmitterType(const std::string& type) { _emitterType = type; }
  const Vec3& getLocalPosition() const { return _position; }
  void setLocalPosition(const Vec3& position) { _position = position; }
  void setKeepLocal(bool keepLocal) { _keepLocal = keepLocal; }
  bool isKeepLocal() const { return _keepLocal; }
  const Vec3& getEmitterScale() const { return _emitterScale; }

  PUParticle3D::ParticleType getEmitsType() const { return _emitsType; }
  void setEmitsType(PUParticle3D::ParticleType type) { _emitsType = type; }
  const std::string& getEmitsName() const { return _emitsName; }
  void setEmitsName(const std::string& name);
  // The emitter does not retain this entity, so a caller that keeps the pointer must make sure the
  // entity outlives that use.
  Ref* getEmitsEntityPtr() const { return _emitsEntity; }
  bool isMarkedForEmission() const { return _isMarkedForEmission; }
  void setMarkedForEmission(bool marked) { _isMarkedForEmission = marked; }

  PUParticleSystem3D* getSystem() const;
  // Unlike the other getters it is not const, so it may update _derivedPosition before returning
  // the reference.
  const Vec3& getDerivedPosition();

 protected:
  Vec3 _position;
  Vec3 _latestPosition;
  Vec3 _latestPositionDiff;
  Vec3 _derivedPosition;
  // Starts at unit scale, so an emitter that is never rescaled works in unscaled units.
  Vec3 _emitterScale{1.0f, 1.0f, 1.0f};
  std::string _emitterType;
  std::string _name;
  std::string _emitsName;
  bool _keepLocal = false;
  bool _originalEnabled = true;
  bool _originalEnabledSet = false;
  PUParticle3D::ParticleType _emitsType = PUParticle3D::VISUAL;
  Ref* _emitsEntity = nullptr;  // not retained
  bool _isMarkedForEmission = false;

  Vec3 _particleDirection = DEFAULT_DIRECTION;
  Vec3 _originalParticleDirection = DEFAULT_DIRECTION;
  Quaternion _particleOrientation;
  Quaternion _particleOrientationRangeStart;
  Quaternion _particleOrientationRangeEnd;
  bool _particleOrientationRangeSet = false;
  // None of the dynamic-attribute pointers has an in-class initializer, so every constructor must
  // give each one a value before any setDyn call, since that setter deletes whatever the slot
  // holds.
  PUDynamicAttribute* _dynAngle;
  PUDynamicAttribute* _dynEmissionRate;
  PUDynamicAttribute* _dynTotalTimeToLive;
  PUDynamicAttribute* _dynParticleMass;
  PUDynamicAttribute* _dynVelocity;
  PUDynamicAttribute* _dynDuration;
  PUDynamicAttribute* _dynRepeatDelay;
  PUDynamicAttribute* _dynParticleAllDimensions;
  bool _dynParticleAllDimensionsSet = false;
  PUDynamicAttribute* _dynParticleWidth;
  bool _dynParticleWidthSet = false;
  PUDynamicAttribute* _dynParticleHeight;
  bool _dynParticleHeightSet = false;
  PUDynamicAttribute* _dynParticleDepth;
  bool _dynParticleDepthSet = false;
  Vec3 _upVector;
  float _remainder = 0.0f;
  PUDynamicAttributeHelper _dynamicAttributeHelper;
  float _durationRemain = 0.0f;
  bool _dynDurationSet = false;
  float _repeatDelayRemain = 0.0f;
  bool _dynRepeatDelaySet = false;
  bool _autoDirection = false;
  bool _forceEmission = false;
  bool _originalForceEmission = false;
  bool _forceEmissionExecuted = false;
  bool _originalForceEmissionExecuted = false;
  Vec4 _particleColor = DEFAULT_COLOUR;
  Vec4 _particleColorRangeStart = DEFAULT_START_COLOUR_RANGE;
  Vec4 _particleColorRangeEnd = DEFAULT_END_COLOUR_RANGE;
  bool _particleColorRangeSet = false;
  unsigned short _particleTextureCoords = 0;
  unsigned short _particleTextureCoordsRangeStart = 0;
  unsigned short _particleTextureCoordsRangeEnd = 0;
  bool _particleTextureCoordsRangeSet = false;

  // The spread angle in radians for one particle.
  void generateAngle(float& angle);
  // The technique's derived orientation; identity without a technique.
  Quaternion techniqueOrientation();

  // The attribute's value at the technique's time since start.
  float dynValue(PUDynamicAttribute* dyn, float defaultValue);

 private:
  // Takes the slot's address so that all eleven setDyn methods can share one replace step.
  void replaceDyn(PUDynamicAttribute** slot, PUDynamicAttribute* dyn);
  // The duration and repeat-delay timers for the current enabled state.
  void applyEnabledTimers();
};

}  // namespace kite
