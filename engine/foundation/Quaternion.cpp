/*
 * Builds quaternions from arrays, axis-angle pairs and matrices, and provides the Hamilton
 * product, normalisation, inversion and two interpolations. Matrix input goes through
 * Mat4::getRotation. The struct form of slerp unpacks the components and calls the scalar form,
 * which approximates spherical interpolation without divisions or trigonometric calls.
 */
#include "foundation/Quaternion.h"

#include <cmath>

#include "foundation/Mat4.h"
#include "foundation/MathUtil.h"
#include "foundation/Vec3.h"

namespace kite {

const Quaternion Quaternion::ZERO(0.0f, 0.0f, 0.0f, 0.0f);

const Quaternion& Quaternion::identity() {
  static const Quaternion value(0.0f, 0.0f, 0.0f, 1.0f);
  return value;
}

Quaternion::Quaternion(const float* array) { set(array); }

Quaternion::Quaternion(const Vec3& axis, float angle) { set(axis, angle); }

Quaternion::Quaternion(const Mat4& m) { set(m); }

void Quaternion::set(const float* array) {
  // A null array gives the identity instead of being read.
  if (!array) {
    setIdentity();
    return;
  }
  set(array[0], array[1], array[2], array[3]);
}

void Quaternion::set(const Vec3& axis, float angle) { createFromAxisAngle(axis, angle, this); }

void Quaternion::set(const Mat4& m) { createFromRotationMatrix(m, this); }

// Normalises a copy of the axis and uses half the angle. For example, axis (0, 0, 2) and angle π
// give n = (0, 0, 1) and s = 1, so the result is (0, 0, 1, ≈0).
void Quaternion::createFromAxisAngle(const Vec3& axis, float angle, Quaternion* dst) {
  const float h = angle * 0.5f;
  const float s = std::sin(h);
  Vec3 n(axis);
  n.normalize();
  dst->x = n.x * s;
  dst->y = n.y * s;
  dst->z = n.z * s;
  dst->w = std::cos(h);
}

void Quaternion::createFromRotationMatrix(const Mat4& m, Quaternion* dst) { m.getRotation(dst); }

void Quaternion::multiply(const Quaternion& q) { multiply(*this, q, this); }

// The results are held in locals until all four are computed, so dst may alias q1 or q2.
void Quaternion::multiply(const Quaternion& q1, const Quaternion& q2, Quaternion* dst) {
  const float x = q1.w * q2.x + q1.x * q2.w + q1.y * q2.z - q1.z * q2.y;
  const float y = q1.w * q2.y - q1.x * q2.z + q1.y * q2.w + q1.z * q2.x;
  const float z = q1.w * q2.z + q1.x * q2.y - q1.y * q2.x + q1.z * q2.w;
  const float w = q1.w * q2.w - q1.x * q2.x - q1.y * q2.y - q1.z * q2.z;
  dst->set(x, y, z, w);
}

void Quaternion::normalize() {
  const float n = MathUtil::unitScale(x * x + y * y + z * z + w * w, KT_MATH_EPSILON);
  x *= n;
  y *= n;
  z *= n;
  w *= n;
}

bool Quaternion::inverse() {
  float n = x * x + y * y + z * z + w * w;
  // At exactly unit length the inverse is the conjugate, so the division is skipped.
  if (n == 1.0f) {
    x = -x;
    y = -y;
    z = -z;
    return true;
  }
  if (n < KT_MATH_EPSILON) return false;
  // For example, (0, 0, 0, 2) has n = 4, which inverts to (0, 0, 0, 0.5).
  n = 1.0f / n;
  x = -x * n;
  y = -y * n;
  z = -z * n;
  w = w * n;
  return true;
}

void Quaternion::lerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst) {
  // Exact endpoints are copied so they come back bit-for-bit unchanged.
  if (t == 0.0f) {
    *dst = q1;
    return;
  }
  if (t == 1.0f) {
    *dst = q2;
    return;
  }
  const float t1 = 1.0f - t;
  dst->set(t1 * q1.x + t * q2.x, t1 * q1.y + t * q2.y, t1 * q1.z + t * q2.z,
           t1 * q1.w + t * q2.w);
}

void Quaternion::slerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst) {
  slerp(q1.x, q1.y, q1.z, q1.w, q2.x, q2.y, q2.z, q2.w, t, &dst->x, &dst->y, &dst->z, &dst->w);
}

void Quaternion::slerp(float q1x, float q1y, float q1z, float q1w, float q2x, float q2y,
                       float q2z, float q2w, float t, float* dstx, float* dsty, float* dstz,
                       float* dstw) {
  // Equal inputs return q1 unchanged, whatever the value of t.
  if (t == 0.0f || (q1x == q2x && q1y == q2y && q1z == q2z && q1w == q2w)) {
    *dstx = q1x;
    *dsty = q1y;
    *dstz = q1z;
    *dstw = q1w;
    return;
  }
  if (t == 1.0f) {
    *dstx = q2x;
    *dsty = q2y;
    *dstz = q2z;
    *dstw = q2w;
    return;
  }

  // A division-free form: the sine ratios come from a truncated series and
  // the half-angle term from one Newton step; the final scale corrects small
  // length errors of the inputs.
  const float cosTheta = q1x * q2x + q1y * q2y + q1z * q2z + q1w * q2w;
  // A negative dot product flips q1's sign through alpha. Since q and −q are the same rotation,
  // this takes the shorter arc.
  float alpha = cosTheta >= 0.0f ? 1.0f : -1.0f;
  // For unit inputs, halfY lies in [1, 2].
  const float halfY = 1.0f + alpha * cosTheta;

  // These steps split t without branching. For t = 0.25 they give c2a = 0.5, c2b = 0 and c1 = 0.5.
  // For t = 0.75 they give c2a = 0, c2b = 0.5 and c1 = 0.5.
  float c2b = t - 0.5f;
  float u = std::fabs(c2b);
  float c2a = u - c2b;
  c2b += u;
  u += u;
  float c1 = 1.0f - u;

  // A polynomial gives a first guess at 1/sqrt(halfY), and the next line refines it with one
  // Newton step.
  float h = 1.09f - (0.476537f - 0.0903321f * halfY) * halfY;
  h *= 1.5f - halfY * h * h;
  const float v = 1.0f - halfY * h;

  auto series = [v](float s) {
    return 1.0f + (s - 1.0f) * v *
                      (-0.333333333f +
                       (s - 4.0f) * v *
                           (0.0333333333f +
                            (s - 9.0f) * v * (-0.00158730159f + (s - 16.0f) * v * 0.0000440917108f)));
  };
  // The series is evaluated at c1² for q1's weight and at u² for the weight carried by c2a or c2b.
  const float ratio1 = series(c1 * c1);
  const float ratio2 = series(u * u);

  c1 *= ratio1 * h;
  c2a *= ratio2;
  c2b *= ratio2;
  // This reapplies the sign chosen for q1.
  alpha *= c1 + c2a;
  const float beta = c1 + c2b;

  const float rx = alpha * q1x + beta * q2x;
  const float ry = alpha * q1y + beta * q2y;
  const float rz = alpha * q1z + beta * q2z;
  const float rw = alpha * q1w + beta * q2w;
  // k is a first-order pull toward unit length. A squared length of 1 gives k = 1, and 1.02 gives
  // k = 0.99.
  const float k = 1.5f - 0.5f * (rx * rx + ry * ry + rz * rz + rw * rw);
  *dstx = rx * k;
  *dsty = ry * k;
  *dstz = rz * k;
  *dstw = rw * k;
}

}  // namespace kite
