// The touch phases shared by the layouts that drag their content (scroll view,
// page view). A view befriends DraggedTouches<View> and has handleMoveLogic,
// handleReleaseLogic, onChildTouchBegan (a child's press) and
// isChildTouchDragged (whether a child's touch has moved far enough to drag).
#pragma once

#include "foundation/Touch.h"
#include "ui/Layout.h"

namespace kite::ui {

template <class View>
struct DraggedTouches {
  // Own touches: the layout's handling, then the drag or release step unless
  // the view is taking over a child's touch; the take-over ends with the touch.
  static void moved(View* view, Touch* touch, Event* event) {
    view->Layout::onTouchMoved(touch, event);
    if (!view->_isInterceptTouch) view->handleMoveLogic(touch);
  }
  static void ended(View* view, Touch* touch, Event* event, bool cancelled) {
    if (cancelled)
      view->Layout::onTouchCancelled(touch, event);
    else
      view->Layout::onTouchEnded(touch, event);
    if (!view->_isInterceptTouch) view->handleReleaseLogic(touch);
    view->_isInterceptTouch = false;
  }

  // A child's touch passed up. With the view's touch off, the layout's way;
  // otherwise it goes no further up. A dragged child loses its highlight, so
  // its release becomes a cancel; a swallowing child gives the touch back at
  // its end.
  static void intercept(View* view, Widget::TouchEventType event, Widget* sender, Touch* touch) {
    if (!view->_touchEnabled) {
      view->Layout::interceptTouchEvent(event, sender, touch);
      return;
    }
    const Vec2 location = touch->getLocation();
    switch (event) {
      case Widget::TouchEventType::BEGAN:
        view->_isInterceptTouch = true;
        view->_touchBeganPosition = location;
        view->onChildTouchBegan(touch);
        break;
      case Widget::TouchEventType::MOVED:
        view->_touchMovePosition = location;
        if (view->isChildTouchDragged(sender, location)) {
          sender->setHighlighted(false);
          view->handleMoveLogic(touch);
        }
        break;
      case Widget::TouchEventType::ENDED:
      case Widget::TouchEventType::CANCELED:
        view->_touchEndPosition = location;
        view->handleReleaseLogic(touch);
        if (sender->isSwallowTouches()) view->_isInterceptTouch = false;
        break;
    }
  }
};

}  // namespace kite::ui
