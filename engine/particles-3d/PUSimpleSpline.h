// A cubic spline through 3D points, tangents from the neighbouring points.
#pragma once

#include <vector>

#include "foundation/Mat4.h"
#include "foundation/Vec3.h"

namespace kite {

class PUSimpleSpline {
 public:
  PUSimpleSpline();

  // Appends a point; recomputes the tangents when auto-calculation is on.
  void addPoint(const Vec3& point);
  // (0, 0, 0) with a log line for an index outside the points.
  const Vec3& getPoint(unsigned short index) const;
  unsigned short getNumPoints() const { return static_cast<unsigned short>(_points.size()); }
  void clear();
  void recalcTangents();

  // The point at t over the whole spline (t clamped to [0, 1], NaN as 0);
  // (0, 0, 0) with a log line for an empty spline.
  Vec3 interpolate(float t) const;
  // The point at local parameter t between point fromIndex and the next.
  Vec3 interpolate(unsigned int fromIndex, float t) const;

 private:
  bool _autoCalc = true;
  std::vector<Vec3> _points;
  std::vector<Vec3> _tangents;
  Mat4 _coeffs;  // Hermite basis
};

}  // namespace kite
