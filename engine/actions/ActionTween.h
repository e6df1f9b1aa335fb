// Interpolates one named float property; the target applies it through the
// delegate interface.
#pragma once

#include <string>

#include "actions/ActionInterval.h"

namespace kite {

class ActionTweenDelegate {
 public:
  virtual ~ActionTweenDelegate() {}
  virtual void updateTweenAction(float value, const std::string& key) = 0;
};

class ActionTween : public ActionInterval {
 public:
  static ActionTween* create(float duration, const std::string& key, float from, float to);

  ActionTween* clone() const override;
  ActionTween* reverse() const override;
  void startWithTarget(Node* target) override;
  // A target that is not a delegate receives nothing.
  void update(float t) override;

  bool initWithDuration(float duration, const std::string& key, float from, float to);

 protected:
  ActionTween() = default;

  std::string _key;
  float _from = 0.0f;
  float _to = 0.0f;
  float _delta = 0.0f;
};

}  // namespace kite
