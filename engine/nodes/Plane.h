// A plane n·p = d with a point side test; the frustum's building block.
#pragma once

#include "foundation/Vec3.h"

namespace kite {

enum class PlaneSide { ON_PLANE = 0, FRONT = 1, BEHIND = 2 };

class Plane {
 public:
  Plane();
  // Scales normal and distance by 1/|normal|; a zero normal keeps zero and distance 0.
  void initPlane(const Vec3& normal, float distance);
  float dist2Plane(const Vec3& p) const { return _normal.dot(p) - _distance; }
  // A NaN distance counts as on the plane.
  PlaneSide getSide(const Vec3& point) const;

  const Vec3& getNormal() const { return _normal; }
  float getDist() const { return _distance; }

 protected:
  Vec3 _normal;
  float _distance = 0.0f;
};

}  // namespace kite
