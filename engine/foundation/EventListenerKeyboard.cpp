/*
 * Keyboard listener: its base callback sends a pressed EventKeyboard's key code to onKeyPressed
 * and a released one to onKeyReleased. Either callback may be left unset, and clone copies both.
 */
#include "foundation/EventListenerKeyboard.h"

namespace kite {

const std::string EventListenerKeyboard::LISTENER_ID = "__kt_keyboard";

EventListenerKeyboard::EventListenerKeyboard() = default;

bool EventListenerKeyboard::init() {
  auto listener = [this](Event* event) {
    auto* keyboardEvent = dynamic_cast<EventKeyboard*>(event);
    if (!keyboardEvent) return;
    // A press with no onKeyPressed is dropped, not handed to onKeyReleased, and the same holds the
    // other way round.
    if (keyboardEvent->isPressed()) {
      if (onKeyPressed) callListenerCopy(onKeyPressed, keyboardEvent->getKeyCode(), event);
    } else if (onKeyReleased) {
      callListenerCopy(onKeyReleased, keyboardEvent->getKeyCode(), event);
    }
  };
  return EventListener::init(Type::KEYBOARD, LISTENER_ID, listener);
}

bool EventListenerKeyboard::checkAvailable() { return onKeyPressed || onKeyReleased; }

EventListenerKeyboard* EventListenerKeyboard::clone() {
  auto* ret = create();
  if (!ret) return nullptr;
  ret->onKeyPressed = onKeyPressed;
  ret->onKeyReleased = onKeyReleased;
  return ret;
}

}  // namespace kite
