// Easing curves: map normalised time 0..1 to eased progress.
#pragma once

#include <cstdint>

namespace kite {
namespace tweenfunc {

// Backed by int32_t so values can be stored or passed as plain integers. CustomEase is -1, Linear
// is 0, and each following name counts up by one, so BounceEaseInOut is 30. TWEEN_EASING_MAX does
// not follow on from that run; it is set apart at 10000.
enum TweenType : int32_t {
  CustomEase = -1,
  Linear,
  SineEaseIn,
  SineEaseOut,
  SineEaseInOut,
  QuadEaseIn,
  QuadEaseOut,
  QuadEaseInOut,
  CubicEaseIn,
  CubicEaseOut,
  CubicEaseInOut,
  QuartEaseIn,
  QuartEaseOut,
  QuartEaseInOut,
  QuintEaseIn,
  QuintEaseOut,
  QuintEaseInOut,
  ExpoEaseIn,
  ExpoEaseOut,
  ExpoEaseInOut,
  CircEaseIn,
  CircEaseOut,
  CircEaseInOut,
  ElasticEaseIn,
  ElasticEaseOut,
  ElasticEaseInOut,
  BackEaseIn,
  BackEaseOut,
  BackEaseInOut,
  BounceEaseIn,
  BounceEaseOut,
  BounceEaseInOut,
  TWEEN_EASING_MAX = 10000
};

// The curve of `type` at `time`; unknown types use the sine in-out curve.
float tweenTo(float time, TweenType type, float* easingParam);

float linear(float time);

float sineEaseIn(float time);
float sineEaseOut(float time);
float sineEaseInOut(float time);

float quadraticIn(float time);
float quadraticOut(float time);
float quadraticInOut(float time);

float cubicEaseIn(float time);
float cubicEaseOut(float time);
float cubicEaseInOut(float time);

float quartEaseIn(float time);
float quartEaseOut(float time);
float quartEaseInOut(float time);

float quintEaseIn(float time);
float quintEaseOut(float time);
float quintEaseInOut(float time);

float expoEaseIn(float time);
float expoEaseOut(float time);
float expoEaseInOut(float time);

float circEaseIn(float time);
float circEaseOut(float time);
float circEaseInOut(float time);

// Only the elastic curves take a second float, period, alongside time.
float elasticEaseIn(float time, float period);
float elasticEaseOut(float time, float period);
float elasticEaseInOut(float time, float period);

float backEaseIn(float time);
float backEaseOut(float time);
float backEaseInOut(float time);

float bounceTime(float time);
float bounceEaseIn(float time);
float bounceEaseOut(float time);
float bounceEaseInOut(float time);

// Reads P[1], P[3], P[5] and P[7]; null gives `time`.
float customEase(float time, float* easingParam);

// These three take a caller-chosen rate alongside time, while the named curves above take time
// alone (apart from the elastic period).
float easeIn(float time, float rate);
float easeOut(float time, float rate);
float easeInOut(float time, float rate);

// Takes four values a, b, c, d and a parameter t, all as floats.
float bezieratFunction(float a, float b, float c, float d, float t);

}  // namespace tweenfunc
}  // namespace kite
