/*
 * Implements timed actions and the composites that drive other actions. ActionInterval::step turns
 * elapsed time into a progress t clamped to 0..1 and hands it to update; composites map that t
 * onto inner actions, splitting it for Sequence, sharing it for Spawn, wrapping it for Repeat and
 * inverting it for ReverseTime. Composites retain their inner actions, and the init paths that
 * accept an existing action first call refusesInnerAction, which walks everything the candidate
 * drives so that no action ends up containing itself. Factories that take an action log and return
 * null when it is null.
 */
#include "actions/ActionInterval.h"

#include <cfloat>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "actions/ActionEase.h"
#include "actions/ActionInstant.h"
#include "actions/Speed.h"
#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "nodes/Node.h"

namespace kite {

// Containment of actions

namespace {

// Distinct actions one containment walk visits at most.
constexpr size_t kMaxWalk = size_t{1} << 18;

// Appends the actions that action drives directly.
void pushDriven(Action* action, std::vector<Action*>* out) {
  // Skips null slots so only real actions are queued.
  auto add = [out](Action* driven) {
    if (driven) out->push_back(driven);
  };
  // Each action matches at most one branch; any other type counts as driving nothing, so the walk
  // stops along that branch.
  if (auto* ease = dynamic_cast<ActionEase*>(action)) {
    add(ease->getInnerAction());
  } else if (auto* seq = dynamic_cast<Sequence*>(action)) {
    add(seq->getFirstAction());
    add(seq->getSecondAction());
  } else if (auto* spawn = dynamic_cast<Spawn*>(action)) {
    add(spawn->getFirstAction());
    add(spawn->getSecondAction());
  } else if (auto* repeat = dynamic_cast<Repeat*>(action)) {
    add(repeat->getInnerAction());
  } else if (auto* forever = dynamic_cast<RepeatForever*>(action)) {
    add(forever->getInnerAction());
  } else if (auto* reversed = dynamic_cast<ReverseTime*>(action)) {
    add(reversed->getInnerAction());
  } else if (auto* targeted = dynamic_cast<TargetedAction*>(action)) {
    add(targeted->getInnerAction());
  } else if (auto* speed = dynamic_cast<Speed*>(action)) {
    add(speed->getInnerAction());
  }
}

}  // namespace

// Depth-first walk from inner over everything it drives, using an explicit stack instead of
// recursion; e.g. for Sequence(a, Repeat(b)) it visits the Sequence, then Repeat, then b, then a,
// and reaching holder anywhere refuses.
bool refusesInnerAction(const Action* holder, Action* inner, const char* name) {
  std::vector<Action*> pending{inner};
  std::unordered_set<const Action*> seen;
  while (!pending.empty()) {
    Action* action = pending.back();
    pending.pop_back();
    if (!action) continue;
    if (action == holder) {
      log("%s: refused an inner action that is or contains the action itself", name);
      return true;
    }
    // Shared sub-actions and loops that do not pass through holder are visited only once, which
    // keeps the walk finite.
    if (!seen.insert(action).second) continue;
    // Caps the distinct actions at kMaxWalk (2^18 = 262144); a larger tree is refused rather than
    // walked further.
    if (seen.size() > kMaxWalk) {
      log("%s: refused an inner action of over %zu actions", name, kMaxWalk);
      return true;
    }
    pushDriven(action, &pending);
  }
  return false;
}

// ActionInterval

bool ActionInterval::initWithDuration(float d) {
  // Zero becomes FLT_EPSILON so step never divides by zero; e.g. a zero-length DelayTime reaches t
  // = 1 on its second step with any positive dt.
  _duration = d == 0.0f ? FLT_EPSILON : d;
  _elapsed = 0.0f;
  _firstTick = true;
  return true;
}

bool ActionInterval::isDone() const { return _elapsed >= _duration; }

void ActionInterval::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  _elapsed = 0.0f;
  _firstTick = true;
}

// The first tick after a start ignores dt and updates at t = 0, so every interval action shows its
// start state before time moves; later ticks add dt. E.g. duration 2 with ticks of 0.5 gives t =
// 0, 0.25, 0.5, 0.75, 1.
void ActionInterval::step(float dt) {
  if (_firstTick) {
    _firstTick = false;
    _elapsed = 0.0f;
  } else {
    _elapsed += dt;
  }
  // The divisor is floored at FLT_EPSILON; a NaN t counts as finished, and values outside 0..1 are
  // clamped.
  float t = _elapsed / (_duration > FLT_EPSILON ? _duration : FLT_EPSILON);
  if (t >= 1.0f || std::isnan(t)) {
    t = 1.0f;
  } else if (t <= 0.0f) {
    t = 0.0f;
  }
  update(t);
}

// ExtraAction

ExtraAction* ExtraAction::create() {
  auto* ret = new ExtraAction();
  ret->autorelease();
  return ret;
}

ExtraAction* ExtraAction::clone() const { return ExtraAction::create(); }

ExtraAction* ExtraAction::reverse() const { return ExtraAction::create(); }

// Both update and step do nothing, so padding a pair with this action adds no effect.
void ExtraAction::update(float /*t*/) {}

void ExtraAction::step(float /*dt*/) {}

// Pairs of a list, folded from the left: a, b, c becomes ((a, b), c); a
// single action is padded with an extra action.
namespace {
// Reads actions until a null pointer, so the caller's list must end with one; only the first
// action is checked here, the rest by createWithTwoActions.
template <class Pair>
Pair* foldVariableList(FiniteTimeAction* first, va_list args) {
  if (!first) {
    log("%s: the first action is null", Pair::kName);
    return nullptr;
  }
  FiniteTimeAction* prev = first;
  bool oneAction = true;
  while (FiniteTimeAction* next = va_arg(args, FiniteTimeAction*)) {
    oneAction = false;
    prev = Pair::createWithTwoActions(prev, next);
  }
  if (oneAction) return Pair::createWithTwoActions(first, ExtraAction::create());
  // After the loop ran, prev was last set by Pair::createWithTwoActions, so it really is a Pair.
  return static_cast<Pair*>(prev);
}

// Same folding for a Vector; an empty vector is logged and gives null, and a null element makes
// createWithTwoActions return null, which then makes every later pair null too.
template <class Pair>
Pair* foldVector(const Vector<FiniteTimeAction*>& actions) {
  ssize_t count = actions.size();
  if (count == 0) {
    log("%s: the list of actions is empty", Pair::kName);
    return nullptr;
  }
  if (count == 1) return Pair::createWithTwoActions(actions.at(0), ExtraAction::create());
  FiniteTimeAction* prev = actions.at(0);
  for (ssize_t i = 1; i < count; ++i) prev = Pair::createWithTwoActions(prev, actions.at(i));
  return static_cast<Pair*>(prev);
}
}  // namespace

// Sequence

Sequence* Sequence::create(FiniteTimeAction* action1, ...) {
  va_list args;
  va_start(args, action1);
  Sequence* ret = createWithVariableList(action1, args);
  va_end(args);
  return ret;
}

Sequence* Sequence::createWithVariableList(FiniteTimeAction* action1, va_list args) {
  return foldVariableList<Sequence>(action1, args);
}

Sequence* Sequence::create(const Vector<FiniteTimeAction*>& arrayOfActions) {
  return foldVector<Sequence>(arrayOfActions);
}

// Skips refusesInnerAction: the new Sequence exists only here, so neither given action can already
// contain it.
Sequence* Sequence::createWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo) {
  if (!actionOne || !actionTwo) {
    log("Sequence: an action is null");
    return nullptr;
  }
  auto* ret = new Sequence();
  ret->adoptTwoActions(actionOne, actionTwo);
  ret->autorelease();
  return ret;
}

bool Sequence::initWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo) {
  if (!actionOne || !actionTwo) {
    log("Sequence: an action is null");
    return false;
  }
  // This runs on an existing object, which either action might already contain, so both are walked
  // before adopting them.
  if (refusesInnerAction(this, actionOne, kName) || refusesInnerAction(this, actionTwo, kName)) return false;
  adoptTwoActions(actionOne, actionTwo);
  return true;
}

void Sequence::adoptTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo) {
  // The duration is the sum, e.g. 1 s then 3 s gives 4 s.
  ActionInterval::initWithDuration(actionOne->getDuration() + actionTwo->getDuration());
  // Retaining the new pair before releasing the old keeps alive an action that appears in both.
  actionOne->retain();
  actionTwo->retain();
  KT_SAFE_RELEASE(_actions[0]);
  KT_SAFE_RELEASE(_actions[1]);
  _actions[0] = actionOne;
  _actions[1] = actionTwo;
}

Sequence::~Sequence() {
  KT_SAFE_RELEASE(_actions[0]);
  KT_SAFE_RELEASE(_actions[1]);
}

// Copies each part; if either copy is null the whole clone is null.
Sequence* Sequence::clone() const {
  if (!_actions[0] || !_actions[1]) return nullptr;
  FiniteTimeAction* one = _actions[0]->clone();
  FiniteTimeAction* two = _actions[1]->clone();
  return one && two ? createWithTwoActions(one, two) : nullptr;
}

// Reverses each part and swaps their order, so Sequence(a, b) becomes a Sequence of b reversed
// then a reversed.
Sequence* Sequence::reverse() const {
  if (!_actions[0] || !_actions[1]) return nullptr;
  FiniteTimeAction* two = _actions[1]->reverse();
  FiniteTimeAction* one = _actions[0]->reverse();
  return one && two ? createWithTwoActions(two, one) : nullptr;
}

void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Fraction of the total where the second part begins; e.g. durations 1 and 3 give 0.25.
  _split = _actions[0] ? _actions[0]->getDuration() / _duration : 0.0f;
  // -1 means no part has run yet since this start.
  _last = -1;
}

void Sequence::stop() {
  // Stops only the part that ran last; update already stopped the other when it moved on.
  if (_last != -1 && _actions[_last]) _actions[_last]->stop();
  ActionInterval::stop();
}

// E.g. with _split 0.25, t = 0.1 plays the first part at 0.4, and t = 0.5 finishes the first part
// at 1, then plays the second at (0.5 - 0.25) / 0.75 = 1/3.
void Sequence::update(float t) {
  if (!_actions[0] || !_actions[1]) return;
  int found;
  float newT;
  if (t < _split) {
    found = 0;
    newT = _split != 0.0f ? t / _split : 1.0f;
    if (_last == 1) {
      // Running backwards: undo the second part.
      _actions[1]->update(0.0f);
      _actions[1]->stop();
    }
  } else {
    found = 1;
    // A _split of 1 means the second part has no length, so it goes straight to its end.
    newT = _split == 1.0f ? 1.0f : (t - _split) / (1.0f - _split);
    if (_last == -1) {
      // The first part was skipped entirely: play it whole.
      _actions[0]->startWithTarget(_target);
      _actions[0]->update(1.0f);
      _actions[0]->stop();
    } else if (_last == 0) {
      _actions[0]->update(1.0f);
      _actions[0]->stop();
    }
  }
  // Once the current part reports done, further ticks in the same part leave it alone.
  if (found == _last && _actions[found]->isDone()) return;
  // A part is started only on entry, so switching back restarts it from its beginning.
  if (found != _last) _actions[found]->startWithTarget(_target);
  _actions[found]->update(newT);
  _last = found;
}

// Spawn

Spawn* Spawn::create(FiniteTimeAction* action1, ...) {
  va_list args;
  va_start(args, action1);
  Spawn* ret = createWithVariableList(action1, args);
  va_end(args);
  return ret;
}

Spawn* Spawn::createWithVariableList(FiniteTimeAction* action1, va_list args) {
  return foldVariableList<Spawn>(action1, args);
}

Spawn* Spawn::create(const Vector<FiniteTimeAction*>& arrayOfActions) {
  return foldVector<Spawn>(arrayOfActions);
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2) {
  if (!action1 || !action2) {
    log("Spawn: an action is null");
    return nullptr;
  }
  auto* ret = new Spawn();
  ret->adoptTwoActions(action1, action2);
  ret->autorelease();
  return ret;
}

bool Spawn::initWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2) {
  if (!action1 || !action2) {
    log("Spawn: an action is null");
    return false;
  }
  if (refusesInnerAction(this, action1, kName) || refusesInnerAction(this, action2, kName)) return false;
  adoptTwoActions(action1, action2);
  return true;
}

void Spawn::adoptTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2) {
  float d1 = action1->getDuration();
  float d2 = action2->getDuration();
  ActionInterval::initWithDuration(d1 > d2 ? d1 : d2);
  FiniteTimeAction* one = action1;
  FiniteTimeAction* two = action2;
  // The shorter action is padded with a DelayTime so both span the same time; e.g. 2 s and 5 s
  // make the first Sequence(a, DelayTime(3)) and the spawn 5 s long.
  if (d1 > d2) {
    two = Sequence::createWithTwoActions(action2, DelayTime::create(d1 - d2));
  } else if (d1 < d2) {
    one = Sequence::createWithTwoActions(action1, DelayTime::create(d2 - d1));
  }
  one->retain();
  two->retain();
  KT_SAFE_RELEASE(_one);
  KT_SAFE_RELEASE(_two);
  _one = one;
  _two = two;
}

Spawn::~Spawn() {
  KT_SAFE_RELEASE(_one);
  KT_SAFE_RELEASE(_two);
}

Spawn* Spawn::clone() const {
  if (!_one || !_two) return nullptr;
  FiniteTimeAction* one = _one->clone();
  FiniteTimeAction* two = _two->clone();
  return one && two ? createWithTwoActions(one, two) : nullptr;
}

Spawn* Spawn::reverse() const {
  if (!_one || !_two) return nullptr;
  FiniteTimeAction* one = _one->reverse();
  FiniteTimeAction* two = _two->reverse();
  return one && two ? createWithTwoActions(one, two) : nullptr;
}

void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (_one) _one->startWithTarget(target);
  if (_two) _two->startWithTarget(target);
}

void Spawn::stop() {
  if (_one) _one->stop();
  if (_two) _two->stop();
  ActionInterval::stop();
}

// Both stored actions get the same t; the padding gives them equal durations, so t means the same
// moment in each.
void Spawn::update(float t) {
  if (_one) _one->update(t);
  if (_two) _two->update(t);
}

// Repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
  if (!action) {
    log("Repeat: the inner action is null");
    return nullptr;
  }
  auto* ret = new Repeat();
  return finishCreate(ret, ret->initWithAction(action, times));
}

bool Repeat::initWithAction(FiniteTimeAction* action, unsigned int times) {
  if (!action) {
    log("Repeat: the inner action is null");
    return false;
  }
  if (refusesInnerAction(this, action, "Repeat")) return false;
  // The duration is the inner duration times times; e.g. 2 s three times is 6 s, and times of 0
  // gives zero, stored as FLT_EPSILON.
  ActionInterval::initWithDuration(action->getDuration() * static_cast<float>(times));
  _times = times;
  action->retain();
  KT_SAFE_RELEASE(_innerAction);
  _innerAction = action;
  // Marks instant inner actions so update does not run them again after the counting loop.
  _actionInstant = dynamic_cast<ActionInstant*>(action) != nullptr;
  _total = 0;
  return true;
}

Repeat::~Repeat() { KT_SAFE_RELEASE(_innerAction); }

void Repeat::setInnerAction(FiniteTimeAction* action) {
  // Returns quietly when refused, keeping the current inner action.
  if (_innerAction == action || refusesInnerAction(this, action, "Repeat")) return;
  KT_SAFE_RETAIN(action);
  KT_SAFE_RELEASE(_innerAction);
  _innerAction = action;
}

Repeat* Repeat::clone() const {
  FiniteTimeAction* inner = _innerAction ? _innerAction->clone() : nullptr;
  return inner ? Repeat::create(inner, _times) : nullptr;
}

Repeat* Repeat::reverse() const {
  FiniteTimeAction* inner = _innerAction ? _innerAction->reverse() : nullptr;
  return inner ? Repeat::create(inner, _times) : nullptr;
}

// Done only once the count reaches times; with times of 0 this holds from the start.
bool Repeat::isDone() const { return _total == _times; }

void Repeat::startWithTarget(Node* target) {
  _total = 0;
  // Progress at which the first repetition ends; e.g. 2 s inside 6 s gives 1/3.
  _nextDt = _innerAction ? _innerAction->getDuration() / _duration : 0.0f;
  ActionInterval::startWithTarget(target);
  if (_innerAction) _innerAction->startWithTarget(target);
}

void Repeat::stop() {
  if (_innerAction) _innerAction->stop();
  ActionInterval::stop();
}

void Repeat::update(float t) {
  if (!_innerAction) return;
  float r = _innerAction->getDuration() / _duration;
  if (t < _nextDt) {
    _innerAction->update(fmodf(t * static_cast<float>(_times), 1.0f));
    return;
  }
  // One large step can cross several boundaries; each crossed repetition is finished at 1, stopped
  // and restarted before the next.
  while (t > _nextDt && _total < _times) {
    _innerAction->update(1.0f);
    ++_total;
    _innerAction->stop();
    _innerAction->startWithTarget(_target);
    _nextDt = r * static_cast<float>(_total + 1);
  }
  // The loop needs t strictly past _nextDt, so when t stops at 1 exactly on the last boundary the
  // final repetition is counted here.
  if (t >= 1.0f && _total < _times) ++_total;
  if (_actionInstant) return;
  if (_total == _times) {
    _innerAction->update(1.0f);
    _innerAction->stop();
  } else {
    // A repetition of no length has no local time: it is at its end.
    _innerAction->update(r > 0.0f ? (t - (_nextDt - r)) / r : 1.0f);
  }
}

// RepeatForever

RepeatForever* RepeatForever::create(ActionInterval* action) {
  if (!action) {
    log("RepeatForever: the inner action is null");
    return nullptr;
  }
  auto* ret = new RepeatForever();
  return finishCreate(ret, ret->initWithAction(action));
}

bool RepeatForever::initWithAction(ActionInterval* action) {
  if (!action) {
    log("RepeatForever: the inner action is null");
    return false;
  }
  if (refusesInnerAction(this, action, "RepeatForever")) return false;
  action->retain();
  KT_SAFE_RELEASE(_innerAction);
  _innerAction = action;
  return true;
}

RepeatForever::~RepeatForever() { KT_SAFE_RELEASE(_innerAction); }

void RepeatForever::setInnerAction(ActionInterval* action) {
  if (_innerAction == action || refusesInnerAction(this, action, "RepeatForever")) return;
  KT_SAFE_RELEASE(_innerAction);
  _innerAction = action;
  KT_SAFE_RETAIN(_innerAction);
}

RepeatForever* RepeatForever::clone() const {
  ActionInterval* inner = _innerAction ? _innerAction->clone() : nullptr;
  return inner ? RepeatForever::create(inner) : nullptr;
}

RepeatForever* RepeatForever::reverse() const {
  ActionInterval* inner = _innerAction ? _innerAction->reverse() : nullptr;
  return inner ? RepeatForever::create(inner) : nullptr;
}

// Never reports done, so the action runs until it is stopped.
bool RepeatForever::isDone() const { return false; }

void RepeatForever::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (_innerAction) _innerAction->startWithTarget(target);
}

// When the inner action finishes it is restarted and carried forward by its overshoot; e.g. a 1 s
// inner at elapsed 1.3 restarts and steps 0.3.
void RepeatForever::step(float dt) {
  if (!_innerAction) return;
  _innerAction->step(dt);
  if (_innerAction->isDone()) {
    float inner = _innerAction->getDuration();
    float diff = _innerAction->getElapsed() - inner;
    // An overshoot longer than one run is reduced modulo the inner duration, e.g. 2.5 with 1 s
    // becomes 0.5; the skipped runs are not replayed.
    if (diff > inner) diff = fmodf(diff, inner);
    _innerAction->startWithTarget(_target);
    // The zero step is used up by the restart's first tick, which ignores dt for actions using
    // ActionInterval::step; the overshoot then goes into the next step.
    _innerAction->step(0.0f);
    _innerAction->step(diff);
  }
}

// DelayTime

DelayTime* DelayTime::create(float d) {
  auto* ret = new DelayTime();
  ret->initWithDuration(d);
  ret->autorelease();
  return ret;
}

DelayTime* DelayTime::clone() const { return DelayTime::create(_duration); }

DelayTime* DelayTime::reverse() const { return DelayTime::create(_duration); }

// Only takes up time, which is how Spawn pads the shorter action.
void DelayTime::update(float /*t*/) {}

// ReverseTime

ReverseTime* ReverseTime::create(FiniteTimeAction* action) {
  // Works on a clone rather than the action passed in; a missing or failed clone is logged and
  // gives null.
  FiniteTimeAction* copy = action ? action->clone() : nullptr;
  if (!copy) {
    log("ReverseTime: the action is null or cannot be copied");
    return nullptr;
  }
  auto* ret = new ReverseTime();
  return finishCreate(ret, ret->initWithAction(copy));
}

bool ReverseTime::initWithAction(FiniteTimeAction* action) {
  if (!action) {
    log("ReverseTime: the action is null");
    return false;
  }
  if (refusesInnerAction(this, action, "ReverseTime")) return false;
  ActionInterval::initWithDuration(action->getDuration());
  action->retain();
  KT_SAFE_RELEASE(_other);
  _other = action;
  return true;
}

ReverseTime::~ReverseTime() { KT_SAFE_RELEASE(_other); }

// create clones _other again, so the copy holds its own inner action.
ReverseTime* ReverseTime::clone() const { return _other ? ReverseTime::create(_other) : nullptr; }

ActionInterval* ReverseTime::reverse() const {
  FiniteTimeAction* forward = _other ? _other->clone() : nullptr;
  if (!forward) return nullptr;
  if (auto* interval = dynamic_cast<ActionInterval*>(forward)) return interval;
  // An instant forward action is handed back as a one-action sequence.
  return Sequence::createWithTwoActions(forward, ExtraAction::create());
}

void ReverseTime::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (_other) _other->startWithTarget(target);
}

void ReverseTime::stop() {
  if (_other) _other->stop();
  ActionInterval::stop();
}

// t = 0 shows the inner action's end and t = 1 its start; e.g. t = 0.25 plays it at 0.75.
void ReverseTime::update(float t) {
  if (_other) _other->update(1.0f - t);
}

// TargetedAction

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action) {
  if (!action) {
    log("TargetedAction: the action is null");
    return nullptr;
  }
  auto* ret = new TargetedAction();
  return finishCreate(ret, ret->initWithTarget(target, action));
}

bool TargetedAction::initWithTarget(Node* target, FiniteTimeAction* action) {
  if (!action) {
    log("TargetedAction: the action is null");
    return false;
  }
  if (refusesInnerAction(this, action, "TargetedAction")) return false;
  ActionInterval::initWithDuration(action->getDuration());
  setForcedTarget(target);
  action->retain();
  KT_SAFE_RELEASE(_action);
  _action = action;
  return true;
}

TargetedAction::~TargetedAction() {
  KT_SAFE_RELEASE(_forcedTarget);
  KT_SAFE_RELEASE(_action);
}

// Retains the new node before releasing the old one, so a node kept alive only through the old one
// survives the swap.
void TargetedAction::setForcedTarget(Node* forcedTarget) {
  if (_forcedTarget == forcedTarget) return;
  KT_SAFE_RETAIN(forcedTarget);
  KT_SAFE_RELEASE(_forcedTarget);
  _forcedTarget = forcedTarget;
}

TargetedAction* TargetedAction::clone() const {
  FiniteTimeAction* inner = _action ? _action->clone() : nullptr;
  return inner ? TargetedAction::create(_forcedTarget, inner) : nullptr;
}

TargetedAction* TargetedAction::reverse() const {
  FiniteTimeAction* inner = _action ? _action->reverse() : nullptr;
  return inner ? TargetedAction::create(_forcedTarget, inner) : nullptr;
}

// Finishes when the inner action does, or at once when there is none.
bool TargetedAction::isDone() const { return !_action || _action->isDone(); }

// The node passed in only becomes this action's own target; the inner action always starts on
// _forcedTarget.
void TargetedAction::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (_action) _action->startWithTarget(_forcedTarget);
}

void TargetedAction::stop() {
  if (_action) _action->stop();
}

void TargetedAction::update(float t) {
  if (_action) _action->update(t);
}

}  // namespace kite
