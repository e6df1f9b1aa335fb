#include <gtest/gtest.h>

#include <cmath>

#include "editor-support/studio/ArmatureDatas.h"
#include "editor-support/studio/TransformHelp.h"
#include "foundation/AffineTransform.h"
#include "foundation/Mat4.h"

namespace kitestudio {
namespace {

BaseData pose(float x, float y, float skewX, float skewY, float scaleX, float scaleY) {
  BaseData p;
  p.x = x;
  p.y = y;
  p.skewX = skewX;
  p.skewY = skewY;
  p.scaleX = scaleX;
  p.scaleY = scaleY;
  return p;
}

void expectPose(const BaseData& got, const BaseData& want, float eps = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.skewX, want.skewX, eps);
  EXPECT_NEAR(got.skewY, want.skewY, eps);
  EXPECT_NEAR(got.scaleX, want.scaleX, eps);
  EXPECT_NEAR(got.scaleY, want.scaleY, eps);
}

// Pose to matrix and back returns the pose for positive scales, skew x in
// (-pi/2, pi/2) and skew y in (-pi, pi), through both matrix forms.
TEST(TransformHelpTest, MatrixRoundTrip) {
  for (float skewX : {-1.5f, -0.7f, 0.0f, 0.4f, 1.5f})
    for (float skewY : {-3.1f, -1.2f, 0.0f, 0.4f, 2.0f, 3.1f})
      for (float scale : {0.25f, 1.0f, 3.5f}) {
        SCOPED_TRACE(testing::Message() << skewX << " " << skewY << " " << scale);
        const BaseData p = pose(12.5f, -7, skewX, skewY, scale, 2.0f / scale);
        kite::AffineTransform t;
        TransformHelp::nodeToMatrix(p, t);
        BaseData back;
        TransformHelp::matrixToNode(t, back);
        expectPose(back, p);
        kite::Mat4 m;
        TransformHelp::nodeToMatrix(p, m);
        BaseData back4;
        TransformHelp::matrixToNode(m, back4);
        expectPose(back4, p);
        EXPECT_EQ(m.m[2], 0);
        EXPECT_EQ(m.m[10], 1);
        EXPECT_EQ(m.m[15], 1);
      }
}

// A plain rotation (skew x = -skew y) takes the one-sine branch; it agrees
// with the general formulas.
TEST(TransformHelpTest, PlainRotationMatchesGeneralForm) {
  const float s = 0.5f;
  kite::AffineTransform t;
  TransformHelp::nodeToMatrix(pose(0, 0, s, -s, 2, 3), t);
  EXPECT_NEAR(t.a, 2 * std::cos(-s), 1e-6);
  EXPECT_NEAR(t.b, 2 * std::sin(-s), 1e-6);
  EXPECT_NEAR(t.b, -2 * std::sin(s), 1e-6);
  EXPECT_NEAR(t.c, 3 * std::sin(s), 1e-6);
  EXPECT_NEAR(t.d, 3 * std::cos(s), 1e-6);
  // Just off the branch, the general form gives nearly the same matrix.
  kite::AffineTransform near;
  TransformHelp::nodeToMatrix(pose(0, 0, s, -s + 1e-6f, 2, 3), near);
  EXPECT_NEAR(near.a, t.a, 1e-5);
  EXPECT_NEAR(near.b, t.b, 1e-5);
  EXPECT_NEAR(near.c, t.c, 1e-5);
  EXPECT_NEAR(near.d, t.d, 1e-5);
}

// A child pose given in the parent's containing space becomes relative to the parent.
TEST(TransformHelpTest, TransformFromParent) {
  // Parent at (10, 20), rotated by 0.6 rad, scale 2.
  const BaseData parent = pose(10, 20, -0.6f, 0.6f, 2, 2);
  // The child at (2, 1) in the parent's space, turned 0.3 rad more, scale 1.5:
  // outside, (10, 20) + 2 R(0.6) (2, 1) = (12.17206, 23.90924), turned 0.9, scale 3.
  BaseData child = pose(12.17206f, 23.90924f, -0.9f, 0.9f, 3, 3);
  TransformHelp::transformFromParent(child, parent);
  expectPose(child, pose(2, 1, -0.3f, 0.3f, 1.5f, 1.5f));
  // And back: the child's matrix, then the parent's, gives the outer pose.
  kite::AffineTransform c, p;
  TransformHelp::nodeToMatrix(child, c);
  TransformHelp::nodeToMatrix(parent, p);
  BaseData outer;
  TransformHelp::matrixToNode(kite::AffineTransformConcat(c, p), outer);
  expectPose(outer, pose(12.17206f, 23.90924f, -0.9f, 0.9f, 3, 3));
}

TEST(TransformHelpTest, ConcatAndSub) {
  BaseData target = pose(1, 2, 0.1f, 0.2f, 1, 1);
  BaseData source = pose(10, 20, 0.5f, 0.5f, 2, 3);
  target.zOrder = 4;
  TransformHelp::nodeConcat(target, source);
  expectPose(target, pose(11, 22, 0.6f, 0.7f, 3, 4));
  TransformHelp::nodeSub(target, source);
  expectPose(target, pose(1, 2, 0.1f, 0.2f, 1, 1));
  EXPECT_EQ(target.zOrder, 4);
}

}  // namespace
}  // namespace kitestudio
