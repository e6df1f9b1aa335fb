/*
 * Declares Speed, an action that holds one retained interval action and a factor that multiplies
 * each frame's time step before passing it on.
 */
#pragma once

#include "nodes/Action.h"

namespace kite {

class ActionInterval;

// Runs an interval action with its time scaled by a factor.
class Speed : public Action {
 public:
  static Speed* create(ActionInterval* action, float speed);

  float getSpeed() const { return _speed; }
  void setSpeed(float speed) { _speed = speed; }
  ActionInterval* getInnerAction() const { return _innerAction; }
  void setInnerAction(ActionInterval* action);

  Speed* clone() const override;
  Speed* reverse() const override;
  bool isDone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;

  bool initWithAction(ActionInterval* action, float speed);

 protected:
  Speed() = default;
  ~Speed() override;

  // At 0 the inner action stalls until initWithAction or setSpeed gives a factor.
  float _speed = 0.0f;
  ActionInterval* _innerAction = nullptr;
};

}  // namespace kite
