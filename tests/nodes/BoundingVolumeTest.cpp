#include <cmath>

#include <gtest/gtest.h>

#include "foundation/Mat4.h"
#include "nodes/AABB.h"
#include "nodes/Camera.h"
#include "nodes/Frustum.h"
#include "nodes/Plane.h"
#include "support/GLTestContext.h"
#include "support/TestMath.h"

namespace kite {
namespace {

using test::expectVec;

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

TEST(PlaneTest, SideAndScaling) {
  Plane plane;
  plane.initPlane(Vec3(0, 0, 2), 4);
  EXPECT_EQ(plane.getSide(Vec3(5, 5, 2)), PlaneSide::ON_PLANE);
  EXPECT_EQ(plane.getSide(Vec3(0, 0, 3)), PlaneSide::FRONT);
  EXPECT_EQ(plane.getSide(Vec3(0, 0, 1)), PlaneSide::BEHIND);
  EXPECT_EQ(plane.getSide(Vec3(0, 0, NAN)), PlaneSide::ON_PLANE);
}

// A zero normal stays zero with distance 0 (no NaNs from the scaling).
TEST(PlaneTest, ZeroNormal) {
  Plane plane;
  plane.initPlane(Vec3::ZERO, 3);
  EXPECT_EQ(plane.getNormal(), Vec3::ZERO);
  EXPECT_EQ(plane.getDist(), 0.0f);
  EXPECT_EQ(plane.getSide(Vec3(1, 2, 3)), PlaneSide::ON_PLANE);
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
