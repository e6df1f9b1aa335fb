// Constrained Delaunay triangulation of a simple polygon: the polygon's edges
// are kept, every other edge satisfies the empty-circumcircle rule.
#pragma once

#include <vector>

namespace kite::triangulation {

struct Point {
  double x = 0;
  double y = 0;
};

// Indices into the input points, counter-clockwise.
struct Triangle {
  int a = 0;
  int b = 0;
  int c = 0;
};

// Triangulates the polygon given by its outline (either winding, not closed
// by a repeated point). Vertices on a straight run may be left out of the
// mesh. False, with `triangles` empty, for fewer than 3 points, a polygon of
// no area or one whose outline crosses itself.
bool triangulatePolygon(const std::vector<Point>& outline, std::vector<Triangle>& triangles);

}  // namespace kite::triangulation
