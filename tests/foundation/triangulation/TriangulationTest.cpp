#include "foundation/triangulation/Triangulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kite::triangulation {
namespace {

using Outline = std::vector<Point>;

double cross(const Point& o, const Point& a, const Point& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

double outlineArea(const Outline& p) {
  double sum = 0;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) sum += p[j].x * p[i].y - p[i].x * p[j].y;
  return std::fabs(sum / 2);
}

// Even-odd point-in-polygon test.
bool inside(const Outline& p, double x, double y) {
  bool in = false;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
    if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
      in = !in;
  return in;
}

// Every triangle counter-clockwise, inside the outline, and the areas add up.
void expectCovers(const Outline& outline, const std::vector<Triangle>& tris) {
  double area = 0;
  for (const Triangle& t : tris) {
    const double a = cross(outline[t.a], outline[t.b], outline[t.c]) / 2;
    EXPECT_GT(a, 0);
    area += a;
    const double cx = (outline[t.a].x + outline[t.b].x + outline[t.c].x) / 3;
    const double cy = (outline[t.a].y + outline[t.b].y + outline[t.c].y) / 3;
    EXPECT_TRUE(inside(outline, cx, cy)) << cx << "," << cy;
  }
  EXPECT_NEAR(area, outlineArea(outline), 1e-9);
}

// Convex and concave outlines of either winding are covered exactly.
TEST(Triangulation, CoversSimplePolygons) {
  const std::vector<Outline> outlines = {
      {{0, 0}, {4, 0}, {4, 4}, {0, 4}},
      {{0, 4}, {4, 4}, {4, 0}, {0, 0}},                          // clockwise
      {{0, 0}, {6, 0}, {6, 2}, {2, 2}, {2, 6}, {0, 6}},          // L shape
      {{0, 0}, {3, 1}, {6, 0}, {5, 3}, {6, 6}, {3, 5}, {0, 6}, {1, 3}},  // star-like
      {{0, 0}, {2, 0}, {4, 0}, {4, 4}, {0, 4}},                  // a straight run
  };
  for (const Outline& outline : outlines) {
    SCOPED_TRACE(outline.size());
    std::vector<Triangle> tris;
    ASSERT_TRUE(triangulatePolygon(outline, tris));
    EXPECT_LE(tris.size(), outline.size() - 2);
    expectCovers(outline, tris);
  }
}

// Shared edges obey the empty-circumcircle rule: of the two diagonals of a
// kite-shaped quad the short one is chosen.
TEST(Triangulation, PicksTheDelaunayDiagonal) {
  // Diagonal 0-2 is long (0,0)-(10,0); 1-3 is short (5,-1)-(5,1).
  const Outline quad = {{0, 0}, {5, -1}, {10, 0}, {5, 1}};
  for (int rotation = 0; rotation < 4; ++rotation) {
    Outline rotated;
    for (int i = 0; i < 4; ++i) rotated.push_back(quad[(i + rotation) % 4]);
    std::vector<Triangle> tris;
    ASSERT_TRUE(triangulatePolygon(rotated, tris));
    ASSERT_EQ(tris.size(), 2u);
    for (const Triangle& t : tris) {
      bool hasLeft = false, hasRight = false;
      for (int v : {t.a, t.b, t.c}) {
        hasLeft |= rotated[v].x == 0;
        hasRight |= rotated[v].x == 10;
      }
      EXPECT_FALSE(hasLeft && hasRight) << "rotation " << rotation;
    }
    expectCovers(rotated, tris);
  }
}

// Too few points, no area, non-finite or crossing outlines are refused.
TEST(Triangulation, RefusesBadOutlines) {
  const std::vector<Outline> bad = {
      {},
      {{0, 0}, {1, 1}},
      {{0, 0}, {1, 1}, {2, 2}},
      {{0, 0}, {NAN, 1}, {2, 0}},
      {{0, 0}, {4, 4}, {4, 0}, {0, 4}},  // bow tie
  };
  for (const Outline& outline : bad) {
    std::vector<Triangle> tris = {{0, 1, 2}};
    EXPECT_FALSE(triangulatePolygon(outline, tris)) << outline.size();
    EXPECT_TRUE(tris.empty());
  }
}

}  // namespace
}  // namespace kite::triangulation
