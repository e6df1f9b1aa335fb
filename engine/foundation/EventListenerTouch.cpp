/*
 * Two touch listener kinds. Both pass a null event callback to the base init, so their base
 * callback stays empty and the dispatcher calls the touch callbacks itself. checkAvailable
 * therefore tests the touch callbacks instead of the base one. The one-by-one clone also copies
 * the claimed touches and the swallow flag, while the all-at-once clone copies only callbacks.
 */
#include "foundation/EventListenerTouch.h"

namespace kite {

const std::string EventListenerTouchOneByOne::LISTENER_ID = "__kt_touch_one_by_one";
const std::string EventListenerTouchAllAtOnce::LISTENER_ID = "__kt_touch_all_at_once";

EventListenerTouchOneByOne::EventListenerTouchOneByOne() = default;
EventListenerTouchOneByOne::~EventListenerTouchOneByOne() = default;

bool EventListenerTouchOneByOne::init() {
  // The dispatcher calls the touch callbacks itself.
  return EventListener::init(Type::TOUCH_ONE_BY_ONE, LISTENER_ID, nullptr);
}

bool EventListenerTouchOneByOne::checkAvailable() { return static_cast<bool>(onTouchBegan); }

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() {
  auto* ret = create();
  if (!ret) return nullptr;
  ret->onTouchBegan = onTouchBegan;
  ret->onTouchMoved = onTouchMoved;
  ret->onTouchEnded = onTouchEnded;
  ret->onTouchCancelled = onTouchCancelled;
  // The clone holds the same Touch pointers as the original, and neither listener retains them.
  ret->_claimedTouches = _claimedTouches;
  ret->_needSwallow = _needSwallow;
  return ret;
}

EventListenerTouchAllAtOnce::EventListenerTouchAllAtOnce() = default;
EventListenerTouchAllAtOnce::~EventListenerTouchAllAtOnce() = default;

bool EventListenerTouchAllAtOnce::init() {
  return EventListener::init(Type::TOUCH_ALL_AT_ONCE, LISTENER_ID, nullptr);
}

bool EventListenerTouchAllAtOnce::checkAvailable() {
  // One set callback is enough; a listener with only onTouchesEnded still qualifies.
  return onTouchesBegan || onTouchesMoved || onTouchesEnded || onTouchesCancelled;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone() {
  auto* ret = create();
  if (!ret) return nullptr;
  ret->onTouchesBegan = onTouchesBegan;
  ret->onTouchesMoved = onTouchesMoved;
  ret->onTouchesEnded = onTouchesEnded;
  ret->onTouchesCancelled = onTouchesCancelled;
  return ret;
}

}  // namespace kite
