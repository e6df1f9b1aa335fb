/*
 * Emitters that place each new particle at the emitter's derived position plus an offset on a
 * shape, and translators that set their shape properties from a script. Offsets are built in a
 * local frame, scaled by _emitterScale and turned by the technique's orientation. The circle, line
 * and sphere emitters keep per-particle state: initParticlePosition stores the angle,
 * perpendicular or random vector that initParticleDirection then reads, so the position call must
 * come first for each particle. Each translator finds its emitter through the property's parent
 * object and accepts a property under either of two keyword slots.
 */
#include "particles-3d/PUShapeEmitters.h"

#include <cmath>
#include <type_traits>

#include "foundation/Mat4.h"
#include "foundation/RandomHelper.h"
#include "particles-3d/PUParticle3D.h"
#include "particles-3d/PUPropertyReader.h"
#include "particles-3d/PUUtil.h"

namespace kite {

const Vec3 PUCircleEmitter::DEFAULT_NORMAL(0.0f, 0.0f, 0.0f);
const Vec3 PULineEmitter::DEFAULT_END(0.0f, 0.0f, 0.0f);

namespace {

constexpr double PU_SHAPE_TWO_PI = 6.283185307179586;
constexpr float PU_SHAPE_PI = 3.1415927f;

template <typename T>
T* puShapeCreate() {
  auto* emitter = new T();
  emitter->autorelease();
  return emitter;
}

// The clone is made with T::create, and copyAttributesTo then fills in both the base fields and
// the shape fields.
template <typename T>
PUEmitter* puShapeClone(T* from) {
  T* copy = T::create();
  from->copyAttributesTo(copy);
  return copy;
}

Vec3 puShapeRotate(const Quaternion& q, const Vec3& v) {
  Mat4 m;
  Mat4::createRotation(q, &m);
  Vec3 out;
  m.transformVector(v, &out);
  return out;
}

Vec3 puShapeScaled(const Vec3& v, const Vec3& scale) { return Vec3(v.x * scale.x, v.y * scale.y, v.z * scale.z); }

// (2u - 1, 2v - 1, 2w - 1), u, v, w from rand() in that order.
Vec3 puShapeSignedUnits() {
  // Separate statements fix the order of the three draws. In a single constructor call the order
  // in which arguments are evaluated is unspecified, which would change which draw goes to which
  // axis.
  float u = PUUtil::randomUnit();
  float v = PUUtil::randomUnit();
  float w = PUUtil::randomUnit();
  return Vec3(2.0f * u - 1.0f, 2.0f * v - 1.0f, 2.0f * w - 1.0f);
}

// The direction an auto-directed shape emitter gives: the outward vector,
// spread by the emitter's angle.
Vec3 puShapeSpread(const Vec3& outward, float angle, const Vec3& up) {
  // With an angle of 0 the outward vector is used as it is, and randomDeviant is not called.
  return angle != 0.0f ? PUUtil::randomDeviant(outward, angle, up) : outward;
}

const PUPropertyAbstractNode* puShapeProperty(PUAbstractNode* node) {
  return node && node->kind == ANT_PROPERTY ? static_cast<PUPropertyAbstractNode*>(node) : nullptr;
}

template <typename T>
T* puShapeEmitterOf(const PUPropertyAbstractNode* prop) {
  // The emitter being built is the context of the property's parent object; dynamic_cast yields
  // null when that context is another emitter type, so the translator declines.
  return prop->parent ? dynamic_cast<T*>(prop->parent->context) : nullptr;
}

bool puShapeNameIs(const PUPropertyAbstractNode* prop, int slot, int otherSlot) {
  return prop->name == token[slot] || prop->name == token[otherSlot];
}

// Keyword slots of the shape properties.
enum PUShapeWord {
  // Indices into token. Each shape property is matched against a short slot and a long slot, and
  // puShapeNameIs accepts either.
  PU_SHAPE_MAX_INCREMENT = 2,
  PU_SHAPE_MIN_INCREMENT = 3,
  PU_SHAPE_MAX_DEVIATION = 10,
  PU_SHAPE_BOX_WIDTH = 12,
  PU_SHAPE_BOX_HEIGHT = 13,
  PU_SHAPE_BOX_DEPTH = 14,
  PU_SHAPE_NORMAL = 20,
  PU_SHAPE_STEP = 21,
  PU_SHAPE_RADIUS = 28,
  PU_SHAPE_BOX_EM_WIDTH = 201,
  PU_SHAPE_BOX_EM_HEIGHT = 202,
  PU_SHAPE_BOX_EM_DEPTH = 203,
  PU_SHAPE_CIRCLE_EM_RADIUS = 204,
  PU_SHAPE_CIRCLE_EM_STEP = 205,
  PU_SHAPE_CIRCLE_EM_ANGLE = 206,
  PU_SHAPE_CIRCLE_EM_RANDOM = 207,
  PU_SHAPE_EMIT_RANDOM = 208,
  PU_SHAPE_CIRCLE_EM_NORMAL = 209,
  PU_SHAPE_LINE_EM_END = 210,
  PU_SHAPE_LINE_EM_MAX_INCREMENT = 211,
  PU_SHAPE_LINE_EM_MIN_INCREMENT = 212,
  PU_SHAPE_LINE_EM_MAX_DEVIATION = 213,
  PU_SHAPE_SPHERE_SURFACE_EM_RADIUS = 225,
  PU_SHAPE_ANGLE = 95,
  PU_SHAPE_END = 287,
};

}  // namespace

// Point.

PUPointEmitter* PUPointEmitter::create() { return puShapeCreate<PUPointEmitter>(); }
PUEmitter* PUPointEmitter::clone() { return puShapeClone(this); }

// Box.

KTPUBoxEmitter* KTPUBoxEmitter::create() { return puShapeCreate<KTPUBoxEmitter>(); }
PUEmitter* KTPUBoxEmitter::clone() { return puShapeClone(this); }

// Each range is half the extent, so a width of 100 gives an _xRange of 50 and positions from -50
// to 50 before scaling.
void KTPUBoxEmitter::setWidth(float width) {
  _width = width;
  _xRange = width * 0.5f;
}

void KTPUBoxEmitter::setHeight(float height) {
  _height = height;
  _yRange = height * 0.5f;
}

void KTPUBoxEmitter::setDepth(float depth) {
  _depth = depth;
  _zRange = depth * 0.5f;
}

void KTPUBoxEmitter::copyAttributesTo(PUEmitter* emitter) {
  PUEmitter::copyAttributesTo(emitter);
  auto* box = dynamic_cast<KTPUBoxEmitter*>(emitter);
  if (!box) return;
  box->_height = _height;
  box->_width = _width;
  box->_depth = _depth;
  box->_xRange = _xRange;
  box->_yRange = _yRange;
  box->_zRange = _zRange;
}

void KTPUBoxEmitter::initParticlePosition(PUParticle3D* particle) {
  // Signed units in [-1, 1], times the half-extent and the scale, span the whole box around the
  // derived position.
  Vec3 units = puShapeSignedUnits();
  Vec3 local(units.x * _xRange * _emitterScale.x, units.y * _yRange * _emitterScale.y,
             units.z * _zRange * _emitterScale.z);
  particle->position = getDerivedPosition() + puShapeRotate(techniqueOrientation(), local);
  particle->originalPosition = particle->position;
}

// Circle.

PUCircleEmitter* PUCircleEmitter::create() { return puShapeCreate<PUCircleEmitter>(); }
PUEmitter* PUCircleEmitter::clone() { return puShapeClone(this); }

void PUCircleEmitter::setNormal(const Vec3& normal) {
  _orientation = getRotationTo(Vec3::UNIT_Y, normal, Vec3::UNIT_X);
  _normal = normal;
}

// Both inputs are normalized first. In the general case, s is 2cos(θ/2), xyz is the cross product
// divided by s, and w is s/2. Example: from (0,1,0) to (1,0,0), d is 0, s is √2 and the cross
// product is (0,0,-1), giving (0, 0, -0.707, 0.707), a quarter turn about -Z.
Quaternion PUCircleEmitter::getRotationTo(const Vec3& from, const Vec3& to, const Vec3& fallbackAxis) {
  Vec3 v0 = from.getNormalized();
  Vec3 v1 = to.getNormalized();
  float d = v0.dot(v1);
  if (d >= 1.0f) return Quaternion::identity();
  // Near-opposite directions have an almost zero cross product, so an axis is picked instead.
  if (d < -0.999999f) {
    Quaternion q;
    if (fallbackAxis != Vec3::ZERO) {
      q.set(fallbackAxis, PU_SHAPE_PI);
      return q;
    }
    Vec3 axis;
    Vec3::cross(Vec3::UNIT_X, v0, &axis);
    // When v0 lies along X its cross product with X vanishes, so Y is used instead.
    if (axis.lengthSquared() < 1e-12f) Vec3::cross(Vec3::UNIT_Y, v0, &axis);
    axis.normalize();
    q.set(axis, PU_SHAPE_PI);
    return q;
  }
  float s = std::sqrt((1.0f + d) * 2.0f);
  Vec3 c;
  Vec3::cross(v0, v1, &c);
  Quaternion q(c.x / s, c.y / s, c.z / s, s * 0.5f);
  q.normalize();
  return q;
}

void PUCircleEmitter::copyAttributesTo(PUEmitter* emitter) {
  PUEmitter::copyAttributesTo(emitter);
  auto* circle = dynamic_cast<PUCircleEmitter*>(emitter);
  if (!circle) return;
  circle->_radius = _radius;
  circle->_circleAngle = _circleAngle;
  circle->_originalCircleAngle = _originalCircleAngle;
  circle->_step = _step;
  circle->_random = _random;
  circle->_normal = _normal;
  circle->_orientation = _orientation;
}

// Only the angle goes back; the base start is not this emitter's.
void PUCircleEmitter::notifyStart() { _circleAngle = _originalCircleAngle; }

void PUCircleEmitter::initParticlePosition(PUParticle3D* particle) {
  float angle;
  // Random mode draws a new angle in [0, 2π) and leaves _circleAngle unchanged; stepped mode moves
  // the stored angle on by _step for each particle.
  if (_random) {
    angle = static_cast<float>(RandomHelper::random_real<double>(0.0, PU_SHAPE_TWO_PI));
  } else {
    _circleAngle += _step;
    // A single subtraction wraps the angle: 6.25 plus a step of 0.1 gives 6.35, which becomes
    // about 0.067. A step larger than 2π can leave the angle above 2π.
    if (_circleAngle > PU_SHAPE_TWO_PI) _circleAngle = static_cast<float>(_circleAngle - PU_SHAPE_TWO_PI);
    angle = _circleAngle;
  }
  // Kept for initParticleDirection, which reuses this particle's point on the circle.
  _circleX = std::cos(angle);
  _circleZ = std::sin(angle);
  Quaternion rotation;
  // The circle lies in the local XZ plane, so only the X and Z scales are used; _orientation is
  // applied before the technique's orientation.
  Quaternion::multiply(techniqueOrientation(), _orientation, &rotation);
  Vec3 local(_circleX * _radius * _emitterScale.x, 0.0f, _circleZ * _radius * _emitterScale.z);
  particle->position = getDerivedPosition() + puShapeRotate(rotation, local);
  particle->originalPosition = particle->position;
}

void PUCircleEmitter::initParticleDirection(PUParticle3D* particle) {
  if (!_autoDirection) {
    PUEmitter::initParticleDirection(particle);
    return;
  }
  float angle = 0.0f;
  generateAngle(angle);
  // The outward direction is turned by _orientation alone, not by the technique orientation that
  // the position uses.
  Vec3 outward = puShapeRotate(_orientation, Vec3(_circleX, 0.0f, _circleZ));
  particle->direction = puShapeSpread(outward, angle, _upVector);
  particle->originalDirection = particle->direction;
}

// Line.

PULineEmitter* PULineEmitter::create() { return puShapeCreate<PULineEmitter>(); }
PUEmitter* PULineEmitter::clone() { return puShapeClone(this); }

void PULineEmitter::setEnd(const Vec3& end) {
  // The scaled end uses the scale in effect at the time of the call, while _length stays unscaled;
  // only notifyRescaled sets _scaledLength.
  _end = end;
  _scaledEnd = puShapeScaled(end, _emitterScale);
  _length = end.length();
}

void PULineEmitter::setMaxIncrement(float value) {
  _maxIncrement = value;
  _scaledMaxIncrement = value * _emitterScale.length();
}

void PULineEmitter::setMinIncrement(float value) {
  _minIncrement = value;
  _scaledMinIncrement = value * _emitterScale.length();
}

void PULineEmitter::setMaxDeviation(float value) {
  _maxDeviation = value;
  _scaledMaxDeviation = value * _emitterScale.length();
}

void PULineEmitter::copyAttributesTo(PUEmitter* emitter) {
  PUEmitter::copyAttributesTo(emitter);
  auto* line = dynamic_cast<PULineEmitter*>(emitter);
  if (!line) return;
  // The setters rebuild the scaled values from the copy's own _emitterScale.
  line->setEnd(_end);
  line->_length = _length;
  line->setMinIncrement(_minIncrement);
  line->setMaxIncrement(_maxIncrement);
  line->setMaxDeviation(_maxDeviation);
}

void PULineEmitter::notifyStart() {
  PUEmitter::notifyStart();
  // Starting again resets the walk: the step sum returns to zero, the next particle is placed at
  // the start, and steps are available again.
  _increment = 0.0f;
  _incrementsLeft = true;
  _first = true;
}

void PULineEmitter::notifyRescaled(const Vec3& scale) {
  PUEmitter::notifyRescaled(scale);
  float s = scale.length();
  _scaledEnd = puShapeScaled(_end, scale);
  _scaledMaxDeviation = s * _maxDeviation;
  _scaledMinIncrement = s * _minIncrement;
  // After a rescale, the random part of a step spans max minus min, so one step lies between min
  // and max: with a scale length of 1, min 2 and max 5, a step is 2 plus r times 3.
  _scaledMaxIncrement = s * (_maxIncrement - _minIncrement);
  _scaledLength = _scaledEnd.length();
}

unsigned short PULineEmitter::calculateRequestedParticles(float timeElapsed) {
  unsigned short requested = PUEmitter::calculateRequestedParticles(timeElapsed);
  // In stepped mode, once the steps have passed the end of the line, no particles are requested
  // until notifyStart resets the walk.
  if (_scaledMaxIncrement > 0.0f && !_incrementsLeft) return 0;
  return requested;
}

void PULineEmitter::initParticlePosition(PUParticle3D* particle) {
  // The perpendicular is the cross product of the unscaled end with a random vector. It is redrawn
  // for every particle when directions are automatic, and otherwise for every particle after the
  // first when deviation is on.
  if (_autoDirection || (_scaledMaxDeviation > 0.0f && !_first)) {
    Vec3 units = puShapeSignedUnits();
    Vec3::cross(_end, units, &_perpendicularVector);
    _perpendicularVector.normalize();
  }

  float fraction;
  // Without stepping, the point falls at a random place along the line; the first stepped particle
  // sits at the start.
  if (!(_scaledMaxIncrement > 0.0f)) {
    fraction = PUUtil::randomUnit();
  } else if (_first) {
    fraction = 0.0f;
  } else {
    // Example: with _scaledLength 10, a scaled min of 2, a random part of 3 and a draw of 0.5, the
    // step adds 3.5 and the fraction is 0.35. Reaching the length ends the steps, but this
    // particle still uses its own fraction.
    _increment += _scaledMinIncrement + PUUtil::randomUnit() * _scaledMaxIncrement;
    if (_increment >= _scaledLength) _incrementsLeft = false;
    // A line of length 0 has nowhere to step to.
    fraction = _scaledLength > 0.0f ? _increment / _scaledLength : 0.0f;
  }

  const Vec3& derived = getDerivedPosition();
  // Deviation applies only while steps remain and after the first particle; a deviated particle
  // keeps its point on the line as originalPosition.
  if (!(_scaledMaxDeviation > 0.0f) || !_incrementsLeft) {
    particle->position = derived + _scaledEnd * fraction;
    particle->originalPosition = particle->position;
  } else if (_first) {
    particle->position = derived;
    particle->originalPosition = derived;
  } else {
    Vec3 onLine = derived + _scaledEnd * fraction;
    particle->position = onLine + _perpendicularVector * (_scaledMaxDeviation * PUUtil::randomUnit());
    particle->originalPosition = onLine;
  }
  _first = false;
}

void PULineEmitter::initParticleDirection(PUParticle3D* particle) {
  if (!_autoDirection) {
    PUEmitter::initParticleDirection(particle);
    return;
  }
  float angle = 0.0f;
  generateAngle(angle);
  // With _autoDirection set, initParticlePosition redraws _perpendicularVector for every particle,
  // so each direction starts from that particle's own perpendicular.
  particle->direction = puShapeSpread(_perpendicularVector, angle, _upVector);
  particle->originalDirection = particle->direction;
}

// Sphere surface.

PUSphereSurfaceEmitter* PUSphereSurfaceEmitter::create() { return puShapeCreate<PUSphereSurfaceEmitter>(); }
PUEmitter* PUSphereSurfaceEmitter::clone() { return puShapeClone(this); }

void PUSphereSurfaceEmitter::copyAttributesTo(PUEmitter* emitter) {
  PUEmitter::copyAttributesTo(emitter);
  if (auto* sphere = dynamic_cast<PUSphereSurfaceEmitter*>(emitter)) sphere->_radius = _radius;
}

void PUSphereSurfaceEmitter::initParticlePosition(PUParticle3D* particle) {
  // The random vector is normalized, then each axis is scaled on its own, so an uneven emitter
  // scale stretches the sphere into an ellipsoid.
  _randomVector = puShapeSignedUnits();
  _randomVector.normalize();
  Vec3 local = puShapeScaled(_randomVector, _emitterScale) * _radius;
  particle->position = getDerivedPosition() + puShapeRotate(techniqueOrientation(), local);
  particle->originalPosition = particle->position;
}

void PUSphereSurfaceEmitter::initParticleDirection(PUParticle3D* particle) {
  if (!_autoDirection) {
    PUEmitter::initParticleDirection(particle);
    return;
  }
  float angle = 0.0f;
  generateAngle(angle);
  // The direction starts from the unscaled unit vector kept by initParticlePosition.
  particle->direction = puShapeSpread(_randomVector, angle, _upVector);
  particle->originalDirection = particle->direction;
}

// Translators.

bool KTPUBoxEmitterTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  const PUPropertyAbstractNode* prop = puShapeProperty(node);
  auto* box = prop ? puShapeEmitterOf<KTPUBoxEmitter>(prop) : nullptr;
  // For a non-property node or an emitter of another type this returns false, and
  // translatePartChildren then reports the property as unexpected.
  if (!box) return false;
  PUPropertyReader read(*this, compiler, prop);
  // Each pair of slots maps to one setter, and puPropertyRow's result is returned; a name that
  // matches no pair gives false.
  if (puShapeNameIs(prop, PU_SHAPE_BOX_WIDTH, PU_SHAPE_BOX_EM_WIDTH))
    return puPropertyRow(read, box, &KTPUBoxEmitter::setWidth);
  if (puShapeNameIs(prop, PU_SHAPE_BOX_HEIGHT, PU_SHAPE_BOX_EM_HEIGHT))
    return puPropertyRow(read, box, &KTPUBoxEmitter::setHeight);
  if (puShapeNameIs(prop, PU_SHAPE_BOX_DEPTH, PU_SHAPE_BOX_EM_DEPTH))
    return puPropertyRow(read, box, &KTPUBoxEmitter::setDepth);
  return false;
}

bool PUCircleEmitterTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  const PUPropertyAbstractNode* prop = puShapeProperty(node);
  auto* circle = prop ? puShapeEmitterOf<PUCircleEmitter>(prop) : nullptr;
  if (!circle) return false;
  PUPropertyReader read(*this, compiler, prop);
  if (puShapeNameIs(prop, PU_SHAPE_RADIUS, PU_SHAPE_CIRCLE_EM_RADIUS))
    return puPropertyRow(read, circle, &PUCircleEmitter::setRadius);
  if (puShapeNameIs(prop, PU_SHAPE_STEP, PU_SHAPE_CIRCLE_EM_STEP))
    return puPropertyRow(read, circle, &PUCircleEmitter::setStep);
  if (puShapeNameIs(prop, PU_SHAPE_ANGLE, PU_SHAPE_CIRCLE_EM_ANGLE))
    return puPropertyRow(read, circle, &PUCircleEmitter::setCircleAngle);
  if (puShapeNameIs(prop, PU_SHAPE_EMIT_RANDOM, PU_SHAPE_CIRCLE_EM_RANDOM))
    return puPropertyRow(read, circle, &PUCircleEmitter::setRandom);
  if (puShapeNameIs(prop, PU_SHAPE_NORMAL, PU_SHAPE_CIRCLE_EM_NORMAL))
    return puPropertyRow(read, circle, &PUCircleEmitter::setNormal);
  return false;
}

bool PULineEmitterTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  const PUPropertyAbstractNode* prop = puShapeProperty(node);
  auto* line = prop ? puShapeEmitterOf<PULineEmitter>(prop) : nullptr;
  if (!line) return false;
  PUPropertyReader read(*this, compiler, prop);
  if (puShapeNameIs(prop, PU_SHAPE_END, PU_SHAPE_LINE_EM_END)) return puPropertyRow(read, line, &PULineEmitter::setEnd);
  if (puShapeNameIs(prop, PU_SHAPE_MAX_INCREMENT, PU_SHAPE_LINE_EM_MAX_INCREMENT))
    return puPropertyRow(read, line, &PULineEmitter::setMaxIncrement);
  if (puShapeNameIs(prop, PU_SHAPE_MIN_INCREMENT, PU_SHAPE_LINE_EM_MIN_INCREMENT))
    return puPropertyRow(read, line, &PULineEmitter::setMinIncrement);
  if (puShapeNameIs(prop, PU_SHAPE_MAX_DEVIATION, PU_SHAPE_LINE_EM_MAX_DEVIATION))
    return puPropertyRow(read, line, &PULineEmitter::setMaxDeviation);
  return false;
}

bool PUSphereSurfaceEmitterTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  const PUPropertyAbstractNode* prop = puShapeProperty(node);
  auto* sphere = prop ? puShapeEmitterOf<PUSphereSurfaceEmitter>(prop) : nullptr;
  // The sphere takes one property, its radius, under either slot.
  if (!sphere || !puShapeNameIs(prop, PU_SHAPE_RADIUS, PU_SHAPE_SPHERE_SURFACE_EM_RADIUS)) return false;
  return puPropertyRow(PUPropertyReader(*this, compiler, prop), sphere, &PUSphereSurfaceEmitter::setRadius);
}

}  // namespace kite
