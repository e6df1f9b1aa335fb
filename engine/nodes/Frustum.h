// A camera's six clipping planes (normals point out), for culling boxes.
#pragma once

#include "nodes/Plane.h"

namespace kite {

class AABB;
class Camera;

class Frustum {
 public:
  Frustum() = default;

  bool initFrustum(const Camera* camera);
  // Conservative: true only when the box lies wholly outside one plane; a
  // frustum never built culls nothing.
  bool isOutOfFrustum(const AABB& aabb) const;

 protected:
  void createPlane(const Camera* camera);

  Plane _planes[6];  // left, right, bottom, top, near, far
  bool _clipNearFar = true;
  bool _initialized = false;
};

}  // namespace kite
