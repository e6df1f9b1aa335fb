/*
 * Tests for the plane, box and sphere colliders, the rotation speeds a collision changes, how long
 * the COLLIDED flag lasts, script translation and cloning of collider sections, and the
 * inter-particle collider. Most rows follow one path: a fresh collider is made and placed, runCase
 * applies the row's collision type, bouncyness and intersection type to a particle, and the
 * collider is attached to the fixture's shared technique. One affector step then runs, and runCase
 * checks position, direction and the COLLIDED flag. All affectors are removed afterwards, so every
 * row starts with a bare technique.
 */
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AffectorFixture.h"
#include "particles-3d/PUAffectorManager.h"
#include "particles-3d/PUColliders.h"
#include "particles-3d/PUEmitter.h"
#include "particles-3d/PUObserver.h"
#include "particles-3d/PUParticle3D.h"
#include "particles-3d/PUParticleSystem3D.h"
#include "support/TempDir.h"
#include "support/TestMath.h"

namespace kite {
namespace {

// One table row: a label, the collision settings, the particle's position and direction before the
// update, the values expected after one update, and whether COLLIDED must be set.
struct ColliderCase {
  const char* what;
  PUBaseCollider::CollisionType collision;
  float bouncyness;
  Vec3 position;
  Vec3 direction;
  Vec3 wantPosition;
  Vec3 wantDirection;
  bool collided;
};

// Builds on the affector fixture, whose technique is shared by every step in a test.
class PUCollidersTest : public test::AffectorTest {
 protected:
  // One update of collider on its technique.
  void step(PUAffector* collider, PUParticle3D* particle, float dt) {
    // The collider joins the shared technique before it acts; each caller removes all affectors
    // afterwards, so a row's collider is the only one present.
    technique->addAffector(collider);
    test::affectorStep(collider, particle, dt);
  }
  // A case's collision settings and particle through one update, and what it must leave.
  void runCase(PUBaseCollider* collider, const ColliderCase& c, PUBaseCollider::IntersectionType intersection,
               float dt, float particleSize = 1.0f) {
    SCOPED_TRACE(c.what);
    collider->setCollisionType(c.collision);
    collider->setBouncyness(c.bouncyness);
    collider->setIntersectionType(intersection);
    // A particle made fresh for each case, so event flags and speeds from an earlier row cannot
    // carry over.
    PUParticle3D p;
    p.position = c.position;
    p.direction = c.direction;
    // Size only matters when the particle is tested as a box; point rows keep the default of 1.
    p.width = p.height = p.depth = particleSize;
    step(collider, &p, dt);
    test::expectVec(p.position, c.wantPosition);
    test::expectVec(p.direction, c.wantDirection);
    EXPECT_EQ(p.hasEventFlags(PUParticle3D::COLLIDED), c.collided);
    // Degenerate rows, such as the zero-normal plane, must not turn the position into NaN.
    EXPECT_FALSE(std::isnan(p.position.x));
    // Empties the technique so the next row's collider acts alone.
    technique->removeAllAffector();
  }
};

// Past or on the plane: back one step, then bounce or flow; ahead of a crossing: no step back.
TEST_F(PUCollidersTest, Plane) {
  // Short names keep the case table readable.
  const auto BOUNCE = PUBaseCollider::CT_BOUNCE;
  const auto FLOW = PUBaseCollider::CT_FLOW;
  const auto NONE = PUBaseCollider::CT_NONE;
  const struct {
    ColliderCase c;
    Vec3 normal;
    Vec3 planePosition;
    PUBaseCollider::IntersectionType intersection;
  } cases[] = {
      // The zero normal puts every particle on the plane: back a step, direction × bouncyness.
      {{"zero normal", BOUNCE, 0.5f, Vec3(0, 5, 0), Vec3(0, -2, 0), Vec3(0, 6, 0), Vec3(0, -1, 0), true},
       Vec3::ZERO, Vec3::ZERO, PUBaseCollider::IT_POINT},
      {{"exactly on", BOUNCE, 1, Vec3(0, 0, 0), Vec3(0, -2, 0), Vec3(0, 1, 0), Vec3(0, 2, 0), true},
       Vec3(0, 1, 0), Vec3::ZERO, PUBaseCollider::IT_POINT},
      {{"about to cross", BOUNCE, 0.5f, Vec3(0, 0.5f, 0), Vec3(0, -2, 0), Vec3(0, 0.5f, 0), Vec3(0, 1, 0), true},
       Vec3(0, 1, 0), Vec3::ZERO, PUBaseCollider::IT_POINT},
      {{"clear", BOUNCE, 1, Vec3(0, 3, 0), Vec3(0, -2, 0), Vec3(0, 3, 0), Vec3(0, -2, 0), false},
       Vec3(0, 1, 0), Vec3::ZERO, PUBaseCollider::IT_POINT},
      {{"raised plane", BOUNCE, 1, Vec3(3, 1, 0), Vec3(3, -4, 0), Vec3(1.5f, 3, 0), Vec3(3, 4, 0), true},
       Vec3(0, 1, 0), Vec3(0, 2, 0), PUBaseCollider::IT_POINT},
      // Flow pushes along the normal by the speed times the step.
      {{"flow", FLOW, 1, Vec3(0, -1, 0), Vec3(3, -4, 0), Vec3(-1.5f, 3.5f, 0), Vec3(3, -4, 0), true},
       Vec3(0, 1, 0), Vec3::ZERO, PUBaseCollider::IT_POINT},
      {{"none", NONE, 1, Vec3(0, -1, 0), Vec3(0, -2, 0), Vec3(0, 0, 0), Vec3(0, -2, 0), true},
       Vec3(0, 1, 0), Vec3::ZERO, PUBaseCollider::IT_POINT},
      {{"box never collides", BOUNCE, 1, Vec3(0, -1, 0), Vec3(0, -2, 0), Vec3(0, -1, 0), Vec3(0, -2, 0), false},
       Vec3(0, 1, 0), Vec3::ZERO, PUBaseCollider::IT_BOX},
  };
  // Step 0.5 for every row. Example "raised plane": the plane is at y = 2, and the particle at (3,
  // 1) with direction (3, -4) goes back one step to (3, 1) - (1.5, -2) = (1.5, 3), then reflects
  // to (3, 4). In "flow", the step back gives (-1.5, 1) and a push along the normal of speed 5 ×
  // 0.5 = 2.5 gives (-1.5, 3.5).
  for (const auto& row : cases) {
    // A new collider per row, so no setting from the last row survives.
    PUPlaneCollider* plane = PUPlaneCollider::create();
    plane->setLocalPosition(row.planePosition);
    plane->setNormal(row.normal);
    runCase(plane, row.c, row.intersection, 0.5f);
  }
}

// The default 100 × 100 × 100 box at the origin (one case moved and scaled): outer and inner
// collision, the nearest face, flow and the particle tested as a box.
TEST_F(PUCollidersTest, Box) {
  // Every box row steps 0.1, so a direction of 10 moves one unit.
  const auto BOUNCE = PUBaseCollider::CT_BOUNCE;
  const auto FLOW = PUBaseCollider::CT_FLOW;
  const struct {
    ColliderCase c;
    bool inner;
    float friction;
    PUBaseCollider::IntersectionType intersection;
    float particleSize;
    Vec3 boxPosition;
    Vec3 scale;
  } cases[] = {
      {{"outer, inside: off the -x face", BOUNCE, 1, Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(-1, 0, 0), Vec3(-10, 0, 0), true},
       false, 0, PUBaseCollider::IT_POINT, 1, Vec3::ZERO, Vec3::ONE},
      {{"outer, far away", BOUNCE, 1, Vec3(200, 0, 0), Vec3(-10, 0, 0), Vec3(200, 0, 0), Vec3(-10, 0, 0), false},
       false, 0, PUBaseCollider::IT_POINT, 1, Vec3::ZERO, Vec3::ONE},
      {{"inner, inside", BOUNCE, 1, Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(0, 0, 0), Vec3(10, 0, 0), false},
       true, 0, PUBaseCollider::IT_POINT, 1, Vec3::ZERO, Vec3::ONE},
      {{"inner, reaching +x", BOUNCE, 0.5f, Vec3(49.5f, 0, 0), Vec3(10, 0, 0), Vec3(49.5f, 0, 0), Vec3(-5, 0, 0), true},
       true, 0, PUBaseCollider::IT_POINT, 1, Vec3::ZERO, Vec3::ONE},
      // Flow clears the face's axis, then scales by -friction: friction 0 stops the particle.
      {{"flow, friction 0", FLOW, 1, Vec3(49.5f, 0, 0), Vec3(10, 5, 0), Vec3(49.5f, 0, 0), Vec3(0, 0, 0), true},
       true, 0, PUBaseCollider::IT_POINT, 1, Vec3::ZERO, Vec3::ONE},
      {{"flow, friction 0.5", FLOW, 1, Vec3(0, 49.5f, 0), Vec3(4, 10, 0), Vec3(0, 49.5f, 0), Vec3(-2, 0, 0), true},
       true, 0.5f, PUBaseCollider::IT_POINT, 1, Vec3::ZERO, Vec3::ONE},
      // A particle box of size 5 at x = 52 overlaps the +x face.
      {{"particle as a box", BOUNCE, 1, Vec3(52, 0, 0), Vec3(-10, 0, 0), Vec3(53, 0, 0), Vec3(10, 0, 0), true},
       false, 0, PUBaseCollider::IT_BOX, 5, Vec3::ZERO, Vec3::ONE},
      {{"particle as a box, clear", BOUNCE, 1, Vec3(60, 0, 0), Vec3(-10, 0, 0), Vec3(60, 0, 0), Vec3(-10, 0, 0), false},
       false, 0, PUBaseCollider::IT_BOX, 5, Vec3::ZERO, Vec3::ONE},
      // Position and width both scaled by 2: the +x face at 20 + 100.
      {{"moved and scaled", BOUNCE, 1, Vec3(119.5f, 0, 0), Vec3(10, 0, 0), Vec3(119.5f, 0, 0), Vec3(-10, 0, 0), true},
       true, 0, PUBaseCollider::IT_POINT, 1, Vec3(10, 0, 0), Vec3(2, 1, 1)},
      {{"moved and scaled, inside", BOUNCE, 1, Vec3(115, 0, 0), Vec3(10, 0, 0), Vec3(115, 0, 0), Vec3(10, 0, 0), false},
       true, 0, PUBaseCollider::IT_POINT, 1, Vec3(10, 0, 0), Vec3(2, 1, 1)},
  };
  // Example "inner, reaching +x": 49.5 + 1 = 50.5 passes the face at 50, so the particle stays at
  // 49.5 and its direction flips and halves to -5. Example "flow, friction 0.5": (4, 10) loses its
  // y part and is scaled by -0.5, giving (-2, 0).
  for (const auto& row : cases) {
    PUBoxCollider* box = PUBoxCollider::create();
    box->setLocalPosition(row.boxPosition);
    // Scale 2 on x doubles both the position 10 and the half width 50, putting the +x face at 120.
    // 119.5 + 1 passes it; 115 + 1 does not.
    box->notifyRescaled(row.scale);
    box->setInnerCollision(row.inner);
    box->setFriction(row.friction);
    runCase(box, row.c, row.intersection, 0.1f, row.particleSize);
  }
}

// The scaled radius is 0.9999 × radius at scale 1; bounce off the surface, flow back onto it,
// flow at the centre keeps the position.
TEST_F(PUCollidersTest, Sphere) {
  // With step 0.1, a direction of -1 moves 0.1, so "outer, just inside" goes back from 99.98 to
  // 100.08.
  const auto BOUNCE = PUBaseCollider::CT_BOUNCE;
  const auto FLOW = PUBaseCollider::CT_FLOW;
  const struct {
    ColliderCase c;
    bool inner;
    PUBaseCollider::IntersectionType intersection;
  } cases[] = {
      {{"outer, between 0.9999 r and r", BOUNCE, 1, Vec3(99.995f, 0, 0), Vec3(0, 0, 0), Vec3(99.995f, 0, 0),
        Vec3(0, 0, 0), false},
       false, PUBaseCollider::IT_POINT},
      {{"outer, just inside", BOUNCE, 1, Vec3(99.98f, 0, 0), Vec3(-1, 0, 0), Vec3(100.08f, 0, 0), Vec3(1, 0, 0), true},
       false, PUBaseCollider::IT_POINT},
      {{"inner, leaving: flow", FLOW, 1, Vec3(0, 0, 0), Vec3(0, 1000, 0), Vec3(0, 99.99f, 0), Vec3(0, 1000, 0), true},
       true, PUBaseCollider::IT_POINT},
      {{"inner, leaving: bounce", BOUNCE, 0.5f, Vec3(0, 0, 0), Vec3(0, 1000, 0), Vec3(0, 0, 0), Vec3(0, -500, 0), true},
       true, PUBaseCollider::IT_POINT},
      {{"flow at the centre", FLOW, 1, Vec3(0, 0, 0), Vec3(0, 0, 0), Vec3(0, 0, 0), Vec3(0, 0, 0), true},
       false, PUBaseCollider::IT_POINT},
      {{"box never collides", BOUNCE, 1, Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, 0), Vec3(1, 0, 0), false},
       false, PUBaseCollider::IT_BOX},
  };
  // Example "inner, leaving": 0 + 1000 × 0.1 = 100 passes 99.99. Flow sets the particle on the
  // surface at 99.99, while bounce keeps it at 0 and scales the direction by -0.5, giving -500.
  for (const auto& row : cases) {
    PUSphereCollider* sphere = PUSphereCollider::create();
    // Default radius 100 times 0.9999.
    EXPECT_FLOAT_EQ(sphere->getScaledRadius(), 99.99f);
    sphere->setInnerCollision(row.inner);
    runCase(sphere, row.c, row.intersection, 0.1f);
  }
}

// A visual particle's rotation speeds take friction - 1, negated when the rand() draw is above
// one half (0.84 after srand(1), 0.27 after srand(5)); other kinds keep them.
TEST_F(PUCollidersTest, RotationSpeedsAfterCollision) {
  // Friction 0.25 gives the factor 0.25 - 1 = -0.75.
  const struct {
    PUParticle3D::ParticleType type;
    unsigned seed;
    float factor;
  } cases[] = {{PUParticle3D::VISUAL, 1, 0.75f}, {PUParticle3D::VISUAL, 5, -0.75f}, {PUParticle3D::EMITTER, 1, 1.0f}};
  for (const auto& c : cases) {
    // Reseeded before every row, so the collider's rand() draw is the one named in the comment
    // above the test.
    std::srand(c.seed);
    PUPlaneCollider* plane = PUPlaneCollider::create();
    plane->setNormal(Vec3(0, 1, 0));
    plane->setFriction(0.25f);
    PUParticle3D p;
    p.particleType = c.type;
    // Below the plane and moving down, so the plane surely hits it.
    p.position = Vec3(0, -1, 0);
    p.direction = Vec3(0, -1, 0);
    p.rotationSpeed = 2;
    p.zRotationSpeed = 4;
    step(plane, &p, 0.1f);
    EXPECT_FLOAT_EQ(p.rotationSpeed, 2 * c.factor);
    EXPECT_FLOAT_EQ(p.zRotationSpeed, 4 * c.factor);
    // Direction (0, -1) is reflected about the normal (0, 1).
    test::expectVec(p.direction, Vec3(0, 1, 0));
    technique->removeAllAffector();
  }
}

// Emits one particle per update at the origin heading down.
class ColliderTestEmitter : public PUEmitter {
 public:
  // Autoreleased, so the technique it joins must hold it.
  static ColliderTestEmitter* create() {
    auto* emitter = new ColliderTestEmitter();
    emitter->autorelease();
    return emitter;
  }
  // One particle is requested on every update, whatever the elapsed time.
  unsigned short calculateRequestedParticles(float) override { return 1; }
  void initParticleForEmission(PUParticle3D* particle) override {
    // At y = 0.5 with direction -10, a 0.1 update carries it to y = -0.5, across the plane at the
    // origin.
    particle->position = Vec3(0, 0.5f, 0);
    particle->direction = Vec3(0, -10, 0);
    particle->timeToLive = particle->totalTimeToLive = 10.0f;
  }
  PUEmitter* clone() override { return create(); }
};

// Records whether each particle it sees carries the COLLIDED flag.
class CollidedRecordingObserver : public PUObserver {
 public:
  // Keeps a pointer to the caller's vector, which must outlive the observer.
  static CollidedRecordingObserver* create(std::vector<bool>* seen) {
    auto* observer = new CollidedRecordingObserver();
    observer->seen = seen;
    observer->autorelease();
    return observer;
  }
  void updateObserver(PUParticle3D* particle, float, bool) override {
    seen->push_back(particle->hasEventFlags(PUParticle3D::COLLIDED));
  }
  // No event is ever reported; only what updateObserver records matters.
  bool observe(PUParticle3D*, float) override { return false; }
  std::vector<bool>* seen = nullptr;
};

// The frame's observers see COLLIDED on the hit particle; the flag is gone after the frame.
TEST_F(PUCollidersTest, CollidedFlagLastsOneFrame) {
  std::vector<bool> seen;
  PUParticleSystem3D* system = PUParticleSystem3D::create();
  // Held past the autorelease pool for the length of the test and released at the end.
  system->retain();
  PUParticleSystem3D* fountain = PUParticleSystem3D::create();
  fountain->setParticleQuota(4);
  system->addChild(fountain);
  fountain->addEmitter(ColliderTestEmitter::create());
  PUPlaneCollider* plane = PUPlaneCollider::create();
  plane->setNormal(Vec3(0, 1, 0));
  fountain->addAffector(plane);
  fountain->addObserver(CollidedRecordingObserver::create(&seen));

  system->startParticleSystem();
  fountain->update(0.1f);
  // One particle was emitted and hit, and the observer saw the flag while the frame was running.
  EXPECT_EQ(seen, (std::vector<bool>{true}));
  // After the frame the flag is cleared, and the particle now moves up from the bounce.
  for (Particle3D* p : fountain->getParticlePool().getActiveDataList()) {
    auto* particle = static_cast<PUParticle3D*>(p);
    EXPECT_FALSE(particle->hasEventFlags(PUParticle3D::COLLIDED));
    EXPECT_GT(particle->direction.y, 0.0f);
  }
  system->release();
}

// Holds valid keywords in both forms alongside refused values. On the floor, "collision_type none"
// leaves the bounce default. On the cage, "sideways" leaves point intersection. On the ball,
// "many" leaves friction 0. The crowd's friction is ignored, and the Dummy02 section makes no
// affector.
const char* const kColliderScript = R"(system colliders
{
    technique t
    {
        affector PlaneCollider floor
        {
            plane_collider_normal 0 1 0
            collision_friction 0.5
            bouncyness 0.25
            collision_type none
            intersection box
        }
        affector BoxCollider cage
        {
            box_width 10
            box_collider_height 20
            box_depth 30
            inner_collision true
            collision_type flow
            collision_intersection sideways
        }
        affector SphereCollider ball
        {
            sphere_collider_radius 7
            inner_collision true
            collision_bouncyness 2
            friction many
        }
        affector InterParticleCollider crowd
        {
            ip_adjustment 3
            collision_response angle_based_velocity
            friction 0.5
        }
        affector InterParticleCollider crowd2
        {
            ip_collision_response random_velocity
        }
        affector Dummy02 base
        {
            friction 1
        }
    }
}
)";

// The collider keywords in both forms, the base's through each shape, words that are refused;
// a clone keeps every field.
TEST_F(PUCollidersTest, TranslatesSectionsAndClones) {
  test::TempDir dir;
  // The script is written to a temporary file and the system is loaded from that path.
  PUParticleSystem3D* system = PUParticleSystem3D::create(dir.write("fx/scripts/colliders.pu", kColliderScript));
  ASSERT_NE(system, nullptr);
  system->retain();
  // The clone goes through the same checks as the original, so every translated field must survive
  // cloning.
  PUParticleSystem3D* copy = system->clone();
  copy->retain();
  for (PUParticleSystem3D* s : {system, copy}) {
    SCOPED_TRACE(s == system ? "translated" : "cloned");
    ASSERT_EQ(s->getChildrenCount(), 1);
    auto* t = static_cast<PUParticleSystem3D*>(s->getChildren().at(0));
    EXPECT_EQ(t->getAffectorCount(), 5u);
    // The Dummy02 section is not added, which leaves five affectors out of six sections.
    EXPECT_EQ(t->getAffector("base"), nullptr);

    auto* floor = dynamic_cast<PUPlaneCollider*>(t->getAffector("floor"));
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->getAffectorType(), "PlaneCollider");
    EXPECT_EQ(floor->getNormal(), Vec3(0, 1, 0));
    // The plane built from the normal must agree with the stored normal.
    EXPECT_EQ(floor->getPlane().normal, Vec3(0, 1, 0));
    EXPECT_FLOAT_EQ(floor->getFriction(), 0.5f);
    EXPECT_FLOAT_EQ(floor->getBouncyness(), 0.25f);
    EXPECT_EQ(floor->getCollisionType(), PUBaseCollider::CT_BOUNCE);
    EXPECT_EQ(floor->getIntersectionType(), PUBaseCollider::IT_BOX);

    auto* cage = dynamic_cast<PUBoxCollider*>(t->getAffector("cage"));
    ASSERT_NE(cage, nullptr);
    EXPECT_FLOAT_EQ(cage->getWidth(), 10.0f);
    EXPECT_FLOAT_EQ(cage->getHeight(), 20.0f);
    EXPECT_FLOAT_EQ(cage->getDepth(), 30.0f);
    EXPECT_TRUE(cage->isInnerCollision());
    EXPECT_EQ(cage->getCollisionType(), PUBaseCollider::CT_FLOW);
    // "sideways" is refused, so point intersection remains.
    EXPECT_EQ(cage->getIntersectionType(), PUBaseCollider::IT_POINT);

    auto* ball = dynamic_cast<PUSphereCollider*>(t->getAffector("ball"));
    ASSERT_NE(ball, nullptr);
    EXPECT_FLOAT_EQ(ball->getRadius(), 7.0f);
    EXPECT_FLOAT_EQ(ball->getSphere().radius, 7.0f);
    EXPECT_TRUE(ball->isInnerCollision());
    EXPECT_FLOAT_EQ(ball->getBouncyness(), 2.0f);
    // "many" is not a number, so friction stays 0.
    EXPECT_FLOAT_EQ(ball->getFriction(), 0.0f);

    // No fallback to the base keywords here.
    auto* crowd = dynamic_cast<PUParticle3DInterParticleCollider*>(t->getAffector("crowd"));
    ASSERT_NE(crowd, nullptr);
    EXPECT_FLOAT_EQ(crowd->getAdjustment(), 3.0f);
    EXPECT_EQ(crowd->getInterParticleCollisionResponse(), PUParticle3DInterParticleCollider::IPCR_ANGLE_BASED_VELOCITY);
    // The crowd's "friction 0.5" is not taken from the base collider keywords, so friction stays
    // 0.
    EXPECT_FLOAT_EQ(crowd->getFriction(), 0.0f);
    auto* crowd2 = dynamic_cast<PUParticle3DInterParticleCollider*>(t->getAffector("crowd2"));
    ASSERT_NE(crowd2, nullptr);
    // The test expects average velocity from "random_velocity".
    EXPECT_EQ(crowd2->getInterParticleCollisionResponse(), PUParticle3DInterParticleCollider::IPCR_AVERAGE_VELOCITY);
  }
  copy->release();
  system->release();
}

// The inter-particle collider changes no particle.
TEST_F(PUCollidersTest, InterParticleChangesNothing) {
  PUParticle3DInterParticleCollider* crowd = PUParticle3DInterParticleCollider::create();
  PUParticle3D p;
  p.position = Vec3(1, 2, 3);
  p.direction = Vec3(4, 5, 6);
  p.rotationSpeed = 7;
  step(crowd, &p, 0.1f);
  EXPECT_EQ(p.position, Vec3(1, 2, 3));
  EXPECT_EQ(p.direction, Vec3(4, 5, 6));
  EXPECT_FLOAT_EQ(p.rotationSpeed, 7.0f);
  // No event flag is raised either.
  EXPECT_EQ(p.eventFlags, 0u);
}

}  // namespace
}  // namespace kite
