/*
 * Drives the event handler types through the PUScriptEffectTest fixture, whose load, step,
 * technique and alive helpers build a system from script, advance it, find a technique and count
 * its live particles. Handlers come from observer blocks or from create(), and are called directly
 * as handle(system, particle, time). One group checks the type table, parsing, copying and each
 * handler's effect. A second group checks DoPlacementParticle, which emits from another emitter at
 * the observed particle, and the listener links it keeps to that emitter's technique.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "PUScriptEffect.h"
#include "particles-3d/PUEmitter.h"
#include "particles-3d/PUEmitterManager.h"
#include "particles-3d/PUEventHandlerManager.h"
#include "particles-3d/PUEventHandlerTypes.h"
#include "particles-3d/PUObserver.h"
#include "particles-3d/PUObserverManager.h"

namespace kite {
namespace {

using PUEventHandlerTest = test::PUScriptEffectTest;

// A technique "t" whose point emitter "e" emits count particles at once along +x at speed 10,
// with the observer block given.
std::string puHandlerScript(const std::string& observerBlock, int count = 3, float ttl = 5.0f) {
  // For count 3 and ttl 5 this writes "emission_rate 3" and "time_to_live 5.000000", since
  // std::to_string prints six decimals. "angle 0" keeps every particle exactly on +x.
  return "system fx\n{\n  technique t\n  {\n    visual_particle_quota 50\n"
         "    emitter Point e\n    {\n      emission_rate " +
         std::to_string(count) + "\n      force_emission true\n      time_to_live " + std::to_string(ttl) +
         "\n      velocity 10\n      direction 1 0 0\n      angle 0\n    }\n" + observerBlock + "  }\n}\n";
}

// The type table: seven case-sensitive names, each with a translator and a handler of its class.
TEST_F(PUEventHandlerTest, TypeTable) {
  struct Case {
    const char* name;
    // A plain function pointer, which each capture-less lambda below converts to.
    bool (*isType)(PUEventHandler*);
  };
  const Case cases[] = {
      {"DoAffector", [](PUEventHandler* h) { return dynamic_cast<PUDoAffectorEventHandler*>(h) != nullptr; }},
      {"DoEnableComponent",
       [](PUEventHandler* h) { return dynamic_cast<PUDoEnableComponentEventHandler*>(h) != nullptr; }},
      {"DoExpire", [](PUEventHandler* h) { return dynamic_cast<PUDoExpireEventHandler*>(h) != nullptr; }},
      {"DoFreeze", [](PUEventHandler* h) { return dynamic_cast<PUDoFreezeEventHandler*>(h) != nullptr; }},
      {"DoPlacementParticle",
       [](PUEventHandler* h) { return dynamic_cast<PUDoPlacementParticleEventHandler*>(h) != nullptr; }},
      {"DoScale", [](PUEventHandler* h) { return dynamic_cast<PUDoScaleEventHandler*>(h) != nullptr; }},
      {"DoStopSystem", [](PUEventHandler* h) { return dynamic_cast<PUDoStopSystemEventHandler*>(h) != nullptr; }},
  };
  auto* manager = PUEventHandlerManager::Instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(manager->getTranslator(c.name), nullptr);
    PUEventHandler* handler = manager->createEventHandler(c.name);
    ASSERT_NE(handler, nullptr);
    EXPECT_TRUE(c.isType(handler));
  }
  for (const char* other : {"doExpire", "DOEXPIRE", "", "DoNothing"}) {
    // Names that differ only in case, the empty name and unknown names give neither a translator
    // nor a handler.
    EXPECT_EQ(manager->getTranslator(other), nullptr) << other;
    EXPECT_EQ(manager->createEventHandler(other), nullptr) << other;
  }
}

// A handler block inside an observer: its type, name and the observer's scale; a lower-case type
// makes nothing; a copy keeps its own type and takes name, parent and scale.
TEST_F(PUEventHandlerTest, Section) {
  // Four handler blocks are written. "doExpire quiet" is lower-case and makes nothing, so three
  // remain. "bad" has an unknown scale_type.
  ASSERT_NE(load(puHandlerScript("    observer OnEmission watch\n    {\n"
                                 "      handler DoExpire ender\n      {\n        scale_fraction 3\n      }\n"
                                 "      handler doExpire quiet\n      {\n      }\n"
                                 "      handler DoScale grow\n      {\n        scale_fraction 0.5\n"
                                 "        scale_type st_velocity\n      }\n"
                                 "      handler DoScale bad\n      {\n        scale_type sideways\n      }\n"
                                 "    }\n")),
            nullptr);
  PUObserver* observer = technique("t")->getObserver("watch");
  ASSERT_NE(observer, nullptr);
  ASSERT_EQ(observer->getEventHandlers().size(), 3u);
  PUEventHandler* ender = observer->getEventHandlers()[0];
  EXPECT_EQ(ender->getEventHandlerType(), "DoExpire");
  EXPECT_EQ(ender->getName(), "ender");
  EXPECT_EQ(ender->getParentObserver(), observer);
  observer->notifyRescaled(Vec3(2, 2, 2));
  // Rescaling the observer passes the scale on to its handlers.
  EXPECT_EQ(ender->getEventHandlerScale(), Vec3(2, 2, 2));
  auto* grow = dynamic_cast<PUDoScaleEventHandler*>(observer->getEventHandlers()[1]);
  ASSERT_NE(grow, nullptr);
  EXPECT_FLOAT_EQ(grow->getScaleFraction(), 0.5f);
  EXPECT_EQ(grow->getScaleType(), PUDoScaleEventHandler::VELOCITY);
  auto* bad = static_cast<PUDoScaleEventHandler*>(observer->getEventHandlers()[2]);
  // The unknown "sideways" leaves the default TIME_TO_LIVE.
  EXPECT_EQ(bad->getScaleType(), PUDoScaleEventHandler::TIME_TO_LIVE);

  PUDoScaleEventHandler* copy = PUDoScaleEventHandler::create();
  copy->setEventHandlerType("Mine");
  grow->copyAttributesTo(copy);
  // copyAttributesTo keeps the target's own type ("Mine") while taking name, parent observer,
  // scale and the DoScale fraction.
  EXPECT_EQ(copy->getEventHandlerType(), "Mine");
  EXPECT_EQ(copy->getName(), "grow");
  EXPECT_EQ(copy->getParentObserver(), observer);
  EXPECT_EQ(copy->getEventHandlerScale(), Vec3(2, 2, 2));
  EXPECT_FLOAT_EQ(copy->getScaleFraction(), 0.5f);
}

// DoExpire ends an observed particle in the next update; DoFreeze stops it where it is; neither
// needs a particle.
TEST_F(PUEventHandlerTest, ExpireAndFreeze) {
  ASSERT_NE(load(puHandlerScript("    observer OnEmission\n    {\n      handler DoExpire\n      {\n      }\n    }\n")),
            nullptr);
  step(0.1f);
  EXPECT_EQ(alive(technique("t")), 3);
  step(0.1f);
  // The first step emits and flags three particles; DoExpire ends them, so none remain after the
  // next update.
  EXPECT_EQ(alive(technique("t")), 0);

  PUDoFreezeEventHandler::create()->handle(nullptr, nullptr, 0.1f);
  // With null system and particle, both handlers return without effect.
  PUDoExpireEventHandler::create()->handle(nullptr, nullptr, 0.1f);
  PUParticle3D particle;
  PUDoFreezeEventHandler::create()->handle(nullptr, &particle, 0.1f);
  EXPECT_TRUE(particle.frozen);
}

TEST_F(PUEventHandlerTest, FrozenParticleStays) {
  // One particle at speed 10 along +x is frozen on emission. After three steps of 0.1 it is still
  // at the origin instead of at x = 3.
  ASSERT_NE(
      load(puHandlerScript("    observer OnEmission\n    {\n      handler DoFreeze\n      {\n      }\n    }\n", 1)),
      nullptr);
  step(0.1f, 3);
  auto& pool = technique("t")->getParticlePool().getActiveDataList();
  ASSERT_EQ(pool.size(), 1u);
  EXPECT_EQ(pool.front()->position, Vec3(0, 0, 0));
}

// DoStopSystem stops the whole system, every technique included.
TEST_F(PUEventHandlerTest, StopSystem) {
  const std::string script =
      "system fx\n{\n"
      "  technique other\n  {\n    emitter Point\n    {\n    }\n  }\n"
      "  technique t\n  {\n    emitter Point\n    {\n      emission_rate 10\n    }\n"
      "    observer OnEmission\n    {\n      handler DoStopSystem\n      {\n      }\n    }\n"
      "  }\n}\n";
  ASSERT_NE(load(script), nullptr);
  // Before any step, the other technique is running.
  EXPECT_EQ(technique("other")->getState(), ParticleSystem3D::State::RUNNING);
  step(0.5f);
  EXPECT_EQ(fx->getState(), ParticleSystem3D::State::STOPPED);
  EXPECT_EQ(technique("other")->getState(), ParticleSystem3D::State::STOPPED);
  // Only "t" has the handler, but the system and both techniques end up stopped.
  EXPECT_EQ(technique("t")->getState(), ParticleSystem3D::State::STOPPED);
}

// DoScale run every update for 1 s at 30 updates per second: speed × (1 + 0.2/30)^30 ≈ 1.221,
// remaining life × (1 - 0.2/30)^30 ≈ 0.82.
TEST_F(PUEventHandlerTest, ScaleGrowsExponentially) {
  PUParticle3D particle;
  particle.direction = Vec3(10, 0, 0);
  particle.timeToLive = 10.0f;
  PUDoScaleEventHandler* velocity = PUDoScaleEventHandler::create();
  velocity->setScaleType(PUDoScaleEventHandler::VELOCITY);
  PUDoScaleEventHandler* life = PUDoScaleEventHandler::create();
  for (int i = 0; i < 30; ++i) {
    velocity->handle(nullptr, &particle, 1.0f / 30.0f);
    // "life" keeps the default scale type, which acts on remaining life. Each call scales by 1 ±
    // fraction·time, so the 30 calls compound into the powers given above.
    life->handle(nullptr, &particle, 1.0f / 30.0f);
  }
  EXPECT_NEAR(particle.direction.length() / 10.0f, 1.2206f, 1e-3f);
  EXPECT_NEAR(particle.timeToLive / 10.0f, 0.8182f, 1e-3f);
  // A null particle is ignored.
  velocity->handle(nullptr, nullptr, 1.0f);
}

// DoAffector runs a disabled affector of another technique on this technique's particle; without a
// particle it runs only the pre- and post-update steps, and only with pre_post.
TEST_F(PUEventHandlerTest, AffectorOfAnotherTechnique) {
  const std::string script =
      "system fx\n{\n"
      "  technique other\n  {\n  }\n"
      "  technique t\n  {\n    emitter Point\n    {\n      emission_rate 2\n"
      "      force_emission true\n    }\n"
      "    observer OnEmission\n    {\n      handler DoAffector\n      {\n"
      "        force_affector marker\n      }\n    }\n"
      "  }\n}\n";
  // No technique has an affector named "marker" at load; it is added to "other" afterwards and
  // disabled.
  ASSERT_NE(load(script), nullptr);
  auto* marker = test::FlaggingAffector::create(1u << 8);
  marker->setName("marker");
  marker->setEnabled(false);
  technique("other")->addAffector(marker);
  step(0.1f);
  // force_emission emits two particles in the first step, and each one runs the disabled marker
  // once. pre stays 0 because pre_post is not set.
  EXPECT_EQ(marker->updates, 2);
  EXPECT_EQ(marker->pre, 0);

  struct Case {
    bool prePost;
    bool withParticle;
    int pre, updates, post;
  };
  // Each row lists pre, updates, post. With a particle the update always runs once, and pre_post
  // adds one pre and one post. Without a particle only pre_post gives pre 1 and post 1; otherwise
  // nothing runs.
  const Case cases[] = {{false, true, 0, 1, 0}, {true, true, 1, 1, 1}, {false, false, 0, 0, 0}, {true, false, 1, 0, 1}};
  for (const Case& c : cases) {
    auto* affector = test::FlaggingAffector::create(0);
    affector->setName("marker");
    // A lone system holds the affector; the handler finds it by name through the system passed to
    // handle.
    PUParticleSystem3D* lone = PUParticleSystem3D::create();
    lone->addAffector(affector);
    PUDoAffectorEventHandler* handler = PUDoAffectorEventHandler::create();
    handler->setAffectorName("marker");
    handler->setPrePost(c.prePost);
    PUParticle3D particle;
    handler->handle(lone, c.withParticle ? &particle : nullptr, 0.1f);
    EXPECT_EQ(affector->pre, c.pre);
    EXPECT_EQ(affector->updates, c.updates);
    EXPECT_EQ(affector->post, c.post);
  }
}

// DoEnableComponent switches a technique, emitter, affector or observer found by name, in its
// technique or another of the system; "enable_component" takes exactly three values.
TEST_F(PUEventHandlerTest, EnableComponent) {
  const std::string script =
      "system fx\n{\n"
      "  technique other\n  {\n    emitter Point spout\n    {\n    }\n"
      "    observer OnExpire watcher\n    {\n    }\n  }\n"
      "  technique t\n  {\n    emitter Point\n    {\n    }\n"
      "    observer OnClear\n    {\n"
      "      handler DoEnableComponent a\n      {\n        enable_component technique_component other false\n"
      "      }\n"
      "      handler DoEnableComponent b\n      {\n        enable_component emitter_component spout false\n      }\n"
      "      handler DoEnableComponent c\n      {\n        enable_component affector_component marker false\n"
      "      }\n"
      "      handler DoEnableComponent d\n      {\n        enable_component observer_component watcher false\n"
      "      }\n"
      "      handler DoEnableComponent e\n      {\n        enable_component observer_component watcher\n      }\n"
      "    }\n  }\n}\n";
  ASSERT_NE(load(script), nullptr);
  PUParticleSystem3D* other = technique("other");
  auto* marker = test::FlaggingAffector::create(0);
  marker->setName("marker");
  other->addAffector(marker);
  const auto& handlers = technique("t")->getObservers().front()->getEventHandlers();
  ASSERT_EQ(handlers.size(), 5u);
  auto* twoValues = static_cast<PUDoEnableComponentEventHandler*>(handlers[4]);
  EXPECT_EQ(twoValues->getComponentType(), PUDoEnableComponentEventHandler::CT_EMITTER);
  EXPECT_EQ(twoValues->getComponentName(), "");
  // Handler "e" gives only two values, so the line is not applied. It keeps the default emitter
  // type, an empty name and enabled true.
  EXPECT_TRUE(twoValues->isComponentEnabled());

  struct Case {
    int handler;
    std::function<bool()> enabled;
  };
  const Case cases[] = {
      {0, [&] { return other->isEnabled(); }},
      {1, [&] { return other->getEmitter("spout")->isEnabled(); }},
      {2, [&] { return marker->isEnabled(); }},
      {3, [&] { return other->getObserver("watcher")->isEnabled(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handler);
    EXPECT_TRUE(c.enabled());
    // Each handler runs with technique "t", yet finds and disables its target in technique
    // "other".
    handlers[c.handler]->handle(technique("t"), nullptr, 0.1f);
    EXPECT_FALSE(c.enabled());
  }
}

}  // namespace
}  // namespace kite

namespace kite {
namespace {

// Rockets that burst into sparks of another technique where they end.
const char* const kPlacementScript = R"(system fx
{
    technique rockets
    {
        visual_particle_quota 10
        emitter Point launcher
        {
            emission_rate 2
            force_emission true
            time_to_live 0.25
            velocity 100
            direction 0 1 0
            angle 0
            colour 1 0 0 1
        }
        observer OnExpire
        {
            handler DoPlacementParticle
            {
                force_emitter burst
                number_of_particles 5
                inherit_colour true
            }
        }
    }
    technique sparks
    {
        visual_particle_quota 50
        emitter Point burst
        {
            emission_rate 0
            time_to_live 10
            velocity 0
        }
    }
}
)";

using PUPlacementTest = test::PUScriptEffectTest;

PUDoPlacementParticleEventHandler* puPlacementHandler(PUParticleSystem3D* technique) {
  // Relies on the script layout: the first handler of the technique's first observer.
  return static_cast<PUDoPlacementParticleEventHandler*>(technique->getObservers().front()->getEventHandlers().front());
}

// Five sparks per rocket, at the rocket's last position and with its colour.
TEST_F(PUPlacementTest, PlacesParticlesOfAnotherTechnique) {
  ASSERT_NE(load(kPlacementScript), nullptr);
  PUParticleSystem3D* sparks = technique("sparks");
  step(0.1f, 2);
  EXPECT_EQ(alive(sparks), 0);
  step(0.1f);
  EXPECT_EQ(alive(technique("rockets")), 0);
  // Rockets live 0.25 s, so they survive two steps of 0.1 and expire in the third. Each rocket
  // places 5 sparks: 2 × 5 = 10.
  ASSERT_EQ(alive(sparks), 10);
  int atTen = 0, atFifteen = 0;
  for (Particle3D* record : sparks->getParticlePool().getActiveDataList()) {
    EXPECT_EQ(record->color, Vec4(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(record->position.x, 0.0f);
    if (std::fabs(record->position.y - 10.0f) < 1e-3f) ++atTen;
    if (std::fabs(record->position.y - 15.0f) < 1e-3f) ++atFifteen;
  }
  EXPECT_EQ(atTen, 5);
  // The two rockets end at y 10 and y 15, and each one's five sparks sit exactly there.
  EXPECT_EQ(atFifteen, 5);
}

// An emitter not there yet is looked for again at the next event.
TEST_F(PUPlacementTest, FindsLateEmitter) {
  std::string script = kPlacementScript;
  script.replace(script.find("emitter Point burst"), 19, "emitter Point other");
  // Renaming "burst" leaves force_emitter with no match, and turning off force_emission keeps
  // rockets coming at their rate.
  script.replace(script.find("force_emission true"), 19, "force_emission false");
  ASSERT_NE(load(script), nullptr);
  PUParticleSystem3D* sparks = technique("sparks");
  step(0.1f, 10);
  EXPECT_EQ(alive(sparks), 0);
  EXPECT_FALSE(puPlacementHandler(technique("rockets"))->isFound());
  PUEmitter* late = PUEmitterManager::Instance()->createEmitter("Point");
  late->setName("burst");
  late->setDynEmissionRate(puFixedAttribute(0.0f));
  sparks->addEmitter(late);
  step(0.1f, 10);
  EXPECT_GT(alive(sparks), 0);
  // Once the emitter is added it is found, and each placement adds five sparks, so the count is a
  // multiple of 5.
  EXPECT_EQ(alive(sparks) % 5, 0);
}

// The placement handler leaves the sparks' listeners when its observer goes, and forgets the sparks
// when they go first.
TEST_F(PUPlacementTest, ListenerLifetime) {
  ASSERT_NE(load(kPlacementScript), nullptr);
  PUParticleSystem3D* rockets = technique("rockets");
  PUParticleSystem3D* sparks = technique("sparks");
  step(0.1f, 3);
  PUDoPlacementParticleEventHandler* handler = puPlacementHandler(rockets);
  ASSERT_TRUE(handler->isFound());
  ASSERT_EQ(sparks->getListeners().size(), 1u);

  // The retain keeps the handler valid across the removal so its state can still be read.
  handler->retain();
  fx->removeChild(sparks);
  EXPECT_FALSE(handler->isFound());
  // Removing the sparks technique clears both the found emitter and the list of listened systems.
  EXPECT_TRUE(handler->getListenedSystems().empty());
  handler->release();

  sparks = PUParticleSystem3D::create();
  PUEmitter* burst = PUEmitterManager::Instance()->createEmitter("Point");
  burst->setName("burst");
  sparks->addEmitter(burst);
  PUParticle3D particle;
  // Handling with the new sparks system links the handler to it as a listener.
  puPlacementHandler(rockets)->handle(sparks, &particle, 0.1f);
  EXPECT_EQ(sparks->getListeners().size(), 1u);
  rockets->removerAllObserver();
  // Removing the rockets' observers removes the handler from the sparks' listeners.
  EXPECT_TRUE(sparks->getListeners().empty());
  // Emitting after the link is gone exercises sparks with no listener attached.
  sparks->forceEmission(burst, 2);
}

// Placing into the technique being walked: each placed particle is seen by the same walk and
// places more, until the pool is full.
TEST_F(PUPlacementTest, CascadeIntoOwnTechniqueStopsAtQuota) {
  const std::string script =
      "system fx\n{\n  technique t\n  {\n    visual_particle_quota 20\n"
      "    emitter Point e\n    {\n      emission_rate 1\n      force_emission true\n    }\n"
      "    emitter Point more\n    {\n      emission_rate 0\n    }\n"
      "    observer OnEmission\n    {\n      handler DoPlacementParticle\n      {\n"
      "        force_emitter more\n        number_of_particles 2\n      }\n    }\n  }\n}\n";
  ASSERT_NE(load(script), nullptr);
  step(0.1f);
  // Each particle emitted in the walk is observed by that same walk and places two more, which are
  // observed in turn. The cascade stops only when the pool reaches its quota of 20.
  EXPECT_EQ(alive(technique("t")), 20);
  step(0.1f);
  // A full pool stays at 20 on the next step.
  EXPECT_EQ(alive(technique("t")), 20);
}

}  // namespace
}  // namespace kite
