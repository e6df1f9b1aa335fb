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
  EXPECT_NE(PUBehaviourManager::Instance()->getTranslator("Slave"), nullptr);
  for (const char* other : {"slave", "Master", ""}) {
    EXPECT_EQ(PUBehaviourManager::Instance()->getTranslator(other), nullptr) << other;
    EXPECT_EQ(PUBehaviourManager::Instance()->createBehaviour(other), nullptr) << other;
  }
  ASSERT_NE(load("system fx\n{\n  technique t\n  {\n    behaviour Slave\n    {\n      enabled false\n    }\n"
                 "    behaviour slave\n    {\n    }\n    behaviour Other\n    {\n    }\n  }\n}\n"),
            nullptr);
  const auto& templates = technique("t")->getBehaviourTemplates();
  ASSERT_EQ(templates.size(), 1u);
  EXPECT_NE(dynamic_cast<PUSlaveBehaviour*>(templates[0]), nullptr);
  EXPECT_EQ(templates[0]->getBehaviourType(), "Slave");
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
  EXPECT_EQ(copy->getMasterParticle(), nullptr);
}

// A template added after the pools were filled reaches no particle.
TEST_F(PUBehaviourTest, LateTemplateReachesNoParticle) {
  ASSERT_NE(load("system fx\n{\n  technique t\n  {\n    behaviour Slave\n    {\n    }\n"
                 "    emitter Point\n    {\n    }\n  }\n}\n"),
            nullptr);
  step(0.1f);
  technique("t")->addBehaviourTemplate(PUSlaveBehaviour::create());
  step(0.5f);
  ASSERT_GT(alive(technique("t")), 0);
  for (Particle3D* record : technique("t")->getParticlePool().getActiveDataList())
    EXPECT_EQ(static_cast<PUParticle3D*>(record)->behaviours.size(), 1u);
}

}  // namespace
}  // namespace kite
