// Walks over a technique's pools for the renders that bind data to particles.
#pragma once

#include "particles-3d/PUParticle3D.h"
#include "particles-3d/PUParticleSystem3D.h"

namespace kite {

// Every live particle: the technique's pool, then each emitted emitter's and
// each emitted technique's pool.
template <typename F>
void puForEachLiveParticle(PUParticleSystem3D* system, F f) {
  for (Particle3D* record : system->getParticlePool().getActiveDataList()) f(static_cast<PUParticle3D*>(record));
  for (const auto* pools : {&system->getEmittedEmitterParticlePool(), &system->getEmittedSystemParticlePool()}) {
    for (const auto& entry : *pools) {
      for (Particle3D* record : entry.second.getActiveDataList()) f(static_cast<PUParticle3D*>(record));
    }
  }
}

// Clears the visual data of every record, live or free, before the render
// that bound it destroys it.
inline void puForgetVisualData(PUParticleSystem3D* system) {
  auto forget = [](const ParticlePool& pool) {
    for (const auto* list : {&pool.getActiveDataList(), &pool.getUnActiveDataList()}) {
      for (Particle3D* record : *list) static_cast<PUParticle3D*>(record)->visualData = nullptr;
    }
  };
  forget(system->getParticlePool());
  for (const auto* pools : {&system->getEmittedEmitterParticlePool(), &system->getEmittedSystemParticlePool()}) {
    for (const auto& entry : *pools) forget(entry.second);
  }
}

}  // namespace kite
