// Ease actions: drive an inner interval action with time reshaped by one
// of the tween curves.
#pragma once

#include "actions/ActionInterval.h"

namespace kite {

// Base of every ease here. The templates below implement update, clone and reverse against _inner,
// so a subclass only has to pick a curve and, where the curve takes one, a rate or period.
class ActionEase : public ActionInterval {
 public:
  // Returns null at this level. CurveEase and ParamEase override clone and reverse for every named
  // ease, and EaseBezierAction declares its own.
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

  // The wrapped action that receives the reshaped time. The templates check it for null and then
  // skip the update, or return null from clone and reverse.
  ActionInterval* _inner = nullptr;
};

// Base of EaseIn, EaseOut and EaseInOut. The rate reaches easeTime through parameter() on every
// update.
class EaseRateAction : public ActionEase {
 public:
  static EaseRateAction* create(ActionInterval* action, float rate);

  // Takes effect from the next update, because ParamEase reads the rate each frame rather than
  // caching it.
  void setRate(float rate) { _rate = rate; }
  float getRate() const { return _rate; }

  EaseRateAction* clone() const override { return nullptr; }
  EaseRateAction* reverse() const override { return nullptr; }

  bool initWithAction(ActionInterval* action, float rate);

 protected:
  EaseRateAction() = default;
  // Named the same as EaseElastic::parameter so ParamEase can read either base's value without
  // knowing which base it has.
  float parameter() const { return _rate; }

  // Zero until init sets it. ParamEase::reverse computes 1 / rate for RateIn and RateOut, so a
  // rate of 0 reverses to an infinite rate. This base declares no kDefaultParameter, so callers of
  // the rate eases' create must pass the rate.
  float _rate = 0.0f;
};

// Base of the three elastic eases; the period is their easeTime parameter.
class EaseElastic : public ActionEase {
 public:
  void setPeriod(float period) { _period = period; }
  float getPeriod() const { return _period; }

  EaseElastic* clone() const override { return nullptr; }
  EaseElastic* reverse() const override { return nullptr; }

  // Also the default argument of ParamEase::create for the elastic eases, so create(action) gives
  // a period of 0.3.
  static constexpr float kDefaultParameter = 0.3f;
  bool initWithAction(ActionInterval* action, float period = kDefaultParameter);

 protected:
  EaseElastic() = default;
  float parameter() const { return _period; }

  float _period = kDefaultParameter;
};

// Gives the three bounce eases their own base type, so their reverse() returns EaseBounce* instead
// of ActionEase*.
class EaseBounce : public ActionEase {
 public:
  EaseBounce* clone() const override { return nullptr; }
  EaseBounce* reverse() const override { return nullptr; }

 protected:
  EaseBounce() = default;
};

// Uses none of the curve templates. It keeps four control values, set through setBezierParamer,
// with its own update, clone and reverse.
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

// The curves of the eases below, by name.
enum class EaseCurve {
  ExponentialIn,
  ExponentialOut,
  ExponentialInOut,
  SineIn,
  SineOut,
  SineInOut,
  BackIn,
  BackOut,
  BackInOut,
  QuadraticIn,
  QuadraticOut,
  QuadraticInOut,
  QuarticIn,
  QuarticOut,
  QuarticInOut,
  QuinticIn,
  QuinticOut,
  QuinticInOut,
  CircleIn,
  CircleOut,
  CircleInOut,
  CubicIn,
  CubicOut,
  CubicInOut,
  BounceIn,
  BounceOut,
  BounceInOut,
  // The three rate curves take the rate as easeTime's parameter, and the three elastic curves take
  // the period.
  RateIn,
  RateOut,
  RateInOut,
  ElasticIn,
  ElasticOut,
  ElasticInOut
};

// The curve an ease's reverse uses: the opposite one for the exponential, sine,
// back, bounce and elastic pairs, else its own.
constexpr EaseCurve reversedCurve(EaseCurve curve) {
  // Applying the function twice restores the curve: BackIn maps to BackOut and back to BackIn.
  // Being constexpr, it can pick the template argument of the reversed ease. RateIn maps to itself
  // because its reverse changes the rate instead.
  switch (curve) {
    case EaseCurve::ExponentialIn: return EaseCurve::ExponentialOut;
    case EaseCurve::ExponentialOut: return EaseCurve::ExponentialIn;
    case EaseCurve::SineIn: return EaseCurve::SineOut;
    case EaseCurve::SineOut: return EaseCurve::SineIn;
    case EaseCurve::BackIn: return EaseCurve::BackOut;
    case EaseCurve::BackOut: return EaseCurve::BackIn;
    case EaseCurve::BounceIn: return EaseCurve::BounceOut;
    case EaseCurve::BounceOut: return EaseCurve::BounceIn;
    case EaseCurve::ElasticIn: return EaseCurve::ElasticOut;
    case EaseCurve::ElasticOut: return EaseCurve::ElasticIn;
    default: return curve;
  }
}

// The time an ease of this curve hands its inner action at t; parameter is a
// rate or period where the curve takes one.
float easeTime(EaseCurve curve, float t, float parameter);

// An ease whose only state is its curve; its reverse eases the reversed inner
// action with the reversed curve.
template <EaseCurve C, class Base = ActionEase>
class CurveEase : public Base {
 public:
  // Builds the ease, runs initWithAction on it, and hands both the ease and the init result to
  // finishCreate.
  static CurveEase* create(ActionInterval* action) {
    auto* ease = new CurveEase();
    return finishCreate(ease, ease->initWithAction(action));
  }
  // Clones the inner action first. With no inner action, or a null clone, no ease is made and the
  // result is null.
  CurveEase* clone() const override {
    ActionInterval* inner = this->_inner ? this->_inner->clone() : nullptr;
    return inner ? create(inner) : nullptr;
  }
  // Produces a different instantiation. EaseSineIn reverses to CurveEase<SineOut> around the
  // reversed inner action, while EaseCubicActionIn reverses to another CubicIn ease. The return
  // type is Base* because the reversed type is not this one.
  Base* reverse() const override {
    ActionInterval* inner = this->_inner ? this->_inner->reverse() : nullptr;
    return inner ? CurveEase<reversedCurve(C), Base>::create(inner) : nullptr;
  }
  // Reshapes t with easeTime, passing 0 as the parameter, and forwards the result to the inner
  // action.
  void update(float t) override {
    if (this->_inner) this->_inner->update(easeTime(C, t, 0));
  }

 protected:
  CurveEase() = default;
};

// An ease with a rate or a period: the reverse of the rate's in and out eases
// takes the inverse rate; the others keep theirs.
template <EaseCurve C, class Base>
class ParamEase : public Base {
 public:
  // The parameter becomes the rate or the period through the base's initWithAction.
  static ParamEase* create(ActionInterval* action, float parameter = Base::kDefaultParameter) {
    auto* ease = new ParamEase();
    return finishCreate(ease, ease->initWithAction(action, parameter));
  }
  // Copies the current parameter along with a clone of the inner action.
  ParamEase* clone() const override {
    ActionInterval* inner = this->_inner ? this->_inner->clone() : nullptr;
    return inner ? create(inner, this->parameter()) : nullptr;
  }
  // EaseIn at rate 2 reverses to EaseIn at rate 0.5, and EaseOut at rate 2 to EaseOut at 0.5.
  // EaseInOut keeps rate 2. EaseElasticIn with period 0.3 becomes EaseElasticOut with period 0.3.
  Base* reverse() const override {
    ActionInterval* inner = this->_inner ? this->_inner->reverse() : nullptr;
    if (!inner) return nullptr;
    constexpr bool inverse = C == EaseCurve::RateIn || C == EaseCurve::RateOut;
    return ParamEase<reversedCurve(C), Base>::create(inner, inverse ? 1 / this->parameter() : this->parameter());
  }
  // Reads the parameter on every call, so setRate and setPeriod apply to the next frame.
  void update(float t) override {
    if (this->_inner) this->_inner->update(easeTime(C, t, this->parameter()));
  }

 protected:
  ParamEase() = default;
};

using EaseExponentialIn = CurveEase<EaseCurve::ExponentialIn>;
using EaseExponentialOut = CurveEase<EaseCurve::ExponentialOut>;
using EaseExponentialInOut = CurveEase<EaseCurve::ExponentialInOut>;
using EaseSineIn = CurveEase<EaseCurve::SineIn>;
using EaseSineOut = CurveEase<EaseCurve::SineOut>;
using EaseSineInOut = CurveEase<EaseCurve::SineInOut>;
using EaseBackIn = CurveEase<EaseCurve::BackIn>;
using EaseBackOut = CurveEase<EaseCurve::BackOut>;
using EaseBackInOut = CurveEase<EaseCurve::BackInOut>;
using EaseQuadraticActionIn = CurveEase<EaseCurve::QuadraticIn>;
using EaseQuadraticActionOut = CurveEase<EaseCurve::QuadraticOut>;
using EaseQuadraticActionInOut = CurveEase<EaseCurve::QuadraticInOut>;
using EaseQuarticActionIn = CurveEase<EaseCurve::QuarticIn>;
using EaseQuarticActionOut = CurveEase<EaseCurve::QuarticOut>;
using EaseQuarticActionInOut = CurveEase<EaseCurve::QuarticInOut>;
using EaseQuinticActionIn = CurveEase<EaseCurve::QuinticIn>;
using EaseQuinticActionOut = CurveEase<EaseCurve::QuinticOut>;
using EaseQuinticActionInOut = CurveEase<EaseCurve::QuinticInOut>;
using EaseCircleActionIn = CurveEase<EaseCurve::CircleIn>;
using EaseCircleActionOut = CurveEase<EaseCurve::CircleOut>;
using EaseCircleActionInOut = CurveEase<EaseCurve::CircleInOut>;
using EaseCubicActionIn = CurveEase<EaseCurve::CubicIn>;
using EaseCubicActionOut = CurveEase<EaseCurve::CubicOut>;
using EaseCubicActionInOut = CurveEase<EaseCurve::CubicInOut>;
using EaseBounceIn = CurveEase<EaseCurve::BounceIn, EaseBounce>;
using EaseBounceOut = CurveEase<EaseCurve::BounceOut, EaseBounce>;
using EaseBounceInOut = CurveEase<EaseCurve::BounceInOut, EaseBounce>;
using EaseIn = ParamEase<EaseCurve::RateIn, EaseRateAction>;
using EaseOut = ParamEase<EaseCurve::RateOut, EaseRateAction>;
using EaseInOut = ParamEase<EaseCurve::RateInOut, EaseRateAction>;
using EaseElasticIn = ParamEase<EaseCurve::ElasticIn, EaseElastic>;
using EaseElasticOut = ParamEase<EaseCurve::ElasticOut, EaseElastic>;
using EaseElasticInOut = ParamEase<EaseCurve::ElasticInOut, EaseElastic>;

}  // namespace kite
