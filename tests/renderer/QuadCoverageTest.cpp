/*
 * Table-driven test of QuadCoverage, with one row per case. Each row builds a fresh coverage sized
 * to a 32 x 32 viewport, adds the row's occluder quads, then checks `covers` on the asked quad
 * against the expected answer. The rows cover axis-aligned and turned squares, a seam and a
 * one-pixel gap between neighbours, parts outside the viewport, edges through pixel centres, and
 * non-finite coordinates.
 */
#include "renderer/QuadCoverage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kite {
namespace {

struct Quad {
  Vec2 corner[4];
};

// An axis-aligned rectangle, corners in perimeter order.
Quad rect(float x0, float y0, float x1, float y1) {
  // With x0 < x1 and y0 < y1 the corners run (x0,y0), (x0,y1), (x1,y1), (x1,y0), which is the same
  // winding that `turned` yields.
  return {{Vec2(x0, y0), Vec2(x0, y1), Vec2(x1, y1), Vec2(x1, y0)}};
}

// A square of side s about (cx, cy), turned by degrees.
Quad turned(float cx, float cy, float s, float degrees) {
  // c and d are half the side times the cosine and sine. For example, 0 degrees and s = 8 give c =
  // 4 and d = 0, so the corners are (cx-4,cy-4), (cx-4,cy+4), (cx+4,cy+4), (cx+4,cy-4).
  const float a = degrees * 3.14159265f / 180, c = std::cos(a) * s / 2, d = std::sin(a) * s / 2;
  return {{Vec2(cx - c + d, cy - d - c), Vec2(cx - c - d, cy - d + c), Vec2(cx + c - d, cy + d + c),
           Vec2(cx + c + d, cy + d - c)}};
}

// Whether the quads added (in a 32 x 32 viewport) cover the one asked about.
TEST(QuadCoverageTest, CoversOnlyWhatOccludersCertainlyDraw) {
  struct Row {
    const char* what;
    std::vector<Quad> added;
    Quad asked;
    bool covered;
  };
  const Row rows[] = {
      {"nothing added", {}, rect(4, 4, 8, 8), false},
      {"inside a larger one", {rect(2, 2, 20, 20)}, rect(4, 4, 10, 10), true},
      {"the same rectangle", {rect(2, 2, 20, 20)}, rect(2, 2, 20, 20), true},
      {"one pixel beyond its edge", {rect(2, 2, 20, 20)}, rect(4, 4, 21, 10), false},
      {"across two neighbours", {rect(0, 0, 10, 10), rect(10, 0, 20, 10)}, rect(5, 2, 15, 8), true},
      {"across two neighbours with a gap", {rect(0, 0, 10, 10), rect(11, 0, 20, 10)},
       rect(5, 2, 15, 8), false},
      {"half outside the viewport", {rect(0, 0, 32, 10)}, rect(20, 2, 60, 8), true},
      {"wholly outside the viewport", {}, rect(40, 40, 50, 50), true},
      {"inside a turned square", {turned(16, 16, 20, 45)}, turned(16, 16, 8, 10), true},
      {"the corner of the bounding box of a turned square", {turned(16, 16, 20, 45)},
       rect(3, 3, 6, 6), false},
      {"a turned square over its own place", {turned(16, 16, 12, 30)}, turned(16, 16, 12, 30), false},
      // Pixel centres at 4.5 and 9.5 in x: an edge through a centre is no cover.
      {"edge through pixel centres", {rect(4.5f, 0, 9.5f, 10)}, rect(5, 2, 9, 8), true},
      {"edge just short of pixel centres", {rect(4.55f, 0, 9.5f, 10)}, rect(4.4f, 2, 9, 8), false},
      {"far larger than the viewport", {rect(-1e30f, -1e30f, 1e30f, 1e30f)}, rect(0, 0, 32, 32), true},
      {"not a number", {rect(0, 0, 32, 32)}, rect(NAN, 0, 4, 4), false},
      {"infinite", {rect(0, 0, 32, 32)}, rect(0, 0, INFINITY, 4), false},
      {"an infinite occluder covers nothing", {rect(0, 0, INFINITY, 32)}, rect(2, 2, 4, 4), false},
  };
  for (const Row& row : rows) {
    // Names the failing row in the test output.
    SCOPED_TRACE(row.what);
    // A new object per row keeps occluders from earlier rows out.
    QuadCoverage coverage;
    coverage.reset(32, 32);
    for (const Quad& q : row.added) coverage.add(q.corner);
    EXPECT_EQ(coverage.covers(row.asked.corner), row.covered);
  }
}

}  // namespace
}  // namespace kite
