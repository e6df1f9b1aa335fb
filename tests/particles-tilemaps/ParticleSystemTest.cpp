/*
 * Checks how ParticleSystem emits, ages, moves and removes particles, driven directly through
 * update(dt) or through the director's scheduler. Draws replays the std::rand sequence from the
 * same seed, so a test can recompute each field the system drew and check that the system took
 * exactly that many draws. The fixture's configure sets every variance to a nonzero value, so a
 * skipped or reordered draw shifts the values of all later fields. Other tests build small
 * timelines and work out particle counts, emit counters and remaining lives by hand.
 */
#include "particles-tilemaps/ParticleSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/AutoreleasePool.h"
#include "foundation/Scheduler.h"
#include "nodes/NodeFixture.h"
#include "support/LogCapture.h"

namespace kite {
namespace {

// Recomputes the system's draws from the same seed.
struct Draws {
  // Seeding here restarts the global rand sequence, so it must happen after the system has taken
  // its own draws.
  explicit Draws(unsigned seed) { std::srand(seed); }
  // Maps each rand() onto [-1, 1]: 0 gives -1, RAND_MAX gives 1, so base + var * next() spans base
  // ± var.
  float next() { return 2.0f * (static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX)) - 1.0f; }
};

// pi / 180, for turning the degree settings for angle and rotation speed into radians.
constexpr float kDegToRad = 0.017453292f;

class ParticleSystemTest : public test::NodeTest {
 protected:
  // EXPECT rather than ASSERT because the helper returns a value; a null system records a failure
  // and is still returned.
  ParticleSystem* make(int capacity) {
    ParticleSystem* system = ParticleSystem::createWithTotalParticles(capacity);
    EXPECT_NE(system, nullptr);
    return system;
  }
  // An emitter with every shared variance set.
  void configure(ParticleSystem* s) {
    // Every base and variance differs, so each draw lands in a distinct, checkable field.
    s->setLife(2.0f);
    s->setLifeVar(0.5f);
    s->setSourcePosition(Vec2(3, 4));
    s->setPosVar(Vec2(10, 20));
    s->setStartColor(Color4F(0.5f, 0.5f, 0.9f, 1.0f));
    s->setStartColorVar(Color4F(0.2f, 0.6f, 0.3f, 0.1f));
    s->setEndColor(Color4F(0.1f, 0.2f, 0.3f, 0.0f));
    s->setEndColorVar(Color4F(0.1f, 0.1f, 0.1f, 0.1f));
    s->setStartSize(8.0f);
    s->setStartSizeVar(4.0f);
    s->setEndSize(2.0f);
    s->setEndSizeVar(1.0f);
    s->setStartSpin(10.0f);
    s->setStartSpinVar(5.0f);
    s->setEndSpin(90.0f);
    s->setEndSpinVar(30.0f);
    s->setAngle(45.0f);
    s->setAngleVar(30.0f);
    s->setSpeed(100.0f);
    s->setSpeedVar(20.0f);
    s->setRadialAccel(5.0f);
    s->setRadialAccelVar(2.0f);
    s->setTangentialAccel(7.0f);
    s->setTangentialAccelVar(3.0f);
    s->setStartRadius(50.0f);
    s->setStartRadiusVar(10.0f);
    s->setEndRadius(5.0f);
    s->setEndRadiusVar(2.0f);
    s->setRotatePerSecond(90.0f);
    s->setRotatePerSecondVar(45.0f);
  }
};

// Compares only the source and destination factors.
bool sameBlend(const BlendFunc& a, const BlendFunc& b) { return a.src == b.src && a.dst == b.dst; }

// Recomputes the colour clamp to [0, 1]; for example 0.9 + 0.3 * 0.5 = 1.05 becomes 1.
float clamp01(float v) { return v < 0 ? 0 : (v < 1 ? v : 1); }

struct InitCase {
  ParticleSystem::EmitterMode mode;
  float endSize;
  float endRadius;
  bool rotationIsDir;
};

// Every field from the draws in their order; endSize -1 takes no draw,
// endRadius -1 still takes one.
TEST_F(ParticleSystemTest, InitParticleDrawsFieldsInOrder) {
  // The second case checks that endSize -1 skips a draw; the fourth that endRadius -1 in radius
  // mode still takes one.
  const InitCase cases[] = {
      {ParticleSystem::EmitterMode::Gravity, 2.0f, 5.0f, false},
      {ParticleSystem::EmitterMode::Gravity, -1.0f, 5.0f, true},
      {ParticleSystem::EmitterMode::Radius, 2.0f, 5.0f, false},
      {ParticleSystem::EmitterMode::Radius, -1.0f, -1.0f, false},
  };
  for (const InitCase& c : cases) {
    // Trace key mode * 100 + endSize * 10 + rotationIsDir: the four cases give 20, -9, 120 and 90.
    SCOPED_TRACE(static_cast<int>(c.mode) * 100 + static_cast<int>(c.endSize) * 10 + c.rotationIsDir);
    ParticleSystem* s = make(4);
    configure(s);
    s->setEmitterMode(c.mode);
    s->setEndSize(c.endSize);
    s->setEndRadius(c.endRadius);
    s->setRotationIsDir(c.rotationIsDir);
    // Relative with the node at (7, 9) makes startPosition record the node position, checked
    // below.
    s->setPositionType(ParticleSystem::PositionType::Relative);
    s->setPosition(7, 9);

    // Seeding just before addParticle makes the system consume the sequence from its start; the
    // rand() right after captures the first value it left unused.
    std::srand(1234);
    ASSERT_TRUE(s->addParticle());
    const float after = std::rand();
    const sParticle& p = s->getParticles()[0];

    // Reseeding replays the same values in the order the system is expected to draw them.
    Draws r(1234);
    const float life = std::max(0.0f, 2.0f + 0.5f * r.next());
    EXPECT_FLOAT_EQ(p.remainingLife, life);
    // The spawn position is the source position plus posVar times a draw; the node position (7, 9)
    // is not added.
    const float px = 3 + 10 * r.next();
    const float py = 4 + 20 * r.next();
    EXPECT_EQ(p.position, Vec2(px, py));
    // Start colour r, g, b, a, then end colour r, g, b, a: eight consecutive draws.
    const float sr = clamp01(0.5f + 0.2f * r.next()), sg = clamp01(0.5f + 0.6f * r.next());
    const float sb = clamp01(0.9f + 0.3f * r.next()), sa = clamp01(1.0f + 0.1f * r.next());
    const float er = clamp01(0.1f + 0.1f * r.next()), eg = clamp01(0.2f + 0.1f * r.next());
    const float eb = clamp01(0.3f + 0.1f * r.next()), ea = clamp01(0.0f + 0.1f * r.next());
    EXPECT_FLOAT_EQ(p.color.r, sr);
    EXPECT_FLOAT_EQ(p.color.g, sg);
    EXPECT_FLOAT_EQ(p.color.b, sb);
    EXPECT_FLOAT_EQ(p.color.a, sa);
    // The delta spreads the change over the particle's life, so the colour reaches the end colour
    // as it dies.
    EXPECT_FLOAT_EQ(p.deltaColor.r, (er - sr) / life);
    EXPECT_FLOAT_EQ(p.deltaColor.g, (eg - sg) / life);
    EXPECT_FLOAT_EQ(p.deltaColor.b, (eb - sb) / life);
    EXPECT_FLOAT_EQ(p.deltaColor.a, (ea - sa) / life);
    const float size = std::max(0.0f, 8 + 4 * r.next());
    EXPECT_FLOAT_EQ(p.size, size);
    // With endSize -1 the size stays fixed and no draw is consumed, so the next draw goes to the
    // start spin.
    if (c.endSize == -1.0f) {
      EXPECT_EQ(p.deltaSize, 0.0f);
    } else {
      EXPECT_FLOAT_EQ(p.deltaSize, (std::max(0.0f, 2 + 1 * r.next()) - size) / life);
    }
    const float a = 10 + 5 * r.next();
    const float b = 90 + 30 * r.next();
    EXPECT_FLOAT_EQ(p.deltaRotation, (b - a) / life);
    EXPECT_EQ(p.startPosition, Vec2(7, 9));
    // The angle draw is taken in both modes, before any mode-specific draws.
    const float theta = (45 + 30 * r.next()) * kDegToRad;
    if (c.mode == ParticleSystem::EmitterMode::Gravity) {
      const float v = 100 + 20 * r.next();
      EXPECT_FLOAT_EQ(p.velocity.x, std::cos(theta) * v);
      EXPECT_FLOAT_EQ(p.velocity.y, std::sin(theta) * v);
      EXPECT_FLOAT_EQ(p.radialAccel, 5 + 2 * r.next());
      EXPECT_FLOAT_EQ(p.tangentialAccel, 7 + 3 * r.next());
      // With rotationIsDir the rotation follows the velocity direction in degrees, negated
      // (-57.29578 is -180 / pi); otherwise it is the start spin a.
      EXPECT_FLOAT_EQ(p.rotation, c.rotationIsDir ? std::atan2(p.velocity.y, p.velocity.x) * -57.29578f : a);
    } else {
      const float r0 = 50 + 10 * r.next();
      // The end-radius draw is consumed even when endRadius is -1; r1 is then unused and
      // deltaRadius is 0.
      const float r1 = c.endRadius + 2 * r.next();
      EXPECT_FLOAT_EQ(p.radius, r0);
      if (c.endRadius == -1.0f) {
        EXPECT_EQ(p.deltaRadius, 0.0f);
      } else {
        EXPECT_FLOAT_EQ(p.deltaRadius, (r1 - r0) / life);
      }
      EXPECT_FLOAT_EQ(p.angle, theta);
      EXPECT_FLOAT_EQ(p.angularSpeed, (90 + 45 * r.next()) * kDegToRad);
      EXPECT_FLOAT_EQ(p.rotation, a);
    }
    // No draw more and none fewer.
    EXPECT_EQ(after, static_cast<float>(std::rand()));
  }
}

// One step of each motion model, recomputed; yCoordFlipped -1 mirrors both
// axes in gravity mode and only y in radius mode.
TEST_F(ParticleSystemTest, MotionModelsAndFlippedY) {
  // Mode 0 is gravity and 1 is radius, matching the branch below.
  for (int mode = 0; mode < 2; ++mode) {
    for (int flip : {1, -1}) {
      SCOPED_TRACE(mode * 10 + flip);
      ParticleSystem* s = make(1);
      configure(s);
      s->setGravity(Vec2(0, -50));
      s->setEmitterMode(static_cast<ParticleSystem::EmitterMode>(mode));
      // Grouped keeps positions in the node's own space, so no node or parent offset enters the
      // expected values.
      s->setPositionType(ParticleSystem::PositionType::Grouped);
      s->setYCoordFlipped(flip);
      ASSERT_TRUE(s->addParticle());
      // Copied, because update rewrites the record in place.
      const sParticle p0 = s->getParticles()[0];
      const float dt = 0.1f;
      s->update(dt);
      const sParticle& p = s->getParticles()[0];
      Vec2 expected;
      if (mode == 0) {
        // Radial and tangential directions come from the normalized position, and the tangent is
        // the normal turned a quarter turn counterclockwise. Acceleration updates the velocity
        // first, then the position moves by the new velocity times dt, scaled as a whole by the
        // flip.
        const Vec2 n = p0.position.getNormalized();
        const Vec2 t(-n.y, n.x);
        const Vec2 v = p0.velocity + (n * p0.radialAccel + t * p0.tangentialAccel + Vec2(0, -50)) * dt;
        expected = p0.position + v * dt * static_cast<float>(flip);
        EXPECT_FLOAT_EQ(p.velocity.x, v.x);
      } else {
        // Angle and radius advance, and the position comes from negated cos and sin; for example
        // angle 0 with radius 50 gives (-50, 0). The flip negates only y.
        const float angle = p0.angle + p0.angularSpeed * dt;
        const float radius = p0.radius + p0.deltaRadius * dt;
        expected = Vec2(-std::cos(angle) * radius, -std::sin(angle) * radius * flip);
      }
      EXPECT_FLOAT_EQ(p.position.x, expected.x);
      EXPECT_FLOAT_EQ(p.position.y, expected.y);
      EXPECT_FLOAT_EQ(p.size, std::max(0.0f, p0.size + p0.deltaSize * dt));
      EXPECT_FLOAT_EQ(p.color.g, p0.color.g + p0.deltaColor.g * dt);
      EXPECT_FLOAT_EQ(p.rotation, p0.rotation + p0.deltaRotation * dt);
      EXPECT_FLOAT_EQ(p.remainingLife, p0.remainingLife - dt);
    }
  }
}

// A particle at exactly the origin has no radial direction.
TEST_F(ParticleSystemTest, ParticleAtTheOriginGetsOnlyGravity) {
  // Expected trace: velocity (0, -10) * 0.5 = (0, -5), position (0, -5) * 0.5 = (0, -2.5). Any
  // radial or tangential term would move it off this point.
  ParticleSystem* s = make(1);
  s->setLife(1.0f);
  s->setRadialAccel(100.0f);
  s->setTangentialAccel(100.0f);
  s->setGravity(Vec2(0, -10));
  ASSERT_TRUE(s->addParticle());
  s->update(0.5f);
  EXPECT_EQ(s->getParticles()[0].position, Vec2(0, -2.5f));
}

// Emission: one particle per 1/rate owed; a full system banks no time.
TEST_F(ParticleSystemTest, FullSystemBanksNoTime) {
  // Rate 10 means one particle per 0.1 s.
  ParticleSystem* s = make(2);
  s->setLife(1.0f);
  s->setEmissionRate(10.0f);
  s->setDuration(-1.0f);
  s->update(0.25f);  // owes 2.5 emissions, room for 2
  EXPECT_EQ(s->getParticleCount(), 2);
  // 0.25 - 2 * 0.1 = 0.05 stays in the emit counter.
  EXPECT_FLOAT_EQ(s->getEmitCounter(), 0.05f);
  s->update(1.0f);  // full: no time banked, and both die
  EXPECT_EQ(s->getParticleCount(), 0);
  EXPECT_FLOAT_EQ(s->getEmitCounter(), 0.05f);
  // 0.05 + 0.06 = 0.11 pays for exactly one emission, leaving about 0.01.
  s->update(0.06f);  // room again: one, no burst
  EXPECT_EQ(s->getParticleCount(), 1);
  EXPECT_TRUE(s->isActive());
}

TEST_F(ParticleSystemTest, DurationAndRate) {
  {
    // Duration 0 stops on the first update with time, after emitting what it owed.
    ParticleSystem* s = make(10);
    // With no duration set, this block shows that a system stops after its first update that has
    // time.
    s->setLife(5.0f);
    s->setEmissionRate(10.0f);
    s->update(0.0f);
    EXPECT_TRUE(s->isActive());
    s->update(0.25f);
    EXPECT_FALSE(s->isActive());
    EXPECT_EQ(s->getParticleCount(), 2);
    EXPECT_EQ(s->getEmitCounter(), 0.0f);
    EXPECT_EQ(s->getElapsed(), 0.0f);
    // Life 5 keeps both particles alive after another second.
    s->update(1.0f);
    EXPECT_EQ(s->getParticleCount(), 2);  // inactive: they age, nothing new
  }
  {
    // Duration -1 never stops.
    ParticleSystem* s = make(10);
    s->setLife(0.01f);
    s->setEmissionRate(10.0f);
    s->setDuration(-1.0f);
    // Each one-second step kills the particle born in the previous step and emits again, so the
    // system keeps running and elapsed sums to 100.
    for (int i = 0; i < 100; ++i) s->update(1.0f);
    EXPECT_TRUE(s->isActive());
    EXPECT_FLOAT_EQ(s->getElapsed(), 100.0f);
  }
  {
    // Rate 0 emits nothing and elapsed does not advance; live ones still die.
    ParticleSystem* s = make(10);
    // With no rate set, the update neither emits nor advances elapsed, so duration 0.5 never ends
    // the system; the particle dies at 1.2 s.
    s->setLife(1.0f);
    s->setDuration(0.5f);
    ASSERT_TRUE(s->addParticle());
    s->update(0.6f);
    EXPECT_TRUE(s->isActive());
    EXPECT_EQ(s->getElapsed(), 0.0f);
    EXPECT_EQ(s->getParticleCount(), 1);
    s->update(0.6f);
    EXPECT_EQ(s->getParticleCount(), 0);
  }
  {
    // A capacity of 0 never emits.
    ParticleSystem* s = make(0);
    s->setLife(1.0f);
    s->setEmissionRate(100.0f);
    s->update(1.0f);
    EXPECT_EQ(s->getParticleCount(), 0);
    EXPECT_FALSE(s->addParticle());
  }
}

// Live particles die at the next update; new ones come from that update on.
TEST_F(ParticleSystemTest, ResetSystemKillsLiveParticles) {
  // 0.35 s at rate 10 gives three particles and 0.05 owed.
  ParticleSystem* s = make(10);
  s->setLife(5.0f);
  s->setEmissionRate(10.0f);
  s->setDuration(-1.0f);
  s->update(0.35f);
  ASSERT_EQ(s->getParticleCount(), 3);
  s->stopSystem();
  s->resetSystem();
  EXPECT_TRUE(s->isActive());
  EXPECT_EQ(s->getElapsed(), 0.0f);
  // The cursor still counts the three old records: reset marks them to die at the next update
  // rather than removing them now.
  EXPECT_EQ(s->getQuadCursor(), 3);
  EXPECT_EQ(s->getEmitCounter(), 0.0f);
  // 0.15 pays for one emission, and the new particle is aged by the full 0.15 in that same update,
  // giving 5 - 0.15 = 4.85.
  s->update(0.15f);  // one new, the three old ones gone
  EXPECT_EQ(s->getParticleCount(), 1);
  EXPECT_FLOAT_EQ(s->getParticles()[0].remainingLife, 4.85f);
}

// Dying particles are replaced by the last live one, simulated in the same pass.
TEST_F(ParticleSystemTest, DeathMovesTheLastRecord) {
  // Lives 0.05, 1 and 2 in slots 0, 1 and 2. After 0.1 s the first dies, the 2.0 record moves into
  // slot 0 and is aged in the same pass to 1.9, and slot 1 holds 0.9.
  ParticleSystem* s = make(3);
  for (float life : {0.05f, 1.0f, 2.0f}) {
    s->setLife(life);
    ASSERT_TRUE(s->addParticle());
  }
  s->update(0.1f);
  ASSERT_EQ(s->getParticleCount(), 2);
  EXPECT_FLOAT_EQ(s->getParticles()[0].remainingLife, 1.9f);
  EXPECT_FLOAT_EQ(s->getParticles()[1].remainingLife, 0.9f);
}

// Free keeps particles in the world, Relative in the parent, Grouped follows the node.
class DrawRecorder : public ParticleSystem {
 public:
  // Built with a pool of one and autoreleased, so the pool owns it until a parent retains it.
  static DrawRecorder* create() {
    auto* s = new DrawRecorder();
    s->initWithTotalParticles(1);
    s->autorelease();
    return s;
  }
  // Captures the position that update hands to drawing, instead of writing a quad.
  void updateQuadWithParticle(sParticle*, const Vec2& position) override { drawn = position; }
  Vec2 drawn;
};

// The node starts at (5, 5) under a parent at (100, 100). Moving the node +10 in x shifts Free and
// Relative particles by -10; moving the parent +20 in y shifts only Free ones by -20.
TEST_F(ParticleSystemTest, PositionTypesFollowNodeAndParent) {
  struct Case {
    ParticleSystem::PositionType type;
    Vec2 afterNodeMove;
    Vec2 afterParentMove;
  };
  const Case cases[] = {
      {ParticleSystem::PositionType::Free, Vec2(-10, 0), Vec2(-10, -20)},
      {ParticleSystem::PositionType::Relative, Vec2(-10, 0), Vec2(-10, 0)},
      {ParticleSystem::PositionType::Grouped, Vec2(0, 0), Vec2(0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    Node* parent = Node::create();
    DrawRecorder* s = DrawRecorder::create();
    parent->addChild(s);
    parent->setPosition(100, 100);
    s->setPosition(5, 5);
    s->setPositionType(c.type);
    s->setLife(10.0f);
    ASSERT_TRUE(s->addParticle());
    // A zero step moves nothing, so drawn reflects only the position-type offset.
    s->update(0.0f);
    EXPECT_EQ(s->drawn, Vec2(0, 0));
    s->setPosition(15, 5);
    s->update(0.0f);
    EXPECT_EQ(s->drawn, c.afterNodeMove);
    parent->setPosition(100, 120);
    s->update(0.0f);
    EXPECT_EQ(s->drawn, c.afterParentMove);
  }
}

// Removed from its parent in the update its last particle dies, active or not.
TEST_F(ParticleSystemTest, AutoRemoveOnFinishRemovesTheNode) {
  Node* parent = Node::create();
  // Retained so that clearing the pool leaves the parent alive, and entered so that the child's
  // updates are scheduled; both are undone at the end.
  parent->retain();
  parent->onEnter();
  ParticleSystem* s = make(5);
  s->setLife(0.2f);
  s->setEmissionRate(5.0f);
  s->setDuration(-1.0f);
  s->setAutoRemoveOnFinish(true);
  parent->addChild(s);
  Scheduler* scheduler = director()->getScheduler();
  // Rate 5 needs 0.2 s per particle, and 0.1 owes only half of one.
  scheduler->update(0.1f);  // nothing owed yet
  EXPECT_EQ(s->getParent(), parent);
  // 0.1 + 0.15 = 0.25 emits one, and its life of 0.2 is aged to 0.05; the next 0.1 step kills it
  // without owing a new one.
  scheduler->update(0.15f);  // one born, 0.05 left
  EXPECT_EQ(s->getParticleCount(), 1);
  // The parent holds the last reference, so the removal frees the system.
  PoolManager::getInstance()->getCurrentPool()->clear();
  EXPECT_EQ(s->getReferenceCount(), 1u);
  scheduler->update(0.1f);  // it dies: the node goes
  EXPECT_TRUE(parent->getChildren().empty());
  // Removal also stopped the scheduled update, or this step would reach a freed system.
  scheduler->update(0.1f);  // no update reaches the freed system
  parent->onExit();
  parent->release();
}

TEST_F(ParticleSystemTest, CapacityLimits) {
  test::LogCapture logs;
  // -1 and 100001 are refused with a log mentioning capacity; 100000 is accepted below as the
  // limit.
  EXPECT_EQ(ParticleSystem::createWithTotalParticles(-1), nullptr);
  EXPECT_EQ(ParticleSystem::createWithTotalParticles(100001), nullptr);
  EXPECT_TRUE(logs.contains("capacity"));
  ParticleSystem* s = make(100000);
  EXPECT_EQ(s->getAllocatedCount(), 100000);
  // The maximum is global and static, so it is put back to 100000 for the tests that follow.
  ParticleSystem::setMaxTotalParticles(10);
  EXPECT_EQ(ParticleSystem::createWithTotalParticles(11), nullptr);
  ParticleSystem::setMaxTotalParticles(100000);
  // The base class never grows the pool.
  ParticleSystem* small = make(4);
  // 9 exceeds the pool of 4 and is ignored; 2 fits and is taken. init() then resets the total to
  // 150.
  small->setTotalParticles(9);
  EXPECT_EQ(small->getTotalParticles(), 4);
  small->setTotalParticles(2);
  EXPECT_EQ(small->getTotalParticles(), 2);
  EXPECT_TRUE(small->init());
  EXPECT_EQ(small->getTotalParticles(), 150);
}

TEST_F(ParticleSystemTest, BlendFunctions) {
  ParticleSystem* s = make(1);
  // A new system defaults to premultiplied alpha blending, active, with the Free position type.
  // Turning additive off returns to premultiplied, and setting ADDITIVE directly reads back as
  // additive.
  EXPECT_TRUE(sameBlend(s->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED));
  s->setBlendAdditive(true);
  EXPECT_TRUE(s->isBlendAdditive());
  s->setBlendAdditive(false);
  EXPECT_TRUE(sameBlend(s->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED));
  s->setBlendFunc(BlendFunc::ADDITIVE);
  EXPECT_TRUE(s->isBlendAdditive());
  EXPECT_TRUE(s->isActive());
  EXPECT_EQ(s->getPositionType(), ParticleSystem::PositionType::Free);
}

}  // namespace
}  // namespace kite
