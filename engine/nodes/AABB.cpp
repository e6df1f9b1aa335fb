/*
 * Keeps an axis-aligned box as a min and a max corner and answers overlap, containment and
 * emptiness tests from them. reset sets min above max so isEmpty reports true, and updateMinMax or
 * merge then widen the bounds point by point or box by box. transform rebuilds the box from its
 * eight corners after a matrix has moved them.
 */
#include "nodes/AABB.h"

#include <algorithm>

#include "foundation/Mat4.h"

namespace kite {

namespace {
constexpr float kEmptyBound = 99999.0f;

bool axisOverlaps(float minA, float maxA, float minB, float maxB) {
  // Touching intervals count as overlapping: [0,1] and [1,2] meet at 1.
  return (minA >= minB && minA <= maxB) || (minB >= minA && minB <= maxA);
}
}  // namespace

AABB::AABB() { reset(); }

AABB::AABB(const Vec3& min, const Vec3& max) : _min(min), _max(max) {}

void AABB::set(const Vec3& min, const Vec3& max) {
  _min = min;
  _max = max;
}

Vec3 AABB::getCenter() const { return (_min + _max) * 0.5f; }

void AABB::getCorners(Vec3* dst) const {
  // The first four corners lie at max z, the last four at min z.
  dst[0].set(_min.x, _max.y, _max.z);
  dst[1].set(_min.x, _min.y, _max.z);
  dst[2].set(_max.x, _min.y, _max.z);
  dst[3].set(_max.x, _max.y, _max.z);
  dst[4].set(_max.x, _max.y, _min.z);
  dst[5].set(_max.x, _min.y, _min.z);
  dst[6].set(_min.x, _min.y, _min.z);
  dst[7].set(_min.x, _max.y, _min.z);
}

bool AABB::intersects(const AABB& aabb) const {
  return axisOverlaps(_min.x, _max.x, aabb._min.x, aabb._max.x) &&
         axisOverlaps(_min.y, _max.y, aabb._min.y, aabb._max.y) &&
         axisOverlaps(_min.z, _max.z, aabb._min.z, aabb._max.z);
}

bool AABB::containPoint(const Vec3& p) const {
  return p.x >= _min.x && p.x <= _max.x && p.y >= _min.y && p.y <= _max.y && p.z >= _min.z &&
         p.z <= _max.z;
}

void AABB::merge(const AABB& box) {
  _min.set(std::min(_min.x, box._min.x), std::min(_min.y, box._min.y),
           std::min(_min.z, box._min.z));
  _max.set(std::max(_max.x, box._max.x), std::max(_max.y, box._max.y),
           std::max(_max.z, box._max.z));
}

void AABB::updateMinMax(const Vec3* points, int64_t num) {
  if (!points) return;
  for (int64_t i = 0; i < num; ++i) {
    const Vec3& p = points[i];
    if (p.x < _min.x) _min.x = p.x;
    if (p.y < _min.y) _min.y = p.y;
    if (p.z < _min.z) _min.z = p.z;
    if (p.x > _max.x) _max.x = p.x;
    if (p.y > _max.y) _max.y = p.y;
    if (p.z > _max.z) _max.z = p.z;
  }
}

// Any axis with min above max makes the box empty, as reset leaves it.
bool AABB::isEmpty() const { return _min.x > _max.x || _min.y > _max.y || _min.z > _max.z; }

void AABB::reset() {
  _min.set(kEmptyBound, kEmptyBound, kEmptyBound);
  _max.set(-kEmptyBound, -kEmptyBound, -kEmptyBound);
}

void AABB::transform(const Mat4& mat) {
  Vec3 corners[8];
  getCorners(corners);
  // Each corner is transformed as a point with w = 1; taking their bounds afterwards makes a
  // rotated box grow to enclose the moved corners.
  for (Vec3& c : corners) mat.transformVector(c.x, c.y, c.z, 1.0f, &c);
  reset();
  updateMinMax(corners, 8);
}

}  // namespace kite
