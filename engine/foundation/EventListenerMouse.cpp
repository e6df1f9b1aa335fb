/*
 * Mouse listener: its base callback picks one of four callbacks by the event's mouse type and
 * calls it only if it is set. MOUSE_NONE and any unlisted type reach no callback.
 */
#include "foundation/EventListenerMouse.h"

#include "foundation/EventMouse.h"

namespace kite {

const std::string EventListenerMouse::LISTENER_ID = "__kt_mouse";

EventListenerMouse::EventListenerMouse() = default;

bool EventListenerMouse::init() {
  auto listener = [this](Event* event) {
    auto* mouseEvent = dynamic_cast<EventMouse*>(event);
    if (!mouseEvent) return;
    // Points at the member instead of copying it; callListenerCopy makes the copy, so the callback
    // may replace itself while it runs.
    const std::function<void(Event*)>* callback = nullptr;
    switch (mouseEvent->getMouseEventType()) {
      case EventMouse::MouseEventType::MOUSE_DOWN: callback = &onMouseDown; break;
      case EventMouse::MouseEventType::MOUSE_UP: callback = &onMouseUp; break;
      case EventMouse::MouseEventType::MOUSE_MOVE: callback = &onMouseMove; break;
      case EventMouse::MouseEventType::MOUSE_SCROLL: callback = &onMouseScroll; break;
      default: break;
    }
    if (callback && *callback) callListenerCopy(*callback, event);
  };
  return EventListener::init(Type::MOUSE, LISTENER_ID, listener);
}

bool EventListenerMouse::checkAvailable() { return true; }

// All four callbacks are copied, including unset ones; a failed create gives null.
EventListenerMouse* EventListenerMouse::clone() {
  auto* ret = create();
  if (!ret) return nullptr;
  ret->onMouseDown = onMouseDown;
  ret->onMouseUp = onMouseUp;
  ret->onMouseMove = onMouseMove;
  ret->onMouseScroll = onMouseScroll;
  return ret;
}

}  // namespace kite
