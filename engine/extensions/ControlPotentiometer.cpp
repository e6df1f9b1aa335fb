/*
 * A rotary knob built from a track sprite, a progress timer that fills with the value, and a thumb
 * sprite rotated with it, stacked in that order. The value is clamped to [minimum, maximum], and a
 * full turn of the thumb spans the whole range. setValue updates both images and broadcasts
 * VALUE_CHANGED on every call. A drag turns the angle swept about the progress timer's position
 * since the last touch point into a change of value, so the knob follows the finger's rotation,
 * not its absolute direction. Only the progress timer and thumb are held in retained fields; the
 * track is kept as a child.
 */
#include "extensions/ControlPotentiometer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "foundation/Log.h"
#include "foundation/Touch.h"
#include "nodes/ProgressTimer.h"
#include "nodes/Sprite.h"

namespace kite::extension {

ControlPotentiometer* ControlPotentiometer::create(const std::string& backgroundFile,
                                                   const std::string& progressFile,
                                                   const std::string& thumbFile) {
  // The progress sprite is made first because it has to be wrapped in a ProgressTimer; any file
  // that fails to load leaves a null that init refuses.
  Sprite* progress = Sprite::create(progressFile);
  auto* knob = new (std::nothrow) ControlPotentiometer();
  return autoreleasedIfInited(
      knob, knob && knob->initWithTrackSprite_ProgressTimer_ThumbSprite(
                        Sprite::create(backgroundFile), progress ? ProgressTimer::create(progress) : nullptr,
                        Sprite::create(thumbFile)));
}

ControlPotentiometer::ControlPotentiometer() = default;

ControlPotentiometer::~ControlPotentiometer() {
  KT_SAFE_RELEASE(_thumbSprite);
  KT_SAFE_RELEASE(_progressTimer);
}

bool ControlPotentiometer::initWithTrackSprite_ProgressTimer_ThumbSprite(Sprite* trackSprite,
                                                                         ProgressTimer* progressTimer,
                                                                         Sprite* thumbSprite) {
  if (!trackSprite || !progressTimer || !thumbSprite) {
    log("ControlPotentiometer: a sprite is missing");
    return false;
  }
  if (!Control::init()) return false;
  setProgressTimer(progressTimer);
  setThumbSprite(thumbSprite);
  // The thumb is centred on the progress timer, the same centre the hit test and the drags measure
  // from; it is drawn above the progress, which is above the track.
  thumbSprite->setPosition(progressTimer->getPosition());
  addChild(thumbSprite, 2);
  addChild(progressTimer, 1);
  addChild(trackSprite);
  setContentSize(trackSprite->getContentSize());
  _minimumValue = 0;
  _maximumValue = 1;
  // Starts at the minimum, which also sets both images and broadcasts once.
  setValue(_minimumValue);
  return true;
}

void ControlPotentiometer::setThumbSprite(Sprite* sprite) { replaceRetained(_thumbSprite, sprite); }
void ControlPotentiometer::setProgressTimer(ProgressTimer* timer) { replaceRetained(_progressTimer, timer); }

void ControlPotentiometer::setEnabled(bool enabled) {
  Control::setEnabled(enabled);
  if (_thumbSprite) _thumbSprite->setOpacity(enabled ? 255 : 128);
}

void ControlPotentiometer::setValue(float value) {
  if (value < _minimumValue) value = _minimumValue;
  if (value > _maximumValue) value = _maximumValue;
  _value = value;
  // The setters keep the maximum above the minimum, so the span is positive; e.g. range 0..1 with
  // value 0.25 shows 25 on the progress timer and turns the thumb 90 degrees.
  const float percent = (_value - _minimumValue) / (_maximumValue - _minimumValue);
  // A potentiometer from new, or one whose parts were set to nil, has none.
  if (_progressTimer) _progressTimer->setPercentage(percent * 100.0f);
  if (_thumbSprite) _thumbSprite->setRotation(percent * 360.0f);
  // Sent even when the clamped value did not change.
  sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

void ControlPotentiometer::setMinimumValue(float minimumValue) {
  _minimumValue = minimumValue;
  // Keeps the span positive: a minimum of 5 with maximum 1 moves the maximum to 6; the value then
  // goes to the maximum.
  if (_minimumValue >= _maximumValue) _maximumValue = _minimumValue + 1.0f;
  setValue(_maximumValue);
}

void ControlPotentiometer::setMaximumValue(float maximumValue) {
  _maximumValue = maximumValue;
  // Mirrors setMinimumValue: the minimum drops to one below the maximum when needed, and the value
  // goes to the minimum.
  if (_maximumValue <= _minimumValue) _minimumValue = _maximumValue - 1.0f;
  setValue(_minimumValue);
}

bool ControlPotentiometer::isTouchInside(Touch* touch) {
  if (!hasTouch(touch, "isTouchInside") || !_progressTimer) return false;
  const Vec2 location = getTouchLocation(touch);
  const Size size = getContentSize();
  // A hit lies within a circle about the progress timer whose radius is half the shorter side of
  // the content size; e.g. 100 by 80 gives 40.
  return distanceBetweenPointAndPoint(_progressTimer->getPosition(), location) <
         std::min(size.width, size.height) / 2;
}

bool ControlPotentiometer::onTouchBegan(Touch* touch, Event* /*event*/) {
  if (!isTouchInside(touch) || !isEnabled() || !isVisible()) return false;
  // Stored as the reference point for the first move's swept angle.
  _previousLocation = getTouchLocation(touch);
  potentiometerBegan(_previousLocation);
  return true;
}

void ControlPotentiometer::onTouchMoved(Touch* touch, Event* /*event*/) {
  potentiometerMoved(getTouchLocation(touch));
}

void ControlPotentiometer::onTouchEnded(Touch* touch, Event* /*event*/) {
  potentiometerEnded(getTouchLocation(touch));
}

void ControlPotentiometer::onTouchCancelled(Touch* touch, Event* /*event*/) {
  // A cancelled drag ends like a released one, and the value reached is kept.
  potentiometerEnded(getTouchLocation(touch));
}

float ControlPotentiometer::distanceBetweenPointAndPoint(Vec2 point1, Vec2 point2) {
  const float dx = point1.x - point2.x;
  const float dy = point1.y - point2.y;
  return std::sqrt(dx * dx + dy * dy);
}

float ControlPotentiometer::angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(
    Vec2 beginLineA, Vec2 endLineA, Vec2 beginLineB, Vec2 endLineB) {
  const float ax = endLineA.x - beginLineA.x;
  const float ay = endLineA.y - beginLineA.y;
  const float bx = endLineB.x - beginLineB.x;
  const float by = endLineB.y - beginLineB.y;
  // Measured from the positive y axis towards the positive x axis.
  const float angleA = std::atan2(ax, ay);
  const float angleB = std::atan2(bx, by);
  // The difference can lie anywhere in -360..360, and the caller folds it; positive means line A
  // is clockwise from line B.
  return (angleA - angleB) * 180.0f / static_cast<float>(M_PI);
}

void ControlPotentiometer::potentiometerBegan(Vec2 /*location*/) {
  setSelected(true);
  // The thumb stays grey while held and turns white again when the drag ends.
  if (_thumbSprite) _thumbSprite->setColor(Color3B::GRAY);
}

void ControlPotentiometer::potentiometerMoved(Vec2 location) {
  if (!_progressTimer) return;
  const Vec2 centre = _progressTimer->getPosition();
  float angle =
      angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(centre, location, centre, _previousLocation);
  // Folds the result across the atan2 seam: moving from 170 to -170 degrees gives -340, corrected
  // to +20, a short clockwise step rather than most of a turn backwards.
  if (angle > 180)
    angle -= 360;
  else if (angle < -180)
    angle += 360;
  // A clockwise sweep raises the value: with range 0..1, a quarter turn adds 0.25, and setValue
  // then clamps it.
  setValue(_value + angle / 360.0f * (_maximumValue - _minimumValue));
  // Updated on every move, so each step measures only the latest arc.
  _previousLocation = location;
}

void ControlPotentiometer::potentiometerEnded(Vec2 /*location*/) {
  if (_thumbSprite) _thumbSprite->setColor(Color3B::WHITE);
  setSelected(false);
}

}  // namespace kite::extension
