// A change of one or more touches; the touches themselves belong to the view.
#pragma once

#include <vector>

#include "foundation/Event.h"

namespace kite {

class Touch;

class EventTouch : public Event {
 public:
  // The most touches the view tracks at once (only the reserved room; the
  // array may hold more).
  static const int MAX_TOUCHES = 15;

  enum class EventCode { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELLED = 3 };

  EventTouch();

  EventCode getEventCode() const { return _eventCode; }
  void setEventCode(EventCode eventCode) { _eventCode = eventCode; }

  // Neither retained nor owned.
  const std::vector<Touch*>& getTouches() const { return _touches; }
  void setTouches(const std::vector<Touch*>& touches) { _touches = touches; }

 private:
  EventCode _eventCode = EventCode::BEGAN;  // the raiser sets it before dispatching
  std::vector<Touch*> _touches;
};

}  // namespace kite
