/*
 * Builds six clipping planes from a camera's view-projection matrix and tests axis-aligned boxes
 * against them; the planes are computed only in initFrustum, so it must run again whenever the
 * camera's matrix changes.
 */
#include "nodes/Frustum.h"

#include "nodes/AABB.h"
#include "nodes/Camera.h"

namespace kite {

bool Frustum::initFrustum(const Camera* camera) {
  // Always reports success; the flag is set even though createPlane does no checking.
  _initialized = true;
  createPlane(camera);
  return true;
}

void Frustum::createPlane(const Camera* camera) {
  const Mat4& m = camera->getViewProjectionMatrix();
  struct Row { float x, y, z, w; };
  Row row[4];
  // Gathers elements i, 4+i, 8+i and 12+i, which is row i when Mat4 stores its columns one after
  // another.
  for (int i = 0; i < 4; ++i) row[i] = {m.m[i], m.m[4 + i], m.m[8 + i], m.m[12 + i]};
  auto make = [](Plane& plane, const Row& a, const Row& b, float sign) {
    const Row r{a.x + sign * b.x, a.y + sign * b.y, a.z + sign * b.z, a.w + sign * b.w};
    plane.initPlane(Vec3(-r.x, -r.y, -r.z), r.w);
  };
  // row[0], row[1] and row[2] added to and then subtracted from the w row give the x, y and z
  // pairs.
  make(_planes[0], row[3], row[0], 1.0f);
  make(_planes[1], row[3], row[0], -1.0f);
  make(_planes[2], row[3], row[1], 1.0f);
  make(_planes[3], row[3], row[1], -1.0f);
  make(_planes[4], row[3], row[2], 1.0f);
  make(_planes[5], row[3], row[2], -1.0f);
}

bool Frustum::isOutOfFrustum(const AABB& aabb) const {
  if (!_initialized) return false;
  // _clipNearFar starts true and nothing shown changes it, so all six planes are tested.
  const int planes = _clipNearFar ? 6 : 4;
  for (int i = 0; i < planes; ++i) {
    const Vec3& n = _planes[i].getNormal();
    // Picks the box corner furthest against the outward normal; if even that corner is in front,
    // the whole box is outside. Normal (1,0,0) with x from 2 to 5 tests x = 2.
    const Vec3 corner(n.x < 0 ? aabb._max.x : aabb._min.x, n.y < 0 ? aabb._max.y : aabb._min.y,
                      n.z < 0 ? aabb._max.z : aabb._min.z);
    if (_planes[i].getSide(corner) == PlaneSide::FRONT) return true;
  }
  return false;
}

}  // namespace kite
