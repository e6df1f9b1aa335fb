/*
 * Drives a progress timer's percentage by linear interpolation over the action's progress t.
 * ProgressTo reads the timer's own percentage at start as its origin, while ProgressFromTo uses
 * both ends it was given. Every update goes through timerOf, so a target that is not a progress
 * timer is never changed and only logs a line on each call.
 */
#include "actions/ActionProgressTimer.h"

#include "foundation/Log.h"
#include "nodes/ProgressTimer.h"

namespace kite {

namespace {
// The target as a progress timer; any other node is left alone with a log line.
ProgressTimer* timerOf(Node* target) {
  if (!target) return nullptr;
  auto* timer = dynamic_cast<ProgressTimer*>(target);
  if (!timer) log("Progress action: the target is not a progress timer");
  return timer;
}
}  // namespace

ProgressTo* ProgressTo::create(float duration, float percent) {
  auto* ret = new ProgressTo();
  ret->initWithDuration(duration, percent);
  return finishCreate(ret);
}

bool ProgressTo::initWithDuration(float duration, float percent) {
  ActionInterval::initWithDuration(duration);
  _to = percent;
  return true;
}

ProgressTo* ProgressTo::clone() const { return ProgressTo::create(_duration, _to); }

// Returns null, since the origin percentage is only known once a target has started.
ProgressTo* ProgressTo::reverse() const { return nullptr; }

void ProgressTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // A target that is not a timer leaves _from at whatever it held before, 0 on a fresh object.
  if (auto* timer = timerOf(target)) _from = timer->getPercentage();
}

void ProgressTo::update(float t) {
  // Example: from 20 to 80 at t = 0.25 sets 20 + 60 * 0.25 = 35.
  if (auto* timer = timerOf(_target)) timer->setPercentage(_from + (_to - _from) * t);
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercentage, float toPercentage) {
  auto* ret = new ProgressFromTo();
  ret->initWithDuration(duration, fromPercentage, toPercentage);
  return finishCreate(ret);
}

bool ProgressFromTo::initWithDuration(float duration, float fromPercentage, float toPercentage) {
  ActionInterval::initWithDuration(duration);
  _from = fromPercentage;
  _to = toPercentage;
  return true;
}

ProgressFromTo* ProgressFromTo::clone() const { return ProgressFromTo::create(_duration, _from, _to); }

// The reverse swaps the ends, so 0 to 100 becomes 100 to 0 over the same duration.
ProgressFromTo* ProgressFromTo::reverse() const { return ProgressFromTo::create(_duration, _to, _from); }

void ProgressFromTo::startWithTarget(Node* target) { ActionInterval::startWithTarget(target); }

void ProgressFromTo::update(float t) {
  if (auto* timer = timerOf(_target)) timer->setPercentage(_from + (_to - _from) * t);
}

}  // namespace kite
