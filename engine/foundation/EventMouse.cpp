/*
 * Mouse event data. setCursorPosition moves the current point into the previous one and records
 * the first position given as the start. The GL-space getters convert the stored view points
 * through convertViewToGL.
 */
#include "foundation/EventMouse.h"

#include "foundation/Touch.h"

namespace kite {

EventMouse::EventMouse(MouseEventType mouseEventCode) : Event(Type::MOUSE), _mouseEventType(mouseEventCode) {}

void EventMouse::setCursorPosition(float x, float y) {
  _x = x;
  _y = y;
  _prevPoint = _point;
  _point.set(x, y);
  // Only the first call sets the start: after (5,5) then (8,9), start is (5,5), previous (5,5) and
  // current (8,9).
  if (!_startPointCaptured) {
    _startPoint = _point;
    _startPointCaptured = true;
  }
}

Vec2 EventMouse::getLocation() const { return convertViewToGL(_point); }
Vec2 EventMouse::getPreviousLocation() const { return convertViewToGL(_prevPoint); }
Vec2 EventMouse::getStartLocation() const { return convertViewToGL(_startPoint); }
// The delta is taken between converted points, not view points.
Vec2 EventMouse::getDelta() const { return getLocation() - getPreviousLocation(); }

}  // namespace kite
