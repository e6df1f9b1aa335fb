// The facts of Debian's Chipmunk 7 the physics classes are built on, checked
// on the real library through the classes.
#include "physics/PhysicsAdapter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "nodes/NodeFixture.h"
#include "nodes/Scene.h"
#include "physics/PhysicsWorld.h"
#include "support/ClearPool.h"

namespace kite {
namespace {

class PhysicsAdapterTest : public test::NodeTest {
 protected:
  void TearDown() override {
    test::clearPool();
    test::NodeTest::TearDown();
  }
};

// Either winding makes a polygon the library holds counter-clockwise, with a
// positive area from our helpers whatever sign the library's own gives.
TEST_F(PhysicsAdapterTest, WindingAndAreaSigns) {
  struct Case {
    const char* name;
    std::vector<Vec2> points;
    double libraryArea;  // cpAreaForPoly of the points as given
  } cases[] = {
      {"counter-clockwise", {Vec2(0, 0), Vec2(2, 0), Vec2(2, 1), Vec2(0, 1)}, 2},
      {"clockwise", {Vec2(0, 0), Vec2(0, 1), Vec2(2, 1), Vec2(2, 0)}, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<cpVect> verts;
    for (const Vec2& p : c.points) verts.push_back(PhysicsAdapter::toCp(p));
    EXPECT_DOUBLE_EQ(cpAreaForPoly(int(verts.size()), verts.data(), 0), c.libraryArea);
    EXPECT_FLOAT_EQ(PhysicsShapePolygon::calculateArea(c.points.data(), int(c.points.size())), 2);
    auto* shape = PhysicsShapePolygon::create(c.points.data(), int(c.points.size()), PhysicsMaterial(1, 0, 0));
    ASSERT_NE(shape, nullptr);
    EXPECT_FLOAT_EQ(shape->getArea(), 2);
    EXPECT_TRUE(shape->getPoint(1).equals(c.points[1]));  // our order stays
    cpShape* lib = shape->getShapes().front();
    std::vector<cpVect> held;
    for (int i = 0; i < cpPolyShapeGetCount(lib); ++i) held.push_back(cpPolyShapeGetVert(lib, i));
    EXPECT_GT(cpAreaForPoly(int(held.size()), held.data(), 0), 0);
    EXPECT_GT(shape->getMoment(), 0);
    EXPECT_TRUE(shape->containsPoint(Vec2(1, 0.5f)));
  }
  // The box of the clockwise corners reports its own size, not a swapped one.
  auto* box = PhysicsShapeBox::create(Size(4, 2));
  EXPECT_FLOAT_EQ(box->getSize().width, 4);
  EXPECT_FLOAT_EQ(box->getSize().height, 2);
}

// A force at an offset from the centre is a force and a torque (r x f).
TEST_F(PhysicsAdapterTest, ForceAtAnOffset) {
  struct Case {
    Vec2 force, offset;
    double torque;
  } cases[] = {
      {Vec2(0, 1), Vec2(0, 0), 0},
      {Vec2(0, 1), Vec2(1, 0), 1},
      {Vec2(1, 0), Vec2(0, 1), -1},
      {Vec2(0, 2), Vec2(-3, 0), -6},
  };
  for (const Case& c : cases) {
    PhysicsBody* body = PhysicsBody::createCircle(1);
    body->setPosition(Vec2(10, 5));
    body->setRotation(45);  // the offset is in world axes, not the body's
    body->applyForce(c.force, c.offset);
    EXPECT_NEAR(cpBodyGetTorque(body->getCPBody()), c.torque, 1e-9) << c.offset.x << "," << c.offset.y;
    EXPECT_DOUBLE_EQ(cpBodyGetForce(body->getCPBody()).y, c.force.y);
    body->applyImpulse(c.force, c.offset);
    EXPECT_NEAR(cpBodyGetAngularVelocity(body->getCPBody()) * cpBodyGetMoment(body->getCPBody()), c.torque, 1e-9);
  }
}

// Velocity limits and gravity switched off live in our velocity function.
TEST_F(PhysicsAdapterTest, VelocityLimitsAndGravityOff) {
  Scene* scene = Scene::createWithPhysics();
  PhysicsWorld* world = scene->getPhysicsWorld();
  struct Case {
    const char* name;
    std::function<void(PhysicsBody*)> setUp;
    Vec2 velocity;
    float angular;
  } cases[] = {
      {"free fall", [](PhysicsBody*) {}, Vec2(0, -98), 0},
      {"speed limit 5", [](PhysicsBody* b) { b->setVelocityLimit(5); }, Vec2(0, -5), 0},
      {"no gravity", [](PhysicsBody* b) { b->setGravityEnable(false); }, Vec2(0, 0), 0},
      {"no gravity, pushed",
       [](PhysicsBody* b) {
         b->setGravityEnable(false);
         b->applyForce(Vec2(b->getMass() * 3, 0));
       },
       Vec2(3, 0), 0},
      {"spin limit 2",
       [](PhysicsBody* b) {
         b->setAngularVelocityLimit(2);
         b->applyTorque(1e6);
       },
       Vec2(0, -98), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsBody* body = PhysicsBody::createCircle(1, PhysicsMaterial(1, 0, 0));
    Node* node = Node::create();
    node->setPhysicsBody(body);
    scene->addChild(node);
    world->update(0, false);
    c.setUp(body);
    world->update(1, false);
    EXPECT_NEAR(body->getVelocity().x, c.velocity.x, 1e-3);
    EXPECT_NEAR(body->getVelocity().y, c.velocity.y, 1e-3);
    EXPECT_NEAR(body->getAngularVelocity(), c.angular, 1e-3);
    node->removeFromParent();
  }
}

// Static bodies are static library bodies, in a world or out of it, and a
// ball stops on one; a turn back to dynamic takes the body's mass again.
TEST_F(PhysicsAdapterTest, DynamicAndStaticInAndOutOfAWorld) {
  for (bool inWorld : {false, true}) {
    SCOPED_TRACE(inWorld ? "in a world" : "outside");
    Scene* scene = Scene::createWithPhysics();
    PhysicsWorld* world = scene->getPhysicsWorld();
    PhysicsBody* body = PhysicsBody::createBox(Size(2, 2), PhysicsMaterial(1, 0, 0));
    Node* node = Node::create();
    node->setPhysicsBody(body);
    if (inWorld) {
      scene->addChild(node);
      world->update(0, false);
    }
    cpSpace* space = world->getSpace();
    cpShape* lib = body->getFirstShape()->getShapes().front();
    body->setDynamic(false);
    EXPECT_EQ(cpBodyGetType(body->getCPBody()), CP_BODY_TYPE_STATIC);
    EXPECT_FALSE(cpSpaceContainsBody(space, body->getCPBody()));
    EXPECT_EQ(cpSpaceContainsShape(space, lib), inWorld);
    body->setDynamic(true);
    EXPECT_EQ(cpBodyGetType(body->getCPBody()), CP_BODY_TYPE_DYNAMIC);
    EXPECT_DOUBLE_EQ(cpBodyGetMass(body->getCPBody()), 4);
    EXPECT_EQ(cpSpaceContainsBody(space, body->getCPBody()), inWorld);
    EXPECT_EQ(cpSpaceContainsShape(space, lib), inWorld);
    body->setDynamic(false);
    if (!inWorld) scene->addChild(node);

    // A ball dropped onto the static box rests on it.
    PhysicsBody* ball = PhysicsBody::createCircle(0.5f, PhysicsMaterial(1, 0, 0.5f));
    Node* ballNode = Node::create();
    ballNode->setPosition(0, 5);
    ballNode->setPhysicsBody(ball);
    scene->addChild(ballNode);
    for (int i = 0; i < 120; ++i) world->update(1.0f / 60, false);
    EXPECT_NEAR(ball->getPosition().y, 1.5f, 0.15f);  // the library lets contacts overlap a little
    EXPECT_TRUE(body->getPosition().equals(Vec2::ZERO));
    // Moving a static body moves where its shapes are found.
    node->setPosition(20, 0);
    world->update(0, false);
    cpPointQueryInfo info;
    EXPECT_EQ(cpSpacePointQueryNearest(space, cpv(20, 0), 0, CP_SHAPE_FILTER_ALL, &info), lib);
  }
}

}  // namespace
}  // namespace kite
