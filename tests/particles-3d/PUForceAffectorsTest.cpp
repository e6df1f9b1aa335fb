#include <cmath>

#include <gtest/gtest.h>

#include "AffectorFixture.h"
#include "particles-3d/PUForceAffectors.h"
#include "particles-3d/PUParticle3D.h"
#include "particles-3d/PUParticleSystem3D.h"
#include "support/TestMath.h"

namespace kite {
namespace {

class PUForceAffectorsTest : public test::AffectorTest {};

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
    test::affectorStep(force, &p, c.dt);
    test::expectVec(p.direction, c.want);
  }
}

// The first update starts from 361 radians and wraps; the setters' rules on the frequency.
TEST_F(PUForceAffectorsTest, SineForce) {
  PUSineForceAffector* sine = PUSineForceAffector::create();
  sine->setForceVector(Vec3(0, 10, 0));
  PUParticle3D p;
  test::affectorStep(sine, &p, 0.1f);
  test::expectVec(p.direction, Vec3(0, 10 * 0.1f * static_cast<float>(std::sin(361.1)), 0));
  EXPECT_FLOAT_EQ(sine->getAngle(), 0.0f);
  test::affectorStep(sine, &p, 0.1f);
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
    test::affectorStep(gravity, &p, 0.5f);
    test::expectVec(p.direction, c.want);
    technique->removeAllAffector();
  }
  PUGravityAffector* alone = PUGravityAffector::create();
  PUParticle3D p;
  p.position = Vec3(1, 0, 0);
  test::affectorStep(alone, &p, 0.5f);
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
    test::affectorStep(jet, &p, 0.5f);
    test::expectVec(p.direction, c.want);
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
  test::expectVec(moving.position, Vec3(0, 0, -1));
  test::expectVec(moving.direction, Vec3(1, 0, 0));
  EXPECT_NEAR(std::fabs(moving.orientation.y), std::sin(quarter / 2), 1e-5f);
  EXPECT_EQ(frozen.position, Vec3(1, 0, 0));
  EXPECT_EQ(frozen.direction, Vec3(0, 0, 1));

  PUVortexAffector* alone = PUVortexAffector::create();
  PUParticle3D p;
  p.position = Vec3(1, 0, 0);
  test::affectorStep(alone, &p, quarter);
  EXPECT_EQ(p.position, Vec3(1, 0, 0));
}

}  // namespace
}  // namespace kite
