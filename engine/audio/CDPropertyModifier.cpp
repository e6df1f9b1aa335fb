/*
 * Evaluates a float curve between a start and an end value and drives a modifier's target property
 * along it. modify passes the fraction done to the interpolator while it is below 1. At 1 or
 * beyond it sets the end value and, if asked, stops the target.
 */
#include "audio/CDPropertyModifier.h"

#include <cmath>


namespace kite {

float CDFloatInterpolator::interpolate(float t) const {
  // A NaN fails t < 1, so it also yields the end value.
  if (!(t < 1.0f)) return end;  // also NaN
  const float s = start, e = end;
  switch (interpolationType) {
    case CDInterpolationLinear:
      return s + (e - s) * t;
    case CDInterpolationSCurve: {
      // Smoothstep: t = 0.5 gives 0.25 × 2 = 0.5, the midpoint, with flat slopes at both ends.
      const double f = static_cast<double>(t) * t * (3.0 - 2.0 * t);
      return s + static_cast<float>(f) * (e - s);
    }
    case CDInterpolationExponential:
      if (e > s) {
        // For a rising range, t = 0.5 gives 2^-5 − 0.001 = 0.03025 of the way. The curve stays
        // near the start and climbs late.
        const float d = t == 0.0f ? 0.0f : static_cast<float>(std::pow(2.0, 10.0 * (t - 1.0)) - 0.001);
        return s + d * (e - s);
      }
      // For a falling or flat range, t = 0.5 gives 1 − 2^-5 = 0.96875 of the way, so the value
      // moves early and settles slowly.
      return s + (e - s) * static_cast<float>(1.0 - std::pow(2.0, -10.0 * t));
    default:
      return 0.0f;
  }
}

CDPropertyModifier::CDPropertyModifier(Ref* target, int interpolationType, float startVal, float endVal)
    : _interpolator(new CDFloatInterpolator(interpolationType, startVal, endVal)),
      _startValue(startVal),
      _endValue(endVal),
      _target(target) {
  // The target is held for the modifier's lifetime and released in the destructor.
  if (_target) _target->retain();
}

CDPropertyModifier::~CDPropertyModifier() {
  if (_target) _target->release();
  // The interpolator is created by the constructor and owned only by this modifier.
  _interpolator->release();
}

void CDPropertyModifier::setStartValue(float v) {
  _startValue = v;
  // The interpolator's copy is kept in step so later interpolate calls use the new start.
  _interpolator->start = v;
}

void CDPropertyModifier::setEndValue(float v) {
  _endValue = v;
  _interpolator->end = v;
}

void CDPropertyModifier::modify(float t) {
  if (t < 1.0f) {
    _setTargetProperty(_interpolator->interpolate(t));
    return;
  }
  // The final step uses _endValue directly, so the last value is exact whatever the curve.
  _setTargetProperty(_endValue);
  if (_stopTargetWhenComplete) _stopTarget();
}

}  // namespace kite
