// Named custom events; the event name is the listener id.
#pragma once

#include <functional>
#include <string>

#include "foundation/EventListener.h"

namespace kite {

class EventCustom;

class EventListenerCustom : public EventListener {
 public:
  static EventListenerCustom* create(const std::string& eventName,
                                     const std::function<void(EventCustom*)>& callback);
  ~EventListenerCustom() override;

  // True when both the event callback and onCustomEvent are set.
  bool checkAvailable() override;
  EventListenerCustom* clone() override;

 protected:
  EventListenerCustom();
  bool init(const ListenerID& listenerId, const std::function<void(EventCustom*)>& callback);

  std::function<void(EventCustom*)> onCustomEvent;
};

}  // namespace kite
