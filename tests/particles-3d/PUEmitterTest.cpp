#include <cmath>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "particles-3d/PUDynamicAttribute.h"
#include "particles-3d/PUEmitter.h"
#include "particles-3d/PUParticle3D.h"
#include "support/ClearPool.h"

namespace kite {
namespace {

// The base emitter alone: particles at its position.
class BaseEmitter : public PUEmitter {
 public:
  PUEmitter* clone() override {
    auto* copy = new BaseEmitter();
    copy->autorelease();
    copyAttributesTo(copy);
    return copy;
  }
};

PUDynamicAttribute* fixedValue(float value) {
  auto* dyn = new PUDynamicAttributeFixed();
  dyn->setValue(value);
  return dyn;
}

std::vector<int> counts(PUEmitter& emitter, float step, int n) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(emitter.calculateRequestedParticles(step));
  return out;
}

// Rate, force emission and the duration / repeat-delay cycle.
TEST(PUEmitterTest, RequestedCounts) {
  BaseEmitter rate;
  EXPECT_EQ(counts(rate, 0.05f, 6), (std::vector<int>{0, 1, 0, 1, 0, 1}));

  BaseEmitter force;
  force.setDynEmissionRate(fixedValue(25.9f));
  force.setForceEmission(true);
  EXPECT_EQ(counts(force, 0.1f, 3), (std::vector<int>{25, 0, 0}));
  force.notifyStart();
  EXPECT_EQ(counts(force, 0.1f, 2), (std::vector<int>{25, 0}));

  BaseEmitter cycle;
  cycle.setDynDuration(fixedValue(2.0f));
  cycle.setDynRepeatDelay(fixedValue(1.0f));
  EXPECT_EQ(counts(cycle, 0.5f, 8), (std::vector<int>{5, 5, 5, 5, 0, 0, 5, 5}));
  EXPECT_FALSE(cycle.isEmitterDone());

  // Rates no count can hold emit nothing or the most a count holds.
  BaseEmitter odd;
  odd.setDynEmissionRate(fixedValue(-5.0f));
  EXPECT_EQ(counts(odd, 1.0f, 1), (std::vector<int>{0}));
  odd.setDynEmissionRate(fixedValue(1e9f));
  EXPECT_EQ(counts(odd, 1.0f, 1), (std::vector<int>{65535}));
}

// A new emitter's particle: up within 20 degrees, speed 100, 3 s, white, mass 1, at its position.
TEST(PUEmitterTest, DefaultParticle) {
  BaseEmitter emitter;
  emitter.setLocalPosition(Vec3(1, 2, 3));
  for (int i = 0; i < 50; ++i) {
    PUParticle3D p;
    emitter.initParticleForEmission(&p);
    EXPECT_EQ(p.parentEmitter, &emitter);
    EXPECT_EQ(p.position, Vec3(1, 2, 3));
    EXPECT_NEAR(p.direction.length(), 100.0f, 1e-3f);
    EXPECT_FLOAT_EQ(p.originalVelocity, 100.0f);
    float cosine = p.direction.y / p.direction.length();
    EXPECT_GE(cosine, std::cos(20.0f * 0.017453292f) - 1e-5f);
    EXPECT_FLOAT_EQ(p.timeToLive, 3.0f);
    EXPECT_FLOAT_EQ(p.totalTimeToLive, 3.0f);
    EXPECT_FLOAT_EQ(p.mass, 1.0f);
    EXPECT_EQ(p.color, Vec4(1, 1, 1, 1));
  }
  // A fixed angle of 0 gives exactly the direction.
  emitter.setDynAngle(fixedValue(0.0f));
  emitter.setParticleDirection(Vec3(0, 0, 2));
  PUParticle3D p;
  emitter.initParticleForEmission(&p);
  EXPECT_EQ(p.direction, Vec3(0, 0, 100));
}

// Colour components are drawn one by one inside their range; texture cells cover the range, ends included.
TEST(PUEmitterTest, Ranges) {
  BaseEmitter emitter;
  emitter.setParticleColorRangeStart(Vec4(1, 0, 0, 1));
  emitter.setParticleColorRangeEnd(Vec4(0, 0, 1, 1));
  emitter.setParticleTextureCoordsRangeStart(2);
  emitter.setParticleTextureCoordsRangeEnd(5);
  std::set<int> cells;
  bool redVaries = false;
  for (int i = 0; i < 400; ++i) {
    PUParticle3D p;
    emitter.initParticleForEmission(&p);
    EXPECT_GE(p.color.x, 0.0f);
    EXPECT_LE(p.color.x, 1.0f);
    EXPECT_EQ(p.color.y, 0.0f);
    EXPECT_GE(p.color.z, 0.0f);
    EXPECT_LE(p.color.z, 1.0f);
    EXPECT_EQ(p.color.w, 1.0f);
    EXPECT_EQ(p.originalColor, p.color);
    if (std::fabs(p.color.x - p.color.z) > 0.01f) redVaries = true;
    cells.insert(p.textureCoordsCurrent);
  }
  EXPECT_TRUE(redVaries);
  EXPECT_EQ(cells, (std::set<int>{2, 3, 4, 5}));
}

// Own dimensions from the flags set, scaled per axis; an axis whose flag is off is passed as 0,
// which leaves the record's size on that axis.
TEST(PUEmitterTest, DimensionFlags) {
  struct Case {
    const char* what;
    void (PUEmitter::*set)(PUDynamicAttribute*);
    Vec3 want;
  } cases[] = {
      {"all", &PUEmitter::setDynParticleAllDimensions, Vec3(4, 8, 12)},
      {"width", &PUEmitter::setDynParticleWidth, Vec3(4, 1, 1)},
      {"height", &PUEmitter::setDynParticleHeight, Vec3(1, 8, 1)},
      {"depth", &PUEmitter::setDynParticleDepth, Vec3(1, 1, 12)},
  };
  for (const Case& c : cases) {
    BaseEmitter emitter;
    emitter.notifyRescaled(Vec3(1, 2, 3));
    (emitter.*c.set)(fixedValue(4.0f));
    PUParticle3D p;
    emitter.initParticleForEmission(&p);
    EXPECT_TRUE(p.ownDimensions) << c.what;
    EXPECT_EQ(Vec3(p.width, p.height, p.depth), c.want) << c.what;
  }
  // Without flags the record keeps the technique's sizes and no own dimensions.
  BaseEmitter plain;
  PUParticle3D p;
  plain.initParticleForEmission(&p);
  EXPECT_FALSE(p.ownDimensions);
}

// A copy has its own attributes and the same settings.
TEST(PUEmitterTest, Copy) {
  BaseEmitter emitter;
  emitter.setName("e");
  emitter.setDynEmissionRate(fixedValue(20.0f));
  emitter.setForceEmission(true);
  PUEmitter* copy = emitter.clone();
  EXPECT_EQ(copy->getName(), "e");
  EXPECT_EQ(copy->calculateRequestedParticles(0.1f), 20);
  EXPECT_EQ(emitter.calculateRequestedParticles(0.1f), 20);
  test::clearPool();
}

}  // namespace
}  // namespace kite
