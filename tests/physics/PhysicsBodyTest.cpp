#include "physics/PhysicsBody.h"

#include <chipmunk/chipmunk.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/ClearPool.h"
#include "support/LogCapture.h"

namespace kite {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class PhysicsBodyTest : public ::testing::Test {
 protected:
  void TearDown() override { test::clearPool(); }
  // A shape of the given mass and moment.
  static PhysicsShape* weighted(float mass, float moment) {
    auto* shape = PhysicsShapeCircle::create(1);
    shape->setMass(mass);
    shape->setMoment(moment);
    return shape;
  }
};

// create() with a mass and a moment: bad values are refused.
TEST_F(PhysicsBodyTest, CreateChecksMassAndMoment) {
  test::LogCapture logs;
  const float bad[] = {0.0f, -1.0f, kNaN, PHYSICS_INFINITY};
  for (float mass : bad) EXPECT_EQ(PhysicsBody::create(mass), nullptr) << mass;
  for (float moment : {0.0f, -1.0f, kNaN}) EXPECT_EQ(PhysicsBody::create(1.0f, moment), nullptr) << moment;
  EXPECT_TRUE(logs.contains("is refused"));

  PhysicsBody* plain = PhysicsBody::create();
  EXPECT_FLOAT_EQ(plain->getMass(), 1);
  EXPECT_FLOAT_EQ(plain->getMoment(), 200);
  PhysicsBody* massOnly = PhysicsBody::create(3);
  EXPECT_FLOAT_EQ(massOnly->getMass(), 3);
  EXPECT_FLOAT_EQ(float(cpBodyGetMass(massOnly->getCPBody())), 3);
  PhysicsBody* both = PhysicsBody::create(3, PHYSICS_INFINITY);
  EXPECT_EQ(both->getMoment(), PHYSICS_INFINITY);
  EXPECT_TRUE(std::isinf(cpBodyGetMoment(both->getCPBody())));
}

// The placeholder mass and moment give way to the first real ones and come
// back when the sums fall to zero; infinite masses stay.
TEST_F(PhysicsBodyTest, MassAndMomentBookkeeping) {
  PhysicsBody* body = PhysicsBody::create();
  PhysicsShape* shape = weighted(5, 10);
  body->addShape(shape);
  EXPECT_FLOAT_EQ(body->getMass(), 5);
  EXPECT_FLOAT_EQ(body->getMoment(), 10);
  EXPECT_FLOAT_EQ(float(cpBodyGetMass(body->getCPBody())), 5);
  EXPECT_FLOAT_EQ(float(cpBodyGetMoment(body->getCPBody())), 10);
  // The shape's later mass change passes through to the body.
  shape->setMass(7);
  EXPECT_FLOAT_EQ(body->getMass(), 7);
  body->removeShape(shape);
  EXPECT_FLOAT_EQ(body->getMass(), 1);
  EXPECT_FLOAT_EQ(body->getMoment(), 200);
  body->addShape(shape);
  EXPECT_FLOAT_EQ(body->getMass(), 7);

  // An edge makes the mass infinite; removing it leaves it so. The library
  // body stays dynamic with a finite stand-in mass.
  PhysicsBody* edged = PhysicsBody::create();
  auto* edge = PhysicsShapeEdgeSegment::create(Vec2(0, 0), Vec2(1, 0));
  edged->addShape(edge);
  EXPECT_EQ(edged->getMass(), PHYSICS_INFINITY);
  EXPECT_TRUE(std::isfinite(cpBodyGetMass(edged->getCPBody())));
  edged->removeShape(edge);
  EXPECT_EQ(edged->getMass(), PHYSICS_INFINITY);

  PhysicsBody* set = PhysicsBody::create();
  set->setMass(0);
  set->setMass(-1);
  set->setMass(kNaN);
  EXPECT_FLOAT_EQ(set->getMass(), 1);
  set->setMoment(-1);
  EXPECT_FLOAT_EQ(set->getMoment(), -1);
  EXPECT_FLOAT_EQ(float(cpBodyGetMoment(set->getCPBody())), 200);  // never a negative library moment
  set->addShape(PhysicsShapeBox::create(Size(2, 2), PhysicsMaterial(0, 0, 0)), true);
  set->setMass(8);
  EXPECT_FLOAT_EQ(set->getMass(), 8);
  set->setRotationEnable(false);
  EXPECT_TRUE(std::isinf(cpBodyGetMoment(set->getCPBody())));
}

// Density is mass over the summed area; infinite mass gives infinite density.
TEST_F(PhysicsBodyTest, Density) {
  PhysicsBody* body = PhysicsBody::createBox(Size(2, 2), PhysicsMaterial(2, 0, 0));
  EXPECT_FLOAT_EQ(body->getMass(), 8);
  body->setMass(PHYSICS_INFINITY);
  EXPECT_EQ(body->getMass(), PHYSICS_INFINITY);
}

// Bitmasks and the group live on the shapes; a body without shapes reports defaults.
TEST_F(PhysicsBodyTest, MasksAndGroup) {
  PhysicsBody* empty = PhysicsBody::create();
  EXPECT_EQ(empty->getCategoryBitmask(), -1);
  EXPECT_EQ(empty->getCollisionBitmask(), -1);
  EXPECT_EQ(empty->getContactTestBitmask(), 0);
  EXPECT_EQ(empty->getGroup(), 0);
  PhysicsBody* body = PhysicsBody::createCircle(1);
  body->addShape(PhysicsShapeCircle::create(2));
  body->setCategoryBitmask(3);
  body->setContactTestBitmask(4);
  body->setCollisionBitmask(5);
  body->setGroup(-6);
  for (auto* shape : body->getShapes()) {
    EXPECT_EQ(shape->getCategoryBitmask(), 3);
    EXPECT_EQ(shape->getContactTestBitmask(), 4);
    EXPECT_EQ(shape->getCollisionBitmask(), 5);
    EXPECT_EQ(shape->getGroup(), -6);
  }
  EXPECT_EQ(body->getCategoryBitmask(), 3);
}

// Rotations are degrees turning against the library's radians; the offsets
// keep what is visible.
TEST_F(PhysicsBodyTest, RotationPositionAndOffsets) {
  PhysicsBody* body = PhysicsBody::createCircle(1);
  body->setRotation(90);
  EXPECT_DOUBLE_EQ(cpBodyGetAngle(body->getCPBody()), -M_PI / 2);
  EXPECT_FLOAT_EQ(body->getRotation(), 90);
  cpBodySetAngle(body->getCPBody(), M_PI);
  EXPECT_FLOAT_EQ(body->getRotation(), -180);

  body->setRotation(30);
  body->setRotationOffset(0.4f);
  EXPECT_FLOAT_EQ(body->getRotationOffset(), 0);
  body->setRotationOffset(0.6f);
  EXPECT_FLOAT_EQ(body->getRotationOffset(), 0.6f);
  EXPECT_FLOAT_EQ(body->getRotation(), 30);
  EXPECT_NEAR(cpBodyGetAngle(body->getCPBody()), -30.6 * M_PI / 180, 1e-6);

  body->setPosition(Vec2(10, 20));
  body->setPositionOffset(Vec2(1, 2));
  EXPECT_TRUE(body->getPosition().equals(Vec2(10, 20)));
  cpVect p = cpBodyGetPosition(body->getCPBody());
  EXPECT_DOUBLE_EQ(p.x, 11);
  EXPECT_DOUBLE_EQ(p.y, 22);

  // Values the library refuses are never passed on.
  test::LogCapture logs;
  body->setPosition(Vec2(kNaN, 0));
  body->setRotation(PHYSICS_INFINITY);
  body->setVelocity(Vec2(0, kNaN));
  body->applyForce(Vec2(PHYSICS_INFINITY, 0));
  body->applyImpulse(Vec2(kNaN, 0));
  body->setScale(kNaN, 1);
  EXPECT_TRUE(body->getPosition().equals(Vec2(10, 20)));
  EXPECT_FLOAT_EQ(body->getRotation(), 30);
  EXPECT_TRUE(body->getVelocity().equals(Vec2::ZERO));
  EXPECT_TRUE(logs.contains("not finite"));
}

// Forces and torque: torque is set, not added; static bodies take no velocity.
TEST_F(PhysicsBodyTest, ForcesTorqueAndVelocities) {
  PhysicsBody* body = PhysicsBody::createCircle(1);
  body->applyTorque(3);
  body->applyTorque(3);
  EXPECT_DOUBLE_EQ(cpBodyGetTorque(body->getCPBody()), 3);
  body->applyForce(Vec2(1, 0));
  body->resetForces();
  EXPECT_DOUBLE_EQ(cpBodyGetForce(body->getCPBody()).x, 0);
  EXPECT_DOUBLE_EQ(cpBodyGetTorque(body->getCPBody()), 0);
  body->setVelocity(Vec2(1, 2));
  body->setAngularVelocity(0.5f);
  EXPECT_TRUE(body->getVelocity().equals(Vec2(1, 2)));
  EXPECT_FLOAT_EQ(body->getAngularVelocity(), 0.5f);

  PhysicsBody* still = PhysicsBody::createCircle(1);
  still->setDynamic(false);
  still->setVelocity(Vec2(1, 2));
  still->setAngularVelocity(1);
  still->applyForce(Vec2(1, 0));
  EXPECT_TRUE(still->getVelocity().equals(Vec2::ZERO));
  EXPECT_DOUBLE_EQ(cpBodyGetForce(still->getCPBody()).x, 0);
}

// setResting(true) needs a space that lets bodies sleep: none does.
TEST_F(PhysicsBodyTest, RestingIsRefusedWithoutSleep) {
  PhysicsBody* body = PhysicsBody::createCircle(1);
  test::LogCapture logs;
  body->setResting(true);
  EXPECT_FALSE(body->isResting());
  EXPECT_TRUE(logs.contains("setResting(true) is refused"));
  body->setResting(false);
  EXPECT_FALSE(body->isResting());
}

// Shapes move between bodies and stay alive through the move.
TEST_F(PhysicsBodyTest, ShapesMoveBetweenBodies) {
  PhysicsBody* a = PhysicsBody::create();
  PhysicsBody* b = PhysicsBody::create();
  auto* shape = PhysicsShapeCircle::create(1, PhysicsMaterial(1, 0, 0));
  shape->setTag(4);
  a->addShape(shape);
  a->retain();
  b->retain();
  test::clearPool();  // the body is now the only owner of the shape
  b->addShape(shape);
  EXPECT_EQ(shape->getBody(), b);
  EXPECT_TRUE(a->getShapes().empty());
  EXPECT_FLOAT_EQ(a->getMass(), 1);
  EXPECT_EQ(b->getShape(4), shape);
  EXPECT_EQ(cpShapeGetBody(shape->getShapes().front()), b->getCPBody());
  b->removeShape(4);
  EXPECT_EQ(b->getFirstShape(), nullptr);
  a->release();
  b->release();
}

}  // namespace
}  // namespace kite
