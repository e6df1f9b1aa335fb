#include "foundation/triangulation/Triangulation.h"

#include <cmath>
#include <map>
#include <utility>

namespace kite::triangulation {

namespace {

double cross(const Point& o, const Point& a, const Point& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

double signedArea(const std::vector<Point>& p) {
  double sum = 0;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) sum += p[j].x * p[i].y - p[i].x * p[j].y;
  return sum / 2;
}

// Inside or on the border of the counter-clockwise triangle abc.
bool inTriangle(const Point& p, const Point& a, const Point& b, const Point& c) {
  return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

bool samePoint(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }

// d strictly inside the circumcircle of the counter-clockwise triangle abc.
bool inCircumcircle(const Point& a, const Point& b, const Point& c, const Point& d) {
  const double adx = a.x - d.x, ady = a.y - d.y;
  const double bdx = b.x - d.x, bdy = b.y - d.y;
  const double cdx = c.x - d.x, cdy = c.y - d.y;
  const double det = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) -
                     (bdx * bdx + bdy * bdy) * (adx * cdy - cdx * ady) +
                     (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
  return det > 1e-12;
}

// Ear clipping over the counter-clockwise index ring.
bool clipEars(const std::vector<Point>& p, std::vector<int> ring, std::vector<Triangle>& out) {
  size_t guard = 0;
  size_t i = 0;
  while (ring.size() > 3) {
    const size_t n = ring.size();
    const int prev = ring[(i + n - 1) % n], cur = ring[i % n], next = ring[(i + 1) % n];
    const double turn = cross(p[prev], p[cur], p[next]);
    bool removed = false;
    if (turn == 0) {
      ring.erase(ring.begin() + static_cast<long>(i % n));  // a straight run or a spike: no area
      removed = true;
    } else if (turn > 0) {
      bool ear = true;
      for (int other : ring) {
        if (other == prev || other == cur || other == next) continue;
        const Point& q = p[other];
        if (samePoint(q, p[prev]) || samePoint(q, p[cur]) || samePoint(q, p[next])) continue;
        if (inTriangle(q, p[prev], p[cur], p[next])) {
          ear = false;
          break;
        }
      }
      if (ear) {
        out.push_back({prev, cur, next});
        ring.erase(ring.begin() + static_cast<long>(i % n));
        removed = true;
      }
    }
    if (removed) {
      guard = 0;
      if (i >= ring.size()) i = 0;
    } else {
      i = (i + 1) % n;
      if (++guard > n) return false;  // no ear in a whole round: the outline crosses itself
    }
  }
  if (cross(p[ring[0]], p[ring[1]], p[ring[2]]) > 0) out.push_back({ring[0], ring[1], ring[2]});
  return !out.empty();
}

// Flips shared edges until every one passes the empty-circumcircle test. The
// outline's edges belong to one triangle each, so they are never flipped.
void makeDelaunay(const std::vector<Point>& p, std::vector<Triangle>& tris) {
  const size_t maxPasses = tris.size() * tris.size() + 8;
  for (size_t pass = 0; pass < maxPasses; ++pass) {
    std::map<std::pair<int, int>, std::pair<size_t, int>> edges;  // directed edge -> (triangle, opposite)
    for (size_t t = 0; t < tris.size(); ++t) {
      const int v[3] = {tris[t].a, tris[t].b, tris[t].c};
      for (int k = 0; k < 3; ++k) edges[{v[k], v[(k + 1) % 3]}] = {t, v[(k + 2) % 3]};
    }
    bool flipped = false;
    for (const auto& [edge, info] : edges) {
      auto twin = edges.find({edge.second, edge.first});
      if (twin == edges.end() || edge.first > edge.second) continue;
      const int a = edge.first, b = edge.second, c = info.second, d = twin->second.second;
      // Triangle (a, b, c) and its neighbour (b, a, d).
      if (!inCircumcircle(p[a], p[b], p[c], p[d])) continue;
      if (cross(p[c], p[d], p[b]) <= 0 || cross(p[d], p[c], p[a]) <= 0) continue;  // not a convex quad
      tris[info.first] = {c, a, d};
      tris[twin->second.first] = {d, b, c};
      flipped = true;
      break;  // the edge map is stale now
    }
    if (!flipped) return;
  }
}

}  // namespace

bool triangulatePolygon(const std::vector<Point>& outline, std::vector<Triangle>& triangles) {
  triangles.clear();
  if (outline.size() < 3) return false;
  for (const Point& q : outline)
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) return false;
  const double area = signedArea(outline);
  if (area == 0) return false;
  std::vector<int> ring(outline.size());
  for (size_t i = 0; i < ring.size(); ++i) ring[i] = static_cast<int>(area > 0 ? i : ring.size() - 1 - i);
  if (!clipEars(outline, ring, triangles)) {
    triangles.clear();
    return false;
  }
  makeDelaunay(outline, triangles);
  return true;
}

}  // namespace kite::triangulation
