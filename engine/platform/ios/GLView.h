// The engine's drawing surface: the screen size in pixels, the design
// resolution and the policy that maps one onto the other; viewport and
// scissor conversion from design points to pixels; and the tracking of the
// platform's raw touches as Touch objects and touch events.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Geometry.h"
#include "foundation/Ref.h"
#include "foundation/Vec2.h"

namespace kite {

class Touch;

enum class ResolutionPolicy {
  EXACT_FIT = 0,
  NO_BORDER = 1,
  SHOW_ALL = 2,
  FIXED_HEIGHT = 3,
  FIXED_WIDTH = 4,
  UNKNOWN = 5,
};

struct GLContextAttrs {
  int redBits;
  int greenBits;
  int blueBits;
  int alphaBits;
  int depthBits;
  int stencilBits;
};

class GLView : public Ref {
 public:
  // The most touches tracked at once.
  static constexpr int MAX_TOUCHES = 15;

  ~GLView() override;

  virtual void end() = 0;
  virtual bool isOpenGLReady() = 0;
  virtual void swapBuffers() = 0;
  virtual void setIMEKeyboardState(bool open) = 0;
  virtual bool windowShouldClose() { return false; }
  virtual void pollInputEvents() { pollEvents(); }
  virtual void pollEvents() {}

  virtual const Size& getFrameSize() const { return _screenSize; }
  virtual void setFrameSize(float width, float height);
  virtual void setFrameZoomFactor(float) {}
  virtual float getFrameZoomFactor() const { return 1.0f; }
  virtual void setCursorVisible(bool) {}
  virtual int getRetinaFactor() const { return 1; }
  virtual bool setContentScaleFactor(float) { return false; }
  virtual float getContentScaleFactor() const { return 1.0f; }
  virtual bool isRetinaDisplay() const { return false; }
  virtual void* getEAGLView() const { return nullptr; }

  virtual Size getVisibleSize() const;
  virtual Vec2 getVisibleOrigin() const;
  virtual Rect getVisibleRect() const;

  virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
  virtual const Size& getDesignResolutionSize() const { return _designResolutionSize; }

  virtual void setViewPortInPoints(float x, float y, float w, float h);
  // Called by setViewPortInPoints with the viewport in framebuffer pixels;
  // the director points it at the cameras' default viewport.
  using ViewportHook = std::function<void(float left, float bottom, float width, float height)>;
  void setViewportHook(ViewportHook hook) { _viewportHook = std::move(hook); }
  // Design points to framebuffer pixels, as the viewport does.
  virtual void setScissorInPoints(float x, float y, float w, float h);
  virtual bool isScissorEnabled();
  virtual Rect getScissorRect() const;

  virtual void setViewName(const std::string& viewname) { _viewName = viewname; }
  const std::string& getViewName() const { return _viewName; }

  // Parallel arrays of platform ids and positions in pixels, origin top left.
  virtual void handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]);
  virtual void handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[]);
  virtual void handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[]);
  virtual void handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[]);

  const Rect& getViewPortRect() const { return _viewPortRect; }
  // The touches of the used slots, in slot order.
  std::vector<Touch*> getAllTouches() const;
  float getScaleX() const { return _scaleX; }
  float getScaleY() const { return _scaleY; }
  ResolutionPolicy getResolutionPolicy() const { return _resolutionPolicy; }

  static void setGLContextAttrs(GLContextAttrs& glContextAttrs);
  static GLContextAttrs getGLContextAttrs();

  // Ends every tracked touch without an event (the process-wide table).
  static void resetTouches();

 protected:
  GLView();

  void updateDesignResolutionSize();
  void handleTouchesOfEndOrCancel(int eventCode, int num, intptr_t ids[], float xs[],
                                  float ys[]);

  Size _screenSize;
  Size _designResolutionSize;
  Rect _viewPortRect;
  std::string _viewName;
  float _scaleX = 1.0f;
  float _scaleY = 1.0f;
  ResolutionPolicy _resolutionPolicy = ResolutionPolicy::UNKNOWN;
  ViewportHook _viewportHook;

  static GLContextAttrs _glContextAttrs;
};

}  // namespace kite
