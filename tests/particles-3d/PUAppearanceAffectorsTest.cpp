/*
 * Tests the appearance affectors one at a time: colour map lookup, scaling with a floor, velocity
 * scaling with a flip stop, texture cell animation, texture rotation with wrap, and geometry
 * rotation axes, plus their script keywords. Most cases build an affector with create, call
 * process on a stack particle with firstParticle false, and check that particle's fields. The last
 * test loads a script from a temporary file instead. TearDown drains the pool that holds the
 * autoreleased affectors.
 */
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "particles-3d/PUAppearanceAffectors.h"
#include "particles-3d/PUParticle3D.h"
#include "particles-3d/PUParticleSystem3D.h"
#include "support/ClearPool.h"
#include "support/TempDir.h"

namespace kite {
namespace {

// Compares each component within 1e-4, since interpolated colours such as 4/3 and -1/3 are not
// exact floats.
void appearanceExpectNear(const Vec4& got, const Vec4& want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
  EXPECT_NEAR(got.w, want.w, 1e-4f);
}

class PUAppearanceAffectorsTest : public ::testing::Test {
 protected:
  void TearDown() override { test::clearPool(); }
};

// Interpolation between keys, one key everywhere, extrapolation before the first key, multiply.
TEST_F(PUAppearanceAffectorsTest, ColourMap) {
  // The age fraction is 1 - timeToLive/2. Case one: fraction 0.5 between red and blue gives
  // (0.5,0,0.5,1). A single key gives its colour at any age. Case four: fraction 0 lies before
  // 0.2, so it is extrapolated along red to blue by -1/3, giving (4/3,0,-1/3,1). Case five:
  // fraction 1 is past the last key and stays blue. Multiply scales by originalColor, not color:
  // (0.5,0,0.5,1)×(0.5,1,1,0.5) = (0.25,0,0.5,0.5).
  const Vec4 red(1, 0, 0, 1);
  const Vec4 blue(0, 0, 1, 1);
  const struct {
    std::vector<std::pair<float, Vec4>> keys;
    float timeToLive;  // of a total of 2
    PUColorAffector::ColorOperation operation;
    Vec4 want;
  } cases[] = {
      {{{0.0f, red}, {1.0f, blue}}, 1.0f, PUColorAffector::CAO_SET, Vec4(0.5f, 0, 0.5f, 1)},
      {{{0.5f, red}}, 2.0f, PUColorAffector::CAO_SET, red},
      {{{0.5f, red}}, 0.2f, PUColorAffector::CAO_SET, red},
      {{{0.2f, red}, {0.8f, blue}}, 2.0f, PUColorAffector::CAO_SET, Vec4(4.0f / 3, 0, -1.0f / 3, 1)},
      {{{0.2f, red}, {0.8f, blue}}, 0.0f, PUColorAffector::CAO_SET, blue},
      {{{0.0f, red}, {1.0f, blue}}, 1.0f, PUColorAffector::CAO_MULTIPLY, Vec4(0.25f, 0, 0.5f, 0.5f)},
  };
  for (const auto& c : cases) {
    PUColorAffector* colour = PUColorAffector::create();
    for (const auto& key : c.keys) colour->addColor(key.first, key.second);
    colour->setColorOperation(c.operation);
    PUParticle3D p;
    p.totalTimeToLive = 2.0f;
    p.timeToLive = c.timeToLive;
    p.originalColor = Vec4(0.5f, 1, 1, 0.5f);
    colour->process(&p, 0.1f, false);
    appearanceExpectNear(p.color, c.want);
  }
  // An empty map leaves the colour alone.
  PUParticle3D p;
  p.color = red;
  PUColorAffector::create()->process(&p, 0.1f, false);
  EXPECT_EQ(p.color, red);
}

// Sizes shrink to their last positive value; an axis not set keeps its size.
TEST_F(PUAppearanceAffectorsTest, ScaleFloor) {
  // The size moves by scale×dt from the default of 1: 1-0.375 = 0.625, then 0.25. The next step
  // would give -0.125, so 0.25 is kept on the third and fourth calls. setDynScaleXYZ moves depth
  // the same way.
  PUScaleAffector* shrink = PUScaleAffector::create();
  shrink->setDynScaleXYZ(puFixedAttribute(-1.0f));
  PUParticle3D p;
  std::vector<float> widths;
  for (int i = 0; i < 4; ++i) {
    shrink->process(&p, 0.375f, false);
    widths.push_back(p.width);
  }
  EXPECT_EQ(widths, (std::vector<float>{0.625f, 0.25f, 0.25f, 0.25f}));
  EXPECT_FLOAT_EQ(p.depth, 0.25f);

  // Only X is set: width becomes 1+2×0.5 = 2, height keeps its 3 and depth its default 1;
  // ownDimensions is switched on.
  PUScaleAffector* grow = PUScaleAffector::create();
  grow->setDynScaleX(puFixedAttribute(2.0f));
  PUParticle3D q;
  q.height = 3.0f;
  grow->process(&q, 0.5f, false);
  EXPECT_FLOAT_EQ(q.width, 2.0f);
  EXPECT_FLOAT_EQ(q.height, 3.0f);
  EXPECT_FLOAT_EQ(q.depth, 1.0f);
  EXPECT_TRUE(q.ownDimensions);
}

// Speeding along the heading; a flip is refused with stop_at_flip; a particle at rest stays.
TEST_F(PUAppearanceAffectorsTest, ScaleVelocity) {
  // Speed changes by scale×dt along the heading. (3,0,4) has length 5; adding 1 gives 6, so
  // (3.6,0,4.8). Length 1 minus 5 gives -4, a reversal, which stop_at_flip refuses, leaving
  // (1,0,0). Length 2 minus 0.5 gives 1.5 with no flip, which is allowed. A zero vector has no
  // heading and stays zero.
  const struct {
    float scale;
    bool stopAtFlip;
    Vec3 start;
    Vec3 want;
  } cases[] = {
      {2, false, Vec3(3, 0, 4), Vec3(3.6f, 0, 4.8f)},
      {-10, false, Vec3(1, 0, 0), Vec3(-4, 0, 0)},
      {-10, true, Vec3(1, 0, 0), Vec3(1, 0, 0)},
      {-1, true, Vec3(2, 0, 0), Vec3(1.5f, 0, 0)},
      {5, false, Vec3(0, 0, 0), Vec3(0, 0, 0)},
  };
  for (const auto& c : cases) {
    PUScaleVelocityAffector* velocity = PUScaleVelocityAffector::create();
    velocity->setDynScaleVelocity(puFixedAttribute(c.scale));
    velocity->setStopAtFlip(c.stopAtFlip);
    PUParticle3D p;
    p.direction = c.start;
    velocity->process(&p, 0.5f, false);
    EXPECT_NEAR(p.direction.x, c.want.x, 1e-5f);
    EXPECT_NEAR(p.direction.y, c.want.y, 1e-5f);
    EXPECT_NEAR(p.direction.z, c.want.z, 1e-5f);
  }
}

// The cells visited with a shared step, by type; one cell up and down stays put.
TEST_F(PUAppearanceAffectorsTest, TextureAnimatorSequences) {
  // With step 0.5 and updates of dt 1, the cell still moves only one cell per update in these
  // cases. LOOP over 2..4 wraps from 4 back to 2. UP_DOWN turns at each end, going from 4 back to
  // 3 and from 2 up to 3. A one-cell range never moves.
  const struct {
    PUTextureAnimator::TextureAnimationType type;
    unsigned short start, end;
    std::vector<int> cells;
  } cases[] = {
      {PUTextureAnimator::TAT_LOOP, 2, 4, {3, 4, 2, 3}},
      {PUTextureAnimator::TAT_UP_DOWN, 2, 4, {3, 4, 3, 2, 3}},
      {PUTextureAnimator::TAT_UP_DOWN, 0, 0, {0, 0, 0}},
      {PUTextureAnimator::TAT_UP_DOWN, 5, 5, {5, 5}},
  };
  for (const auto& c : cases) {
    PUTextureAnimator* animator = PUTextureAnimator::create();
    animator->setStartRandom(false);
    animator->setTextureAnimationType(c.type);
    animator->setTextureCoordsStart(c.start);
    animator->setTextureCoordsEnd(c.end);
    animator->setAnimationTimeStep(0.5f);
    PUParticle3D p;
    // With random start off, emission puts the particle on the start cell.
    animator->initParticleForEmission(&p);
    EXPECT_EQ(p.textureCoordsCurrent, c.start);
    std::vector<int> cells;
    for (size_t i = 0; i < c.cells.size(); ++i) {
      // preUpdate runs before each process, as it does in a system update.
      animator->preUpdateAffector(1.0f);
      animator->process(&p, 1.0f, false);
      cells.push_back(p.textureCoordsCurrent);
    }
    EXPECT_EQ(cells, c.cells);
  }
}

// Without a set step each particle steps by its life time over the cells; random starts stay in range.
TEST_F(PUAppearanceAffectorsTest, TextureAnimatorOwnStep) {
  // Start defaults to 0, so cells 0..2 and a life of 3 give the particle a step of 1.
  PUTextureAnimator* animator = PUTextureAnimator::create();
  animator->setStartRandom(false);
  animator->setTextureCoordsEnd(2);
  PUParticle3D p;
  p.timeToLive = 3.0f;
  animator->initParticleForEmission(&p);
  EXPECT_FLOAT_EQ(p.textureAnimationTimeStep, 1.0f);
  std::vector<int> cells;
  for (int i = 0; i < 5; ++i) {
    animator->process(&p, 0.75f, false);
    cells.push_back(p.textureCoordsCurrent);
  }
  // With dt 0.75, the time builds up to 0.75, 1.5, 2.25, 3 and 3.75. The cell moves on the 2nd and
  // 3rd calls, holds at 2 on the 4th, and wraps from 2 to 0 on the 5th.
  EXPECT_EQ(cells, (std::vector<int>{0, 1, 2, 2, 0}));

  animator->setStartRandom(true);
  animator->setTextureCoordsStart(3);
  animator->setTextureCoordsEnd(5);
  animator->setTextureAnimationType(PUTextureAnimator::TAT_UP_DOWN);
  // Fifty random starts must all fall in 3..5; with up_down over that range and a life of 5, the
  // step is also expected to be 1.
  for (int i = 0; i < 50; ++i) {
    PUParticle3D q;
    q.timeToLive = 5.0f;
    animator->initParticleForEmission(&q);
    EXPECT_GE(q.textureCoordsCurrent, 3);
    EXPECT_LE(q.textureCoordsCurrent, 5);
    EXPECT_FLOAT_EQ(q.textureAnimationTimeStep, 1.0f);
  }
}

// zRotation passing 2π is wrapped once; the own speed is taken at emission.
TEST_F(PUAppearanceAffectorsTest, TextureRotator) {
  // The expected values imply a default speed of 10 per second. 6+1 = 7 passes 2π and loses it
  // once. 6+15 = 21 also loses 2π only once, though the result is still above 2π. 1+1 = 2 is left
  // untouched.
  const float twoPi = 6.2831855f;
  const struct {
    float start, dt, want;
  } cases[] = {
      {6.0f, 0.1f, 7.0f - twoPi},
      {6.0f, 1.5f, 21.0f - twoPi},
      {1.0f, 0.1f, 2.0f},
  };
  for (const auto& c : cases) {
    PUTextureRotator* rotator = PUTextureRotator::create();
    PUParticle3D p;
    p.zRotation = c.start;
    rotator->process(&p, c.dt, false);
    EXPECT_NEAR(p.zRotation, c.want, 1e-4f);
  }
  PUTextureRotator* own = PUTextureRotator::create();
  own->setRotation(puFixedAttribute(0.5f));
  own->setRotationSpeed(puFixedAttribute(2.0f));
  // With own speed on, emission takes zRotation and zRotationSpeed from the attributes. process
  // then uses the particle's own speed, so after that speed is set to 1 the angle goes 0.5+1×0.5 =
  // 1.
  own->setUseOwnRotationSpeed(true);
  PUParticle3D p;
  own->initParticleForEmission(&p);
  EXPECT_FLOAT_EQ(p.zRotation, 0.5f);
  EXPECT_FLOAT_EQ(p.zRotationSpeed, 2.0f);
  p.zRotationSpeed = 1.0f;
  own->process(&p, 0.5f, false);
  EXPECT_FLOAT_EQ(p.zRotation, 1.0f);
}

// Random start axes are unit and non-negative; a set axis keeps the emitted orientation
// and turns it about that axis.
TEST_F(PUAppearanceAffectorsTest, GeometryRotator) {
  // Seeds std::rand so that any random draw below repeats from run to run.
  std::srand(7);
  PUGeometryRotator* random = PUGeometryRotator::create();
  for (int i = 0; i < 20; ++i) {
    PUParticle3D p;
    random->initParticleForEmission(&p);
    EXPECT_NEAR(p.rotationAxis.length(), 1.0f, 1e-5f);
    EXPECT_GE(p.rotationAxis.x, 0.0f);
    EXPECT_GE(p.rotationAxis.y, 0.0f);
    EXPECT_GE(p.rotationAxis.z, 0.0f);
    const Quaternion& q = p.orientation;
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
  }

  PUGeometryRotator* fixed = PUGeometryRotator::create();
  // The axis of length 3 is used as a unit axis. Speed 1 over dt 0.5 turns 0.5 rad about z, a
  // quaternion with z = sin(0.25) and w = cos(0.25), not 3·sin(0.25).
  fixed->setRotationAxis(Vec3(0, 0, 3));
  fixed->setRotationSpeed(puFixedAttribute(1.0f));
  PUParticle3D p;
  fixed->initParticleForEmission(&p);
  // When the axis is set, emission leaves the orientation at identity.
  EXPECT_EQ(p.orientation.w, 1.0f);
  EXPECT_EQ(p.orientation.z, 0.0f);
  fixed->process(&p, 0.5f, false);
  EXPECT_NEAR(p.orientation.z, std::sin(0.25f), 1e-5f);
  EXPECT_NEAR(p.orientation.w, std::cos(0.25f), 1e-5f);
}

// Expected colour map: 'time_colour 0 1 0 0' gives (1,0,0,0). The 'x' in the second line reads as
// 0, giving (0,0,1,1). The line with only two colour values adds no key. texture_coords_start
// 65538 is stored as 2, wrapped into an unsigned short.
const char* const kAppearanceScript = R"(system looks
{
    technique t
    {
        affector Colour tint
        {
            time_colour 0 1 0 0
            time_colour 1 0 x 1 1
            time_colour 0.5 1 1
            colour_operation multiply
        }
        affector Scale grow
        {
            x_scale dyn_random
            {
                min 3
                max 3
            }
            since_start_system true
        }
        affector ScaleVelocity speed
        {
            velocity_scale -2
            stop_at_flip true
        }
        affector TextureAnimator cells
        {
            time_step 0.25
            texture_coords_start 65538
            end_texture_coords_range 7
            texture_animation_type up_down
            texture_start_random false
        }
        affector TextureRotator spin
        {
            tex_rot_use_own_rotation true
            rotation 2
        }
        affector GeometryRotator turn
        {
            geom_rot_axis 1 0 0
            rotation_speed 4
        }
    }
}
)";

// The types' keywords, in their short and prefixed forms.
TEST_F(PUAppearanceAffectorsTest, TranslatesSections) {
  test::TempDir dir;
  PUParticleSystem3D* fx = PUParticleSystem3D::create(dir.write("fx/scripts/looks.pu", kAppearanceScript));
  ASSERT_NE(fx, nullptr);
  ASSERT_EQ(fx->getChildrenCount(), 1);
  auto* technique = static_cast<PUParticleSystem3D*>(fx->getChildren().at(0));
  ASSERT_EQ(technique->getAffectorCount(), 6u);

  auto* tint = dynamic_cast<PUColorAffector*>(technique->getAffector("tint"));
  ASSERT_NE(tint, nullptr);
  const PUColorAffector::ColorMap want = {{0.0f, Vec4(1, 0, 0, 0)}, {1.0f, Vec4(0, 0, 1, 1)}};
  EXPECT_EQ(tint->getColorMap(), want);
  EXPECT_EQ(tint->getColorOperation(), PUColorAffector::CAO_MULTIPLY);

  auto* grow = dynamic_cast<PUScaleAffector*>(technique->getAffector("grow"));
  ASSERT_NE(grow, nullptr);
  EXPECT_TRUE(grow->isSinceStartSystem());
  PUParticle3D p;
  // dyn_random with min and max both 3 always gives 3: width is 1+3×0.5 = 2.5, and height has no
  // scale, so it stays 1.
  grow->process(&p, 0.5f, false);
  EXPECT_FLOAT_EQ(p.width, 2.5f);
  EXPECT_FLOAT_EQ(p.height, 1.0f);

  auto* speed = dynamic_cast<PUScaleVelocityAffector*>(technique->getAffector("speed"));
  ASSERT_NE(speed, nullptr);
  EXPECT_TRUE(speed->isStopAtFlip());

  auto* cells = dynamic_cast<PUTextureAnimator*>(technique->getAffector("cells"));
  ASSERT_NE(cells, nullptr);
  EXPECT_FLOAT_EQ(cells->getAnimationTimeStep(), 0.25f);
  EXPECT_EQ(cells->getTextureCoordsStart(), 2);
  EXPECT_EQ(cells->getTextureCoordsEnd(), 7);
  EXPECT_EQ(cells->getTextureAnimationType(), PUTextureAnimator::TAT_UP_DOWN);
  EXPECT_FALSE(cells->isStartRandom());

  auto* spin = dynamic_cast<PUTextureRotator*>(technique->getAffector("spin"));
  ASSERT_NE(spin, nullptr);
  EXPECT_TRUE(spin->useOwnRotationSpeed());
  // 'rotation' and 'rotation_speed' are short forms; 'tex_rot_use_own_rotation' and
  // 'geom_rot_axis' are the prefixed ones.
  EXPECT_FLOAT_EQ(spin->getRotation()->getValue(0.0f), 2.0f);

  auto* turn = dynamic_cast<PUGeometryRotator*>(technique->getAffector("turn"));
  ASSERT_NE(turn, nullptr);
  EXPECT_EQ(turn->getRotationAxis(), Vec3(1, 0, 0));
  EXPECT_FLOAT_EQ(turn->getRotationSpeed()->getValue(0.0f), 4.0f);
}

}  // namespace
}  // namespace kite
