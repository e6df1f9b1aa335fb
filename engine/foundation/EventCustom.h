// A named event with an untyped pointer the raiser attaches.
#pragma once

#include <string>

#include "foundation/Event.h"

namespace kite {

class EventCustom : public Event {
 public:
  explicit EventCustom(const std::string& eventName);

  // Never owned or freed by the event.
  void setUserData(void* data) { _userData = data; }
  void* getUserData() const { return _userData; }

  const std::string& getEventName() const { return _eventName; }

 private:
  void* _userData = nullptr;
  std::string _eventName;
};

}  // namespace kite
