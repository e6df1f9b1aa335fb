/*
 * Focus listener: its base callback unpacks an EventFocus into the widget losing focus and the one
 * gaining it, and passes both to onFocusChanged. The caller assigns that callback after create.
 */
#include "foundation/EventListenerFocus.h"

#include "foundation/EventFocus.h"

namespace kite {

const std::string EventListenerFocus::LISTENER_ID = "__kt_focus_event";

EventListenerFocus::EventListenerFocus() = default;
EventListenerFocus::~EventListenerFocus() = default;

bool EventListenerFocus::init() {
  auto listener = [this](Event* event) {
    auto* focusEvent = dynamic_cast<EventFocus*>(event);
    if (focusEvent && onFocusChanged)
      callListenerCopy(onFocusChanged, focusEvent->getWidgetLosingFocus(), focusEvent->getWidgetGettingFocus());
  };
  return EventListener::init(Type::FOCUS, LISTENER_ID, listener);
}

bool EventListenerFocus::checkAvailable() { return static_cast<bool>(onFocusChanged); }

// Only onFocusChanged is copied onto the newly created listener; a failed create gives null.
EventListenerFocus* EventListenerFocus::clone() {
  auto* ret = create();
  if (!ret) return nullptr;
  ret->onFocusChanged = onFocusChanged;
  return ret;
}

}  // namespace kite
