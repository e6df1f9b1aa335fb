// Accelerometer samples.
#pragma once

#include <functional>

#include "foundation/EventListener.h"

namespace kite {

class Acceleration;

class EventListenerAcceleration : public EventListener {
 public:
  static const std::string LISTENER_ID;

  static EventListenerAcceleration* create(const std::function<void(Acceleration*, Event*)>& callback);
  ~EventListenerAcceleration() override;

  // True when the callback given at creation is set; an empty one is refused.
  bool checkAvailable() override;
  EventListenerAcceleration* clone() override;

 protected:
  EventListenerAcceleration();
  bool init(const std::function<void(Acceleration*, Event*)>& callback);

  std::function<void(Acceleration*, Event*)> onAccelerationEvent;
};

}  // namespace kite
