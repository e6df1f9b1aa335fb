// Four-component float vector.
#pragma once

namespace kite {

// A plain four-float aggregate. add, subtract and scale change this vector in place, while the
// operators return new vectors.
class Vec4 {
 public:
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  constexpr Vec4() = default;
  constexpr Vec4(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}

  // Reads 0xRRGGBBAA into (r, g, b, a) / 255.
  static Vec4 fromColor(unsigned int color);

  void set(float xx, float yy, float zz, float ww) { x = xx; y = yy; z = zz; w = ww; }
  // Same as plain assignment.
  void set(const Vec4& v) { *this = v; }

  void add(const Vec4& v) { x += v.x; y += v.y; z += v.z; w += v.w; }
  void subtract(const Vec4& v) { x -= v.x; y -= v.y; z -= v.z; w -= v.w; }
  void scale(float s) { x *= s; y *= s; z *= s; w *= s; }
  // Each component raised to min, then lowered to max.
  void clamp(const Vec4& min, const Vec4& max);

  // Sum of the four component products, e.g. (1,2,3,4)·(1,1,1,1) = 10.
  float dot(const Vec4& v) const { return x * v.x + y * v.y + z * v.z + w * v.w; }

  Vec4 operator+(const Vec4& v) const { return Vec4(x + v.x, y + v.y, z + v.z, w + v.w); }
  Vec4 operator-(const Vec4& v) const { return Vec4(x - v.x, y - v.y, z - v.z, w - v.w); }
  Vec4 operator-() const { return Vec4(-x, -y, -z, -w); }
  Vec4 operator*(float s) const { return Vec4(x * s, y * s, z * s, w * s); }
  // Exact comparison of all four components, with no tolerance.
  bool operator==(const Vec4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
  bool operator!=(const Vec4& v) const { return !(*this == v); }

  static const Vec4 ZERO;
  static const Vec4 ONE;
};

}  // namespace kite
