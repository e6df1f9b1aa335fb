/*
 * Stores control points with one tangent per point and evaluates a cubic Hermite curve through
 * them. While auto-calculation is on, addPoint recomputes every tangent, so interpolation reads
 * tangents that match the points. A spline whose first and last points are equal is treated as
 * closed and gets matching end tangents. Requests that fall outside the points log a line and
 * return the origin.
 */
#include "particles-3d/PUSimpleSpline.h"

#include <cmath>

#include "foundation/Log.h"
#include "foundation/Vec4.h"

namespace kite {

namespace {
// Returned by reference for invalid requests, so it must outlive every caller; a namespace
// constant does.
const Vec3 kSplineOrigin(0.0f, 0.0f, 0.0f);
}

PUSimpleSpline::PUSimpleSpline()
    : _coeffs(2.0f, -3.0f, 0.0f, 1.0f,
              -2.0f, 3.0f, 0.0f, 0.0f,
              1.0f, -2.0f, 1.0f, 0.0f,
              1.0f, -1.0f, 0.0f, 0.0f) {}

void PUSimpleSpline::addPoint(const Vec3& point) {
  _points.push_back(point);
  if (_autoCalc) recalcTangents();
}

const Vec3& PUSimpleSpline::getPoint(unsigned short index) const {
  if (index >= _points.size()) {
    KTLOG("PUSimpleSpline: point %u of %zu asked for", static_cast<unsigned>(index), _points.size());
    return kSplineOrigin;
  }
  return _points[index];
}

void PUSimpleSpline::clear() {
  _points.clear();
  _tangents.clear();
}

void PUSimpleSpline::recalcTangents() {
  const size_t n = _points.size();
  if (n < 2) return;
  const Vec3& first = _points[0];
  const Vec3& last = _points[n - 1];
  // Exact equality only: end points that differ by rounding make an open spline.
  const bool closed = first.x == last.x && first.y == last.y && first.z == last.z;

  _tangents.resize(n);
  for (size_t i = 0; i < n; ++i) {
    if (i == 0) {
      // In a closed spline, point n-1 repeats point 0, so the neighbours across the seam are point
      // 1 and point n-2.
      _tangents[i] = closed ? (_points[1] - _points[n - 2]) * 0.5f : (_points[1] - _points[0]) * 0.5f;
    } else if (i == n - 1) {
      _tangents[i] = closed ? _tangents[0] : (_points[i] - _points[i - 1]) * 0.5f;
    } else {
      _tangents[i] = (_points[i + 1] - _points[i - 1]) * 0.5f;
    }
  }
}

Vec3 PUSimpleSpline::interpolate(float t) const {
  if (_points.empty()) {
    KTLOG("PUSimpleSpline: interpolate on a spline without points");
    return kSplineOrigin;
  }
  if (!(t > 0.0f)) t = 0.0f;  // NaN too
  if (t > 1.0f) t = 1.0f;
  // With 5 points and t = 0.6, segment is 2.4, giving fromIndex 2 and local 0.4; t = 1 gives
  // fromIndex 4, the last point, which the other overload returns whole.
  const float segment = t * static_cast<float>(_points.size() - 1);
  const auto fromIndex = static_cast<unsigned int>(segment);
  return interpolate(fromIndex, segment - static_cast<float>(fromIndex));
}

Vec3 PUSimpleSpline::interpolate(unsigned int fromIndex, float t) const {
  if (fromIndex >= _points.size()) {
    KTLOG("PUSimpleSpline: interpolate from point %u of %zu", fromIndex, _points.size());
    return kSplineOrigin;
  }
  if (fromIndex + 1 == _points.size() || t == 0.0f) return _points[fromIndex];
  if (t == 1.0f) return _points[fromIndex + 1];

  const Vec3& p = _points[fromIndex];
  const Vec3& q = _points[fromIndex + 1];
  const Vec3& tp = _tangents[fromIndex];
  const Vec3& tq = _tangents[fromIndex + 1];
  // Rows x, y and z hold both points and both tangents; multiplied by the basis matrix, each row
  // becomes cubic coefficients that the transform applies to (t³, t², t, 1).
  const Mat4 pt(p.x, q.x, tp.x, tq.x,
                p.y, q.y, tp.y, tq.y,
                p.z, q.z, tp.z, tq.z,
                1.0f, 1.0f, 1.0f, 1.0f);
  const float t2 = t * t;
  Vec4 powers(t2 * t, t2, t, 1.0f);
  (pt * _coeffs).transformVector(&powers);
  return Vec3(powers.x, powers.y, powers.z);
}

}  // namespace kite
