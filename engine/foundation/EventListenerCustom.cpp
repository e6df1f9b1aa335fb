/*
 * Listeners for named custom events: the event name becomes the listener id, and the base callback
 * forwards only EventCustom instances to onCustomEvent. create deletes the object on a failed
 * init, and clone rebuilds from the stored id and callback.
 */
#include "foundation/EventListenerCustom.h"

#include <new>

#include "foundation/EventCustom.h"

namespace kite {

EventListenerCustom::EventListenerCustom() = default;
EventListenerCustom::~EventListenerCustom() = default;

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const std::function<void(EventCustom*)>& callback) {
  auto* ret = new (std::nothrow) EventListenerCustom();
  if (ret && ret->init(eventName, callback)) {
    ret->autorelease();
    return ret;
  }
  delete ret;
  return nullptr;
}

bool EventListenerCustom::init(const ListenerID& listenerId, const std::function<void(EventCustom*)>& callback) {
  onCustomEvent = callback;
  // Captures this, so dispatch reads onCustomEvent at call time rather than the value copied at
  // init.
  auto listener = [this](Event* event) {
    // A custom name may coincide with a built-in listener id; only custom
    // events reach the callback.
    auto* customEvent = dynamic_cast<EventCustom*>(event);
    if (customEvent && onCustomEvent) callListenerCopy(onCustomEvent, customEvent);
  };
  return EventListener::init(Type::CUSTOM, listenerId, listener);
}

// init always stores a non-empty lambda in _onEvent, so the answer comes down to onCustomEvent.
bool EventListenerCustom::checkAvailable() { return EventListener::checkAvailable() && onCustomEvent; }

// The stored listener id is the event name given to create, so the clone listens for the same
// name.
EventListenerCustom* EventListenerCustom::clone() { return create(_listenerID, onCustomEvent); }

}  // namespace kite
