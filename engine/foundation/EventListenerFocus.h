// Focus moving between widgets.
#pragma once

#include <functional>
#include <new>

#include "foundation/EventListener.h"
#include "foundation/Macros.h"

namespace kite {

namespace ui {
class Widget;
}

class EventListenerFocus : public EventListener {
 public:
  static const std::string LISTENER_ID;

  KT_CREATE_FUNC(EventListenerFocus)
  ~EventListenerFocus() override;

  // True when onFocusChanged is set.
  bool checkAvailable() override;
  EventListenerFocus* clone() override;

  // (widget losing focus, widget getting focus)
  std::function<void(ui::Widget*, ui::Widget*)> onFocusChanged;

 protected:
  EventListenerFocus();
  bool init();
};

}  // namespace kite
