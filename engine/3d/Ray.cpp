/*
 * Casts a normalized half line against boxes. The axis-aligned test checks only the faces whose
 * outer side holds the origin, and keeps the nearest hit. The oriented test moves a copy of the
 * ray into the box's own frame, where the box becomes an axis-aligned one centred on the origin,
 * and then reuses the axis-aligned test.
 */
#include "3d/Ray.h"

#include "3d/OBB.h"
#include "foundation/Mat4.h"
#include "nodes/AABB.h"

namespace kite {

Ray::Ray() : _origin(0, 0, 0), _direction(0, 0, 1) {}

Ray::Ray(const Vec3& origin, const Vec3& direction) { set(origin, direction); }

void Ray::set(const Vec3& origin, const Vec3& direction) {
  _origin = origin;
  _direction = direction;
  // Normalized so that each face-hit t computed below is a distance along the ray.
  _direction.normalize();
}

void Ray::transform(const Mat4& matrix) {
  // The origin is transformed as a point (w = 1), so it takes the matrix's translation; the
  // direction below is transformed without it.
  matrix.transformVector(_origin.x, _origin.y, _origin.z, 1.0f, &_origin);
  matrix.transformVector(&_direction);
  _direction.normalize();
}

bool Ray::intersects(const AABB& box, float* distance) const {
  const Vec3& o = _origin;
  const Vec3& d = _direction;
  const Vec3& mn = box._min;
  const Vec3& mx = box._max;
  if (o.x > mn.x && o.x < mx.x && o.y > mn.y && o.y < mx.y && o.z > mn.z && o.z < mx.z) {
    return true;
  }
  float lowt = 0.0f;
  bool hit = false;
  // axis: the face's axis; the other two bound the hit point.
  auto tryFace = [&](int axis, float plane, float originA, float dirA) {
    const float t = (plane - originA) / dirA;
    if (t < 0.0f) return;
    const Vec3 p = o + d * t;
    const float pc[3] = {p.x, p.y, p.z};
    const float lo[3] = {mn.x, mn.y, mn.z};
    const float hi[3] = {mx.x, mx.y, mx.z};
    for (int k = 0; k < 3; ++k) {
      if (k != axis && (pc[k] < lo[k] || pc[k] > hi[k])) return;
    }
    if (!hit || t < lowt) lowt = t;
    hit = true;
  };
  // A face is tried only when the origin lies on its outer side and the ray heads toward it, so
  // dirA is never zero and t is never negative. Example: origin x = -5, min x = -1 and d.x = 1
  // give t = 4.
  if (o.x <= mn.x && d.x > 0) tryFace(0, mn.x, o.x, d.x);
  if (o.x >= mx.x && d.x < 0) tryFace(0, mx.x, o.x, d.x);
  if (o.y <= mn.y && d.y > 0) tryFace(1, mn.y, o.y, d.y);
  if (o.y >= mx.y && d.y < 0) tryFace(1, mx.y, o.y, d.y);
  if (o.z <= mn.z && d.z > 0) tryFace(2, mn.z, o.z, d.z);
  if (o.z >= mx.z && d.z < 0) tryFace(2, mx.z, o.z, d.z);
  if (distance) *distance = lowt;
  return hit;
}

bool Ray::intersects(const OBB& obb, float* distance) const {
  const AABB local(-obb._extents, obb._extents);
  Mat4 mat;
  mat.m[0] = obb._xAxis.x;
  mat.m[1] = obb._xAxis.y;
  mat.m[2] = obb._xAxis.z;
  mat.m[4] = obb._yAxis.x;
  mat.m[5] = obb._yAxis.y;
  mat.m[6] = obb._yAxis.z;
  mat.m[8] = obb._zAxis.x;
  mat.m[9] = obb._zAxis.y;
  mat.m[10] = obb._zAxis.z;
  mat.m[12] = obb._center.x;
  mat.m[13] = obb._center.y;
  mat.m[14] = obb._center.z;
  Ray ray(*this);
  ray.transform(mat.getInversed());
  return ray.intersects(local, distance);
}

}  // namespace kite
