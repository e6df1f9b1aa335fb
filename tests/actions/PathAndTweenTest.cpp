#include "ActionFixture.h"
#include <cfloat>
#include <cmath>

#include "actions/ActionCamera.h"
#include "actions/ActionCatmullRom.h"
#include "actions/ActionTransform.h"
#include "actions/ActionTween.h"
#include "support/LogCapture.h"

using namespace kite;
using namespace kite::test;

namespace {
class TweenNode : public Node, public ActionTweenDelegate {
 public:
  static TweenNode* create() {
    auto* n = new TweenNode();
    n->init();
    n->autorelease();
    return n;
  }
  void updateTweenAction(float value, const std::string& key) override {
    values.push_back(value);
    keys.push_back(key);
  }
  std::vector<float> values;
  std::vector<std::string> keys;
};

PointArray* points(std::initializer_list<Vec2> list) {
  PointArray* a = PointArray::create(0);
  for (const Vec2& p : list) a->addControlPoint(p);
  return a;
}
}  // namespace

using PathTest = ActionTest;

// The tween reports the interpolated value with its key; plain nodes receive nothing.
TEST_F(PathTest, TweenReportsToDelegate) {
  TweenNode* n = TweenNode::create();
  auto* tween = ActionTween::create(2, "zoomScale", 1, 3);
  auto* back = tween->reverse();
  tween->startWithTarget(n);
  for (float t : {0.0f, 0.5f, 1.0f}) tween->update(t);
  back->startWithTarget(n);
  back->update(0.0f);
  EXPECT_EQ(n->values, (std::vector<float>{1, 2, 3, 3}));
  EXPECT_EQ(n->keys.back(), "zoomScale");
  auto* plain = ActionTween::create(1, "x", 0, 1);
  plain->startWithTarget(node());
  plain->update(0.5f);
}

// Point arrays clamp lookups, reverse into a copy and ignore misused indices.
TEST_F(PathTest, PointArray) {
  LogCapture logs;
  PointArray* a = points({Vec2(1, 1), Vec2(2, 2), Vec2(3, 3)});
  EXPECT_EQ(a->getControlPointAtIndex(-3), Vec2(1, 1));
  EXPECT_EQ(a->getControlPointAtIndex(a->count() + 7), Vec2(3, 3));
  PointArray* r = a->reverse();
  EXPECT_EQ(r->getControlPointAtIndex(0), Vec2(3, 3));
  EXPECT_EQ(a->getControlPointAtIndex(0), Vec2(1, 1));
  Vec2 p(9, 9);
  a->replaceControlPoint(p, 3);
  a->insertControlPoint(p, -1);
  a->removeControlPointAtIndex(5);
  EXPECT_EQ(a->count(), 3);
  EXPECT_EQ(PointArray::create(0)->getControlPointAtIndex(0), Vec2(0, 0));
  EXPECT_EQ(logs.lines().size(), 4u);
  EXPECT_EQ(CardinalSplineTo::create(1, points({Vec2(1, 1)}), 0), nullptr);
  EXPECT_EQ(CatmullRomBy::create(1, nullptr), nullptr);
}

// The spline passes its points, shares segments by time and stacks with other moves.
TEST_F(PathTest, SplineFollowsPoints) {
  Node* n = node();
  auto* to = CatmullRomTo::create(1, points({Vec2(0, 0), Vec2(100, 0), Vec2(100, 100), Vec2(0, 100)}));
  to->startWithTarget(n);
  to->update(0.0f);
  EXPECT_EQ(n->getPosition(), Vec2(0, 0));
  to->update(0.5f);
  EXPECT_NEAR(n->getPositionX(), 106.25f, 1e-3);  // mid second segment, pulled out by the neighbours
  EXPECT_NEAR(n->getPositionY(), 50.0f, 1e-3);
  n->setPosition(n->getPosition() + Vec2(5, 0));
  to->update(1.0f);
  EXPECT_EQ(n->getPosition(), Vec2(5, 100));
  to->update(1.0f);
  EXPECT_EQ(n->getPosition(), Vec2(0, 100));  // nothing moved it: the bare point

  Node* line = node();
  auto* two = CatmullRomTo::create(1, points({Vec2(0, 0), Vec2(100, 0)}));
  two->startWithTarget(line);
  two->update(0.5f);
  EXPECT_NEAR(line->getPositionX(), 100 * (-1.5f * 0.125f + 2.25f * 0.25f + 0.25f * 0.5f), 1e-3);
}

// The relative form starts from the node and reverses back through the same points.
TEST_F(PathTest, SplineByReverse) {
  Node* n = node();
  n->setPosition(10, 10);
  auto* by = CardinalSplineBy::create(1, points({Vec2(0, 0), Vec2(10, 0), Vec2(10, 10)}), 0);
  auto* back = by->reverse();
  PointArray* r = back->getPoints();
  ASSERT_EQ(r->count(), 3);
  EXPECT_EQ(r->getControlPointAtIndex(0), Vec2(0, 0));
  EXPECT_EQ(r->getControlPointAtIndex(1), Vec2(0, -10));
  EXPECT_EQ(r->getControlPointAtIndex(2), Vec2(-10, -10));
  by->startWithTarget(n);
  by->update(1.0f);
  EXPECT_EQ(n->getPosition(), Vec2(20, 20));
  back->startWithTarget(n);
  back->update(1.0f);
  EXPECT_EQ(n->getPosition(), Vec2(10, 10));
}

// The orbit turns the node half a turn about y; the last transform stays after stop.
TEST_F(PathTest, OrbitCamera) {
  Node* n = node();
  auto* orbit = OrbitCamera::create(1, 1, 0, 0, 180, 0, 0);
  orbit->startWithTarget(n);
  orbit->update(0.0f);
  EXPECT_NEAR(orbit->getEye().z, FLT_EPSILON, 1e-12);
  orbit->update(1.0f);
  orbit->stop();
  EXPECT_NEAR(orbit->getEye().z, -FLT_EPSILON, 1e-12);
  Mat4 m = n->getNodeToParentTransform();
  EXPECT_NEAR(m.m[0], -1.0f, 1e-4);  // x maps to -x: half a turn about y

  // NaN parameters start from the current eye.
  auto* keep = OrbitCamera::create(1, NAN, 0, NAN, 0, NAN, 0);
  keep->startWithTarget(node());
  keep->update(0.0f);
  EXPECT_NEAR(keep->getEye().z, FLT_EPSILON, 1e-12);
  EXPECT_NEAR(keep->getEye().x, 0.0f, 1e-12);

  // Never started: the eye is stored and no node changes.
  Node* plain = node();
  OrbitCamera* idle = OrbitCamera::create(1, 1, 0, 0, 0, 0, 0);
  idle->setEye(1, 2, 3);
  EXPECT_EQ(idle->getEye(), Vec3(1, 2, 3));
  EXPECT_NE(dynamic_cast<ReverseTime*>(orbit->reverse()), nullptr);
  EXPECT_FLOAT_EQ(plain->getNodeToParentTransform().m[0], 1.0f);
}
