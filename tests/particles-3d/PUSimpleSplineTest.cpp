#include <cmath>
#include <cstdlib>
#include <limits>

#include <gtest/gtest.h>

#include "particles-3d/PUSimpleSpline.h"
#include "particles-3d/PUUtil.h"
#include "support/LogCapture.h"
#include "support/TestMath.h"

namespace kite {
namespace {

// Points, parameters clamped to [0, 1], and the tangents the Hermite pieces use.
TEST(PUSimpleSplineTest, Interpolation) {
  PUSimpleSpline line;
  line.addPoint(Vec3(0, 0, 0));
  line.addPoint(Vec3(1, 0, 0));
  line.addPoint(Vec3(2, 0, 0));
  EXPECT_EQ(line.getNumPoints(), 3);
  const struct {
    float t;
    Vec3 point;
  } cases[] = {
      {0.0f, Vec3(0, 0, 0)},     {0.5f, Vec3(1, 0, 0)},
      {1.0f, Vec3(2, 0, 0)},     {-1.0f, Vec3(0, 0, 0)},
      {3.0f, Vec3(2, 0, 0)},     {std::numeric_limits<float>::quiet_NaN(), Vec3(0, 0, 0)},
      // Tangents (0.5, 0, 0), (1, 0, 0), (0.5, 0, 0): the middle of each piece is off its chord.
      {0.25f, Vec3(0.4375f, 0, 0)}, {0.75f, Vec3(1.5625f, 0, 0)},
  };
  for (const auto& c : cases) test::expectVec(line.interpolate(c.t), c.point);
  test::expectVec(line.interpolate(1u, 0.5f), Vec3(1.5625f, 0, 0));
  test::expectVec(line.interpolate(2u, 0.5f), Vec3(2, 0, 0));
  test::expectVec(line.interpolate(0u, 1.0f), Vec3(1, 0, 0));

  // Equal first and last points close the spline: the last tangent is the first's.
  PUSimpleSpline loop;
  for (const Vec3& p : {Vec3(0, 0, 0), Vec3(1, 1, 0), Vec3(2, 0, 0), Vec3(0, 0, 0)}) loop.addPoint(p);
  test::expectVec(loop.interpolate(2u, 0.5f), Vec3(1, -0.125f, 0));
  PUSimpleSpline open;
  for (const Vec3& p : {Vec3(0, 0, 0), Vec3(1, 1, 0), Vec3(2, 0, 0), Vec3(0, 0, 0.001f)}) open.addPoint(p);
  EXPECT_NEAR(open.interpolate(2u, 0.5f).y, -0.0625f, 1e-4f);

  PUSimpleSpline single;
  single.addPoint(Vec3(4, 5, 6));
  test::expectVec(single.interpolate(0.7f), Vec3(4, 5, 6));
  single.clear();
  EXPECT_EQ(single.getNumPoints(), 0);
}

// Outside its points a spline answers (0, 0, 0) and logs.
TEST(PUSimpleSplineTest, OutOfRange) {
  PUSimpleSpline spline;
  test::LogCapture log;
  test::expectVec(spline.interpolate(0.5f), Vec3(0, 0, 0));
  test::expectVec(spline.getPoint(0), Vec3(0, 0, 0));
  spline.addPoint(Vec3(1, 2, 3));
  test::expectVec(spline.getPoint(0), Vec3(1, 2, 3));
  test::expectVec(spline.getPoint(1), Vec3(0, 0, 0));
  test::expectVec(spline.interpolate(5u, 0.5f), Vec3(0, 0, 0));
  EXPECT_EQ(log.lines().size(), 4u);
}

TEST(PUUtilTest, Directions) {
  test::expectVec(PUUtil::perpendicular(Vec3(1, 0, 0)), Vec3(0, 0, 1));
  test::expectVec(PUUtil::perpendicular(Vec3(0, 2, 0)), Vec3(0, 0, -1));
  test::expectVec(PUUtil::perpendicular(Vec3(-3, 0, 0)), Vec3(0, 0, -1));

  for (unsigned seed : {1u, 2u, 3u}) {
    srand(seed);
    test::expectVec(PUUtil::randomDeviant(Vec3(0, 0, 1), 0.0f, Vec3(1, 0, 0)), Vec3(0, 0, 1));
    test::expectVec(PUUtil::randomDeviant(Vec3(0.6f, 0.8f, 0), 0.0f), Vec3(0.6f, 0.8f, 0));
    // A right angle lands perpendicular to the direction.
    Vec3 turned = PUUtil::randomDeviant(Vec3(0, 0, 1), static_cast<float>(M_PI / 2));
    EXPECT_NEAR(turned.z, 0.0f, 1e-5f) << seed;
    EXPECT_NEAR(turned.length(), 1.0f, 1e-5f) << seed;
  }
  // The plane follows rand(): two seeds, two directions.
  srand(1);
  Vec3 a = PUUtil::randomDeviant(Vec3(0, 0, 1), 0.5f);
  srand(2);
  Vec3 b = PUUtil::randomDeviant(Vec3(0, 0, 1), 0.5f);
  EXPECT_GT((a - b).length(), 1e-3f);
}

}  // namespace
}  // namespace kite
