/*
 * Base listener setup: init stores the callback, type and id, and resets the registered, paused
 * and enabled flags.
 */
#include "foundation/EventListener.h"

namespace kite {

EventListener::EventListener() = default;

EventListener::~EventListener() = default;

// Tests only the base callback; each listener type shown here overrides it with its own test.
bool EventListener::checkAvailable() { return static_cast<bool>(_onEvent); }

bool EventListener::init(Type t, const ListenerID& listenerID, const std::function<void(Event*)>& callback) {
  _onEvent = callback;
  _type = t;
  _listenerID = listenerID;
  _isRegistered = false;
  _paused = true;
  _isEnabled = true;
  return true;
}

}  // namespace kite
