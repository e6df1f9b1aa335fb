/*
 * Builds a custom-type event whose name is the listener id the dispatcher looks up.
 */
#include "foundation/EventCustom.h"

namespace kite {

EventCustom::EventCustom(const std::string& eventName) : Event(Type::CUSTOM), _eventName(eventName) {}

}  // namespace kite
