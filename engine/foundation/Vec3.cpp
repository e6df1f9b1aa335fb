/*
 * Out-of-line parts of Vec3: the shared constants, colour unpacking, cross product and subtraction
 * into a destination, and length and normalisation. Normalisation uses MathUtil::unitScale on the
 * squared length.
 */
#include "foundation/Vec3.h"

#include <cmath>

#include "foundation/MathUtil.h"

namespace kite {

const Vec3 Vec3::ZERO(0.0f, 0.0f, 0.0f);
const Vec3 Vec3::ONE(1.0f, 1.0f, 1.0f);
const Vec3 Vec3::UNIT_X(1.0f, 0.0f, 0.0f);
const Vec3 Vec3::UNIT_Y(0.0f, 1.0f, 0.0f);
const Vec3 Vec3::UNIT_Z(0.0f, 0.0f, 1.0f);

Vec3 Vec3::fromColor(unsigned int color) {
  // Each byte is divided by 255, e.g. 0xFF8000 gives (1, about 0.502, 0). Bits above the low 24
  // are ignored.
  return Vec3(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
              (color & 0xFF) / 255.0f);
}

// The result goes back into this vector through the static form.
void Vec3::cross(const Vec3& v) { cross(*this, v, this); }

void Vec3::cross(const Vec3& a, const Vec3& b, Vec3* dst) {
  // Hands MathUtil the address of each x as the start of its three floats.
  MathUtil::crossVec3(&a.x, &b.x, &dst->x);
}

void Vec3::subtract(const Vec3& a, const Vec3& b, Vec3* dst) {
  dst->x = a.x - b.x;
  dst->y = a.y - b.y;
  dst->z = a.z - b.z;
}

float Vec3::length() const { return std::sqrt(lengthSquared()); }

float Vec3::distance(const Vec3& v) const { return (*this - v).length(); }

void Vec3::normalize() {
  *this *= MathUtil::unitScale(lengthSquared(), KT_MATH_TOLERANCE);
}

Vec3 Vec3::getNormalized() const {
  Vec3 v(*this);
  v.normalize();
  return v;
}

}  // namespace kite
