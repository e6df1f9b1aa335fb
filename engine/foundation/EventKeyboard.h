// A key going down or up.
#pragma once

#include "foundation/Event.h"

namespace kite {

class EventKeyboard : public Event {
 public:
  // Shared with the scripts' key constants. Any other value passes through
  // unchanged. Letters and digits use their upper-case ASCII codes; the
  // host's window sends the desktop keys below (Escape as back, arrows as
  // the d-pad).
  enum class KeyCode {
    KEY_NONE = 0,
    KEY_BACK = 7,
    KEY_BACKSPACE = 8,
    KEY_TAB = 9,
    KEY_ENTER = 13,
    KEY_SHIFT = 14,
    KEY_CTRL = 15,
    KEY_ALT = 16,
    KEY_MENU = 18,
    KEY_SPACE = 32,
    KEY_0 = 48,
    KEY_9 = 57,
    KEY_A = 65,
    KEY_Z = 90,
    KEY_DPAD_LEFT = 159,
    KEY_DPAD_RIGHT = 160,
    KEY_DPAD_UP = 161,
    KEY_DPAD_DOWN = 162,
  };

  EventKeyboard(KeyCode keyCode, bool isPressed);

  KeyCode getKeyCode() const { return _keyCode; }
  bool isPressed() const { return _isPressed; }

 private:
  KeyCode _keyCode;
  bool _isPressed;
};

}  // namespace kite
