/*
 * Six affectors change how a particle looks by acting on one particle at a time in
 * updatePUAffector, and some also seed per-particle state in initParticleForEmission. The scale,
 * scale-velocity and rotator types own PUDynamicAttribute objects, replaced through
 * puReplaceDynamicAttribute and evaluated by a helper at either the particle's life fraction or
 * the system's time since start. copyAttributesTo copies the base state first and then the type's
 * own fields, cloning owned attributes. The translators at the end read script properties and
 * nested attribute objects into an affector found from the node. With a fixed time step, the
 * texture animator needs preUpdateAffector to run before the per-particle updates of each frame.
 */
#include "particles-3d/PUAppearanceAffectors.h"

#include <cstdlib>
#include <iterator>

#include "foundation/RandomHelper.h"
#include "particles-3d/PUParticle3D.h"
#include "particles-3d/PUParticleSystem3D.h"
#include "particles-3d/PUPropertyReader.h"

namespace kite {

namespace {

// The next shared Mersenne Twister output as a fraction in [0, 1).
float puAppearanceUnit() { return static_cast<float>(RandomHelper::getEngine()() / 4294967296.0); }

// rand() scaled to [0, 1].
float puAppearanceRand() { return static_cast<float>(std::rand()) * (1.0f / 2147483648.0f); }

// With no owning system the time since start is 0, so an attribute keyed on system time yields its
// value at 0.
float puAppearanceSinceStart(const PUAffector& affector) {
  PUParticleSystem3D* system = affector.getSystem();
  return system ? system->getTimeElapsedSinceStart() : 0.0f;
}

}  // namespace

// Colour.

PUColorAffector* PUColorAffector::create() { return puAffectorCreate<PUColorAffector>(); }

void PUColorAffector::updatePUAffector(PUParticle3D* particle, float /*deltaTime*/) {
  // An empty map leaves the particle's colour as it is.
  if (_colorMap.empty()) return;
  // t runs from 0 at emission to 1 at death: a totalTimeToLive of 4 and a timeToLive of 3 give
  // 0.25.
  const float t = (particle->totalTimeToLive - particle->timeToLive) / particle->totalTimeToLive;
  // upper_bound finds the first key above t, and the key before it starts the blend. With keys
  // 0→(1,0,0,1) and 1→(0,0,1,1), t 0.25 gives first key 0, fraction 0.25 and colour
  // (0.75,0,0.25,1). From the last key on, second is end and the last colour holds.
  auto after = _colorMap.upper_bound(t);
  auto first = after == _colorMap.begin() ? after : std::prev(after);
  auto second = std::next(first);
  Vec4 color = first->second;
  if (second != _colorMap.end()) {
    const float fraction = (t - first->first) / (second->first - first->first);
    color = first->second + (second->second - first->second) * fraction;
  }
  // CAO_MULTIPLY tints the emitted colour channel by channel: a map colour of (0.5,1,1,1) on an
  // original of (1,0.8,0.6,1) gives (0.5,0.8,0.6,1).
  if (_colorOperation == CAO_SET) {
    particle->color = color;
  } else {
    const Vec4& original = particle->originalColor;
    particle->color = Vec4(color.x * original.x, color.y * original.y, color.z * original.z, color.w * original.w);
  }
}

void PUColorAffector::copyAttributesTo(PUAffector* affector) {
  PUAffector::copyAttributesTo(affector);
  auto* color = dynamic_cast<PUColorAffector*>(affector);
  // A target of another type gets only the base attributes.
  if (!color) return;
  color->_colorMap = _colorMap;
  color->_colorOperation = _colorOperation;
}

// Scale.

PUScaleAffector* PUScaleAffector::create() { return puAffectorCreate<PUScaleAffector>(); }

// Every axis starts as a fixed 1, but its Set flag stays false, so the axis does not apply until
// its setter runs.
PUScaleAffector::PUScaleAffector()
    : _dynScaleX(puFixedAttribute(1.0f)),
      _dynScaleY(puFixedAttribute(1.0f)),
      _dynScaleZ(puFixedAttribute(1.0f)),
      _dynScaleXYZ(puFixedAttribute(1.0f)) {}

PUScaleAffector::~PUScaleAffector() {
  // Passing nullptr releases the attribute held in each slot.
  for (PUDynamicAttribute** slot : {&_dynScaleX, &_dynScaleY, &_dynScaleZ, &_dynScaleXYZ})
    puReplaceDynamicAttribute(slot, nullptr);
}

void PUScaleAffector::setDynScaleX(PUDynamicAttribute* dyn) {
  puReplaceDynamicAttribute(&_dynScaleX, dyn);
  _dynScaleXSet = true;
}

void PUScaleAffector::setDynScaleY(PUDynamicAttribute* dyn) {
  puReplaceDynamicAttribute(&_dynScaleY, dyn);
  _dynScaleYSet = true;
}

void PUScaleAffector::setDynScaleZ(PUDynamicAttribute* dyn) {
  puReplaceDynamicAttribute(&_dynScaleZ, dyn);
  _dynScaleZSet = true;
}

void PUScaleAffector::setDynScaleXYZ(PUDynamicAttribute* dyn) {
  puReplaceDynamicAttribute(&_dynScaleXYZ, dyn);
  _dynScaleXYZSet = true;
}

float PUScaleAffector::calculateScale(PUDynamicAttribute* dyn, PUParticle3D* particle) {
  if (!particle) return 0.0f;
  // x is either seconds since the system started or the particle's life fraction, chosen by
  // _sinceStartSystem.
  const float x = _sinceStartSystem ? puAppearanceSinceStart(*this) : particle->timeFraction;
  return _dynamicAttributeHelper.calculate(dyn, x);
}

void PUScaleAffector::updatePUAffector(PUParticle3D* particle, float deltaTime) {
  float width = 0.0f;
  float height = 0.0f;
  float depth = 0.0f;
  // Once set, XYZ drives all three axes and is the only path that applies the affect
  // specialisation factor. For example, XYZ at 0.5, deltaTime 0.1, factor 1 and _affectorScale
  // (1,1,1) grow a 2×2×2 particle to 2.05 on each side.
  if (_dynScaleXYZSet) {
    const float ds = calculateScale(_dynScaleXYZ, particle) * deltaTime * calculateAffectSpecialisationFactor(particle);
    width = particle->width + ds * _affectorScale.x;
    height = particle->height + ds * _affectorScale.y;
    depth = particle->depth + ds * _affectorScale.z;
  } else {
    // Each axis changes only if its own flag is set; an unset axis keeps the value 0.
    if (_dynScaleXSet) width = particle->width + calculateScale(_dynScaleX, particle) * deltaTime * _affectorScale.x;
    if (_dynScaleYSet) height = particle->height + calculateScale(_dynScaleY, particle) * deltaTime * _affectorScale.y;
    if (_dynScaleZSet) depth = particle->depth + calculateScale(_dynScaleZ, particle) * deltaTime * _affectorScale.z;
  }
  // Zero leaves a dimension as it is: sizes stop at their last positive value.
  particle->setOwnDimensions(width > 0.0f ? width : 0.0f, height > 0.0f ? height : 0.0f, depth > 0.0f ? depth : 0.0f);
}

void PUScaleAffector::copyAttributesTo(PUAffector* affector) {
  PUAffector::copyAttributesTo(affector);
  auto* scale = dynamic_cast<PUScaleAffector*>(affector);
  // Copying onto itself is skipped. Clones give the copy attributes of its own, since each
  // destructor releases the attributes it holds.
  if (!scale || scale == this) return;
  puReplaceDynamicAttribute(&scale->_dynScaleX, puCloneAttribute(_dynScaleX));
  puReplaceDynamicAttribute(&scale->_dynScaleY, puCloneAttribute(_dynScaleY));
  puReplaceDynamicAttribute(&scale->_dynScaleZ, puCloneAttribute(_dynScaleZ));
  puReplaceDynamicAttribute(&scale->_dynScaleXYZ, puCloneAttribute(_dynScaleXYZ));
  scale->_dynScaleXSet = _dynScaleXSet;
  scale->_dynScaleYSet = _dynScaleYSet;
  scale->_dynScaleZSet = _dynScaleZSet;
  scale->_dynScaleXYZSet = _dynScaleXYZSet;
  scale->_sinceStartSystem = _sinceStartSystem;
}

// Scale velocity.

PUScaleVelocityAffector* PUScaleVelocityAffector::create() { return puAffectorCreate<PUScaleVelocityAffector>(); }

// The rate starts as a fixed 1.
PUScaleVelocityAffector::PUScaleVelocityAffector() : _dynScaleVelocity(puFixedAttribute(1.0f)) {}

PUScaleVelocityAffector::~PUScaleVelocityAffector() { puReplaceDynamicAttribute(&_dynScaleVelocity, nullptr); }

void PUScaleVelocityAffector::setDynScaleVelocity(PUDynamicAttribute* dyn) {
  puReplaceDynamicAttribute(&_dynScaleVelocity, dyn);
}

void PUScaleVelocityAffector::updatePUAffector(PUParticle3D* particle, float deltaTime) {
  const float x = _sinceStartSystem ? puAppearanceSinceStart(*this) : particle->timeFraction;
  // ds is the change in speed for this frame: the attribute's rate per second times deltaTime.
  const float ds = deltaTime * _dynamicAttributeHelper.calculate(_dynScaleVelocity, x);
  const Vec3 old = particle->direction;
  const float length = old.length();
  // A particle at rest has no heading to scale along.
  if (!(length > 0.0f)) return;
  // Adds ds along the unit heading, so the direction stays the same and only the length changes:
  // (3,4,0) has length 5, and ds −1 gives (2.4,3.2,0).
  const Vec3 scaled = old + (old / length) * ds;
  // A step that would move any nonzero component to the opposite sign is dropped for this frame.
  // For example, (0.5,0,0) with ds −1 would give (−0.5,0,0), so the direction is left alone. A
  // component at 0 never counts as flipping.
  if (_stopAtFlip) {
    const float olds[] = {old.x, old.y, old.z};
    const float news[] = {scaled.x, scaled.y, scaled.z};
    for (int i = 0; i < 3; ++i) {
      if ((news[i] > 0.0f && olds[i] < 0.0f) || (news[i] < 0.0f && olds[i] > 0.0f)) return;
    }
  }
  particle->direction = scaled;
}

void PUScaleVelocityAffector::copyAttributesTo(PUAffector* affector) {
  PUAffector::copyAttributesTo(affector);
  auto* velocity = dynamic_cast<PUScaleVelocityAffector*>(affector);
  if (!velocity || velocity == this) return;
  velocity->setDynScaleVelocity(puCloneAttribute(_dynScaleVelocity));
  velocity->_sinceStartSystem = _sinceStartSystem;
  velocity->_stopAtFlip = _stopAtFlip;
}

// Texture animator.

PUTextureAnimator* PUTextureAnimator::create() { return puAffectorCreate<PUTextureAnimator>(); }

void PUTextureAnimator::setAnimationTimeStep(float step) {
  _animationTimeStep = step;
  _animationTimeStepSet = true;
}

unsigned short PUTextureAnimator::randomCell() const {
  const float start = _textureCoordsStart;
  // Truncating start + (end + 0.999 − start)·u reaches every cell from start to end. With start 2
  // and end 5 the value lies in [2, 5.999), which truncates to 2..5.
  return static_cast<unsigned short>(start + (_textureCoordsEnd + 0.999f - start) * puAppearanceUnit());
}

void PUTextureAnimator::initParticleForEmission(PUParticle3D* particle) {
  particle->textureCoordsCurrent = _startRandom ? randomCell() : _textureCoordsStart;
  // With a fixed step the shared clock in preUpdateAffector paces every particle, so no
  // per-particle step is needed.
  if (_animationTimeStepSet) return;
  // Without a fixed step, the particle's step spreads one full cycle over its life. Looping over
  // cells 0..3 with timeToLive 2 gives 4 cells and 0.5 s per cell; up_down gives 7 cells and a
  // step of 2/7; random uses the whole life as one step.
  const int span = static_cast<int>(_textureCoordsEnd) - static_cast<int>(_textureCoordsStart);
  int cells = 0;
  switch (_textureAnimationType) {
    case TAT_LOOP:
      cells = span + 1;
      break;
    case TAT_UP_DOWN:
      cells = 2 * span + 1;
      break;
    case TAT_RANDOM:
      cells = 1;
      break;
  }
  // A count of 0 leaves the particle's step unchanged and avoids a division by zero.
  if (cells != 0) particle->textureAnimationTimeStep = particle->timeToLive / static_cast<float>(cells);
}

// Advances the shared clock once per frame and subtracts at most one step, so the cell moves at
// most once per frame. With step 0.1, count 0.08 and deltaTime 0.05, the count reaches 0.13, drops
// to 0.03, and _nextFrame is set.
void PUTextureAnimator::preUpdateAffector(float deltaTime) {
  if (!_animationTimeStepSet) return;
  _nextFrame = false;
  _animationTimeStepCount += deltaTime;
  if (_animationTimeStepCount > _animationTimeStep) {
    _animationTimeStepCount -= _animationTimeStep;
    _nextFrame = true;
  }
}

void PUTextureAnimator::updatePUAffector(PUParticle3D* particle, float deltaTime) {
  // With a fixed step, every particle advances together on the flag set by preUpdateAffector in
  // this frame.
  if (_animationTimeStepSet) {
    if (_nextFrame) determineNextTextureCoords(particle);
    return;
  }
  // Otherwise each particle counts its own time against the step set at emission.
  particle->textureAnimationTimeStepCount += deltaTime;
  if (particle->textureAnimationTimeStepCount > particle->textureAnimationTimeStep) {
    particle->textureAnimationTimeStepCount -= particle->textureAnimationTimeStep;
    determineNextTextureCoords(particle);
  }
}

void PUTextureAnimator::determineNextTextureCoords(PUParticle3D* particle) {
  uint16_t& cell = particle->textureCoordsCurrent;
  switch (_textureAnimationType) {
    case TAT_LOOP:
      // Loop wraps from end back to start: with start 1 and end 3 the cells run 1,2,3,1.
      cell = cell < _textureCoordsEnd ? cell + 1 : _textureCoordsStart;
      break;
    case TAT_UP_DOWN:
      // One cell has nowhere to move to.
      if (_textureCoordsStart >= _textureCoordsEnd) {
        cell = _textureCoordsStart;
      } else if (particle->textureAnimationDirectionUp) {
        if (cell >= _textureCoordsEnd) {
          --cell;
          particle->textureAnimationDirectionUp = false;
        } else {
          ++cell;
        }
      } else if (cell <= _textureCoordsStart) {
        ++cell;
        particle->textureAnimationDirectionUp = true;
      } else {
        --cell;
      }
      break;
    case TAT_RANDOM:
      cell = randomCell();
      break;
  }
}

void PUTextureAnimator::copyAttributesTo(PUAffector* affector) {
  PUAffector::copyAttributesTo(affector);
  auto* animator = dynamic_cast<PUTextureAnimator*>(affector);
  if (!animator) return;
  // All of these fields are plain values, so they are copied directly.
  animator->_animationTimeStep = _animationTimeStep;
  animator->_animationTimeStepSet = _animationTimeStepSet;
  animator->_textureAnimationType = _textureAnimationType;
  animator->_textureCoordsStart = _textureCoordsStart;
  animator->_textureCoordsEnd = _textureCoordsEnd;
  animator->_startRandom = _startRandom;
}

// Texture rotator.

PUTextureRotator* PUTextureRotator::create() { return puAffectorCreate<PUTextureRotator>(); }

// The rotation starts as a fixed 0 and the speed as a fixed 10.
PUTextureRotator::PUTextureRotator()
    : _dynRotation(puFixedAttribute(0.0f)), _dynRotationSpeed(puFixedAttribute(10.0f)) {}

PUTextureRotator::~PUTextureRotator() {
  puReplaceDynamicAttribute(&_dynRotation, nullptr);
  puReplaceDynamicAttribute(&_dynRotationSpeed, nullptr);
}

void PUTextureRotator::setRotation(PUDynamicAttribute* dyn) { puReplaceDynamicAttribute(&_dynRotation, dyn); }

void PUTextureRotator::setRotationSpeed(PUDynamicAttribute* dyn) {
  puReplaceDynamicAttribute(&_dynRotationSpeed, dyn);
}

void PUTextureRotator::initParticleForEmission(PUParticle3D* particle) {
  // The starting angle is read at system time, so when that attribute varies, particles emitted
  // later start at other angles. The speed is stored on the particle for own-speed mode.
  particle->zRotation = _dynamicAttributeHelper.calculate(_dynRotation, puAppearanceSinceStart(*this));
  particle->zRotationSpeed = _dynamicAttributeHelper.calculate(_dynRotationSpeed, particle->timeFraction);
}

void PUTextureRotator::updatePUAffector(PUParticle3D* particle, float deltaTime) {
  // In own-speed mode a particle keeps the speed it got at emission; otherwise the speed is
  // evaluated each frame at its life fraction.
  const float speed = _useOwnRotationSpeed
                          ? particle->zRotationSpeed
                          : _dynamicAttributeHelper.calculate(_dynRotationSpeed, particle->timeFraction);
  _scaledRotationSpeed = speed * deltaTime;
  particle->zRotation += speed * deltaTime;
  // An angle past one full turn drops by one turn.
  if (particle->zRotation > _twoPiRad) particle->zRotation -= _twoPiRad;
}

void PUTextureRotator::copyAttributesTo(PUAffector* affector) {
  PUAffector::copyAttributesTo(affector);
  auto* rotator = dynamic_cast<PUTextureRotator*>(affector);
  if (!rotator || rotator == this) return;
  rotator->setRotation(puCloneAttribute(_dynRotation));
  rotator->setRotationSpeed(puCloneAttribute(_dynRotationSpeed));
  rotator->_useOwnRotationSpeed = _useOwnRotationSpeed;
}

// Geometry rotator.

PUGeometryRotator* PUGeometryRotator::create() { return puAffectorCreate<PUGeometryRotator>(); }

// The speed starts as a fixed 10.
PUGeometryRotator::PUGeometryRotator() : _dynRotationSpeed(puFixedAttribute(10.0f)) {}

PUGeometryRotator::~PUGeometryRotator() { puReplaceDynamicAttribute(&_dynRotationSpeed, nullptr); }

void PUGeometryRotator::setRotationAxis(const Vec3& axis) {
  _rotationAxis = axis;
  _rotationAxisSet = true;
}

void PUGeometryRotator::setRotationSpeed(PUDynamicAttribute* dyn) {
  puReplaceDynamicAttribute(&_dynRotationSpeed, dyn);
}

void PUGeometryRotator::initParticleForEmission(PUParticle3D* particle) {
  // Without a set axis, each particle gets a random orientation normalised from four components in
  // [−1,1]. It also gets a random axis whose three components come from [0,1], so none of them is
  // negative.
  if (!_rotationAxisSet) {
    const float qx = 2.0f * puAppearanceRand() - 1.0f;
    const float qy = 2.0f * puAppearanceRand() - 1.0f;
    const float qz = 2.0f * puAppearanceRand() - 1.0f;
    const float qw = 2.0f * puAppearanceRand() - 1.0f;
    particle->orientation.set(qx, qy, qz, qw);
    particle->orientation.normalize();
    const float ax = puAppearanceRand();
    const float ay = puAppearanceRand();
    const float az = puAppearanceRand();
    particle->rotationAxis = Vec3(ax, ay, az);
    particle->rotationAxis.normalize();
  }
  // The speed is stored on the particle only in own-speed mode, which is the only mode that reads
  // it.
  if (_useOwnRotationSpeed)
    particle->rotationSpeed = _dynamicAttributeHelper.calculate(_dynRotationSpeed, particle->timeFraction);
}

void PUGeometryRotator::updatePUAffector(PUParticle3D* particle, float deltaTime) {
  const float speed = _useOwnRotationSpeed
                          ? particle->rotationSpeed
                          : _dynamicAttributeHelper.calculate(_dynRotationSpeed, particle->timeFraction);
  // _scaledSpeed and _rotationQuaternion hold the values of the last particle updated.
  _scaledSpeed = speed * deltaTime;
  _rotationQuaternion.set(_rotationAxisSet ? _rotationAxis : particle->rotationAxis, _scaledSpeed);
  // Multiplying on the left adds this frame's turn to the orientation the particle already has.
  particle->orientation = _rotationQuaternion * particle->orientation;
}

void PUGeometryRotator::copyAttributesTo(PUAffector* affector) {
  PUAffector::copyAttributesTo(affector);
  auto* rotator = dynamic_cast<PUGeometryRotator*>(affector);
  // Copying onto itself is skipped; the clone gives the copy a speed attribute of its own.
  if (!rotator || rotator == this) return;
  rotator->setRotationSpeed(puCloneAttribute(_dynRotationSpeed));
  rotator->_useOwnRotationSpeed = _useOwnRotationSpeed;
  rotator->_rotationAxis = _rotationAxis;
  rotator->_rotationAxisSet = _rotationAxisSet;
}

// Translators.

namespace {

// A one-word property read as (word is "true") into setter.
template <typename T>
bool puAppearanceFlag(const PUPropertyReader& read, T* target, void (T::*setter)(bool)) {
  // Any word other than "true" sets false; the helper returns false only when no word reads.
  std::string word;
  if (!read.read(&word)) return false;
  (target->*setter)(word == "true");
  return true;
}

// A one-number property as a fixed attribute into setter.
template <typename T>
bool puAppearanceFixed(const PUPropertyReader& read, T* target, void (T::*setter)(PUDynamicAttribute*)) {
  // When no fixed value reads, the setter is not called and false is returned.
  PUDynamicAttribute* dyn = read.readFixed();
  if (!dyn) return false;
  (target->*setter)(dyn);
  return true;
}

// A nested attribute object of either name into setter.
template <typename T>
bool puAppearanceNested(PUScriptCompiler* compiler, PUAbstractNode* node, const char* name, const char* otherName,
                        void (T::*setter)(PUDynamicAttribute*)) {
  // The target is found from the node itself; a missing target or a missing attribute under this
  // name returns false, so the next name can be tried.
  T* target = puSectionTargetOf<T>(node);
  PUDynamicAttribute* dyn = target ? puNestedAttribute(compiler, node, name, otherName) : nullptr;
  if (!dyn) return false;
  (target->*setter)(dyn);
  return true;
}

}  // namespace

bool PUColorAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  const PUPropertyAbstractNode* prop = puPropertyOf(node);
  auto* color = prop ? puSectionTargetOf<PUColorAffector>(prop) : nullptr;
  if (!color) return false;
  PUPropertyReader read(*this, compiler, prop);
  // Reads a time followed by a colour: "time_colour 0.5 1 0 0 1" keys 0.5 to (1,0,0,1), and a
  // repeated time replaces the earlier colour.
  if (read.nameIs("time_colour", "colour_aff_time_colour")) {
    // The validator takes a non-const node.
    auto* mutableProp = const_cast<PUPropertyAbstractNode*>(prop);
    if (!passValidatePropertyNumberOfValuesRange(compiler, mutableProp, prop->name, 4, 5)) return false;
    // A value that does not read stays 0 and keeps its place; alpha is 0 when absent.
    float values[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    int i = 0;
    // i stays below 5 because the validation above caps the count at 5.
    for (PUAbstractNode* value : prop->values) getFloat(*value, &values[i++]);
    color->addColor(values[0], Vec4(values[1], values[2], values[3], values[4]));
    return true;
  }
  if (read.nameIs("colour_operation")) {
    std::string word;
    if (!read.read(&word)) return false;
    // Any other word returns false and leaves the operation unchanged.
    if (word == "set")
      color->setColorOperation(PUColorAffector::CAO_SET);
    else if (word == "multiply")
      color->setColorOperation(PUColorAffector::CAO_MULTIPLY);
    else
      return false;
    return true;
  }
  return false;
}

namespace {

// Pairs each scale name with its setter; both the property path and the nested-object path walk
// this table.
struct PUScaleKeyword {
  const char* name;
  void (PUScaleAffector::*set)(PUDynamicAttribute*);
};
const PUScaleKeyword puScaleKeywords[] = {
    {"xyz_scale", &PUScaleAffector::setDynScaleXYZ},
    {"x_scale", &PUScaleAffector::setDynScaleX},
    {"y_scale", &PUScaleAffector::setDynScaleY},
    {"z_scale", &PUScaleAffector::setDynScaleZ},
};

}  // namespace

bool PUScaleAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  const PUPropertyAbstractNode* prop = puPropertyOf(node);
  auto* scale = prop ? puSectionTargetOf<PUScaleAffector>(prop) : nullptr;
  if (!scale) return false;
  PUPropertyReader read(*this, compiler, prop);
  for (const PUScaleKeyword& keyword : puScaleKeywords) {
    // As a property, each scale name takes one fixed number; curves come through
    // translateChildObject.
    if (read.nameIs(keyword.name)) return puAppearanceFixed(read, scale, keyword.set);
  }
  if (read.nameIs("since_start_system")) return puAppearanceFlag(read, scale, &PUScaleAffector::setSinceStartSystem);
  return false;
}

bool PUScaleAffectorTranslator::translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) {
  for (const PUScaleKeyword& keyword : puScaleKeywords) {
    // The first name that yields a nested attribute is applied; nullptr means the name has no
    // alternative spelling.
    if (puAppearanceNested(compiler, node, keyword.name, nullptr, keyword.set)) return true;
  }
  return false;
}

bool PUScaleVelocityAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  const PUPropertyAbstractNode* prop = puPropertyOf(node);
  auto* velocity = prop ? puSectionTargetOf<PUScaleVelocityAffector>(prop) : nullptr;
  if (!velocity) return false;
  PUPropertyReader read(*this, compiler, prop);
  if (read.nameIs("velocity_scale"))
    return puAppearanceFixed(read, velocity, &PUScaleVelocityAffector::setDynScaleVelocity);
  if (read.nameIs("since_start_system"))
    return puAppearanceFlag(read, velocity, &PUScaleVelocityAffector::setSinceStartSystem);
  if (read.nameIs("stop_at_flip")) return puAppearanceFlag(read, velocity, &PUScaleVelocityAffector::setStopAtFlip);
  return false;
}

bool PUScaleVelocityAffectorTranslator::translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) {
  return puAppearanceNested(compiler, node, "velocity_scale", nullptr, &PUScaleVelocityAffector::setDynScaleVelocity);
}

bool PUTextureAnimatorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  const PUPropertyAbstractNode* prop = puPropertyOf(node);
  auto* animator = prop ? puSectionTargetOf<PUTextureAnimator>(prop) : nullptr;
  if (!animator) return false;
  PUPropertyReader read(*this, compiler, prop);
  if (read.nameIs("time_step", "time_step_animation"))
    return puPropertyRow(read, animator, &PUTextureAnimator::setAnimationTimeStep);
  const bool start = read.nameIs("start_texture_coords_range", "texture_coords_start");
  if (start || read.nameIs("end_texture_coords_range", "texture_coords_end")) {
    // The cell is read as unsigned int, and the cast to unsigned short keeps only its value modulo
    // 65536.
    unsigned int cell = 0;
    if (!read.read(&cell)) return false;
    if (start)
      animator->setTextureCoordsStart(static_cast<unsigned short>(cell));
    else
      animator->setTextureCoordsEnd(static_cast<unsigned short>(cell));
    return true;
  }
  if (read.nameIs("texture_animation_type")) {
    // The words are listed in the same order as TextureAnimationType's values.
    static const char* const words[] = {"loop", "up_down", "random"};
    return puPropertyWordRow(read, animator, &PUTextureAnimator::setTextureAnimationType, words);
  }
  if (read.nameIs("texture_start_random")) return puAppearanceFlag(read, animator, &PUTextureAnimator::setStartRandom);
  return false;
}

bool PUTextureRotatorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  const PUPropertyAbstractNode* prop = puPropertyOf(node);
  auto* rotator = prop ? puSectionTargetOf<PUTextureRotator>(prop) : nullptr;
  if (!rotator) return false;
  PUPropertyReader read(*this, compiler, prop);
  if (read.nameIs("use_own_rotation", "tex_rot_use_own_rotation"))
    return puAppearanceFlag(read, rotator, &PUTextureRotator::setUseOwnRotationSpeed);
  if (read.nameIs("rotation_speed", "tex_rot_speed"))
    return puAppearanceFixed(read, rotator, &PUTextureRotator::setRotationSpeed);
  if (read.nameIs("rotation", "tex_rot_rotation")) return puAppearanceFixed(read, rotator, &PUTextureRotator::setRotation);
  return false;
}

bool PUTextureRotatorTranslator::translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) {
  // || stops at the first name that matches, so at most one setter runs.
  return puAppearanceNested(compiler, node, "rotation_speed", "tex_rot_speed", &PUTextureRotator::setRotationSpeed) ||
         puAppearanceNested(compiler, node, "rotation", "tex_rot_rotation", &PUTextureRotator::setRotation);
}

bool PUGeometryRotatorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  const PUPropertyAbstractNode* prop = puPropertyOf(node);
  auto* rotator = prop ? puSectionTargetOf<PUGeometryRotator>(prop) : nullptr;
  if (!rotator) return false;
  PUPropertyReader read(*this, compiler, prop);
  if (read.nameIs("use_own_rotation", "geom_rot_use_own_rotation"))
    return puAppearanceFlag(read, rotator, &PUGeometryRotator::setUseOwnRotationSpeed);
  if (read.nameIs("rotation_speed", "geom_rot_rotation_speed"))
    return puAppearanceFixed(read, rotator, &PUGeometryRotator::setRotationSpeed);
  if (read.nameIs("rotation_axis", "geom_rot_axis"))
    return puPropertyRow(read, rotator, &PUGeometryRotator::setRotationAxis);
  return false;
}

bool PUGeometryRotatorTranslator::translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) {
  return puAppearanceNested(compiler, node, "rotation_speed", "geom_rot_rotation_speed",
                            &PUGeometryRotator::setRotationSpeed);
}

}  // namespace kite
