#include "platform/ios/GLView.h"

#include <GLES2/gl2.h>

namespace kite {

GLView::GLView() = default;

GLView::~GLView() = default;

void GLView::setFrameSize(float width, float height) {
  _screenSize = Size(width, height);
  _designResolutionSize = Size(width, height);
}

Size GLView::getVisibleSize() const { return _designResolutionSize; }

Vec2 GLView::getVisibleOrigin() const { return Vec2::ZERO; }

void GLView::setViewPortInPoints(float x, float y, float w, float h) {
  glViewport(static_cast<GLint>(x * _scaleX + _viewPortRect.origin.x),
             static_cast<GLint>(y * _scaleY + _viewPortRect.origin.y),
             static_cast<GLsizei>(w * _scaleX), static_cast<GLsizei>(h * _scaleY));
}

}  // namespace kite
