/*
 * Gives the extension controls a shared base. init sets the flags and turns on a swallowing
 * single-touch listener, and the flag setters call the virtual needsLayout so subclasses redraw. A
 * table keyed by event bit holds Invocation records. sendActionsForControlEvents walks the set
 * bits from low to high, calls each bit's invocations and, for a Lua-scripted control, sends a
 * script event. An invocation holds its target weakly and keeps it alive only for the call.
 */
#include "extensions/Control.h"

#include <new>

#include "app/Director.h"
#include "foundation/KeepAlive.h"
#include "foundation/Log.h"
#include "foundation/ScriptSupport.h"
#include "foundation/Touch.h"

namespace kite::extension {

Control* Control::create() {
  auto* control = new (std::nothrow) Control();
  // autoreleasedIfInited deletes the control when init fails, so a failed create returns null and
  // leaks nothing.
  return autoreleasedIfInited(control, control && control->init());
}

Control::Control() = default;

Control::~Control() = default;

bool Control::init() {
  if (!Layer::init()) return false;
  _state = State::NORMAL;
  // setEnabled(true) also sets the state to NORMAL, and these setters call the virtual
  // needsLayout, so a subclass override already runs during init.
  setEnabled(true);
  setSelected(false);
  setHighlighted(false);
  // The layer's single-touch listener, swallowing, calls the handlers below.
  setSwallowsTouches(true);
  setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
  setTouchEnabled(true);
  return true;
}

void Control::setEnabled(bool enabled) {
  _enabled = enabled;
  _state = enabled ? State::NORMAL : State::DISABLED;
  needsLayout();
}

void Control::setSelected(bool selected) {
  _selected = selected;
  needsLayout();
}

void Control::setHighlighted(bool highlighted) {
  _highlighted = highlighted;
  needsLayout();
}

bool Control::hasVisibleParents() const {
  // Only the ancestors are checked; the control's own visibility is left to the caller.
  for (const Node* p = getParent(); p; p = p->getParent())
    if (!p->isVisible()) return false;
  return true;
}

bool Control::hasTouch(const Touch* touch, const char* call) {
  if (touch) return true;
  log("Control: %s without a touch", call);
  return false;
}

Vec2 Control::getTouchLocation(Touch* touch) {
  if (!hasTouch(touch, "getTouchLocation")) return Vec2::ZERO;
  return convertToNodeSpace(touch->getLocation());
}

bool Control::isTouchInside(Touch* touch) {
  if (!hasTouch(touch, "isTouchInside")) return false;
  Vec2 location = touch->getLocation();
  // The bounding box is in the parent's space, so the touch is converted there; with no parent the
  // world location is used as it is.
  if (getParent()) location = getParent()->convertToNodeSpace(location);
  return getBoundingBox().containsPoint(location);
}

void Control::setOpacityModifyRGB(bool value) {
  _isOpacityModifyRGB = value;
  for (Node* child : _children) child->setOpacityModifyRGB(value);
}

// ------------------------------------------------------------ events

Vector<Invocation*>& Control::dispatchListforControlEvent(EventType event) {
  // The table is keyed by the bit's value (1, 2, 4 up to 256), not by its index 0 to 8.
  return _dispatchTable[static_cast<int>(event)];
}

void Control::sendActionsForControlEvents(EventType events) {
  // A handler may drop the last other reference to this control.
  KeepAlive hold(this);
  int mask = static_cast<int>(events);
  // For TOUCH_DOWN | VALUE_CHANGED (mask 257), the TOUCH_DOWN invocations run first, then the
  // VALUE_CHANGED ones, and a Lua control gets two script events, each pointing at 257.
  for (int i = 0; i < kEventCount; ++i) {
    if (!(mask & (1 << i))) continue;
    // A copy: handlers may register or unregister while the list runs.
    const Vector<Invocation*> list = dispatchListforControlEvent(static_cast<EventType>(1 << i));
    for (Invocation* invocation : list) invocation->invoke(this);
    if (_scriptType == kScriptTypeLua) {
      if (auto* engine = ScriptEngineManager::getInstance()->getScriptEngine()) {
        ScriptPairData data(this, &mask);
        ScriptEvent event(kControlEvent, &data);
        engine->sendEvent(&event);
      }
    }
  }
}

void Control::addTargetWithActionForControlEvents(Ref* target, Handler action, EventType events) {
  for (int i = 0; i < kEventCount; ++i) {
    if (!(static_cast<int>(events) & (1 << i))) continue;
    const auto bit = static_cast<EventType>(1 << i);
    // Nothing checks for duplicates: adding the same target and action twice makes two records,
    // and the action then runs twice per event.
    dispatchListforControlEvent(bit).pushBack(Invocation::create(target, action, bit));
  }
}

void Control::removeTargetWithActionForControlEvents(Ref* target, Handler action, EventType events) {
  for (int i = 0; i < kEventCount; ++i)
    if (static_cast<int>(events) & (1 << i))
      removeTargetWithActionForControlEvent(target, action, static_cast<EventType>(1 << i));
}

void Control::removeTargetWithActionForControlEvent(Ref* target, Handler action, EventType event) {
  auto& list = dispatchListforControlEvent(event);
  if (!target && !action) {
    list.clear();
    return;
  }
  // Matches are collected first because erasing from the list while looping over it would break
  // the loop.
  std::vector<Invocation*> matches;
  for (Invocation* invocation : list)
    if ((!target || target == invocation->getTarget()) && (!action || action == invocation->getAction()))
      matches.push_back(invocation);
  for (Invocation* invocation : matches) list.eraseObject(invocation);
}

// ------------------------------------------------------------ Invocation

Invocation* Invocation::create(Ref* target, Control::Handler action, Control::EventType event) {
  auto* invocation = new (std::nothrow) Invocation(target, action, event);
  if (invocation) invocation->autorelease();
  return invocation;
}

void Invocation::invoke(Ref* sender) {
  Ref* target = _target.get();
  // The weak reference reads null once the target is destroyed; its record stays in the list and
  // is skipped here.
  if (!target || !_action) return;
  KeepAlive hold(target);
  (target->*_action)(sender, _controlEvent);
}

}  // namespace kite::extension
