/*
 * Geometry helpers between the engine's Vec2 and the Chipmunk physics library: orientation,
 * convexity and centroid computed in double precision, counter-clockwise vertex lists, one shared
 * static body, and readers of the world-space points Chipmunk keeps in its shape structs.
 */
#include "physics/PhysicsAdapter.h"

#include <chipmunk/chipmunk_structs.h>

#include <algorithm>
#include <cmath>

namespace kite {

bool PhysicsAdapter::isFinite(float value) { return std::isfinite(value); }

// Twice the signed area by the shoelace sum, positive for counter-clockwise order: the unit square
// (0,0), (1,0), (1,1), (0,1) gives 2.
double PhysicsAdapter::signedArea2(const Vec2* points, int count) {
  double sum = 0.0;
  for (int i = 0; i < count; ++i) {
    const Vec2& a = points[i];
    const Vec2& b = points[(i + 1) % count];
    sum += double(a.x) * double(b.y) - double(b.x) * double(a.y);
  }
  return sum;
}

// Collinear triples are skipped; every other turn must share one sign and the outline must enclose
// area. Non-finite points or fewer than three fail.
bool PhysicsAdapter::isConvexPolygon(const Vec2* points, int count) {
  if (!points || count < 3) return false;
  for (int i = 0; i < count; ++i)
    if (!isFinite(points[i])) return false;
  int sign = 0;
  for (int i = 0; i < count; ++i) {
    const Vec2& a = points[i];
    const Vec2& b = points[(i + 1) % count];
    const Vec2& c = points[(i + 2) % count];
    double cross = (double(b.x) - a.x) * (double(c.y) - b.y) - (double(b.y) - a.y) * (double(c.x) - b.x);
    if (cross == 0.0) continue;
    int s = cross > 0 ? 1 : -1;
    if (sign && s != sign) return false;
    sign = s;
  }
  return sign != 0 && signedArea2(points, count) != 0.0;
}

std::vector<cpVect> PhysicsAdapter::counterClockwise(const std::vector<Vec2>& points) {
  std::vector<cpVect> out;
  out.reserve(points.size());
  for (const Vec2& p : points) out.push_back(toCp(p));
  // A zero-area list keeps its order.
  if (signedArea2(points.data(), int(points.size())) < 0) std::reverse(out.begin(), out.end());
  return out;
}

Vec2 PhysicsAdapter::centroid(const Vec2* points, int count) {
  if (!points || count <= 0) return Vec2::ZERO;
  std::vector<cpVect> verts;
  verts.reserve(size_t(count));
  for (int i = 0; i < count; ++i) verts.push_back(toCp(points[i]));
  // Two points (0,0) and (2,0) give (1,0).
  if (count < 3 || signedArea2(points, count) == 0.0) {
    // The library divides by the area; a degenerate outline takes the mean.
    cpVect sum = cpvzero;
    for (const cpVect& v : verts) sum = cpvadd(sum, v);
    return toVec2(cpvmult(sum, 1.0 / count));
  }
  return toVec2(cpCentroidForPoly(count, verts.data()));
}

cpBody* PhysicsAdapter::sharedStaticBody() {
  // Created on the first call and shared by every caller after it.
  static cpBody* body = cpBodyNewStatic();
  return body;
}

PhysicsAdapter::ShapeKind PhysicsAdapter::shapeKind(const cpShape* shape) {
  switch (shape->klass->type) {
    case CP_CIRCLE_SHAPE:
      return ShapeKind::CIRCLE;
    case CP_SEGMENT_SHAPE:
      return ShapeKind::SEGMENT;
    // Every other type maps to POLYGON.
    default:
      return ShapeKind::POLYGON;
  }
}

void PhysicsAdapter::segmentWorldEnds(const cpShape* shape, Vec2* a, Vec2* b) {
  // Reads the struct directly, so the shape must be a segment, as shapeKind reports.
  const auto* segment = reinterpret_cast<const cpSegmentShape*>(shape);
  *a = toVec2(segment->ta);
  *b = toVec2(segment->tb);
}

std::vector<Vec2> PhysicsAdapter::polygonWorldVertices(const cpShape* shape) {
  // The transformed planes come first; each starts at its vertex.
  const auto* poly = reinterpret_cast<const cpPolyShape*>(shape);
  std::vector<Vec2> vertices;
  vertices.reserve(size_t(poly->count));
  for (int i = 0; i < poly->count; ++i) vertices.push_back(toVec2(poly->planes[i].v0));
  return vertices;
}

}  // namespace kite
