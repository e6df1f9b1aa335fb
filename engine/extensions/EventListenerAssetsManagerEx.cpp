/*
 * Binds a listener to one updater through the event name: LISTENER_ID followed by the updater's
 * printed address, so only listeners made with the same pointer hear its events. The handler built
 * in init casts each custom event to the typed one and forwards it to the stored callback.
 */
#include "extensions/EventListenerAssetsManagerEx.h"

#include <cstdio>

#include "extensions/EventAssetsManagerEx.h"

namespace kite::extension {

const std::string EventListenerAssetsManagerEx::LISTENER_ID = "__kt_assets_manager_";

std::string EventListenerAssetsManagerEx::eventNameFor(const AssetsManagerEx* manager) {
  // snprintf never writes past the 32 bytes, truncating a longer address form.
  char address[32];
  snprintf(address, sizeof(address), "%p", static_cast<const void*>(manager));
  return LISTENER_ID + address;
}

EventListenerAssetsManagerEx::EventListenerAssetsManagerEx() = default;
EventListenerAssetsManagerEx::~EventListenerAssetsManagerEx() = default;

EventListenerAssetsManagerEx* EventListenerAssetsManagerEx::create(
    const AssetsManagerEx* manager, const std::function<void(EventAssetsManagerEx*)>& callback) {
  // Made with a plain new; a failed init deletes the object and returns null.
  auto* listener = new EventListenerAssetsManagerEx();
  if (listener->init(manager, callback)) {
    listener->autorelease();
    return listener;
  }
  delete listener;
  return nullptr;
}

bool EventListenerAssetsManagerEx::init(
    const AssetsManagerEx* manager, const std::function<void(EventAssetsManagerEx*)>& callback) {
  _AssetsManagerEx = manager;
  _onAssetsManagerExEvent = callback;
  // Captures this, so the handler is valid only while the listener lives.
  auto handler = [this](EventCustom* event) {
    if (_onAssetsManagerExEvent)
      _onAssetsManagerExEvent(dynamic_cast<EventAssetsManagerEx*>(event));
  };
  return EventListenerCustom::init(eventNameFor(manager), handler);
}

// Available only when the base check passes and both an updater and a callback are set.
bool EventListenerAssetsManagerEx::checkAvailable() {
  return EventListenerCustom::checkAvailable() && _AssetsManagerEx &&
         static_cast<bool>(_onAssetsManagerExEvent);
}

EventListenerAssetsManagerEx* EventListenerAssetsManagerEx::clone() {
  // The copy listens under the same name with a copy of the callback.
  return create(_AssetsManagerEx, _onAssetsManagerExEvent);
}

}  // namespace kite::extension
