// The action contract: started on a node, stepped once per frame, asked
// whether it is done, stopped.
#pragma once

#include <string>

#include "foundation/Clonable.h"
#include "foundation/Geometry.h"
#include "foundation/Ref.h"
#include "foundation/Vec2.h"

namespace kite {

class Node;

class Action : public Ref, public Clonable {
 public:
  static const int INVALID_TAG = -1;

  ~Action() override;

  virtual std::string description() const;
  // A new autoreleased, not yet started copy; null on this class.
  Action* clone() const override;
  // A new autoreleased action playing the opposite change; null on this class.
  virtual Action* reverse() const;
  virtual bool isDone() const;
  virtual void startWithTarget(Node* target);
  virtual void stop();
  virtual void step(float dt);
  // Applies the state at normalised progress t.
  virtual void update(float t);

  Node* getTarget() const { return _target; }
  void setTarget(Node* target) { _target = target; }
  Node* getOriginalTarget() const { return _originalTarget; }
  void setOriginalTarget(Node* originalTarget) { _originalTarget = originalTarget; }
  int getTag() const { return _tag; }
  void setTag(int tag) { _tag = tag; }
  unsigned int getFlags() const { return _flags; }
  void setFlags(unsigned int flags) { _flags = flags; }

 protected:
  Action();

  Node* _originalTarget = nullptr;
  Node* _target = nullptr;
  int _tag = INVALID_TAG;
  unsigned int _flags = 0;
};

class FiniteTimeAction : public Action {
 public:
  float getDuration() const { return _duration; }
  void setDuration(float duration) { _duration = duration; }

  FiniteTimeAction* clone() const override { return nullptr; }
  FiniteTimeAction* reverse() const override { return nullptr; }

 protected:
  FiniteTimeAction() = default;

  float _duration = 0.0f;
};

// Ends a `create`: autoreleases the new action, or destroys it and returns
// null when its initialiser failed.
template <class T>
T* finishCreate(T* action, bool ok = true) {
  if (!ok) {
    action->release();
    return nullptr;
  }
  action->autorelease();
  return action;
}

}  // namespace kite
