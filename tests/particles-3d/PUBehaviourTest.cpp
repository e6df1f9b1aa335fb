/*
 * Tests the slave behaviour on the script-effect fixture, whose load, technique, step and alive
 * helpers parse a script and run its system. The cases cover manager lookup, template
 * registration, cloning, a template added late, and a slave particle tracking its master.
 */
#include <gtest/gtest.h>

#include <string>

#include "PUScriptEffect.h"
#include "particles-3d/PUBehaviour.h"
#include "particles-3d/PUBehaviourManager.h"

namespace kite {
namespace {

using PUBehaviourTest = test::PUScriptEffectTest;

// Only "Slave" makes a behaviour; its properties are skipped; the technique keeps it as a template.
TEST_F(PUBehaviourTest, Section) {
  // Lookup is case-sensitive: only 'Slave' has a translator, while 'slave', 'Master' and the empty
  // name get neither a translator nor a behaviour.
  EXPECT_NE(PUBehaviourManager::Instance()->getTranslator("Slave"), nullptr);
  for (const char* other : {"slave", "Master", ""}) {
    EXPECT_EQ(PUBehaviourManager::Instance()->getTranslator(other), nullptr) << other;
    EXPECT_EQ(PUBehaviourManager::Instance()->createBehaviour(other), nullptr) << other;
  }
  // Three behaviour sections give one template, because 'slave' and 'Other' are not known types.
  ASSERT_NE(load("system fx\n{\n  technique t\n  {\n    behaviour Slave\n    {\n      enabled false\n    }\n"
                 "    behaviour slave\n    {\n    }\n    behaviour Other\n    {\n    }\n  }\n}\n"),
            nullptr);
  const auto& templates = technique("t")->getBehaviourTemplates();
  ASSERT_EQ(templates.size(), 1u);
  EXPECT_NE(dynamic_cast<PUSlaveBehaviour*>(templates[0]), nullptr);
  EXPECT_EQ(templates[0]->getBehaviourType(), "Slave");
  // The template is tied to the technique that declared it.
  EXPECT_EQ(templates[0]->getParticleSystem(), technique("t"));
}

// A clone is a slave behaviour of the same type, without the master.
TEST_F(PUBehaviourTest, CloneHasNoMaster) {
  PUSlaveBehaviour* slave = PUSlaveBehaviour::create();
  slave->setBehaviourType("Slave");
  PUParticle3D master;
  slave->setMasterParticle(&master);
  auto* copy = dynamic_cast<PUSlaveBehaviour*>(slave->clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getBehaviourType(), "Slave");
  // The copy keeps the type but not the master pointer.
  EXPECT_EQ(copy->getMasterParticle(), nullptr);
}

// A template added after the pools were filled reaches no particle.
TEST_F(PUBehaviourTest, LateTemplateReachesNoParticle) {
  ASSERT_NE(load("system fx\n{\n  technique t\n  {\n    behaviour Slave\n    {\n    }\n"
                 "    emitter Point\n    {\n    }\n  }\n}\n"),
            nullptr);
  step(0.1f);
  // Added after the first step, this template is expected in no particle: each live particle holds
  // only the one behaviour from the script.
  technique("t")->addBehaviourTemplate(PUSlaveBehaviour::create());
  step(0.5f);
  // Guards against an empty pool, which would let the loop below check nothing.
  ASSERT_GT(alive(technique("t")), 0);
  for (Particle3D* record : technique("t")->getParticlePool().getActiveDataList())
    EXPECT_EQ(static_cast<PUParticle3D*>(record)->behaviours.size(), 1u);
}

// A slave particle follows its master until the master expires, then moves by its own direction.
TEST_F(PUBehaviourTest, SlaveFollowsMasterUntilItExpires) {
  // Technique m emits particles that move up at 10 and live 0.35 s; technique s emits through a
  // Slave emitter that names m.
  const std::string script = R"(system fx
{
    technique s
    {
        emitter Slave
        {
            master_technique_name m
            velocity 1
        }
        behaviour Slave
        {
        }
    }
    technique m
    {
        emitter Point
        {
            emission_rate 1
            force_emission true
            time_to_live 0.35
            velocity 10
            direction 0 1 0
            angle 0
        }
    }
}
)";
  ASSERT_NE(load(script), nullptr);
  auto first = [](PUParticleSystem3D* t) {
    const auto& active = t->getParticlePool().getActiveDataList();
    return active.empty() ? nullptr : static_cast<PUParticle3D*>(active.front());
  };
  step(0.1f);
  PUParticle3D* master = first(technique("m"));
  PUParticle3D* slave = first(technique("s"));
  ASSERT_NE(master, nullptr);
  ASSERT_NE(slave, nullptr);
  EXPECT_EQ(static_cast<PUSlaveBehaviour*>(slave->behaviours.front())->getMasterParticle(), master);
  step(0.1f, 2);
  // While the master lives, the slave sits at the master's position and has taken its direction
  // (0,10,0).
  EXPECT_EQ(slave->position, master->position);
  EXPECT_EQ(slave->direction, Vec3(0, 10, 0));
  step(0.1f);
  // By 0.4 s, the 0.35 s life is over.
  ASSERT_TRUE(master->hasEventFlags(PUParticle3D::EXPIRED));
  const Vec3 masterEnd = master->position;
  // From here the slave moves by its own direction, 10×0.1 = 1 up per step, while the expired
  // master's record stays where it was.
  const float ys[] = {4, 5, 6};
  for (float y : ys) {
    step(0.1f);
    EXPECT_NEAR(slave->position.y, y, 1e-4f);
    EXPECT_EQ(master->position, masterEnd);
  }
}

}  // namespace
}  // namespace kite
