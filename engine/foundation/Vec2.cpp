/*
 * Out-of-line parts of Vec2: the shared constant vectors, length and distance built on
 * lengthSquared, scaling by MathUtil::unitScale, tolerance comparison, rotation about a pivot and
 * the line-intersection test.
 */
#include "foundation/Vec2.h"

#include <cmath>

#include "foundation/MathUtil.h"

namespace kite {

const Vec2 Vec2::ZERO(0.0f, 0.0f);
const Vec2 Vec2::ONE(1.0f, 1.0f);
const Vec2 Vec2::ANCHOR_MIDDLE(0.5f, 0.5f);
const Vec2 Vec2::ANCHOR_BOTTOM_LEFT(0.0f, 0.0f);
const Vec2 Vec2::ANCHOR_TOP_LEFT(0.0f, 1.0f);
const Vec2 Vec2::ANCHOR_MIDDLE_BOTTOM(0.5f, 0.0f);

float Vec2::length() const { return std::sqrt(lengthSquared()); }

float Vec2::distance(const Vec2& v) const { return (*this - v).length(); }

float Vec2::distanceSquared(const Vec2& v) const { return (*this - v).lengthSquared(); }

void Vec2::normalize() {
  *this *= MathUtil::unitScale(lengthSquared(), KT_MATH_TOLERANCE);
}

Vec2 Vec2::getNormalized() const {
  Vec2 v(*this);
  v.normalize();
  return v;
}

bool Vec2::equals(const Vec2& v) const {
  return std::fabs(x - v.x) < KT_FLOAT_EPSILON && std::fabs(y - v.y) < KT_FLOAT_EPSILON;
}

Vec2 Vec2::rotateByAngle(const Vec2& pivot, float angle) const {
  const float dx = x - pivot.x, dy = y - pivot.y;
  // The offset from pivot turns by the usual 2D rotation, e.g. (1, 0) about the origin by π/2
  // gives (0, 1), up to rounding.
  const float c = std::cos(angle), s = std::sin(angle);
  return Vec2(pivot.x + dx * c - dy * s, pivot.y + dx * s + dy * c);
}

bool Vec2::isLineIntersect(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D, float* S,
                           float* T) {
  // A segment whose two ends coincide defines no line.
  if ((A.x == B.x && A.y == B.y) || (C.x == D.x && C.y == D.y)) return false;
  const float denom = (D.y - C.y) * (B.x - A.x) - (D.x - C.x) * (B.y - A.y);
  // Parallel or coincident lines give a zero denominator, so no crossing is reported.
  if (denom == 0.0f) return false;
  // S and T solve A + S(B − A) = C + T(D − C), e.g. A (0,0), B (2,0), C (1,−1), D (1,1): denom 4,
  // S = 0.5, T = 0.5, meeting at (1,0). Both in [0, 1] means the segments themselves cross.
  if (S) *S = ((D.x - C.x) * (A.y - C.y) - (D.y - C.y) * (A.x - C.x)) / denom;
  if (T) *T = ((B.x - A.x) * (A.y - C.y) - (B.y - A.y) * (A.x - C.x)) / denom;
  return true;
}

}  // namespace kite
