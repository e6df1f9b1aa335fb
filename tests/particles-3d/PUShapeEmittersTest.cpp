/*
 * Checks the shape emitters (point, box, circle, line, sphere surface) and the emitter manager
 * that creates them by type name. Emitters come from create() or the manager, are placed with
 * setLocalPosition and notifyRescaled, and are driven through emitParticles, which calls
 * initParticleForEmission once per fresh particle. The circle and line emitters keep stepping
 * state between particles that notifyStart returns to its start, so call order matters in those
 * tests. The fixture calls test::clearPool after every test.
 */
#include <cmath>
#include <functional>
#include <typeinfo>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/Mat4.h"
#include "particles-3d/PUDynamicAttribute.h"
#include "particles-3d/PUEmitterManager.h"
#include "particles-3d/PUParticle3D.h"
#include "particles-3d/PUParticleSystem3D.h"
#include "particles-3d/PUShapeEmitters.h"
#include "support/ClearPool.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kite {
namespace {

// Fixed dynamic attribute holding one value, used below to pin the emission angle to 0 and the
// velocity to 1.
PUDynamicAttribute* shapeFixed(float value) {
  auto* dyn = new PUDynamicAttributeFixed();
  dyn->setValue(value);
  return dyn;
}

// Particles are initialized in vector order, so a stepping emitter advances exactly n times.
std::vector<PUParticle3D> emitParticles(PUEmitter* emitter, int n) {
  std::vector<PUParticle3D> out(n);
  for (PUParticle3D& p : out) emitter->initParticleForEmission(&p);
  return out;
}

void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class PUShapeEmittersTest : public ::testing::Test {
 protected:
  void TearDown() override { test::clearPool(); }
};

// The manager's table: exact, case-sensitive names.
TEST_F(PUShapeEmittersTest, ManagerTypes) {
  // Exactly these five names are registered; lowercase, empty, partial and suffixed names fail
  // both lookups.
  PUEmitterManager* manager = PUEmitterManager::Instance();
  for (const char* type : {"Box", "Circle", "Line", "Point", "SphereSurface"}) {
    EXPECT_NE(manager->getTranslator(type), nullptr) << type;
    PUEmitter* emitter = manager->createEmitter(type);
    ASSERT_NE(emitter, nullptr) << type;
    // A clone is of the same type.
    PUEmitter* clone = emitter->clone();
    // Dereferenced pointers make typeid compare the dynamic types of the two emitters.
    EXPECT_EQ(typeid(*clone), typeid(*emitter)) << type;
  }
  for (const char* type : {"box", "", "Sphere", "BoxX"}) {
    EXPECT_EQ(manager->getTranslator(type), nullptr) << type;
    EXPECT_EQ(manager->createEmitter(type), nullptr) << type;
  }
}

// Where each shape puts its particles, around an emitter at (1, 2, 3).
TEST_F(PUShapeEmittersTest, Positions) {
  // make builds the emitter, scale goes to notifyRescaled, and check receives each position minus
  // the emitter's position.
  struct Case {
    const char* what;
    std::function<PUEmitter*()> make;
    Vec3 scale;
    std::function<void(const Vec3& local)> check;
  };
  const Case cases[] = {
      {"point", [] { return PUPointEmitter::create(); }, Vec3(1, 1, 1),
       [](const Vec3& p) { EXPECT_EQ(p, Vec3(0, 0, 0)); }},
      {"box default", [] { return KTPUBoxEmitter::create(); }, Vec3(1, 1, 1),
       [](const Vec3& p) {
         EXPECT_LE(std::fabs(p.x), 50.0f);
         EXPECT_LE(std::fabs(p.y), 50.0f);
         EXPECT_LE(std::fabs(p.z), 50.0f);
       }},
      {"box at scale 2", [] { return KTPUBoxEmitter::create(); }, Vec3(2, 2, 2),
       [](const Vec3& p) {
         EXPECT_LE(std::fabs(p.x), 100.0f);
         EXPECT_LE(std::fabs(p.z), 100.0f);
       }},
      {"box width 10",
       [] {
         auto* box = KTPUBoxEmitter::create();
         box->setWidth(10);
         return box;
       },
       Vec3(1, 1, 1), [](const Vec3& p) { EXPECT_LE(std::fabs(p.x), 5.0f); }},
      {"sphere surface at scale (1, 2, 1)", [] { return PUSphereSurfaceEmitter::create(); }, Vec3(1, 2, 1),
       [](const Vec3& p) {
         // An ellipsoid with semi-axes 10, 20, 10: the default radius 10 stretched by the scale's
         // y of 2, e.g. (0, 20, 0) gives 400 / 400 = 1.
         EXPECT_NEAR(p.x * p.x / 100 + p.y * p.y / 400 + p.z * p.z / 100, 1.0f, 1e-3f);
       }},
      {"circle in XZ", [] { return PUCircleEmitter::create(); }, Vec3(1, 1, 1),
       [](const Vec3& p) {
         EXPECT_NEAR(p.y, 0.0f, 1e-3f);
         EXPECT_NEAR(std::hypot(p.x, p.z), 100.0f, 1e-2f);
       }},
      {"circle normal (1, 0, 0) in YZ",
       [] {
         auto* circle = PUCircleEmitter::create();
         circle->setNormal(Vec3(1, 0, 0));
         return circle;
       },
       Vec3(1, 1, 1),
       [](const Vec3& p) {
         EXPECT_NEAR(p.x, 0.0f, 1e-3f);
         EXPECT_NEAR(std::hypot(p.y, p.z), 100.0f, 1e-2f);
       }},
      {"line without increments", [] {
         auto* line = PULineEmitter::create();
         line->setEnd(Vec3(100, 0, 0));
         return line;
       },
       Vec3(1, 1, 1),
       [](const Vec3& p) {
         EXPECT_GE(p.x, 0.0f);
         EXPECT_LE(p.x, 100.0f);
         EXPECT_EQ(p.y, 0.0f);
         EXPECT_EQ(p.z, 0.0f);
       }},
  };
  const Vec3 at(1, 2, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PUEmitter* emitter = c.make();
    // Position and scale are set once before emitting; the shape's offsets are then judged
    // relative to at.
    emitter->setLocalPosition(at);
    emitter->notifyRescaled(c.scale);
    float largest = 0.0f;
    for (const PUParticle3D& p : emitParticles(emitter, 200)) {
      // Every emitted particle starts with equal position and original position.
      EXPECT_EQ(p.position, p.originalPosition);
      Vec3 local = p.position - at;
      c.check(local);
      largest = std::fmax(largest, std::fabs(local.x));
    }
    // The default box at scale 2 reaches beyond its unscaled half extent.
    if (std::string(c.what) == "box at scale 2") {
      EXPECT_GT(largest, 50.0f);
    }
  }
}

// A stepping circle starts one step past its start angle, wraps after 63 steps and starts over at start.
TEST_F(PUShapeEmittersTest, CircleSteps) {
  // With radius 1 and no randomness each particle advances the angle by 0.1 before placing, so the
  // first lands at 0.1; after 64 steps the angle is 6.4 minus 2 pi, about 0.117.
  PUCircleEmitter* circle = PUCircleEmitter::create();
  circle->setRandom(false);
  circle->setRadius(1);
  std::vector<PUParticle3D> first = emitParticles(circle, 64);
  expectNear(first[0].position, Vec3(std::cos(0.1f), 0, std::sin(0.1f)));
  EXPECT_NEAR(circle->getCircleAngle(), 6.4f - 6.2831853f, 1e-4f);
  circle->notifyStart();
  EXPECT_EQ(circle->getCircleAngle(), 0.0f);
  expectNear(emitParticles(circle, 1)[0].position, first[0].position);
  // After 62 steps the angle is still below 2 pi; the 63rd wraps it.
  circle->notifyStart();
  emitParticles(circle, 62);
  EXPECT_NEAR(circle->getCircleAngle(), 6.2f, 1e-4f);
  emitParticles(circle, 1);
  EXPECT_NEAR(circle->getCircleAngle(), 6.3f - 6.2831853f, 1e-4f);
}

// Shortest-arc rotations, opposite directions included.
TEST_F(PUShapeEmittersTest, RotationTo) {
  struct Case {
    Vec3 from, to, fallback, probe, expected;
  };
  // Lengths do not matter: (0, 3, 0) still gives the identity and (0, 0, 2) maps Y to unit Z. For
  // opposites with a zero fallback, X x (0, 1, 0) is Z, and a half turn about Z sends X to -X; for
  // from X, X x X is zero, so Y x X = -Z is used, sending Y to -Y.
  const Case cases[] = {
      {Vec3(0, 1, 0), Vec3(0, 1, 0), Vec3(1, 0, 0), Vec3(1, 0, 0), Vec3(1, 0, 0)},
      {Vec3(0, 1, 0), Vec3(0, 3, 0), Vec3::ZERO, Vec3(0, 0, 1), Vec3(0, 0, 1)},
      {Vec3(0, 1, 0), Vec3(1, 0, 0), Vec3::ZERO, Vec3(0, 1, 0), Vec3(1, 0, 0)},
      {Vec3(0, 1, 0), Vec3(0, 0, 2), Vec3::ZERO, Vec3(0, 1, 0), Vec3(0, 0, 1)},
      // Opposite: pi about the fallback axis...
      {Vec3(0, 1, 0), Vec3(0, -1, 0), Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(0, 0, -1)},
      // ... or about X x from (here Z), or Y x from when that is too short.
      {Vec3(0, 1, 0), Vec3(0, -1, 0), Vec3::ZERO, Vec3(1, 0, 0), Vec3(-1, 0, 0)},
      {Vec3(1, 0, 0), Vec3(-1, 0, 0), Vec3::ZERO, Vec3(0, 1, 0), Vec3(0, -1, 0)},
  };
  for (const Case& c : cases) {
    Quaternion q = PUCircleEmitter::getRotationTo(c.from, c.to, c.fallback);
    Mat4 m;
    // The quaternion is turned into a matrix and applied to the probe, so each case checks where
    // one vector lands.
    Mat4::createRotation(q, &m);
    Vec3 out;
    m.transformVector(c.probe, &out);
    expectNear(out, c.expected);
  }
  // The circle normal (0, -1, 0) is the XZ plane turned by pi about X.
  PUCircleEmitter* circle = PUCircleEmitter::create();
  circle->setNormal(Vec3(0, -1, 0));
  // A half-turn quaternion has w = cos(pi / 2) = 0 and a unit axis in x, y, z, so |x| near 1 means
  // the axis is X.
  EXPECT_NEAR(std::fabs(circle->getOrientation().x), 1.0f, 1e-5f);
}

// With auto direction and spread 0, the circle and the sphere surface send particles straight outward.
TEST_F(PUShapeEmittersTest, AutoDirectionOutward) {
  // The emitters stay at the origin, so a position's normalized vector is its outward direction;
  // angle 0 leaves no deviation from it.
  PUCircleEmitter* circle = PUCircleEmitter::create();
  PUSphereSurfaceEmitter* sphere = PUSphereSurfaceEmitter::create();
  for (PUEmitter* emitter : std::vector<PUEmitter*>{circle, sphere}) {
    emitter->setAutoDirection(true);
    emitter->setDynAngle(shapeFixed(0));
    emitter->setDynVelocity(shapeFixed(1));
    for (const PUParticle3D& p : emitParticles(emitter, 20)) {
      Vec3 outward = p.position.getNormalized();
      expectNear(p.direction, outward);
      EXPECT_EQ(p.originalDirection, p.direction);
    }
  }
}

// Increments start at the line's start, step by |scale| x (min..max) and stop once past the end.
TEST_F(PUShapeEmittersTest, LineIncrements) {
  // Scale (1, 0, 0) has length 1, so each step lies in 10..20; starting at 0 with steps of at
  // least 10, the line reaches 100 within 11 particles, well under the cap of 40. A maximum
  // deviation of 3 bounds each particle's distance from the line.
  PULineEmitter* line = PULineEmitter::create();
  line->setEnd(Vec3(100, 0, 0));
  line->setMinIncrement(10);
  line->setMaxIncrement(20);
  line->setMaxDeviation(3);
  line->notifyRescaled(Vec3(1, 0, 0));
  line->notifyStart();
  std::vector<float> along;
  for (int i = 0; i < 40 && line->calculateRequestedParticles(1.0f) > 0; ++i) {
    PUParticle3D p;
    line->initParticleForEmission(&p);
    along.push_back(p.originalPosition.x);
    EXPECT_LE(std::hypot(p.position.y, p.position.z), 3.0f + 1e-3f);
  }
  ASSERT_GE(along.size(), 5u);
  EXPECT_EQ(along[0], 0.0f);
  for (size_t i = 1; i < along.size(); ++i) {
    EXPECT_GE(along[i] - along[i - 1], 10.0f - 1e-3f);
    EXPECT_LE(along[i] - along[i - 1], 20.0f + 1e-3f);
  }
  EXPECT_GE(along.back(), 100.0f);
  EXPECT_EQ(line->calculateRequestedParticles(1.0f), 0);
  // A restart begins at the start again.
  line->notifyStart();
  EXPECT_GT(line->calculateRequestedParticles(1.0f), 0);

  // A line ending at its start gives finite positions.
  PULineEmitter* empty = PULineEmitter::create();
  empty->setMinIncrement(1);
  empty->setMaxIncrement(2);
  empty->notifyRescaled(Vec3(1, 1, 1));
  for (const PUParticle3D& p : emitParticles(empty, 3)) {
    EXPECT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y) && std::isfinite(p.position.z));
    EXPECT_EQ(p.position, Vec3(0, 0, 0));
  }
}

// Box and sphere points turn with the technique; a line keeps its end in world axes.
TEST_F(PUShapeEmittersTest, FollowTechniqueTurn) {
  // The technique turns 90 about Z, so the box's narrow 10-wide extent shows up along y while x
  // spreads past 5 over the default height of 100.
  PUParticleSystem3D* technique = PUParticleSystem3D::create();
  technique->setRotation3D(Vec3(0, 0, 90));
  KTPUBoxEmitter* box = KTPUBoxEmitter::create();
  box->setWidth(10);
  technique->addEmitter(box);
  float widest = 0.0f;
  for (const PUParticle3D& p : emitParticles(box, 200)) {
    EXPECT_LE(std::fabs(p.position.y), 5.0f + 1e-3f);
    widest = std::fmax(widest, std::fabs(p.position.x));
  }
  EXPECT_GT(widest, 5.0f);

  // The line's points stay on the world X axis despite the turned technique.
  PULineEmitter* line = PULineEmitter::create();
  line->setEnd(Vec3(100, 0, 0));
  technique->addEmitter(line);
  for (const PUParticle3D& p : emitParticles(line, 50)) {
    EXPECT_NEAR(p.position.y, 0.0f, 1e-3f);
    EXPECT_GE(p.position.x, -1e-3f);
  }
}

// A copy keeps the shape's own settings.
TEST_F(PUShapeEmittersTest, ClonesKeepShape) {
  // The copy keeps the width of 4 and the default height of 100, so x stays within half the width.
  KTPUBoxEmitter* box = KTPUBoxEmitter::create();
  box->setWidth(4);
  auto* boxCopy = static_cast<KTPUBoxEmitter*>(box->clone());
  EXPECT_EQ(boxCopy->getWidth(), 4.0f);
  EXPECT_EQ(boxCopy->getHeight(), 100.0f);
  for (const PUParticle3D& p : emitParticles(boxCopy, 50)) EXPECT_LE(std::fabs(p.position.x), 2.0f);

  PUCircleEmitter* circle = PUCircleEmitter::create();
  circle->setNormal(Vec3(1, 0, 0));
  // notifyStart on the copy returns to 1.0, the angle set here, so the copy keeps the start angle
  // as well as the normal and the random flag.
  circle->setCircleAngle(1.0f);
  circle->setRandom(false);
  auto* circleCopy = static_cast<PUCircleEmitter*>(circle->clone());
  EXPECT_EQ(circleCopy->getNormal(), Vec3(1, 0, 0));
  EXPECT_FALSE(circleCopy->isRandom());
  circleCopy->notifyStart();
  EXPECT_EQ(circleCopy->getCircleAngle(), 1.0f);

  PULineEmitter* line = PULineEmitter::create();
  line->setEnd(Vec3(0, 5, 0));
  line->setMaxIncrement(2);
  auto* lineCopy = static_cast<PULineEmitter*>(line->clone());
  EXPECT_EQ(lineCopy->getEnd(), Vec3(0, 5, 0));
  EXPECT_EQ(lineCopy->getMaxIncrement(), 2.0f);

  PUSphereSurfaceEmitter* sphere = PUSphereSurfaceEmitter::create();
  sphere->setRadius(3);
  EXPECT_EQ(static_cast<PUSphereSurfaceEmitter*>(sphere->clone())->getRadius(), 3.0f);
}

}  // namespace
}  // namespace kite
