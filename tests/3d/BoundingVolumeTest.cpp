#include <cmath>

#include <gtest/gtest.h>

#include "3d/AABB.h"
#include "3d/Frustum.h"
#include "3d/OBB.h"
#include "3d/Plane.h"
#include "3d/Ray.h"
#include "foundation/Mat4.h"
#include "foundation/Quaternion.h"
#include "renderer/Camera.h"
#include "support/GLTestContext.h"

namespace kite {
namespace {

void expectVec(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// The empty box's sentinels: merging and growth take the other operand, and
// a transformed empty box spans the sentinels.
TEST(AABBTest, EmptyBoxRules) {
  AABB empty;
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_FALSE(AABB(Vec3(1, 1, 1), Vec3(1, 1, 1)).isEmpty());

  AABB box(Vec3(-1, 2, 3), Vec3(4, 5, 6));
  AABB merged;
  merged.merge(box);
  expectVec(merged._min, box._min);
  expectVec(merged._max, box._max);
  box.merge(AABB());
  expectVec(box._min, Vec3(-1, 2, 3));

  AABB grown;
  grown.updateMinMax(nullptr, 3);
  Vec3 p(7, 8, 9);
  grown.updateMinMax(&p, 0);
  EXPECT_TRUE(grown.isEmpty());
  grown.updateMinMax(&p, 1);
  expectVec(grown._min, p);
  expectVec(grown._max, p);

  AABB sentinel;
  sentinel.transform(Mat4::IDENTITY);
  EXPECT_FALSE(sentinel.isEmpty());
  expectVec(sentinel._min, Vec3(-99999, -99999, -99999));
}

// Corner order, touching boxes, face points and a turned box's bounds.
TEST(AABBTest, CornersIntersectionAndTransform) {
  AABB box(Vec3(0, 0, 0), Vec3(1, 2, 3));
  Vec3 c[8];
  box.getCorners(c);
  expectVec(c[0], Vec3(0, 2, 3));
  expectVec(c[2], Vec3(1, 0, 3));
  expectVec(c[4], Vec3(1, 2, 0));
  expectVec(c[6], Vec3(0, 0, 0));
  EXPECT_TRUE(box.intersects(AABB(Vec3(1, 2, 3), Vec3(5, 5, 5))));   // corner
  EXPECT_TRUE(box.intersects(AABB(Vec3(1, 0, 0), Vec3(2, 1, 1))));   // face
  EXPECT_FALSE(box.intersects(AABB(Vec3(1.01f, 0, 0), Vec3(2, 1, 1))));
  EXPECT_TRUE(box.containPoint(Vec3(1, 2, 3)));
  EXPECT_FALSE(box.containPoint(Vec3(1, 2, 3.01f)));

  Mat4 rot;
  Mat4::createRotationZ(static_cast<float>(M_PI / 2), &rot);
  box.transform(rot);
  expectVec(box._min, Vec3(-2, 0, 0));
  expectVec(box._max, Vec3(0, 1, 3));
}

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

TEST(PlaneTest, SideAndScaling) {
  Plane plane;
  plane.initPlane(Vec3(0, 0, 2), 4);
  EXPECT_EQ(plane.getSide(Vec3(5, 5, 2)), PlaneSide::ON_PLANE);
  EXPECT_EQ(plane.getSide(Vec3(0, 0, 3)), PlaneSide::FRONT);
  EXPECT_EQ(plane.getSide(Vec3(0, 0, 1)), PlaneSide::BEHIND);
  EXPECT_EQ(plane.getSide(Vec3(0, 0, NAN)), PlaneSide::ON_PLANE);
}

// Frustum culling with an orthographic camera looking down -z from z=10.
// (A GL test: the camera brings up the director, which must find a context.)
using FrustumTest = test::GLRenderTest;
TEST_F(FrustumTest, OrthographicCulling) {
  Frustum never;
  EXPECT_FALSE(never.isOutOfFrustum(AABB(Vec3(1e4f, 1e4f, 1e4f), Vec3(2e4f, 2e4f, 2e4f))));

  Camera* camera = Camera::createOrthographic(100, 100, 1, 50);
  ASSERT_NE(camera, nullptr);
  camera->retain();
  camera->setPosition3D(Vec3(0, 0, 10));
  const AABB inside(Vec3(10, 10, -5), Vec3(20, 20, 0));
  EXPECT_TRUE(camera->isVisibleInFrustum(&inside));
  const AABB behind(Vec3(10, 10, 11), Vec3(20, 20, 12));
  EXPECT_FALSE(camera->isVisibleInFrustum(&behind));
  const AABB beyondFar(Vec3(10, 10, -60), Vec3(20, 20, -45));
  EXPECT_FALSE(camera->isVisibleInFrustum(&beyondFar));
  const AABB straddlingNear(Vec3(10, 10, 5), Vec3(20, 20, 15));
  EXPECT_TRUE(camera->isVisibleInFrustum(&straddlingNear));
  const AABB leftOut(Vec3(-30, 10, 0), Vec3(-20, 20, 1));
  EXPECT_FALSE(camera->isVisibleInFrustum(&leftOut));

  // Moving the camera rebuilds the frustum on the next query.
  camera->setPosition3D(Vec3(-50, 0, 10));
  EXPECT_TRUE(camera->isVisibleInFrustum(&leftOut));
  camera->release();
}

}  // namespace
}  // namespace kite
