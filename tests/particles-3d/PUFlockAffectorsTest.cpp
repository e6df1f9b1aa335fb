#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "AffectorFixture.h"
#include "particles-3d/PUFlockAffectors.h"
#include "particles-3d/PUParticle3D.h"
#include "particles-3d/PUParticleSystem3D.h"
#include "support/TestMath.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kite {
namespace {

class PUFlockAffectorsTest : public test::NodeTest {
 protected:
  void TearDown() override {
    test::clearPool();
    test::NodeTest::TearDown();
  }
};

// Each particle's height becomes its distance to the one before; the first keeps its own.
TEST_F(PUFlockAffectorsTest, AlignWithResize) {
  PUAlignAffector* align = PUAlignAffector::create();
  align->setResize(true);
  std::vector<PUParticle3D> particles(3);
  particles[0].position = Vec3(0, 0, 0);
  particles[1].position = Vec3(0, 3, 4);
  particles[2].position = Vec3(0, 3, 6);
  particles[0].height = 7.0f;
  test::affectorUpdate(align, particles, 0.1f);
  EXPECT_FLOAT_EQ(particles[0].height, 7.0f);
  EXPECT_FLOAT_EQ(particles[1].height, 5.0f);
  EXPECT_FLOAT_EQ(particles[2].height, 2.0f);
  test::expectVec(Vec3(particles[1].orientation.x, particles[1].orientation.y, particles[1].orientation.z),
                  Vec3(0, -0.6f, -0.8f));
  EXPECT_FLOAT_EQ(particles[1].orientation.w, 1.0f);

  // Run with no first-particle call at all: the particle is its own previous one.
  PUAlignAffector* early = PUAlignAffector::create();
  early->setResize(true);
  PUParticle3D lone;
  lone.position = Vec3(1, 2, 3);
  early->process(&lone, 0.1f, false);
  EXPECT_FLOAT_EQ(lone.height, 1.0f);
}

// The centre is last update's mean; with none before, the affector's own position.
TEST_F(PUFlockAffectorsTest, FlockCentering) {
  PUFlockCenteringAffector* flock = PUFlockCenteringAffector::create();
  flock->setLocalPosition(Vec3(10, 0, 0));
  std::vector<PUParticle3D> particles(2);
  particles[0].position = Vec3(0, 0, 0);
  particles[1].position = Vec3(0, 4, 0);
  test::affectorUpdate(flock, particles, 0.5f);
  test::expectVec(particles[0].direction, Vec3(5, 0, 0));
  test::expectVec(particles[1].direction, Vec3(5, -2, 0));
  for (PUParticle3D& p : particles) p.direction = Vec3::ZERO;
  test::affectorUpdate(flock, particles, 0.5f);
  test::expectVec(particles[0].direction, Vec3(0, 1, 0));
  test::expectVec(particles[1].direction, Vec3(0, -1, 0));
}

// The radius-only types change nothing; the randomiser leaves frozen particles in place.
TEST_F(PUFlockAffectorsTest, QuietAffectors) {
  std::srand(3);
  PURandomiser* jitter = PURandomiser::create();
  jitter->setRandomDirection(false);
  jitter->setMaxDeviationX(5);
  jitter->setMaxDeviationY(5);
  PUAffector* quiet[] = {PUCollisionAvoidanceAffector::create(), PUVelocityMatchingAffector::create(), jitter};
  for (PUAffector* affector : quiet) {
    std::vector<PUParticle3D> particles(2);
    for (PUParticle3D& p : particles) {
      p.position = Vec3(1, 2, 3);
      p.direction = Vec3(4, 5, 6);
      p.frozen = true;
    }
    test::affectorUpdate(affector, particles, 0.1f);
    for (const PUParticle3D& p : particles) {
      EXPECT_EQ(p.position, Vec3(1, 2, 3));
      EXPECT_EQ(p.direction, Vec3(4, 5, 6));
    }
  }
  // Not frozen, the first update jitters whatever the step.
  std::vector<PUParticle3D> one(1);
  PURandomiser* fresh = PURandomiser::create();
  fresh->setRandomDirection(false);
  fresh->setMaxDeviationX(5);
  test::affectorUpdate(fresh, one, 0.1f);
  EXPECT_NE(one[0].position.x, 0.0f);
  EXPECT_EQ(one[0].position.y, 0.0f);
}

// In a step, the first particle is never scattered and about half of the rest are; a step of 0
// or NaN is refused.
TEST_F(PUFlockAffectorsTest, LineScatter) {
  std::srand(11);
  PUParticleSystem3D* technique = PUParticleSystem3D::create();
  technique->retain();
  PULineAffector* line = PULineAffector::create();
  technique->addAffector(line);
  line->setEnd(Vec3(0, 1, 0));
  line->setDrift(1);
  line->setMaxDeviation(2);
  std::vector<PUParticle3D> particles(200);
  test::affectorUpdate(line, particles, 0.1f);
  EXPECT_EQ(particles[0].position, Vec3::ZERO);
  int moved = 0;
  for (const PUParticle3D& p : particles) {
    if (p.position != Vec3::ZERO) ++moved;
    // The deviation scales with the length of the (unit) scale vector: √3.
    EXPECT_LE(p.position.length(), 2.0f * std::sqrt(3.0f) + 1e-4f);
    EXPECT_NEAR(p.position.y, 0.0f, 1e-4f);
  }
  EXPECT_GT(moved, 60);
  EXPECT_LT(moved, 140);

  test::LogCapture log;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (float step : {0.0f, -1.0f, nan}) line->setTimeStep(step);
  EXPECT_FLOAT_EQ(line->getTimeStep(), 0.1f);
  EXPECT_EQ(log.lines().size(), 3u);
  technique->release();
}

// A step so small that subtracting it from a frame's time changes nothing
// (accepted: it is above 0) still ends each update, and scatter steps stay due.
TEST_F(PUFlockAffectorsTest, LineTinyStepEnds) {
  std::srand(11);
  PUParticleSystem3D* technique = PUParticleSystem3D::create();
  technique->retain();
  technique->getParticlePool().addData(new PUParticle3D());
  technique->getParticlePool().createData();
  PULineAffector* line = PULineAffector::create();
  technique->addAffector(line);
  line->setEnd(Vec3(0, 1, 0));
  line->setDrift(1);
  line->setTimeStep(1e-10f);
  EXPECT_FLOAT_EQ(line->getTimeStep(), 1e-10f);
  for (int frame = 0; frame < 3; ++frame) {
    std::vector<PUParticle3D> particles(50);
    test::affectorUpdate(line, particles, 0.016f);
    int moved = 0;
    for (const PUParticle3D& p : particles) moved += p.position != Vec3::ZERO;
    EXPECT_GT(moved, 0) << frame;
  }
  technique->release();
}

// The path adds its displacement over the life; t1 stops at 1.
TEST_F(PUFlockAffectorsTest, PathFollower) {
  PUPathFollower* path = PUPathFollower::create();
  path->addPoint(Vec3(0, 0, 0));
  path->addPoint(Vec3(0, 10, 0));
  // A whole life from birth covers the whole path.
  PUParticle3D whole;
  whole.totalTimeToLive = whole.timeToLive = 1.0f;
  path->process(&whole, 1.0f, false);
  test::expectVec(whole.position, Vec3(0, 10, 0));
  // From 0.75 of the life, steps of 0.25 and 0.5 both end at t1 = 1.
  PUParticle3D exact;
  PUParticle3D over;
  for (PUParticle3D* p : {&exact, &over}) {
    p->totalTimeToLive = 1.0f;
    p->timeToLive = 0.25f;
  }
  path->process(&exact, 0.25f, false);
  path->process(&over, 0.5f, false);
  EXPECT_GT(exact.position.y, 0.0f);
  test::expectVec(over.position, exact.position);
  PUPathFollower* empty = PUPathFollower::create();
  PUParticle3D p;
  empty->process(&p, 0.5f, false);
  EXPECT_EQ(p.position, Vec3::ZERO);
}

// Particles farther than 10 × the mean scale from the one before are pulled to that distance.
TEST_F(PUFlockAffectorsTest, ParticleFollower) {
  PUParticleFollower* follower = PUParticleFollower::create();
  std::vector<PUParticle3D> particles(3);
  particles[0].position = Vec3(0, 0, 0);
  particles[1].position = Vec3(30, 0, 0);
  particles[2].position = Vec3(12, 4, 0);
  test::affectorUpdate(follower, particles, 0.1f);
  const float reach = 0.3333f * 3 * 10;
  EXPECT_EQ(particles[0].position, Vec3::ZERO);
  test::expectVec(particles[1].position, Vec3(reach, 0, 0));
  // Under 5 away from the moved second particle: within reach, kept.
  EXPECT_EQ(particles[2].position, Vec3(12, 4, 0));
}

const char* const kFlockScript = R"(system flock
{
    technique t
    {
        affector Align a
        {
            align_aff_resize true
        }
        affector CollisionAvoidance c
        {
            avoidance_radius 5
        }
        affector VelocityMatching v
        {
            velocity_matching_radius 6
        }
        affector Line l
        {
            max_deviation 3
            line_aff_time_step 0
            end 0 0 1
            drift 0.25
        }
        affector PathFollower p
        {
            path_follower_point 0 0 0
            path_follower_point 1 2 3
        }
        affector ParticleFollower f
        {
            min_distance 2
            follower_max_distance 9
        }
        affector Randomiser r
        {
            max_deviation_x 1
            rand_aff_max_deviation_z 3
            time_step 0.5
            use_direction false
        }
        affector FlockCentering fc
        {
        }
    }
}
)";

TEST_F(PUFlockAffectorsTest, TranslatesSections) {
  test::TempDir dir;
  PUParticleSystem3D* fx = PUParticleSystem3D::create(dir.write("fx/scripts/flock.pu", kFlockScript));
  ASSERT_NE(fx, nullptr);
  auto* t = static_cast<PUParticleSystem3D*>(fx->getChildren().at(0));
  ASSERT_EQ(t->getAffectorCount(), 8u);
  EXPECT_TRUE(dynamic_cast<PUAlignAffector*>(t->getAffector("a"))->isResize());
  EXPECT_FLOAT_EQ(dynamic_cast<PUCollisionAvoidanceAffector*>(t->getAffector("c"))->getRadius(), 5);
  EXPECT_FLOAT_EQ(dynamic_cast<PUVelocityMatchingAffector*>(t->getAffector("v"))->getRadius(), 6);
  auto* line = dynamic_cast<PULineAffector*>(t->getAffector("l"));
  EXPECT_FLOAT_EQ(line->getMaxDeviation(), 3);
  EXPECT_FLOAT_EQ(line->getTimeStep(), 0.1f);
  EXPECT_EQ(line->getEnd(), Vec3(0, 0, 1));
  EXPECT_FLOAT_EQ(line->getDrift(), 0.25f);
  auto* path = dynamic_cast<PUPathFollower*>(t->getAffector("p"));
  ASSERT_EQ(path->getNumPoints(), 2);
  EXPECT_EQ(path->getPoint(1), Vec3(1, 2, 3));
  auto* follower = dynamic_cast<PUParticleFollower*>(t->getAffector("f"));
  EXPECT_FLOAT_EQ(follower->getMinDistance(), 2);
  EXPECT_FLOAT_EQ(follower->getMaxDistance(), 9);
  auto* randomiser = dynamic_cast<PURandomiser*>(t->getAffector("r"));
  EXPECT_FLOAT_EQ(randomiser->getMaxDeviationX(), 1);
  EXPECT_FLOAT_EQ(randomiser->getMaxDeviationZ(), 3);
  EXPECT_FLOAT_EQ(randomiser->getTimeStep(), 0.5f);
  EXPECT_FALSE(randomiser->isRandomDirection());
  EXPECT_NE(dynamic_cast<PUFlockCenteringAffector*>(t->getAffector("fc")), nullptr);
}

}  // namespace
}  // namespace kite
