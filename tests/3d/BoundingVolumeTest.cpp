#include <cmath>

#include <gtest/gtest.h>

#include "3d/OBB.h"
#include "3d/Ray.h"
#include "foundation/Mat4.h"
#include "foundation/Quaternion.h"
#include "nodes/AABB.h"
#include "support/TestMath.h"

namespace kite {
namespace {

using test::expectVec;

// An oriented box fitted to a box's corners, from a box, and transformed.
TEST(OBBTest, FitCornersAndTransform) {
  AABB aabb(Vec3(-1, -2, -3), Vec3(1, 2, 3));
  Vec3 corners[8];
  aabb.getCorners(corners);
  OBB fitted(corners, 8);
  expectVec(fitted._center, Vec3(0, 0, 0));
  expectVec(fitted._extents, Vec3(1, 2, 3));
  expectVec(fitted._xAxis, Vec3(1, 0, 0));
  expectVec(fitted._zAxis, Vec3(0, 0, 1));

  OBB fromBox(AABB(Vec3(0, 0, 0), Vec3(2, 4, 6)));
  Vec3 a[8], b[8];
  fromBox.getCorners(a);
  AABB(Vec3(0, 0, 0), Vec3(2, 4, 6)).getCorners(b);
  for (int i = 0; i < 8; ++i) expectVec(a[i], b[i]);

  OBB zero(nullptr, 4);
  expectVec(zero._xAxis, Vec3::ZERO);
  expectVec(zero._extents, Vec3::ZERO);

  Mat4 scale;
  Mat4::createScale(2, 2, 2, &scale);
  fromBox.transform(scale);
  expectVec(fromBox._extents, Vec3(2, 4, 6));
  EXPECT_NEAR(fromBox._xAxis.length(), 1.0f, 1e-5f);
  expectVec(fromBox._center, Vec3(2, 4, 6));
}

// Separating axes: face to face touching boxes meet; a turned box that only
// an edge-cross axis separates does not.
TEST(OBBTest, SeparatingAxes) {
  OBB a(AABB(Vec3(0, 0, 0), Vec3(1, 1, 1)));
  OBB touching(AABB(Vec3(1, 0, 0), Vec3(2, 1, 1)));
  EXPECT_TRUE(a.intersects(touching));
  OBB far(AABB(Vec3(3, 0, 0), Vec3(4, 1, 1)));
  EXPECT_FALSE(a.intersects(far));
  EXPECT_TRUE(a.containPoint(Vec3(1, 1, 1)));
  EXPECT_FALSE(a.containPoint(Vec3(1.1f, 0.5f, 0.5f)));

  // Two long bars crossing at right angles, one turned 45° about its length
  // and lifted so only the cross of their edges separates them.
  const float s = std::sqrt(0.5f);
  OBB bar1, bar2;
  bar1.set(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, s, s), Vec3(0, -s, s), Vec3(5, 0.5f, 0.5f));
  bar2.set(Vec3(0, 0, 1.5f), Vec3(0, 1, 0), Vec3(s, 0, s), Vec3(-s, 0, s), Vec3(5, 0.5f, 0.5f));
  EXPECT_FALSE(bar1.intersects(bar2));
  bar2.set(Vec3(0, 0, 1.3f), Vec3(0, 1, 0), Vec3(s, 0, s), Vec3(-s, 0, s), Vec3(5, 0.5f, 0.5f));
  EXPECT_TRUE(bar1.intersects(bar2));
}

// Ray against boxes: inside, on a face, pointing away, parallel, distance.
TEST(RayTest, AgainstBoxes) {
  const AABB box(Vec3(-1, -1, -1), Vec3(1, 1, 1));
  float distance = 42;
  EXPECT_TRUE(Ray(Vec3(0, 0, 0), Vec3(1, 0, 0)).intersects(box, &distance));
  EXPECT_EQ(distance, 42);
  EXPECT_TRUE(Ray(Vec3(0, 0, 10), Vec3(0, 0, -1)).intersects(box, &distance));
  EXPECT_FLOAT_EQ(distance, 9);
  EXPECT_TRUE(Ray(Vec3(0, 0, 1), Vec3(0, 0, -1)).intersects(box, &distance));
  EXPECT_FLOAT_EQ(distance, 0);
  EXPECT_FALSE(Ray(Vec3(0, 0, 1), Vec3(0, 0, 1)).intersects(box, &distance));
  EXPECT_FALSE(Ray(Vec3(0, 0, 5), Vec3(0, 0, 1)).intersects(box, &distance));
  EXPECT_EQ(distance, 0);
  EXPECT_FALSE(Ray(Vec3(0, 3, 5), Vec3(0, 0, -1)).intersects(box));
  expectVec(Ray(Vec3(1, 2, 3), Vec3(0, 0, 5))._direction, Vec3(0, 0, 1));

  // The same box turned about z and moved: hit in its own frame.
  OBB obb(box);
  Mat4 move;
  Mat4::createTranslation(5, 0, 0, &move);
  Mat4 rot;
  Mat4::createRotationZ(static_cast<float>(M_PI / 4), &rot);
  obb.transform(move * rot);
  EXPECT_TRUE(Ray(Vec3(5, 0, 10), Vec3(0, 0, -1)).intersects(obb, &distance));
  EXPECT_NEAR(distance, 9, 1e-4f);
  EXPECT_FALSE(Ray(Vec3(0, 0, 10), Vec3(0, 0, -1)).intersects(obb));
}

}  // namespace
}  // namespace kite
