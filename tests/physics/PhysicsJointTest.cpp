/*
 * Tests for the joint kinds, run in the fixture's physics scene with gravity set to zero. A
 * construct call links the joint into both bodies at once, and addJoint only queues it. The next
 * world update makes it live: its world is set, its library constraints are made and added to the
 * space, and it appears in the world's joint list. Values set before that moment are expected to
 * reach the constraints. Removal with destroy deletes the joint and unlinks it from its bodies.
 */
#include "physics/PhysicsJoint.h"

#include <chipmunk/chipmunk.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "physics/PhysicsFixture.h"
#include "support/LogCapture.h"

namespace kite {
namespace {

// Fixture with two circle bodies: a at the origin and b at (100, 0). Every test joins them or adds
// a third body.
class PhysicsJointTest : public test::PhysicsSceneTest {
 protected:
  void SetUp() override {
    PhysicsSceneTest::SetUp();
    // Zero gravity keeps the bodies from falling during steps, so later position and angle checks
    // see only what the joints do.
    world->setGravity(Vec2::ZERO);
    a = addBody(Vec2(0, 0));
    b = addBody(Vec2(100, 0));
  }
  // Makes a radius-5 circle of density 1 on a new node at `at` and adds it to `into`, or to the
  // fixture scene when that is null. The body reaches the world's space only at the next update.
  PhysicsBody* addBody(const Vec2& at, Scene* into = nullptr) {
    PhysicsBody* body = PhysicsBody::createCircle(5, PhysicsMaterial(1, 0, 0));
    Node* node = Node::create();
    node->setPosition(at);
    node->setPhysicsBody(body);
    (into ? into : scene)->addChild(node);
    return body;
  }
  // Answers true only when the joint has at least one constraint and every one of them is in the
  // world's space. An empty list gives false, so a joint that is not yet live never counts.
  bool inSpace(PhysicsJoint* joint) const {
    for (cpConstraint* c : joint->getConstraints())
      if (!cpSpaceContainsConstraint(world->getSpace(), c)) return false;
    return !joint->getConstraints().empty();
  }
  // Linear scan of the world's joint list by pointer. It never dereferences the joint, so it can
  // be called after the joint was destroyed.
  bool listed(PhysicsJoint* joint) const {
    for (PhysicsJoint* j : world->getAllJoints())
      if (j == joint) return true;
    return false;
  }

  // The bodies are not owned here: each belongs to its node, which the scene keeps.
  PhysicsBody* a = nullptr;
  PhysicsBody* b = nullptr;
};

// Every kind links into both bodies at once and makes its library
// constraints when it goes live at the next update.
TEST_F(PhysicsJointTest, EveryKindGoesLive) {
  using Make = std::function<PhysicsJoint*(PhysicsBody*, PhysicsBody*)>;
  using Is = cpBool (*)(const cpConstraint*);
  // One row per joint kind. `first` is the library predicate the first constraint must pass, and
  // `constraints` is the expected count: two for the fixed joint, one for every other kind.
  struct Case {
    const char* name;
    Make make;
    Is first;
    size_t constraints;
  } cases[] = {
      {"fixed", [](PhysicsBody* x, PhysicsBody* y) { return PhysicsJointFixed::construct(x, y, Vec2(50, 0)); },
       cpConstraintIsPivotJoint, 2},
      {"pin", [](PhysicsBody* x, PhysicsBody* y) { return PhysicsJointPin::construct(x, y, Vec2(50, 0)); },
       cpConstraintIsPivotJoint, 1},
      {"pin two anchors",
       [](PhysicsBody* x, PhysicsBody* y) { return PhysicsJointPin::construct(x, y, Vec2(5, 0), Vec2(-5, 0)); },
       cpConstraintIsPivotJoint, 1},
      {"limit",
       [](PhysicsBody* x, PhysicsBody* y) { return PhysicsJointLimit::construct(x, y, Vec2(), Vec2(), 10, 200); },
       cpConstraintIsSlideJoint, 1},
      {"distance",
       [](PhysicsBody* x, PhysicsBody* y) { return PhysicsJointDistance::construct(x, y, Vec2(), Vec2()); },
       cpConstraintIsPinJoint, 1},
      {"spring",
       [](PhysicsBody* x, PhysicsBody* y) { return PhysicsJointSpring::construct(x, y, Vec2(), Vec2(), 10, 1); },
       cpConstraintIsDampedSpring, 1},
      {"groove",
       [](PhysicsBody* x, PhysicsBody* y) {
         return PhysicsJointGroove::construct(x, y, Vec2(0, 0), Vec2(200, 0), Vec2());
       },
       cpConstraintIsGrooveJoint, 1},
      {"rotary spring",
       [](PhysicsBody* x, PhysicsBody* y) { return PhysicsJointRotarySpring::construct(x, y, 10, 1); },
       cpConstraintIsDampedRotarySpring, 1},
      {"rotary limit", [](PhysicsBody* x, PhysicsBody* y) { return PhysicsJointRotaryLimit::construct(x, y); },
       cpConstraintIsRotaryLimitJoint, 1},
      {"ratchet", [](PhysicsBody* x, PhysicsBody* y) { return PhysicsJointRatchet::construct(x, y, 0, 1); },
       cpConstraintIsRatchetJoint, 1},
      {"gear", [](PhysicsBody* x, PhysicsBody* y) { return PhysicsJointGear::construct(x, y, 0, 2); },
       cpConstraintIsGearJoint, 1},
      {"motor", [](PhysicsBody* x, PhysicsBody* y) { return PhysicsJointMotor::construct(x, y, 1); },
       cpConstraintIsSimpleMotor, 1},
  };
  // Each case reuses a and b. Removing with destroy at the end empties their joint lists, so the
  // back() checks in the next case see the new joint.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsJoint* joint = c.make(a, b);
    ASSERT_NE(joint, nullptr);
    // Defaults before the joint is live: disabled, collision on, infinite max force, tag 0.
    EXPECT_FALSE(joint->isEnabled());
    EXPECT_TRUE(joint->isCollisionEnabled());
    EXPECT_TRUE(std::isinf(joint->getMaxForce()));
    EXPECT_EQ(joint->getTag(), 0);
    // Construction appends the joint to both bodies' lists, without waiting for a world.
    EXPECT_EQ(a->getJoints().back(), joint);
    EXPECT_EQ(b->getJoints().back(), joint);
    joint->setMaxForce(500);
    world->addJoint(joint);
    // addJoint only queues the joint: it has no world and no constraints until the update.
    EXPECT_EQ(joint->getWorld(), nullptr);
    EXPECT_TRUE(joint->getConstraints().empty());
    // A zero-length update is enough to apply the queued add.
    world->update(0, false);
    EXPECT_EQ(joint->getWorld(), world);
    EXPECT_TRUE(listed(joint));
    ASSERT_EQ(joint->getConstraints().size(), c.constraints);
    // The fixed joint is checked only by its first constraint, which must be a pivot.
    EXPECT_TRUE(c.first(joint->getConstraints()[0]));
    EXPECT_TRUE(inSpace(joint));
    for (cpConstraint* constraint : joint->getConstraints()) {
      EXPECT_DOUBLE_EQ(cpConstraintGetMaxForce(constraint), 500);
      EXPECT_FLOAT_EQ(float(cpConstraintGetErrorBias(constraint)), 5.8228590e-5f);
    }
    // After a destroy the pointer is only compared by listed(), never dereferenced.
    world->removeJoint(joint, true);
    EXPECT_FALSE(listed(joint));
    // An empty list on a shows that removal also unlinked the joint from its bodies.
    EXPECT_TRUE(a->getJoints().empty());
  }
  test::LogCapture logs;
  // A null body and a NaN phase are both refused with a null result and a log line that names
  // PhysicsJoint.
  EXPECT_EQ(PhysicsJointPin::construct(nullptr, b, Vec2()), nullptr);
  EXPECT_EQ(PhysicsJointGear::construct(a, b, NAN, 1), nullptr);
  EXPECT_TRUE(logs.contains("PhysicsJoint"));
}

// The fixed joint moves both nodes to its anchor, turns collision off and
// sets both constraints' max force; enabling a joint that is not live only
// stores the flag.
TEST_F(PhysicsJointTest, FixedJoint) {
  // The anchor (40, 30) is a world point, away from both bodies.
  PhysicsJoint* joint = PhysicsJointFixed::construct(a, b, Vec2(40, 30));
  // The joint is not live yet, so this only stores the flag: its world and the world's list stay
  // empty.
  joint->setEnable(true);
  EXPECT_TRUE(joint->isEnabled());
  EXPECT_EQ(joint->getWorld(), nullptr);
  EXPECT_TRUE(world->getAllJoints().empty());
  world->addJoint(joint);
  world->update(0, false);
  // Going live turns off collision between the two bodies and moves both nodes onto the anchor.
  EXPECT_FALSE(joint->isCollisionEnabled());
  EXPECT_TRUE(a->getNode()->getPosition().equals(Vec2(40, 30)));
  EXPECT_TRUE(b->getNode()->getPosition().equals(Vec2(40, 30)));
  // Set on a live joint, the max force is expected to reach both constraints directly.
  joint->setMaxForce(100);
  for (cpConstraint* constraint : joint->getConstraints())
    EXPECT_DOUBLE_EQ(cpConstraintGetMaxForce(constraint), 100);
  // One 1/60 step must leave the bodies on the anchor to within 1e-3.
  world->update(1.0f / 60, false);
  EXPECT_NEAR(a->getPosition().x, 40, 1e-3);
  EXPECT_NEAR(b->getPosition().y, 30, 1e-3);
}

// Anchor 1 sits on A and anchor 2 on B: the measured lengths of limit and
// spring joints use each anchor on its own body; anchors and parameters
// read back before and after the joint is live.
TEST_F(PhysicsJointTest, MeasuredLengthsAndAnchors) {
  // With a at (0, 0) and b at (100, 0) settled, the limit can measure its length at construction.
  world->update(0, false);  // the bodies take their nodes' places
  // The anchors are local. (10, 0) on a is world (10, 0) and (-10, 0) on b is world (90, 0), so
  // the limit's max is 90 - 10 = 80 and its min is 0.
  auto* limit = PhysicsJointLimit::construct(a, b, Vec2(10, 0), Vec2(-10, 0));
  auto* spring = PhysicsJointSpring::construct(a, b, Vec2(10, 0), Vec2(-10, 0), 5, 1);
  auto* groove = PhysicsJointGroove::construct(a, b, Vec2(0, 0), Vec2(150, 0), Vec2(-10, 0));
  EXPECT_FLOAT_EQ(limit->getMin(), 0);
  EXPECT_FLOAT_EQ(limit->getMax(), 80);
  // Accessors for one joint's anchors; `first` is the expected anchor 1, which for the groove is
  // its start point.
  struct Anchors {
    const char* name;
    std::function<Vec2()> get1, get2;
    std::function<void(const Vec2&)> set2;
    Vec2 first;
  } cases[] = {
      {"limit", [&] { return limit->getAnchr1(); }, [&] { return limit->getAnchr2(); },
       [&](const Vec2& p) { limit->setAnchr2(p); }, Vec2(10, 0)},
      {"spring", [&] { return spring->getAnchr1(); }, [&] { return spring->getAnchr2(); },
       [&](const Vec2& p) { spring->setAnchr2(p); }, Vec2(10, 0)},
      {"groove", [&] { return groove->getGrooveA(); }, [&] { return groove->getAnchr2(); },
       [&](const Vec2& p) { groove->setAnchr2(p); }, Vec2(0, 0)},
  };
  // Pass 0 sets anchor 2 before the joints are live, and pass 1 after.
  for (int live = 0; live < 2; ++live) {
    if (live) {
      for (PhysicsJoint* j : std::initializer_list<PhysicsJoint*>{limit, spring, groove}) world->addJoint(j);
      // The spring's rest length is measured only now, from pass 0's anchors: a's (10, 0) and b's
      // (-7, 2), which sits at world (93, 2).
      world->update(0, false);
      // Measured as it goes live, from the anchors set before.
      EXPECT_FLOAT_EQ(spring->getRestLength(), Vec2(10, 0).distance(Vec2(93, 2)));
      // The limit keeps the 80 it measured at construction, even though anchor 2 changed since.
      EXPECT_FLOAT_EQ(limit->getMax(), 80);
    }
    for (const Anchors& c : cases) {
      SCOPED_TRACE(c.name);
      // A different point in each pass means that reading (-3, 2) back in pass 1 proves the live
      // setter wrote it.
      const Vec2 p(live ? -3.0f : -7.0f, 2);
      c.set2(p);
      EXPECT_TRUE(c.get2().equals(p));
      // Setting anchor 2 must leave anchor 1 as it was.
      EXPECT_TRUE(c.get1().equals(c.first));
    }
  }
  groove->setGrooveB(Vec2(120, 0));
  EXPECT_TRUE(groove->getGrooveB().equals(Vec2(120, 0)));
  limit->setMin(5);
  // setMin on a live joint is expected to write through to the slide joint constraint.
  EXPECT_FLOAT_EQ(float(cpSlideJointGetMin(limit->getConstraints()[0])), 5);
}

// Parameters set before the joint is live reach its constraint.
TEST_F(PhysicsJointTest, ParametersBeforeLive) {
  // The gear starts at phase 0 and ratio 1, the rotary limit at -1 to 1. All three are changed
  // before going live.
  auto* gear = PhysicsJointGear::construct(a, b, 0, 1);
  auto* motor = PhysicsJointMotor::construct(a, b, 1);
  auto* rotary = PhysicsJointRotaryLimit::construct(a, b, -1, 1);
  gear->setRatio(3);
  motor->setRate(2.5f);
  rotary->setMax(0.5f);
  EXPECT_FLOAT_EQ(gear->getRatio(), 3);
  EXPECT_FLOAT_EQ(motor->getRate(), 2.5f);
  for (PhysicsJoint* j : std::initializer_list<PhysicsJoint*>{gear, motor, rotary}) world->addJoint(j);
  world->update(0, false);
  // Each value set before the update is found in the constraint the update made.
  EXPECT_DOUBLE_EQ(cpGearJointGetRatio(gear->getConstraints()[0]), 3);
  EXPECT_DOUBLE_EQ(cpSimpleMotorGetRate(motor->getConstraints()[0]), 2.5);
  EXPECT_DOUBLE_EQ(cpRotaryLimitJointGetMax(rotary->getConstraints()[0]), 0.5);
  // The untouched min keeps its constructed value.
  EXPECT_FLOAT_EQ(rotary->getMin(), -1);
}

// The rotary spring rests at the bodies' current library angles.
TEST_F(PhysicsJointTest, RotarySpringRestsAtCurrentAngles) {
  // Node rotations are in degrees.
  a->getNode()->setRotation(30);
  b->getNode()->setRotation(80);
  auto* spring = PhysicsJointRotarySpring::construct(a, b, 1000, 10);
  world->addJoint(spring);
  world->update(0, false);
  // The rest angle is the 50 degree gap between the two rotations, in radians, which is about
  // 0.8727.
  EXPECT_NEAR(spring->getRestAngle(), 50 * M_PI / 180, 1e-5);
  // The spring already rests at the starting angles, so half a second of steps must not turn
  // either body.
  for (int i = 0; i < 30; ++i) world->update(1.0f / 60, false);
  EXPECT_NEAR(a->getRotation(), 30, 1e-3);
  EXPECT_NEAR(b->getRotation(), 80, 1e-3);
}

// Removal with and without destroy, and removal by another world.
TEST_F(PhysicsJointTest, RemovalKeepsOrDeletes) {
  auto* pin = PhysicsJointPin::construct(a, b, Vec2(50, 0));
  world->addJoint(pin);
  world->update(0, false);

  // A second world in which the pin is not live. The retain keeps the scene alive across the call.
  Scene* other = Scene::createWithPhysics();
  other->retain();
  // Removal from a world the joint is not live in changes nothing.
  other->getPhysicsWorld()->removeJoint(pin, false);  // not live there: nothing
  EXPECT_EQ(pin->getWorld(), world);
  EXPECT_TRUE(inSpace(pin));
  other->release();

  world->removeJoint(pin, false);
  EXPECT_EQ(pin->getWorld(), nullptr);
  EXPECT_FALSE(listed(pin));
  EXPECT_FALSE(cpSpaceContainsConstraint(world->getSpace(), pin->getConstraints()[0]));
  // Re-adding lists the joint and sets its world again. The check below expects its constraint to
  // stay out of the space.
  world->addJoint(pin);
  world->update(0, false);
  EXPECT_TRUE(listed(pin));
  EXPECT_EQ(pin->getWorld(), world);
  EXPECT_FALSE(cpSpaceContainsConstraint(world->getSpace(), pin->getConstraints()[0]));
  world->removeJoint(pin, true);
  EXPECT_TRUE(world->getAllJoints().empty());
  // A joint that was never added to a world can be deleted directly, and its destructor takes it
  // off both bodies.
  delete PhysicsJointPin::construct(a, b, Vec2());  // a joint no world knows
  EXPECT_TRUE(a->getJoints().empty());
}

// A body deleted while a world still lists its joints takes them out of
// the world's lists first.
TEST_F(PhysicsJointTest, BodyDestructorDropsListedJoints) {
  // A third body, c, above a, so that one pin and one gear can share it.
  PhysicsBody* c = addBody(Vec2(0, 50));
  auto* live = PhysicsJointPin::construct(a, c, Vec2(0, 25));
  auto* waiting = PhysicsJointGear::construct(b, c, 0, 1);
  world->addJoint(live);
  world->update(0, false);
  // Queued after the update, the gear is still waiting when c is deleted.
  world->addJoint(waiting);
  // Removing the bodies from the world still leaves one joint listed.
  world->removeAllBodies();
  EXPECT_EQ(world->getAllJoints().size(), 1u);
  // Dropping c's node and draining the pool deletes c. Its destructor is expected to clear both
  // joints from the world and from a and b.
  c->getNode()->removeFromParent();
  test::clearPool();
  EXPECT_TRUE(world->getAllJoints().empty());
  EXPECT_TRUE(a->getJoints().empty());
  EXPECT_TRUE(b->getJoints().empty());
  // Must not touch the waiting gear, whose body is gone.
  world->update(1.0f / 60, false);  // nothing waits any more
}

}  // namespace
}  // namespace kite
