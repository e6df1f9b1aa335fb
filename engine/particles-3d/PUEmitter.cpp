#include "particles-3d/PUEmitter.h"

#include "particles-3d/PUParticleSystem3D.h"

namespace kite {

PUParticleSystem3D* PUEmitter::getSystem() const { return static_cast<PUParticleSystem3D*>(_particleSystem); }

void PUEmitter::notifyStart() {
  _latestPosition = getDerivedPosition();
  setEnabled(_originalEnabled);
}

void PUEmitter::notifyRescaled(const Vec3& scale) { _emitterScale = scale; }

// Finds the emitted entity by name among the parent system's techniques, or
// among this technique's emitters, and marks it.
void PUEmitter::prepare() {
  PUParticleSystem3D* system = getSystem();
  if (!system || _emitsEntity) {
    _latestPosition = getDerivedPosition();
    return;
  }
  if (_emitsType == PUParticle3D::TECHNIQUE) {
    PUParticleSystem3D* parent = system->getParentParticleSystem();
    if (parent) {
      for (Node* child : parent->getChildren()) {
        auto* technique = dynamic_cast<PUParticleSystem3D*>(child);
        if (technique && technique->getName() == _emitsName) {
          technique->setMarkedForEmission(true);
          _emitsEntity = technique;
          break;
        }
      }
    }
  } else if (_emitsType == PUParticle3D::EMITTER) {
    PUEmitter* emitter = system->getEmitter(_emitsName);
    if (emitter) {
      emitter->setMarkedForEmission(true);
      _emitsEntity = emitter;
    }
  }
  _latestPosition = getDerivedPosition();
}

void PUEmitter::unPrepare() {}

void PUEmitter::setEnabled(bool enabled) {
  _isEnabled = enabled;
  if (!_originalEnabledSet) {
    _originalEnabled = enabled;
    _originalEnabledSet = true;
  }
}

bool PUEmitter::makeParticleLocal(PUParticle3D* particle) {
  if (!particle || !_keepLocal) return false;
  particle->position += _latestPositionDiff;
  return true;
}

void PUEmitter::setEmitsName(const std::string& name) {
  _emitsName = name;
  _emitsEntity = nullptr;
}

void PUEmitter::postUpdateEmitter(float) {
  getDerivedPosition();
  _latestPositionDiff = _derivedPosition - _latestPosition;
  _latestPosition = _derivedPosition;
}

const Vec3& PUEmitter::getDerivedPosition() {
  PUParticleSystem3D* system = getSystem();
  if (_isMarkedForEmission || !system) {
    _derivedPosition = _position;
    return _derivedPosition;
  }
  _derivedPosition = system->derivedPositionOfPart(_position, _emitterScale);
  return _derivedPosition;
}

void PUEmitter::copyAttributesTo(PUEmitter* emitter) {
  emitter->_position = _position;
  emitter->_latestPosition = _latestPosition;
  emitter->_emitterScale = _emitterScale;
  emitter->_emitterType = _emitterType;
  emitter->_name = _name;
  emitter->_emitsName = _emitsName;
  emitter->_emitsType = _emitsType;
  emitter->_keepLocal = _keepLocal;
  emitter->_isEnabled = _isEnabled;
  emitter->_originalEnabled = _originalEnabled;
  emitter->_originalEnabledSet = _originalEnabledSet;
  emitter->_isMarkedForEmission = _isMarkedForEmission;
  emitter->_particleSystem = _particleSystem;
}

}  // namespace kite
