// Mouse buttons, moves and scrolls.
#pragma once

#include <functional>
#include <new>

#include "foundation/EventListener.h"
#include "foundation/Macros.h"

namespace kite {

class EventMouse;

class EventListenerMouse : public EventListener {
 public:
  static const std::string LISTENER_ID;

  KT_CREATE_FUNC(EventListenerMouse)

  // Always true: a mouse listener without callbacks ignores every event.
  bool checkAvailable() override;
  EventListenerMouse* clone() override;

  std::function<void(Event*)> onMouseDown;
  std::function<void(Event*)> onMouseUp;
  std::function<void(Event*)> onMouseMove;
  std::function<void(Event*)> onMouseScroll;

 protected:
  EventListenerMouse();
  bool init();
};

}  // namespace kite
