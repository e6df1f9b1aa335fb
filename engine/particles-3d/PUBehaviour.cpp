/*
 * Creates, clones and copies the base behaviour, which only carries its system, type and scale,
 * and makes a slave particle follow its master.
 */
#include "particles-3d/PUBehaviour.h"

#include "particles-3d/PUParticle3D.h"
#include "particles-3d/PUPartSection.h"

namespace kite {

PUBehaviour* PUBehaviour::create() {
  auto* behaviour = new PUBehaviour();
  behaviour->autorelease();
  return behaviour;
}

// Only stores the scale; the base behaviour has nothing to rescale.
void PUBehaviour::notifyRescaled(const Vec3& scale) { _behaviourScale = scale; }

PUBehaviour* PUBehaviour::clone() {
  PUBehaviour* behaviour = create();
  copyAttributesTo(behaviour);
  return behaviour;
}

void PUBehaviour::copyAttributesTo(PUBehaviour* behaviour) {
  // The system pointer is copied as is.
  behaviour->_particleSystem = _particleSystem;
  behaviour->_behaviourType = _behaviourType;
  behaviour->_behaviourScale = _behaviourScale;
}

PUSlaveBehaviour* PUSlaveBehaviour::create() { return puCreatePart<PUSlaveBehaviour>(); }

void PUSlaveBehaviour::updateBehaviour(PUParticle3D* particle, float) {
  // With no master, or an expired one, the particle keeps its last position and direction.
  if (!_masterParticle || _masterParticle->hasEventFlags(PUParticle3D::EXPIRED)) return;
  particle->position = _masterParticle->position;
  particle->direction = _masterParticle->direction;
}

PUBehaviour* PUSlaveBehaviour::clone() {
  PUSlaveBehaviour* behaviour = create();
  PUBehaviour::copyAttributesTo(behaviour);
  return behaviour;
}

}  // namespace kite
