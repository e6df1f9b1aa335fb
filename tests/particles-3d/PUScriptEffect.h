// Particle effects loaded from inline scripts in a temporary folder, started
// and stepped by hand, and small parts the tests add to them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../nodes/NodeFixture.h"
#include "particles-3d/PUAffector.h"
#include "particles-3d/PUEventHandler.h"
#include "particles-3d/PUObserver.h"
#include "particles-3d/PUParticle3D.h"
#include "particles-3d/PUParticleSystem3D.h"
#include "support/ClearPool.h"
#include "support/TempDir.h"

namespace kite::test {

class CountingHandler;

class PUScriptEffectTest : public NodeTest {
 protected:
  void TearDown() override {
    if (fx) fx->release();
    fx = nullptr;
    clearPool();
    NodeTest::TearDown();
  }
  // Loads and starts the script as this test's effect (one per test).
  PUParticleSystem3D* load(const std::string& script) {
    fx = PUParticleSystem3D::create(dir.write("fx/scripts/fx.pu", script));
    if (!fx) return nullptr;
    fx->retain();
    // The tree alone owns the techniques from here on.
    clearPool();
    fx->startParticleSystem();
    return fx;
  }
  PUParticleSystem3D* technique(const std::string& name) const {
    return fx ? dynamic_cast<PUParticleSystem3D*>(fx->getChildByName(name)) : nullptr;
  }
  // Updates every technique, in child order, frames times.
  void step(float delta, int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      for (Node* child : fx->getChildren()) static_cast<PUParticleSystem3D*>(child)->update(delta);
    }
  }
  static int alive(PUParticleSystem3D* system) { return system ? system->getAliveParticleCount() : -1; }
  // A counting handler on the technique's first observer.
  CountingHandler* countEvents(PUParticleSystem3D* technique);

  TempDir dir;
  PUParticleSystem3D* fx = nullptr;
};

// Counts its runs and the particles it was given.
class CountingHandler : public PUEventHandler {
 public:
  static CountingHandler* create() {
    auto* handler = new CountingHandler();
    handler->autorelease();
    return handler;
  }
  void handle(PUParticleSystem3D*, PUParticle3D* particle, float) override {
    ++runs;
    if (particle) ++withParticle;
  }
  int runs = 0;
  int withParticle = 0;
};

// Adds flags to every particle it affects, and counts its steps.
class FlaggingAffector : public PUAffector {
 public:
  static FlaggingAffector* create(uint32_t flags) {
    auto* affector = new FlaggingAffector();
    affector->flags = flags;
    affector->autorelease();
    return affector;
  }
  void preUpdateAffector(float) override { ++pre; }
  void updatePUAffector(PUParticle3D* particle, float) override {
    particle->addEventFlags(flags);
    ++updates;
  }
  void postUpdateAffector(float) override { ++post; }
  uint32_t flags = 0;
  int pre = 0;
  int updates = 0;
  int post = 0;
};

inline CountingHandler* PUScriptEffectTest::countEvents(PUParticleSystem3D* technique) {
  auto* handler = CountingHandler::create();
  technique->getObservers().front()->addEventHandler(handler);
  return handler;
}

}  // namespace kite::test
