/*
 * Implements the transform, fade and tint interval actions: create builds an object and runs its
 * init, startWithTarget samples the target's current state, and update(t) writes start plus delta
 * times t back to the node. The To variants derive from a sibling (MoveTo from MoveBy, JumpTo from
 * JumpBy, BezierTo from BezierBy, SkewBy from SkewTo, ScaleBy from ScaleTo) and differ mainly in
 * how startWithTarget sets the delta. Move, jump and Bezier actions write through stack, so
 * position changes made by other code between frames carry over instead of being overwritten.
 * FadeIn and FadeOut can hold each other, so a reversed fade returns to the opacity its partner
 * started from.
 */
#include "actions/ActionTransform.h"

#include <cmath>

#include "foundation/Macros.h"
#include "nodes/Node.h"

namespace kite {

namespace {

// Truncates toward zero and keeps the low 8 bits; values beyond the 32-bit
// range, or not numbers, give 0.
uint8_t lowByte(float value) {
  // The negated test also rejects NaN, since every comparison with NaN is false.
  if (!(value > -2147483648.0f && value < 2147483648.0f)) return 0;
  // Examples: 300.7 truncates to 300 and keeps 300 & 255 = 44; -1.5 truncates to -1, whose low
  // byte is 255.
  return static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int32_t>(value)) & 0xFFu);
}

// The stacking rule: moves made by others since the last update carry over.
template <class V>
V stack(V& start, V& previous, const V& current, const V& offset) {
  // start absorbs any outside change: if this action last wrote (10, 0) and the node is now at
  // (15, 0), start moves by (5, 0) before the offset is added.
  start = start + (current - previous);
  V next = start + offset;
  // previous remembers this action's own write, so the next call sees only moves made by others.
  previous = next;
  return next;
}
}  // namespace

// Rotations read and write both skew angles in 2D, or the three angles in 3D;
// a 2D turn of both axes together goes through setRotation.
namespace {
// In 2D the two skew rotations go into x and y, and z is 0.
Vec3 startAngles(Node* target, bool is3D) {
  if (is3D) return target->getRotation3D();
  return Vec3(target->getRotationSkewX(), target->getRotationSkewY(), 0.0f);
}

void applyRotation(Node* target, bool is3D, const Vec3& start, const Vec3& delta, float t) {
  if (is3D) {
    target->setRotation3D(start + delta * t);
  } else if (start.x == start.y && delta.x == delta.y) {
    target->setRotation(start.x + delta.x * t);
  } else {
    target->setRotationSkewX(start.x + delta.x * t);
    target->setRotationSkewY(start.y + delta.y * t);
  }
}
}  // namespace

// RotateTo

RotateTo* RotateTo::create(float duration, float dstAngleX, float dstAngleY) {
  auto* ret = new RotateTo();
  ret->initWithDuration(duration, dstAngleX, dstAngleY);
  return finishCreate(ret);
}

RotateTo* RotateTo::create(float duration, float dstAngle) {
  return create(duration, dstAngle, dstAngle);
}

RotateTo* RotateTo::create(float duration, const Vec3& dstAngle3D) {
  auto* ret = new RotateTo();
  ret->initWithDuration(duration, dstAngle3D);
  return finishCreate(ret);
}

bool RotateTo::initWithDuration(float duration, float dstAngleX, float dstAngleY) {
  ActionInterval::initWithDuration(duration);
  _dstAngle = Vec3(dstAngleX, dstAngleY, 0.0f);
  return true;
}

bool RotateTo::initWithDuration(float duration, const Vec3& dstAngle3D) {
  ActionInterval::initWithDuration(duration);
  _dstAngle = dstAngle3D;
  _is3D = true;
  return true;
}

RotateTo* RotateTo::clone() const {
  return _is3D ? RotateTo::create(_duration, _dstAngle)
               : RotateTo::create(_duration, _dstAngle.x, _dstAngle.y);
}

RotateTo* RotateTo::reverse() const { return nullptr; }

// Reduces the start to (-360, 360), keeping its sign, then moves the difference by one turn when
// it is past ±180. Example: start 350 and dst 10 give diff -340, then +20, a 20-degree turn
// forward instead of 340 back.
void RotateTo::calculateAngles(float& startAngle, float& diffAngle, float dstAngle) {
  startAngle = fmodf(startAngle, startAngle > 0 ? 360.0f : -360.0f);
  diffAngle = dstAngle - startAngle;
  if (diffAngle > 180.0f) diffAngle -= 360.0f;
  if (diffAngle < -180.0f) diffAngle += 360.0f;
}

void RotateTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (!target) return;
  _startAngle = startAngles(target, _is3D);
  // All three axes use the same rule; in 2D, z goes from 0 to 0. The start is the reduced angle,
  // so a node at 730 is first set from 10 + diff * t.
  calculateAngles(_startAngle.x, _diffAngle.x, _dstAngle.x);
  calculateAngles(_startAngle.y, _diffAngle.y, _dstAngle.y);
  calculateAngles(_startAngle.z, _diffAngle.z, _dstAngle.z);
}

void RotateTo::update(float t) {
  if (_target) applyRotation(_target, _is3D, _startAngle, _diffAngle, t);
}

// RotateBy

RotateBy* RotateBy::create(float duration, float deltaAngle) {
  // One angle turns both skew axes; applyRotation uses setRotation when the node's two skew angles
  // are also equal.
  return create(duration, deltaAngle, deltaAngle);
}

RotateBy* RotateBy::create(float duration, float deltaAngleZ_X, float deltaAngleZ_Y) {
  auto* ret = new RotateBy();
  ret->initWithDuration(duration, deltaAngleZ_X, deltaAngleZ_Y);
  return finishCreate(ret);
}

RotateBy* RotateBy::create(float duration, const Vec3& deltaAngle3D) {
  auto* ret = new RotateBy();
  ret->initWithDuration(duration, deltaAngle3D);
  return finishCreate(ret);
}

bool RotateBy::initWithDuration(float duration, float deltaAngle) {
  return initWithDuration(duration, deltaAngle, deltaAngle);
}

bool RotateBy::initWithDuration(float duration, float deltaAngleZ_X, float deltaAngleZ_Y) {
  ActionInterval::initWithDuration(duration);
  _deltaAngle = Vec3(deltaAngleZ_X, deltaAngleZ_Y, 0.0f);
  return true;
}

bool RotateBy::initWithDuration(float duration, const Vec3& deltaAngle3D) {
  ActionInterval::initWithDuration(duration);
  _deltaAngle = deltaAngle3D;
  _is3D = true;
  return true;
}

RotateBy* RotateBy::clone() const {
  return _is3D ? RotateBy::create(_duration, _deltaAngle)
               : RotateBy::create(_duration, _deltaAngle.x, _deltaAngle.y);
}

RotateBy* RotateBy::reverse() const {
  // The reverse negates every angle, so by 90 reverses to by -90.
  return _is3D ? RotateBy::create(_duration, -_deltaAngle)
               : RotateBy::create(_duration, -_deltaAngle.x, -_deltaAngle.y);
}

void RotateBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (!target) return;
  // Only the start is sampled; the delta is fixed at creation, so each run adds the same turn from
  // wherever the node is.
  _startAngle = startAngles(target, _is3D);
}

void RotateBy::update(float t) {
  if (_target) applyRotation(_target, _is3D, _startAngle, _deltaAngle, t);
}

// MoveBy

MoveBy* MoveBy::create(float duration, const Vec2& deltaPosition) {
  return create(duration, Vec3(deltaPosition.x, deltaPosition.y, 0.0f));
}

MoveBy* MoveBy::create(float duration, const Vec3& deltaPosition) {
  auto* ret = new MoveBy();
  ret->initWithDuration(duration, deltaPosition);
  return finishCreate(ret);
}

bool MoveBy::initWithDuration(float duration, const Vec2& deltaPosition) {
  return initWithDuration(duration, Vec3(deltaPosition.x, deltaPosition.y, 0.0f));
}

bool MoveBy::initWithDuration(float duration, const Vec3& deltaPosition) {
  ActionInterval::initWithDuration(duration);
  _positionDelta = deltaPosition;
  return true;
}

MoveBy* MoveBy::clone() const { return MoveBy::create(_duration, _positionDelta); }

MoveBy* MoveBy::reverse() const { return MoveBy::create(_duration, -_positionDelta); }

void MoveBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (!target) return;
  // previous and start begin equal, so the first stack call sees no outside move.
  _previousPosition = _startPosition = target->getPosition3D();
}

void MoveBy::update(float t) {
  if (!_target) return;
  // Example: delta (100, 0) at t = 0.5 with no outside move writes start + (50, 0).
  _target->setPosition3D(
      stack(_startPosition, _previousPosition, _target->getPosition3D(), _positionDelta * t));
}

// MoveTo

MoveTo* MoveTo::create(float duration, const Vec2& position) {
  return create(duration, Vec3(position.x, position.y, 0.0f));
}

MoveTo* MoveTo::create(float duration, const Vec3& position) {
  auto* ret = new MoveTo();
  ret->initWithDuration(duration, position);
  return finishCreate(ret);
}

bool MoveTo::initWithDuration(float duration, const Vec2& position) {
  return initWithDuration(duration, Vec3(position.x, position.y, 0.0f));
}

bool MoveTo::initWithDuration(float duration, const Vec3& position) {
  ActionInterval::initWithDuration(duration);
  _endPosition = position;
  return true;
}

MoveTo* MoveTo::clone() const { return MoveTo::create(_duration, _endPosition); }

MoveTo* MoveTo::reverse() const { return nullptr; }

void MoveTo::startWithTarget(Node* target) {
  // The base sets the start and previous positions; the delta is then replaced by end minus
  // current, so stack carries the node to the end point.
  MoveBy::startWithTarget(target);
  if (!target) return;
  _positionDelta = _endPosition - target->getPosition3D();
}

// SkewTo

SkewTo* SkewTo::create(float t, float sx, float sy) {
  auto* ret = new SkewTo();
  ret->initWithDuration(t, sx, sy);
  return finishCreate(ret);
}

bool SkewTo::initWithDuration(float t, float sx, float sy) {
  ActionInterval::initWithDuration(t);
  _endSkewX = sx;
  _endSkewY = sy;
  return true;
}

SkewTo* SkewTo::clone() const { return SkewTo::create(_duration, _endSkewX, _endSkewY); }

SkewTo* SkewTo::reverse() const { return nullptr; }

namespace {
float shortestDelta(float delta) {
  if (delta > 180.0f) delta -= 360.0f;
  if (delta < -180.0f) delta += 360.0f;
  return delta;
}
}  // namespace

// X is reduced modulo 180 but Y modulo 360; each delta then takes the shorter way round. Example:
// skewX 200 becomes 20, and an end of 350 gives delta 330, corrected to -30.
void SkewTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (!target) return;
  _startSkewX = target->getSkewX();
  _startSkewX = fmodf(_startSkewX, _startSkewX > 0 ? 180.0f : -180.0f);
  _deltaX = shortestDelta(_endSkewX - _startSkewX);
  _startSkewY = target->getSkewY();
  _startSkewY = fmodf(_startSkewY, _startSkewY > 0 ? 360.0f : -360.0f);
  _deltaY = shortestDelta(_endSkewY - _startSkewY);
}

void SkewTo::update(float t) {
  if (!_target) return;
  _target->setSkewX(_startSkewX + _deltaX * t);
  _target->setSkewY(_startSkewY + _deltaY * t);
}

// SkewBy

SkewBy* SkewBy::create(float t, float deltaSkewX, float deltaSkewY) {
  auto* ret = new SkewBy();
  ret->initWithDuration(t, deltaSkewX, deltaSkewY);
  return finishCreate(ret);
}

bool SkewBy::initWithDuration(float t, float deltaSkewX, float deltaSkewY) {
  // The deltas are stored as SkewTo's ends; startWithTarget then replaces what SkewTo derives from
  // them.
  SkewTo::initWithDuration(t, deltaSkewX, deltaSkewY);
  _skewX = deltaSkewX;
  _skewY = deltaSkewY;
  return true;
}

SkewBy* SkewBy::clone() const { return SkewBy::create(_duration, _skewX, _skewY); }

SkewBy* SkewBy::reverse() const { return SkewBy::create(_duration, -_skewX, -_skewY); }

void SkewBy::startWithTarget(Node* target) {
  SkewTo::startWithTarget(target);
  if (!target) return;
  // The given deltas are used as they are, with no wrapping, and the ends are rebuilt from the
  // reduced start: start 30 and delta 400 end at 430.
  _deltaX = _skewX;
  _deltaY = _skewY;
  _endSkewX = _startSkewX + _deltaX;
  _endSkewY = _startSkewY + _deltaY;
}

// JumpBy

JumpBy* JumpBy::create(float duration, const Vec2& position, float height, int jumps) {
  auto* ret = new JumpBy();
  ret->initWithDuration(duration, position, height, jumps);
  return finishCreate(ret);
}

bool JumpBy::initWithDuration(float duration, const Vec2& position, float height, int jumps) {
  ActionInterval::initWithDuration(duration);
  // A negative jump count returns false with the duration already set and the other fields
  // unchanged.
  if (jumps < 0) return false;
  _delta = position;
  _height = height;
  _jumps = jumps;
  return true;
}

JumpBy* JumpBy::clone() const { return JumpBy::create(_duration, _delta, _height, _jumps); }

JumpBy* JumpBy::reverse() const { return JumpBy::create(_duration, -_delta, _height, _jumps); }

void JumpBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (!target) return;
  _previousPos = _startPosition = target->getPosition();
}

void JumpBy::update(float t) {
  if (!_target) return;
  // frac is the progress within the current jump; 4 * frac * (1 - frac) is 0 at each jump's ends
  // and 1 at its middle, so height is the peak. Example: 2 jumps at t = 0.25 give frac 0.5 and a
  // full height lift on top of delta.y * 0.25.
  float frac = fmodf(t * static_cast<float>(_jumps), 1.0f);
  float y = _height * 4 * frac * (1 - frac) + _delta.y * t;
  float x = _delta.x * t;
  _target->setPosition(stack(_startPosition, _previousPos, _target->getPosition(), Vec2(x, y)));
}

// JumpTo

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
  auto* ret = new JumpTo();
  ret->initWithDuration(duration, position, height, jumps);
  return finishCreate(ret);
}

bool JumpTo::initWithDuration(float duration, const Vec2& position, float height, int jumps) {
  ActionInterval::initWithDuration(duration);
  if (jumps < 0) return false;
  _endPosition = position;
  _height = height;
  _jumps = jumps;
  return true;
}

JumpTo* JumpTo::clone() const { return JumpTo::create(_duration, _endPosition, _height, _jumps); }

JumpTo* JumpTo::reverse() const { return nullptr; }

void JumpTo::startWithTarget(Node* target) {
  JumpBy::startWithTarget(target);
  if (!target) return;
  // The delta is the end minus the start JumpBy just sampled.
  _delta = _endPosition - _startPosition;
}

// BezierBy

namespace {
// Cubic Bézier in one coordinate with control values a, b, c, d; update passes a = 0, so the curve
// starts at the action's start point.
float bezierAt(float a, float b, float c, float d, float t) {
  return powf(1 - t, 3) * a + 3 * t * (powf(1 - t, 2)) * b + 3 * powf(t, 2) * (1 - t) * c +
         powf(t, 3) * d;
}
}  // namespace

BezierBy* BezierBy::create(float t, const _ktBezierConfig& c) {
  auto* ret = new BezierBy();
  ret->initWithDuration(t, c);
  return finishCreate(ret);
}

bool BezierBy::initWithDuration(float t, const _ktBezierConfig& c) {
  ActionInterval::initWithDuration(t);
  _config = c;
  return true;
}

BezierBy* BezierBy::clone() const { return BezierBy::create(_duration, _config); }

// The curve is walked backwards from the old end: the new end is -end and the controls are the old
// ones in swapped order, shifted by -end. Example: end (100, 0), cp1 (20, 50), cp2 (80, 50) give
// end (-100, 0), cp1 (-20, 50), cp2 (-80, 50).
BezierBy* BezierBy::reverse() const {
  _ktBezierConfig r;
  r.endPosition = -_config.endPosition;
  r.controlPoint_1 = _config.controlPoint_2 - _config.endPosition;
  r.controlPoint_2 = _config.controlPoint_1 - _config.endPosition;
  return BezierBy::create(_duration, r);
}

void BezierBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (!target) return;
  _previousPosition = _startPosition = target->getPosition();
}

void BezierBy::update(float t) {
  if (!_target) return;
  float x = bezierAt(0, _config.controlPoint_1.x, _config.controlPoint_2.x, _config.endPosition.x, t);
  float y = bezierAt(0, _config.controlPoint_1.y, _config.controlPoint_2.y, _config.endPosition.y, t);
  _target->setPosition(
      stack(_startPosition, _previousPosition, _target->getPosition(), Vec2(x, y)));
}

// BezierTo

BezierTo* BezierTo::create(float t, const _ktBezierConfig& c) {
  auto* ret = new BezierTo();
  ret->initWithDuration(t, c);
  return finishCreate(ret);
}

bool BezierTo::initWithDuration(float t, const _ktBezierConfig& c) {
  ActionInterval::initWithDuration(t);
  _toConfig = c;
  return true;
}

BezierTo* BezierTo::clone() const { return BezierTo::create(_duration, _toConfig); }

BezierTo* BezierTo::reverse() const { return nullptr; }

void BezierTo::startWithTarget(Node* target) {
  BezierBy::startWithTarget(target);
  if (!target) return;
  // Absolute points become offsets from the sampled start, so BezierBy's update works on them
  // unchanged.
  _config.controlPoint_1 = _toConfig.controlPoint_1 - _startPosition;
  _config.controlPoint_2 = _toConfig.controlPoint_2 - _startPosition;
  _config.endPosition = _toConfig.endPosition - _startPosition;
}

// ScaleTo

ScaleTo* ScaleTo::create(float duration, float s) {
  auto* ret = new ScaleTo();
  ret->initWithDuration(duration, s);
  return finishCreate(ret);
}

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
  auto* ret = new ScaleTo();
  ret->initWithDuration(duration, sx, sy);
  return finishCreate(ret);
}

ScaleTo* ScaleTo::create(float duration, float sx, float sy, float sz) {
  auto* ret = new ScaleTo();
  ret->initWithDuration(duration, sx, sy, sz);
  return finishCreate(ret);
}

bool ScaleTo::initWithDuration(float duration, float s) {
  // One factor sets all three axes, while the two-factor form keeps z at 1.
  return initWithDuration(duration, s, s, s);
}

bool ScaleTo::initWithDuration(float duration, float sx, float sy) {
  return initWithDuration(duration, sx, sy, 1.0f);
}

bool ScaleTo::initWithDuration(float duration, float sx, float sy, float sz) {
  ActionInterval::initWithDuration(duration);
  _endScaleX = sx;
  _endScaleY = sy;
  _endScaleZ = sz;
  return true;
}

ScaleTo* ScaleTo::clone() const {
  return ScaleTo::create(_duration, _endScaleX, _endScaleY, _endScaleZ);
}

ScaleTo* ScaleTo::reverse() const { return nullptr; }

void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (!target) return;
  _startScaleX = target->getScaleX();
  _startScaleY = target->getScaleY();
  _startScaleZ = target->getScaleZ();
  _deltaX = _endScaleX - _startScaleX;
  _deltaY = _endScaleY - _startScaleY;
  _deltaZ = _endScaleZ - _startScaleZ;
}

void ScaleTo::update(float t) {
  if (!_target) return;
  _target->setScaleX(_startScaleX + _deltaX * t);
  _target->setScaleY(_startScaleY + _deltaY * t);
  _target->setScaleZ(_startScaleZ + _deltaZ * t);
}

// ScaleBy

ScaleBy* ScaleBy::create(float duration, float s) {
  auto* ret = new ScaleBy();
  ret->initWithDuration(duration, s);
  return finishCreate(ret);
}

ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
  auto* ret = new ScaleBy();
  ret->initWithDuration(duration, sx, sy);
  return finishCreate(ret);
}

ScaleBy* ScaleBy::create(float duration, float sx, float sy, float sz) {
  auto* ret = new ScaleBy();
  ret->initWithDuration(duration, sx, sy, sz);
  return finishCreate(ret);
}

ScaleBy* ScaleBy::clone() const {
  return ScaleBy::create(_duration, _endScaleX, _endScaleY, _endScaleZ);
}

ScaleBy* ScaleBy::reverse() const {
  // The reverse uses reciprocal factors: by 2 reverses to by 0.5.
  return ScaleBy::create(_duration, 1 / _endScaleX, 1 / _endScaleY, 1 / _endScaleZ);
}

void ScaleBy::startWithTarget(Node* target) {
  ScaleTo::startWithTarget(target);
  if (!target) return;
  // For ScaleBy the end fields hold factors, so the delta is start * factor - start. Example:
  // start 2 and factor 1.5 give delta 1, ending at 3.
  _deltaX = _startScaleX * _endScaleX - _startScaleX;
  _deltaY = _startScaleY * _endScaleY - _startScaleY;
  _deltaZ = _startScaleZ * _endScaleZ - _startScaleZ;
}

// Blink

Blink* Blink::create(float duration, int blinks) {
  auto* ret = new Blink();
  ret->initWithDuration(duration, blinks);
  return finishCreate(ret);
}

bool Blink::initWithDuration(float duration, int blinks) {
  ActionInterval::initWithDuration(duration);
  // A negative count returns false with the duration already set and _times unchanged.
  if (blinks < 0) return false;
  _times = blinks;
  return true;
}

Blink* Blink::clone() const { return Blink::create(_duration, _times); }

// A blink looks the same played backwards, so the reverse is a copy.
Blink* Blink::reverse() const { return Blink::create(_duration, _times); }

void Blink::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (!target) return;
  _originalState = target->isVisible();
}

// Restores the visibility sampled at start, so a stop in mid-blink does not leave the node hidden.
void Blink::stop() {
  if (_target) _target->setVisible(_originalState);
  ActionInterval::stop();
}

void Blink::update(float t) {
  // Once done, update leaves visibility alone, so stop's restore is not overwritten.
  if (!_target || isDone()) return;
  if (_times <= 0) {
    // No blinks: hidden for the whole run.
    _target->setVisible(false);
    return;
  }
  // Each blink takes 1/times of the run, hidden in the first half of its slice and shown in the
  // second. Example: 4 blinks at t = 0.3 give slice 0.25 and m = 0.05, below 0.125, so the node is
  // hidden.
  float slice = 1.0f / static_cast<float>(_times);
  float m = fmodf(t, slice);
  _target->setVisible(m > slice / 2);
}

// FadeTo

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
  auto* ret = new FadeTo();
  ret->initWithDuration(duration, opacity);
  return finishCreate(ret);
}

bool FadeTo::initWithDuration(float duration, uint8_t opacity) {
  ActionInterval::initWithDuration(duration);
  _toOpacity = opacity;
  return true;
}

FadeTo* FadeTo::clone() const { return FadeTo::create(_duration, _toOpacity); }

FadeTo* FadeTo::reverse() const { return nullptr; }

void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target) _fromOpacity = target->getOpacity();
}

void FadeTo::update(float t) {
  if (!_target) return;
  // Example: a fade from 200 to 50 at t = 0.5 gives 200 - 150 * 0.5 = 125.
  _target->setOpacity(lowByte(_fromOpacity + (_toOpacity - _fromOpacity) * t));
}

// FadeIn

namespace {
// The partner is retained so that starting the reversed fade can read it.
void holdPartner(FadeTo*& slot, FadeTo* partner) {
  // Holding the same partner again is a no-op; otherwise the new one is retained before the old
  // one is released.
  if (partner == slot) return;
  KT_SAFE_RETAIN(partner);
  KT_SAFE_RELEASE(slot);
  slot = partner;
}
}  // namespace

FadeIn* FadeIn::create(float d) {
  auto* ret = new FadeIn();
  ret->initWithDuration(d, 255);
  return finishCreate(ret);
}

FadeIn::~FadeIn() { KT_SAFE_RELEASE(_reverseAction); }

void FadeIn::setReverseAction(FadeTo* ac) { holdPartner(_reverseAction, ac); }

FadeIn* FadeIn::clone() const { return FadeIn::create(_duration); }

// The new FadeOut keeps this FadeIn, so when it starts it fades to the opacity this FadeIn started
// from instead of to 0.
FadeTo* FadeIn::reverse() const {
  FadeOut* action = FadeOut::create(_duration);
  action->setReverseAction(const_cast<FadeIn*>(this));
  return action;
}

void FadeIn::startWithTarget(Node* target) {
  // The goal is set before FadeTo samples the start; with a partner it is the opacity the partner
  // sampled at its own start, else 255.
  _toOpacity = _reverseAction ? _reverseAction->_fromOpacity : 255;
  FadeTo::startWithTarget(target);
}

// FadeOut

FadeOut* FadeOut::create(float d) {
  auto* ret = new FadeOut();
  ret->initWithDuration(d, 0);
  return finishCreate(ret);
}

FadeOut::~FadeOut() { KT_SAFE_RELEASE(_reverseAction); }

void FadeOut::setReverseAction(FadeTo* ac) { holdPartner(_reverseAction, ac); }

FadeOut* FadeOut::clone() const { return FadeOut::create(_duration); }

FadeTo* FadeOut::reverse() const {
  FadeIn* action = FadeIn::create(_duration);
  action->setReverseAction(const_cast<FadeOut*>(this));
  return action;
}

void FadeOut::startWithTarget(Node* target) {
  // Same rule as FadeIn, with 0 when there is no partner.
  _toOpacity = _reverseAction ? _reverseAction->_fromOpacity : 0;
  FadeTo::startWithTarget(target);
}

// TintTo

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue) {
  auto* ret = new TintTo();
  ret->initWithDuration(duration, red, green, blue);
  return finishCreate(ret);
}

TintTo* TintTo::create(float duration, const Color3B& color) {
  return create(duration, color.r, color.g, color.b);
}

bool TintTo::initWithDuration(float duration, uint8_t red, uint8_t green, uint8_t blue) {
  ActionInterval::initWithDuration(duration);
  _to = Color3B(red, green, blue);
  return true;
}

TintTo* TintTo::clone() const { return TintTo::create(_duration, _to); }

TintTo* TintTo::reverse() const { return nullptr; }

void TintTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (_target) _from = _target->getColor();
}

void TintTo::update(float t) {
  if (!_target) return;
  // Each channel interpolates on its own and lowByte truncates: from 255 to 0 at t = 0.5 gives
  // 127.5, written as 127.
  _target->setColor(Color3B(lowByte(_from.r + (_to.r - _from.r) * t),
                            lowByte(_from.g + (_to.g - _from.g) * t),
                            lowByte(_from.b + (_to.b - _from.b) * t)));
}

// TintBy

TintBy* TintBy::create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
  auto* ret = new TintBy();
  ret->initWithDuration(duration, deltaRed, deltaGreen, deltaBlue);
  return finishCreate(ret);
}

bool TintBy::initWithDuration(float duration, int16_t deltaRed, int16_t deltaGreen,
                              int16_t deltaBlue) {
  ActionInterval::initWithDuration(duration);
  _deltaR = deltaRed;
  _deltaG = deltaGreen;
  _deltaB = deltaBlue;
  return true;
}

TintBy* TintBy::clone() const { return TintBy::create(_duration, _deltaR, _deltaG, _deltaB); }

TintBy* TintBy::reverse() const {
  return TintBy::create(_duration, static_cast<int16_t>(-_deltaR), static_cast<int16_t>(-_deltaG),
                        static_cast<int16_t>(-_deltaB));
}

void TintBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target) {
    const Color3B& color = target->getColor();
    _fromR = color.r;
    _fromG = color.g;
    _fromB = color.b;
  }
}

void TintBy::update(float t) {
  if (!_target) return;
  // The sum is not clamped: a channel at 250 tinted by +10 reaches 260, and lowByte keeps 4.
  _target->setColor(Color3B(lowByte(_fromR + _deltaR * t), lowByte(_fromG + _deltaG * t),
                            lowByte(_fromB + _deltaB * t)));
}

// ActionFloat

ActionFloat* ActionFloat::create(float duration, float from, float to,
                                 ActionFloatCallback callback) {
  auto* ret = new ActionFloat();
  ret->initWithDuration(duration, from, to, std::move(callback));
  return finishCreate(ret);
}

bool ActionFloat::initWithDuration(float duration, float from, float to,
                                   ActionFloatCallback callback) {
  ActionInterval::initWithDuration(duration);
  _from = from;
  _to = to;
  _callback = std::move(callback);
  return true;
}

ActionFloat* ActionFloat::clone() const { return ActionFloat::create(_duration, _from, _to, _callback); }

ActionFloat* ActionFloat::reverse() const {
  return ActionFloat::create(_duration, _to, _from, _callback);
}

void ActionFloat::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // _delta is taken at each start from the stored ends.
  _delta = _to - _from;
}

void ActionFloat::update(float t) {
  // to - delta * (1 - t) is from at t = 0 and to at t = 1: from 10 to 30 at t = 0.25 gives 30 - 20
  // * 0.75 = 15.
  if (_callback) _callback(_to - _delta * (1 - t));
}

}  // namespace kite
