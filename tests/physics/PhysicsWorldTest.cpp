#include "physics/PhysicsWorld.h"

#include <chipmunk/chipmunk.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "nodes/NodeFixture.h"
#include "nodes/Scene.h"
#include "renderer/Renderer.h"
#include "support/ClearPool.h"
#include "support/LogCapture.h"

namespace kite {
namespace {

class PhysicsWorldTest : public test::NodeTest {
 protected:
  void SetUp() override {
    scene = Scene::createWithPhysics();
    ASSERT_NE(scene, nullptr);
    scene->retain();
    world = scene->getPhysicsWorld();
    ASSERT_NE(world, nullptr);
  }
  void TearDown() override {
    scene->release();
    test::clearPool();
    test::NodeTest::TearDown();
  }
  // A node carrying a fresh circle body, added to the scene.
  PhysicsBody* dropBody(const Vec2& at, float radius = 1) {
    PhysicsBody* body = PhysicsBody::createCircle(radius, PhysicsMaterial(1, 0, 0));
    Node* node = Node::create();
    node->setPosition(at);
    node->setPhysicsBody(body);
    scene->addChild(node);
    return body;
  }
  bool inSpace(PhysicsBody* body) const { return cpSpaceContainsBody(world->getSpace(), body->getCPBody()); }

  Scene* scene = nullptr;
  PhysicsWorld* world = nullptr;
};

// A fresh world's settings, and the setters that ignore bad values.
TEST_F(PhysicsWorldTest, DefaultsAndSetters) {
  EXPECT_TRUE(world->getGravity().equals(Vec2(0, -98)));
  EXPECT_DOUBLE_EQ(cpSpaceGetGravity(world->getSpace()).y, -98);
  EXPECT_FLOAT_EQ(world->getSpeed(), 1);
  EXPECT_EQ(world->getUpdateRate(), 1);
  EXPECT_EQ(world->getSubsteps(), 1);
  EXPECT_TRUE(world->isAutoStep());
  EXPECT_EQ(world->getDebugDrawMask(), PhysicsWorld::DEBUGDRAW_NONE);
  EXPECT_EQ(&world->getScene(), scene);

  world->setUpdateRate(4);
  world->setSubsteps(3);
  EXPECT_EQ(world->getSubsteps(), 3);
  EXPECT_EQ(world->getUpdateRate(), 1);
  world->setSubsteps(0);
  world->setUpdateRate(0);
  world->setSpeed(-1);
  EXPECT_EQ(world->getSubsteps(), 3);
  EXPECT_EQ(world->getUpdateRate(), 1);
  EXPECT_FLOAT_EQ(world->getSpeed(), 1);

  test::LogCapture logs;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  world->setGravity(Vec2(nan, 0));
  world->setSpeed(std::numeric_limits<float>::infinity());
  EXPECT_TRUE(world->getGravity().equals(Vec2(0, -98)));
  EXPECT_FLOAT_EQ(world->getSpeed(), 1);
  world->setGravity(Vec2(0, -10));
  EXPECT_DOUBLE_EQ(cpSpaceGetGravity(world->getSpace()).y, -10);
  world->update(nan);
  EXPECT_TRUE(logs.contains("not finite"));
}

// How rate, speed and substeps turn frames into library steps: the falling
// speed after the frames tells the time simulated (v = g t).
TEST_F(PhysicsWorldTest, RateSpeedAndSubsteps) {
  struct Case {
    const char* name;
    int rate, substeps;
    float speed;
    std::vector<float> frames;
    float simulated;
  } cases[] = {
      {"one frame", 1, 1, 1, {0.02f}, 0.02f},
      {"rate 3, two frames only gather", 3, 1, 1, {0.016f, 0.016f}, 0},
      {"rate 3, three frames make one step", 3, 1, 1, {0.016f, 0.016f, 0.016f}, 0.048f},
      {"speed 2", 1, 1, 2, {0.01f}, 0.02f},
      {"substeps 2 at speed 0.5", 1, 2, 0.5f, {0.02f}, 0.01f},
      {"zero frame", 1, 1, 1, {0}, 0},
      {"tiny frame", 1, 1, 1, {1e-8f}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene* own = Scene::createWithPhysics();
    PhysicsWorld* w = own->getPhysicsWorld();
    w->setUpdateRate(c.rate);
    w->setSubsteps(c.substeps);
    w->setSpeed(c.speed);
    PhysicsBody* body = PhysicsBody::createCircle(1, PhysicsMaterial(1, 0, 0));
    Node* node = Node::create();
    node->setPhysicsBody(body);
    own->addChild(node);
    for (float dt : c.frames) w->update(dt, false);
    EXPECT_TRUE(cpSpaceContainsBody(w->getSpace(), body->getCPBody()));  // settled even without a step
    EXPECT_NEAR(body->getVelocity().y, -98 * c.simulated, 1e-4);
  }
}

// Damping runs after every library step with that step's length.
TEST_F(PhysicsWorldTest, DampingAfterEachSubstep) {
  world->setGravity(Vec2::ZERO);
  world->setSubsteps(2);
  world->setSpeed(0.5f);
  PhysicsBody* body = dropBody(Vec2(0, 0));
  body->setLinearDamping(20);
  body->setAngularDamping(0.5f);
  world->update(0, false);
  body->setVelocity(Vec2(10, 0));
  body->setAngularVelocity(4);
  world->update(0.02f, false);  // two steps of 0.005
  EXPECT_NEAR(body->getVelocity().x, 10 * 0.9 * 0.9, 1e-4);
  EXPECT_NEAR(body->getAngularVelocity(), 4 * 0.9975 * 0.9975, 1e-5);
  world->setSubsteps(1);
  world->setSpeed(1);
  world->update(0.1f, false);  // 1 - 20 * 0.1 clamps to 0
  EXPECT_FLOAT_EQ(body->getVelocity().x, 0);
}

// step() acts only with auto-step off, and then exactly with its delta.
TEST_F(PhysicsWorldTest, StepOnlyWithoutAutoStep) {
  world->setSpeed(2);
  world->setUpdateRate(3);
  PhysicsBody* body = dropBody(Vec2(0, 100));
  world->step(0.02f);
  EXPECT_FALSE(inSpace(body));
  world->setAutoStep(false);
  scene->stepPhysicsAndNavigation(0.5f);  // the scene leaves a manual world alone
  EXPECT_FALSE(inSpace(body));
  world->step(0.02f);
  EXPECT_TRUE(inSpace(body));
  EXPECT_NEAR(body->getVelocity().y, -98 * 0.02, 1e-4);
  world->setAutoStep(true);
  scene->stepPhysicsAndNavigation(0.01f);
  EXPECT_NEAR(body->getVelocity().y, -98 * 0.02, 1e-4);  // gathered (rate 3)
}

// Bodies join the space at the next update; one added and removed before
// it never enters; removal outside a step is at once.
TEST_F(PhysicsWorldTest, DelayedAddsAndRemovals) {
  PhysicsBody* body = dropBody(Vec2(0, 0));
  EXPECT_EQ(body->getWorld(), world);
  EXPECT_TRUE(world->getAllBodies().contains(body));
  EXPECT_FALSE(inSpace(body));
  world->update(0, false);
  EXPECT_TRUE(inSpace(body));
  cpShape* lib = body->getFirstShape()->getShapes().front();
  EXPECT_TRUE(cpSpaceContainsShape(world->getSpace(), lib));
  body->getNode()->removeFromParent();
  EXPECT_FALSE(inSpace(body));
  EXPECT_FALSE(cpSpaceContainsShape(world->getSpace(), lib));
  EXPECT_EQ(body->getWorld(), nullptr);

  PhysicsBody* brief = dropBody(Vec2(5, 0));
  brief->retain();
  world->removeBody(brief);
  world->update(0, false);
  EXPECT_FALSE(inSpace(brief));
  EXPECT_TRUE(world->getAllBodies().empty());
  world->addBody(brief);
  brief->setTag(9);
  EXPECT_EQ(world->getBody(9), brief);
  world->removeBody(9);
  EXPECT_EQ(world->getBody(9), nullptr);
  brief->release();

  // A disabled body stays out; enabling brings it in at the next update.
  PhysicsBody* off = dropBody(Vec2(9, 0));
  off->setEnable(false);
  world->update(0, false);
  EXPECT_FALSE(inSpace(off));
  off->setEnable(true);
  world->update(0, false);
  EXPECT_TRUE(inSpace(off));
}

// Shapes: one added to a dynamic body in a world enters at once, static
// bodies keep their library body out of the space but their shapes in.
TEST_F(PhysicsWorldTest, ShapesOfBodiesInAWorld) {
  PhysicsBody* body = dropBody(Vec2(0, 0));
  world->update(0, false);
  auto* extra = PhysicsShapeBox::create(Size(1, 1));
  body->addShape(extra);
  EXPECT_TRUE(cpSpaceContainsShape(world->getSpace(), extra->getShapes().front()));
  body->removeShape(extra);
  EXPECT_FALSE(cpSpaceContainsShape(world->getSpace(), extra->getShapes().front()));

  Node* ground = Node::create();
  PhysicsBody* floor = PhysicsBody::createEdgeBox(Size(10, 10));
  ground->setPhysicsBody(floor);
  scene->addChild(ground);
  world->update(0, false);
  EXPECT_FALSE(inSpace(floor));
  EXPECT_EQ(cpBodyGetType(floor->getCPBody()), CP_BODY_TYPE_STATIC);
  for (auto* s : floor->getFirstShape()->getShapes()) EXPECT_TRUE(cpSpaceContainsShape(world->getSpace(), s));
  floor->setDynamic(true);
  EXPECT_TRUE(inSpace(floor));
  floor->setDynamic(false);
  EXPECT_FALSE(inSpace(floor));
  for (auto* s : floor->getFirstShape()->getShapes()) EXPECT_TRUE(cpSpaceContainsShape(world->getSpace(), s));
  // A shape given to a static body already in the world collides at once too.
  auto* more = PhysicsShapeEdgeSegment::create(Vec2(0, 0), Vec2(1, 0));
  floor->addShape(more);
  EXPECT_TRUE(cpSpaceContainsShape(world->getSpace(), more->getShapes().front()));
}

// A dynamic body of infinite mass (an edge on a dynamic body) is not moved
// by what hits it, nor by forces.
TEST_F(PhysicsWorldTest, InfiniteMassIsNotPushed) {
  world->setGravity(Vec2::ZERO);
  Node* wallNode = Node::create();
  PhysicsBody* wall = PhysicsBody::create();
  wall->addShape(PhysicsShapeEdgeSegment::create(Vec2(0, -10), Vec2(0, 10)));
  wallNode->setPhysicsBody(wall);
  scene->addChild(wallNode);
  ASSERT_TRUE(wall->isDynamic());
  EXPECT_EQ(wall->getMass(), PHYSICS_INFINITY);
  PhysicsBody* ball = dropBody(Vec2(-5, 0));
  world->update(0, false);
  ball->setVelocity(Vec2(50, 0));
  wall->applyForce(Vec2(1000, 0));
  for (int i = 0; i < 30; ++i) world->update(1.0f / 60, false);
  EXPECT_LT(ball->getVelocity().x, 1);  // stopped or bounced
  EXPECT_LT(wall->getVelocity().length(), 1e-6);
  EXPECT_LT(wall->getPosition().length(), 1e-6);
}

// Changes made while the space is locked (inside a step) wait: here a
// library callback that runs during the step removes a body, moves a shape
// and turns a body static; nothing aborts and each lands after the step.
TEST_F(PhysicsWorldTest, ChangesDuringAStepWait) {
  world->setGravity(Vec2::ZERO);
  PhysicsBody* a = dropBody(Vec2(0, 0));
  PhysicsBody* b = dropBody(Vec2(1, 0));  // overlapping: the pair collides in the step
  PhysicsBody* c = dropBody(Vec2(50, 0));
  world->update(0, false);
  struct Work {
    std::function<void()> run;
    bool ran = false;
  } work;
  work.run = [&] {
    world->removeBody(a);
    c->addShape(b->getFirstShape());
    b->setDynamic(false);
    c->setEnable(false);
    c->setEnable(true);
  };
  cpCollisionHandler* handler = cpSpaceAddDefaultCollisionHandler(world->getSpace());
  handler->userData = &work;
  handler->beginFunc = [](cpArbiter*, cpSpace* space, void* data) -> cpBool {
    auto* w = static_cast<Work*>(data);
    EXPECT_TRUE(cpSpaceIsLocked(space));
    if (!w->ran) {
      w->ran = true;
      w->run();
    }
    return cpTrue;
  };
  world->update(0.01f, false);
  ASSERT_TRUE(work.ran);
  // Each lands once the step is over: the removed body has left the space.
  EXPECT_EQ(a->getWorld(), nullptr);
  EXPECT_FALSE(inSpace(a));
  world->update(0, false);
  EXPECT_EQ(b->getShapes().size(), 0u);
  EXPECT_EQ(cpBodyGetType(b->getCPBody()), CP_BODY_TYPE_STATIC);
  EXPECT_FALSE(inSpace(b));
  ASSERT_EQ(c->getShapes().size(), 2u);
  cpShape* moved = c->getShapes().at(1)->getShapes().front();
  EXPECT_EQ(cpShapeGetBody(moved), c->getCPBody());
  EXPECT_TRUE(cpSpaceContainsShape(world->getSpace(), moved));
  EXPECT_TRUE(inSpace(c));
}

// The node tree: setting, replacing and moving bodies, and the transform
// pushed before a step and read back after it.
TEST_F(PhysicsWorldTest, NodesAndBodies) {
  Node* parent = Node::create();
  parent->setPosition(100, 50);
  scene->addChild(parent);
  Node* node = Node::create();
  node->setPosition(10, 0);
  node->setRotation(30);
  parent->addChild(node);
  PhysicsBody* body = PhysicsBody::createBox(Size(4, 4));
  node->setPhysicsBody(body);
  EXPECT_EQ(body->getNode(), node);
  EXPECT_EQ(body->getWorld(), world);
  // Before any step the body answers from the node.
  EXPECT_TRUE(body->getPosition().equals(Vec2(110, 50)));
  world->update(0, false);
  EXPECT_TRUE(body->getPosition().equals(Vec2(110, 50)));
  EXPECT_FLOAT_EQ(body->getRotation(), 0);  // relative to the rotation it had when set

  // Moving the parent marks the world; the next update pushes the move.
  parent->setPosition(200, 50);
  EXPECT_TRUE(world->isBodyTransformDirty());
  world->update(0, false);
  EXPECT_FALSE(world->isBodyTransformDirty());
  EXPECT_TRUE(body->getPosition().equals(Vec2(210, 50)));

  // A step moves the body; the visit brings the node after it.
  body->setVelocity(Vec2(0, 0));
  body->setAngularVelocity(float(M_PI / 2));  // library angle grows: the node turns the other way
  world->setGravity(Vec2(0, -100));
  world->update(0.05f, false);  // the library moves bodies before it accelerates them
  world->update(0.05f, false);
  const Vec2 bodyAt = body->getPosition();
  scene->visit(director()->getRenderer(), scene->getNodeToParentTransform(), 0);
  EXPECT_NEAR(node->getPosition().x, bodyAt.x - 200, 1e-3);
  EXPECT_NEAR(node->getPosition().y, bodyAt.y - 50, 1e-3);
  EXPECT_LT(node->getPosition().y, 0);
  EXPECT_NEAR(node->getRotation(), 30 + body->getRotation(), 1e-3);
  EXPECT_LT(node->getRotation(), 30);

  // The body moves to another node; the first one lets it go.
  Node* other = Node::create();
  scene->addChild(other);
  other->setPhysicsBody(body);
  EXPECT_EQ(node->getPhysicsBody(), nullptr);
  EXPECT_EQ(body->getNode(), other);
  EXPECT_EQ(body->getWorld(), world);
  other->setPhysicsBody(nullptr);
  EXPECT_EQ(body->getWorld(), nullptr);
  EXPECT_EQ(body->getNode(), nullptr);
}

// Scaling the node scales the body's shapes relative to the scale at attachment.
TEST_F(PhysicsWorldTest, NodeScaleReachesTheShapes) {
  Node* node = Node::create();
  node->setScale(2);
  PhysicsBody* body = PhysicsBody::createCircle(3);
  node->setPhysicsBody(body);
  scene->addChild(node);
  world->update(0, false);
  auto* circle = static_cast<PhysicsShapeCircle*>(body->getFirstShape());
  EXPECT_FLOAT_EQ(circle->getRadius(), 3);
  node->setScale(4);
  world->update(0, false);
  EXPECT_FLOAT_EQ(circle->getRadius(), 6);
}

// A node kept past its scene forgets the world; its body stays usable.
TEST_F(PhysicsWorldTest, NodeOutlivesItsScene) {
  Scene* own = Scene::createWithPhysics();
  own->retain();
  Node* node = Node::create();
  node->retain();
  PhysicsBody* body = PhysicsBody::createCircle(1);
  node->setPhysicsBody(body);
  own->addChild(node);
  own->getPhysicsWorld()->update(0, false);
  own->release();
  test::clearPool();
  EXPECT_EQ(body->getWorld(), nullptr);
  node->setPosition(5, 5);  // would reach the deleted world if it were remembered
  node->removeFromParent();
  node->release();
}

}  // namespace
}  // namespace kite
