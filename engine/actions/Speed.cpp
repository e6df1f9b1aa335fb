/*
 * Wraps an interval action and scales its time. Each step forwards dt times the speed to the inner
 * action, which also receives the start and stop calls. The wrapper is done when the inner action
 * is done, or when there is none. The inner action is retained until it is replaced or the wrapper
 * is destroyed.
 */
#include "actions/Speed.h"

#include "actions/ActionInterval.h"
#include "foundation/Log.h"
#include "foundation/Macros.h"

namespace kite {

Speed* Speed::create(ActionInterval* action, float speed) {
  if (!action) {
    log("Speed::create: the inner action is null");
    return nullptr;
  }
  auto* ret = new Speed();
  return finishCreate(ret, ret->initWithAction(action, speed));
}

Speed::~Speed() { KT_SAFE_RELEASE(_innerAction); }

bool Speed::initWithAction(ActionInterval* action, float speed) {
  if (!action) {
    log("Speed::initWithAction: the inner action is null");
    return false;
  }
  if (refusesInnerAction(this, action, "Speed")) return false;
  action->retain();
  KT_SAFE_RELEASE(_innerAction);
  _innerAction = action;
  _speed = speed;
  return true;
}

void Speed::setInnerAction(ActionInterval* action) {
  // Setting the current action again does nothing, so it is never released before being retained.
  if (_innerAction == action || refusesInnerAction(this, action, "Speed")) return;
  KT_SAFE_RELEASE(_innerAction);
  _innerAction = action;
  KT_SAFE_RETAIN(_innerAction);
}

Speed* Speed::clone() const {
  return _innerAction ? Speed::create(_innerAction->clone(), _speed) : nullptr;
}

Speed* Speed::reverse() const {
  return _innerAction ? Speed::create(_innerAction->reverse(), _speed) : nullptr;
}

bool Speed::isDone() const { return !_innerAction || _innerAction->isDone(); }

void Speed::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  if (_innerAction) _innerAction->startWithTarget(target);
}

void Speed::stop() {
  if (_innerAction) _innerAction->stop();
  Action::stop();
}

void Speed::step(float dt) {
  // Speed 2 on a 1/60 s frame advances the inner action by 1/30 s, and speed 0 freezes it.
  if (_innerAction) _innerAction->step(dt * _speed);
}

}  // namespace kite
