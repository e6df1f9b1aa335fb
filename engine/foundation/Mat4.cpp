/*
 * Builds and combines the column-major 4×4 matrices used for transforms and projections. Each
 * factory overwrites its destination in full, except that createPerspective leaves it untouched
 * when it rejects the angle. The in-place operations build such a factory matrix and post-multiply
 * by it through MathUtil. Inversion and the determinant share one set of 2×2 minors per call.
 */
#include "foundation/Mat4.h"

#include <cmath>
#include <cstring>

#include "foundation/MathUtil.h"
#include "foundation/Quaternion.h"
#include "foundation/Vec3.h"
#include "foundation/Vec4.h"

namespace kite {

namespace {
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr float kPiOver2 = 1.57079632679489661923f;
}  // namespace

const Mat4 Mat4::IDENTITY;

static_assert(sizeof(Vec3) == 3 * sizeof(float) && sizeof(Vec4) == 4 * sizeof(float),
              "vectors are passed to the array workers as plain floats");

Mat4::Mat4(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
           float m31, float m32, float m33, float m34, float m41, float m42, float m43,
           float m44) {
  // Arguments arrive row by row and are transposed into column-major storage, so the fourth
  // argument m14, the x translation, lands in m[12].
  const float rows[16] = {m11, m12, m13, m14, m21, m22, m23, m24,
                          m31, m32, m33, m34, m41, m42, m43, m44};
  MathUtil::transposeMatrix(rows, m);
}

Mat4::Mat4(const float* mat) { set(mat); }

void Mat4::set(const float* mat) {
  if (!mat) {
    setIdentity();
    return;
  }
  std::memcpy(m, mat, sizeof(m));
}

void Mat4::setIdentity() { std::memcpy(m, kIdentity, sizeof(m)); }

void Mat4::createScale(float sx, float sy, float sz, Mat4* dst) {
  dst->setIdentity();
  dst->m[0] = sx;
  dst->m[5] = sy;
  dst->m[10] = sz;
}

void Mat4::createTranslation(float x, float y, float z, Mat4* dst) {
  dst->setIdentity();
  dst->m[12] = x;
  dst->m[13] = y;
  dst->m[14] = z;
}

void Mat4::createTranslation(const Vec3& t, Mat4* dst) { createTranslation(t.x, t.y, t.z, dst); }

// With angle π/2, c = 0 and s = 1, so column 0 becomes (0, 1, 0, 0): the x axis turns onto y, a
// counter-clockwise turn seen from +z.
void Mat4::createRotationZ(float angle, Mat4* dst) {
  dst->setIdentity();
  const float c = std::cos(angle), s = std::sin(angle);
  dst->m[0] = c;
  dst->m[1] = s;
  dst->m[4] = -s;
  dst->m[5] = c;
}

void Mat4::createRotation(const Vec3& axis, float angle, Mat4* dst) {
  float x = axis.x, y = axis.y, z = axis.z;
  float n = x * x + y * y + z * z;
  // An axis whose length is at most KT_MATH_EPSILON is used as given instead of being divided by a
  // near-zero length; the exact-1 check skips the square root.
  if (n != 1.0f) {
    n = std::sqrt(n);
    if (n > KT_MATH_EPSILON) {
      n = 1.0f / n;
      x *= n;
      y *= n;
      z *= n;
    }
  }
  const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  float* d = dst->m;
  d[0] = c + t * x * x;
  d[1] = t * x * y + s * z;
  d[2] = t * x * z - s * y;
  d[3] = 0.0f;
  d[4] = t * x * y - s * z;
  d[5] = c + t * y * y;
  d[6] = t * y * z + s * x;
  d[7] = 0.0f;
  d[8] = t * x * z + s * y;
  d[9] = t * y * z - s * x;
  d[10] = c + t * z * z;
  d[11] = 0.0f;
  d[12] = d[13] = d[14] = 0.0f;
  d[15] = 1.0f;
}

void Mat4::createRotation(const Quaternion& q, Mat4* dst) {
  // The doubled components fold in the 2 of the standard formula. The result is a pure rotation
  // only for a unit quaternion, and q is used as given, so (0, 0, 0, 1) gives identity.
  const float x2 = q.x + q.x, y2 = q.y + q.y, z2 = q.z + q.z;
  float* d = dst->m;
  d[0] = 1.0f - q.y * y2 - q.z * z2;
  d[1] = q.x * y2 + q.w * z2;
  d[2] = q.x * z2 - q.w * y2;
  d[3] = 0.0f;
  d[4] = q.x * y2 - q.w * z2;
  d[5] = 1.0f - q.x * x2 - q.z * z2;
  d[6] = q.y * z2 + q.w * x2;
  d[7] = 0.0f;
  d[8] = q.x * z2 + q.w * y2;
  d[9] = q.y * z2 - q.w * x2;
  d[10] = 1.0f - q.x * x2 - q.y * y2;
  d[11] = 0.0f;
  d[12] = d[13] = d[14] = 0.0f;
  d[15] = 1.0f;
}

void Mat4::createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst) {
  createLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z, dst);
}

void Mat4::createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY,
                        float targetZ, float upX, float upY, float upZ, Mat4* dst) {
  const Vec3 eye(eyeX, eyeY, eyeZ);
  Vec3 up(upX, upY, upZ);
  up.normalize();
  Vec3 zaxis;
  // zaxis points from the target back to the eye, so the camera looks along -z.
  Vec3::subtract(eye, Vec3(targetX, targetY, targetZ), &zaxis);
  zaxis.normalize();
  Vec3 xaxis;
  Vec3::cross(up, zaxis, &xaxis);
  xaxis.normalize();
  Vec3 yaxis;
  Vec3::cross(zaxis, xaxis, &yaxis);
  yaxis.normalize();

  float* d = dst->m;
  d[0] = xaxis.x;
  d[1] = yaxis.x;
  d[2] = zaxis.x;
  d[3] = 0.0f;
  d[4] = xaxis.y;
  d[5] = yaxis.y;
  d[6] = zaxis.y;
  d[7] = 0.0f;
  d[8] = xaxis.z;
  d[9] = yaxis.z;
  d[10] = zaxis.z;
  d[11] = 0.0f;
  // The translation is minus the rotated eye, so the eye maps to the origin: eye (0, 0, 5), target
  // at the origin and up +y give unit axes and m[14] = -5.
  d[12] = -xaxis.dot(eye);
  d[13] = -yaxis.dot(eye);
  d[14] = -zaxis.dot(eye);
  d[15] = 1.0f;
}

void Mat4::createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar,
                             Mat4* dst) {
  // Degrees to radians, halved: 60° gives θ ≈ 0.5236 and f = 1/tan θ ≈ 1.732.
  const float theta = fieldOfView * 0.017453292f * 0.5f;
  // A θ at a multiple of π/2 (fov 0 or 180) has a zero or infinite tangent, so the function
  // returns without writing.
  if (std::fabs(std::fmod(theta, kPiOver2)) < KT_MATH_EPSILON) return;
  const float f = 1.0f / std::tan(theta);
  const float fn = 1.0f / (zFar - zNear);
  std::memset(dst->m, 0, sizeof(dst->m));
  // With aspect 1.5, near 1 and far 100: m[0] ≈ 1.155, m[10] = -101/99 ≈ -1.020 and m[14] =
  // -200/99 ≈ -2.020; m[11] = -1 copies -z into w for the perspective divide.
  dst->m[0] = (1.0f / aspectRatio) * f;
  dst->m[5] = f;
  dst->m[10] = -(zFar + zNear) * fn;
  dst->m[11] = -1.0f;
  dst->m[14] = -2.0f * zFar * zNear * fn;
}

void Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top,
                                       float zNear, float zFar, Mat4* dst) {
  std::memset(dst->m, 0, sizeof(dst->m));
  // Maps [left, right] onto [-1, 1]: left 0 and right 480 give m[0] = 1/240 and m[12] = -1, so x =
  // 480 lands on 1.
  dst->m[0] = 2.0f / (right - left);
  dst->m[5] = 2.0f / (top - bottom);
  dst->m[10] = 2.0f / (zNear - zFar);
  dst->m[12] = (left + right) / (left - right);
  dst->m[13] = (top + bottom) / (bottom - top);
  dst->m[14] = (zNear + zFar) / (zNear - zFar);
  dst->m[15] = 1.0f;
}

void Mat4::multiply(const Mat4& mat) { multiply(*this, mat, this); }

void Mat4::multiply(const Mat4& m1, const Mat4& m2, Mat4* dst) {
  MathUtil::multiplyMatrix(m1.m, m2.m, dst->m);
}

void Mat4::rotate(const Quaternion& q) {
  Mat4 r;
  createRotation(q, &r);
  multiply(r);
}

// Post-multiplying makes the new factor act first: translate(5, 0, 0) followed by scale(2) sends
// the point (1, 0, 0) to 2 and then to 7.
void Mat4::scale(float sx, float sy, float sz) {
  Mat4 s;
  createScale(sx, sy, sz, &s);
  multiply(s);
}

void Mat4::scale(const Vec3& s) { scale(s.x, s.y, s.z); }

void Mat4::translate(float x, float y, float z) {
  Mat4 t;
  createTranslation(x, y, z, &t);
  multiply(t);
}

void Mat4::translate(const Vec3& t) { translate(t.x, t.y, t.z); }

void Mat4::transpose() { MathUtil::transposeMatrix(m, m); }

namespace {

// The twelve 2×2 minors of the upper (a) and lower (b) element pairs.
struct Minors {
  float a0, a1, a2, a3, a4, a5, b0, b1, b2, b3, b4, b5;

  explicit Minors(const float* m)
      : a0(m[0] * m[5] - m[1] * m[4]),
        a1(m[0] * m[6] - m[2] * m[4]),
        a2(m[0] * m[7] - m[3] * m[4]),
        a3(m[1] * m[6] - m[2] * m[5]),
        a4(m[1] * m[7] - m[3] * m[5]),
        a5(m[2] * m[7] - m[3] * m[6]),
        b0(m[8] * m[13] - m[9] * m[12]),
        b1(m[8] * m[14] - m[10] * m[12]),
        b2(m[8] * m[15] - m[11] * m[12]),
        b3(m[9] * m[14] - m[10] * m[13]),
        b4(m[9] * m[15] - m[11] * m[13]),
        b5(m[10] * m[15] - m[11] * m[14]) {}

  // Laplace expansion of the first two columns against the last two uses six products of
  // complementary 2×2 minors; for identity only a0 and b5 are 1, so the result is 1.
  float determinant() const {
    return a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0;
  }
};

}  // namespace

float Mat4::determinant() const { return Minors(m).determinant(); }

bool Mat4::inverse() {
  const Minors k(m);
  const float det = k.determinant();
  // Only a determinant at or below 2e-37 in magnitude is refused, which leaves m unchanged; nearly
  // singular matrices are still inverted.
  if (std::fabs(det) <= KT_MATH_TOLERANCE) return false;

  float adj[16];
  adj[0] = m[5] * k.b5 - m[6] * k.b4 + m[7] * k.b3;
  adj[1] = -m[1] * k.b5 + m[2] * k.b4 - m[3] * k.b3;
  adj[2] = m[13] * k.a5 - m[14] * k.a4 + m[15] * k.a3;
  adj[3] = -m[9] * k.a5 + m[10] * k.a4 - m[11] * k.a3;
  adj[4] = -m[4] * k.b5 + m[6] * k.b2 - m[7] * k.b1;
  adj[5] = m[0] * k.b5 - m[2] * k.b2 + m[3] * k.b1;
  adj[6] = -m[12] * k.a5 + m[14] * k.a2 - m[15] * k.a1;
  adj[7] = m[8] * k.a5 - m[10] * k.a2 + m[11] * k.a1;
  adj[8] = m[4] * k.b4 - m[5] * k.b2 + m[7] * k.b0;
  adj[9] = -m[0] * k.b4 + m[1] * k.b2 - m[3] * k.b0;
  adj[10] = m[12] * k.a4 - m[13] * k.a2 + m[15] * k.a0;
  adj[11] = -m[8] * k.a4 + m[9] * k.a2 - m[11] * k.a0;
  adj[12] = -m[4] * k.b3 + m[5] * k.b1 - m[6] * k.b0;
  adj[13] = m[0] * k.b3 - m[1] * k.b1 + m[2] * k.b0;
  adj[14] = -m[12] * k.a3 + m[13] * k.a1 - m[14] * k.a0;
  adj[15] = m[8] * k.a3 - m[9] * k.a1 + m[10] * k.a0;
  // The adjugate is divided by the determinant: scale(2, 2, 2) has det 8 and inverts to a diagonal
  // of 0.5 with m[15] = 1.
  MathUtil::multiplyMatrix(adj, 1.0f / det, m);
  return true;
}

Mat4 Mat4::getInversed() const {
  Mat4 r(*this);
  r.inverse();
  return r;
}

bool Mat4::decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const {
  if (translation) translation->set(m[12], m[13], m[14]);
  if (!scale && !rotation) return true;

  Vec3 xaxis(m[0], m[1], m[2]);
  Vec3 yaxis(m[4], m[5], m[6]);
  Vec3 zaxis(m[8], m[9], m[10]);
  const float sx = xaxis.length();
  const float sy = yaxis.length();
  float sz = zaxis.length();
  // A negative determinant means a reflection, which is recorded as a negative z scale.
  if (determinant() < 0.0f) sz = -sz;
  if (scale) scale->set(sx, sy, sz);
  // The scale is written before the degenerate-axis check, so a false return can still have filled
  // scale and translation.
  if (!rotation) return true;
  if (sx < KT_MATH_TOLERANCE || sy < KT_MATH_TOLERANCE || std::fabs(sz) < KT_MATH_TOLERANCE)
    return false;

  xaxis *= 1.0f / sx;
  yaxis *= 1.0f / sy;
  zaxis *= 1.0f / sz;

  // trace is 4w² for the normalized rotation; for identity it is 4, so s = 0.25, which gives w = 1
  // and x = y = z = 0.
  const float trace = xaxis.x + yaxis.y + zaxis.z + 1.0f;
  if (trace > KT_MATH_EPSILON) {
    const float s = 0.5f / std::sqrt(trace);
    rotation->w = 0.25f / s;
    rotation->x = (yaxis.z - zaxis.y) * s;
    rotation->y = (zaxis.x - xaxis.z) * s;
    rotation->z = (xaxis.y - yaxis.x) * s;
  } else if (xaxis.x > yaxis.y && xaxis.x > zaxis.z) {
    const float s = 0.5f / std::sqrt(1.0f + xaxis.x - yaxis.y - zaxis.z);
    rotation->w = (yaxis.z - zaxis.y) * s;
    rotation->x = 0.25f / s;
    rotation->y = (yaxis.x + xaxis.y) * s;
    rotation->z = (zaxis.x + xaxis.z) * s;
  } else if (yaxis.y > zaxis.z) {
    const float s = 0.5f / std::sqrt(1.0f + yaxis.y - xaxis.x - zaxis.z);
    rotation->w = (zaxis.x - xaxis.z) * s;
    rotation->x = (yaxis.x + xaxis.y) * s;
    rotation->y = 0.25f / s;
    rotation->z = (zaxis.y + yaxis.z) * s;
  } else {
    const float s = 0.5f / std::sqrt(1.0f + zaxis.z - xaxis.x - yaxis.y);
    rotation->w = (xaxis.y - yaxis.x) * s;
    rotation->x = (zaxis.x + xaxis.z) * s;
    rotation->y = (zaxis.y + yaxis.z) * s;
    rotation->z = 0.25f / s;
  }
  return true;
}

bool Mat4::getRotation(Quaternion* rotation) const { return decompose(nullptr, rotation, nullptr); }

// w = 0 treats v as a direction, so translation is ignored.
void Mat4::transformVector(Vec3* v) const { transformVector(v->x, v->y, v->z, 0.0f, v); }

void Mat4::transformVector(const Vec3& v, Vec3* dst) const {
  transformVector(v.x, v.y, v.z, 0.0f, dst);
}

void Mat4::transformVector(float x, float y, float z, float w, Vec3* dst) const {
  MathUtil::transformVec4(m, x, y, z, w, &dst->x);
}

void Mat4::transformVector(Vec4* v) const { transformVector(*v, v); }

void Mat4::transformVector(const Vec4& v, Vec4* dst) const {
  MathUtil::transformVec4(m, &v.x, &dst->x);
}

}  // namespace kite
