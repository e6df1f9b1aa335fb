/*
 * Keyboard event construction, storing the key code and whether it went down.
 */
#include "foundation/EventKeyboard.h"

namespace kite {

EventKeyboard::EventKeyboard(KeyCode keyCode, bool isPressed)
    : Event(Type::KEYBOARD), _keyCode(keyCode), _isPressed(isPressed) {}

}  // namespace kite
