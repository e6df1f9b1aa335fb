#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/AffineTransform.h"
#include "foundation/Geometry.h"
#include "foundation/Mat4.h"
#include "foundation/VertexLine.h"
#include "support/TestMath.h"

using kite::AffineTransform;
using kite::Mat4;
using kite::Rect;
using kite::Size;
using kite::test::kPi;
using kite::Vec2;

namespace {

void expectSame(const AffineTransform& a, const AffineTransform& b) {
  EXPECT_EQ(a.a, b.a);
  EXPECT_EQ(a.b, b.b);
  EXPECT_EQ(a.c, b.c);
  EXPECT_EQ(a.d, b.d);
  EXPECT_EQ(a.tx, b.tx);
  EXPECT_EQ(a.ty, b.ty);
}

void expectNear(const Rect& r, const Rect& want) {
  EXPECT_NEAR(r.origin.x, want.origin.x, 1e-5f);
  EXPECT_NEAR(r.origin.y, want.origin.y, 1e-5f);
  EXPECT_NEAR(r.size.width, want.size.width, 1e-5f);
  EXPECT_NEAR(r.size.height, want.size.height, 1e-5f);
}

}  // namespace

// Edges and corners are inside; touching rectangles intersect.
TEST(Rect, ContainsAndIntersects) {
  const Rect r(0, 0, 10, 10);
  EXPECT_TRUE(r.containsPoint(Vec2(10, 10)));
  EXPECT_TRUE(r.containsPoint(Vec2(0, 0)));
  EXPECT_FALSE(r.containsPoint(Vec2(10.01f, 5)));
  EXPECT_FALSE(r.containsPoint(Vec2(5, -0.01f)));
  EXPECT_TRUE(r.intersectsRect(Rect(10, 10, 5, 5)));
  EXPECT_TRUE(Rect(10, 10, 5, 5).intersectsRect(r));
  EXPECT_FALSE(r.intersectsRect(Rect(10.01f, 0, 5, 5)));
  EXPECT_FALSE(r.intersectsRect(Rect(0, -6, 5, 5)));
  EXPECT_TRUE(r.intersectsRect(Rect(2, 2, 1, 1)));

  // A negative width puts maxX left of minX: nothing is contained.
  const Rect neg(5, 0, -4, 10);
  EXPECT_LT(neg.getMaxX(), neg.getMinX());
  for (float x : {0.0f, 1.0f, 3.0f, 5.0f, 6.0f}) EXPECT_FALSE(neg.containsPoint(Vec2(x, 5)));
}

// equals tolerates differences below the float machine epsilon only.
TEST(Rect, EqualsEpsilon) {
  EXPECT_TRUE(Size(0, 0).equals(Size(1e-7f, 0)));
  EXPECT_FALSE(Size(0, 0).equals(Size(2e-7f, 0)));
  EXPECT_FALSE(Size(0, 0).equals(Size(0, 2e-7f)));
  EXPECT_TRUE(Rect(1, 2, 3, 4).equals(Rect(1, 2, 3, 4 + 1e-7f)));
  EXPECT_FALSE(Rect(1, 2, 3, 4).equals(Rect(1, 2.001f, 3, 4)));
  const Size s = (Size(2, 4) + Size(2, 2) - Size(1, 1)) * 2 / 3;
  EXPECT_TRUE(s.equals(Size(2, 10.0f / 3)));
}

// The pair form needs exactly "{a,b}"; anything else reads as zero.
TEST(GeometryText, PointAndSize) {
  struct Case { const char* text; float x, y; } cases[] = {
      {"{3,4}", 3, 4},
      {"  pre{-1.5,2e1}post", -1.5f, 20},
      {"{ 1 , 2 }", 1, 2},
      {"{a,b}", 0, 0},
      {"{3,4,5}", 0, 0},
      {"{3}", 0, 0},
      {"{,4}", 0, 0},
      {"{3,}", 0, 0},
      {"{,}", 0, 0},
      {"{}", 0, 0},
      {"3,4", 0, 0},
      {"}3,4{", 0, 0},
      {"{3,{4}", 0, 0},
      {"{3,4", 0, 0},
      {"", 0, 0},
      {"{", 0, 0},
      {"}", 0, 0},
  };
  for (const auto& k : cases) {
    const Vec2 p = kite::PointFromString(k.text);
    EXPECT_EQ(p, Vec2(k.x, k.y)) << k.text;
    const Size s = kite::SizeFromString(k.text);
    EXPECT_EQ(s.width, k.x) << k.text;
    EXPECT_EQ(s.height, k.y) << k.text;
  }
  // At most seven decimals are read.
  EXPECT_EQ(kite::PointFromString("{1.123456789,2}").x, 1.1234567f);
  EXPECT_EQ(kite::PointFromString("{1.0000000001e5,2}").x, 1.0f);
}

// Rectangles need both pairs and the closing brace; malformed text gives zero.
TEST(GeometryText, Rect) {
  struct Case { const char* text; Rect want; } cases[] = {
      {"{{1,2},{3,4}}", Rect(1, 2, 3, 4)},
      {"x{{-1.5,2},{30,0.25}}y", Rect(-1.5f, 2, 30, 0.25f)},
      {"{{1,2},{3,4}", Rect::ZERO},
      {"{{1,2}{3,4}}", Rect::ZERO},
      {"{{1,2},{3}}", Rect::ZERO},
      {"{{1},{3,4}}", Rect::ZERO},
      {"{1,2,3,4}", Rect::ZERO},
      {"}}}{", Rect::ZERO},
      {"}{}}", Rect::ZERO},
      {"{}}}", Rect::ZERO},
      {"{{,},{,}}", Rect::ZERO},
      {"", Rect::ZERO},
      {"{", Rect::ZERO},
  };
  for (const auto& k : cases) {
    const Rect r = kite::RectFromString(k.text);
    EXPECT_EQ(r.origin, k.want.origin) << k.text;
    EXPECT_EQ(r.size.width, k.want.size.width) << k.text;
    EXPECT_EQ(r.size.height, k.want.size.height) << k.text;
  }
  // A long number is cut to its first 256 bytes, not read past them.
  const std::string longText = "{{" + std::string(300, '0') + "5,1},{1,1}}";
  const Rect cut = kite::RectFromString(longText);
  EXPECT_EQ(cut.origin, Vec2(0, 1));
}

// Concat applies t1 then t2; identity on either side is neutral.
TEST(AffineTransform, ConcatAndInvert) {
  const AffineTransform t = {2, 0.5f, -1, 3, 4, -5};
  expectSame(kite::AffineTransformConcat(t, AffineTransform::IDENTITY), t);
  expectSame(kite::AffineTransformConcat(AffineTransform::IDENTITY, t), t);

  const AffineTransform s = {1, 0, 0, 1, 10, 0};
  const Vec2 p(1, 2);
  const Vec2 viaBoth = kite::__KTPointApplyAffineTransform(p, kite::AffineTransformConcat(t, s));
  const Vec2 stepwise =
      kite::__KTPointApplyAffineTransform(kite::__KTPointApplyAffineTransform(p, t), s);
  EXPECT_EQ(viaBoth, stepwise);

  const AffineTransform inv = kite::AffineTransformInvert(t);
  const Vec2 back = kite::__KTPointApplyAffineTransform(kite::__KTPointApplyAffineTransform(p, t), inv);
  EXPECT_NEAR(back.x, p.x, 1e-5f);
  EXPECT_NEAR(back.y, p.y, 1e-5f);

  // No singularity guard: the result is simply non-finite.
  const AffineTransform zero = kite::AffineTransformInvert({0, 0, 0, 0, 1, 1});
  EXPECT_FALSE(std::isfinite(zero.a));
  EXPECT_FALSE(std::isfinite(zero.tx));
}

// Translate and rotate act before the given transform.
TEST(AffineTransform, TranslateRotate) {
  const AffineTransform scale2 = {2, 0, 0, 2, 0, 0};
  const AffineTransform t = kite::AffineTransformTranslate(scale2, 1, 1);
  EXPECT_EQ(kite::__KTPointApplyAffineTransform(Vec2::ZERO, t), Vec2(2, 2));
  const AffineTransform r = kite::AffineTransformRotate(scale2, kPi / 2);
  const Vec2 q = kite::__KTPointApplyAffineTransform(Vec2(1, 0), r);
  EXPECT_NEAR(q.x, 0, 1e-6f);
  EXPECT_NEAR(q.y, 2, 1e-6f);
}

// Bounding boxes of transformed rectangles, through both the affine and the 4×4 forms.
TEST(AffineTransform, RectBounds) {
  const AffineTransform rot = kite::AffineTransformRotate(AffineTransform::IDENTITY, kPi / 2);
  expectNear(kite::RectApplyAffineTransform(Rect(0, 0, 2, 1), rot), Rect(-1, 0, 1, 2));

  float gl[16];
  kite::CGAffineToGL(rot, gl);
  const Mat4 m(gl);
  expectNear(kite::RectApplyTransform(Rect(0, 0, 2, 1), m), Rect(-1, 0, 1, 2));
  EXPECT_EQ(gl[10], 1);
  EXPECT_EQ(gl[15], 1);
  EXPECT_EQ(gl[2], 0);

  const AffineTransform t = {2, 0.5f, -1, 3, 4, -5};
  kite::CGAffineToGL(t, gl);
  AffineTransform back{};
  kite::GLToCGAffine(gl, &back);
  expectSame(back, t);
  EXPECT_EQ(kite::PointApplyTransform(Vec2(1, 2), Mat4(gl)),
            kite::__KTPointApplyAffineTransform(Vec2(1, 2), t));

  Mat4 a, b;
  Mat4::createTranslation(1, 0, 0, &a);
  Mat4::createScale(2, 2, 2, &b);
  EXPECT_EQ(kite::PointApplyTransform(Vec2(1, 1), kite::TransformConcat(a, b)), Vec2(3, 2));
}

// Stroking writes two vertices per point across the line, untwisted.
TEST(VertexLine, ToPolygon) {
  const Vec2 sentinel(-99, -99);
  Vec2 pts[3] = {Vec2(0, 0), Vec2(10, 0), Vec2(10, 10)};
  Vec2 out[6];
  for (auto& v : out) v = sentinel;
  kite::ktVertexLineToPolygon(pts, 2, out, 0, 1);
  kite::ktVertexLineToPolygon(pts, 2, out, 1, 0);
  kite::ktVertexLineToPolygon(pts, 2, out, 0, 0);
  for (auto& v : out) EXPECT_EQ(v, sentinel);

  kite::ktVertexLineToPolygon(pts, 2, out, 0, 2);
  EXPECT_EQ(out[0], Vec2(0, -1));
  EXPECT_EQ(out[1], Vec2(0, 1));
  EXPECT_EQ(out[2], Vec2(10, -1));
  EXPECT_EQ(out[3], Vec2(10, 1));
  EXPECT_EQ(out[4], sentinel);

  // A right-angle corner is offset along the bisector, and its pair is swapped
  // so the outer vertex follows the outer one before it; no quad is twisted.
  kite::ktVertexLineToPolygon(pts, 2, out, 0, 3);
  const float r = std::sqrt(0.5f);
  EXPECT_NEAR(out[2].x, 10 + r, 1e-5f);
  EXPECT_NEAR(out[2].y, -r, 1e-5f);
  EXPECT_NEAR(out[3].x, 10 - r, 1e-5f);
  EXPECT_NEAR(out[3].y, r, 1e-5f);
  for (int i = 0; i < 2; ++i) {
    float t = -1;
    ASSERT_TRUE(kite::ktVertexLineIntersect(out[2 * i].x, out[2 * i].y, out[2 * i + 3].x,
                                            out[2 * i + 3].y, out[2 * i + 1].x, out[2 * i + 1].y,
                                            out[2 * i + 2].x, out[2 * i + 2].y, &t));
    EXPECT_GE(t, 0);
    EXPECT_LE(t, 1);
  }

  // Repeated points give zero directions: the pair sits on the point.
  Vec2 same[2] = {Vec2(3, 3), Vec2(3, 3)};
  kite::ktVertexLineToPolygon(same, 2, out, 0, 2);
  EXPECT_EQ(out[0], Vec2(3, 3));
  EXPECT_EQ(out[3], Vec2(3, 3));
}

// The crossing parameter is along AB; degenerate and parallel lines leave T alone.
TEST(VertexLine, Intersect) {
  float t = -7;
  EXPECT_TRUE(kite::ktVertexLineIntersect(0, 0, 4, 0, 1, -1, 1, 1, &t));
  EXPECT_FLOAT_EQ(t, 0.25f);
  EXPECT_TRUE(kite::ktVertexLineIntersect(0, 0, 2, 2, 0, 2, 2, 0, &t));
  EXPECT_FLOAT_EQ(t, 0.5f);
  t = -7;
  EXPECT_FALSE(kite::ktVertexLineIntersect(0, 0, 4, 0, 0, 1, 4, 1, &t));
  EXPECT_FALSE(kite::ktVertexLineIntersect(1, 1, 1, 1, 0, 1, 4, 1, &t));
  EXPECT_FALSE(kite::ktVertexLineIntersect(0, 0, 4, 0, 2, 2, 2, 2, &t));
  EXPECT_EQ(t, -7);
}
