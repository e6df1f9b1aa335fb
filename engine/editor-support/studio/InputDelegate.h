// Touch, keyboard and accelerometer listeners on the director's event
// dispatcher, made and removed as their flags change, routing events to
// virtual callbacks.
#pragma once

#include <vector>

#include "foundation/EventKeyboard.h"
#include "foundation/Touch.h"

namespace kite {
class Acceleration;
class Event;
class EventListener;
}  // namespace kite

namespace kitestudio {

class InputDelegate {
 public:
  // Removes the live touch, keyboard and acceleration listeners and turns
  // the device accelerometer off.
  virtual ~InputDelegate();

  virtual bool isTouchEnabled() const { return _touchEnabled; }
  virtual void setTouchEnabled(bool enabled);
  virtual bool isAccelerometerEnabled() const { return _accelerometerEnabled; }
  virtual void setAccelerometerEnabled(bool enabled);
  virtual bool isKeypadEnabled() const { return _keypadEnabled; }
  virtual void setKeypadEnabled(bool enabled);
  // Changing the mode or priority of enabled touch makes its listener again.
  virtual void setTouchMode(kite::Touch::DispatchMode mode);
  virtual kite::Touch::DispatchMode getTouchMode() const { return _touchMode; }
  virtual void setTouchPriority(int priority);
  virtual int getTouchPriority() const { return _touchPriority; }

  // Older callbacks; nothing calls them.
  virtual void didAccelerate(kite::Acceleration*) {}
  virtual bool ktTouchBegan(kite::Touch*, kite::Event*) { return false; }
  virtual void ktTouchMoved(kite::Touch*, kite::Event*) {}
  virtual void ktTouchEnded(kite::Touch*, kite::Event*) {}
  virtual void ktTouchCancelled(kite::Touch*, kite::Event*) {}
  virtual void ktTouchesBegan(const std::vector<kite::Touch*>&, kite::Event*) {}
  virtual void ktTouchesMoved(const std::vector<kite::Touch*>&, kite::Event*) {}
  virtual void ktTouchesEnded(const std::vector<kite::Touch*>&, kite::Event*) {}
  virtual void ktTouchesCancelled(const std::vector<kite::Touch*>&, kite::Event*) {}

  // What the listeners call.
  virtual void onAcceleration(kite::Acceleration*, kite::Event*) {}
  virtual void onKeyPressed(kite::EventKeyboard::KeyCode, kite::Event*) {}
  virtual void onKeyReleased(kite::EventKeyboard::KeyCode, kite::Event*) {}
  // Claims every touch of a one-by-one listener.
  virtual bool onTouchBegan(kite::Touch*, kite::Event*) { return true; }
  virtual void onTouchMoved(kite::Touch*, kite::Event*) {}
  virtual void onTouchEnded(kite::Touch*, kite::Event*) {}
  virtual void onTouchCancelled(kite::Touch*, kite::Event*) {}
  virtual void onTouchesBegan(const std::vector<kite::Touch*>&, kite::Event*) {}
  virtual void onTouchesMoved(const std::vector<kite::Touch*>&, kite::Event*) {}
  virtual void onTouchesEnded(const std::vector<kite::Touch*>&, kite::Event*) {}
  virtual void onTouchesCancelled(const std::vector<kite::Touch*>&, kite::Event*) {}

  // The live listeners (null when off), for callers that inspect them.
  kite::EventListener* getTouchListener() const { return _touchListener; }
  kite::EventListener* getAccelerationListener() const { return _accelerationListener; }
  kite::EventListener* getKeyboardListener() const { return _keyboardListener; }

 protected:
  InputDelegate() = default;

 private:
  // Adds at a fixed priority and holds a reference of its own, so a
  // listener outliving the director's dispatcher is never a dangling one.
  static void add(kite::EventListener*& slot, kite::EventListener* listener, int priority);
  static void remove(kite::EventListener*& slot);
  // Off and on again, through the virtual setter, when touch is enabled.
  void remakeTouchListener();

  bool _touchEnabled = false;
  kite::EventListener* _touchListener = nullptr;
  bool _accelerometerEnabled = false;
  kite::EventListener* _accelerationListener = nullptr;
  bool _keypadEnabled = false;
  kite::EventListener* _keyboardListener = nullptr;
  int _touchPriority = -1;
  kite::Touch::DispatchMode _touchMode = kite::Touch::DispatchMode::ALL_AT_ONCE;
};

}  // namespace kitestudio
