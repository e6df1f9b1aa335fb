/*
 * Keeps one touch's view-space points and converts them to GL space on demand through a global
 * converter that is null until installed.
 */
#include "foundation/Touch.h"

namespace kite {

namespace {
ViewToGLConverter s_converter = nullptr;
}

void setViewToGLConverter(ViewToGLConverter converter) { s_converter = converter; }

Vec2 convertViewToGL(const Vec2& viewPoint) { return s_converter ? s_converter(viewPoint) : viewPoint; }

void Touch::setTouchInfo(int id, float x, float y) {
  _id = id;
  // The old point becomes the previous one; on the first call all three points are set to the new
  // one, so the first delta is zero.
  _prevPoint = _point;
  _point.set(x, y);
  if (!_startPointCaptured) {
    _startPoint = _point;
    _startPointCaptured = true;
    _prevPoint = _point;
  }
}

Vec2 Touch::getLocation() const { return convertViewToGL(_point); }
Vec2 Touch::getPreviousLocation() const { return convertViewToGL(_prevPoint); }
Vec2 Touch::getStartLocation() const { return convertViewToGL(_startPoint); }
Vec2 Touch::getDelta() const { return getLocation() - getPreviousLocation(); }

}  // namespace kite
