/*
 * Tests for the shape kinds, made outside any world through their create functions. Each compares
 * what a shape reports, such as area, mass, moment, points and filters, with the library's own
 * formulas or with the cpShape objects it holds. Refused input gives null, or leaves earlier
 * values in place, and the bad-polygon path writes a log line. Objects that are not retained are
 * freed when TearDown drains the pool, so a test that needs a shape longer retains it itself.
 */
#include "physics/PhysicsShape.h"

#include <chipmunk/chipmunk.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "physics/PhysicsBody.h"
#include "support/ClearPool.h"
#include "support/LogCapture.h"

namespace kite {
namespace {

// Float pi, used to build the expected areas and masses.
constexpr float kPi = 3.14159265358979f;

class PhysicsShapeTest : public ::testing::Test {
 protected:
  // Draining the pool frees every shape and body a test created and did not retain.
  void TearDown() override { test::clearPool(); }
};

// Area, mass and moment of each solid kind as made from its material.
TEST_F(PhysicsShapeTest, AreaMassAndMomentFollowTheMaterial) {
  // A right triangle with legs 4 and 3, so its area is 6.
  const Vec2 tri[3] = {Vec2(0, 0), Vec2(4, 0), Vec2(0, 3)};
  // The moment is worked out by the library from the shape's own mass, so only area and mass are
  // checked against fixed numbers. Circle r10: area 100π and, at density 2, mass 200π. Box 4×2:
  // area 8, mass 4 at density 0.5. Triangle: area 6, mass 6.
  struct Case {
    const char* name;
    std::function<PhysicsShape*()> make;
    float area, mass;
    std::function<float(float mass)> moment;
  } cases[] = {
      {"circle r10 d2", [] { return PhysicsShapeCircle::create(10, PhysicsMaterial(2, 0, 0), Vec2(1, 2)); },
       100 * kPi, 200 * kPi, [](float m) { return float(cpMomentForCircle(m, 0, 10, cpv(1, 2))); }},
      {"box 4x2 d0.5", [] { return PhysicsShapeBox::create(Size(4, 2), PhysicsMaterial(0.5f, 0, 0)); }, 8, 4,
       [](float m) {
         // The box's corners are centred on the origin because it was created without an offset.
         cpVect v[4] = {cpv(-2, -1), cpv(2, -1), cpv(2, 1), cpv(-2, 1)};
         return float(cpMomentForPoly(m, 4, v, cpvzero, 0));
       }},
      {"triangle d1", [&] { return PhysicsShapePolygon::create(tri, 3, PhysicsMaterial(1, 0, 0)); }, 6, 6,
       [](float m) {
         cpVect v[3] = {cpv(0, 0), cpv(4, 0), cpv(0, 3)};
         return float(cpMomentForPoly(m, 3, v, cpvzero, 0));
       }},
      {"circle infinite density",
       [] { return PhysicsShapeCircle::create(3, PhysicsMaterial(PHYSICS_INFINITY, 0, 0)); }, 9 * kPi,
       PHYSICS_INFINITY, [](float) { return PHYSICS_INFINITY; }},
      {"box infinite density",
       [] { return PhysicsShapeBox::create(Size(2, 2), PhysicsMaterial(PHYSICS_INFINITY, 0, 0)); }, 4,
       PHYSICS_INFINITY, [](float) { return PHYSICS_INFINITY; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsShape* shape = c.make();
    ASSERT_NE(shape, nullptr);
    // The tolerance is relative: 1e-5 of the expected value.
    EXPECT_NEAR(shape->getArea(), c.area, c.area * 1e-5);
    // With infinite density, mass and moment must both be exactly infinite, not just large.
    if (std::isinf(c.mass)) {
      EXPECT_EQ(shape->getMass(), PHYSICS_INFINITY);
      EXPECT_EQ(shape->getMoment(), PHYSICS_INFINITY);
    } else {
      EXPECT_NEAR(shape->getMass(), c.mass, c.mass * 1e-5);
      EXPECT_NEAR(shape->getMoment(), c.moment(shape->getMass()), c.moment(shape->getMass()) * 1e-5);
    }
  }
}

// The box keeps its corners in the given order and reports its size and offset.
TEST_F(PhysicsShapeTest, BoxSizeOffsetAndCorners) {
  // A 4×2 box centred at (3, -1): it spans x 1 to 5 and y -2 to 0.
  auto* box = PhysicsShapeBox::create(Size(4, 2), PhysicsMaterial(0.5f, 0, 0), Vec2(3, -1));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->getType(), PhysicsShape::Type::BOX);
  EXPECT_FLOAT_EQ(box->getSize().width, 4);
  EXPECT_FLOAT_EQ(box->getSize().height, 2);
  EXPECT_TRUE(box->getOffset().equals(Vec2(3, -1)));
  ASSERT_EQ(box->getPointsCount(), 4);
  // The corners run lower-left, upper-left, upper-right, lower-right, each being a corner of the
  // unshifted box, such as (-2, -1), moved by (3, -1).
  EXPECT_TRUE(box->getPoint(0).equals(Vec2(1, -2)));
  EXPECT_TRUE(box->getPoint(1).equals(Vec2(1, 0)));
  EXPECT_TRUE(box->getPoint(2).equals(Vec2(5, 0)));
  EXPECT_TRUE(box->getPoint(3).equals(Vec2(5, -2)));
  // The centre lies inside; x = 6 lies past the right edge at 5.
  EXPECT_TRUE(box->containsPoint(Vec2(3, -1)));
  EXPECT_FALSE(box->containsPoint(Vec2(6, -1)));
}

// Polygons that are not three finite convex points are not made.
TEST_F(PhysicsShapeTest, BadPolygonsAreRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each polygon here fails the rule: too few points, collinear points, a dent, a NaN or an
  // infinite coordinate.
  const std::vector<std::vector<Vec2>> polygons = {
      {},
      {Vec2(0, 0), Vec2(1, 0)},
      {Vec2(0, 0), Vec2(1, 0), Vec2(2, 0)},                          // no area
      {Vec2(0, 0), Vec2(4, 0), Vec2(1, 1), Vec2(0, 4)},              // dented
      {Vec2(0, 0), Vec2(nan, 0), Vec2(0, 1)},                        // not finite
      {Vec2(0, 0), Vec2(PHYSICS_INFINITY, 0), Vec2(0, 1)},
  };
  test::LogCapture logs;
  for (const auto& points : polygons) {
    // Both paths refuse. The body is still made, but it gets no shape.
    EXPECT_EQ(PhysicsShapePolygon::create(points.data(), int(points.size())), nullptr) << points.size();
    EXPECT_EQ(PhysicsBody::createPolygon(points.data(), int(points.size()))->getFirstShape(), nullptr);
  }
  EXPECT_TRUE(logs.contains("not a finite convex polygon"));
  // A NaN radius is refused as well.
  EXPECT_EQ(PhysicsShapeCircle::create(nan), nullptr);
}

// Material setters: negative values ignored, edges keep area 0.
TEST_F(PhysicsShapeTest, MaterialSetters) {
  // Radius 1 and density 1, so the mass is π. Restitution is stored as the library's elasticity.
  auto* circle = PhysicsShapeCircle::create(1, PhysicsMaterial(1, 0.2f, 0.3f));
  ASSERT_NE(circle, nullptr);
  cpShape* lib = circle->getShapes().front();
  EXPECT_FLOAT_EQ(float(cpShapeGetElasticity(lib)), 0.2f);
  EXPECT_FLOAT_EQ(float(cpShapeGetFriction(lib)), 0.3f);
  // Negative density, mass and moment are ignored, which leaves density 1 and mass π.
  circle->setDensity(-1);
  circle->setMass(-1);
  circle->setMoment(-1);
  EXPECT_FLOAT_EQ(circle->getDensity(), 1);
  EXPECT_NEAR(circle->getMass(), kPi, 1e-5);
  // The mass follows the density: 3 × π × 1² = 3π.
  circle->setDensity(3);
  EXPECT_NEAR(circle->getMass(), 3 * kPi, 1e-5);
  // A negative or undefined friction or restitution, which the library would
  // end the process for, is refused: the values stay.
  for (float bad : {-1.0f, -INFINITY, std::numeric_limits<float>::quiet_NaN()}) {
    // All three calls, setMaterial included, leave friction at 0.3 and elasticity at 0.2 for each
    // bad value.
    circle->setFriction(bad);
    circle->setRestitution(bad);
    circle->setMaterial(PhysicsMaterial(1, bad, bad));
    EXPECT_FLOAT_EQ(circle->getFriction(), 0.3f) << bad;
    EXPECT_FLOAT_EQ(float(cpShapeGetElasticity(lib)), 0.2f) << bad;
  }

  // An edge keeps the density it is given, but it has no area, and its mass and moment are
  // infinite.
  auto* edge = PhysicsShapeEdgeSegment::create(Vec2(0, 0), Vec2(10, 0));
  ASSERT_NE(edge, nullptr);
  edge->setDensity(3);
  EXPECT_FLOAT_EQ(edge->getDensity(), 3);
  EXPECT_EQ(edge->getArea(), 0);
  EXPECT_EQ(edge->getMass(), PHYSICS_INFINITY);
  EXPECT_EQ(edge->getMoment(), PHYSICS_INFINITY);
}

// Defaults and the group, sensor and mask fields as the library sees them.
TEST_F(PhysicsShapeTest, GroupsSensorsAndMasks) {
  // Defaults: category and collision masks have all bits set (-1), the contact test mask has none,
  // and the group is 0.
  auto* shape = PhysicsShapeCircle::create(1);
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->getCategoryBitmask(), -1);
  EXPECT_EQ(shape->getCollisionBitmask(), -1);
  EXPECT_EQ(shape->getContactTestBitmask(), 0);
  EXPECT_EQ(shape->getGroup(), 0);
  cpShape* lib = shape->getShapes().front();
  // Group 5 is kept by the shape but not passed on: the library filter's group stays 0.
  shape->setGroup(5);
  EXPECT_EQ(shape->getGroup(), 5);
  EXPECT_EQ(cpShapeGetFilter(lib).group, cpGroup(0));
  // A negative group is passed through to the library filter.
  shape->setGroup(-2);
  EXPECT_EQ(shape->getGroup(), -2);
  EXPECT_EQ(cpShapeGetFilter(lib).group, cpGroup(intptr_t(-2)));
  shape->setSensor(true);
  EXPECT_TRUE(shape->isSensor());
  EXPECT_TRUE(cpShapeGetSensor(lib));
  // getShape maps a library shape back to the shape that owns it.
  EXPECT_EQ(PhysicsShape::getShape(lib), shape);
}

// Scaling works from the unscaled geometry: circles uniformly only,
// polygons mirrored with their order reversed, edges at both ends.
TEST_F(PhysicsShapeTest, Scaling) {
  // Radius 5 with offset (1, 0), so a scale of 2 gives radius 10 and offset (2, 0).
  auto* circle = PhysicsShapeCircle::create(5, PHYSICSSHAPE_MATERIAL_DEFAULT, Vec2(1, 0));
  ASSERT_NE(circle, nullptr);
  circle->setScale(2, 2);
  EXPECT_FLOAT_EQ(circle->getRadius(), 10);
  EXPECT_TRUE(circle->getOffset().equals(Vec2(2, 0)));
  // A non-uniform scale leaves the circle's radius as it was.
  circle->setScale(2, 3);
  EXPECT_FLOAT_EQ(circle->getRadius(), 10);
  circle->setScale(0, 0);  // the geometry stays; the next scale starts from the original
  EXPECT_FLOAT_EQ(circle->getRadius(), 10);
  // Scaling starts from the original radius 5, so the result is 15, not 30.
  circle->setScale(3, 3);
  EXPECT_FLOAT_EQ(circle->getRadius(), 15);

  const Vec2 tri[3] = {Vec2(0, 0), Vec2(4, 0), Vec2(0, 3)};
  auto* poly = PhysicsShapePolygon::create(tri, 3);
  ASSERT_NE(poly, nullptr);
  // Mirroring in x gives (0, 0), (-4, 0), (0, 3), which are then reported in reverse order.
  poly->setScale(-1, 1);
  EXPECT_TRUE(poly->getPoint(0).equals(Vec2(0, 3)));
  EXPECT_TRUE(poly->getPoint(1).equals(Vec2(-4, 0)));
  EXPECT_TRUE(poly->getPoint(2).equals(Vec2(0, 0)));
  // The library still holds a counter-clockwise polygon that covers the mirror.
  cpShape* lib = poly->getShapes().front();
  // A positive area from the library's vertices means the library polygon still winds
  // counter-clockwise.
  EXPECT_GT(cpAreaForPoly(3, std::vector<cpVect>{cpPolyShapeGetVert(lib, 0), cpPolyShapeGetVert(lib, 1),
                                                   cpPolyShapeGetVert(lib, 2)}
                                 .data(),
                          0),
            0);
  // (-1, 1) lies inside the mirrored triangle, while (1, 1), which was inside the original, now
  // lies outside.
  EXPECT_TRUE(poly->containsPoint(Vec2(-1, 1)));
  EXPECT_FALSE(poly->containsPoint(Vec2(1, 1)));
  // Scale 1 brings back the original points, since scaling starts from the unscaled geometry.
  poly->setScale(1, 1);
  EXPECT_TRUE(poly->getPoint(1).equals(Vec2(4, 0)));

  auto* edge = PhysicsShapeEdgeSegment::create(Vec2(1, 1), Vec2(3, 1));
  ASSERT_NE(edge, nullptr);
  // (1, 1) and (3, 1) scaled by (2, -1) become (2, -1) and (6, -1), with the centre at (4, -1).
  edge->setScale(2, -1);
  EXPECT_TRUE(edge->getPointA().equals(Vec2(2, -1)));
  EXPECT_TRUE(edge->getPointB().equals(Vec2(6, -1)));
  EXPECT_TRUE(edge->getCenter().equals(Vec2(4, -1)));
}

// Segment and point counts of the edge kinds.
TEST_F(PhysicsShapeTest, EdgeCountsAndPoints) {
  const Vec2 pts[3] = {Vec2(0, 0), Vec2(3, 0), Vec2(0, 3)};
  // `segments` counts library shapes. An open chain of n points has n - 1, an edge polygon closes
  // with n, and the edge box has 4.
  struct Case {
    const char* name;
    PhysicsShape* shape;
    PhysicsShape::Type type;
    size_t segments;
    int points;
  } cases[] = {
      {"chain of 3", PhysicsShapeEdgeChain::create(pts, 3), PhysicsShape::Type::EDGECHAIN, 2, 3},
      {"chain of 1", PhysicsShapeEdgeChain::create(pts, 1), PhysicsShape::Type::EDGECHAIN, 0, 1},
      {"polygon of 3", PhysicsShapeEdgePolygon::create(pts, 3), PhysicsShape::Type::EDGEPOLYGON, 3, 3},
      {"box", PhysicsShapeEdgeBox::create(Size(4, 2), PHYSICSSHAPE_MATERIAL_DEFAULT, 1, Vec2(5, 5)),
       PhysicsShape::Type::EDGEBOX, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.shape, nullptr);
    EXPECT_EQ(c.shape->getType(), c.type);
    EXPECT_EQ(c.shape->getShapes().size(), c.segments);
  }
  auto* chain = static_cast<PhysicsShapeEdgeChain*>(cases[0].shape);
  EXPECT_EQ(chain->getPointsCount(), 3);
  // getPoints writes getPointsCount() points, so `out` needs room for 3.
  Vec2 out[3];
  chain->getPoints(out);
  EXPECT_TRUE(out[2].equals(Vec2(0, 3)));
  EXPECT_EQ(static_cast<PhysicsShapeEdgeChain*>(cases[1].shape)->getPointsCount(), 1);
  auto* box = static_cast<PhysicsShapeEdgeBox*>(cases[3].shape);
  EXPECT_TRUE(box->getOffset().equals(Vec2(5, 5)));
  Vec2 corners[4];
  box->getPoints(corners);
  // The first two corners are lower-left (3, 4) and then lower-right (7, 4).
  EXPECT_TRUE(corners[0].equals(Vec2(3, 4)));
  EXPECT_TRUE(corners[1].equals(Vec2(7, 4)));
  // The edge polygon's own material replaces the unit one its segments start with.
  for (cpShape* s : box->getShapes()) EXPECT_EQ(cpShapeGetFriction(s), 0);
}

// recenterPoints moves the centroid to the origin, then to the center.
TEST_F(PhysicsShapeTest, RecenterPoints) {
  // A 2×2 square with its centroid at (1, 1). Recentering on (5, 5) moves every point by (4, 4).
  Vec2 pts[4] = {Vec2(0, 0), Vec2(2, 0), Vec2(2, 2), Vec2(0, 2)};
  PhysicsShape::recenterPoints(pts, 4, Vec2(5, 5));
  const Vec2 want[4] = {Vec2(4, 4), Vec2(6, 4), Vec2(6, 6), Vec2(4, 6)};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(pts[i].equals(want[i])) << i;
  Vec2 tri[3] = {Vec2(0, 0), Vec2(3, 0), Vec2(0, 3)};
  // Centroid of the triangle: ((0 + 3 + 0) / 3, (0 + 0 + 3) / 3) = (1, 1).
  EXPECT_TRUE(PhysicsShape::getPolyonCenter(tri, 3).equals(Vec2(1, 1)));
  // With no centre given, the centroid moves to the origin: (0, 0) becomes (-1, -1).
  PhysicsShape::recenterPoints(tri, 3);
  EXPECT_TRUE(tri[0].equals(Vec2(-1, -1)));
}

// A shape kept after its body is gone is detached onto the shared static body.
TEST_F(PhysicsShapeTest, ShapeOutlivesItsBody) {
  auto* shape = PhysicsShapeCircle::create(2, PhysicsMaterial(1, 0, 0));
  // The retain keeps the shape alive after the pool drains and its body is gone.
  shape->retain();
  {
    auto* body = PhysicsBody::create();
    body->retain();
    body->addShape(shape);
    EXPECT_EQ(shape->getBody(), body);
    EXPECT_EQ(cpShapeGetBody(shape->getShapes().front()), body->getCPBody());
    // After the pool drains, the release below is the last hold on the body, so it deletes the
    // body.
    test::clearPool();
    body->release();
  }
  // The shape no longer has a body, and its library shape now sits on a static body.
  EXPECT_EQ(shape->getBody(), nullptr);
  cpBody* holder = cpShapeGetBody(shape->getShapes().front());
  EXPECT_EQ(cpBodyGetType(holder), CP_BODY_TYPE_STATIC);
  // The detached shape can still scale: radius 4 reaches (3, 0).
  shape->setScale(2, 2);
  EXPECT_TRUE(shape->containsPoint(Vec2(3, 0)));
  shape->release();
}

}  // namespace
}  // namespace kite
