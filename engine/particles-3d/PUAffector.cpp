/*
 * Holds the behaviour every affector shares: the per-particle dispatch with exclusion by emitter
 * name, a list of excluded emitters without duplicates, the position derived through the owning
 * system, the factor of the affect specialisation, and the copying of base attributes to another
 * affector. Subclasses override the empty hooks, and process calls firstParticleUpdate and
 * updatePUAffector in that order.
 */
#include "particles-3d/PUAffector.h"

#include <algorithm>

#include "particles-3d/PUEmitter.h"
#include "particles-3d/PUParticle3D.h"
#include "particles-3d/PUParticleSystem3D.h"

namespace kite {

void PUAffector::notifyRescaled(const Vec3& scale) { _affectorScale = scale; }

void PUAffector::process(PUParticle3D* particle, float delta, bool firstParticle) {
  // The first-particle hook runs before the exclusion check, so it runs even for particles of
  // excluded emitters.
  if (firstParticle) firstParticleUpdate(particle, delta);
  // Particles without a parent emitter are never excluded.
  if (!_excludedEmitters.empty() && particle->parentEmitter) {
    const std::string& emitterName = particle->parentEmitter->getName();
    if (std::find(_excludedEmitters.begin(), _excludedEmitters.end(), emitterName) != _excludedEmitters.end())
      return;
  }
  updatePUAffector(particle, delta);
}

void PUAffector::addEmitterToExclude(const std::string& emitterName) {
  // Duplicate names are ignored, so one removeEmitterToExclude call takes a name out completely.
  if (std::find(_excludedEmitters.begin(), _excludedEmitters.end(), emitterName) == _excludedEmitters.end())
    _excludedEmitters.push_back(emitterName);
}

void PUAffector::removeEmitterToExclude(const std::string& emitterName) {
  auto it = std::find(_excludedEmitters.begin(), _excludedEmitters.end(), emitterName);
  if (it != _excludedEmitters.end()) _excludedEmitters.erase(it);
}

// The cast is unchecked; _particleSystem must be a PUParticleSystem3D or null.
PUParticleSystem3D* PUAffector::getSystem() const { return static_cast<PUParticleSystem3D*>(_particleSystem); }

const Vec3& PUAffector::getDerivedPosition() {
  PUParticleSystem3D* system = getSystem();
  if (!system) {
    // With no system, the derived position is just the local position.
    _derivedPosition = _position;
    return _derivedPosition;
  }
  _derivedPosition = system->derivedPositionOfPart(_position, _affectorScale);
  return _derivedPosition;
}

float PUAffector::calculateAffectSpecialisationFactor(const PUParticle3D* particle) const {
  switch (_affectSpecialisation) {
    case AFSP_TTL_INCREASE:
      // For timeFraction 0.25, TTL_INCREASE gives 0.25 and TTL_DECREASE gives 0.75; with a null
      // particle both give 1.
      return particle ? particle->timeFraction : 1.0f;
    case AFSP_TTL_DECREASE:
      return particle ? 1.0f - particle->timeFraction : 1.0f;
    default:
      return 1.0f;
  }
}

void PUAffector::copyAttributesTo(PUAffector* affector) {
  affector->_name = _name;
  affector->_affectorType = _affectorType;
  affector->_position = _position;
  affector->_isEnabled = _isEnabled;
  affector->_particleSystem = _particleSystem;
  affector->_affectorScale = _affectorScale;
  affector->_affectSpecialisation = _affectSpecialisation;
  // Copying to itself leaves the exclusion list as it is.
  if (affector != this) affector->_excludedEmitters = _excludedEmitters;
}

}  // namespace kite
