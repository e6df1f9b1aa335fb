#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "foundation/Vec2.h"
#include "foundation/Vec3.h"
#include "foundation/Vec4.h"

using kite::Vec2;
using kite::Vec3;
using kite::Vec4;

namespace {
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }
}  // namespace

// normalize leaves zero and exact unit vectors alone and scales the rest.
TEST(Vec, NormalizeThresholds) {
  Vec2 z2;
  z2.normalize();
  EXPECT_EQ(z2, Vec2::ZERO);
  Vec3 z3;
  z3.normalize();
  EXPECT_EQ(z3, Vec3::ZERO);
  Vec2 tiny(1e-38f, 0.0f);
  tiny.normalize();
  EXPECT_EQ(tiny.x, 1e-38f);

  Vec2 v(3, 4);
  v.normalize();
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  EXPECT_FLOAT_EQ(v.y, 0.8f);
  EXPECT_FLOAT_EQ(Vec3(0, 3, 4).getNormalized().z, 0.8f);

  Vec3 ux = Vec3::UNIT_X;
  ux.normalize();
  EXPECT_TRUE(sameBits(ux.x, 1.0f));
}

// equals uses the float machine epsilon, strictly.
TEST(Vec, Vec2EqualsEpsilon) {
  EXPECT_FALSE(Vec2(0, 0).equals(Vec2(0, 1.2e-7f)));
  EXPECT_TRUE(Vec2(0, 0).equals(Vec2(0, 1.1e-7f)));
  EXPECT_FALSE(Vec2(0, 0).equals(Vec2(1.2e-7f, 0)));
}

// Lines, not segments, are tested; degenerate or parallel lines leave S and T alone.
TEST(Vec, LineIntersect) {
  float s = -7, t = -7;
  EXPECT_TRUE(Vec2::isLineIntersect(Vec2(0, 0), Vec2(1, 1), Vec2(0, 1), Vec2(1, 0), &s, &t));
  EXPECT_FLOAT_EQ(s, 0.5f);
  EXPECT_FLOAT_EQ(t, 0.5f);
  // Crossing outside both segments still counts.
  EXPECT_TRUE(Vec2::isLineIntersect(Vec2(0, 0), Vec2(1, 0), Vec2(5, -1), Vec2(5, 1), &s, &t));
  EXPECT_FLOAT_EQ(s, 5.0f);
  EXPECT_FLOAT_EQ(t, 0.5f);
  EXPECT_TRUE(Vec2::isLineIntersect(Vec2(0, 0), Vec2(1, 1), Vec2(0, 1), Vec2(1, 0)));

  struct Case { Vec2 a, b, c, d; } bad[] = {
      {{0, 0}, {1, 0}, {0, 1}, {1, 1}},  // parallel
      {{0, 0}, {1, 0}, {2, 0}, {3, 0}},  // coincident
      {{1, 1}, {1, 1}, {0, 1}, {1, 0}},  // A == B
      {{0, 0}, {1, 1}, {2, 2}, {2, 2}},  // C == D
  };
  for (const auto& k : bad) {
    s = t = -7;
    EXPECT_FALSE(Vec2::isLineIntersect(k.a, k.b, k.c, k.d, &s, &t));
    EXPECT_EQ(s, -7);
    EXPECT_EQ(t, -7);
  }
}

// Rotation is counter-clockwise about the pivot.
TEST(Vec, RotateByAngle) {
  Vec2 r = Vec2(1, 0).rotateByAngle(Vec2::ZERO, static_cast<float>(M_PI / 2));
  EXPECT_NEAR(r.x, 0.0f, 1e-6f);
  EXPECT_NEAR(r.y, 1.0f, 1e-6f);
  r = Vec2(2, 1).rotateByAngle(Vec2(1, 1), static_cast<float>(M_PI));
  EXPECT_NEAR(r.x, 0.0f, 1e-6f);
  EXPECT_NEAR(r.y, 1.0f, 1e-6f);
}

// Cross product may write into one of its inputs.
TEST(Vec, Vec3CrossAliasing) {
  Vec3 a = Vec3::UNIT_X;
  a.cross(Vec3::UNIT_Y);
  EXPECT_EQ(a, Vec3::UNIT_Z);
  Vec3 b = Vec3::UNIT_Y;
  Vec3::cross(Vec3::UNIT_Z, b, &b);
  EXPECT_EQ(b, -Vec3::UNIT_X);
  Vec3 d;
  Vec3::subtract(Vec3(5, 5, 5), Vec3(1, 2, 3), &d);
  EXPECT_EQ(d, Vec3(4, 3, 2));
  EXPECT_FLOAT_EQ(Vec3::dot(Vec3(1, 2, 3), Vec3(4, 5, 6)), 32.0f);
  EXPECT_FLOAT_EQ(Vec3(1, 2, 3).distance(Vec3(1, 2, 5)), 2.0f);
}

// Colour words unpack byte by byte.
TEST(Vec, FromColor) {
  Vec4 c = Vec4::fromColor(0xFF000080u);
  EXPECT_EQ(c, Vec4(1, 0, 0, 128 / 255.0f));
  Vec3 d = Vec3::fromColor(0x00FF80u);
  EXPECT_EQ(d, Vec3(0, 1, 128 / 255.0f));
  EXPECT_EQ(Vec3::fromColor(0xAB000000u), Vec3::ZERO);  // bits above 23 ignored
}

// clamp raises to min first then lowers to max, component by component.
TEST(Vec, Vec4Clamp) {
  struct Case { Vec4 v, lo, hi, want; } cases[] = {
      {{5, 5, 5, 5}, {0, 0, 0, 0}, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {{-1, 0.5f, 9, 2}, {0, 0, 0, 0}, {1, 1, 1, 1}, {0, 0.5f, 1, 1}},
      {{0, 0, 0, 0}, {2, 2, 2, 2}, {1, 1, 1, 1}, {1, 1, 1, 1}},  // min above max gives max
  };
  for (auto& k : cases) {
    k.v.clamp(k.lo, k.hi);
    EXPECT_EQ(k.v, k.want);
  }
  Vec4 v(1, 2, 3, 4);
  v.add(Vec4::ONE);
  v.scale(2);
  v.subtract(Vec4(4, 6, 8, 10));
  EXPECT_EQ(v, Vec4::ZERO);
}
