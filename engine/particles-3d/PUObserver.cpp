/*
 * Implements the observer cycle that the concrete types build on. Each frame, preUpdateObserver
 * gates observing by interval, updateObserver filters each particle by type and asks the type's
 * observe, and a hit runs every attached handler through handleEvent. notifyStart clears the run
 * flags and restores the enabled state recorded by the first setEnabled call. Handlers are
 * retained when added and released together in destroyAllEventHandlers, which the destructor
 * calls. copyAttributesTo clones both the plain state and the handlers.
 */
#include "particles-3d/PUObserver.h"

#include "particles-3d/PUEventHandler.h"
#include "particles-3d/PUEventHandlerManager.h"

namespace kite {

PUObserver::~PUObserver() { destroyAllEventHandlers(); }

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
  // If setEnabled was never called, this records the default true as the original state.
  setEnabled(_originalEnabled);
}

void PUObserver::notifyRescaled(const Vec3& scale) {
  _observerScale = scale;
  for (PUEventHandler* handler : _eventHandlers) handler->notifyRescaled(scale);
}

void PUObserver::preUpdateObserver(float delta) {
  // With no interval set, _observeNow is not touched here, so it stays true from notifyStart and
  // every frame observes.
  if (!_enabled || !_observerIntervalSet) return;
  _observerIntervalRemainder -= delta;
  // Example: interval 0.05, remainder 0, frames of 0.016. The first frame gives -0.016, becomes
  // 0.034 and observes. The next two give 0.018 and 0.002 and skip. The fourth gives -0.014,
  // becomes 0.036 and observes, so roughly one frame in three observes.
  if (_observerIntervalRemainder < 0.0f) {
    _observerIntervalRemainder += _observerInterval;
    _observeNow = true;
  } else {
    _observeNow = false;
  }
}

void PUObserver::updateObserver(PUParticle3D* particle, float delta, bool firstParticle) {
  if (!_enabled) return;
  // The first-particle hook runs before the type filter, so it sees the first particle whatever
  // its type.
  if (firstParticle) firstParticleUpdate(particle, delta);
  // A null particle gets through only when no type filter is set.
  if (!_particleTypeToObserveSet || (particle && particle->particleType == _particleTypeToObserve))
    handleObserve(particle, delta);
}

void PUObserver::handleObserve(PUParticle3D* particle, float delta) {
  // With observe_until_event, the first event stops all further observing until notifyStart clears
  // _eventHandlersExecuted.
  if (!_enabled || !_observeNow || (_observeUntilEvent && _eventHandlersExecuted)) return;
  if (observe(particle, delta)) handleEvent(particle, delta);
}

void PUObserver::handleEvent(PUParticle3D* particle, float delta) {
  if (_eventHandlers.empty()) return;
  // An index walk: a handler may act on this observer's technique.
  for (size_t i = 0; i < _eventHandlers.size(); ++i) _eventHandlers[i]->handle(_particleSystem, particle, delta);
  // Set only after handlers ran, so an observer with no handlers never counts as executed.
  _eventHandlersExecuted = true;
}

void PUObserver::addEventHandler(PUEventHandler* handler) {
  if (!handler) return;
  handler->retain();
  _eventHandlers.push_back(handler);
  handler->setParentObserver(this);
  handler->notifyRescaled(_observerScale);
}

void PUObserver::destroyAllEventHandlers() {
  std::vector<PUEventHandler*> handlers;
  // Swapping first leaves the member empty before any release runs.
  handlers.swap(_eventHandlers);
  for (PUEventHandler* handler : handlers) handler->release();
}

void PUObserver::copyAttributesTo(PUObserver* observer) {
  observer->_name = _name;
  observer->_observerType = _observerType;
  observer->_particleTypeToObserve = _particleTypeToObserve;
  observer->_particleTypeToObserveSet = _particleTypeToObserveSet;
  observer->_particleSystem = _particleSystem;
  observer->_observerScale = _observerScale;
  observer->_observerInterval = _observerInterval;
  // The interval remainder and the executed flag carry over, so the copy continues the source's
  // timing; _observeNow is not copied.
  observer->_observerIntervalRemainder = _observerIntervalRemainder;
  observer->_observerIntervalSet = _observerIntervalSet;
  observer->_observeUntilEvent = _observeUntilEvent;
  observer->_eventHandlersExecuted = _eventHandlersExecuted;
  observer->_enabled = _enabled;
  observer->_originalEnabled = _originalEnabled;
  observer->_originalEnabledSet = _originalEnabledSet;
  // Copies are appended, so handlers already on the target stay; a handler type that the handler
  // manager cannot create is skipped.
  for (PUEventHandler* handler : _eventHandlers) {
    PUEventHandler* copy = PUEventHandlerManager::Instance()->createEventHandler(handler->getEventHandlerType());
    if (!copy) continue;
    handler->copyAttributesTo(copy);
    copy->setEventHandlerType(handler->getEventHandlerType());
    observer->addEventHandler(copy);
  }
}

}  // namespace kite
