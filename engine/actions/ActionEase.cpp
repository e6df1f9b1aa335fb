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
  for (FiniteTimeAction* driven = action; driven; driven = drivenBy(driven)) {
    if (++depth > kMaxNesting) {
      log("ActionEase: refused an inner action nested over %d deep", kMaxNesting);
      return false;
    }
  }
  ActionInterval::initWithDuration(action->getDuration());
  action->retain();
  KT_SAFE_RELEASE(_inner);
  _inner = action;
  return true;
}

ActionEase::~ActionEase() { KT_SAFE_RELEASE(_inner); }

void ActionEase::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (_inner) _inner->startWithTarget(_target);
}

void ActionEase::stop() {
  if (_inner) _inner->stop();
  ActionInterval::stop();
}

void ActionEase::update(float t) {
  if (_inner) _inner->update(t);
}

ActionInterval* ActionEase::getInnerAction() { return _inner; }

EaseRateAction* EaseRateAction::create(ActionInterval* action, float rate) {
  auto* ease = new EaseRateAction();
  return finishCreate(ease, ease->initWithAction(action, rate));
}

bool EaseRateAction::initWithAction(ActionInterval* action, float rate) {
  if (!ActionEase::initWithAction(action)) return false;
  _rate = rate;
  return true;
}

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
  if (_inner) _inner->update(tweenfunc::bezieratFunction(_p0, _p1, _p2, _p3, t));
}

EaseBezierAction* EaseBezierAction::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  EaseBezierAction* ease = inner ? EaseBezierAction::create(inner) : nullptr;
  if (ease) ease->setBezierParamer(_p0, _p1, _p2, _p3);
  return ease;
}

EaseBezierAction* EaseBezierAction::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  EaseBezierAction* ease = inner ? EaseBezierAction::create(inner) : nullptr;
  if (ease) ease->setBezierParamer(_p3, _p2, _p1, _p0);
  return ease;
}

EaseExponentialIn* EaseExponentialIn::create(ActionInterval* action) {
  auto* ease = new EaseExponentialIn();
  return finishCreate(ease, ease->initWithAction(action));
}
EaseExponentialIn* EaseExponentialIn::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  return inner ? EaseExponentialIn::create(inner) : nullptr;
}
ActionEase* EaseExponentialIn::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  return inner ? EaseExponentialOut::create(inner) : nullptr;
}
void EaseExponentialIn::update(float t) {
  if (_inner) _inner->update(tweenfunc::expoEaseIn(t));
}

EaseExponentialOut* EaseExponentialOut::create(ActionInterval* action) {
  auto* ease = new EaseExponentialOut();
  return finishCreate(ease, ease->initWithAction(action));
}
EaseExponentialOut* EaseExponentialOut::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  return inner ? EaseExponentialOut::create(inner) : nullptr;
}
ActionEase* EaseExponentialOut::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  return inner ? EaseExponentialIn::create(inner) : nullptr;
}
void EaseExponentialOut::update(float t) {
  if (_inner) _inner->update(tweenfunc::expoEaseOut(t));
}

EaseExponentialInOut* EaseExponentialInOut::create(ActionInterval* action) {
  auto* ease = new EaseExponentialInOut();
  return finishCreate(ease, ease->initWithAction(action));
}
EaseExponentialInOut* EaseExponentialInOut::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  return inner ? EaseExponentialInOut::create(inner) : nullptr;
}
ActionEase* EaseExponentialInOut::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  return inner ? EaseExponentialInOut::create(inner) : nullptr;
}
void EaseExponentialInOut::update(float t) {
  if (_inner) _inner->update(tweenfunc::expoEaseInOut(t));
}

EaseSineIn* EaseSineIn::create(ActionInterval* action) {
  auto* ease = new EaseSineIn();
  return finishCreate(ease, ease->initWithAction(action));
}
EaseSineIn* EaseSineIn::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  return inner ? EaseSineIn::create(inner) : nullptr;
}
ActionEase* EaseSineIn::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  return inner ? EaseSineOut::create(inner) : nullptr;
}
void EaseSineIn::update(float t) {
  if (_inner) _inner->update(tweenfunc::sineEaseIn(t));
}

EaseSineOut* EaseSineOut::create(ActionInterval* action) {
  auto* ease = new EaseSineOut();
  return finishCreate(ease, ease->initWithAction(action));
}
EaseSineOut* EaseSineOut::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  return inner ? EaseSineOut::create(inner) : nullptr;
}
ActionEase* EaseSineOut::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  return inner ? EaseSineIn::create(inner) : nullptr;
}
void EaseSineOut::update(float t) {
  if (_inner) _inner->update(tweenfunc::sineEaseOut(t));
}

EaseSineInOut* EaseSineInOut::create(ActionInterval* action) {
  auto* ease = new EaseSineInOut();
  return finishCreate(ease, ease->initWithAction(action));
}
EaseSineInOut* EaseSineInOut::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  return inner ? EaseSineInOut::create(inner) : nullptr;
}
ActionEase* EaseSineInOut::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  return inner ? EaseSineInOut::create(inner) : nullptr;
}
void EaseSineInOut::update(float t) {
  if (_inner) _inner->update(tweenfunc::sineEaseInOut(t));
}

EaseBackIn* EaseBackIn::create(ActionInterval* action) {
  auto* ease = new EaseBackIn();
  return finishCreate(ease, ease->initWithAction(action));
}
EaseBackIn* EaseBackIn::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  return inner ? EaseBackIn::create(inner) : nullptr;
}
ActionEase* EaseBackIn::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  return inner ? EaseBackOut::create(inner) : nullptr;
}
void EaseBackIn::update(float t) {
  if (_inner) _inner->update(tweenfunc::backEaseIn(t));
}

EaseBackOut* EaseBackOut::create(ActionInterval* action) {
  auto* ease = new EaseBackOut();
  return finishCreate(ease, ease->initWithAction(action));
}
EaseBackOut* EaseBackOut::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  return inner ? EaseBackOut::create(inner) : nullptr;
}
ActionEase* EaseBackOut::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  return inner ? EaseBackIn::create(inner) : nullptr;
}
void EaseBackOut::update(float t) {
  if (_inner) _inner->update(tweenfunc::backEaseOut(t));
}

EaseBackInOut* EaseBackInOut::create(ActionInterval* action) {
  auto* ease = new EaseBackInOut();
  return finishCreate(ease, ease->initWithAction(action));
}
EaseBackInOut* EaseBackInOut::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  return inner ? EaseBackInOut::create(inner) : nullptr;
}
ActionEase* EaseBackInOut::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  return inner ? EaseBackInOut::create(inner) : nullptr;
}
void EaseBackInOut::update(float t) {
  if (_inner) _inner->update(tweenfunc::backEaseInOut(t));
}

EaseQuadraticActionIn* EaseQuadraticActionIn::create(ActionInterval* action) {
  auto* ease = new EaseQuadraticActionIn();
  return finishCreate(ease, ease->initWithAction(action));
}
EaseQuadraticActionIn* EaseQuadraticActionIn::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  return inner ? EaseQuadraticActionIn::create(inner) : nullptr;
}
ActionEase* EaseQuadraticActionIn::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  return inner ? EaseQuadraticActionIn::create(inner) : nullptr;
}
void EaseQuadraticActionIn::update(float t) {
  if (_inner) _inner->update(tweenfunc::quadraticIn(t));
}

EaseQuadraticActionOut* EaseQuadraticActionOut::create(ActionInterval* action) {
  auto* ease = new EaseQuadraticActionOut();
  return finishCreate(ease, ease->initWithAction(action));
}
EaseQuadraticActionOut* EaseQuadraticActionOut::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  return inner ? EaseQuadraticActionOut::create(inner) : nullptr;
}
ActionEase* EaseQuadraticActionOut::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  return inner ? EaseQuadraticActionOut::create(inner) : nullptr;
}
void EaseQuadraticActionOut::update(float t) {
  if (_inner) _inner->update(tweenfunc::quadraticOut(t));
}

EaseQuadraticActionInOut* EaseQuadraticActionInOut::create(ActionInterval* action) {
  auto* ease = new EaseQuadraticActionInOut();
  return finishCreate(ease, ease->initWithAction(action));
}
EaseQuadraticActionInOut* EaseQuadraticActionInOut::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  return inner ? EaseQuadraticActionInOut::create(inner) : nullptr;
}
ActionEase* EaseQuadraticActionInOut::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  return inner ? EaseQuadraticActionInOut::create(inner) : nullptr;
}
void EaseQuadraticActionInOut::update(float t) {
  if (_inner) _inner->update(tweenfunc::quadraticInOut(t));
}

EaseQuarticActionIn* EaseQuarticActionIn::create(ActionInterval* action) {
  auto* ease = new EaseQuarticActionIn();
  return finishCreate(ease, ease->initWithAction(action));
}
EaseQuarticActionIn* EaseQuarticActionIn::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  return inner ? EaseQuarticActionIn::create(inner) : nullptr;
}
ActionEase* EaseQuarticActionIn::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  return inner ? EaseQuarticActionIn::create(inner) : nullptr;
}
void EaseQuarticActionIn::update(float t) {
  if (_inner) _inner->update(tweenfunc::quartEaseIn(t));
}

EaseQuarticActionOut* EaseQuarticActionOut::create(ActionInterval* action) {
  auto* ease = new EaseQuarticActionOut();
  return finishCreate(ease, ease->initWithAction(action));
}
EaseQuarticActionOut* EaseQuarticActionOut::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  return inner ? EaseQuarticActionOut::create(inner) : nullptr;
}
ActionEase* EaseQuarticActionOut::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  return inner ? EaseQuarticActionOut::create(inner) : nullptr;
}
void EaseQuarticActionOut::update(float t) {
  if (_inner) _inner->update(tweenfunc::quartEaseOut(t));
}

EaseQuarticActionInOut* EaseQuarticActionInOut::create(ActionInterval* action) {
  auto* ease = new EaseQuarticActionInOut();
  return finishCreate(ease, ease->initWithAction(action));
}
EaseQuarticActionInOut* EaseQuarticActionInOut::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  return inner ? EaseQuarticActionInOut::create(inner) : nullptr;
}
ActionEase* EaseQuarticActionInOut::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  return inner ? EaseQuarticActionInOut::create(inner) : nullptr;
}
void EaseQuarticActionInOut::update(float t) {
  if (_inner) _inner->update(tweenfunc::quartEaseInOut(t));
}

EaseQuinticActionIn* EaseQuinticActionIn::create(ActionInterval* action) {
  auto* ease = new EaseQuinticActionIn();
  return finishCreate(ease, ease->initWithAction(action));
}
EaseQuinticActionIn* EaseQuinticActionIn::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  return inner ? EaseQuinticActionIn::create(inner) : nullptr;
}
ActionEase* EaseQuinticActionIn::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  return inner ? EaseQuinticActionIn::create(inner) : nullptr;
}
void EaseQuinticActionIn::update(float t) {
  if (_inner) _inner->update(tweenfunc::quintEaseIn(t));
}

EaseQuinticActionOut* EaseQuinticActionOut::create(ActionInterval* action) {
  auto* ease = new EaseQuinticActionOut();
  return finishCreate(ease, ease->initWithAction(action));
}
EaseQuinticActionOut* EaseQuinticActionOut::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  return inner ? EaseQuinticActionOut::create(inner) : nullptr;
}
ActionEase* EaseQuinticActionOut::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  return inner ? EaseQuinticActionOut::create(inner) : nullptr;
}
void EaseQuinticActionOut::update(float t) {
  if (_inner) _inner->update(tweenfunc::quintEaseOut(t));
}

EaseQuinticActionInOut* EaseQuinticActionInOut::create(ActionInterval* action) {
  auto* ease = new EaseQuinticActionInOut();
  return finishCreate(ease, ease->initWithAction(action));
}
EaseQuinticActionInOut* EaseQuinticActionInOut::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  return inner ? EaseQuinticActionInOut::create(inner) : nullptr;
}
ActionEase* EaseQuinticActionInOut::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  return inner ? EaseQuinticActionInOut::create(inner) : nullptr;
}
void EaseQuinticActionInOut::update(float t) {
  if (_inner) _inner->update(tweenfunc::quintEaseInOut(t));
}

EaseCircleActionIn* EaseCircleActionIn::create(ActionInterval* action) {
  auto* ease = new EaseCircleActionIn();
  return finishCreate(ease, ease->initWithAction(action));
}
EaseCircleActionIn* EaseCircleActionIn::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  return inner ? EaseCircleActionIn::create(inner) : nullptr;
}
ActionEase* EaseCircleActionIn::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  return inner ? EaseCircleActionIn::create(inner) : nullptr;
}
void EaseCircleActionIn::update(float t) {
  if (_inner) _inner->update(tweenfunc::circEaseIn(t));
}

EaseCircleActionOut* EaseCircleActionOut::create(ActionInterval* action) {
  auto* ease = new EaseCircleActionOut();
  return finishCreate(ease, ease->initWithAction(action));
}
EaseCircleActionOut* EaseCircleActionOut::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  return inner ? EaseCircleActionOut::create(inner) : nullptr;
}
ActionEase* EaseCircleActionOut::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  return inner ? EaseCircleActionOut::create(inner) : nullptr;
}
void EaseCircleActionOut::update(float t) {
  if (_inner) _inner->update(tweenfunc::circEaseOut(t));
}

EaseCircleActionInOut* EaseCircleActionInOut::create(ActionInterval* action) {
  auto* ease = new EaseCircleActionInOut();
  return finishCreate(ease, ease->initWithAction(action));
}
EaseCircleActionInOut* EaseCircleActionInOut::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  return inner ? EaseCircleActionInOut::create(inner) : nullptr;
}
ActionEase* EaseCircleActionInOut::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  return inner ? EaseCircleActionInOut::create(inner) : nullptr;
}
void EaseCircleActionInOut::update(float t) {
  if (_inner) _inner->update(tweenfunc::circEaseInOut(t));
}

EaseCubicActionIn* EaseCubicActionIn::create(ActionInterval* action) {
  auto* ease = new EaseCubicActionIn();
  return finishCreate(ease, ease->initWithAction(action));
}
EaseCubicActionIn* EaseCubicActionIn::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  return inner ? EaseCubicActionIn::create(inner) : nullptr;
}
ActionEase* EaseCubicActionIn::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  return inner ? EaseCubicActionIn::create(inner) : nullptr;
}
void EaseCubicActionIn::update(float t) {
  if (_inner) _inner->update(tweenfunc::cubicEaseIn(t));
}

EaseCubicActionOut* EaseCubicActionOut::create(ActionInterval* action) {
  auto* ease = new EaseCubicActionOut();
  return finishCreate(ease, ease->initWithAction(action));
}
EaseCubicActionOut* EaseCubicActionOut::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  return inner ? EaseCubicActionOut::create(inner) : nullptr;
}
ActionEase* EaseCubicActionOut::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  return inner ? EaseCubicActionOut::create(inner) : nullptr;
}
void EaseCubicActionOut::update(float t) {
  if (_inner) _inner->update(tweenfunc::cubicEaseOut(t));
}

EaseCubicActionInOut* EaseCubicActionInOut::create(ActionInterval* action) {
  auto* ease = new EaseCubicActionInOut();
  return finishCreate(ease, ease->initWithAction(action));
}
EaseCubicActionInOut* EaseCubicActionInOut::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  return inner ? EaseCubicActionInOut::create(inner) : nullptr;
}
ActionEase* EaseCubicActionInOut::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  return inner ? EaseCubicActionInOut::create(inner) : nullptr;
}
void EaseCubicActionInOut::update(float t) {
  if (_inner) _inner->update(tweenfunc::cubicEaseInOut(t));
}

EaseBounceIn* EaseBounceIn::create(ActionInterval* action) {
  auto* ease = new EaseBounceIn();
  return finishCreate(ease, ease->initWithAction(action));
}
EaseBounceIn* EaseBounceIn::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  return inner ? EaseBounceIn::create(inner) : nullptr;
}
EaseBounce* EaseBounceIn::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  return inner ? EaseBounceOut::create(inner) : nullptr;
}
void EaseBounceIn::update(float t) {
  if (_inner) _inner->update(tweenfunc::bounceEaseIn(t));
}

EaseBounceOut* EaseBounceOut::create(ActionInterval* action) {
  auto* ease = new EaseBounceOut();
  return finishCreate(ease, ease->initWithAction(action));
}
EaseBounceOut* EaseBounceOut::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  return inner ? EaseBounceOut::create(inner) : nullptr;
}
EaseBounce* EaseBounceOut::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  return inner ? EaseBounceIn::create(inner) : nullptr;
}
void EaseBounceOut::update(float t) {
  if (_inner) _inner->update(tweenfunc::bounceEaseOut(t));
}

EaseBounceInOut* EaseBounceInOut::create(ActionInterval* action) {
  auto* ease = new EaseBounceInOut();
  return finishCreate(ease, ease->initWithAction(action));
}
EaseBounceInOut* EaseBounceInOut::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  return inner ? EaseBounceInOut::create(inner) : nullptr;
}
EaseBounce* EaseBounceInOut::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  return inner ? EaseBounceInOut::create(inner) : nullptr;
}
void EaseBounceInOut::update(float t) {
  if (_inner) _inner->update(tweenfunc::bounceEaseInOut(t));
}

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
  auto* ease = new EaseIn();
  return finishCreate(ease, ease->initWithAction(action, rate));
}
EaseIn* EaseIn::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  return inner ? EaseIn::create(inner, _rate) : nullptr;
}
EaseRateAction* EaseIn::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  return inner ? EaseIn::create(inner, 1 / _rate) : nullptr;
}
void EaseIn::update(float t) {
  if (_inner) _inner->update(tweenfunc::easeIn(t, _rate));
}

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
  auto* ease = new EaseOut();
  return finishCreate(ease, ease->initWithAction(action, rate));
}
EaseOut* EaseOut::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  return inner ? EaseOut::create(inner, _rate) : nullptr;
}
EaseRateAction* EaseOut::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  return inner ? EaseOut::create(inner, 1 / _rate) : nullptr;
}
void EaseOut::update(float t) {
  if (_inner) _inner->update(tweenfunc::easeOut(t, _rate));
}

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) {
  auto* ease = new EaseInOut();
  return finishCreate(ease, ease->initWithAction(action, rate));
}
EaseInOut* EaseInOut::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  return inner ? EaseInOut::create(inner, _rate) : nullptr;
}
EaseRateAction* EaseInOut::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  return inner ? EaseInOut::create(inner, _rate) : nullptr;
}
void EaseInOut::update(float t) {
  if (_inner) _inner->update(tweenfunc::easeInOut(t, _rate));
}

EaseElasticIn* EaseElasticIn::create(ActionInterval* action, float period) {
  auto* ease = new EaseElasticIn();
  return finishCreate(ease, ease->initWithAction(action, period));
}
EaseElasticIn* EaseElasticIn::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  return inner ? EaseElasticIn::create(inner, _period) : nullptr;
}
EaseElastic* EaseElasticIn::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  return inner ? EaseElasticOut::create(inner, _period) : nullptr;
}
void EaseElasticIn::update(float t) {
  if (_inner) _inner->update(tweenfunc::elasticEaseIn(t, _period));
}

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) {
  auto* ease = new EaseElasticOut();
  return finishCreate(ease, ease->initWithAction(action, period));
}
EaseElasticOut* EaseElasticOut::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  return inner ? EaseElasticOut::create(inner, _period) : nullptr;
}
EaseElastic* EaseElasticOut::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  return inner ? EaseElasticIn::create(inner, _period) : nullptr;
}
void EaseElasticOut::update(float t) {
  if (_inner) _inner->update(tweenfunc::elasticEaseOut(t, _period));
}

EaseElasticInOut* EaseElasticInOut::create(ActionInterval* action, float period) {
  auto* ease = new EaseElasticInOut();
  return finishCreate(ease, ease->initWithAction(action, period));
}
EaseElasticInOut* EaseElasticInOut::clone() const {
  ActionInterval* inner = _inner ? _inner->clone() : nullptr;
  return inner ? EaseElasticInOut::create(inner, _period) : nullptr;
}
EaseElastic* EaseElasticInOut::reverse() const {
  ActionInterval* inner = _inner ? _inner->reverse() : nullptr;
  return inner ? EaseElasticInOut::create(inner, _period) : nullptr;
}
void EaseElasticInOut::update(float t) {
  if (_inner) _inner->update(tweenfunc::elasticEaseInOut(t, _period));
}

}  // namespace kite
