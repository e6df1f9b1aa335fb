// What the physics classes need of Chipmunk 7 beyond its plain calls: value
// conversions, the checks that keep refused values away from it (Debian's
// build aborts on them), polygon winding and the shared static body.
#pragma once

#include <chipmunk/chipmunk.h>

#include <vector>

#include "foundation/Vec2.h"

namespace kite {

class PhysicsAdapter {
 public:
  static cpVect toCp(const Vec2& v) { return cpv(v.x, v.y); }
  static Vec2 toVec2(cpVect v) { return Vec2(float(v.x), float(v.y)); }
  static bool isFinite(float value);
  static bool isFinite(const Vec2& v) { return isFinite(v.x) && isFinite(v.y); }

  // Twice the signed area, counter-clockwise positive (y up).
  static double signedArea2(const Vec2* points, int count);
  // At least three finite points turning one way with a non-zero area.
  static bool isConvexPolygon(const Vec2* points, int count);
  // The points counter-clockwise, as the library's polygons need them.
  static std::vector<cpVect> counterClockwise(const std::vector<Vec2>& points);
  static Vec2 centroid(const Vec2* points, int count);

  // The library mass standing for an infinite mass on a dynamic body: the
  // library refuses infinity there; this one no contact or force can move.
  static constexpr cpFloat kInfiniteMassStandIn = 3.4028234663852886e38;

  // The static body every shape sits on while it belongs to no body.
  static cpBody* sharedStaticBody();

  // A library shape's kind, and the world geometry the library computed at
  // its last update of the shape.
  enum class ShapeKind { CIRCLE, SEGMENT, POLYGON };
  static ShapeKind shapeKind(const cpShape* shape);
  static void segmentWorldEnds(const cpShape* shape, Vec2* a, Vec2* b);
  static std::vector<Vec2> polygonWorldVertices(const cpShape* shape);
};

}  // namespace kite
