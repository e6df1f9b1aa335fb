// A key going down or up.
#pragma once

#include "foundation/Event.h"

namespace kite {

class EventKeyboard : public Event {
 public:
  // Shared with the scripts' key constants. Only the codes the engine tests
  // are named; any other value passes through unchanged.
  enum class KeyCode {
    KEY_NONE = 0,
    KEY_BACK = 7,
    KEY_MENU = 18,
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
