/*
 * Builds an acceleration event that holds its own copy of the sample.
 */
#include "foundation/EventAcceleration.h"

namespace kite {

EventAcceleration::EventAcceleration(const Acceleration& acc) : Event(Type::ACCELERATION), _acc(acc) {}

}  // namespace kite
