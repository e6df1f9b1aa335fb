// Three-component float vector.
#pragma once

namespace kite {

class Vec3 {
 public:
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vec3() = default;
  constexpr Vec3(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}

  // Reads 0xRRGGBB into (r, g, b) / 255.
  static Vec3 fromColor(unsigned int color);

  void set(float xx, float yy, float zz) { x = xx; y = yy; z = zz; }

  float dot(const Vec3& v) const { return x * v.x + y * v.y + z * v.z; }
  static float dot(const Vec3& a, const Vec3& b) { return a.dot(b); }
  // this = this × v.
  void cross(const Vec3& v);
  // dst = a × b; dst may be a or b.
  static void cross(const Vec3& a, const Vec3& b, Vec3* dst);
  // dst = a − b.
  static void subtract(const Vec3& a, const Vec3& b, Vec3* dst);

  float lengthSquared() const { return x * x + y * y + z * z; }
  float length() const;
  float distance(const Vec3& v) const;

  // Scales to unit length unless already exactly unit length or too short.
  void normalize();
  Vec3 getNormalized() const;

  Vec3 operator+(const Vec3& v) const { return Vec3(x + v.x, y + v.y, z + v.z); }
  Vec3 operator-(const Vec3& v) const { return Vec3(x - v.x, y - v.y, z - v.z); }
  Vec3 operator-() const { return Vec3(-x, -y, -z); }
  Vec3 operator*(float s) const { return Vec3(x * s, y * s, z * s); }
  Vec3 operator/(float s) const { return Vec3(x / s, y / s, z / s); }
  Vec3& operator+=(const Vec3& v) { x += v.x; y += v.y; z += v.z; return *this; }
  Vec3& operator-=(const Vec3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
  Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  bool operator==(const Vec3& v) const { return x == v.x && y == v.y && z == v.z; }
  bool operator!=(const Vec3& v) const { return !(*this == v); }

  static const Vec3 ZERO;
  static const Vec3 ONE;
  static const Vec3 UNIT_X;
  static const Vec3 UNIT_Y;
  static const Vec3 UNIT_Z;
};

inline Vec3 operator*(float s, const Vec3& v) { return v * s; }

}  // namespace kite
