// The view the game draws into: its renderer's frame buffer holds the frame,
// "present" hands it on, and raw touches become pixel coordinates for the GL
// view's touch entry points.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Geometry.h"
#include "foundation/Ref.h"
#include "platform/host/GLContext.h"

namespace kite {

class KTES2Renderer;
namespace host {
class TextControl;
}

extern const char* const kEAGLColorFormatRGBA8;
extern const char* const kEAGLColorFormatRGB565;

class KTEAGLView : public Ref {
 public:
  // One raw touch: the platform's id and its location in view points.
  struct RawTouch {
    intptr_t id;
    float x;
    float y;
  };

  // The most touches of one event passed on to the GL view.
  static constexpr int MAX_EVENT_TOUCHES = 10;

  // Autoreleased, or null when the GL surface cannot be made.
  static KTEAGLView* viewWithFrame(const Rect& frame, const std::string& pixelFormat,
                                   unsigned int depthFormat, bool preserveBackbuffer,
                                   void* sharegroup, bool multiSampling,
                                   unsigned int numberOfSamples);

  ~KTEAGLView() override;

  // The surface in pixels: the bounds in points truncated, times the scale.
  int getWidth() const;
  int getHeight() const;

  // Re-allocates the buffers for the bounds and draws one frame at once.
  void layoutSubviews();
  void swapBuffers();

  static unsigned int convertPixelFormat(const std::string& pixelFormat);

  const Size& surfaceSize() const { return _size; }
  // A point or rectangle of the view (its bounds: the frame's size at the
  // origin) in surface pixels; zero while the bounds are empty.
  Vec2 convertPointFromViewToSurface(const Vec2& point) const;
  Rect convertRectFromViewToSurface(const Rect& rect) const;
  const std::string& pixelFormat() const { return _pixelformat; }
  unsigned int depthFormat() const { return _depthFormat; }
  KTES2Renderer* renderer() const { return _renderer.get(); }
  host::GLContext* context() const;
  bool multiSampling() const { return _multiSampling; }

  const Rect& getFrame() const { return _frame; }
  void setFrame(const Rect& frame) { _frame = frame; }
  float getContentScaleFactor() const { return _contentScaleFactor; }
  void setContentScaleFactor(float factor) { _contentScaleFactor = factor; }
  void setMultipleTouchEnabled(bool enabled) { _multipleTouchEnabled = enabled; }
  bool isMultipleTouchEnabled() const { return _multipleTouchEnabled; }

  // The frame handed on by swapBuffers.
  void setCaptureHook(host::GLContext::CaptureHook hook);
  // Called after each frame swapBuffers presents; the host's own, out of
  // the scripts' reach (they may remove every event listener).
  void setPresentHook(std::function<void()> hook) { _presentHook = std::move(hook); }

  // Touches in view points; at most ten of one event reach the GL view.
  void touchesBegan(const std::vector<RawTouch>& touches);
  void touchesMoved(const std::vector<RawTouch>& touches);
  void touchesEnded(const std::vector<RawTouch>& touches);
  void touchesCancelled(const std::vector<RawTouch>& touches);

  // Becoming first responder shows the host keyboard and resigning hides
  // it, each with its will/did notifications.
  bool canBecomeFirstResponder();
  bool becomeFirstResponder();
  bool resignFirstResponder();

  // Text input client: UTF-8 text and backspace go to the input-method
  // dispatcher; composed (marked) text is held until unmarked.
  bool hasText() const { return false; }
  void insertText(const std::string& text);
  void deleteBackward();
  void setMarkedText(const std::string& text);
  void unmarkText();
  const std::string* markedText() const { return _hasMarkedText ? &_markedText : nullptr; }

  enum class KeyboardNotification { WILL_SHOW, DID_SHOW, WILL_HIDE, DID_HIDE };
  // Frames in view points (origin top left) as the keyboard reports them.
  void onKeyboardNotification(KeyboardNotification kind, const Rect& begin, const Rect& end,
                              float duration);
  bool isKeyboardShown() const { return _isKeyboardShown; }
  const Rect& caretRect() const { return _caretRect; }
  bool isFirstResponder() const { return _firstResponder; }
  void removeFromSuperview() { _inSuperview = false; }
  bool isInSuperview() const { return _inSuperview; }

  // Native text fields laid over the drawing; while one has focus the
  // keyboard is up. Not owned: a field is removed before it goes.
  void addSubview(host::TextControl* field);
  void removeSubview(host::TextControl* field);
  bool hasSubview(const host::TextControl* field) const;

  // Keyboard avoidance: the frame becomes the original one moved up by the
  // distance (design points, negative counts as 0), animated over duration.
  void doAnimationWhenKeyboardMoveWithDuration(float duration, float distance);
  // Posts the last keyboard-will-show notice again, if there was one.
  void doAnimationWhenAnotherEditBeClicked();
  float lastAnimationDuration() const { return _animationDuration; }

 private:
  KTEAGLView() = default;
  bool initWithFrame(const Rect& frame, const std::string& pixelFormat, unsigned int depthFormat,
                     bool preserveBackbuffer, void* sharegroup, bool multiSampling,
                     unsigned int numberOfSamples);

  enum class TouchPhase { BEGAN, MOVED, ENDED, CANCELLED };
  void forwardTouches(TouchPhase phase, const std::vector<RawTouch>& touches);
  // The host keyboard's will/did show (or hide) notices.
  void postKeyboard(bool show);
  void onSubviewFocus(bool focused);

  std::unique_ptr<KTES2Renderer> _renderer;
  std::string _pixelformat;
  unsigned int _depthFormat = 0;
  bool _preserveBackbuffer = false;
  Size _size;
  bool _discardFramebufferSupported = false;
  unsigned int _requestedSamples = 0;
  bool _isUseUITextField = true;
  Rect _originalRect;
  bool _multiSampling = false;

  Rect _frame;
  float _contentScaleFactor = 1.0f;
  bool _multipleTouchEnabled = false;
  std::function<void()> _presentHook;
  bool _firstResponder = false;
  bool _hasMarkedText = false;
  std::string _markedText;
  Rect _caretRect;
  bool _isKeyboardShown = false;
  bool _hasKeyboardShowNotification = false;
  bool _inSuperview = true;
  Rect _keyboardShowBegin;
  Rect _keyboardShowEnd;
  float _keyboardShowDuration = 0.0f;
  float _animationDuration = 0.0f;
  std::vector<host::TextControl*> _subviews;  // not owned
};

}  // namespace kite
