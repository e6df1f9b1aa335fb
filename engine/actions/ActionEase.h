// Ease actions: drive an inner interval action with time reshaped by one
// of the tween curves.
#pragma once

#include "actions/ActionInterval.h"

namespace kite {

class ActionEase : public ActionInterval {
 public:
  ActionEase* clone() const override { return nullptr; }
  ActionEase* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;
  void stop() override;
  // Passes t through unchanged.
  void update(float t) override;
  virtual ActionInterval* getInnerAction();

  // Refuses a null action with a log line.
  bool initWithAction(ActionInterval* action);

 protected:
  ActionEase() = default;
  ~ActionEase() override;

  ActionInterval* _inner = nullptr;
};

class EaseRateAction : public ActionEase {
 public:
  static EaseRateAction* create(ActionInterval* action, float rate);

  void setRate(float rate) { _rate = rate; }
  float getRate() const { return _rate; }

  EaseRateAction* clone() const override { return nullptr; }
  EaseRateAction* reverse() const override { return nullptr; }

  bool initWithAction(ActionInterval* action, float rate);

 protected:
  EaseRateAction() = default;

  float _rate = 0.0f;
};

class EaseElastic : public ActionEase {
 public:
  void setPeriod(float period) { _period = period; }
  float getPeriod() const { return _period; }

  EaseElastic* clone() const override { return nullptr; }
  EaseElastic* reverse() const override { return nullptr; }

  bool initWithAction(ActionInterval* action, float period = 0.3f);

 protected:
  EaseElastic() = default;

  float _period = 0.3f;
};

class EaseBounce : public ActionEase {
 public:
  EaseBounce* clone() const override { return nullptr; }
  EaseBounce* reverse() const override { return nullptr; }

 protected:
  EaseBounce() = default;
};

class EaseBezierAction : public ActionEase {
 public:
  // The control values start at zero until set.
  static EaseBezierAction* create(ActionInterval* action);

  EaseBezierAction* clone() const override;
  EaseBezierAction* reverse() const override;
  void update(float t) override;
  virtual void setBezierParamer(float p0, float p1, float p2, float p3);

 protected:
  EaseBezierAction() = default;

  float _p0 = 0.0f;
  float _p1 = 0.0f;
  float _p2 = 0.0f;
  float _p3 = 0.0f;
};

class EaseExponentialIn : public ActionEase {
 public:
  static EaseExponentialIn* create(ActionInterval* action);

  EaseExponentialIn* clone() const override;
  ActionEase* reverse() const override;
  void update(float t) override;

 protected:
  EaseExponentialIn() = default;
};

class EaseExponentialOut : public ActionEase {
 public:
  static EaseExponentialOut* create(ActionInterval* action);

  EaseExponentialOut* clone() const override;
  ActionEase* reverse() const override;
  void update(float t) override;

 protected:
  EaseExponentialOut() = default;
};

class EaseExponentialInOut : public ActionEase {
 public:
  static EaseExponentialInOut* create(ActionInterval* action);

  EaseExponentialInOut* clone() const override;
  ActionEase* reverse() const override;
  void update(float t) override;

 protected:
  EaseExponentialInOut() = default;
};

class EaseSineIn : public ActionEase {
 public:
  static EaseSineIn* create(ActionInterval* action);

  EaseSineIn* clone() const override;
  ActionEase* reverse() const override;
  void update(float t) override;

 protected:
  EaseSineIn() = default;
};

class EaseSineOut : public ActionEase {
 public:
  static EaseSineOut* create(ActionInterval* action);

  EaseSineOut* clone() const override;
  ActionEase* reverse() const override;
  void update(float t) override;

 protected:
  EaseSineOut() = default;
};

class EaseSineInOut : public ActionEase {
 public:
  static EaseSineInOut* create(ActionInterval* action);

  EaseSineInOut* clone() const override;
  ActionEase* reverse() const override;
  void update(float t) override;

 protected:
  EaseSineInOut() = default;
};

class EaseBackIn : public ActionEase {
 public:
  static EaseBackIn* create(ActionInterval* action);

  EaseBackIn* clone() const override;
  ActionEase* reverse() const override;
  void update(float t) override;

 protected:
  EaseBackIn() = default;
};

class EaseBackOut : public ActionEase {
 public:
  static EaseBackOut* create(ActionInterval* action);

  EaseBackOut* clone() const override;
  ActionEase* reverse() const override;
  void update(float t) override;

 protected:
  EaseBackOut() = default;
};

class EaseBackInOut : public ActionEase {
 public:
  static EaseBackInOut* create(ActionInterval* action);

  EaseBackInOut* clone() const override;
  ActionEase* reverse() const override;
  void update(float t) override;

 protected:
  EaseBackInOut() = default;
};

class EaseQuadraticActionIn : public ActionEase {
 public:
  static EaseQuadraticActionIn* create(ActionInterval* action);

  EaseQuadraticActionIn* clone() const override;
  ActionEase* reverse() const override;
  void update(float t) override;

 protected:
  EaseQuadraticActionIn() = default;
};

class EaseQuadraticActionOut : public ActionEase {
 public:
  static EaseQuadraticActionOut* create(ActionInterval* action);

  EaseQuadraticActionOut* clone() const override;
  ActionEase* reverse() const override;
  void update(float t) override;

 protected:
  EaseQuadraticActionOut() = default;
};

class EaseQuadraticActionInOut : public ActionEase {
 public:
  static EaseQuadraticActionInOut* create(ActionInterval* action);

  EaseQuadraticActionInOut* clone() const override;
  ActionEase* reverse() const override;
  void update(float t) override;

 protected:
  EaseQuadraticActionInOut() = default;
};

class EaseQuarticActionIn : public ActionEase {
 public:
  static EaseQuarticActionIn* create(ActionInterval* action);

  EaseQuarticActionIn* clone() const override;
  ActionEase* reverse() const override;
  void update(float t) override;

 protected:
  EaseQuarticActionIn() = default;
};

class EaseQuarticActionOut : public ActionEase {
 public:
  static EaseQuarticActionOut* create(ActionInterval* action);

  EaseQuarticActionOut* clone() const override;
  ActionEase* reverse() const override;
  void update(float t) override;

 protected:
  EaseQuarticActionOut() = default;
};

class EaseQuarticActionInOut : public ActionEase {
 public:
  static EaseQuarticActionInOut* create(ActionInterval* action);

  EaseQuarticActionInOut* clone() const override;
  ActionEase* reverse() const override;
  void update(float t) override;

 protected:
  EaseQuarticActionInOut() = default;
};

class EaseQuinticActionIn : public ActionEase {
 public:
  static EaseQuinticActionIn* create(ActionInterval* action);

  EaseQuinticActionIn* clone() const override;
  ActionEase* reverse() const override;
  void update(float t) override;

 protected:
  EaseQuinticActionIn() = default;
};

class EaseQuinticActionOut : public ActionEase {
 public:
  static EaseQuinticActionOut* create(ActionInterval* action);

  EaseQuinticActionOut* clone() const override;
  ActionEase* reverse() const override;
  void update(float t) override;

 protected:
  EaseQuinticActionOut() = default;
};

class EaseQuinticActionInOut : public ActionEase {
 public:
  static EaseQuinticActionInOut* create(ActionInterval* action);

  EaseQuinticActionInOut* clone() const override;
  ActionEase* reverse() const override;
  void update(float t) override;

 protected:
  EaseQuinticActionInOut() = default;
};

class EaseCircleActionIn : public ActionEase {
 public:
  static EaseCircleActionIn* create(ActionInterval* action);

  EaseCircleActionIn* clone() const override;
  ActionEase* reverse() const override;
  void update(float t) override;

 protected:
  EaseCircleActionIn() = default;
};

class EaseCircleActionOut : public ActionEase {
 public:
  static EaseCircleActionOut* create(ActionInterval* action);

  EaseCircleActionOut* clone() const override;
  ActionEase* reverse() const override;
  void update(float t) override;

 protected:
  EaseCircleActionOut() = default;
};

class EaseCircleActionInOut : public ActionEase {
 public:
  static EaseCircleActionInOut* create(ActionInterval* action);

  EaseCircleActionInOut* clone() const override;
  ActionEase* reverse() const override;
  void update(float t) override;

 protected:
  EaseCircleActionInOut() = default;
};

class EaseCubicActionIn : public ActionEase {
 public:
  static EaseCubicActionIn* create(ActionInterval* action);

  EaseCubicActionIn* clone() const override;
  ActionEase* reverse() const override;
  void update(float t) override;

 protected:
  EaseCubicActionIn() = default;
};

class EaseCubicActionOut : public ActionEase {
 public:
  static EaseCubicActionOut* create(ActionInterval* action);

  EaseCubicActionOut* clone() const override;
  ActionEase* reverse() const override;
  void update(float t) override;

 protected:
  EaseCubicActionOut() = default;
};

class EaseCubicActionInOut : public ActionEase {
 public:
  static EaseCubicActionInOut* create(ActionInterval* action);

  EaseCubicActionInOut* clone() const override;
  ActionEase* reverse() const override;
  void update(float t) override;

 protected:
  EaseCubicActionInOut() = default;
};

class EaseBounceIn : public EaseBounce {
 public:
  static EaseBounceIn* create(ActionInterval* action);

  EaseBounceIn* clone() const override;
  EaseBounce* reverse() const override;
  void update(float t) override;

 protected:
  EaseBounceIn() = default;
};

class EaseBounceOut : public EaseBounce {
 public:
  static EaseBounceOut* create(ActionInterval* action);

  EaseBounceOut* clone() const override;
  EaseBounce* reverse() const override;
  void update(float t) override;

 protected:
  EaseBounceOut() = default;
};

class EaseBounceInOut : public EaseBounce {
 public:
  static EaseBounceInOut* create(ActionInterval* action);

  EaseBounceInOut* clone() const override;
  EaseBounce* reverse() const override;
  void update(float t) override;

 protected:
  EaseBounceInOut() = default;
};

class EaseIn : public EaseRateAction {
 public:
  static EaseIn* create(ActionInterval* action, float rate);

  EaseIn* clone() const override;
  EaseRateAction* reverse() const override;
  void update(float t) override;

 protected:
  EaseIn() = default;
};

class EaseOut : public EaseRateAction {
 public:
  static EaseOut* create(ActionInterval* action, float rate);

  EaseOut* clone() const override;
  EaseRateAction* reverse() const override;
  void update(float t) override;

 protected:
  EaseOut() = default;
};

class EaseInOut : public EaseRateAction {
 public:
  static EaseInOut* create(ActionInterval* action, float rate);

  EaseInOut* clone() const override;
  EaseRateAction* reverse() const override;
  void update(float t) override;

 protected:
  EaseInOut() = default;
};

class EaseElasticIn : public EaseElastic {
 public:
  static EaseElasticIn* create(ActionInterval* action, float period = 0.3f);

  EaseElasticIn* clone() const override;
  EaseElastic* reverse() const override;
  void update(float t) override;

 protected:
  EaseElasticIn() = default;
};

class EaseElasticOut : public EaseElastic {
 public:
  static EaseElasticOut* create(ActionInterval* action, float period = 0.3f);

  EaseElasticOut* clone() const override;
  EaseElastic* reverse() const override;
  void update(float t) override;

 protected:
  EaseElasticOut() = default;
};

class EaseElasticInOut : public EaseElastic {
 public:
  static EaseElasticInOut* create(ActionInterval* action, float period = 0.3f);

  EaseElasticInOut* clone() const override;
  EaseElastic* reverse() const override;
  void update(float t) override;

 protected:
  EaseElasticInOut() = default;
};

}  // namespace kite
