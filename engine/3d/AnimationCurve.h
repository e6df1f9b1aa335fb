// Key-frame curves of N floats per key (3: translation or scale, 4: a
// quaternion x, y, z, w) over key times that run from 0 to 1.
#pragma once

#include <cmath>
#include <cstring>
#include <functional>
#include <new>

#include "foundation/Quaternion.h"
#include "foundation/Ref.h"

namespace kite {

enum class EvaluateType { INT_LINEAR = 0, INT_NEAR = 1, INT_QUAT_SLERP = 2, INT_USER_FUNCTION = 3 };

template <int N>
class AnimationCurve : public Ref {
 public:
  // Copies count times and count * N values; null for count < 1.
  static AnimationCurve* create(const float* keytime, const float* value, int count) {
    if (count < 1 || !keytime || !value) return nullptr;
    auto* curve = new (std::nothrow) AnimationCurve();
    if (!curve) return nullptr;
    curve->_keytime = new float[count];
    curve->_value = new float[count * N];
    std::memcpy(curve->_keytime, keytime, sizeof(float) * count);
    std::memcpy(curve->_value, value, sizeof(float) * count * N);
    curve->_count = count;
    curve->autorelease();
    return curve;
  }

  // Writes N floats into dst (nothing for an unknown type, or a user type
  // without a function). Times outside the keys give the end keys; a time
  // that falls in no segment (NaN, keys out of order) gives the first key.
  void evaluate(float time, float* dst, EvaluateType type) const {
    if (_count == 1 || time <= _keytime[0]) {
      std::memcpy(dst, _value, _componentSize);
      return;
    }
    if (time >= _keytime[_count - 1]) {
      std::memcpy(dst, &_value[(_count - 1) * N], _componentSize);
      return;
    }
    const int index = determineIndex(time);
    if (index < 0) {
      std::memcpy(dst, _value, _componentSize);
      return;
    }
    const float span = _keytime[index + 1] - _keytime[index];
    const float t = span > 0 ? (time - _keytime[index]) / span : 0.0f;
    const float* from = &_value[index * N];
    const float* to = from + N;
    switch (type) {
      case EvaluateType::INT_LINEAR:
        lerp(from, to, t, dst);
        break;
      case EvaluateType::INT_NEAR:
        std::memcpy(dst, std::fabs(t) > 0.5f ? to : from, _componentSize);
        break;
      case EvaluateType::INT_QUAT_SLERP:
        slerp(from, to, t, dst);
        break;
      case EvaluateType::INT_USER_FUNCTION:
        if (_evaluateFun) _evaluateFun(time, dst);
        break;
    }
  }

  // The segment i with keytime[i] <= time <= keytime[i + 1], or -1.
  int determineIndex(float time) const {
    int lo = 0;
    int hi = _count - 2;
    while (lo <= hi) {
      const int mid = lo + (hi - lo) / 2;
      if (_keytime[mid] <= time && time <= _keytime[mid + 1]) return mid;
      if (time < _keytime[mid])
        hi = mid - 1;
      else
        lo = mid + 1;
    }
    return -1;
  }

  void setEvaluateFun(std::function<void(float, float*)> fun) { _evaluateFun = std::move(fun); }
  int getCount() const { return _count; }
  float getStartTime() const { return _keytime[0]; }
  float getEndTime() const { return _keytime[_count - 1]; }

 protected:
  AnimationCurve() = default;
  ~AnimationCurve() override {
    delete[] _value;
    delete[] _keytime;
  }

  static void lerp(const float* from, const float* to, float t, float* dst) {
    for (int c = 0; c < N; ++c) dst[c] = from[c] + t * (to[c] - from[c]);
  }
  // Quaternions only; a three-float curve interpolates linearly.
  static void slerp(const float* from, const float* to, float t, float* dst) {
    if (N != 4) {
      lerp(from, to, t, dst);
      return;
    }
    const Quaternion a(from[0], from[1], from[2], from[3]);
    const Quaternion b(to[0], to[1], to[2], to[3]);
    Quaternion q;
    if (t >= 0)
      Quaternion::slerp(a, b, t, &q);
    else
      Quaternion::slerp(b, a, t, &q);
    const float out[4] = {q.x, q.y, q.z, q.w};
    std::memcpy(dst, out, sizeof(float) * (N < 4 ? N : 4));
  }

  float* _value = nullptr;
  float* _keytime = nullptr;
  int _count = 0;
  int _componentSize = N * static_cast<int>(sizeof(float));
  std::function<void(float, float*)> _evaluateFun;
};

}  // namespace kite
