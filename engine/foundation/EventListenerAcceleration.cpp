/*
 * Wraps a callback taking an acceleration sample in a listener. create builds an instance and
 * autoreleases it, or deletes it when init fails. init installs a base callback that narrows the
 * event to EventAcceleration and forwards its sample. clone rebuilds a listener from the stored
 * callback.
 */
#include "foundation/EventListenerAcceleration.h"

#include <new>

#include "foundation/EventAcceleration.h"

namespace kite {

const std::string EventListenerAcceleration::LISTENER_ID = "__kt_acceleration";

EventListenerAcceleration::EventListenerAcceleration() = default;
EventListenerAcceleration::~EventListenerAcceleration() = default;

EventListenerAcceleration* EventListenerAcceleration::create(
    const std::function<void(Acceleration*, Event*)>& callback) {
  auto* ret = new (std::nothrow) EventListenerAcceleration();
  if (ret && ret->init(callback)) {
    ret->autorelease();
    return ret;
  }
  delete ret;
  return nullptr;
}

bool EventListenerAcceleration::init(const std::function<void(Acceleration*, Event*)>& callback) {
  // The lambda captures this, so it reads onAccelerationEvent as it stands at dispatch time; that
  // is why setting it after the base init is harmless.
  auto listener = [this](Event* event) {
    auto* accEvent = dynamic_cast<EventAcceleration*>(event);
    if (accEvent && onAccelerationEvent) callListenerCopy(onAccelerationEvent, accEvent->getAcceleration(), event);
  };
  if (!EventListener::init(Type::ACCELERATION, LISTENER_ID, listener)) return false;
  onAccelerationEvent = callback;
  return true;
}

// Tests onAccelerationEvent rather than _onEvent, which init always fills with the lambda.
bool EventListenerAcceleration::checkAvailable() { return static_cast<bool>(onAccelerationEvent); }

EventListenerAcceleration* EventListenerAcceleration::clone() { return create(onAccelerationEvent); }

}  // namespace kite
