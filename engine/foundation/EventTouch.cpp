/*
 * Touch event construction, reserving room for MAX_TOUCHES touch pointers up front.
 */
#include "foundation/EventTouch.h"

namespace kite {

EventTouch::EventTouch() : Event(Type::TOUCH) { _touches.reserve(MAX_TOUCHES); }

}  // namespace kite
