#include <algorithm>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "../nodes/RenderFixture.h"
#include "particles-3d/PUColliders.h"
#include "particles-3d/PUParticle3D.h"
#include "particles-3d/PUParticleSystem3D.h"
#include "support/TempDir.h"

namespace kite {
namespace {

// A fountain rising from (32, 24), pulled down by a linear force onto a floor plane at y = 16,
// green at birth turning red with age; particles 2 × 2.
const char* const kFountainScript = R"(system fountain
{
    technique jet
    {
        visual_particle_quota 200
        default_particle_width 2
        default_particle_height 2
        renderer Billboard
        {
        }
        emitter Point spout
        {
            position 32 24 0
            direction 0 1 0
            angle 25
            velocity 30
            emission_rate 40
            time_to_live 2.5
        }
        affector LinearForce pull
        {
            force_vector 0 -60 0
        }
        affector PlaneCollider floor
        {
            position 0 16 0
            normal 0 1 0
            bouncyness 0.5
        }
        affector Colour age
        {
            time_colour 0 0 1 0 1
            time_colour 1 1 0 0 1
        }
    }
}
)";

class PUFountainFrameTest : public test::FrameTest {
 protected:
  void TearDown() override {
    if (Director::hasInstance()) Director::getInstance()->setProjection(Director::Projection::DEFAULT);
    test::FrameTest::TearDown();
  }
  test::TempDir dir;
};

// Two seconds in fixed steps, then one frame read back: the fountain shows above the floor and
// nothing lies more than one particle size below it.
TEST_F(PUFountainFrameTest, BouncesOffTheFloor) {
  std::srand(3);
  PUParticleSystem3D* system = PUParticleSystem3D::create(dir.write("fx/scripts/fountain.pu", kFountainScript));
  ASSERT_NE(system, nullptr);
  ASSERT_EQ(system->getChildrenCount(), 1);
  auto* jet = static_cast<PUParticleSystem3D*>(system->getChildren().at(0));
  ASSERT_NE(dynamic_cast<PUPlaneCollider*>(jet->getAffector("floor")), nullptr);
  system->startParticleSystem();
  for (int i = 0; i < 60; ++i) jet->update(1 / 30.0f);
  // The frame only draws what the steps left.
  system->unscheduleUpdate();
  jet->unscheduleUpdate();
  ASSERT_GT(jet->getAliveParticleCount(), 40);
  float lowest = 64.0f;
  for (Particle3D* p : jet->getParticlePool().getActiveDataList()) lowest = std::min(lowest, p->position.y);
  EXPECT_GE(lowest, 16.0f - 2.0f);

  // Seen straight on, so that a particle's depth does not move it on the frame.
  Director::getInstance()->setProjection(Director::Projection::_2D);
  drawFrame(system);
  int below = 0;
  for (int y = 0; y < 16 - 2; ++y)
    for (int x = 0; x < 64; ++x) below += !pixelIs(x, y, test::kBlack);
  EXPECT_EQ(below, 0) << "pixels lit more than one particle size below the floor";
  // The oldest particles rest on the floor, red with age; the young ones leave the spout green.
  int floorRed = 0, spoutGreen = 0;
  for (int x = 0; x < 64; ++x) {
    for (int y = 15; y < 19; ++y) {
      const test::Pixel floor = target->pixel(x, y);
      floorRed += floor[0] > 100 && floor[0] > floor[1];
    }
  }
  for (int x = 28; x < 37; ++x) {
    for (int y = 24; y < 30; ++y) {
      const test::Pixel spout = target->pixel(x, y);
      spoutGreen += spout[1] > 100 && spout[1] > spout[0];
    }
  }
  EXPECT_GT(floorRed, 0) << "no aged particle on the floor";
  EXPECT_GT(spoutGreen, 0) << "no young particle at the spout";
}

}  // namespace
}  // namespace kite
