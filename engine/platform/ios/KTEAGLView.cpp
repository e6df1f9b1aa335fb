/*
 * Backs the game's drawing surface with a KTES2Renderer sized from the view frame in points times
 * the content scale. swapBuffers presents the default frame buffer and then runs the host's
 * present hook. Raw touches are scaled to pixels and passed to the director's GL view. The view
 * also acts as a text client that forwards typed text to the IME dispatcher. It simulates the host
 * keyboard with will/did notices converted into design coordinates. It tracks overlaid native text
 * fields, so the keyboard stays up while the view or any field holds focus.
 */
#include "platform/ios/KTEAGLView.h"

#include <algorithm>
#include <new>

#include "app/Director.h"
#include "foundation/Log.h"
#include "foundation/Utils.h"
#include "platform/GL.h"
#include "platform/IMEDispatcher.h"
#include "platform/host/SoftKeyboard.h"
#include "platform/host/TextControl.h"
#include "platform/ios/GLView.h"
#include "platform/ios/KTES2Renderer.h"

namespace kite {

// convertPixelFormat compares against the literal that equals the RGB565 name here; any other
// string means RGBA8.
const char* const kEAGLColorFormatRGBA8 = "EAGLColorFormatRGBA8";
const char* const kEAGLColorFormatRGB565 = "EAGLColorFormat565";

namespace {
// The phone's small system font size, in points; the caret sits that far above the keyboard.
constexpr float kSmallSystemFontSize = 12.0f;
}  // namespace

KTEAGLView* KTEAGLView::viewWithFrame(const Rect& frame, const std::string& pixelFormat,
                                      unsigned int depthFormat, bool preserveBackbuffer,
                                      void* sharegroup, bool multiSampling,
                                      unsigned int numberOfSamples) {
  auto* view = new (std::nothrow) KTEAGLView();
  if (view && view->initWithFrame(frame, pixelFormat, depthFormat, preserveBackbuffer, sharegroup,
                                  multiSampling, numberOfSamples)) {
    view->autorelease();
    return view;
  }
  delete view;
  return nullptr;
}

bool KTEAGLView::initWithFrame(const Rect& frame, const std::string& pixelFormat,
                               unsigned int depthFormat, bool preserveBackbuffer,
                               void* sharegroup, bool multiSampling,
                               unsigned int numberOfSamples) {
  _frame = frame;
  // While this stays true, canBecomeFirstResponder refuses; becomeFirstResponder clears it first.
  _isUseUITextField = true;
  _pixelformat = pixelFormat;
  _depthFormat = depthFormat;
  _multiSampling = multiSampling;
  _requestedSamples = numberOfSamples;
  _preserveBackbuffer = preserveBackbuffer;

  _renderer = KTES2Renderer::create(depthFormat, convertPixelFormat(pixelFormat), sharegroup,
                                    multiSampling, numberOfSamples);
  // A failed renderer is destroyed by its unique_ptr, and viewWithFrame then deletes this
  // half-made view.
  if (!_renderer) {
    log("OpenGL ES 2.O is required.");
    return false;
  }
  _discardFramebufferSupported = true;
  const GLenum error = glGetError();
  if (error != GL_NO_ERROR) log("OpenGL error 0x%04X in %s %d\n", error, __func__, __LINE__);

  // The frame is kept so keyboard avoidance always offsets from the untouched frame rather than
  // piling moves on top of each other.
  _originalRect = _frame;
  // The host screen has one pixel per point.
  _contentScaleFactor = 1.0f;
  // The phone lays a new view out before it is shown; so does the host.
  _renderer->resizeFromLayer(getWidth(), getHeight());
  // The renderer's read-back size can differ from the requested one, and touches and conversions
  // use this actual size.
  _size = _renderer->backingSize();
  return true;
}

KTEAGLView::~KTEAGLView() {
  // The fields' focus callbacks capture this view, so they are cleared before it goes.
  for (host::TextControl* field : _subviews) field->onFocusChange = nullptr;
}

host::GLContext* KTEAGLView::context() const { return _renderer ? _renderer->context() : nullptr; }

unsigned int KTEAGLView::convertPixelFormat(const std::string& pixelFormat) {
  return pixelFormat == "EAGLColorFormat565" ? GL_RGB565 : GL_RGBA8_OES;
}

namespace {

// Whole points times the scale, in whole pixels; sizes beyond int saturate.
int pixelsOf(float points, float scale) {
  // Example: 100.7 points at scale 2 become 100, then 200 pixels. Truncating first keeps
  // fractional points out of the buffer size.
  return utils::truncateToInt32(static_cast<double>(utils::truncateToInt32(points)) * scale);
}

}  // namespace

int KTEAGLView::getWidth() const { return pixelsOf(_frame.size.width, _contentScaleFactor); }

int KTEAGLView::getHeight() const { return pixelsOf(_frame.size.height, _contentScaleFactor); }

void KTEAGLView::layoutSubviews() {
  _renderer->resizeFromLayer(getWidth(), getHeight());
  _size = _renderer->backingSize();
  // A frame is drawn only when a director exists and has a GL view.
  if (Director::hasInstance() && Director::getInstance()->getOpenGLView()) {
    Director::getInstance()->drawScene();
  }
}

Vec2 KTEAGLView::convertPointFromViewToSurface(const Vec2& point) const {
  const Size& bounds = _frame.size;
  // Written as !(x > 0), this check also catches NaN bounds. Example: bounds 480x320 with a
  // 960x640 surface map (240, 160) to (480, 320).
  if (!(bounds.width > 0) || !(bounds.height > 0)) return Vec2::ZERO;
  return Vec2(point.x / bounds.width * _size.width, point.y / bounds.height * _size.height);
}

Rect KTEAGLView::convertRectFromViewToSurface(const Rect& rect) const {
  const Size& bounds = _frame.size;
  if (!(bounds.width > 0) || !(bounds.height > 0)) return Rect::ZERO;
  const Vec2 origin = convertPointFromViewToSurface(rect.origin);
  return Rect(origin.x, origin.y, rect.size.width * _size.width / bounds.width,
              rect.size.height * _size.height / bounds.height);
}

void KTEAGLView::swapBuffers() {
  // Single-sampled, and discarding the depth buffer is only a hint to tiled
  // GPUs: presenting is reading the colour buffer back.
  glBindFramebuffer(GL_FRAMEBUFFER, _renderer->defaultFrameBuffer());
  _renderer->context()->presentRenderbuffer(static_cast<int>(_size.width),
                                            static_cast<int>(_size.height));
  if (_presentHook) {
    // The copy lets the hook replace or clear _presentHook while it runs without destroying
    // itself.
    const std::function<void()> hook = _presentHook;
    hook();
  }
}

void KTEAGLView::setCaptureHook(host::GLContext::CaptureHook hook) {
  // Without a context the hook is dropped.
  if (context()) context()->setCaptureHook(std::move(hook));
}

void KTEAGLView::forwardTouches(TouchPhase phase, const std::vector<RawTouch>& touches) {
  if (!Director::hasInstance()) return;
  GLView* glview = Director::getInstance()->getOpenGLView();
  if (!glview) return;
  intptr_t ids[MAX_EVENT_TOUCHES] = {};
  float xs[MAX_EVENT_TOUCHES] = {};
  float ys[MAX_EVENT_TOUCHES] = {};
  int count = 0;
  for (const RawTouch& touch : touches) {
    // Touches beyond ten are dropped. The rest keep their order and have their points multiplied
    // by the content scale.
    if (count == MAX_EVENT_TOUCHES) break;
    ids[count] = touch.id;
    xs[count] = touch.x * _contentScaleFactor;
    ys[count] = touch.y * _contentScaleFactor;
    ++count;
  }
  switch (phase) {
    case TouchPhase::BEGAN: glview->handleTouchesBegin(count, ids, xs, ys); break;
    case TouchPhase::MOVED: glview->handleTouchesMove(count, ids, xs, ys); break;
    case TouchPhase::ENDED: glview->handleTouchesEnd(count, ids, xs, ys); break;
    case TouchPhase::CANCELLED: glview->handleTouchesCancel(count, ids, xs, ys); break;
  }
}

void KTEAGLView::touchesBegan(const std::vector<RawTouch>& touches) {
  // A touch on the drawing ends the native field's editing first.
  if (_isKeyboardShown) {
    // Only the first field that holds focus is resigned.
    for (host::TextControl* field : _subviews) {
      if (!field->isFirstResponder()) continue;
      field->resignFirstResponder();
      break;
    }
  }
  forwardTouches(TouchPhase::BEGAN, touches);
}
void KTEAGLView::touchesMoved(const std::vector<RawTouch>& touches) {
  forwardTouches(TouchPhase::MOVED, touches);
}
void KTEAGLView::touchesEnded(const std::vector<RawTouch>& touches) {
  forwardTouches(TouchPhase::ENDED, touches);
}
void KTEAGLView::touchesCancelled(const std::vector<RawTouch>& touches) {
  forwardTouches(TouchPhase::CANCELLED, touches);
}

bool KTEAGLView::canBecomeFirstResponder() {
  // Any marked text is dropped as a side effect of this query.
  _hasMarkedText = false;
  _markedText.clear();
  return !_isUseUITextField;
}

bool KTEAGLView::becomeFirstResponder() {
  _isUseUITextField = false;
  const bool was = _firstResponder;
  _firstResponder = canBecomeFirstResponder();
  // The keyboard is posted only when focus is newly gained and the keyboard is not already up.
  if (_firstResponder && !was && !_isKeyboardShown) postKeyboard(true);
  return _firstResponder;
}

void KTEAGLView::postKeyboard(bool show) {
  const Size view = _frame.size;
  const Rect hidden = host::SoftKeyboard::hiddenFrame(view);
  const Rect shown = host::SoftKeyboard::shownFrame(view);
  const float duration = host::SoftKeyboard::ANIMATION_DURATION;
  const Rect& from = show ? hidden : shown;
  const Rect& to = show ? shown : hidden;
  // Each will notice and its did notice go out back to back with the same frames and duration. The
  // show pair ends with _isKeyboardShown true, and the hide pair ends with it false.
  onKeyboardNotification(show ? KeyboardNotification::WILL_SHOW : KeyboardNotification::WILL_HIDE, from, to,
                         duration);
  onKeyboardNotification(show ? KeyboardNotification::DID_SHOW : KeyboardNotification::DID_HIDE, from, to,
                         duration);
}

bool KTEAGLView::resignFirstResponder() {
  _isUseUITextField = true;
  const bool was = _firstResponder;
  _firstResponder = false;
  // The hide notices go out only if this view held focus and the keyboard is up. The call always
  // succeeds.
  if (was && _isKeyboardShown) postKeyboard(false);
  return true;
}

void KTEAGLView::addSubview(host::TextControl* field) {
  // Null and already-listed fields are ignored, so one field gets one callback.
  if (!field || hasSubview(field)) return;
  _subviews.push_back(field);
  field->addToView();
  field->onFocusChange = [this](bool focused) { onSubviewFocus(focused); };
}

void KTEAGLView::removeSubview(host::TextControl* field) {
  for (auto it = _subviews.begin(); it != _subviews.end(); ++it) {
    if (*it != field) continue;
    _subviews.erase(it);
    // The callback is cleared before the field leaves, so it cannot call back into this view
    // afterwards.
    field->onFocusChange = nullptr;
    field->removeFromSuperview();
    return;
  }
}

bool KTEAGLView::hasSubview(const host::TextControl* field) const {
  for (const host::TextControl* view : _subviews)
    if (view == field) return true;
  return false;
}

void KTEAGLView::onSubviewFocus(bool focused) {
  if (focused) {
    if (!_isKeyboardShown) postKeyboard(true);
    return;
  }
  // Losing focus hides the keyboard only when neither this view nor any other field still holds
  // focus, for example while moving between two fields.
  if (!_isKeyboardShown || _firstResponder) return;
  for (const host::TextControl* field : _subviews)
    if (field->isFirstResponder()) return;
  postKeyboard(false);
}

void KTEAGLView::doAnimationWhenKeyboardMoveWithDuration(float duration, float distance) {
  GLView* glview = Director::hasInstance() ? Director::getInstance()->getOpenGLView() : nullptr;
  const float scaleY = glview ? glview->getScaleY() : 1.0f;
  const float factor = _contentScaleFactor > 0 ? _contentScaleFactor : 1.0f;
  // Design points become pixels through scaleY and then points through the content scale. For
  // example, 100 at scaleY 1.5 and factor 2 moves the frame up 75 points.
  const float d = std::max(distance, 0.0f) * scaleY / factor;
  // The interface counts as portrait: the view moves up.
  Rect frame = _originalRect;
  frame.origin.y -= d;
  _frame = frame;
  // The duration is only recorded here, for lastAnimationDuration.
  _animationDuration = duration;
  KTLOG("EAGL view: frame moved to (%g, %g) over %g s", frame.origin.x, frame.origin.y, duration);
}

void KTEAGLView::doAnimationWhenAnotherEditBeClicked() {
  if (!_hasKeyboardShowNotification) return;
  // The frames replayed here are the raw ones, not the converted ones, so they pass through the
  // conversion again.
  onKeyboardNotification(KeyboardNotification::WILL_SHOW, _keyboardShowBegin, _keyboardShowEnd,
                         _keyboardShowDuration);
}

void KTEAGLView::insertText(const std::string& text) {
  _hasMarkedText = false;
  _markedText.clear();
  // The text's bytes and length go out, so the text need not be zero-terminated.
  IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.data(), text.size());
}

void KTEAGLView::deleteBackward() {
  _hasMarkedText = false;
  _markedText.clear();
  IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
}

void KTEAGLView::setMarkedText(const std::string& text) {
  _markedText = text;
  _hasMarkedText = true;
}

void KTEAGLView::unmarkText() {
  if (!_hasMarkedText) return;
  // insertText clears _markedText before dispatching, so the text has to be copied first or it
  // would be sent empty.
  const std::string text = _markedText;
  insertText(text);
}

void KTEAGLView::onKeyboardNotification(KeyboardNotification kind, const Rect& beginFrame,
                                        const Rect& endFrame, float duration) {
  Rect begin = beginFrame;
  Rect end = endFrame;
  const float h = _frame.size.height;
  // The interface counts as portrait: bottom-anchored y.
  begin.origin.y = h - begin.origin.y - begin.size.height;
  end.origin.y = h - end.origin.y - end.size.height;
  auto scale = [](Rect& r, float sx, float sy) {
    r.origin.x *= sx;
    r.origin.y *= sy;
    r.size.width *= sx;
    r.size.height *= sy;
  };
  scale(begin, _contentScaleFactor, _contentScaleFactor);
  scale(end, _contentScaleFactor, _contentScaleFactor);
  GLView* glview = Director::hasInstance() ? Director::getInstance()->getOpenGLView() : nullptr;
  if (glview) {
    const float vy = glview->getViewPortRect().origin.y;
    // When the viewport starts below the surface, the keyboard heights grow by that overhang.
    if (vy < 0) {
      begin.origin.y += vy;
      begin.size.height -= vy;
      end.size.height -= vy;
    }
    const float sx = glview->getScaleX(), sy = glview->getScaleY();
    // A zero scale leaves the rectangles in pixels rather than dividing by zero.
    if (sx != 0 && sy != 0) {
      scale(begin, 1.0f / sx, 1.0f / sy);
      scale(end, 1.0f / sx, 1.0f / sy);
    }
  }
  IMEKeyboardNotificationInfo info;
  info.begin = begin;
  info.end = end;
  info.duration = duration;
  IMEDispatcher* dispatcher = IMEDispatcher::sharedDispatcher();
  switch (kind) {
    case KeyboardNotification::WILL_SHOW:
      _hasKeyboardShowNotification = true;
      // The raw frames are kept for doAnimationWhenAnotherEditBeClicked.
      _keyboardShowBegin = beginFrame;
      _keyboardShowEnd = endFrame;
      _keyboardShowDuration = duration;
      dispatcher->dispatchKeyboardWillShow(info);
      break;
    case KeyboardNotification::DID_SHOW:
      dispatcher->dispatchKeyboardDidShow(info);
      _caretRect = end;
      // The caret gets zero height, one small-font size above the converted keyboard top, counted
      // from the view's top.
      _caretRect.origin.y = h - (end.origin.y + end.size.height + kSmallSystemFontSize);
      _caretRect.size.height = 0;
      // The flag is set after dispatch, so did-show listeners still see the keyboard as hidden. On
      // hide, the caret is cleared before dispatch and the flag after it.
      _isKeyboardShown = true;
      break;
    case KeyboardNotification::WILL_HIDE:
      dispatcher->dispatchKeyboardWillHide(info);
      break;
    case KeyboardNotification::DID_HIDE:
      _caretRect = Rect::ZERO;
      dispatcher->dispatchKeyboardDidHide(info);
      _isKeyboardShown = false;
      break;
  }
}

}  // namespace kite
