#include <string>

#include <gtest/gtest.h>

#include "nodes/RenderFixture.h"
#include "particles-3d/PUParticleSystem3D.h"
#include "support/ClearPool.h"
#include "support/TempDir.h"

namespace kite {
namespace {

// Two red rockets rise from (16, 8) and (48, 8); where each ends, an expiry observer places a green
// burst of another technique.
const char* const kFireworksScript = R"(system fireworks
{
    technique rockets
    {
        visual_particle_quota 4
        default_particle_width 4
        default_particle_height 4
        renderer Billboard
        {
        }
        emitter Position launcher
        {
            emission_rate 100
            random_position false
            add_position 16 8 0
            add_position 48 8 0
            direction 0 1 0
            angle 0
            velocity 100
            time_to_live 0.35
            colour 1 0 0 1
        }
        observer OnExpire
        {
            handler DoPlacementParticle
            {
                force_emitter burst
                number_of_particles 8
            }
        }
    }
    technique bursts
    {
        visual_particle_quota 64
        default_particle_width 10
        default_particle_height 10
        renderer Billboard
        {
        }
        emitter Point burst
        {
            emission_rate 0
            velocity 0
            time_to_live 10
            colour 0 1 0 1
        }
    }
}
)";

using PUFireworksFrameTest = test::FrameTest;

// Stepped by hand at 0.1 s: the rockets (the second one 5 units higher, from its emission time
// step) end at y 28 and 33 in the fourth update; the frame shows the bursts there and no rocket.
TEST_F(PUFireworksFrameTest, BurstsWhereRocketsEnded) {
  test::TempDir dir;
  PUParticleSystem3D* fx = PUParticleSystem3D::create(dir.write("fx/scripts/fireworks.pu", kFireworksScript));
  ASSERT_NE(fx, nullptr);
  fx->startParticleSystem();
  for (Node* child : fx->getChildren()) child->unscheduleUpdate();
  auto* rockets = static_cast<PUParticleSystem3D*>(fx->getChildByName("rockets"));
  auto* bursts = static_cast<PUParticleSystem3D*>(fx->getChildByName("bursts"));
  for (int frame = 0; frame < 4; ++frame) {
    rockets->update(0.1f);
    bursts->update(0.1f);
  }
  EXPECT_EQ(rockets->getAliveParticleCount(), 0);
  EXPECT_EQ(bursts->getAliveParticleCount(), 16);
  drawFrame(fx);
  expectPixels({
      {16, 28, test::kGreen, "the left burst, where the left rocket ended"},
      {48, 33, test::kGreen, "the right burst, 5 units higher"},
      {16, 8, test::kBlack, "the launch place: the rockets are gone"},
      {16, 18, test::kBlack, "the left rocket's path"},
      {32, 30, test::kBlack, "between the bursts"},
      {48, 45, test::kBlack, "above the right burst"},
  });
}

}  // namespace
}  // namespace kite
