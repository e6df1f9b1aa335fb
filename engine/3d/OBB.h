// Oriented box: centre, three unit axes and half lengths, with the extent
// vectors (axis × half length) kept in step by every change.
#pragma once

#include "foundation/Vec3.h"
#include "nodes/AABB.h"

namespace kite {

class Mat4;

class OBB {
 public:
  OBB();
  explicit OBB(const AABB& aabb);
  // Fits a box to the points along their principal axes.
  OBB(const Vec3* verts, int num);

  void reset();
  void set(const Vec3& center, const Vec3& xAxis, const Vec3& yAxis, const Vec3& zAxis,
           const Vec3& extents);
  // Same corner order as AABB::getCorners.
  void getCorners(Vec3* verts) const;
  bool containPoint(const Vec3& point) const;
  bool intersects(const OBB& box) const;
  void transform(const Mat4& mat);

  Vec3 _center;
  Vec3 _xAxis;
  Vec3 _yAxis;
  Vec3 _zAxis;
  Vec3 _extentX;
  Vec3 _extentY;
  Vec3 _extentZ;
  Vec3 _extents;

 protected:
  void computeExtAxis();
  void getInterval(const OBB& box, const Vec3& axis, float& min, float& max) const;
  Vec3 getEdgeDirection(int index) const;
  Vec3 getFaceDirection(int index) const;
};

}  // namespace kite
