#include "particles-3d/PUObserver.h"

namespace kite {

void PUObserver::setEnabled(bool enabled) {
  _enabled = enabled;
  if (!_originalEnabledSet) {
    _originalEnabled = enabled;
    _originalEnabledSet = true;
  }
}

void PUObserver::notifyStart() {
  _eventHandlersExecuted = false;
  _observeNow = true;
  setEnabled(_originalEnabled);
}

void PUObserver::notifyRescaled(const Vec3& scale) { _observerScale = scale; }

void PUObserver::preUpdateObserver(float delta) {
  if (!_enabled || !_observerIntervalSet) return;
  _observerIntervalRemainder -= delta;
  if (_observerIntervalRemainder < 0.0f) {
    _observerIntervalRemainder += _observerInterval;
    _observeNow = true;
  } else {
    _observeNow = false;
  }
}

void PUObserver::updateObserver(PUParticle3D* particle, float delta, bool firstParticle) {
  if (!_enabled) return;
  if (firstParticle) firstParticleUpdate(particle, delta);
  if (!_particleTypeToObserveSet || (particle && particle->particleType == _particleTypeToObserve))
    handleObserve(particle, delta);
}

void PUObserver::handleObserve(PUParticle3D* particle, float delta) {
  if (!_enabled || !_observeNow || (_observeUntilEvent && _eventHandlersExecuted)) return;
  if (observe(particle, delta)) handleEvent(particle, delta);
}

// The event handlers join with their own types; until then an observer has none.
void PUObserver::handleEvent(PUParticle3D*, float) {}

void PUObserver::copyAttributesTo(PUObserver* observer) {
  observer->_name = _name;
  observer->_observerType = _observerType;
  observer->_particleTypeToObserve = _particleTypeToObserve;
  observer->_particleTypeToObserveSet = _particleTypeToObserveSet;
  observer->_particleSystem = _particleSystem;
  observer->_observerScale = _observerScale;
  observer->_observerInterval = _observerInterval;
  observer->_observerIntervalRemainder = _observerIntervalRemainder;
  observer->_observerIntervalSet = _observerIntervalSet;
  observer->_observeUntilEvent = _observeUntilEvent;
  observer->_eventHandlersExecuted = _eventHandlersExecuted;
  observer->_enabled = _enabled;
  observer->_originalEnabled = _originalEnabled;
  observer->_originalEnabledSet = _originalEnabledSet;
}

}  // namespace kite
