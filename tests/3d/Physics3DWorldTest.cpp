// The 3D physics world: bodies dropped with fixed steps, contacts reported,
// constraints and colliders, and the world of a physics scene.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "3d/physics3d/Physics3DConstraint.h"
#include "3d/physics3d/Physics3DObject.h"
#include "3d/physics3d/Physics3DWorld.h"
#include "support/ClearPool.h"

namespace kite {
namespace {

constexpr float kStep = 1.0f / 60.0f;

Mat4 physics3DTestAt(float x, float y, float z) {
  Mat4 matrix;
  Mat4::createTranslation(x, y, z, &matrix);
  return matrix;
}

Physics3DRigidBody* physics3DTestBody(Physics3DShape* shape, float mass, const Vec3& at) {
  Physics3DRigidBodyDes des;
  des.mass = mass;
  des.shape = shape;
  des.originalTransform = physics3DTestAt(at.x, at.y, at.z);
  return Physics3DRigidBody::create(&des);
}

class Physics3DWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Physics3DWorldDes des;
    world = Physics3DWorld::create(&des);
    ASSERT_NE(world, nullptr);
    world->retain();
    // A static 20 x 1 x 20 floor whose top lies at y = 0.5.
    floor = physics3DTestBody(Physics3DShape::createBox(Vec3(20, 1, 20)), 0, Vec3(0, 0, 0));
    ASSERT_NE(floor, nullptr);
    world->addPhysics3DObject(floor);
  }
  void TearDown() override {
    if (world) world->release();
    test::clearPool();
  }
  void steps(int count) {
    for (int i = 0; i < count; ++i) world->stepSimulate(kStep);
  }

  Physics3DWorld* world = nullptr;
  Physics3DRigidBody* floor = nullptr;
};

TEST_F(Physics3DWorldTest, DefaultWorldHasGravityAndNoDebugDrawer) {
  EXPECT_EQ(world->getGravity(), Vec3(0, -9.8f, 0));
  EXPECT_FALSE(world->isDebugDrawEnabled());
  world->debugDraw(nullptr);  // nothing to draw without a drawer
}

// A body of mass 1 dropped from y = 4 rests on the floor with its centre
// half its height above the floor's top.
TEST_F(Physics3DWorldTest, DroppedBodiesRestOnTheFloor) {
  struct Case {
    const char* name;
    Physics3DShape* shape;
    float restY;
  };
  const Case cases[] = {
      {"box", Physics3DShape::createBox(Vec3(1, 1, 1)), 1.0f},
      {"tall box", Physics3DShape::createBox(Vec3(1, 2, 1)), 1.5f},
      {"sphere", Physics3DShape::createSphere(0.5f), 1.0f},
  };
  float x = -6;
  for (const Case& c : cases) {
    ASSERT_NE(c.shape, nullptr) << c.name;
    auto* body = physics3DTestBody(c.shape, 1, Vec3(x, 4, 0));
    ASSERT_NE(body, nullptr) << c.name;
    world->addPhysics3DObject(body);
    x += 6;
  }
  steps(30);
  // Falling after half a second, not yet landed.
  auto* first = static_cast<Physics3DRigidBody*>(world->getPhysicsObjects()[1]);
  EXPECT_LT(first->getLinearVelocity().y, -3.0f);
  steps(300);
  for (size_t i = 0; i < 3; ++i) {
    auto* body = static_cast<Physics3DRigidBody*>(world->getPhysicsObjects()[i + 1]);
    const Mat4 transform = body->worldTransform();
    EXPECT_NEAR(transform.m[13], cases[i].restY, 0.05f) << cases[i].name;
    EXPECT_NEAR(body->getLinearVelocity().length(), 0.0f, 0.05f) << cases[i].name;
  }
  // The static floor never moves.
  EXPECT_FLOAT_EQ(floor->worldTransform().m[13], 0.0f);
}

TEST_F(Physics3DWorldTest, BadDescriptionsAreRefused) {
  EXPECT_EQ(Physics3DShape::createBox(Vec3(1, -1, 1)), nullptr);
  EXPECT_EQ(Physics3DShape::createSphere(std::nanf("")), nullptr);
  Physics3DRigidBodyDes noShape;
  EXPECT_EQ(Physics3DRigidBody::create(&noShape), nullptr);
  EXPECT_EQ(physics3DTestBody(Physics3DShape::createSphere(1), -1, Vec3()), nullptr);
  Physics3DColliderDes noColliderShape;
  EXPECT_EQ(Physics3DCollider::create(&noColliderShape), nullptr);
  EXPECT_EQ(Physics3DPointToPointConstraint::create(nullptr, Vec3()), nullptr);
  // An object joins one world only.
  Physics3DWorldDes des;
  Physics3DWorld* other = Physics3DWorld::create(&des);
  other->addPhysics3DObject(floor);
  EXPECT_TRUE(other->getPhysicsObjects().empty());
  EXPECT_EQ(floor->getPhysicsWorld(), world);
}

// Only the floor asks: each step with the box lying on it calls the floor's
// callback once, with the manifold's points in world and local space.
TEST_F(Physics3DWorldTest, ContactCallsTheObjectThatAsked) {
  auto* box = physics3DTestBody(Physics3DShape::createBox(Vec3(1, 1, 1)), 1, Vec3(0, 1, 0));
  world->addPhysics3DObject(box);
  std::vector<Physics3DCollisionInfo> calls;
  floor->setCollisionCallback([&](const Physics3DCollisionInfo& info) { calls.push_back(info); });
  steps(60);
  calls.clear();
  steps(5);
  ASSERT_EQ(calls.size(), 5u);
  for (const auto& info : calls) {
    const bool boxFirst = info.objectA == box;
    EXPECT_EQ(boxFirst ? info.objectB : info.objectA, floor);
    ASSERT_FALSE(info.contactPoints.empty());
    for (const auto& point : info.contactPoints) {
      const Vec3& onFloor = boxFirst ? point.worldPointB : point.worldPointA;
      const Vec3& onBox = boxFirst ? point.worldPointA : point.worldPointB;
      EXPECT_NEAR(onFloor.y, 0.5f, 0.05f);
      EXPECT_NEAR(onBox.y, 0.5f, 0.05f);
      // The normal on B points from B towards A.
      EXPECT_NEAR(point.worldNormalB.y, boxFirst ? 1.0f : -1.0f, 0.01f);
      const Vec3& localOnBox = boxFirst ? point.localPointA : point.localPointB;
      EXPECT_NEAR(localOnBox.y, -0.5f, 0.05f);
    }
  }
  // No callback left: no calls.
  floor->setCollisionCallback(nullptr);
  calls.clear();
  steps(3);
  EXPECT_TRUE(calls.empty());
}

// A callback that takes both bodies out of the world neither breaks the walk
// over the contacts nor frees the other object before its own callback.
TEST_F(Physics3DWorldTest, CallbackMayRemoveBodies) {
  std::vector<Physics3DRigidBody*> boxes;
  for (int i = 0; i < 3; ++i) {
    auto* box = physics3DTestBody(Physics3DShape::createBox(Vec3(1, 1, 1)), 1, Vec3(float(i) * 3 - 3, 1, 0));
    world->addPhysics3DObject(box);
    boxes.push_back(box);
  }
  steps(30);
  int floorCalls = 0;
  int boxCalls = 0;
  floor->setCollisionCallback([&](const Physics3DCollisionInfo& info) {
    ++floorCalls;
    world->removePhysics3DObject(info.objectA == floor ? info.objectB : info.objectA);
    world->removePhysics3DObject(floor);
  });
  for (auto* box : boxes) box->setCollisionCallback([&](const Physics3DCollisionInfo&) { ++boxCalls; });
  test::clearPool();  // only the world holds the objects now
  world->stepSimulate(kStep);
  EXPECT_EQ(floorCalls, 3);
  EXPECT_EQ(boxCalls, 3);
  EXPECT_TRUE(world->getPhysicsObjects().empty());
  steps(2);
  EXPECT_EQ(floorCalls, 3);
}

// A ghost collider sees the bodies inside it once it is in the world.
TEST_F(Physics3DWorldTest, ColliderSeesOverlappingBodies) {
  auto* box = physics3DTestBody(Physics3DShape::createBox(Vec3(1, 1, 1)), 1, Vec3(0, 1, 0));
  world->addPhysics3DObject(box);
  Physics3DColliderDes des;
  des.shape = Physics3DShape::createBox(Vec3(2, 2, 2));
  des.originalTransform = physics3DTestAt(0, 1, 0);
  des.isTrigger = true;
  auto* collider = Physics3DCollider::create(&des);
  ASSERT_NE(collider, nullptr);
  EXPECT_TRUE(collider->isTrigger());
  world->addPhysics3DObject(collider);
  steps(2);
  // The box; the floor is static like the ghost, and static pairs are not made.
  EXPECT_EQ(collider->getOverlappingCount(), 1);
  EXPECT_EQ(world->getPhysicsObject(collider->getbtCollisionObject()), collider);
  world->removePhysics3DObject(collider);
  EXPECT_EQ(world->getPhysicsObject(collider->getbtCollisionObject()), nullptr);
  steps(2);
}

// A point-to-point constraint holds a body up; a body leaving the world
// takes its constraints with it; the world's teardown frees the rest.
TEST_F(Physics3DWorldTest, ConstraintsHoldAndLeaveWithTheirBodies) {
  auto* hung = physics3DTestBody(Physics3DShape::createSphere(0.5f), 1, Vec3(0, 5, 0));
  auto* pair = physics3DTestBody(Physics3DShape::createSphere(0.5f), 1, Vec3(4, 5, 0));
  world->addPhysics3DObject(hung);
  world->addPhysics3DObject(pair);
  auto* toWorld = Physics3DPointToPointConstraint::create(hung, Vec3(0, 0.5f, 0));
  auto* between = Physics3DPointToPointConstraint::create(hung, pair, Vec3(0.5f, 0, 0), Vec3(-3.5f, 0, 0));
  ASSERT_NE(toWorld, nullptr);
  ASSERT_NE(between, nullptr);
  EXPECT_EQ(toWorld->getPivotPointInA(), Vec3(0, 0.5f, 0));
  world->addPhysics3DConstraint(toWorld);
  world->addPhysics3DConstraint(between);
  world->addPhysics3DConstraint(between);  // once only
  EXPECT_EQ(hung->getConstraints().size(), 2u);
  EXPECT_EQ(pair->getConstraints().size(), 1u);
  steps(120);
  // Each pivot stays where its partner holds it while the pair swings.
  auto pivotInWorld = [](Physics3DRigidBody* body, const Vec3& local) {
    Vec3 point;
    body->worldTransform().transformVector(local.x, local.y, local.z, 1.0f, &point);
    return point;
  };
  EXPECT_LT(pivotInWorld(hung, Vec3(0, 0.5f, 0)).distance(Vec3(0, 5.5f, 0)), 0.05f);
  EXPECT_LT(pivotInWorld(hung, Vec3(0.5f, 0, 0)).distance(pivotInWorld(pair, Vec3(-3.5f, 0, 0))), 0.05f);
  EXPECT_LT(pair->worldTransform().m[13], 4.0f);  // it swung down
  world->removePhysics3DObject(pair);
  EXPECT_EQ(hung->getConstraints().size(), 1u);
  EXPECT_TRUE(pair->getConstraints().empty());
  // A constraint whose body is not in the world is refused.
  auto* outside = Physics3DPointToPointConstraint::create(pair, Vec3());
  world->addPhysics3DConstraint(outside);
  EXPECT_TRUE(pair->getConstraints().empty());
  world->removeAllPhysics3DConstraints();
  EXPECT_TRUE(hung->getConstraints().empty());
  steps(60);
  EXPECT_LT(hung->worldTransform().m[13], 4.0f);  // it falls once let go
  world->addPhysics3DConstraint(toWorld);
  EXPECT_EQ(hung->getConstraints().size(), 1u);
}

}  // namespace
}  // namespace kite
