// Rotation quaternion (x, y, z, w) with w the scalar part.
#pragma once

namespace kite {

class Vec3;
class Mat4;

class Quaternion {
 public:
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  constexpr Quaternion() = default;
  constexpr Quaternion(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}
  // Four floats in x, y, z, w order.
  explicit Quaternion(const float* array);
  Quaternion(const Vec3& axis, float angle);
  explicit Quaternion(const Mat4& m);

  void set(float xx, float yy, float zz, float ww) { x = xx; y = yy; z = zz; w = ww; }
  void set(const float* array);
  void set(const Vec3& axis, float angle);
  void set(const Mat4& m);
  void set(const Quaternion& q) { *this = q; }
  void setIdentity() { set(0.0f, 0.0f, 0.0f, 1.0f); }

  bool isZero() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 0.0f; }
  bool isIdentity() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 1.0f; }

  static void createFromAxisAngle(const Vec3& axis, float angle, Quaternion* dst);
  static void createFromRotationMatrix(const Mat4& m, Quaternion* dst);

  // this = this ⊗ q.
  void multiply(const Quaternion& q);
  // Hamilton product; dst may be q1 or q2.
  static void multiply(const Quaternion& q1, const Quaternion& q2, Quaternion* dst);

  void normalize();
  // False, leaving it unchanged, when the quaternion is (nearly) zero.
  bool inverse();

  // Component-wise, not normalised.
  static void lerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst);
  // Spherical interpolation for t in [0, 1] (fast approximation).
  static void slerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst);
  static void slerp(float q1x, float q1y, float q1z, float q1w, float q2x, float q2y, float q2z,
                    float q2w, float t, float* dstx, float* dsty, float* dstz, float* dstw);

  Quaternion operator*(const Quaternion& q) const {
    Quaternion r;
    multiply(*this, q, &r);
    return r;
  }
  bool operator==(const Quaternion& q) const {
    return x == q.x && y == q.y && z == q.z && w == q.w;
  }
  bool operator!=(const Quaternion& q) const { return !(*this == q); }

  // A shared (0, 0, 0, 1).
  static const Quaternion& identity();
  static const Quaternion ZERO;
};

}  // namespace kite
