/*
 * Implements the affine transform helpers: mapping points and rectangles, composing, inverting,
 * and converting to and from column-major 4×4 matrices. Rectangle mapping, for both affine
 * transforms and Mat4, goes through boundsOfCorners, which maps four corners with a point function
 * and keeps their minimum and maximum. The composition functions build each result field by field
 * from the six coefficients, with no shared state.
 */
#include "foundation/AffineTransform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/Mat4.h"
#include "foundation/Vec3.h"

namespace kite {

const AffineTransform AffineTransform::IDENTITY = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

Vec2 __KTPointApplyAffineTransform(const Vec2& point, const AffineTransform& t) {
  // The products are summed in double before one rounding to float, which limits error for large
  // coordinates.
  const double x = point.x, y = point.y;
  return Vec2(static_cast<float>(static_cast<double>(t.a) * x + static_cast<double>(t.c) * y +
                                 t.tx),
              static_cast<float>(static_cast<double>(t.b) * x + static_cast<double>(t.d) * y +
                                 t.ty));
}

namespace {

// Axis-aligned bounds of the four corners of rect mapped through apply.
template <typename Apply>
Rect boundsOfCorners(const Rect& rect, Apply apply) {
  // Every corner is needed because after a rotation any corner may be the extreme. For example,
  // rect (0,0,2,1) under a 90° rotation (a=0, b=1, c=-1, d=0) maps to (0,0), (0,2), (-1,0) and
  // (-1,2), giving Rect(-1,0,1,2).
  const float minX = rect.getMinX(), maxX = rect.getMaxX();
  const float minY = rect.getMinY(), maxY = rect.getMaxY();
  const Vec2 p[4] = {apply(Vec2(minX, minY)), apply(Vec2(maxX, minY)), apply(Vec2(minX, maxY)),
                     apply(Vec2(maxX, maxY))};
  float lx = p[0].x, hx = p[0].x, ly = p[0].y, hy = p[0].y;
  for (int i = 1; i < 4; ++i) {
    lx = std::min(lx, p[i].x);
    hx = std::max(hx, p[i].x);
    ly = std::min(ly, p[i].y);
    hy = std::max(hy, p[i].y);
  }
  return Rect(lx, ly, hx - lx, hy - ly);
}

}  // namespace

Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t) {
  return boundsOfCorners(rect, [&t](const Vec2& p) { return __KTPointApplyAffineTransform(p, t); });
}

AffineTransform AffineTransformTranslate(const AffineTransform& t, float x, float y) {
  // The offset (x,y) goes through t's linear part and is added to t's translation. With t scaling
  // by 2, translating by (3,0) gives tx = 6.
  return {t.a, t.b, t.c, t.d, t.tx + t.a * x + t.c * y, t.ty + t.b * x + t.d * y};
}

AffineTransform AffineTransformRotate(const AffineTransform& t, float angle) {
  const float s = std::sin(angle), c = std::cos(angle);
  // Only the linear part changes; the translation of t is kept as is.
  return {t.a * c + t.c * s, t.b * c + t.d * s, t.c * c - t.a * s, t.d * c - t.b * s, t.tx, t.ty};
}

AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2) {
  // With t1 a translation by (1,0) and t2 a scale by 2, the result has a=2 and tx=2, so the origin
  // maps to (2,0).
  return {t1.a * t2.a + t1.b * t2.c,
          t1.a * t2.b + t1.b * t2.d,
          t1.c * t2.a + t1.d * t2.c,
          t1.c * t2.b + t1.d * t2.d,
          t1.tx * t2.a + t1.ty * t2.c + t2.tx,
          t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

AffineTransform AffineTransformInvert(const AffineTransform& t) {
  // k is the reciprocal determinant. For x→2x+4 (a=d=2, tx=4), k=0.25, giving a=0.5 and tx=-2,
  // that is x→0.5x−2.
  const float k = 1.0f / (t.a * t.d - t.b * t.c);
  return {k * t.d, -k * t.b, -k * t.c, k * t.a, k * (t.c * t.ty - t.d * t.tx),
          k * (t.b * t.tx - t.a * t.ty)};
}

Mat4 TransformConcat(const Mat4& m1, const Mat4& m2) {
  // The copy leaves both inputs untouched; r starts as m1 and is multiplied by m2.
  Mat4 r(m1);
  r.multiply(m2);
  return r;
}

Vec2 PointApplyTransform(const Vec2& point, const Mat4& m) {
  Vec3 r;
  // Only x and y of the result are returned; z is dropped.
  m.transformVector(point.x, point.y, 0.0f, 1.0f, &r);
  return Vec2(r.x, r.y);
}

Rect RectApplyTransform(const Rect& rect, const Mat4& m) {
  return boundsOfCorners(rect, [&m](const Vec2& p) { return PointApplyTransform(p, m); });
}

void CGAffineToGL(const AffineTransform& t, float* m) {
  // Zeroing first leaves every entry zero except the eight set below. a and b go in column 0, c
  // and d in column 1, and the translation in column 3.
  std::memset(m, 0, 16 * sizeof(float));
  m[0] = t.a;
  m[1] = t.b;
  m[4] = t.c;
  m[5] = t.d;
  m[10] = 1.0f;
  m[12] = t.tx;
  m[13] = t.ty;
  m[15] = 1.0f;
}

// Reads only the 2D entries. Any z, perspective or other values in m are ignored.
void GLToCGAffine(const float* m, AffineTransform* t) {
  t->a = m[0];
  t->b = m[1];
  t->c = m[4];
  t->d = m[5];
  t->tx = m[12];
  t->ty = m[13];
}

}  // namespace kite
