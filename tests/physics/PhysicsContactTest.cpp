/*
 * Checks contact events on a scene with gravity, a static floor and a falling ball, plus contacts
 * and filtered listeners built without a world. The fixture keeps the dispatcher, floor and ball
 * of the current scene. Each test adds bodies, registers listeners that count or steer begin,
 * pre-solve, post-solve and separate, then steps the world by hand and compares the counts and the
 * ball's height with the expected ones. Looping tests call dropScene then newScene for each case,
 * so every case starts with fresh bodies and no earlier listeners.
 */
#include "physics/PhysicsContact.h"

#include <chipmunk/chipmunk.h>
#include <gtest/gtest.h>

#include <limits>

#include "foundation/EventDispatcher.h"
#include "physics/PhysicsFixture.h"
#include "physics/PhysicsJoint.h"
#include "support/LogCapture.h"

namespace kite {
namespace {

// Tallies per event phase, written through a pointer that countingListener's lambdas capture, so
// an instance must outlive the frames that are run with it.
struct ContactCounts {
  int begin = 0, pre = 0, post = 0, separate = 0;
};

class PhysicsContactTest : public test::PhysicsSceneTest {
 protected:
  // The strong downward gravity makes the ball reach the floor within a few frames; the dispatcher
  // pointer kept here is later used by countingListener and dropScene.
  void newScene() override {
    PhysicsSceneTest::newScene();
    world->setGravity(Vec2(0, -500));
    dispatcher = scene->getEventDispatcher();
    ASSERT_NE(dispatcher, nullptr);
    dispatcher->setEnabled(true);  // as once the director has a view
  }
  void dropScene() override {
    // Removing listeners by event name before the scene goes means no lambda holding a pointer to
    // a finished case's counts stays registered for the next case.
    dispatcher->removeCustomEventListeners(PHYSICSCONTACT_EVENT_NAME);
    PhysicsSceneTest::dropScene();
  }
  // The body is attached before the node enters the scene, so it joins the world along with the
  // node.
  PhysicsBody* addBody(PhysicsBody* body, const Vec2& at) {
    Node* node = Node::create();
    node->setPosition(at);
    node->setPhysicsBody(body);
    scene->addChild(node);
    return body;
  }
  // A static floor whose top is at y = 5 and a ball of radius 5 above it.
  void dropBallOnFloor() {
    floor = addBody(PhysicsBody::createBox(Size(200, 10), PhysicsMaterial(1, 0, 0.5f)), Vec2(0, 0));
    floor->setDynamic(false);
    // The ball's bottom starts at 15, ten units above the floor's top.
    ball = addBody(PhysicsBody::createCircle(5, PhysicsMaterial(1, 0, 0.5f)), Vec2(0, 20));
  }
  // A listener counting every event it is handed; begin answers `beginAnswer`.
  EventListenerPhysicsContact* countingListener(ContactCounts* counts, bool beginAnswer = true, int priority = 1) {
    // Pre-solve always answers true, so only the begin answer decides whether a reported pair goes
    // on colliding.
    auto* listener = EventListenerPhysicsContact::create();
    listener->onBegin = [counts, beginAnswer](PhysicsContact& c) {
      EXPECT_EQ(c.getEventCode(), PhysicsContact::EventCode::BEGIN);
      ++counts->begin;
      return beginAnswer;
    };
    // The comma operator counts the call and then answers true.
    listener->onPreSolve = [counts](PhysicsContact&, PhysicsContactPreSolve&) { return ++counts->pre, true; };
    listener->onPostSolve = [counts](PhysicsContact&, const PhysicsContactPostSolve&) { ++counts->post; };
    listener->onSeparate = [counts](PhysicsContact& c) {
      EXPECT_EQ(c.getEventCode(), PhysicsContact::EventCode::SEPARATE);
      ++counts->separate;
    };
    dispatcher->addEventListenerWithFixedPriority(listener, priority);
    return listener;
  }
  void run(int frames = 60) {
    for (int i = 0; i < frames; ++i) world->update(1.0f / 60, false);
  }
  // Resting on the floor puts the centre near 10 (top 5 plus radius 5); a ball that passed through
  // ends far below 5.
  bool ballRests() const { return ball->getPosition().y > 5; }

  EventDispatcher* dispatcher = nullptr;
  PhysicsBody* floor = nullptr;
  PhysicsBody* ball = nullptr;
};

// The defaults match what a body without shapes reports, so an empty filter leaves a shape as
// created.
struct ShapeFilter {
  int category = -1, collision = -1, contactTest = 0, group = 0;
};

void applyFilter(PhysicsShape* shape, const ShapeFilter& f) {
  shape->setCategoryBitmask(f.category);
  shape->setCollisionBitmask(f.collision);
  shape->setContactTestBitmask(f.contactTest);
  shape->setGroup(f.group);
}

// Which pairs collide and which are reported, from bitmasks, groups and the
// listeners' begin answers.
TEST_F(PhysicsContactTest, FilteringAndAnswersDecidePairs) {
  // collides means the ball stays above the floor; reported means begin reached the listener. For
  // "collision bitmask refuses", the ball's category 1 AND the floor's collision mask 0 is 0, so
  // the pair never collides, yet the contact-test masks of -1 still get it reported.
  struct Case {
    const char* name;
    ShapeFilter ball, floor;
    bool beginAnswer;
    bool collides, reported;
  } cases[] = {
      {"default bitmasks", {}, {}, true, true, false},
      {"contact-test both ways", {1, -1, 2}, {2, -1, 1}, true, true, true},
      {"contact-test one way only", {1, -1, 2}, {2, -1, 0}, true, true, false},
      {"positive group skips bitmasks", {1, 0, 0, 3}, {2, 0, 0, 3}, true, true, false},
      {"negative group never pairs", {1, -1, 1, -3}, {1, -1, 1, -3}, true, false, false},
      {"collision bitmask refuses", {1, 2, -1}, {2, 0, -1}, true, false, true},
      {"begin answers false", {1, -1, 1}, {1, -1, 1}, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first pass also drops the scene the fixture made, so every case gets the same fresh
    // setup.
    dropScene();
    newScene();
    dropBallOnFloor();
    applyFilter(ball->getFirstShape(), c.ball);
    applyFilter(floor->getFirstShape(), c.floor);
    ContactCounts counts;
    countingListener(&counts, c.beginAnswer);
    // 90 frames are 1.5 s, far longer than the roughly 0.2 s (sqrt(2·10/500)) the ball needs to
    // fall to the floor.
    run(90);
    EXPECT_EQ(ballRests(), c.collides);
    EXPECT_EQ(counts.begin, c.reported ? 1 : 0);
    EXPECT_EQ(counts.pre > 0, c.reported && c.collides);
    EXPECT_EQ(counts.post > 0, c.reported && c.collides);
    // A pair that passed through has separated, and says so when reported.
    EXPECT_EQ(counts.separate, c.reported && !c.collides ? 1 : 0);
  }
}

// A live joint with collision off keeps its bodies' shapes apart and
// unreported; the same joint not yet live does not.
TEST_F(PhysicsContactTest, JointsWithCollisionOff) {
  for (bool live : {true, false}) {
    SCOPED_TRACE(live ? "live" : "waiting");
    dropScene();
    newScene();
    dropBallOnFloor();
    ball->getFirstShape()->setContactTestBitmask(-1);
    floor->getFirstShape()->setContactTestBitmask(-1);
    // The motor between ball and floor has collision switched off; it only takes effect once the
    // world holds the joint.
    PhysicsJoint* joint = PhysicsJointMotor::construct(ball, floor, 0);
    joint->setCollisionEnable(false);
    if (live) world->addJoint(joint);
    ContactCounts counts;
    countingListener(&counts);
    run(90);
    EXPECT_EQ(ballRests(), !live);
    EXPECT_EQ(counts.begin, live ? 0 : 1);
  }
}

// The last listener to receive begin decides, also without an onBegin.
TEST_F(PhysicsContactTest, LastListenerDecides) {
  // This uses the scene the fixture built, with no rebuild.
  dropBallOnFloor();
  ball->getFirstShape()->setContactTestBitmask(-1);
  floor->getFirstShape()->setContactTestBitmask(-1);
  ContactCounts refused;
  countingListener(&refused, false, 1);
  // This listener has only onSeparate; registered at priority 2 it receives begin after the
  // refusing listener at 1, and its default answer lets the pair collide.
  auto* late = EventListenerPhysicsContact::create();
  int separated = 0;
  late->onSeparate = [&separated](PhysicsContact&) { ++separated; };
  dispatcher->addEventListenerWithFixedPriority(late, 2);
  run();
  EXPECT_EQ(refused.begin, 1);
  EXPECT_TRUE(ballRests());
  // No separate event shows the ball stayed in contact.
  EXPECT_EQ(separated, 0);
}

// The pre-solve view writes the arbiter, refuses non-finite values, and
// ignore lets the pair pass; contact data comes from the arbiter.
TEST_F(PhysicsContactTest, PreSolveViewAndContactData) {
  dropBallOnFloor();
  ball->getFirstShape()->setContactTestBitmask(-1);
  floor->getFirstShape()->setContactTestBitmask(-1);
  auto* listener = EventListenerPhysicsContact::create();
  int calls = 0;
  test::LogCapture logs;
  // Valid writes come first; the NaN and infinite writes that follow are refused and logged, so
  // the getters must still return 0.25, 0.5 and 3. From the third call on, the pair is ignored.
  listener->onPreSolve = [&](PhysicsContact& c, PhysicsContactPreSolve& solve) {
    ++calls;
    const PhysicsContactData* data = c.getContactData();
    EXPECT_NE(data, nullptr);
    if (data) {
      EXPECT_GE(data->count, 1);
      EXPECT_LE(data->count, PhysicsContactData::POINT_MAX);
      EXPECT_NEAR(data->normal.length(), 1, 1e-4);
    }
    solve.setFriction(0.25f);
    solve.setRestitution(0.5f);
    solve.setSurfaceVelocity(Vec2(3, 0));
    solve.setFriction(std::numeric_limits<float>::quiet_NaN());
    solve.setSurfaceVelocity(Vec2(std::numeric_limits<float>::infinity(), 0));
    EXPECT_FLOAT_EQ(solve.getFriction(), 0.25f);
    EXPECT_FLOAT_EQ(solve.getRestitution(), 0.5f);
    EXPECT_FLOAT_EQ(solve.getSurfaceVelocity().x, 3);
    if (calls < 3) return true;
    solve.ignore();  // the library's form: ignore and answer false
    return false;
  };
  dispatcher->addEventListenerWithFixedPriority(listener, 1);
  run(45);
  const int ignoredAt = calls;
  EXPECT_GE(ignoredAt, 3);
  run(45);
  EXPECT_EQ(calls, ignoredAt);  // ignored until the pair separates
  // Once ignored, the ball falls through the floor.
  EXPECT_FALSE(ballRests());
  EXPECT_TRUE(logs.contains("not finite"));
}

// Contacts keep their shapes; without an arbiter there is no data.
TEST_F(PhysicsContactTest, ConstructAndData) {
  PhysicsShape* a = PhysicsShapeCircle::create(1);
  PhysicsShape* b = PhysicsShapeCircle::create(1);
  // A contact needs both shapes; a null one yields no contact.
  EXPECT_EQ(PhysicsContact::construct(nullptr, b), nullptr);
  PhysicsContact* contact = PhysicsContact::construct(a, b);
  ASSERT_NE(contact, nullptr);
  EXPECT_EQ(contact->getShapeA(), a);
  EXPECT_EQ(contact->getEventName(), PHYSICSCONTACT_EVENT_NAME);
  EXPECT_EQ(contact->getEventCode(), PhysicsContact::EventCode::NONE);
  // A contact built by hand has no arbiter to read points from.
  contact->generateContactData();
  EXPECT_EQ(contact->getContactData(), nullptr);
  delete contact;
}

// The filtered listeners' hit tests, on both orders of the pair; clones
// keep their kind and callbacks.
TEST_F(PhysicsContactTest, FilteredHitTests) {
  PhysicsBody* bodyA = PhysicsBody::createCircle(1);
  PhysicsBody* bodyB = PhysicsBody::createCircle(1);
  PhysicsBody* bodyC = PhysicsBody::createCircle(1);
  PhysicsShape* a = bodyA->getFirstShape();
  PhysicsShape* b = bodyB->getFirstShape();
  PhysicsShape* c = bodyC->getFirstShape();
  // Only b carries group 7, so the group listener hits exactly the pairs that contain b, in either
  // order.
  b->setGroup(7);
  EventListenerPhysicsContact* listeners[] = {
      EventListenerPhysicsContact::create(),
      EventListenerPhysicsContactWithBodies::create(bodyA, bodyB),
      EventListenerPhysicsContactWithShapes::create(a, b),
      EventListenerPhysicsContactWithGroup::create(7),
  };
  struct Case {
    PhysicsShape *x, *y;
    bool hits[4];
  } cases[] = {
      {a, b, {true, true, true, true}},
      {b, a, {true, true, true, true}},
      {a, c, {true, false, false, false}},
      {c, b, {true, false, false, true}},
  };
  for (int k = 0; k < 4; ++k) {
    EventListenerPhysicsContact* listener = listeners[k];
    ASSERT_NE(listener, nullptr);
    // A listener with no callback set reports itself unavailable.
    EXPECT_FALSE(listener->checkAvailable());
    listener->onSeparate = [](PhysicsContact&) {};
    EXPECT_TRUE(listener->checkAvailable());
    // The clone is taken after onSeparate is set, so it must keep both the callback and the
    // filter.
    EventListenerPhysicsContact* copy = listener->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->checkAvailable());
    for (const Case& cs : cases) {
      SCOPED_TRACE(k);
      EXPECT_EQ(listener->hitTest(cs.x, cs.y), cs.hits[k]);
      EXPECT_EQ(copy->hitTest(cs.x, cs.y), cs.hits[k]);
    }
  }
}

}  // namespace
}  // namespace kite
