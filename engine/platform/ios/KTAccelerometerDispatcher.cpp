/*
 * Keeps one process-wide dispatcher that subscribes to the host input source's accelerometer feed.
 * For each sample it copies the values into its Acceleration and rotates x and y to the current
 * interface orientation. It then sends an acceleration event to the dispatcher it was given, or
 * else to the director's. The instance is never destroyed, so the update callback that captures it
 * stays valid.
 */
#include "platform/ios/KTAccelerometerDispatcher.h"

#include "app/Director.h"

#include "foundation/EventAcceleration.h"
#include "foundation/EventDispatcher.h"
#include "foundation/Macros.h"
#include "platform/host/InputSource.h"
#include "platform/host/Screen.h"

namespace kite {

KTAccelerometerDispatcher* KTAccelerometerDispatcher::sharedAccelerometerDispather() {
  static KTAccelerometerDispatcher* s_shared = new KTAccelerometerDispatcher();
  return s_shared;
}

KTAccelerometerDispatcher::KTAccelerometerDispatcher()
    : _acceleration(new Acceleration()), _motionManager(host::InputSource::getInstance()) {
  // Samples arrive every 0.02 seconds until setAccelerometerInterval changes the rate.
  _motionManager->setAccelerometerUpdateInterval(0.02);
}

void KTAccelerometerDispatcher::setAccelerometerEnabled(bool isEnabled) {
  if (isEnabled)
    _motionManager->startAccelerometerUpdates([this](const host::AccelerometerData& data) { accelerometer(data); });
  else
    _motionManager->stopAccelerometerUpdates();
}

void KTAccelerometerDispatcher::setAccelerometerInterval(float interval) {
  _motionManager->setAccelerometerUpdateInterval(interval);
}

void KTAccelerometerDispatcher::setEventDispatcher(EventDispatcher* dispatcher) {
  // Retaining before releasing keeps the dispatcher alive when the same one is passed in again.
  KT_SAFE_RETAIN(dispatcher);
  KT_SAFE_RELEASE(_eventDispatcher);
  _eventDispatcher = dispatcher;
}

void KTAccelerometerDispatcher::accelerometer(const host::AccelerometerData& data) {
  _acceleration->x = data.x;
  _acceleration->y = data.y;
  _acceleration->z = data.z;
  _acceleration->timestamp = data.timestamp;

  // These copies are needed because x is overwritten before y is computed. For example,
  // LANDSCAPE_RIGHT with x 0.3 and y 0.1 gives x -0.1 and y 0.3.
  const double x0 = _acceleration->x;
  const double y0 = _acceleration->y;
  switch (host::Screen::getInstance()->getOrientation()) {
    case host::InterfaceOrientation::PORTRAIT: break;
    case host::InterfaceOrientation::PORTRAIT_UPSIDE_DOWN:  // half a turn
      _acceleration->x = -x0;
      _acceleration->y = -y0;
      break;
    case host::InterfaceOrientation::LANDSCAPE_RIGHT:
      _acceleration->x = -y0;
      _acceleration->y = x0;
      break;
    case host::InterfaceOrientation::LANDSCAPE_LEFT:
      _acceleration->x = y0;
      _acceleration->y = -x0;
      break;
    default: break;  // unknown orientation: delivered unrotated
  }

  // The director's dispatcher unless one was handed over.
  EventDispatcher* dispatcher = _eventDispatcher;
  if (!dispatcher && Director::hasInstance()) dispatcher = Director::getInstance()->getEventDispatcher();
  // With neither dispatcher available, the sample is still stored but no event is sent.
  if (!dispatcher) return;
  EventAcceleration event(*_acceleration);
  dispatcher->dispatchEvent(&event);
}

}  // namespace kite
