// Axis-aligned box. The empty box uses ±99999 sentinels so that a first
// merge or growth takes the other operand's values.
#pragma once

#include <cstdint>

#include "foundation/Vec3.h"

namespace kite {

class Mat4;

class AABB {
 public:
  AABB();
  AABB(const Vec3& min, const Vec3& max);

  void set(const Vec3& min, const Vec3& max);
  Vec3 getCenter() const;
  // Front face (+z) counter-clockwise from its left top corner, then the back face.
  void getCorners(Vec3* dst) const;
  bool intersects(const AABB& aabb) const;
  bool containPoint(const Vec3& point) const;
  void merge(const AABB& box);
  void updateMinMax(const Vec3* points, int64_t num);
  bool isEmpty() const;
  void reset();
  // The axis-aligned box of the eight corners transformed as points.
  void transform(const Mat4& mat);

  Vec3 _min;
  Vec3 _max;
};

}  // namespace kite
