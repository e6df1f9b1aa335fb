// Two-component float vector: points, directions and anchor points.
#pragma once

namespace kite {

class Vec2 {
 public:
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vec2() = default;
  constexpr Vec2(float xx, float yy) : x(xx), y(yy) {}

  void set(float xx, float yy) { x = xx; y = yy; }

  float dot(const Vec2& v) const { return x * v.x + y * v.y; }
  float lengthSquared() const { return x * x + y * y; }
  float length() const;
  float distance(const Vec2& v) const;
  float distanceSquared(const Vec2& v) const;

  // Scales to unit length unless already exactly unit length or too short.
  void normalize();
  Vec2 getNormalized() const;

  // Component-wise comparison within the float machine epsilon.
  bool equals(const Vec2& v) const;

  // This point rotated counter-clockwise about pivot by angle (radians).
  Vec2 rotateByAngle(const Vec2& pivot, float angle) const;

  // Tests the infinite lines AB and CD. On a hit, S and T (when given) are the
  // parameters of the crossing along AB and CD.
  static bool isLineIntersect(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D,
                              float* S = nullptr, float* T = nullptr);

  Vec2 operator+(const Vec2& v) const { return Vec2(x + v.x, y + v.y); }
  Vec2 operator-(const Vec2& v) const { return Vec2(x - v.x, y - v.y); }
  Vec2 operator-() const { return Vec2(-x, -y); }
  Vec2 operator*(float s) const { return Vec2(x * s, y * s); }
  Vec2 operator/(float s) const { return Vec2(x / s, y / s); }
  Vec2& operator+=(const Vec2& v) { x += v.x; y += v.y; return *this; }
  Vec2& operator-=(const Vec2& v) { x -= v.x; y -= v.y; return *this; }
  Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
  Vec2& operator/=(float s) { x /= s; y /= s; return *this; }
  bool operator==(const Vec2& v) const { return x == v.x && y == v.y; }
  bool operator!=(const Vec2& v) const { return !(*this == v); }

  static const Vec2 ZERO;
  static const Vec2 ONE;
  static const Vec2 ANCHOR_MIDDLE;
  static const Vec2 ANCHOR_BOTTOM_LEFT;
  static const Vec2 ANCHOR_TOP_LEFT;
  static const Vec2 ANCHOR_MIDDLE_BOTTOM;
};

inline Vec2 operator*(float s, const Vec2& v) { return v * s; }

}  // namespace kite
