#include "nodes/Plane.h"

namespace kite {

Plane::Plane() : _normal(0, 0, 1) {}

void Plane::initPlane(const Vec3& normal, float distance) {
  const float length = normal.length();
  if (length == 0.0f) {
    // No direction to scale by: a zero normal and distance, not NaNs.
    _normal = Vec3::ZERO;
    _distance = 0.0f;
    return;
  }
  const float s = 1.0f / length;
  _normal = normal * s;
  _distance = distance * s;
}

PlaneSide Plane::getSide(const Vec3& point) const {
  const float d = dist2Plane(point);
  if (d > 0) return PlaneSide::FRONT;
  if (d < 0) return PlaneSide::BEHIND;
  return PlaneSide::ON_PLANE;
}

}  // namespace kite
