#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

#include "physics/PhysicsFixture.h"

namespace kite {
namespace {

class PhysicsQueryTest : public test::PhysicsSceneTest {
 protected:
  void SetUp() override {
    PhysicsSceneTest::SetUp();
    world->setGravity(Vec2::ZERO);
  }
  // A static body on a node at `at`, added to the scene (it waits for the
  // next update or query).
  PhysicsShape* place(PhysicsBody* body, const Vec2& at) {
    body->setDynamic(false);
    Node* node = Node::create();
    node->setPosition(at);
    node->setPhysicsBody(body);
    scene->addChild(node);
    return body->getFirstShape();
  }
};

// A hit a quarter along the ray, found before any update settled the body.
TEST_F(PhysicsQueryTest, RayCastHitReportsContact) {
  PhysicsShape* box = place(PhysicsBody::createBox(Size(10, 10)), Vec2(30, 0));
  int data = 0;
  std::vector<PhysicsRayCastInfo> hits;
  world->rayCast(
      [&](PhysicsWorld& w, const PhysicsRayCastInfo& info, void* d) {
        EXPECT_EQ(&w, world);
        EXPECT_EQ(d, &data);
        hits.push_back(info);
        return true;
      },
      Vec2(0, 0), Vec2(100, 0), &data);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].shape, box);
  EXPECT_FLOAT_EQ(hits[0].fraction, 0.25f);
  EXPECT_TRUE(hits[0].contact.equals(Vec2(25, 0)));
  EXPECT_NEAR(hits[0].normal.x, -1, 1e-5);
  EXPECT_TRUE(hits[0].end.equals(Vec2(100, 0)));
  EXPECT_EQ(hits[0].data, nullptr);
}

// Each query stops once its callback answers false, and a query run from
// inside a callback does not stop the outer one.
TEST_F(PhysicsQueryTest, QueriesStopOnFalse) {
  for (int i = 0; i < 3; ++i) place(PhysicsBody::createCircle(5), Vec2(20.0f + float(i) * 20, 0));
  place(PhysicsBody::createCircle(5), Vec2(40, 1));  // overlaps the middle circle
  using Query = std::function<void(const PhysicsQueryRectCallbackFunc&)>;
  struct Case {
    const char* name;
    Query query;
    int all;
  } cases[] = {
      {"ray cast", [&](const PhysicsQueryRectCallbackFunc& f) {
         world->rayCast([&](PhysicsWorld& w, const PhysicsRayCastInfo& i, void* d) { return f(w, *i.shape, d); },
                        Vec2(0, 0), Vec2(100, 0), nullptr);
       }, 4},
      {"rect", [&](const PhysicsQueryRectCallbackFunc& f) { world->queryRect(f, Rect(0, -10, 100, 20), nullptr); },
       4},
      {"point", [&](const PhysicsQueryRectCallbackFunc& f) { world->queryPoint(f, Vec2(40, 0.5f), nullptr); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int calls = 0;
    c.query([&](PhysicsWorld&, PhysicsShape&, void*) { return ++calls, false; });
    EXPECT_EQ(calls, 1);
    calls = 0;
    int inner = 0;
    c.query([&](PhysicsWorld&, PhysicsShape&, void*) {
      ++calls;
      world->queryRect([&](PhysicsWorld&, PhysicsShape&, void*) { return ++inner, false; }, Rect(0, -10, 100, 20),
                       nullptr);
      return true;
    });
    EXPECT_EQ(calls, c.all);
    EXPECT_EQ(inner, c.all);
  }
}

// The rectangle query goes by bounding boxes; point look-ups by the shapes.
TEST_F(PhysicsQueryTest, RectAndPointLookups) {
  PhysicsShape* circle = place(PhysicsBody::createCircle(10), Vec2(0, 0));
  world->update(0, false);
  int found = 0;
  world->queryRect([&](PhysicsWorld&, PhysicsShape& s, void*) { return found += &s == circle, true; },
                   Rect(8, 8, 5, 5), nullptr);
  EXPECT_EQ(found, 1);  // the corner misses the circle but not its box
  EXPECT_EQ(world->getShape(Vec2(8, 8)), nullptr);
  EXPECT_TRUE(world->getShapes(Vec2(8, 8)).empty());
  EXPECT_EQ(world->getShape(Vec2(3, 3)), circle);
  ASSERT_EQ(world->getShapes(Vec2(3, 3)).size(), 1u);
  EXPECT_EQ(world->getShapes(Vec2(3, 3)).at(0), circle);

  // Empty callbacks and non-finite points do nothing.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  world->rayCast(nullptr, Vec2(0, 0), Vec2(1, 1), nullptr);
  world->queryPoint([&](PhysicsWorld&, PhysicsShape&, void*) { return ++found, true; }, Vec2(nan, 0), nullptr);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(world->getShape(Vec2(nan, 0)), nullptr);
}

}  // namespace
}  // namespace kite
