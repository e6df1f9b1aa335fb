/*
 * Checks two things. The first is how a ColliderDetector builds a body for each contour and
 * recomputes the body vertices from a transform, but only while it is active. The second is how
 * isSpriteContainPoint tests a point against a sprite's transformed content rectangle and reports
 * that point in the sprite's own space.
 */
#include <gtest/gtest.h>

#include "editor-support/studio/ArmatureDatas.h"
#include "editor-support/studio/ColliderDetector.h"
#include "nodes/Sprite.h"
#include "support/ClearPool.h"
#include "support/GLTestContext.h"

namespace kitestudio {
namespace {

// Heap contour with the four corners of a side-by-side square; the caller releases it.
ContourData* square(float side) {
  auto* contour = new ContourData();
  contour->vertexList = {{0, 0}, {side, 0}, {side, side}, {0, side}};
  return contour;
}

// Bodies start at (0, 0); an active detector maps the contour through the
// transform; an inactive one keeps its last vertices.
TEST(ColliderDetectorTest, VerticesFollowOnlyWhileActive) {
  auto* detector = new ColliderDetector();
  detector->init(nullptr);
  ContourData* contour = square(10);
  auto* empty = new ContourData();
  kite::Vector<ContourData*> contours;
  contours.pushBack(contour);
  contours.pushBack(empty);
  detector->addContourDataList(contours);
  // The empty contour also gets a body, so the list has two entries.
  ASSERT_EQ(detector->getColliderBodyList().size(), 2);
  ColliderBody* body = detector->getColliderBodyList().at(0);
  ASSERT_EQ(body->getCalculatedVertexList().size(), 4u);
  for (const auto& v : body->getCalculatedVertexList()) EXPECT_EQ(v, kite::Vec2(0, 0));

  // The expected results show what these two entries do: they translate by (5, -2), so the corner
  // (10, 10) becomes (15, 8) under this matrix.
  kite::Mat4 shift;
  shift.m[12] = 5;
  shift.m[13] = -2;
  detector->updateTransform(shift);  // inactive: nothing
  EXPECT_EQ(body->getCalculatedVertexList()[2], kite::Vec2(0, 0));

  detector->setActive(true);
  detector->updateTransform(kite::Mat4());
  EXPECT_EQ(body->getCalculatedVertexList()[2], kite::Vec2(10, 10));
  detector->updateTransform(shift);
  EXPECT_EQ(body->getCalculatedVertexList()[2], kite::Vec2(15, 8));
  EXPECT_TRUE(detector->getColliderBodyList().at(1)->getCalculatedVertexList().empty());

  detector->setActive(false);
  detector->updateTransform(kite::Mat4());
  EXPECT_EQ(body->getCalculatedVertexList()[2], kite::Vec2(15, 8));

  // A null contour adds no body; the count stays at two.
  detector->addContourData(nullptr);  // refused
  EXPECT_EQ(detector->getColliderBodyList().size(), 2);
  detector->release();
  contour->release();
  empty->release();
}

class SpriteContainTest : public kite::test::GLRenderTest {};

// The content rectangle with its edges is inside; the sprite's own transform counts.
TEST_F(SpriteContainTest, ContentRectangle) {
  kite::Sprite* sprite = kite::Sprite::create();
  ASSERT_NE(sprite, nullptr);
  sprite->retain();
  sprite->setAnchorPoint(kite::Vec2(0, 0));
  sprite->setContentSize(kite::Size(100, 50));
  kite::Vec2 local;
  // The far corner (100, 50) counts as inside, so the edges are inclusive. `local` is written even
  // when the answer is false.
  EXPECT_TRUE(isSpriteContainPoint(sprite, kite::Vec2(100, 50), local));
  EXPECT_FALSE(isSpriteContainPoint(sprite, kite::Vec2(100.5f, 10), local));
  EXPECT_EQ(local, kite::Vec2(100.5f, 10));

  // With anchor (0, 0) and scale 2, the point (150, 90) maps back to (75, 45), which lies inside
  // 100 by 50.
  sprite->setScale(2);
  EXPECT_TRUE(isSpriteContainPoint(sprite, kite::Vec2(150, 90), local));
  EXPECT_EQ(local, kite::Vec2(75, 45));
  EXPECT_FALSE(isSpriteContainPoint(nullptr, kite::Vec2(0, 0), local));
  sprite->release();
  kite::test::clearPool();
}

}  // namespace
}  // namespace kitestudio
