// 2D affine transform [a c tx; b d ty; 0 0 1] on column points, and its
// bridges to 4×4 matrices, points and rectangles.
#pragma once

#include "foundation/Geometry.h"
#include "foundation/Vec2.h"

namespace kite {

class Mat4;

struct AffineTransform {
  float a, b, c, d;
  float tx, ty;

  static const AffineTransform IDENTITY;
};

// (a·x + c·y + tx, b·x + d·y + ty), summed in double precision.
Vec2 __KTPointApplyAffineTransform(const Vec2& point, const AffineTransform& t);
// Bounding box of the four transformed corners.
Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t);

// The translation, then t.
AffineTransform AffineTransformTranslate(const AffineTransform& t, float x, float y);
// The rotation (radians), then t.
AffineTransform AffineTransformRotate(const AffineTransform& t, float angle);
// t1 first, then t2.
AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2);
// No singularity check: a zero determinant gives non-finite numbers.
AffineTransform AffineTransformInvert(const AffineTransform& t);

// m1 × m2.
Mat4 TransformConcat(const Mat4& m1, const Mat4& m2);
// (x, y, 0, 1) through m, translation included.
Vec2 PointApplyTransform(const Vec2& point, const Mat4& m);
Rect RectApplyTransform(const Rect& rect, const Mat4& m);

// Writes the 16 column-major floats of the matching 4×4 matrix.
void CGAffineToGL(const AffineTransform& t, float* m);
void GLToCGAffine(const float* m, AffineTransform* t);

}  // namespace kite
