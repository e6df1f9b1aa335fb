/*
 * Loads a particle system from kEmitterScript with PUParticleSystem3D::create and checks how
 * emitter blocks turn into emitters. It covers the base properties all types share, a type's own
 * properties, and blocks that make no emitter at all. The fixture keeps the system alive with
 * retain and drops it in TearDown before clearing the pool.
 */
#include <string>

#include <gtest/gtest.h>

#include "particles-3d/PUEmitter.h"
#include "particles-3d/PUParticle3D.h"
#include "particles-3d/PUParticleSystem3D.h"
#include "particles-3d/PUShapeEmitters.h"
#include "support/ClearPool.h"
#include "support/TempDir.h"

namespace kite {
namespace {

// "rated" combines a three-value colour, a malformed velocity, an emits target and a nested
// camera_dependency block. "ringed" uses a dyn_random rate, starts disabled, and sets both "angle"
// and "circle_em_angle". The Line emitter has no name, and the last two blocks have no type or a
// lower-case one.
const char* const kEmitterScript = R"(system emitters
{
    technique t
    {
        emitter Box rated
        {
            emission_rate 25
            colour 1 0 0
            box_width 10
            velocity abc
            start_texture_coords 3
            end_texture_coords_range 3
            emits emitter_particle ringed
            camera_dependency
            {
                distance_threshold 5
            }
        }
        emitter Circle ringed
        {
            emission_rate dyn_random
            {
                min 30
                max 40
            }
            colour 1 0 0 1
            enabled false
            angle 0
            circle_em_angle 0.5
            emits emitter_particle
        }
        emitter Line
        {
            emits somewhere else
            max_increment 4
        }
        emitter
        {
            emission_rate 99
        }
        emitter box lowercase
        {
        }
    }
}
)";

class PUEmitterTranslatorTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The release balances the retain taken after create; it comes before clearPool so the pool is
    // emptied last.
    if (fx) fx->release();
    test::clearPool();
  }
  PUParticleSystem3D* fx = nullptr;
};

// An emitter block's base properties, its type's properties and the blocks that make nothing.
TEST_F(PUEmitterTranslatorTest, BuildsEmitters) {
  test::TempDir dir;
  fx = PUParticleSystem3D::create(dir.write("fx/scripts/emitters.pu", kEmitterScript));
  ASSERT_NE(fx, nullptr);
  fx->retain();
  ASSERT_EQ(fx->getChildrenCount(), 1);
  auto* technique = static_cast<PUParticleSystem3D*>(fx->getChildren().at(0));
  // No type word and a type outside the table make nothing.
  ASSERT_EQ(technique->getEmitters().size(), 3u);

  auto* box = dynamic_cast<KTPUBoxEmitter*>(technique->getEmitter("rated"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->getEmitterType(), "Box");
  // A rate of 25 over one second requests 25 particles.
  EXPECT_EQ(box->calculateRequestedParticles(1.0f), 25);
  EXPECT_EQ(box->getWidth(), 10.0f);
  EXPECT_EQ(box->getEmitsType(), PUParticle3D::EMITTER);
  EXPECT_EQ(box->getEmitsName(), "ringed");
  PUParticle3D p;
  box->initParticleForEmission(&p);
  // Three colour numbers set nothing; a malformed velocity keeps the default speed.
  EXPECT_EQ(p.color, Vec4(1, 1, 1, 1));
  EXPECT_NEAR(p.direction.length(), 100.0f, 1e-3f);
  // Start and end cells are both 3, so every particle gets cell 3.
  EXPECT_EQ(p.textureCoordsCurrent, 3);

  auto* circle = dynamic_cast<PUCircleEmitter*>(technique->getEmitter("ringed"));
  ASSERT_NE(circle, nullptr);
  // The plain "angle" is the spread; only the prefixed form reaches the circle.
  EXPECT_EQ(circle->getCircleAngle(), 0.5f);
  EXPECT_EQ(circle->getEmitsType(), PUParticle3D::VISUAL);
  // "emits emitter_particle" with no name leaves the VISUAL kind and an empty name.
  EXPECT_EQ(circle->getEmitsName(), "");
  EXPECT_FALSE(circle->isEnabled());
  circle->setEnabled(true);
  circle->PUEmitter::notifyStart();
  // The base notifyStart restores the scripted "enabled false", undoing setEnabled(true).
  EXPECT_FALSE(circle->isEnabled());
  circle->setEnabled(true);
  const int count = circle->calculateRequestedParticles(1.0f);
  EXPECT_GE(count, 30);
  // The dyn_random rate over one second gives a count between min 30 and max 40.
  EXPECT_LE(count, 40);
  circle->initParticleForEmission(&p);
  EXPECT_EQ(p.color, Vec4(1, 0, 0, 1));
  // A spread of 0 leaves the direction on +y.
  EXPECT_EQ(p.originalDirection.getNormalized(), Vec3(0, 1, 0));

  // The unnamed emitter is reached by its index, 2, since it has no name to look up.
  auto* line = dynamic_cast<PULineEmitter*>(technique->getEmitters().at(2));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->getName(), "");
  EXPECT_EQ(line->getEmitsType(), PUParticle3D::VISUAL);
  // An unknown kind word ("somewhere") leaves VISUAL, but the next word is still taken as the
  // name.
  EXPECT_EQ(line->getEmitsName(), "else");
  EXPECT_EQ(line->getMaxIncrement(), 4.0f);
}

}  // namespace
}  // namespace kite
