#include <cmath>

#include <gtest/gtest.h>

#include "../nodes/NodeFixture.h"
#include "particles-3d/PUForceAffectors.h"
#include "particles-3d/PUParticle3D.h"
#include "particles-3d/PUParticleSystem3D.h"
#include "support/ClearPool.h"

namespace kite {
namespace {

void forceExpectNear(const Vec3& got, const Vec3& want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
}

class PUForceAffectorsTest : public test::NodeTest {
 protected:
  void SetUp() override {
    test::NodeTest::SetUp();
    technique = PUParticleSystem3D::create();
    technique->retain();
  }
  void TearDown() override {
    technique->release();
    test::clearPool();
    test::NodeTest::TearDown();
  }
  // One update of affector on particle: the pre-update, then the per-particle step.
  static void step(PUAffector* affector, PUParticle3D* particle, float dt) {
    affector->preUpdateAffector(dt);
    affector->process(particle, dt, false);
  }
  PUParticleSystem3D* technique = nullptr;
};

// Add scales the force by the step and the factor; average halves towards the bare force.
TEST_F(PUForceAffectorsTest, LinearForce) {
  const struct {
    PUBaseForceAffector::ForceApplication application;
    PUAffector::AffectSpecialisation special;
    float dt;
    Vec3 start;
    Vec3 want;
  } cases[] = {
      {PUBaseForceAffector::FA_AVERAGE, PUAffector::AFSP_DEFAULT, 0.1f, Vec3(0, 0, 0), Vec3(0, 5, 0)},
      {PUBaseForceAffector::FA_AVERAGE, PUAffector::AFSP_TTL_DECREASE, 2.0f, Vec3(0, 0, 0), Vec3(0, 5, 0)},
      {PUBaseForceAffector::FA_ADD, PUAffector::AFSP_DEFAULT, 0.5f, Vec3(1, 0, 0), Vec3(1, 5, 0)},
      {PUBaseForceAffector::FA_ADD, PUAffector::AFSP_TTL_DECREASE, 0.5f, Vec3(1, 0, 0), Vec3(1, 2.5f, 0)},
  };
  for (const auto& c : cases) {
    PULinearForceAffector* force = PULinearForceAffector::create();
    force->setForceVector(Vec3(0, 10, 0));
    force->setForceApplication(c.application);
    force->setAffectSpecialisation(c.special);
    PUParticle3D p;
    p.timeFraction = 0.5f;
    p.direction = c.start;
    step(force, &p, c.dt);
    forceExpectNear(p.direction, c.want);
  }
}

// The first update starts from 361 radians and wraps; the setters' rules on the frequency.
TEST_F(PUForceAffectorsTest, SineForce) {
  PUSineForceAffector* sine = PUSineForceAffector::create();
  sine->setForceVector(Vec3(0, 10, 0));
  PUParticle3D p;
  step(sine, &p, 0.1f);
  forceExpectNear(p.direction, Vec3(0, 10 * 0.1f * static_cast<float>(std::sin(361.1)), 0));
  EXPECT_FLOAT_EQ(sine->getAngle(), 0.0f);
  step(sine, &p, 0.1f);
  EXPECT_FLOAT_EQ(sine->getAngle(), 0.1f);
  EXPECT_FLOAT_EQ(sine->getFrequency(), 1.0f);

  const struct {
    float min, max;
    bool minFirst;
    float frequency;
  } setters[] = {
      {5, 3, true, 3},   // the maximum always sets the frequency
      {5, 1, false, 5},  // a minimum above the maximum raises it
      {0.5f, 1, false, 1},
  };
  for (const auto& c : setters) {
    PUSineForceAffector* s = PUSineForceAffector::create();
    if (c.minFirst) {
      s->setFrequencyMin(c.min);
      s->setFrequencyMax(c.max);
    } else {
      s->setFrequencyMax(c.max);
      s->setFrequencyMin(c.min);
    }
    EXPECT_FLOAT_EQ(s->getFrequency(), c.frequency);
  }
}

// The pull is m × v × dt / r along the unit direction; nothing at the affector's own position
// or without a system.
TEST_F(PUForceAffectorsTest, Gravity) {
  const struct {
    Vec3 position;
    float mass;
    float scaleVelocity;
    Vec3 want;
  } cases[] = {
      {Vec3(2, 0, 0), 1, 1, Vec3(-0.5f * 0.5f, 0, 0)},
      {Vec3(0, -4, 0), 3, 2, Vec3(0, 3 * 2 * 0.5f / 4, 0)},
      {Vec3(0, 0, 0), 1, 1, Vec3(0, 0, 0)},
  };
  for (const auto& c : cases) {
    PUGravityAffector* gravity = PUGravityAffector::create();
    technique->addAffector(gravity);
    technique->setParticleSystemScaleVelocity(c.scaleVelocity);
    PUParticle3D p;
    p.position = c.position;
    p.mass = c.mass;
    step(gravity, &p, 0.5f);
    forceExpectNear(p.direction, c.want);
    technique->removeAllAffector();
  }
  PUGravityAffector* alone = PUGravityAffector::create();
  PUParticle3D p;
  p.position = Vec3(1, 0, 0);
  step(alone, &p, 0.5f);
  EXPECT_EQ(p.direction, Vec3::ZERO);
}

// Speed × (1 + dt) on the own heading; a particle at rest takes its original direction.
TEST_F(PUForceAffectorsTest, Jet) {
  const struct {
    Vec3 direction;
    Vec3 original;
    Vec3 want;
  } cases[] = {
      {Vec3(3, 0, 0), Vec3(0, 9, 0), Vec3(4.5f, 0, 0)},
      {Vec3(0, 0, 0), Vec3(0, 2, 0), Vec3(0, 1, 0)},
  };
  for (const auto& c : cases) {
    PUJetAffector* jet = PUJetAffector::create();
    PUParticle3D p;
    p.direction = c.direction;
    p.originalDirection = c.original;
    step(jet, &p, 0.5f);
    forceExpectNear(p.direction, c.want);
  }
}

// A quarter turn about +y moves +x to −z and turns direction and orientation; frozen
// particles and a vortex without a system stay.
TEST_F(PUForceAffectorsTest, Vortex) {
  const float quarter = 1.5707963f;
  PUVortexAffector* vortex = PUVortexAffector::create();
  vortex->setRotationVector(Vec3(0, 2, 0));
  technique->addAffector(vortex);
  PUParticle3D moving;
  moving.position = Vec3(1, 0, 0);
  moving.direction = Vec3(0, 0, 1);
  PUParticle3D frozen = moving;
  frozen.frozen = true;
  vortex->preUpdateAffector(quarter);
  vortex->process(&moving, quarter, false);
  vortex->process(&frozen, quarter, false);
  forceExpectNear(moving.position, Vec3(0, 0, -1));
  forceExpectNear(moving.direction, Vec3(1, 0, 0));
  EXPECT_NEAR(std::fabs(moving.orientation.y), std::sin(quarter / 2), 1e-5f);
  EXPECT_EQ(frozen.position, Vec3(1, 0, 0));
  EXPECT_EQ(frozen.direction, Vec3(0, 0, 1));

  PUVortexAffector* alone = PUVortexAffector::create();
  PUParticle3D p;
  p.position = Vec3(1, 0, 0);
  step(alone, &p, quarter);
  EXPECT_EQ(p.position, Vec3(1, 0, 0));
}

}  // namespace
}  // namespace kite
