// One accelerometer sample and the event that carries a copy of it.
#pragma once

#include "foundation/Event.h"

namespace kite {

// Acceleration along the screen axes in multiples of gravity, and the
// sample's time in seconds as the platform reports it.
class Acceleration : public Ref {
 public:
  Acceleration() = default;
  Acceleration(const Acceleration& other)
      : Ref(), x(other.x), y(other.y), z(other.z), timestamp(other.timestamp) {}
  Acceleration& operator=(const Acceleration& other) {
    x = other.x;
    y = other.y;
    z = other.z;
    timestamp = other.timestamp;
    return *this;
  }

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  double timestamp = 0.0;
};

class EventAcceleration : public Event {
 public:
  // Copies the sample: later changes to it do not reach the event.
  explicit EventAcceleration(const Acceleration& acc);

  Acceleration* getAcceleration() { return &_acc; }

 private:
  Acceleration _acc;
};

}  // namespace kite
