// Direction helpers of the emitters.
#pragma once

#include "foundation/Vec3.h"

namespace kite {

class PUUtil {
 public:
  // A unit vector perpendicular to v.
  static Vec3 perpendicular(const Vec3& v);
  // direction turned by angle (radians) away from itself in a random plane
  // through it; up (0, 0, 0) picks a perpendicular. Draws from rand().
  static Vec3 randomDeviant(const Vec3& direction, float angle, const Vec3& up = Vec3(0.0f, 0.0f, 0.0f));
  // A fraction in [0, 1) from rand().
  static float randomUnit();
};

}  // namespace kite
