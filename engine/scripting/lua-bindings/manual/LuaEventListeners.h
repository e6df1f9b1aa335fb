// Native factories of accelerometer and custom-event listeners whose
// callbacks call the Lua handler registered for them (kinds 36 and 37).
#pragma once

#include <string>

namespace kite {

class EventListenerAcceleration;
class EventListenerCustom;

class LuaEventListenerAcceleration {
 public:
  // Autoreleased, or null.
  static EventListenerAcceleration* create();
};

class LuaEventListenerCustom {
 public:
  // Autoreleased, or null.
  static EventListenerCustom* create(const std::string& eventName);
};

}  // namespace kite
