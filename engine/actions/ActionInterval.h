// Actions with a duration, and the composites that build timelines out of
// other actions: sequences, spawns, repeats, delays, reversal, retargeting.
#pragma once

#include <cstdarg>

#include "foundation/Vector.h"
#include "nodes/Action.h"

namespace kite {

// Base for actions with a duration: step converts elapsed time into a progress from 0 to 1, and
// subclasses act on it in update; at this level clone and reverse return null.
class ActionInterval : public FiniteTimeAction {
 public:
  float getElapsed() const { return _elapsed; }
  // Ignores the value, and getAmplitudeRate always returns 0.
  void setAmplitudeRate(float /*amp*/) {}
  float getAmplitudeRate() const { return 0.0f; }

  ActionInterval* clone() const override { return nullptr; }
  ActionInterval* reverse() const override { return nullptr; }
  bool isDone() const override;
  void startWithTarget(Node* target) override;
  void step(float dt) override;

  // A duration of exactly 0 is stored as FLT_EPSILON.
  bool initWithDuration(float d);

 protected:
  ActionInterval() = default;

  // Seconds since the first tick after a start; it can pass the duration, which RepeatForever uses
  // to carry overshoot.
  float _elapsed = 0.0f;
  // Set by each start so the next step updates at t = 0 instead of adding its dt.
  bool _firstTick = true;
};

// Pads a one-action sequence or spawn; does nothing.
class ExtraAction : public FiniteTimeAction {
 public:
  static ExtraAction* create();
  ExtraAction* clone() const override;
  ExtraAction* reverse() const override;
  void update(float t) override;
  void step(float dt) override;

 protected:
  ExtraAction() = default;
};

// Runs two actions one after the other; longer lists become nested pairs.
class Sequence : public ActionInterval {
 public:
  static constexpr const char* kName = "Sequence";
  // Null-terminated list.
  static Sequence* create(FiniteTimeAction* action1, ...);
  static Sequence* create(const Vector<FiniteTimeAction*>& arrayOfActions);
  static Sequence* createWithVariableList(FiniteTimeAction* action1, va_list args);
  static Sequence* createWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo);

  Sequence* clone() const override;
  Sequence* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

  bool initWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo);
  FiniteTimeAction* getFirstAction() const { return _actions[0]; }
  FiniteTimeAction* getSecondAction() const { return _actions[1]; }

 protected:
  Sequence() = default;
  // Adopts both actions without the containment walk (for new pairs).
  void adoptTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo);
  ~Sequence() override;

  // Retained by adoptTwoActions and released on replacement or in the destructor.
  FiniteTimeAction* _actions[2] = {nullptr, nullptr};
  // Set by startWithTarget from the two durations.
  float _split = 0.0f;
  // Part updated last: -1 before any, then 0 or 1; update uses it to finish or undo a part when t
  // crosses _split.
  int _last = -1;
};

// Runs two actions together for the longer of their two durations.
class Spawn : public ActionInterval {
 public:
  static constexpr const char* kName = "Spawn";
  // Null-terminated list.
  static Spawn* create(FiniteTimeAction* action1, ...);
  static Spawn* create(const Vector<FiniteTimeAction*>& arrayOfActions);
  static Spawn* createWithVariableList(FiniteTimeAction* action1, va_list args);
  static Spawn* createWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2);

  Spawn* clone() const override;
  Spawn* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

  bool initWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2);
  FiniteTimeAction* getFirstAction() const { return _one; }
  FiniteTimeAction* getSecondAction() const { return _two; }

 protected:
  Spawn() = default;
  // Adopts both actions without the containment walk (for new pairs).
  void adoptTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2);
  ~Spawn() override;

  // May be a Sequence padding the passed action with a DelayTime, so getFirstAction can return a
  // different object from the one given.
  FiniteTimeAction* _one = nullptr;
  FiniteTimeAction* _two = nullptr;
};

// Plays an action a set number of times in a row; isDone counts repetitions rather than comparing
// time.
class Repeat : public ActionInterval {
 public:
  static Repeat* create(FiniteTimeAction* action, unsigned int times);

  void setInnerAction(FiniteTimeAction* action);
  FiniteTimeAction* getInnerAction() const { return _innerAction; }

  Repeat* clone() const override;
  Repeat* reverse() const override;
  bool isDone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

  bool initWithAction(FiniteTimeAction* action, unsigned int times);

 protected:
  Repeat() = default;
  ~Repeat() override;

  unsigned int _times = 0;
  // Repetitions finished since the last start.
  unsigned int _total = 0;
  // Progress at which the current repetition ends.
  float _nextDt = 0.0f;
  bool _actionInstant = false;
  FiniteTimeAction* _innerAction = nullptr;
};

// Restarts its inner action every time it finishes and never reports done.
class RepeatForever : public ActionInterval {
 public:
  static RepeatForever* create(ActionInterval* action);

  void setInnerAction(ActionInterval* action);
  ActionInterval* getInnerAction() const { return _innerAction; }

  RepeatForever* clone() const override;
  RepeatForever* reverse() const override;
  bool isDone() const override;
  void startWithTarget(Node* target) override;
  void step(float dt) override;

  bool initWithAction(ActionInterval* action);

 protected:
  RepeatForever() = default;
  ~RepeatForever() override;

  ActionInterval* _innerAction = nullptr;
};

// Waits for its duration without changing the target.
class DelayTime : public ActionInterval {
 public:
  static DelayTime* create(float d);

  DelayTime* clone() const override;
  DelayTime* reverse() const override;
  void update(float t) override;

 protected:
  DelayTime() = default;
};

// Plays a copy of an action backwards.
class ReverseTime : public ActionInterval {
 public:
  static ReverseTime* create(FiniteTimeAction* action);

  ReverseTime* clone() const override;
  // The forward action again.
  ActionInterval* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

  bool initWithAction(FiniteTimeAction* action);
  FiniteTimeAction* getInnerAction() const { return _other; }

 protected:
  ReverseTime() = default;
  ~ReverseTime() override;

  FiniteTimeAction* _other = nullptr;
};

// Plays an action on a forced target instead of the node running it.
class TargetedAction : public ActionInterval {
 public:
  static TargetedAction* create(Node* target, FiniteTimeAction* action);

  void setForcedTarget(Node* forcedTarget);
  Node* getForcedTarget() const { return _forcedTarget; }

  TargetedAction* clone() const override;
  TargetedAction* reverse() const override;
  bool isDone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

  bool initWithTarget(Node* target, FiniteTimeAction* action);
  FiniteTimeAction* getInnerAction() const { return _action; }

 protected:
  TargetedAction() = default;
  ~TargetedAction() override;

  FiniteTimeAction* _action = nullptr;
  // Retained, and may be null; the inner action starts on it whatever node runs this action.
  Node* _forcedTarget = nullptr;
};

// Whether holder must refuse inner: inner is or contains holder, or holds more
// actions than the walk visits. Logs the refusal under name.
bool refusesInnerAction(const Action* holder, Action* inner, const char* name);

}  // namespace kite
