// Key presses and releases.
#pragma once

#include <functional>
#include <new>

#include "foundation/EventKeyboard.h"
#include "foundation/EventListener.h"
#include "foundation/Macros.h"

namespace kite {

class EventListenerKeyboard : public EventListener {
 public:
  static const std::string LISTENER_ID;

  KT_CREATE_FUNC(EventListenerKeyboard)

  // True when onKeyPressed or onKeyReleased is set.
  bool checkAvailable() override;
  EventListenerKeyboard* clone() override;

  std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
  std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

 protected:
  EventListenerKeyboard();
  bool init();
};

}  // namespace kite
