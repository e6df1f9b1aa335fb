// A technique for the affectors under test to stand on, and the calls the
// system makes on an affector in one update.
#pragma once

#include <vector>

#include "../nodes/NodeFixture.h"
#include "particles-3d/PUAffector.h"
#include "particles-3d/PUParticle3D.h"
#include "particles-3d/PUParticleSystem3D.h"
#include "support/ClearPool.h"

namespace kite::test {

class AffectorTest : public NodeTest {
 protected:
  void SetUp() override {
    NodeTest::SetUp();
    technique = PUParticleSystem3D::create();
    technique->retain();
  }
  void TearDown() override {
    technique->release();
    clearPool();
    NodeTest::TearDown();
  }
  PUParticleSystem3D* technique = nullptr;
};

// One update of affector on one particle: the pre-update, then the per-particle step.
inline void affectorStep(PUAffector* affector, PUParticle3D* particle, float dt) {
  affector->preUpdateAffector(dt);
  affector->process(particle, dt, false);
}

// One update over particles in order, the first opening it, as the system runs it.
inline void affectorUpdate(PUAffector* affector, std::vector<PUParticle3D>& particles, float dt) {
  affector->preUpdateAffector(dt);
  bool first = true;
  for (PUParticle3D& p : particles) {
    affector->process(&p, dt, first);
    first = false;
  }
  affector->postUpdateAffector(dt);
}

}  // namespace kite::test
