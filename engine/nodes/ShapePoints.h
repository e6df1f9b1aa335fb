// Point lists of the curved shapes, shared by the draw node and the
// immediate draw primitives.
#pragma once

#include <vector>

#include "foundation/Vec2.h"

namespace kite {

class PointArray;

namespace shape {

// Rim points 0..segments of an ellipse (point `segments` closes the rim), plus
// one spare slot at the end; false (logged by `who`) when memory runs out.
bool circlePoints(std::vector<Vec2>& points, const Vec2& center, float radius, float angle, unsigned int segments,
                  float scaleX, float scaleY, const char* who);
// segments + 1 points, the last exactly the destination.
bool quadBezierPoints(std::vector<Vec2>& points, const Vec2& origin, const Vec2& control, const Vec2& destination,
                      unsigned int segments, const char* who);
bool cubicBezierPoints(std::vector<Vec2>& points, const Vec2& origin, const Vec2& control1, const Vec2& control2,
                       const Vec2& destination, unsigned int segments, const char* who);
// segments + 1 points through the control points; config must hold one.
bool cardinalSplinePoints(std::vector<Vec2>& points, PointArray* config, float tension, unsigned int segments,
                          const char* who);

}  // namespace shape
}  // namespace kite
