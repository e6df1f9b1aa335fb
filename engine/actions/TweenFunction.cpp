/*
 * Easing curves that map a normalised time to progress. In general they take 0 to 0 and 1 to 1,
 * though some, such as expoEaseIn, miss exactly. tweenTo() dispatches on a TweenType to one named
 * curve and passes extra parameters only to the elastic and custom curves. The in-out forms double
 * the time and join an ease-in half to an ease-out half at 0.5. The rate-based helpers and
 * bezieratFunction stand apart from the dispatch.
 */
#include "actions/TweenFunction.h"

#include <cmath>

namespace kite {
namespace tweenfunc {

namespace {
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kBackO = 1.70158f;
constexpr float kBackO1 = 2.70158f;
// kBackQ scales the back overshoot by 1.525 for the in-out curve. kBackO1 and kBackQ1 are the same
// values plus 1.
constexpr float kBackQ = 1.70158f * 1.525f;
constexpr float kBackQ1 = kBackQ + 1.0f;
constexpr float kDefaultPeriod = 0.3f;
constexpr float kInOutPeriod = 0.3f * 1.5f;
}  // namespace

float tweenTo(float time, TweenType type, float* easingParam) {
  switch (type) {
    case CustomEase: return customEase(time, easingParam);
    case Linear: return linear(time);
    case SineEaseIn: return sineEaseIn(time);
    case SineEaseOut: return sineEaseOut(time);
    case SineEaseInOut: return sineEaseInOut(time);
    case QuadEaseIn: return quadraticIn(time);
    case QuadEaseOut: return quadraticOut(time);
    case QuadEaseInOut: return quadraticInOut(time);
    case CubicEaseIn: return cubicEaseIn(time);
    case CubicEaseOut: return cubicEaseOut(time);
    case CubicEaseInOut: return cubicEaseInOut(time);
    case QuartEaseIn: return quartEaseIn(time);
    case QuartEaseOut: return quartEaseOut(time);
    case QuartEaseInOut: return quartEaseInOut(time);
    case QuintEaseIn: return quintEaseIn(time);
    case QuintEaseOut: return quintEaseOut(time);
    case QuintEaseInOut: return quintEaseInOut(time);
    case ExpoEaseIn: return expoEaseIn(time);
    case ExpoEaseOut: return expoEaseOut(time);
    case ExpoEaseInOut: return expoEaseInOut(time);
    case CircEaseIn: return circEaseIn(time);
    case CircEaseOut: return circEaseOut(time);
    case CircEaseInOut: return circEaseInOut(time);
    // The elastic curves read only easingParam[0] as their period, and use 0.3 when no array is
    // given.
    case ElasticEaseIn: return elasticEaseIn(time, easingParam ? easingParam[0] : kDefaultPeriod);
    case ElasticEaseOut: return elasticEaseOut(time, easingParam ? easingParam[0] : kDefaultPeriod);
    case ElasticEaseInOut:
      return elasticEaseInOut(time, easingParam ? easingParam[0] : kDefaultPeriod);
    case BackEaseIn: return backEaseIn(time);
    case BackEaseOut: return backEaseOut(time);
    case BackEaseInOut: return backEaseInOut(time);
    case BounceEaseIn: return bounceEaseIn(time);
    case BounceEaseOut: return bounceEaseOut(time);
    case BounceEaseInOut: return bounceEaseInOut(time);
    // An unknown type falls back to the sine in-out curve.
    default: return sineEaseInOut(time);
  }
}

float linear(float time) { return time; }

float sineEaseIn(float time) { return 1.0f - cosf(time * kHalfPi); }
float sineEaseOut(float time) { return sinf(time * kHalfPi); }
float sineEaseInOut(float time) { return -0.5f * (cosf(kPi * time) - 1.0f); }

float quadraticIn(float time) { return time * time; }
float quadraticOut(float time) { return -time * (time - 2.0f); }
float quadraticInOut(float time) {
  float u = time * 2.0f;
  if (u < 1.0f) return 0.5f * u * u;
  float w = u - 1.0f;
  // For example, at time 0.75: u = 1.5, w = 0.5, and the result is -0.5 × (-0.75 - 1) = 0.875.
  return -0.5f * (w * (w - 2.0f) - 1.0f);
}

float cubicEaseIn(float time) { return time * time * time; }
float cubicEaseOut(float time) {
  float v = time - 1.0f;
  return v * v * v + 1.0f;
}
float cubicEaseInOut(float time) {
  float u = time * 2.0f;
  if (u < 1.0f) return 0.5f * u * u * u;
  u -= 2.0f;
  // After shifting u into [-1, 0], the second half mirrors the first about the point (0.5, 0.5).
  return 0.5f * (u * u * u + 2.0f);
}

float quartEaseIn(float time) { return time * time * time * time; }
float quartEaseOut(float time) {
  float v = time - 1.0f;
  return -(v * v * v * v - 1.0f);
}
float quartEaseInOut(float time) {
  float u = time * 2.0f;
  if (u < 1.0f) return 0.5f * u * u * u * u;
  u -= 2.0f;
  return -0.5f * (u * u * u * u - 2.0f);
}

float quintEaseIn(float time) { return time * time * time * time * time; }
float quintEaseOut(float time) {
  float v = time - 1.0f;
  return v * v * v * v * v + 1.0f;
}
float quintEaseInOut(float time) {
  float u = time * 2.0f;
  if (u < 1.0f) return 0.5f * u * u * u * u * u;
  u -= 2.0f;
  return 0.5f * (u * u * u * u * u + 2.0f);
}

float expoEaseIn(float time) {
  // Time 0 is returned exactly. Otherwise 2^(10(t-1)) is shifted down by 0.001, so time 1 gives
  // 0.999.
  return time == 0.0f ? 0.0f : exp2f(10.0f * (time - 1.0f)) - 0.001f;
}
float expoEaseOut(float time) { return time == 1.0f ? 1.0f : 1.0f - exp2f(-10.0f * time); }
float expoEaseInOut(float time) {
  float u = time * 2.0f;
  // At time 0.5 both branches give 0.5. At 0 and 1 the results are 2^-11 and 1 - 2^-11, not exact
  // ends.
  if (u < 1.0f) return 0.5f * exp2f(10.0f * (u - 1.0f));
  return 0.5f * (2.0f - exp2f(-10.0f * (u - 1.0f)));
}

float circEaseIn(float time) {
  // The square root is taken in double. Times with magnitude above 1 make its argument negative
  // and give NaN.
  return static_cast<float>(-(std::sqrt(1.0 - static_cast<double>(time * time)) - 1.0));
}
float circEaseOut(float time) {
  float v = time - 1.0f;
  return sqrtf(1.0f - v * v);
}
float circEaseInOut(float time) {
  float u = time * 2.0f;
  if (u < 1.0f) {
    return static_cast<float>(-0.5 * (std::sqrt(1.0 - static_cast<double>(u * u)) - 1.0));
  }
  u -= 2.0f;
  return static_cast<float>(0.5 * (std::sqrt(1.0 - static_cast<double>(u * u)) + 1.0));
}

float elasticEaseIn(float time, float period) {
  // The ends are returned as given, so the curve meets 0 and 1 exactly despite the oscillation.
  if (time == 0.0f || time == 1.0f) return time;
  float s = period / 4.0f;
  float v = time - 1.0f;
  return -exp2f(10.0f * v) * sinf((v - s) * kPi * 2.0f / period);
}
float elasticEaseOut(float time, float period) {
  if (time == 0.0f || time == 1.0f) return time;
  float s = period / 4.0f;
  return exp2f(-10.0f * time) * sinf((time - s) * kPi * 2.0f / period) + 1.0f;
}
float elasticEaseInOut(float time, float period) {
  if (time == 0.0f || time == 1.0f) return time;
  // Only the in-out curve replaces a zero period, and it uses 0.45.
  if (period == 0.0f) period = kInOutPeriod;
  float s = period / 4.0f;
  float w = time * 2.0f - 1.0f;
  if (w < 0.0f) return -0.5f * exp2f(10.0f * w) * sinf((w - s) * kPi * 2.0f / period);
  return exp2f(-10.0f * w) * sinf((w - s) * kPi * 2.0f / period) * 0.5f + 1.0f;
}

// Dips below 0 before rising. For example, at time 0.5: 0.25 × (1.35079 - 1.70158) ≈ -0.0877.
float backEaseIn(float time) { return time * time * (kBackO1 * time - kBackO); }
float backEaseOut(float time) {
  float v = time - 1.0f;
  return v * v * (kBackO1 * v + kBackO) + 1.0f;
}
float backEaseInOut(float time) {
  float u = time * 2.0f;
  if (u < 1.0f) return 0.5f * u * u * (kBackQ1 * u - kBackQ);
  float w = u - 2.0f;
  return 0.5f * w * w * (kBackQ1 * w + kBackQ) + 1.0f;
}

float bounceTime(float time) {
  double t = time;
  // The thresholds are compared in double. For example, at 0.5 the second arc applies: w ≈
  // -0.04545, and the result is 7.5625 × 0.0020661 + 0.75 = 0.765625.
  if (t < 1.0 / 2.75) return 7.5625f * time * time;
  if (t < 2.0 / 2.75) {
    float w = time - 1.5f / 2.75f;
    return 7.5625f * w * w + 0.75f;
  }
  if (t < 2.5 / 2.75) {
    float w = time - 2.25f / 2.75f;
    return 7.5625f * w * w + 0.9375f;
  }
  float w = time - 2.625f / 2.75f;
  return 7.5625f * w * w + 0.984375f;
}
// The in curve is the out curve mirrored in both time and value.
float bounceEaseIn(float time) { return 1.0f - bounceTime(1.0f - time); }
float bounceEaseOut(float time) { return bounceTime(time); }
float bounceEaseInOut(float time) {
  // Each half runs a full bounce at double speed, scaled into half the output range.
  if (time < 0.5f) return (1.0f - bounceTime(1.0f - time * 2.0f)) * 0.5f;
  return bounceTime(time * 2.0f - 1.0f) * 0.5f + 0.5f;
}

// Reads only the odd entries p[1], p[3], p[5] and p[7] as cubic Bezier weights, so the array must
// hold at least eight floats. A null array gives linear time.
float customEase(float time, float* p) {
  if (!p) return time;
  float r = 1.0f - time;
  return (r * r * r) * p[1] + 3.0f * p[3] * time * (r * r) + 3.0f * p[5] * (time * time) * r +
         p[7] * (time * time * time);
}

float easeIn(float time, float rate) { return powf(time, rate); }
// For example, easeOut(0.25, 2) = 0.25^0.5 = 0.5.
float easeOut(float time, float rate) { return powf(time, 1.0f / rate); }
float easeInOut(float time, float rate) {
  float u = time * 2.0f;
  if (u < 1.0f) return 0.5f * powf(u, rate);
  // The second half mirrors the first, so time 0.5 gives 0.5 for any rate.
  return 1.0f - 0.5f * powf(2.0f - u, rate);
}

float bezieratFunction(float a, float b, float c, float d, float t) {
  float r = 1.0f - t;
  // The same cubic Bezier weighting as customEase, with the four weights passed directly.
  return powf(r, 3.0f) * a + 3.0f * t * (r * r) * b + 3.0f * (t * t) * r * c + powf(t, 3.0f) * d;
}

}  // namespace tweenfunc
}  // namespace kite
