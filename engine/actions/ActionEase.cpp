/*
 * Wraps one interval action and drives it with reshaped time. The base ease passes time through
 * unchanged, the Bezier ease maps it through a cubic curve, and easeTime maps an EaseCurve choice
 * and its parameter to the matching tween function. An ease takes its inner action's duration,
 * retains that action, and forwards start, stop and update to it. initWithAction refuses a null
 * action, whatever refusesInnerAction turns down, and chains of eases and repeats deeper than
 * kMaxNesting.
 */
#include "actions/ActionEase.h"

#include "actions/TweenFunction.h"
#include "foundation/Log.h"
#include "foundation/Macros.h"

namespace kite {

namespace {

// Deeper chains of eases and repeats than any curve needs would overflow the stack when run.
constexpr int kMaxNesting = 512;

// The one action an ease or a repeat drives; null for other actions.
FiniteTimeAction* drivenBy(FiniteTimeAction* action) {
  if (auto* ease = dynamic_cast<ActionEase*>(action)) return ease->getInnerAction();
  if (auto* repeat = dynamic_cast<Repeat*>(action)) return repeat->getInnerAction();
  if (auto* forever = dynamic_cast<RepeatForever*>(action)) return forever->getInnerAction();
  return nullptr;
}

}  // namespace

bool ActionEase::initWithAction(ActionInterval* action) {
  if (!action) {
    log("ActionEase: the inner action is null");
    return false;
  }
  if (refusesInnerAction(this, action, "ActionEase")) return false;
  int depth = 0;
  // Walks down through each ease or repeat to the action it drives, stopping at the first that
  // drives nothing: an ease around a repeat around a move counts 3. Past 512 the action is refused
  // before anything is changed.
  for (FiniteTimeAction* driven = action; driven; driven = drivenBy(driven)) {
    if (++depth > kMaxNesting) {
      log("ActionEase: refused an inner action nested over %d deep", kMaxNesting);
      return false;
    }
  }
  // The ease runs exactly as long as its inner action did at the time of init.
  ActionInterval::initWithDuration(action->getDuration());
  // Retaining before releasing keeps the action alive when it is already the current inner action.
  action->retain();
  KT_SAFE_RELEASE(_inner);
  _inner = action;
  return true;
}

ActionEase::~ActionEase() { KT_SAFE_RELEASE(_inner); }

void ActionEase::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // The inner action starts on the same target the base call just stored.
  if (_inner) _inner->startWithTarget(_target);
}

// The inner action is stopped first, then the ease itself.
void ActionEase::stop() {
  if (_inner) _inner->stop();
  ActionInterval::stop();
}

// The base ease passes t through unchanged; subclasses remap it before forwarding.
void ActionEase::update(float t) {
  if (_inner) _inner->update(t);
}

ActionInterval* ActionEase::getInnerAction() { return _inner; }

EaseRateAction* EaseRateAction::create(ActionInterval* action, float rate) {
  auto* ease = new EaseRateAction();
  return finishCreate(ease, ease->initWithAction(action, rate));
}

// The rate is stored only once the base init has succeeded.
bool EaseRateAction::initWithAction(ActionInterval* action, float rate) {
  if (!ActionEase::initWithAction(action)) return false;
  _rate = rate;
  return true;
}

// The period is stored only once the base init has succeeded.
bool EaseElastic::initWithAction(ActionInterval* action, float period) {
  if (!ActionEase::initWithAction(action)) return false;
  _period = period;
  return true;
}

EaseBezierAction* EaseBezierAction::create(ActionInterval* action) {
  auto* ease = new EaseBezierAction();
  return finishCreate(ease, ease->initWithAction(action));
}

void EaseBezierAction::setBezierParamer(float p0, float p1, float p2, float p3) {
  _p0 = p0;
  _p1 = p1;
  _p2 = p2;
  _p3 = p3;
}

void EaseBezierAction::update(float t) {
  // Each update remaps t through a cubic Bezier curve on the four stored values before driving the
  // inner action.
  if (_inner) _inner->update(tweenfunc::bezieratFunction(_p0, _p1, _p2, _p3, t));
}

EaseBezierAction* EaseBezierAction::clone() const {
  // A null inner action, or a failed clone of it, gives null. The curve values are copied after
  // create, which leaves them unset.
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  EaseBezierAction* ease = inner ? EaseBezierAction::create(inner) : nullptr;
  if (ease) ease->setBezierParamer(_p0, _p1, _p2, _p3);
  return ease;
}

EaseBezierAction* EaseBezierAction::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  EaseBezierAction* ease = inner ? EaseBezierAction::create(inner) : nullptr;
  // The reversed ease takes the reversed inner action and the curve values in reverse order.
  if (ease) ease->setBezierParamer(_p3, _p2, _p1, _p0);
  return ease;
}

// parameter is read only by the Rate and Elastic curves; the others ignore it.
float easeTime(EaseCurve curve, float t, float parameter) {
  switch (curve) {
    case EaseCurve::ExponentialIn: return tweenfunc::expoEaseIn(t);
    case EaseCurve::ExponentialOut: return tweenfunc::expoEaseOut(t);
    case EaseCurve::ExponentialInOut: return tweenfunc::expoEaseInOut(t);
    case EaseCurve::SineIn: return tweenfunc::sineEaseIn(t);
    case EaseCurve::SineOut: return tweenfunc::sineEaseOut(t);
    case EaseCurve::SineInOut: return tweenfunc::sineEaseInOut(t);
    case EaseCurve::BackIn: return tweenfunc::backEaseIn(t);
    case EaseCurve::BackOut: return tweenfunc::backEaseOut(t);
    case EaseCurve::BackInOut: return tweenfunc::backEaseInOut(t);
    case EaseCurve::QuadraticIn: return tweenfunc::quadraticIn(t);
    case EaseCurve::QuadraticOut: return tweenfunc::quadraticOut(t);
    case EaseCurve::QuadraticInOut: return tweenfunc::quadraticInOut(t);
    case EaseCurve::QuarticIn: return tweenfunc::quartEaseIn(t);
    case EaseCurve::QuarticOut: return tweenfunc::quartEaseOut(t);
    case EaseCurve::QuarticInOut: return tweenfunc::quartEaseInOut(t);
    case EaseCurve::QuinticIn: return tweenfunc::quintEaseIn(t);
    case EaseCurve::QuinticOut: return tweenfunc::quintEaseOut(t);
    case EaseCurve::QuinticInOut: return tweenfunc::quintEaseInOut(t);
    case EaseCurve::CircleIn: return tweenfunc::circEaseIn(t);
    case EaseCurve::CircleOut: return tweenfunc::circEaseOut(t);
    case EaseCurve::CircleInOut: return tweenfunc::circEaseInOut(t);
    case EaseCurve::CubicIn: return tweenfunc::cubicEaseIn(t);
    case EaseCurve::CubicOut: return tweenfunc::cubicEaseOut(t);
    case EaseCurve::CubicInOut: return tweenfunc::cubicEaseInOut(t);
    case EaseCurve::BounceIn: return tweenfunc::bounceEaseIn(t);
    case EaseCurve::BounceOut: return tweenfunc::bounceEaseOut(t);
    case EaseCurve::BounceInOut: return tweenfunc::bounceEaseInOut(t);
    case EaseCurve::RateIn: return tweenfunc::easeIn(t, parameter);
    case EaseCurve::RateOut: return tweenfunc::easeOut(t, parameter);
    case EaseCurve::RateInOut: return tweenfunc::easeInOut(t, parameter);
    case EaseCurve::ElasticIn: return tweenfunc::elasticEaseIn(t, parameter);
    case EaseCurve::ElasticOut: return tweenfunc::elasticEaseOut(t, parameter);
    case EaseCurve::ElasticInOut: return tweenfunc::elasticEaseInOut(t, parameter);
  }
  // A value outside the listed curves falls out of the switch, and time comes back unchanged.
  return t;
}

}  // namespace kite
