/*
 * Tests the force-field affector and the 3D noise it samples. The fixture adds each field to the
 * shared technique and pushes a particle at rest for one 0.01 s step, so results read as the
 * direction the field added. The noise test checks the permutation table and fixed sample values.
 * The field tests call prepare() before pushing a particle. They also cover when movement counts
 * as set, how preUpdateAffector shifts the field's base position, which sizes and octave counts
 * are refused with a log line, and how script keywords reach the getters.
 */
#include <cmath>
#include <limits>
#include <set>

#include <gtest/gtest.h>

#include "AffectorFixture.h"
#include "particles-3d/PUForceFieldAffector.h"
#include "particles-3d/PUParticle3D.h"
#include "particles-3d/PUParticleSystem3D.h"
#include "support/ClearPool.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kite {
namespace {

class PUForceFieldAffectorTest : public test::AffectorTest {
 protected:
  // Adding the field to the fixture's technique first means prepare() and later steps run with a
  // technique attached.
  PUForceFieldAffector* makeField() {
    PUForceFieldAffector* field = PUForceFieldAffector::create();
    technique->addAffector(field);
    return field;
  }
  // The direction of a particle at rest at position after one prepared update of 0.01 s.
  static Vec3 pushed(PUForceFieldAffector* field, const Vec3& position) {
    // A default particle starts with zero direction, so the returned direction holds only what the
    // field added in this step.
    PUParticle3D p;
    p.position = position;
    test::affectorStep(field, &p, 0.01f);
    return p.direction;
  }
};

// The table's ends, a full permutation, and values of the published formulas worked out separately.
TEST(PUNoise3DTest, ReferenceValues) {
  PUNoise3D noise;
  noise.initialise(1);
  const int head[] = {151, 160, 137, 91};
  const int tail[] = {215, 61, 156, 180};
  // A set size of 256 proves the first 256 entries are all distinct, and the loop also checks that
  // entry i + 256 repeats entry i.
  std::set<int> seen;
  for (int i = 0; i < 256; ++i) {
    seen.insert(noise.permutation(i));
    EXPECT_EQ(noise.permutation(i), noise.permutation(i + 256));
  }
  EXPECT_EQ(seen.size(), 256u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(noise.permutation(i), head[i]);
    EXPECT_EQ(noise.permutation(252 + i), tail[i]);
  }
  // Where the two columns agree, the second octave adds nothing at that point; at the whole-number
  // point (2, 3, 4) both are exactly 0.
  const struct {
    double x, y, z;
    double one;  // one octave
    double two;  // two octaves, persistence 3
  } cases[] = {
      {0.5, 0.5, 0.5, 0.25, 0.25},
      {1.25, -0.75, 3.5, 0.2754240036010742, 0.2754240036010742},
      {10.3, 20.7, -5.1, 0.5374688523487492, 0.6439433796356231},
      {2.0, 3.0, 4.0, 0.0, 0.0},
  };
  PUNoise3D fractal;
  fractal.initialise(2, 1.0, 1.0, 3.0);
  for (const auto& c : cases) {
    EXPECT_NEAR(noise.genNoise(c.x, c.y, c.z), c.one, 1e-12);
    EXPECT_NEAR(fractal.noise(c.x, c.y, c.z), c.two, 1e-12);
  }
  // Zero octaves make noise() return exactly 0 at any point, unlike genNoise, which always samples
  // one octave.
  PUNoise3D silent;
  silent.initialise(0);
  EXPECT_EQ(silent.noise(10.3, 20.7, -5.1), 0.0);
}

// At the derived position the particle maps to the cube's centre and is pushed by the
// differences at ±1; outside the box nothing.
TEST_F(PUForceFieldAffectorTest, FieldAroundDerivedPosition) {
  PUForceFieldAffector* field = makeField();
  // After prepare() the local position (10, 0, 0) is the field's centre, so a particle placed
  // there maps to the cube's middle, (0.5, 0.5, 0.5).
  field->setLocalPosition(Vec3(10, 0, 0));
  field->prepare();
  const Vec3 centre = pushed(field, Vec3(10, 0, 0));
  EXPECT_EQ(field->getForceField().getForceFieldCalculationFactory()->getMappedPosition(), Vec3(0.5f, 0.5f, 0.5f));
  EXPECT_NEAR(centre.x, -0.25f * 4, 1e-5f);
  EXPECT_NEAR(centre.y, 0.125f * 4, 1e-5f);
  EXPECT_NEAR(centre.z, 0.0f, 1e-5f);
  // With the default world size of 500, the box spans 250 on each side of (10, 0, 0): x 261 and y
  // −251 lie outside, and z 250.5 lies just past the edge.
  for (const Vec3& outside : {Vec3(261, 0, 0), Vec3(10, -251, 0), Vec3(10, 0, 250.5f)})
    EXPECT_EQ(pushed(field, outside), Vec3::ZERO);

  field->setIgnoreNegativeX(true);
  field->setIgnoreNegativeY(true);
  field->setIgnoreNegativeZ(true);
  EXPECT_EQ(pushed(field, Vec3(10, 0, 0)), Vec3::ZERO);

  // Zero octaves give zero noise, so even a point inside the box gets no push.
  PUForceFieldAffector* silent = makeField();
  silent->setOctaves(0);
  silent->prepare();
  EXPECT_EQ(pushed(silent, Vec3::ZERO), Vec3::ZERO);
}

// Which call decides the swing, and a step longer than the period leaves the box still.
TEST_F(PUForceFieldAffectorTest, Movement) {
  PUForceFieldAffector* field = makeField();
  // isMovementSet needs both a non-zero movement and a non-zero frequency, whichever of the two
  // was set last.
  field->setMovement(Vec3(1, 0, 0));
  EXPECT_TRUE(field->isMovementSet());
  field->setMovementFrequency(0);
  EXPECT_FALSE(field->isMovementSet());
  field->setMovementFrequency(2);
  EXPECT_TRUE(field->isMovementSet());
  field->setMovement(Vec3::ZERO);
  EXPECT_FALSE(field->isMovementSet());

  field->setMovement(Vec3(100, 0, 0));
  field->prepare();
  const Vec3 base = field->getForceField().getForceFieldPositionBase();
  // The base is the field's position minus half the default 500 world size on each axis: 0 − 250 =
  // −250.
  EXPECT_EQ(base, Vec3(-250, -250, -250));
  // The 3 s step is longer than the period, so the base stays put; the 0.5 s step then shifts x by
  // the full 100.
  field->preUpdateAffector(3.0f);
  EXPECT_EQ(field->getForceField().getForceFieldPositionBase(), base);
  field->preUpdateAffector(0.5f);
  EXPECT_NEAR(field->getForceField().getForceFieldPositionBase().x, -250 + 100, 1e-3f);

  // A period of 0 set after the movement, in a 0 s frame, does not swing.
  field->setMovementFrequency(0);
  field->setMovement(Vec3(100, 0, 0));
  field->preUpdateAffector(0.0f);
  // The base stays at −150, where the 0.5 s step left it.
  EXPECT_NEAR(field->getForceField().getForceFieldPositionBase().x, -150, 1e-3f);
}

// Sizes and octave counts a script can give that the noise cannot take.
TEST_F(PUForceFieldAffectorTest, RefusesUnusableValues) {
  test::LogCapture log;
  PUForceFieldAffector* field = makeField();
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each refused size leaves the default 500 cube and logs one line. The octave count of 1000 is
  // cut to 16 and logs the fourth line.
  for (const Vec3& size : {Vec3(0, 1, 1), Vec3(1, inf, 1), Vec3(1, 1, nan)}) {
    field->setWorldSize(size);
    EXPECT_EQ(field->getWorldSize(), Vec3(500, 500, 500));
  }
  field->setOctaves(1000);
  EXPECT_EQ(field->getOctaves(), 16);
  EXPECT_EQ(log.lines().size(), 4u);
  field->prepare();
  // A NaN position gives no push. A point near the centre still gives finite components with the
  // maximum of 16 octaves.
  EXPECT_EQ(pushed(field, Vec3(nan, 0, 0)), Vec3::ZERO);
  const Vec3 pushedCentre = pushed(field, Vec3(0.1f, 0.2f, 0.3f));
  EXPECT_TRUE(std::isfinite(pushedCentre.x) && std::isfinite(pushedCentre.y) && std::isfinite(pushedCentre.z));
}

// The test expects the octaves value 65539 to read back as 3, and the kept section's zero world
// size to be refused, leaving 500.
const char* const kFieldScript = R"(system fields
{
    technique t
    {
        affector ForceField matrix
        {
            forcefield_type matrix
            delta 0.5
            force 10
            octaves 65539
            frequency 2
            amplitude 3
            persistence 0.5
            forcefield_size 8
            worldsize 10 20 30
            ignore_negative_z true
            movement 0 1 0
            movement_frequency 4
        }
        affector ForceField kept
        {
            forcefield_type grid
            worldsize 0 1 1
        }
    }
}
)";

// The keywords store their values; a matrix field has no calculation until the type is changed.
TEST_F(PUForceFieldAffectorTest, ScriptAndMatrixType) {
  test::TempDir dir;
  PUParticleSystem3D* fx = PUParticleSystem3D::create(dir.write("fx/scripts/fields.pu", kFieldScript));
  ASSERT_NE(fx, nullptr);
  auto* t = static_cast<PUParticleSystem3D*>(fx->getChildren().at(0));
  auto* field = dynamic_cast<PUForceFieldAffector*>(t->getAffector("matrix"));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->getForceFieldType(), PUForceField::FF_MATRIX_CALC);
  EXPECT_FLOAT_EQ(field->getDelta(), 0.5f);
  EXPECT_FLOAT_EQ(field->getScaleForce(), 10.0f);
  EXPECT_EQ(field->getOctaves(), 3);
  EXPECT_DOUBLE_EQ(field->getFrequency(), 2.0);
  EXPECT_DOUBLE_EQ(field->getAmplitude(), 3.0);
  EXPECT_DOUBLE_EQ(field->getPersistence(), 0.5);
  EXPECT_EQ(field->getForceFieldSize(), 8u);
  EXPECT_EQ(field->getWorldSize(), Vec3(10, 20, 30));
  EXPECT_TRUE(field->getIgnoreNegativeZ());
  EXPECT_EQ(field->getMovement(), Vec3(0, 1, 0));
  EXPECT_TRUE(field->isMovementSet());
  // Nothing was built while reading.
  EXPECT_EQ(field->getForceField().getForceFieldCalculationFactory(), nullptr);

  // With the matrix type, prepare() builds no calculation and process() leaves the direction at
  // zero. Switching to the realtime type and preparing again builds one.
  field->prepare();
  EXPECT_EQ(field->getForceField().getForceFieldCalculationFactory(), nullptr);
  PUParticle3D p;
  field->process(&p, 0.1f, false);
  EXPECT_EQ(p.direction, Vec3::ZERO);
  field->setForceFieldType(PUForceField::FF_REALTIME_CALC);
  field->prepare();
  EXPECT_NE(field->getForceField().getForceFieldCalculationFactory(), nullptr);

  auto* kept = dynamic_cast<PUForceFieldAffector*>(t->getAffector("kept"));
  ASSERT_NE(kept, nullptr);
  // The section written as grid reads back as the realtime type.
  EXPECT_EQ(kept->getForceFieldType(), PUForceField::FF_REALTIME_CALC);
  EXPECT_EQ(kept->getWorldSize(), Vec3(500, 500, 500));
}

}  // namespace
}  // namespace kite
