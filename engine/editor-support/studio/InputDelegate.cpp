/*
 * Keeps at most one touch, one keyboard and one acceleration listener on the director's event
 * dispatcher. Each listener sits in its own slot and holds an extra reference. Every setter
 * compares the request with the current flag and returns early when nothing changes. Otherwise it
 * removes the old listener and, when enabling, creates a new one whose callbacks are bound to this
 * object's virtual handlers.
 */
#include "editor-support/studio/InputDelegate.h"

#include "app/Director.h"
#include "foundation/EventDispatcher.h"
#include "foundation/EventListenerAcceleration.h"
#include "foundation/EventListenerKeyboard.h"
#include "foundation/EventListenerTouch.h"
#include "platform/ios/Device.h"

namespace kitestudio {

InputDelegate::~InputDelegate() {
  remove(_touchListener);
  remove(_keyboardListener);
  remove(_accelerationListener);
  // Runs even when the accelerometer was never enabled.
  kite::Device::setAccelerometerEnabled(false);
}

void InputDelegate::add(kite::EventListener*& slot, kite::EventListener* listener, int priority) {
  if (!listener) return;
  // The reference taken here is the one that remove releases.
  listener->retain();
  slot = listener;
  kite::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, priority);
}

void InputDelegate::remove(kite::EventListener*& slot) {
  if (!slot) return;
  // When the director no longer exists, only the reference is released, since there is no
  // dispatcher to remove the listener from.
  if (kite::Director::hasInstance()) kite::Director::getInstance()->getEventDispatcher()->removeEventListener(slot);
  slot->release();
  slot = nullptr;
}

void InputDelegate::setTouchEnabled(bool enabled) {
  if (_touchEnabled == enabled) return;
  _touchEnabled = enabled;
  // Removing first keeps a single touch listener, even after the mode or priority changed since
  // the last one was made.
  remove(_touchListener);
  if (!enabled) return;
  using std::placeholders::_1;
  using std::placeholders::_2;
  if (_touchMode == kite::Touch::DispatchMode::ONE_BY_ONE) {
    auto* listener = kite::EventListenerTouchOneByOne::create();
    if (!listener) return;
    // Touches claimed by onTouchBegan are not passed on to listeners of lower priority.
    listener->setSwallowTouches(true);
    // The bound callbacks capture this; the destructor removes the listener before the object goes
    // away.
    listener->onTouchBegan = std::bind(&InputDelegate::onTouchBegan, this, _1, _2);
    listener->onTouchMoved = std::bind(&InputDelegate::onTouchMoved, this, _1, _2);
    listener->onTouchEnded = std::bind(&InputDelegate::onTouchEnded, this, _1, _2);
    listener->onTouchCancelled = std::bind(&InputDelegate::onTouchCancelled, this, _1, _2);
    add(_touchListener, listener, _touchPriority);
  } else {
    // All-at-once mode delivers whole touch sets to the onTouches handlers and does not swallow
    // touches.
    auto* listener = kite::EventListenerTouchAllAtOnce::create();
    if (!listener) return;
    listener->onTouchesBegan = std::bind(&InputDelegate::onTouchesBegan, this, _1, _2);
    listener->onTouchesMoved = std::bind(&InputDelegate::onTouchesMoved, this, _1, _2);
    listener->onTouchesEnded = std::bind(&InputDelegate::onTouchesEnded, this, _1, _2);
    listener->onTouchesCancelled = std::bind(&InputDelegate::onTouchesCancelled, this, _1, _2);
    add(_touchListener, listener, _touchPriority);
  }
}

void InputDelegate::remakeTouchListener() {
  if (!_touchEnabled) return;
  // Both calls are needed, because setTouchEnabled does nothing when the flag is unchanged.
  setTouchEnabled(false);
  setTouchEnabled(true);
}

void InputDelegate::setTouchMode(kite::Touch::DispatchMode mode) {
  if (_touchMode == mode) return;
  _touchMode = mode;
  remakeTouchListener();
}

void InputDelegate::setTouchPriority(int priority) {
  if (_touchPriority == priority) return;
  _touchPriority = priority;
  remakeTouchListener();
}

void InputDelegate::setAccelerometerEnabled(bool enabled) {
  if (_accelerometerEnabled == enabled) return;
  _accelerometerEnabled = enabled;
  remove(_accelerationListener);
  // The device switch follows the flag even if the listener below cannot be created.
  kite::Device::setAccelerometerEnabled(enabled);
  if (!enabled) return;
  // Acceleration and keyboard listeners always use priority -1; only touch uses the settable
  // priority.
  add(_accelerationListener,
      kite::EventListenerAcceleration::create(
          [this](kite::Acceleration* acceleration, kite::Event* event) { onAcceleration(acceleration, event); }),
      -1);
}

void InputDelegate::setKeypadEnabled(bool enabled) {
  if (_keypadEnabled == enabled) return;
  _keypadEnabled = enabled;
  remove(_keyboardListener);
  if (!enabled) return;
  auto* listener = kite::EventListenerKeyboard::create();
  if (!listener) return;
  using std::placeholders::_1;
  using std::placeholders::_2;
  listener->onKeyPressed = std::bind(&InputDelegate::onKeyPressed, this, _1, _2);
  listener->onKeyReleased = std::bind(&InputDelegate::onKeyReleased, this, _1, _2);
  add(_keyboardListener, listener, -1);
}

}  // namespace kitestudio
