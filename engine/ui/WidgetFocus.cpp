// Widget focus: the class-wide focused widget, focus events and the d-pad
// navigation controller.
#include "app/Director.h"
#include "foundation/EventDispatcher.h"
#include "foundation/EventFocus.h"
#include "foundation/EventListenerKeyboard.h"
#include "ui/Layout.h"
#include "ui/Widget.h"

namespace kite::ui {

// The class-wide focus holder, not owned. setFocused(true) sets it, and setFocused(false) leaves
// it pointing at the old widget until another widget takes focus.
Widget* Widget::_focusedWidget = nullptr;
// Null until enableDpadNavigation(true) builds it. dropFocusNavigationController clears it again.
Widget::FocusNavigationController* Widget::_focusNavigationController = nullptr;

// Only true moves the class-wide holder and the controller's current widget. False just clears
// this widget's own flag.
void Widget::setFocused(bool focus) {
  _focused = focus;
  if (!focus) return;
  _focusedWidget = this;
  if (_focusNavigationController) _focusNavigationController->setCurrentWidget(this);
}

// Does nothing while this widget already holds focus; otherwise the current holder, possibly null,
// is passed as the losing widget.
void Widget::requestFocus() {
  if (this == _focusedWidget) return;
  dispatchFocusEvent(_focusedWidget, this);
}

// Both widgets are held over the callbacks and the event's listeners, and a
// key step's move holds them to its end.
void Widget::dispatchFocusEvent(Widget* widgetLoseFocus, Widget* widgetGetFocus) {
  // A losing widget that is not focused is replaced by the real holder. For example,
  // dispatchFocusEvent(A, B) with A unfocused and C focused reports C as losing.
  if (widgetLoseFocus && !widgetLoseFocus->isFocused()) widgetLoseFocus = _focusedWidget;
  // Equal widgets, including both null, mean no change, so no callback or event fires.
  if (widgetGetFocus == widgetLoseFocus) return;
  // Held to the end of this function, so a callback or listener that removes either widget cannot
  // destroy it mid-dispatch.
  KeepAlive hold(widgetLoseFocus, widgetGetFocus);
  // During a key step the controller's hold also takes both widgets, keeping them alive beyond
  // this call until that step ends.
  if (_focusNavigationController && _focusNavigationController->_moveHold) {
    _focusNavigationController->_moveHold->add(widgetLoseFocus);
    _focusNavigationController->_moveHold->add(widgetGetFocus);
  }
  // With the default onFocusChange either callback performs the whole switch, so the losing
  // widget's call repeats the same two setFocused calls.
  if (widgetGetFocus && widgetGetFocus->onFocusChanged) widgetGetFocus->onFocusChanged(widgetLoseFocus, widgetGetFocus);
  if (widgetLoseFocus && widgetLoseFocus->onFocusChanged)
    widgetLoseFocus->onFocusChanged(widgetLoseFocus, widgetGetFocus);
  // Sent after both callbacks, so with the default callbacks the listeners see the focus flags
  // already changed.
  EventFocus event(widgetLoseFocus, widgetGetFocus);
  Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

// Either argument may be null. The gaining widget is set last, so it ends as the class-wide
// holder.
void Widget::onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus) {
  if (widgetLostFocus) widgetLostFocus->setFocused(false);
  if (widgetGetFocus) widgetGetFocus->setFocused(true);
}

// A non-null onNextFocusedWidget answer wins and is dispatched at once. A null answer falls
// through to the layout search below.
Widget* Widget::findNextFocusedWidget(FocusDirection direction, Widget* current) {
  if (onNextFocusedWidget) {
    if (Widget* answer = onNextFocusedWidget(direction)) {
      dispatchFocusEvent(this, answer);
      return answer;
    }
  }
  // An unfocused widget that is not a layout, asked about a non-layout current, keeps current;
  // only the focused widget or a layout climbs further.
  if (!isFocused() && !dynamic_cast<Layout*>(current)) return current;
  // A layout parent takes over, so the request climbs until it reaches a widget whose parent is
  // not a layout.
  if (auto* parent = dynamic_cast<Layout*>(_parent)) return parent->findNextFocusedWidget(direction, current);
  // The top of the layout tree: the outermost layout may loop, once; asked
  // about itself (a layout that hands the search back here) it is the answer.
  auto* layout = dynamic_cast<Layout*>(current);
  if (layout && layout != this) return layout->findNextFocusedWidget(direction, current);
  return current;
}

// Disabling destroys the controller rather than pausing it, so enabling again builds a fresh one.
void Widget::enableDpadNavigation(bool enable) {
  if (!enable) {
    dropFocusNavigationController();
    return;
  }
  // A new controller starts from the widget already holding focus, so the first key moves from
  // there.
  if (!_focusNavigationController) {
    _focusNavigationController = new FocusNavigationController();
    if (_focusedWidget) _focusNavigationController->setCurrentWidget(_focusedWidget);
  }
  _focusNavigationController->enableFocusNavigation(true);
}

// The static pointer is cleared first, so code running during a key step no longer reaches this
// controller even when deleting it must wait.
void Widget::dropFocusNavigationController() {
  FocusNavigationController* controller = _focusNavigationController;
  _focusNavigationController = nullptr;
  if (!controller) return;
  // Outside a key step it is deleted at once, and its destructor removes the keyboard listener.
  if (!controller->_moveHold) {
    delete controller;
    return;
  }
  // Deleting here would free the object whose onKeypadKeyPressed is still running, so it only
  // stops listening and is marked for that step to delete.
  controller->enableFocusNavigation(false);
  controller->_dropped = true;
}

// ------------------------------------------------------- navigation controller

Widget::FocusNavigationController::~FocusNavigationController() { removeKeyboardEventListener(); }

// Adds or removes the listener only when the flag actually changes, so repeated calls never
// register it twice.
void Widget::FocusNavigationController::enableFocusNavigation(bool flag) {
  if (_enableFocusNavigation == flag) return;
  _enableFocusNavigation = flag;
  if (flag)
    addKeyboardEventListener();
  else
    removeKeyboardEventListener();
}

// Wired to key release in addKeyboardEventListener. Only the four d-pad keys act; any other key
// returns before anything is held.
void Widget::FocusNavigationController::onKeypadKeyPressed(EventKeyboard::KeyCode keyCode, Event* /*event*/) {
  Widget* current = _currentWidget;
  if (!_enableFocusNavigation || !current) return;
  FocusDirection direction;
  switch (keyCode) {
    case EventKeyboard::KeyCode::KEY_DPAD_LEFT:
      direction = FocusDirection::LEFT;
      break;
    case EventKeyboard::KeyCode::KEY_DPAD_RIGHT:
      direction = FocusDirection::RIGHT;
      break;
    case EventKeyboard::KeyCode::KEY_DPAD_UP:
      direction = FocusDirection::UP;
      break;
    case EventKeyboard::KeyCode::KEY_DPAD_DOWN:
      direction = FocusDirection::DOWN;
      break;
    default:
      return;
  }
  // The widgets of the move are released after the step's last use of this
  // controller: the focused one's destruction deletes it.
  KeepAlive hold(current, _focusedWidget);
  // Publishing the local hold lets dispatchFocusEvent add each widget a nested focus change
  // reaches. It is cleared before the hold leaves scope.
  _moveHold = &hold;
  Widget* next = current->findNextFocusedWidget(direction, current);
  _moveHold = nullptr;
  // Set when the controller was dropped during the move. Deleting here is the step's last use of
  // this controller, so no member is touched afterwards.
  if (_dropped) {
    delete this;
    return;
  }
  // The search's answer becomes the start for the next key, even when it equals current and no
  // focus event fired.
  _currentWidget = next;
}

void Widget::FocusNavigationController::addKeyboardEventListener() {
  // A second call keeps the existing listener rather than registering another.
  if (_keyboardListener) return;
  _keyboardListener = EventListenerKeyboard::create();
  if (!_keyboardListener) return;
  // The controller keeps its own reference, which removeKeyboardEventListener releases.
  _keyboardListener->retain();
  // Captures this raw, so the listener must go before the controller is freed; the destructor sees
  // to that.
  _keyboardListener->onKeyReleased = [this](EventKeyboard::KeyCode keyCode, Event* event) {
    onKeypadKeyPressed(keyCode, event);
  };
  Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(_keyboardListener,
                                                                                   _keyboardEventPriority);
}

void Widget::FocusNavigationController::removeKeyboardEventListener() {
  if (!_keyboardListener) return;
  // At shutdown the director or its dispatcher may be gone; then only the retained reference is
  // released.
  if (Director::hasInstance())
    if (EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher())
      dispatcher->removeEventListener(_keyboardListener);
  _keyboardListener->release();
  _keyboardListener = nullptr;
}

}  // namespace kite::ui
