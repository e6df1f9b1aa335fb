// Debug outlines of a physics world, drawn on headless Mesa and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "foundation/AutoreleasePool.h"
#include "nodes/DrawNode.h"
#include "nodes/Layer.h"
#include "nodes/RenderFixture.h"
#include "physics/PhysicsDebugDraw.h"
#include "physics/PhysicsJoint.h"
#include "physics/PhysicsWorld.h"

namespace kite {
namespace {

using test::Pixel;

// Over the grey background: the shape fill (1, 0, 0, 0.3) blended, the outline red,
// joint lines blue, joint points green.
constexpr Pixel kDebugGrey{128, 128, 128, 255};
constexpr Pixel kDebugFill{166, 90, 90, 255};
constexpr Pixel kDebugOutline{255, 0, 0, 255};
constexpr Pixel kDebugLine{0, 0, 255, 255};
constexpr Pixel kDebugPoint{0, 255, 0, 255};

class PhysicsDebugDrawTest : public test::FrameTest {
 protected:
  // A physics scene on a grey background with no gravity, stepped by hand.
  void SetUp() override {
    test::FrameTest::SetUp();
    if (IsSkipped()) return;
    scene = Scene::createWithPhysics();
    ASSERT_NE(scene, nullptr);
    world = scene->getPhysicsWorld();
    world->setAutoStep(false);
    world->setGravity(Vec2::ZERO);
    scene->addChild(LayerColor::create(Color4B(128, 128, 128, 255)));
  }
  Node* place(PhysicsBody* body, const Vec2& at, float rotation = 0) {
    Node* node = Node::create();
    node->setPosition(at);
    node->setPhysicsBody(body);
    node->setRotation(rotation);  // after the body, which takes the rotation it finds as its offset
    scene->addChild(node);
    return node;
  }
  // Settles what was added without moving anything, outlines and draws.
  void outline(int mask) {
    auto* director = Director::getInstance();
    if (!director->getRunningScene()) director->runWithScene(scene);
    world->setDebugDrawMask(mask);
    world->update(0, false);
    world->debugDraw();
    nextFrame();
  }
  int countPixels(const Pixel& colour) const {
    int count = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        if (target->pixel(x, y) == colour) ++count;
    return count;
  }

  Scene* scene = nullptr;
  PhysicsWorld* world = nullptr;
};

// Circles, polygons and segments by library kind, in the fill and outline
// colours; a disabled body and the joints are left out under the shape mask.
TEST_F(PhysicsDebugDrawTest, OutlinesShapes) {
  PhysicsBody* circle = place(PhysicsBody::createCircle(8), Vec2(14, 48))->getPhysicsBody();
  PhysicsBody* box = place(PhysicsBody::createBox(Size(16, 12)), Vec2(46, 48))->getPhysicsBody();
  Node* hidden = place(PhysicsBody::createBox(Size(8, 8)), Vec2(32, 34));
  hidden->getPhysicsBody()->setEnable(false);
  place(PhysicsBody::createEdgeSegment(Vec2(4, 10), Vec2(60, 10), PHYSICSBODY_MATERIAL_DEFAULT, 0), Vec2());
  place(PhysicsBody::createEdgeSegment(Vec2(4, 22), Vec2(60, 22), PHYSICSBODY_MATERIAL_DEFAULT, 3), Vec2());
  world->addJoint(PhysicsJointDistance::construct(circle, box, Vec2(), Vec2()));
  outline(PhysicsWorld::DEBUGDRAW_SHAPE);

  expectPixels({
      {14, 48, kDebugFill, "the circle's inside"},
      {21, 48, kDebugOutline, "the circle's point at angle 0"},
      {25, 48, kDebugGrey, "right of the circle"},
      {46, 48, kDebugFill, "the box's inside"},
      {38, 48, kDebugOutline, "the box's left side"},
      {46, 54, kDebugOutline, "the box's top side"},
      {35, 48, kDebugGrey, "between circle and box"},
      {32, 34, kDebugGrey, "the disabled body"},
      {32, 10, kDebugOutline, "a segment of radius 0, half-width 1"},
      {32, 13, kDebugGrey, "beside it"},
      {32, 24, kDebugOutline, "a segment of radius 3"},
      {32, 27, kDebugGrey, "beside it"},
  });
  EXPECT_EQ(countPixels(kDebugLine), 0);
  EXPECT_EQ(countPixels(kDebugPoint), 0);
}

// A circle is the 12-point polygon around the body's position plus its
// offset turned by the body's rotation.
TEST_F(PhysicsDebugDrawTest, CircleIsATwelvePointPolygon) {
  place(PhysicsBody::createCircle(6, PHYSICSBODY_MATERIAL_DEFAULT, Vec2(4, 0)), Vec2(20, 30), 90);
  outline(PhysicsWorld::DEBUGDRAW_SHAPE);
  ASSERT_NE(world->getDebugDraw(), nullptr);
  const DrawNode* drawn = world->getDebugDraw()->getDrawNode();

  Vec2 points[12];
  const Vec2 centre(20, 26);  // turned clockwise by 90 degrees
  for (int i = 0; i < 12; ++i) {
    const float angle = float(i) * 2.0f * float(M_PI) / 12;
    points[i] = Vec2(centre.x + 6 * std::cos(angle), centre.y + 6 * std::sin(angle));
  }
  DrawNode* want = DrawNode::create();
  want->drawPolygon(points, 12, Color4F(1, 0, 0, 0.3f), 1, Color4F(1, 0, 0, 1));
  ASSERT_EQ(drawn->getTriangleCount(), want->getTriangleCount());
  for (int i = 0; i < want->getTriangleCount(); ++i) {
    const V2F_C4B_T2F& got = drawn->getTriangleVertices()[i];
    const V2F_C4B_T2F& expected = want->getTriangleVertices()[i];
    EXPECT_NEAR(got.vertices.x, expected.vertices.x, 1e-4) << i;
    EXPECT_NEAR(got.vertices.y, expected.vertices.y, 1e-4) << i;
    EXPECT_EQ(got.colors.r, expected.colors.r) << i;
    EXPECT_EQ(got.colors.a, expected.colors.a) << i;
  }
  EXPECT_EQ(drawn->getLineCount(), 0);
  EXPECT_EQ(drawn->getPointCount(), 0);
}

// Joints by library kind in the line and point colours, whatever their
// bodies' state; the rotary kinds draw nothing, nor do shapes under the
// joint mask.
TEST_F(PhysicsDebugDrawTest, OutlinesJoints) {
  auto body = [&](const Vec2& at) { return place(PhysicsBody::createBox(Size(2, 2)), at)->getPhysicsBody(); };
  // A distance joint: a line between the anchors with a dot at each.
  PhysicsBody* a = body(Vec2(10, 50));
  PhysicsBody* b = body(Vec2(54, 50));
  world->addJoint(PhysicsJointDistance::construct(a, b, Vec2(), Vec2()));
  // A pivot: dots at both anchors, no line.
  PhysicsBody* c = body(Vec2(10, 36));
  PhysicsBody* d = body(Vec2(54, 36));
  world->addJoint(PhysicsJointPin::construct(c, d, Vec2(4, 0), Vec2(-4, 0)));
  // A groove on e from (12, 20) to (52, 20); f's anchor sits on it.
  PhysicsBody* e = body(Vec2(32, 20));
  PhysicsBody* f = body(Vec2(32, 30));
  world->addJoint(PhysicsJointGroove::construct(e, f, Vec2(-20, 0), Vec2(20, 0), Vec2(0, -10)));
  // A gear: nothing.
  PhysicsBody* g = body(Vec2(10, 6));
  PhysicsBody* h = body(Vec2(54, 6));
  world->addJoint(PhysicsJointGear::construct(g, h, 0, 1));
  outline(PhysicsWorld::DEBUGDRAW_JOINT);
  b->setEnable(false);
  world->debugDraw();
  nextFrame();

  expectPixels({
      {32, 50, kDebugLine, "the distance joint's line"},
      {10, 50, kDebugPoint, "its first anchor"},
      {54, 50, kDebugPoint, "its second anchor, on a disabled body"},
      {32, 53, kDebugGrey, "above the line"},
      {14, 36, kDebugPoint, "the pivot's first anchor"},
      {50, 36, kDebugPoint, "the pivot's second anchor"},
      {32, 36, kDebugGrey, "no line between pivot anchors"},
      {10, 36, kDebugGrey, "the pivot's body itself"},
      {20, 20, kDebugLine, "the groove"},
      {32, 20, kDebugPoint, "the groove's anchor"},
      {32, 30, kDebugGrey, "the grooved body itself"},
      {32, 6, kDebugGrey, "between the geared bodies"},
      {10, 6, kDebugGrey, "a geared body: shapes are not drawn"},
  });
}

// The mask as the world's update reads it: the contact bit alone clears and
// draws nothing; no bodies leaves the last outlines; 0 removes the draw node
// and a later mask makes a new one. A draw node taken out of the scene by
// hand stays valid for the drawer.
TEST_F(PhysicsDebugDrawTest, MaskChangesAndRemoval) {
  Node* ball = place(PhysicsBody::createCircle(8), Vec2(32, 32));
  outline(PhysicsWorld::DEBUGDRAW_ALL);
  EXPECT_TRUE(pixelIs(32, 32, kDebugFill));
  const ssize_t children = scene->getChildrenCount();

  world->setDebugDrawMask(PhysicsWorld::DEBUGDRAW_CONTACT);
  world->step(1.0f / 60);
  nextFrame();
  EXPECT_TRUE(pixelIs(32, 32, kDebugGrey));
  world->setDebugDrawMask(PhysicsWorld::DEBUGDRAW_SHAPE);
  world->step(1.0f / 60);
  nextFrame();
  EXPECT_TRUE(pixelIs(32, 32, kDebugFill));

  ball->removeFromParent();
  world->step(1.0f / 60);
  nextFrame();
  EXPECT_TRUE(pixelIs(32, 32, kDebugFill)) << "no bodies: the outlines stay";

  world->setDebugDrawMask(PhysicsWorld::DEBUGDRAW_NONE);
  EXPECT_EQ(world->getDebugDraw(), nullptr);
  EXPECT_EQ(scene->getChildrenCount(), children - 2);
  nextFrame();
  EXPECT_TRUE(pixelIs(32, 32, kDebugGrey));

  place(PhysicsBody::createCircle(8), Vec2(32, 32));
  world->setDebugDrawMask(PhysicsWorld::DEBUGDRAW_SHAPE);
  world->step(1.0f / 60);
  nextFrame();
  EXPECT_TRUE(pixelIs(32, 32, kDebugFill));
  world->getDebugDraw()->getDrawNode()->removeFromParent();
  PoolManager::getInstance()->getCurrentPool()->clear();
  world->step(1.0f / 60);  // draws into the detached node
  nextFrame();
  EXPECT_TRUE(pixelIs(32, 32, kDebugGrey));
}

}  // namespace
}  // namespace kite
