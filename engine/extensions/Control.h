// The base of the extension controls: a layer with a control state, the
// enabled/selected/highlighted flags, its own single-touch listener, and
// events broadcast to target-action records and to the script engine.
#pragma once

#include <unordered_map>

#include "foundation/Macros.h"
#include "foundation/Vector.h"
#include "nodes/Layer.h"

namespace kite {
class Touch;
class Event;
}  // namespace kite

namespace kite::extension {

class Invocation;

class Control : public Layer {
 public:
  enum class State : int { NORMAL = 1, HIGHLIGHTED = 2, DISABLED = 4 };

  // One bit per event; loops over all events run bits 0 to 8 upwards.
  enum class EventType : int {
    TOUCH_DOWN = 1 << 0,
    DRAG_INSIDE = 1 << 1,
    DRAG_OUTSIDE = 1 << 2,
    DRAG_ENTER = 1 << 3,
    DRAG_EXIT = 1 << 4,
    TOUCH_UP_INSIDE = 1 << 5,
    TOUCH_UP_OUTSIDE = 1 << 6,
    TOUCH_CANCEL = 1 << 7,
    VALUE_CHANGED = 1 << 8,
  };
  static constexpr int kEventCount = 9;

  // An action: a member function of the target taking the sender and the event.
  using Handler = void (Ref::*)(Ref*, EventType);

  static Control* create();

  Control();
  ~Control() override;

  bool init() override;

  virtual void setEnabled(bool enabled);
  virtual bool isEnabled() const { return _enabled; }
  virtual void setSelected(bool selected);
  virtual bool isSelected() const { return _selected; }
  virtual void setHighlighted(bool highlighted);
  virtual bool isHighlighted() const { return _highlighted; }
  // Subclasses rebuild their look here.
  virtual void needsLayout() {}
  // Runs the invocations of every set bit and sends one script event per bit,
  // each carrying the whole mask.
  virtual void sendActionsForControlEvents(EventType events);
  virtual void addTargetWithActionForControlEvents(Ref* target, Handler action, EventType events);
  // A null target and action empty the bits' lists; otherwise the null ones
  // match anything.
  virtual void removeTargetWithActionForControlEvents(Ref* target, Handler action, EventType events);
  // The touch in this control's node space; the origin (and a log line) for
  // no touch.
  virtual Vec2 getTouchLocation(Touch* touch);
  // The touch against the bounding box, in the parent's space; false for no
  // touch.
  virtual bool isTouchInside(Touch* touch);
  virtual State getState() const { return _state; }

  bool hasVisibleParents() const;

  void setOpacityModifyRGB(bool value) override;
  bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }

  // The base claims no touch.
  bool onTouchBegan(Touch*, Event*) override { return false; }
  void onTouchMoved(Touch*, Event*) override {}
  void onTouchEnded(Touch*, Event*) override {}
  void onTouchCancelled(Touch*, Event*) override {}

  // The list of one event bit, created empty when absent.
  Vector<Invocation*>& dispatchListforControlEvent(EventType event);
  void removeTargetWithActionForControlEvent(Ref* target, Handler action, EventType event);

 protected:
  // False, with a log line naming the call, for a null touch.
  static bool hasTouch(const Touch* touch, const char* call);

  bool _enabled = false;
  bool _selected = false;
  bool _highlighted = false;
  std::unordered_map<int, Vector<Invocation*>> _dispatchTable;
  bool _isOpacityModifyRGB = false;
  State _state = State::NORMAL;
};

// The end of a two-phase create: the control autoreleased, or null (and the
// control deleted) when its init failed.
template <typename T>
T* autoreleasedIfInited(T* control, bool inited) {
  if (control && inited) {
    control->autorelease();
    return control;
  }
  delete control;
  return nullptr;
}

// Points a retained field at value (retained), releasing what it held.
template <typename T>
void replaceRetained(T*& field, T* value) {
  if (field == value) return;
  KT_SAFE_RETAIN(value);
  KT_SAFE_RELEASE(field);
  field = value;
}

inline Control::EventType operator|(Control::EventType a, Control::EventType b) {
  return static_cast<Control::EventType>(static_cast<int>(a) | static_cast<int>(b));
}

// One target-action registration for a single event bit. The target is not
// owned: a target that is gone is not called.
class Invocation : public Ref {
 public:
  static Invocation* create(Ref* target, Control::Handler action, Control::EventType event);
  Invocation(Ref* target, Control::Handler action, Control::EventType event)
      : _action(action), _target(target), _controlEvent(event) {}

  // Calls the action on the target, held for the call, when both are set.
  void invoke(Ref* sender);

  Control::Handler getAction() const { return _action; }
  Ref* getTarget() const { return _target.get(); }
  Control::EventType getControlEvent() const { return _controlEvent; }

 private:
  Control::Handler _action;
  WeakRef<Ref> _target;
  Control::EventType _controlEvent;
};

}  // namespace kite::extension

// A member function of a Ref subclass as a control action.
#define KT_CONTROL_SELECTOR(selector) static_cast<kite::extension::Control::Handler>(&selector)
