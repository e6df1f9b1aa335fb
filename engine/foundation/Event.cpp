/*
 * Stores the event kind given at construction, with the stop flag and target starting cleared.
 */
#include "foundation/Event.h"

namespace kite {

Event::Event(Type type) : _type(type) {}

Event::~Event() = default;

}  // namespace kite
