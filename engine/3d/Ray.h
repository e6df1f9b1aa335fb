// A half line for picking, tested against axis-aligned and oriented boxes.
#pragma once

#include "foundation/Vec3.h"

namespace kite {

class AABB;
class Mat4;
class OBB;

class Ray {
 public:
  Ray();
  Ray(const Vec3& origin, const Vec3& direction);

  void set(const Vec3& origin, const Vec3& direction);
  // distance (may be null) receives the distance to the nearest face hit; it
  // is left alone when the origin lies inside the box.
  bool intersects(const AABB& aabb, float* distance = nullptr) const;
  bool intersects(const OBB& obb, float* distance = nullptr) const;
  void transform(const Mat4& matrix);

  Vec3 _origin;
  Vec3 _direction;
};

}  // namespace kite
