/*
 * Tests each observer type: which type words the manager knows, how an observer block in a script
 * sets base and type fields, and what each condition's observe returns for hand-built particles.
 * Some tests create observers directly and call observe, preUpdateObserver or postUpdateObserver
 * themselves. Others load a script through the PUScriptEffectTest fixture, advance the technique
 * with step and count event-handler runs through countEvents, so the observer runs inside a live
 * technique.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "PUScriptEffect.h"
#include "particles-3d/PUObserverManager.h"
#include "particles-3d/PUObserverTypes.h"

namespace kite {
namespace {

using PUObserverTypesTest = test::PUScriptEffectTest;

// Builds a particle whose only set field is eventFlags; everything else keeps its default.
PUParticle3D puObservedParticle(uint32_t flags) {
  PUParticle3D particle;
  particle.eventFlags = flags;
  return particle;
}

// The type table and the observer block: type word, header name, base and type properties.
TEST_F(PUObserverTypesTest, Section) {
  // All eleven type words must resolve to both a translator and a new observer.
  const char* const names[] = {"OnClear",    "OnCollision", "OnCount",  "OnEmission", "OnEventFlag", "OnExpire",
                               "OnPosition", "OnQuota",     "OnRandom", "OnTime",     "OnVelocity"};
  for (const char* name : names) {
    EXPECT_NE(PUObserverManager::Instance()->getTranslator(name), nullptr) << name;
    PUObserver* observer = PUObserverManager::Instance()->createObserver(name);
    ASSERT_NE(observer, nullptr) << name;
  }
  // Type words are matched with their case, so "ontime" finds nothing.
  EXPECT_EQ(PUObserverManager::Instance()->createObserver("ontime"), nullptr);

  // Eight observer blocks, but the OnNothing block names an unknown type and is skipped, which
  // leaves seven observers in script order.
  const std::string script = R"(system fx
{
    technique t
    {
        observer OnTime myName
        {
            enabled false
            observe_particle_type emitter_particle
            observe_interval 0.25
            observe_until_event true
            on_time equals 2
            since_start_system true
        }
        observer OnCount
        {
            observe_particle_type no_such_particle
            count_threshold sometimes 7
        }
        observer OnCount short
        {
            count_threshold greater_than
        }
        observer OnPosition
        {
            position_y greater_than 10
            position_x less_than 1 2
        }
        observer OnEventFlag
        {
            event_flag 12
        }
        observer OnRandom
        {
            random_threshold 0.75
        }
        observer OnVelocity
        {
            velocity_threshold greater_than 4
        }
        observer OnNothing skipped
        {
        }
    }
}
)";
  ASSERT_NE(load(script), nullptr);
  const auto& observers = technique("t")->getObservers();
  // Seven, not eight: the OnNothing block adds nothing.
  ASSERT_EQ(observers.size(), 7u);
  auto* time = dynamic_cast<PUOnTimeObserver*>(observers[0]);
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(time->getName(), "myName");
  EXPECT_EQ(time->getObserverType(), "OnTime");
  EXPECT_EQ(technique("t")->getObserver("myName"), time);
  EXPECT_FALSE(time->isEnabled());
  EXPECT_EQ(time->getParticleTypeToObserve(), PUParticle3D::EMITTER);
  EXPECT_FLOAT_EQ(time->getObserverInterval(), 0.25f);
  EXPECT_TRUE(time->isObserveUntilEvent());
  EXPECT_EQ(time->getCompare(), EQUALS);
  EXPECT_FLOAT_EQ(time->getThreshold(), 2.0f);
  EXPECT_TRUE(time->isSinceStartSystem());
  // The unknown particle type word leaves the type unset, and the unknown compare word "sometimes"
  // still gives LESS_THAN, with threshold 7.
  auto* count = static_cast<PUOnCountObserver*>(observers[1]);
  EXPECT_FALSE(count->isParticleTypeToObserveSet());
  EXPECT_EQ(count->getCompare(), LESS_THAN);
  EXPECT_EQ(count->getThreshold(), 7u);
  // "count_threshold greater_than" without a number leaves the threshold at 0.
  EXPECT_EQ(static_cast<PUOnCountObserver*>(observers[2])->getThreshold(), 0u);
  auto* position = static_cast<PUOnPositionObserver*>(observers[3]);
  // position_y with one number checks axis 1 against 10; position_x with two numbers is not taken,
  // so axis 0 stays unchecked and x stays 0.
  EXPECT_TRUE(position->isChecked(1));
  EXPECT_FALSE(position->isChecked(0));
  EXPECT_EQ(position->getPositionThreshold(), Vec3(0, 10, 0));
  EXPECT_EQ(static_cast<PUOnEventFlagObserver*>(observers[4])->getFlagMask(), 12u);
  EXPECT_FLOAT_EQ(static_cast<PUOnRandomObserver*>(observers[5])->getThreshold(), 0.75f);
  EXPECT_EQ(static_cast<PUOnVelocityObserver*>(observers[6])->getCompare(), GREATER_THAN);

  // A copy of the technique copies each observer's own fields.
  PUParticleSystem3D* copy = technique("t")->clone();
  // The clone is looked up by name and by index to show that subtype fields, not just base fields,
  // are copied.
  auto* copiedTime = dynamic_cast<PUOnTimeObserver*>(copy->getObserver("myName"));
  ASSERT_NE(copiedTime, nullptr);
  EXPECT_EQ(copiedTime->getCompare(), EQUALS);
  EXPECT_TRUE(copiedTime->isSinceStartSystem());
  EXPECT_EQ(static_cast<PUOnPositionObserver*>(copy->getObservers()[3])->getPositionThreshold(), Vec3(0, 10, 0));
}

// OnCount against 3 over six emitted particles after a start; unemitted records never count.
TEST_F(PUObserverTypesTest, CountThreshold) {
  struct Case {
    ComparisonOperator op;
    const char* fires;
  };
  // Each round the emitted counter rises by one, so the counts are 1 to 6 against a threshold of
  // 3. LESS_THAN fires for 1 and 2 ("110000"), EQUALS only for 3 ("001000"), and GREATER_THAN for
  // 4, 5 and 6 ("000111").
  const Case cases[] = {{LESS_THAN, "110000"}, {EQUALS, "001000"}, {GREATER_THAN, "000111"}};
  for (const Case& c : cases) {
    PUOnCountObserver* observer = PUOnCountObserver::create();
    observer->setCompare(c.op);
    observer->setThreshold(3);
    observer->notifyStart();
    PUParticle3D quiet = puObservedParticle(0);
    PUParticle3D emitted = puObservedParticle(PUParticle3D::EMITTED);
    std::string fired;
    for (int i = 0; i < 6; ++i) {
      // The particle without the EMITTED flag is asked before each emitted one and must never fire
      // or change the count.
      EXPECT_FALSE(observer->observe(&quiet, 0.1f));
      fired += observer->observe(&emitted, 0.1f) ? '1' : '0';
    }
    EXPECT_EQ(fired, c.fires) << c.op;
  }
}

// The conditions on one particle, as a table.
TEST_F(PUObserverTypesTest, ParticleConditions) {
  PUOnEventFlagObserver* flag = PUOnEventFlagObserver::create();
  flag->setFlagMask(0x30);
  PUOnVelocityObserver* faster = PUOnVelocityObserver::create();
  faster->setCompare(GREATER_THAN);
  faster->setThreshold(5);
  PUOnVelocityObserver* about = PUOnVelocityObserver::create();
  about->setCompare(EQUALS);
  about->setThreshold(5);
  PUOnPositionObserver* high = PUOnPositionObserver::create();
  // The threshold of 10 on axis 1 is multiplied by the y scale of 2, giving 20, so y = 21 passes
  // while y = 15 only clears the unscaled value.
  high->setAxis(1, GREATER_THAN, 10);
  high->notifyRescaled(Vec3(1, 2, 1));
  // A default OnTime observer: the cases expect a particle that has lived 0.01 s to match and one
  // that has not lived at all not to.
  PUOnTimeObserver* aged = PUOnTimeObserver::create();

  struct Case {
    const char* what;
    PUObserver* observer;
    uint32_t flags;
    float speed;
    float y;
    float age;
    bool expected;
  };
  const Case cases[] = {
      {"flag shares a bit", flag, 0x10, 0, 0, 0, true},
      {"flag shares none", flag, 0x0f, 0, 0, 0, false},
      {"faster", faster, 0, 6, 0, 0, true},
      {"not faster", faster, 0, 5, 0, 0, false},
      {"within 1 %", about, 0, 5.04f, 0, 0, true},
      {"beyond 1 %", about, 0, 5.1f, 0, 0, false},
      {"above the scaled threshold", high, 0, 0, 21, 0, true},
      {"above the unscaled only", high, 0, 0, 15, 0, false},
      {"has lived", aged, 0, 0, 0, 0.01f, true},
      {"new", aged, 0, 0, 0, 0, false},
      {"emitted", PUOnEmissionObserver::create(), PUParticle3D::EMITTED, 0, 0, 0, true},
      {"not emitted", PUOnEmissionObserver::create(), PUParticle3D::EXPIRED, 0, 0, 0, false},
      {"expired", PUOnExpireObserver::create(), PUParticle3D::EXPIRED, 0, 0, 0, true},
      {"collided", PUOnCollisionObserver::create(), PUParticle3D::COLLIDED, 0, 0, 0, true},
      {"not collided", PUOnCollisionObserver::create(), PUParticle3D::EMITTED, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    PUParticle3D particle = puObservedParticle(c.flags);
    // Speed is set through direction alone, with both original values held at 1 in every case, so
    // only the table's numbers differ between rows.
    particle.direction = Vec3(c.speed, 0, 0);
    particle.originalVelocity = 1;
    particle.originalScaledDirectionLength = 1;
    particle.position = Vec3(0, c.y, 0);
    particle.totalTimeToLive = 1;
    // With a total life of 1, timeToLive = 1 − age, so the age column is the time lived in
    // seconds.
    particle.timeToLive = 1 - c.age;
    EXPECT_EQ(c.observer->observe(&particle, 0.1f), c.expected) << c.what;
    // A null particle must give false for every type in the table.
    EXPECT_FALSE(c.observer->observe(nullptr, 0.1f)) << c.what;
  }
}

// OnClear fires once, with no particle, in the post-update of the frame the last particle went, and
// again only after particles came and went again.
TEST_F(PUObserverTypesTest, ClearFiresOnceEmpty) {
  // Forced emission of 3 particles that live 0.15 s: they are gone by the end of the second 0.1 s
  // step, so the run count goes 0, 1 and then stays 1.
  ASSERT_NE(load("system fx\n{\n  technique t\n  {\n    emitter Point e\n    {\n      emission_rate 3\n"
                 "      force_emission true\n      time_to_live 0.15\n    }\n"
                 "    observer OnClear\n    {\n    }\n  }\n}\n"),
            nullptr);
  PUParticleSystem3D* t = technique("t");
  test::CountingHandler* handler = countEvents(t);
  const int runsPerFrame[] = {0, 1, 1, 1, 1};
  for (int expected : runsPerFrame) {
    step(0.1f);
    EXPECT_EQ(handler->runs, expected);
  }
  EXPECT_EQ(handler->withParticle, 0);
  // Two more particles come and expire within four steps, which must add exactly one more run.
  t->forceEmission(t->getEmitter("e"), 2);
  step(0.1f, 4);
  EXPECT_EQ(handler->runs, 2);
}

// OnQuota: all records against the sum of quotas; a type without a quota is always reached.
TEST_F(PUObserverTypesTest, QuotaReached) {
  PUParticleSystem3D* t = PUParticleSystem3D::create();
  // The other quotas are set to 0 so that the visual quota alone makes up the sum of quotas.
  t->setParticleQuota(0);
  t->setEmittedEmitterQuota(0);
  t->setEmittedSystemQuota(0);
  struct Case {
    bool restrict;
    PUParticle3D::ParticleType type;
    unsigned int visualQuota;
    bool reached;
  };
  // No record is alive in any case. AFFECTOR has no quota and counts as reached; a visual quota of
  // 0 is reached by 0 records; a visual quota of 5, whether restricted or summed, is not.
  const Case cases[] = {{true, PUParticle3D::AFFECTOR, 100, true},
                        {true, PUParticle3D::VISUAL, 0, true},
                        {true, PUParticle3D::VISUAL, 5, false},
                        {false, PUParticle3D::VISUAL, 5, false}};
  for (const Case& c : cases) {
    t->setParticleQuota(c.visualQuota);
    PUOnQuotaObserver* observer = PUOnQuotaObserver::create();
    t->addObserver(observer);
    if (c.restrict) observer->setParticleTypeToObserve(c.type);
    // Before postUpdateObserver the observer must not report the quota as reached.
    EXPECT_FALSE(observer->observe(nullptr, 0.1f));
    observer->postUpdateObserver(0.1f);
    EXPECT_EQ(observer->observe(nullptr, 0.1f), c.reached) << c.type << " " << c.visualQuota;
    // Removes this case's observer so the next case starts with only its own.
    t->removerAllObserver();
  }
}

// OnTime since the start, equal to 2 s: fires in the frames within 1 % of 2 s, also with nothing alive.
TEST_F(PUObserverTypesTest, TimeSinceStart) {
  ASSERT_NE(load("system fx\n{\n  technique t\n  {\n    emitter Point e\n    {\n      emission_rate 0\n    }\n"
                 "    observer OnTime\n    {\n      on_time equals 2\n      since_start_system true\n    }\n"
                 "  }\n}\n"),
            nullptr);
  PUParticleSystem3D* t = technique("t");
  test::CountingHandler* handler = countEvents(t);
  std::vector<float> firedAt;
  // 150 frames of 1/60 s cover 2.5 s, past the 2 s target.
  for (int frame = 0; frame < 150; ++frame) {
    const int before = handler->runs;
    const float elapsed = t->getTimeElapsedSinceStart();
    step(1.0f / 60.0f);
    // The elapsed time is read before the step, so a run is tied to the time the frame started at;
    // 1 % of 2 s is the 0.02 tolerance.
    if (handler->runs > before) firedAt.push_back(elapsed);
  }
  ASSERT_FALSE(firedAt.empty());
  for (float at : firedAt) EXPECT_NEAR(at, 2.0f, 0.02f);
}

// OnRandom: a threshold of 1 never fires, 0 fires in every frame (no draw is 0 under this seed);
// no particle is passed.
TEST_F(PUObserverTypesTest, RandomThreshold) {
  // The fixed seed makes the 50 random draws the same on every run.
  std::srand(7);
  for (float threshold : {1.0f, 0.0f}) {
    PUOnRandomObserver* observer = PUOnRandomObserver::create();
    observer->setThreshold(threshold);
    auto* handler = test::CountingHandler::create();
    observer->addEventHandler(handler);
    PUParticle3D particle;
    for (int frame = 0; frame < 50; ++frame) {
      observer->preUpdateObserver(0.1f);
      observer->updateObserver(&particle, 0.1f, true);
    }
    EXPECT_EQ(handler->runs, threshold == 0.0f ? 50 : 0);
    EXPECT_EQ(handler->withParticle, 0);
  }
}

// OnCollision in a running technique: a particle a collider flagged is observed in that frame.
TEST_F(PUObserverTypesTest, CollisionFlagFromAffector) {
  ASSERT_NE(load("system fx\n{\n  technique t\n  {\n    emitter Point e\n    {\n      emission_rate 4\n"
                 "      force_emission true\n    }\n    observer OnCollision\n    {\n    }\n  }\n}\n"),
            nullptr);
  PUParticleSystem3D* t = technique("t");
  test::CountingHandler* handler = countEvents(t);
  step(0.1f);
  // Without a collider nothing sets COLLIDED, so the first step must not fire.
  EXPECT_EQ(handler->runs, 0);
  // Stands in for a collider: it sets the flag while the particles are processed.
  t->addAffector(test::FlaggingAffector::create(PUParticle3D::COLLIDED));
  step(0.1f);
  // After the flagging affector is added, each of the 4 particles is flagged and observed in the
  // same step, and each run comes with its particle.
  EXPECT_EQ(handler->runs, 4);
  EXPECT_EQ(handler->withParticle, 4);
}

}  // namespace
}  // namespace kite
