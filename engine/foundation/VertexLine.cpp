/*
 * Strokes a polyline into a triangle strip. Each point gets two vertices, set half the stroke
 * width to either side of the line. A second pass then swaps any pair whose quad with the previous
 * pair would fold over itself. That test uses ktVertexLineIntersect, which rotates one line onto
 * the x axis.
 */
#include "foundation/VertexLine.h"

#include <cmath>

#include "foundation/Vec2.h"

namespace kite {

namespace {

constexpr float kSharpAngle = 1.2217305f;     // 70°
constexpr float kStraightAngle = 2.9670596f;  // 170°

Vec2 perp(const Vec2& v) { return Vec2(-v.y, v.x); }

}  // namespace

void ktVertexLineToPolygon(const Vec2* points, float stroke, Vec2* vertices, unsigned int offset,
                           unsigned int count) {
  // Summed in 64 bits so offset + count cannot wrap before the ≤ 1 test.
  const unsigned long long total = static_cast<unsigned long long>(offset) + count;
  if (total <= 1) return;
  const unsigned int n = static_cast<unsigned int>(total);
  const float h = stroke * 0.5f;

  for (unsigned int i = offset; i < n; ++i) {
    const Vec2& p = points[i];
    Vec2 dir;
    if (i == 0) {
      dir = perp((p - points[1]).getNormalized());
    } else if (i == n - 1) {
      dir = perp((points[n - 2] - p).getNormalized());
    } else {
      // Inner points choose their direction by the angle between their two segments: across the
      // bisector when the angle is sharp, along the bisector in between, and across the chord to
      // both neighbours when the line is nearly straight.
      const Vec2 u = (points[i + 1] - p).getNormalized();
      const Vec2 w = (points[i - 1] - p).getNormalized();
      const float angle = std::acos(u.dot(w));
      const Vec2 mid = (u + w) * 0.5f;
      if (angle < kSharpAngle) {
        dir = perp(mid.getNormalized());
      } else if (angle < kStraightAngle) {
        dir = mid.getNormalized();
      } else {
        // Nearly straight, or acos of a rounded dot product past 1 (NaN).
        dir = perp((points[i + 1] - points[i - 1]).getNormalized());
      }
    }
    vertices[i * 2] = p + dir * h;
    vertices[i * 2 + 1] = p - dir * h;
  }

  const unsigned int first = offset > 0 ? offset - 1 : 0;
  // Starts one pair before offset so the join between the older vertices and the newly written
  // ones is checked too.
  for (unsigned int i = first; i + 1 < n; ++i) {
    const Vec2 p1 = vertices[i * 2];
    const Vec2 p2 = vertices[i * 2 + 1];
    const Vec2 p3 = vertices[i * 2 + 2];
    const Vec2 p4 = vertices[i * 2 + 3];
    float t = 0.0f;
    // Line p2–p3 must meet the diagonal p1–p4 between its ends (t in 0…1); otherwise the next pair
    // is swapped.
    const bool hit = ktVertexLineIntersect(p1.x, p1.y, p4.x, p4.y, p2.x, p2.y, p3.x, p3.y, &t);
    if (!hit || t < 0.0f || t > 1.0f) {
      vertices[i * 2 + 2] = p4;
      vertices[i * 2 + 3] = p3;
    }
  }
}

bool ktVertexLineIntersect(float Ax, float Ay, float Bx, float By, float Cx, float Cy, float Dx,
                           float Dy, float* T) {
  if ((Ax == Bx && Ay == By) || (Cx == Dx && Cy == Dy)) return false;

  Bx -= Ax;
  By -= Ay;
  Cx -= Ax;
  Cy -= Ay;
  Dx -= Ax;
  Dy -= Ay;

  const float dist = std::sqrt(Bx * Bx + By * By);
  const float cosTheta = Bx / dist;
  const float sinTheta = By / dist;

  const float cx = Cx * cosTheta + Cy * sinTheta;
  const float cy = Cy * cosTheta - Cx * sinTheta;
  const float dx = Dx * cosTheta + Dy * sinTheta;
  const float dy = Dy * cosTheta - Dx * sinTheta;

  if (cy == dy) return false;
  // C and D are now in a frame where A is the origin and AB runs along +x, and x/|AB| is where CD
  // meets that axis. Example: A(0,0) B(2,0) C(1,−1) D(1,1) gives x = 1 and T = 0.5.
  if (T) *T = (dx + (cx - dx) * dy / (dy - cy)) / dist;
  return true;
}

}  // namespace kite
