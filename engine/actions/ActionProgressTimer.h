// Interval actions that run a progress timer's percentage.
#pragma once

#include "actions/ActionInterval.h"

namespace kite {

// From the percentage the timer shows at the start to a given one.
class ProgressTo : public ActionInterval {
 public:
  static ProgressTo* create(float duration, float percent);

  ProgressTo* clone() const override;
  ProgressTo* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

  bool initWithDuration(float duration, float percent);

 protected:
  ProgressTo() = default;

  float _to = 0.0f;
  float _from = 0.0f;
};

// Between two given percentages.
class ProgressFromTo : public ActionInterval {
 public:
  static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);

  ProgressFromTo* clone() const override;
  ProgressFromTo* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

  bool initWithDuration(float duration, float fromPercentage, float toPercentage);

 protected:
  ProgressFromTo() = default;

  float _to = 0.0f;
  float _from = 0.0f;
};

}  // namespace kite
