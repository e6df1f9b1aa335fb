/*
 * Base behaviour shared by every particle emitter. Each numeric setting is a dynamic attribute
 * owned by the emitter and evaluated at the system's elapsed time. Per frame,
 * `calculateRequestedParticles` turns the emission rate into a whole count, carrying the fraction
 * forward, and runs the duration and repeat-delay timers that switch the emitter off and on.
 * `initParticleForEmission` then fills a new particle through a fixed chain of virtual init steps
 * that subclasses override. `prepare` resolves a named technique or emitter to emit, and
 * `copyAttributesTo` gives clones their own attribute copies.
 */
#include "particles-3d/PUEmitter.h"

#include <cstdlib>

#include "foundation/RandomHelper.h"
#include "particles-3d/PUUtil.h"

#include "particles-3d/PUParticleSystem3D.h"

namespace kite {

const Vec3 PUEmitter::DEFAULT_DIRECTION(0.0f, 1.0f, 0.0f);
const Vec4 PUEmitter::DEFAULT_COLOUR(1.0f, 1.0f, 1.0f, 1.0f);
const Vec4 PUEmitter::DEFAULT_START_COLOUR_RANGE(0.0f, 0.0f, 0.0f, 1.0f);
const Vec4 PUEmitter::DEFAULT_END_COLOUR_RANGE(1.0f, 1.0f, 1.0f, 1.0f);

namespace {

// Every default built in the constructor gets its own attribute, so the destructor can release
// each slot exactly once.
PUDynamicAttribute* puEmitterFixed(float value) {
  auto* dyn = new PUDynamicAttributeFixed();
  dyn->setValue(value);
  return dyn;
}

// A fraction in [0, 1) from rand().
float puEmitterRandUnit() { return PUUtil::randomUnit(); }

// A fraction in [0, 1) from the engine's shared generator.
float puEmitterEngineUnit() {
  return static_cast<float>(static_cast<double>(RandomHelper::getEngine()()) * (1.0 / 4294967296.0));
}

// A count truncated toward zero; scripts may give rates that fit no count.
unsigned short puEmitterCount(float value) {
  // The negated test also maps NaN to 0. For example, 2.7 gives 2, -1 gives 0, and 70000 is
  // clamped to 65535.
  if (!(value > 0.0f)) return 0;
  if (value >= 65535.0f) return 65535;
  return static_cast<unsigned short>(value);
}

PUDynamicAttribute* puEmitterCloneDyn(PUDynamicAttribute* dyn) { return dyn ? dyn->clone() : nullptr; }

}  // namespace

// Defaults: a 20-degree spread, 10 particles per second, a 3-second life, mass 1 and velocity 100.
// The duration, repeat-delay and dimension attributes are read only once their matching Set flag
// is raised by a setter.
PUEmitter::PUEmitter()
    : _dynAngle(puEmitterFixed(20.0f)),
      _dynEmissionRate(puEmitterFixed(10.0f)),
      _dynTotalTimeToLive(puEmitterFixed(3.0f)),
      _dynParticleMass(puEmitterFixed(1.0f)),
      _dynVelocity(puEmitterFixed(100.0f)),
      _dynDuration(puEmitterFixed(0.0f)),
      _dynRepeatDelay(puEmitterFixed(0.0f)),
      _dynParticleAllDimensions(puEmitterFixed(0.0f)),
      _dynParticleWidth(puEmitterFixed(0.0f)),
      _dynParticleHeight(puEmitterFixed(0.0f)),
      _dynParticleDepth(puEmitterFixed(0.0f)) {}

PUEmitter::~PUEmitter() {
  for (PUDynamicAttribute* dyn : {_dynAngle, _dynEmissionRate, _dynTotalTimeToLive, _dynParticleMass, _dynVelocity,
                                  _dynDuration, _dynRepeatDelay, _dynParticleAllDimensions, _dynParticleWidth,
                                  _dynParticleHeight, _dynParticleDepth}) {
    // Slots replaced through `replaceDyn` already released their old attribute, so only the
    // current holders are released here.
    if (dyn) dyn->release();
  }
}

float PUEmitter::dynValue(PUDynamicAttribute* dyn, float defaultValue) {
  PUParticleSystem3D* system = getSystem();
  // x is the owning system's time since start, or 0 when the emitter has no system.
  return _dynamicAttributeHelper.calculate(dyn, system ? system->getTimeElapsedSinceStart() : 0.0f, defaultValue);
}

void PUEmitter::replaceDyn(PUDynamicAttribute** slot, PUDynamicAttribute* dyn) {
  puReplaceDynamicAttribute(slot, dyn);
}

void PUEmitter::setDynEmissionRate(PUDynamicAttribute* dyn) { replaceDyn(&_dynEmissionRate, dyn); }
void PUEmitter::setDynTotalTimeToLive(PUDynamicAttribute* dyn) { replaceDyn(&_dynTotalTimeToLive, dyn); }
void PUEmitter::setDynParticleMass(PUDynamicAttribute* dyn) { replaceDyn(&_dynParticleMass, dyn); }
void PUEmitter::setDynAngle(PUDynamicAttribute* dyn) { replaceDyn(&_dynAngle, dyn); }
void PUEmitter::setDynVelocity(PUDynamicAttribute* dyn) { replaceDyn(&_dynVelocity, dyn); }

void PUEmitter::setDynDuration(PUDynamicAttribute* dyn) {
  replaceDyn(&_dynDuration, dyn);
  // Raising the flag before `applyEnabledTimers` lets an enabled emitter start its new duration at
  // once.
  _dynDurationSet = true;
  applyEnabledTimers();
}

void PUEmitter::setDynRepeatDelay(PUDynamicAttribute* dyn) {
  replaceDyn(&_dynRepeatDelay, dyn);
  _dynRepeatDelaySet = true;
  applyEnabledTimers();
}

void PUEmitter::setDynParticleAllDimensions(PUDynamicAttribute* dyn) {
  replaceDyn(&_dynParticleAllDimensions, dyn);
  _dynParticleAllDimensionsSet = true;
}

void PUEmitter::setDynParticleWidth(PUDynamicAttribute* dyn) {
  replaceDyn(&_dynParticleWidth, dyn);
  _dynParticleWidthSet = true;
}

void PUEmitter::setDynParticleHeight(PUDynamicAttribute* dyn) {
  replaceDyn(&_dynParticleHeight, dyn);
  _dynParticleHeightSet = true;
}

void PUEmitter::setDynParticleDepth(PUDynamicAttribute* dyn) {
  replaceDyn(&_dynParticleDepth, dyn);
  _dynParticleDepthSet = true;
}

void PUEmitter::setForceEmission(bool forceEmission) {
  // Both the live and the original values are stored so that `notifyStart` can restore the
  // force-emission state on each restart.
  _forceEmission = _originalForceEmission = forceEmission;
  _forceEmissionExecuted = _originalForceEmissionExecuted = false;
}

void PUEmitter::setParticleColorRangeStart(const Vec4& color) {
  _particleColorRangeStart = color;
  _particleColorRangeSet = true;
}

void PUEmitter::setParticleColorRangeEnd(const Vec4& color) {
  _particleColorRangeEnd = color;
  _particleColorRangeSet = true;
}

void PUEmitter::setParticleTextureCoordsRangeStart(unsigned short coords) {
  _particleTextureCoordsRangeStart = coords;
  _particleTextureCoordsRangeSet = true;
}

void PUEmitter::setParticleTextureCoordsRangeEnd(unsigned short coords) {
  _particleTextureCoordsRangeEnd = coords;
  _particleTextureCoordsRangeSet = true;
}

void PUEmitter::setParticleOrientationRangeStart(const Quaternion& orientation) {
  _particleOrientationRangeStart = orientation;
  _particleOrientationRangeSet = true;
}

void PUEmitter::setParticleOrientationRangeEnd(const Quaternion& orientation) {
  _particleOrientationRangeEnd = orientation;
  _particleOrientationRangeSet = true;
}

void PUEmitter::setParticleDirection(const Vec3& direction) {
  _originalParticleDirection = direction;
  _particleDirection = direction;
  _particleDirection.normalize();
  // The perpendicular up vector is the axis about which `initParticleDirection` deviates particles
  // from the normalised direction.
  _upVector = PUUtil::perpendicular(_particleDirection);
  _upVector.normalize();
}

unsigned short PUEmitter::calculateRequestedParticles(float timeElapsed) {
  if (!_isEnabled) {
    // While disabled, only the repeat delay runs. When it reaches zero, `setEnabled(true)` reloads
    // the duration, but this frame still returns 0.
    if (_dynRepeatDelaySet) {
      _repeatDelayRemain -= timeElapsed;
      if (_repeatDelayRemain <= 0.0f) setEnabled(true);
    }
    return 0;
  }
  unsigned short requested = 0;
  if (_dynEmissionRate) {
    float rate = dynValue(_dynEmissionRate, 0.0f);
    // Forced emission releases one burst of the rate's value as a count, then nothing until
    // `notifyStart` or `setForceEmission` clears the executed flag.
    if (_forceEmission) {
      if (!_forceEmissionExecuted) {
        requested = puEmitterCount(rate);
        _forceEmissionExecuted = true;
      }
    } else {
      // The fraction carries over between frames. For example, a rate of 10 with 0.25 s frames
      // gives 2.5, so 2 are emitted and 0.5 is kept; the next frame gives 3.0, so 3 are emitted.
      _remainder += rate * timeElapsed;
      requested = puEmitterCount(_remainder);
    }
    _remainder -= requested;
  }
  if (_dynDurationSet) {
    // The duration is counted after emitting, so the frame in which it runs out still emits.
    // Disabling then loads the repeat delay.
    _durationRemain -= timeElapsed;
    if (_durationRemain <= 0.0f) setEnabled(false);
  }
  return requested;
}

void PUEmitter::applyEnabledTimers() {
  if (_isEnabled) {
    if (_dynDurationSet) {
      // A duration of 0 is loaded as 0, so the first enabled frame drives it below zero and
      // disables the emitter right after that frame.
      _durationRemain = dynValue(_dynDuration, 0.0f);
      if (_durationRemain > 0.0f) _repeatDelayRemain = 0.0f;
    }
  } else if (_dynRepeatDelaySet) {
    _repeatDelayRemain = dynValue(_dynRepeatDelay, 0.0f);
  }
}

void PUEmitter::generateAngle(float& angle) {
  // Degrees are converted to radians. A fixed angle is only the maximum: it is scaled by a fresh
  // fraction, so 20 gives a spread of up to about 0.349 rad. Other kinds are used exactly as
  // drawn.
  angle = dynValue(_dynAngle, 0.0f) * 0.017453292f;
  if (_dynAngle && _dynAngle->getType() == PUDynamicAttribute::DAT_FIXED) angle *= puEmitterRandUnit();
}

void PUEmitter::initParticleForEmission(PUParticle3D* particle) {
  // Order matters here. Velocity scales the direction set just before it, and the time to live
  // sets both the total and the remaining life.
  particle->parentEmitter = this;
  initParticlePosition(particle);
  initParticleDirection(particle);
  initParticleVelocity(particle);
  initParticleOrientation(particle);
  initParticleMass(particle);
  initParticleColor(particle);
  initParticleTextureCoords(particle);
  particle->totalTimeToLive = initParticleTimeToLive();
  particle->timeToLive = particle->totalTimeToLive;
  initParticleDimensions(particle);
}

void PUEmitter::initParticlePosition(PUParticle3D* particle) {
  // This is the default for emitters without a shape: the emitter's own derived position.
  // Subclasses override it.
  particle->position = getDerivedPosition();
  particle->originalPosition = particle->position;
  particle->latestPosition = particle->position;
}

void PUEmitter::initParticleDirection(PUParticle3D* particle) {
  float angle = 0.0f;
  generateAngle(angle);
  // A zero angle keeps the exact configured direction and skips the random deviation.
  particle->direction = angle != 0.0f ? PUUtil::randomDeviant(_particleDirection, angle, _upVector) : _particleDirection;
  particle->originalDirection = particle->direction;
  particle->originalDirectionLength = particle->direction.length();
}

void PUEmitter::initParticleVelocity(PUParticle3D* particle) {
  // Without an attribute, the velocity is 1 and leaves the direction unchanged. The length after
  // scaling is recorded separately from the unscaled length stored earlier.
  float velocity = dynValue(_dynVelocity, 1.0f);
  particle->direction *= velocity;
  particle->originalVelocity = velocity;
  particle->originalScaledDirectionLength = particle->direction.length();
}

void PUEmitter::initParticleOrientation(PUParticle3D* particle) {
  if (_particleOrientationRangeSet) {
    // One rand() fraction blends all four quaternion components together, component by component.
    float u = puEmitterRandUnit();
    const Quaternion& a = _particleOrientationRangeStart;
    const Quaternion& b = _particleOrientationRangeEnd;
    particle->orientation = Quaternion(a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, a.z + (b.z - a.z) * u,
                                       a.w + (b.w - a.w) * u);
  } else {
    particle->orientation = _particleOrientation;
  }
  particle->originalOrientation = particle->orientation;
}

void PUEmitter::initParticleMass(PUParticle3D* particle) {
  particle->mass = dynValue(_dynParticleMass, PUParticle3D::DEFAULT_MASS);
}

void PUEmitter::initParticleColor(PUParticle3D* particle) {
  if (_particleColorRangeSet) {
    auto draw = [](float a, float b) {
      float u = puEmitterEngineUnit();
      // Each channel draws its own fraction, and either order of bounds works. For example, start
      // 1 and end 0.5 give a value between 0.5 and 1.
      return a < b ? a + (b - a) * u : b + (a - b) * u;
    };
    const Vec4& a = _particleColorRangeStart;
    const Vec4& b = _particleColorRangeEnd;
    float red = draw(a.x, b.x);
    float green = draw(a.y, b.y);
    float blue = draw(a.z, b.z);
    float alpha = draw(a.w, b.w);
    particle->color = Vec4(red, green, blue, alpha);
  } else {
    particle->color = _particleColor;
  }
  particle->originalColor = particle->color;
}

void PUEmitter::initParticleTextureCoords(PUParticle3D* particle) {
  if (_particleTextureCoordsRangeSet) {
    float start = _particleTextureCoordsRangeStart;
    float end = _particleTextureCoordsRangeEnd;
    particle->textureCoordsCurrent =
        static_cast<unsigned short>(start + (end + 0.999f - start) * puEmitterEngineUnit());
  } else {
    particle->textureCoordsCurrent = _particleTextureCoords;
  }
}

float PUEmitter::initParticleTimeToLive() { return dynValue(_dynTotalTimeToLive, PUParticle3D::DEFAULT_TTL); }

void PUEmitter::initParticleDimensions(PUParticle3D* particle) {
  const Vec3& scale = _emitterScale;
  // With no dimension attribute set, the system's defaults are scaled by the emitter scale.
  // Without a system, the particle's dimensions are left untouched.
  if (!_dynParticleAllDimensionsSet && !_dynParticleWidthSet && !_dynParticleHeightSet && !_dynParticleDepthSet) {
    PUParticleSystem3D* system = getSystem();
    if (!system) return;
    particle->width = scale.x * system->getDefaultWidth();
    particle->height = scale.y * system->getDefaultHeight();
    particle->depth = scale.z * system->getDefaultDepth();
    particle->calculateBoundingSphereRadius();
    return;
  }
  // An all-dimensions attribute takes precedence over the separate ones. Any separate dimension
  // that was not set becomes 0.
  if (_dynParticleAllDimensionsSet && _dynParticleAllDimensions) {
    float value = dynValue(_dynParticleAllDimensions, 0.0f);
    particle->setOwnDimensions(value * scale.x, value * scale.y, value * scale.z);
    return;
  }
  float width = _dynParticleWidthSet ? dynValue(_dynParticleWidth, 0.0f) : 0.0f;
  float height = _dynParticleHeightSet ? dynValue(_dynParticleHeight, 0.0f) : 0.0f;
  float depth = _dynParticleDepthSet ? dynValue(_dynParticleDepth, 0.0f) : 0.0f;
  particle->setOwnDimensions(width * scale.x, height * scale.y, depth * scale.z);
}


PUParticleSystem3D* PUEmitter::getSystem() const { return static_cast<PUParticleSystem3D*>(_particleSystem); }

void PUEmitter::notifyStart() {
  // The restart restores the force-emission and enabled states recorded earlier and clears the
  // carried fraction and timers. `setEnabled` then reloads whichever timer applies to the restored
  // state.
  _forceEmission = _originalForceEmission;
  _forceEmissionExecuted = _originalForceEmissionExecuted;
  _remainder = 0.0f;
  _durationRemain = 0.0f;
  _repeatDelayRemain = 0.0f;
  setEnabled(_originalEnabled);
}

void PUEmitter::notifyRescaled(const Vec3& scale) { _emitterScale = scale; }

// Finds the emitted entity by name among the parent system's techniques, or
// among this technique's emitters, and marks it.
void PUEmitter::prepare() {
  PUParticleSystem3D* system = getSystem();
  // An entity already resolved is not searched for again; only the latest position is refreshed,
  // which keeps the first frame's movement difference at zero.
  if (!system || _emitsEntity) {
    _latestPosition = getDerivedPosition();
    return;
  }
  if (_emitsType == PUParticle3D::TECHNIQUE) {
    PUParticleSystem3D* parent = system->getParentParticleSystem();
    if (parent) {
      for (Node* child : parent->getChildren()) {
        auto* technique = dynamic_cast<PUParticleSystem3D*>(child);
        if (technique && technique->getName() == _emitsName) {
          technique->setMarkedForEmission(true);
          _emitsEntity = technique;
          break;
        }
      }
    }
  } else if (_emitsType == PUParticle3D::EMITTER) {
    PUEmitter* emitter = system->getEmitter(_emitsName);
    if (emitter) {
      emitter->setMarkedForEmission(true);
      _emitsEntity = emitter;
    }
  }
  _latestPosition = getDerivedPosition();
}

void PUEmitter::unPrepare() {
  // The current force setting becomes the one restored on the next start, and both executed flags
  // are cleared so a later forced burst can fire again.
  _originalForceEmission = _forceEmission;
  _forceEmissionExecuted = _originalForceEmissionExecuted = false;
}

void PUEmitter::setEnabled(bool enabled) {
  _isEnabled = enabled;
  // Only the first call records the state that `notifyStart` restores, so later toggles by the
  // timers do not change it.
  if (!_originalEnabledSet) {
    _originalEnabled = enabled;
    _originalEnabledSet = true;
  }
  applyEnabledTimers();
}

bool PUEmitter::makeParticleLocal(PUParticle3D* particle) {
  if (!particle || !_keepLocal) return false;
  // A kept-local particle moves by the emitter's displacement over the last frame, as computed in
  // `postUpdateEmitter`.
  particle->position += _latestPositionDiff;
  return true;
}

void PUEmitter::setEmitsName(const std::string& name) {
  _emitsName = name;
  // Clearing the resolved entity makes the next `prepare` search for the new name.
  _emitsEntity = nullptr;
}

void PUEmitter::postUpdateEmitter(float) {
  // The call refreshes `_derivedPosition`; its return value is not needed.
  getDerivedPosition();
  _latestPositionDiff = _derivedPosition - _latestPosition;
  _latestPosition = _derivedPosition;
}

Quaternion PUEmitter::techniqueOrientation() {
  PUParticleSystem3D* system = getSystem();
  return system ? system->getDerivedOrientation() : Quaternion::identity();
}

const Vec3& PUEmitter::getDerivedPosition() {
  PUParticleSystem3D* system = getSystem();
  // An emitter marked for emission, or one without a system, uses its local position
  // untransformed. Otherwise the system maps that position through its transform and the emitter
  // scale.
  if (_isMarkedForEmission || !system) {
    _derivedPosition = _position;
    return _derivedPosition;
  }
  _derivedPosition = system->derivedPositionOfPart(_position, _emitterScale);
  return _derivedPosition;
}

void PUEmitter::copyAttributesTo(PUEmitter* emitter) {
  emitter->_emitterType = _emitterType;
  emitter->_name = _name;
  emitter->_emitsName = _emitsName;
  emitter->_emitsType = _emitsType;
  // The resolved entity is not shared, so the clone resolves its own in `prepare`.
  // `setForceEmission` below also resets the clone's executed flags.
  emitter->_emitsEntity = nullptr;
  emitter->_position = _position;
  emitter->_isEnabled = _isEnabled;
  emitter->_originalEnabled = _originalEnabled;
  emitter->_originalEnabledSet = _originalEnabledSet;
  emitter->_particleDirection = _particleDirection;
  emitter->_originalParticleDirection = _originalParticleDirection;
  emitter->_particleOrientation = _particleOrientation;
  emitter->_particleOrientationRangeStart = _particleOrientationRangeStart;
  emitter->_particleOrientationRangeEnd = _particleOrientationRangeEnd;
  emitter->_particleOrientationRangeSet = _particleOrientationRangeSet;
  emitter->_isMarkedForEmission = _isMarkedForEmission;
  emitter->_particleSystem = _particleSystem;
  emitter->_autoDirection = _autoDirection;
  emitter->setForceEmission(_forceEmission);
  emitter->_dynDurationSet = _dynDurationSet;
  emitter->_dynRepeatDelaySet = _dynRepeatDelaySet;
  emitter->_dynParticleAllDimensionsSet = _dynParticleAllDimensionsSet;
  emitter->_dynParticleWidthSet = _dynParticleWidthSet;
  emitter->_dynParticleHeightSet = _dynParticleHeightSet;
  emitter->_dynParticleDepthSet = _dynParticleDepthSet;
  emitter->_emitterScale = _emitterScale;
  emitter->_particleColor = _particleColor;
  emitter->_particleColorRangeStart = _particleColorRangeStart;
  emitter->_particleColorRangeEnd = _particleColorRangeEnd;
  emitter->_particleColorRangeSet = _particleColorRangeSet;
  emitter->_particleTextureCoords = _particleTextureCoords;
  emitter->_particleTextureCoordsRangeStart = _particleTextureCoordsRangeStart;
  emitter->_particleTextureCoordsRangeEnd = _particleTextureCoordsRangeEnd;
  emitter->_particleTextureCoordsRangeSet = _particleTextureCoordsRangeSet;
  emitter->_keepLocal = _keepLocal;
  // Each attribute is cloned so that both emitters own, and later release, separate objects. The
  // optional ones are guarded by their flags because their setters also raise the flag and reload
  // the timers.
  emitter->setDynEmissionRate(puEmitterCloneDyn(_dynEmissionRate));
  emitter->setDynTotalTimeToLive(puEmitterCloneDyn(_dynTotalTimeToLive));
  emitter->setDynVelocity(puEmitterCloneDyn(_dynVelocity));
  if (_dynDurationSet) emitter->setDynDuration(puEmitterCloneDyn(_dynDuration));
  if (_dynRepeatDelaySet) emitter->setDynRepeatDelay(puEmitterCloneDyn(_dynRepeatDelay));
  emitter->setDynParticleMass(puEmitterCloneDyn(_dynParticleMass));
  emitter->setDynAngle(puEmitterCloneDyn(_dynAngle));
  if (_dynParticleAllDimensionsSet) emitter->setDynParticleAllDimensions(puEmitterCloneDyn(_dynParticleAllDimensions));
  if (_dynParticleWidthSet) emitter->setDynParticleWidth(puEmitterCloneDyn(_dynParticleWidth));
  if (_dynParticleHeightSet) emitter->setDynParticleHeight(puEmitterCloneDyn(_dynParticleHeight));
  if (_dynParticleDepthSet) emitter->setDynParticleDepth(puEmitterCloneDyn(_dynParticleDepth));
}

}  // namespace kite
