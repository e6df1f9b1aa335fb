// The engine's drawing surface: screen size, design resolution and the
// viewport that maps one onto the other.
#pragma once

#include "foundation/Geometry.h"
#include "foundation/Ref.h"
#include "foundation/Vec2.h"

namespace kite {

class GLView : public Ref {
 public:
  ~GLView() override;

  // Ends the engine's use of the surface (stops the display link).
  virtual void end() = 0;
  virtual bool isOpenGLReady() = 0;
  virtual void swapBuffers() = 0;
  virtual void pollEvents() {}

  virtual const Size& getFrameSize() const { return _screenSize; }
  virtual void setFrameSize(float width, float height);
  virtual const Size& getDesignResolutionSize() const { return _designResolutionSize; }
  virtual Size getVisibleSize() const;
  virtual Vec2 getVisibleOrigin() const;
  virtual void setViewPortInPoints(float x, float y, float w, float h);

 protected:
  GLView();

  Size _screenSize;
  Size _designResolutionSize;
  Rect _viewPortRect;
  float _scaleX = 1.0f;
  float _scaleY = 1.0f;
};

}  // namespace kite
