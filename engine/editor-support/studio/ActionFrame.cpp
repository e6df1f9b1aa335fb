/*
 * Turns a key frame's target value into an engine interval action and wraps it in the frame's
 * easing. Each kind's getAction creates a To action toward its own value and passes it through
 * getEasingAction. A rotation frame given a rotation source frame instead creates a By action over
 * the difference. getEasingAction applies a Bezier ease for type -1 and one of 30 table eases for
 * types 1 to 30; any other type stays linear.
 */
#include "editor-support/studio/ActionFrame.h"

#include "actions/ActionEase.h"
#include "actions/ActionTransform.h"
#include "foundation/Log.h"

namespace kitestudio {

namespace {

using kite::ActionInterval;

// Adapts each ease class's create to a single function-pointer type so the table can hold all of
// them.
template <class E>
ActionInterval* ease(ActionInterval* action) {
  return E::create(action);
}

// The eases of tween types 1 to 30, in order.
using EaseMaker = ActionInterval* (*)(ActionInterval*);
const EaseMaker kTweenEases[] = {
    ease<kite::EaseSineIn>,           ease<kite::EaseSineOut>,           ease<kite::EaseSineInOut>,
    ease<kite::EaseQuadraticActionIn>, ease<kite::EaseQuadraticActionOut>, ease<kite::EaseQuadraticActionInOut>,
    ease<kite::EaseCubicActionIn>,     ease<kite::EaseCubicActionOut>,     ease<kite::EaseCubicActionInOut>,
    ease<kite::EaseQuarticActionIn>,   ease<kite::EaseQuarticActionOut>,   ease<kite::EaseQuarticActionInOut>,
    ease<kite::EaseQuinticActionIn>,   ease<kite::EaseQuinticActionOut>,   ease<kite::EaseQuinticActionInOut>,
    ease<kite::EaseExponentialIn>,     ease<kite::EaseExponentialOut>,     ease<kite::EaseExponentialInOut>,
    ease<kite::EaseCircleActionIn>,    ease<kite::EaseCircleActionOut>,    ease<kite::EaseCircleActionInOut>,
    ease<kite::EaseElasticIn>,         ease<kite::EaseElasticOut>,         ease<kite::EaseElasticInOut>,
    ease<kite::EaseBackIn>,            ease<kite::EaseBackOut>,            ease<kite::EaseBackInOut>,
    ease<kite::EaseBounceIn>,          ease<kite::EaseBounceOut>,          ease<kite::EaseBounceInOut>,
};
// Evaluates to 30, the upper bound that getEasingAction checks.
constexpr int kTweenEaseCount = int(sizeof kTweenEases / sizeof kTweenEases[0]);

}  // namespace

// The base class has no target value, so it logs and returns null, and getEasingAction passes that
// null through.
ActionInterval* ActionFrame::getAction(float) {
  kite::log("Need a definition of <getAction> for ActionFrame");
  return nullptr;
}

ActionInterval* ActionFrame::getAction(float duration, ActionFrame*) { return getAction(duration); }

void ActionFrame::setEasingParameter(std::vector<float>& parameters) { _parameters = parameters; }

ActionInterval* ActionFrame::getEasingAction(ActionInterval* action) {
  if (!action) return nullptr;
  if (_easingType == -1) {
    // The custom curve needs four control values; with fewer it stays linear.
    if (_parameters.size() < 4) return action;
    // A failed create returns null; on success the four parameters become the control values in
    // order.
    kite::EaseBezierAction* bezier = kite::EaseBezierAction::create(action);
    if (bezier) bezier->setBezierParamer(_parameters[0], _parameters[1], _parameters[2], _parameters[3]);
    return bezier;
  }
  // Type n uses entry n - 1, so type 4 is EaseQuadraticActionIn and type 30 is EaseBounceInOut.
  // Type 0 and out-of-range types keep the action linear.
  if (_easingType >= 1 && _easingType <= kTweenEaseCount) return kTweenEases[_easingType - 1](action);
  return action;
}

ActionInterval* ActionMoveFrame::getAction(float duration) {
  return getEasingAction(kite::MoveTo::create(duration, _position));
}

ActionInterval* ActionScaleFrame::getAction(float duration) {
  return getEasingAction(kite::ScaleTo::create(duration, _scaleX, _scaleY));
}

ActionInterval* ActionRotationFrame::getAction(float duration) {
  return getEasingAction(kite::RotateTo::create(duration, _rotation));
}

ActionInterval* ActionRotationFrame::getAction(float duration, ActionFrame* srcFrame) {
  auto* source = dynamic_cast<ActionRotationFrame*>(srcFrame);
  if (!source) return getAction(duration);
  // Example: a source at 30 and this frame at 90 make a 60-degree turn from the current angle. A
  // source that is not a rotation frame falls back to RotateTo.
  return getEasingAction(kite::RotateBy::create(duration, _rotation - source->_rotation));
}

ActionInterval* ActionTintFrame::getAction(float duration) {
  return getEasingAction(kite::TintTo::create(duration, _color.r, _color.g, _color.b));
}

ActionInterval* ActionFadeFrame::getAction(float duration) {
  // The stored opacity is a float, converted through int to a byte.
  return getEasingAction(kite::FadeTo::create(duration, static_cast<uint8_t>(int(_opacity))));
}

}  // namespace kitestudio
