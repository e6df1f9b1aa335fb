/*
 * Builds random emission directions: perpendicular finds an axis at right angles to a vector, and
 * randomDeviant spins that axis a random amount around the direction, then tilts the direction
 * about it by the given angle.
 */
#include "particles-3d/PUUtil.h"

#include <cmath>
#include <cstdlib>

#include "foundation/Mat4.h"
#include "foundation/Quaternion.h"

namespace kite {

namespace {

Vec3 utilTurn(const Vec3& v, const Vec3& axis, float angle) {
  Quaternion q;
  Quaternion::createFromAxisAngle(axis, angle, &q);
  Mat4 rotation;
  Mat4::createRotation(q, &rotation);
  Vec3 result;
  rotation.transformVector(v, &result);
  return result;
}

}  // namespace

Vec3 PUUtil::perpendicular(const Vec3& v) {
  Vec3 result;
  Vec3::cross(v, Vec3(1.0f, 0.0f, 0.0f), &result);
  // When v lies along the x axis, the first cross product is near zero, so the y axis is used
  // instead.
  if (result.lengthSquared() < 1e-12f) Vec3::cross(v, Vec3(0.0f, 1.0f, 0.0f), &result);
  result.normalize();
  return result;
}

float PUUtil::randomUnit() { return static_cast<float>(rand()) * (1.0f / 2147483648.0f); }

Vec3 PUUtil::randomDeviant(const Vec3& direction, float angle, const Vec3& up) {
  Vec3 newUp = (up.x == 0.0f && up.y == 0.0f && up.z == 0.0f) ? perpendicular(direction) : up;
  const float r = randomUnit();
  newUp = utilTurn(newUp, direction, r * 2.0f * static_cast<float>(M_PI));
  return utilTurn(direction, newUp, angle);
}

}  // namespace kite
