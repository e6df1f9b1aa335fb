/*
 * Builds the point lists of curved shapes into a caller's vector: an ellipse rim, quadratic and
 * cubic Bézier curves, and a cardinal spline through a point array. Each builder first sizes and
 * zeroes the vector through one shared helper, which refuses counts over a fixed limit and turns
 * an allocation failure into a logged false, then fills the points in one pass.
 */
#include "nodes/ShapePoints.h"

#include <cmath>

#include "foundation/Log.h"
#include "nodes/PointArray.h"

namespace kite::shape {

namespace {

constexpr float kTwoPi = static_cast<float>(2.0 * M_PI);

// More points than any curve needs on a screen; a script's count beyond it
// would make each draw take unbounded time and memory.
constexpr size_t kMostPoints = size_t{1} << 16;

// The limit is checked before assign, so an oversized count never reaches the allocator; either
// failure logs under who and returns false.
bool scratch(std::vector<Vec2>& points, size_t count, const char* who) {
  if (count > kMostPoints) {
    log("%s: %zu points is more than %zu; refused", who, count, kMostPoints);
    return false;
  }
  try {
    points.assign(count, Vec2::ZERO);
  } catch (...) {
    log("%s: out of memory for %zu points", who, count);
    return false;
  }
  return true;
}

}  // namespace

bool circlePoints(std::vector<Vec2>& points, const Vec2& center, float radius, float angle, unsigned int segments,
                  float scaleX, float scaleY, const char* who) {
  if (!scratch(points, static_cast<size_t>(segments) + 2, who)) return false;
  // Step angle between rim points: 8 segments give π/4, so i = 8 lands on angle + 2π and repeats
  // point 0, leaving the slot after it zero.
  const float coef = kTwoPi / static_cast<float>(segments);
  for (unsigned int i = 0; i <= segments; ++i) {
    const float rads = coef * static_cast<float>(i) + angle;
    points[i] = Vec2(center.x + std::cos(rads) * radius * scaleX, center.y + std::sin(rads) * radius * scaleY);
  }
  return true;
}

bool quadBezierPoints(std::vector<Vec2>& points, const Vec2& origin, const Vec2& control, const Vec2& destination,
                      unsigned int segments, const char* who) {
  if (!scratch(points, static_cast<size_t>(segments) + 1, who)) return false;
  // t grows by 1/segments per step, so 4 segments give t = 0, 0.25, 0.5, 0.75; the summed float
  // may miss 1, hence the last point is set to destination.
  float t = 0.0f;
  for (unsigned int i = 0; i < segments; ++i) {
    const float u = 1.0f - t;
    points[i].x = u * u * origin.x + 2.0f * u * t * control.x + t * t * destination.x;
    points[i].y = u * u * origin.y + 2.0f * u * t * control.y + t * t * destination.y;
    t += 1.0f / static_cast<float>(segments);
  }
  points[segments] = destination;
  return true;
}

bool cubicBezierPoints(std::vector<Vec2>& points, const Vec2& origin, const Vec2& control1, const Vec2& control2,
                       const Vec2& destination, unsigned int segments, const char* who) {
  if (!scratch(points, static_cast<size_t>(segments) + 1, who)) return false;
  float t = 0.0f;
  for (unsigned int i = 0; i < segments; ++i) {
    const float u = 1.0f - t;
    points[i].x = u * u * u * origin.x + 3.0f * u * u * t * control1.x + 3.0f * u * t * t * control2.x +
                  t * t * t * destination.x;
    points[i].y = u * u * u * origin.y + 3.0f * u * u * t * control1.y + 3.0f * u * t * t * control2.y +
                  t * t * t * destination.y;
    t += 1.0f / static_cast<float>(segments);
  }
  points[segments] = destination;
  return true;
}

bool cardinalSplinePoints(std::vector<Vec2>& points, PointArray* config, float tension, unsigned int segments,
                          const char* who) {
  if (!scratch(points, static_cast<size_t>(segments) + 1, who)) return false;
  // The parameter 0..1 is split into c spans of deltaT; with c = 4 and 8 segments, i = 3 gives dt
  // = 0.375, span p = 1 and local lt = (0.375 - 0.25) / 0.25 = 0.5.
  const long c = config->count();
  const float deltaT = 1.0f / static_cast<float>(c);
  for (unsigned int i = 0; i <= segments; ++i) {
    const float dt = static_cast<float>(i) / static_cast<float>(segments);
    long p;
    float lt;
    // At dt = 1 the division would give p = c, past the last span, so the end is pinned to p = c -
    // 1 with lt = 1.
    if (dt == 1.0f) {
      p = c - 1;
      lt = 1.0f;
    } else {
      p = static_cast<long>(dt / deltaT);
      lt = (dt - deltaT * static_cast<float>(p)) / deltaT;
    }
    Vec2 p0 = config->getControlPointAtIndex(p - 1);
    Vec2 p1 = config->getControlPointAtIndex(p);
    Vec2 p2 = config->getControlPointAtIndex(p + 1);
    Vec2 p3 = config->getControlPointAtIndex(p + 2);
    points[i] = ktCardinalSplineAt(p0, p1, p2, p3, tension, lt);
  }
  return true;
}

}  // namespace kite::shape
