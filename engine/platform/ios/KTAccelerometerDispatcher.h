// Turns the motion feed's accelerometer samples into acceleration events on
// the event dispatcher, with the axes rotated to the status-bar orientation.
#pragma once

namespace kite {

class Acceleration;
class EventDispatcher;

namespace host {
class InputSource;
struct AccelerometerData;
}  // namespace host

class KTAccelerometerDispatcher {
 public:
  // Created on first use; lives for the rest of the process.
  static KTAccelerometerDispatcher* sharedAccelerometerDispather();

  void setAccelerometerEnabled(bool isEnabled);
  void setAccelerometerInterval(float interval);

  // One sample: copy, rotate, dispatch.
  void accelerometer(const host::AccelerometerData& data);

  // The dispatcher the events go to (retained); without one, the director's.
  void setEventDispatcher(EventDispatcher* dispatcher);

 private:
  KTAccelerometerDispatcher();
  ~KTAccelerometerDispatcher() = delete;

  Acceleration* _acceleration;
  host::InputSource* _motionManager;  // the host's shared feed
  EventDispatcher* _eventDispatcher = nullptr;
};

}  // namespace kite
