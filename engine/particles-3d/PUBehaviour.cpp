#include "particles-3d/PUBehaviour.h"

namespace kite {

PUBehaviour* PUBehaviour::create() {
  auto* behaviour = new PUBehaviour();
  behaviour->autorelease();
  return behaviour;
}

void PUBehaviour::notifyRescaled(const Vec3& scale) { _behaviourScale = scale; }

PUBehaviour* PUBehaviour::clone() {
  PUBehaviour* behaviour = create();
  copyAttributesTo(behaviour);
  return behaviour;
}

void PUBehaviour::copyAttributesTo(PUBehaviour* behaviour) {
  behaviour->_particleSystem = _particleSystem;
  behaviour->_behaviourType = _behaviourType;
  behaviour->_behaviourScale = _behaviourScale;
}

}  // namespace kite
