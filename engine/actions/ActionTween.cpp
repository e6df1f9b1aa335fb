/*
 * Tweens one named float from a start to an end value over the action's duration. startWithTarget
 * caches the span, and each update hands the current value and the key to the target, but only
 * when the target implements ActionTweenDelegate.
 */
#include "actions/ActionTween.h"

#include "nodes/Node.h"

namespace kite {

ActionTween* ActionTween::create(float duration, const std::string& key, float from, float to) {
  auto* ret = new ActionTween();
  return finishCreate(ret, ret->initWithDuration(duration, key, from, to));
}

bool ActionTween::initWithDuration(float duration, const std::string& key, float from, float to) {
  ActionInterval::initWithDuration(duration);
  _key = key;
  _from = from;
  _to = to;
  return true;
}

ActionTween* ActionTween::clone() const { return ActionTween::create(_duration, _key, _from, _to); }

ActionTween* ActionTween::reverse() const {
  return ActionTween::create(_duration, _key, _to, _from);
}

void ActionTween::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  _delta = _to - _from;
}

void ActionTween::update(float t) {
  if (auto* delegate = dynamic_cast<ActionTweenDelegate*>(_target)) {
    std::string key = _key;
    // The value is worked back from the end, so t=0 gives _from and t=1 gives exactly _to. For
    // example, 10 to 30 at t=0.25 gives 30-20*0.75=15.
    delegate->updateTweenAction(_to - _delta * (1 - t), key);
  }
}

}  // namespace kite
