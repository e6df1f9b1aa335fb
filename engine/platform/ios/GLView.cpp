/*
 * Implements the shared parts of the drawing surface: mapping design points to screen pixels, and
 * tracking touches. updateDesignResolutionSize derives per-axis scales and a centred viewport from
 * the screen size, design size and policy, then passes the design size to the director. Viewport,
 * scissor and touch positions all convert through these scales and the viewport origin. Touches
 * live in a process-wide table shared by every view: slots, a used-slot bit mask and a map from
 * platform ids to slots. A begin fills a slot, a move updates it, and an end or cancel empties it.
 */
#include "platform/ios/GLView.h"

#include <cmath>
#include <limits>
#include <map>

#include "app/Director.h"
#include "foundation/EventDispatcher.h"
#include "foundation/EventTouch.h"
#include "foundation/Touch.h"
#include "foundation/Utils.h"
#include "platform/GL.h"

namespace kite {

namespace {

// The process-wide touch table: slots, their used mask and the platform ids.
Touch* g_touches[GLView::MAX_TOUCHES] = {};
// Bit i set means slot i holds a live Touch; all 15 slots fit in the mask.
unsigned int g_indexBitsUsed = 0;
// Maps each platform touch id to its slot, so a finger keeps the same Touch from begin to end.
std::map<intptr_t, int> g_touchIdReorderMap;

// Takes the lowest free slot and marks it used in the same step; returns -1 when all slots are
// taken.
int getUnusedIndex() {
  for (int i = 0; i < GLView::MAX_TOUCHES; ++i) {
    if (!(g_indexBitsUsed & (1u << i))) {
      g_indexBitsUsed |= (1u << i);
      return i;
    }
  }
  return -1;
}

void removeUsedIndexBit(int index) {
  if (index < 0 || index >= GLView::MAX_TOUCHES) return;
  g_indexBitsUsed &= ~(1u << index);
}

void dispatchTouchEvent(EventTouch* event) {
  // Touches that arrive before the director exists are still converted and tracked, but they are
  // not dispatched.
  if (!Director::hasInstance()) return;
  EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
  if (dispatcher) dispatcher->dispatchEvent(event);
}

}  // namespace

GLContextAttrs GLView::_glContextAttrs = {5, 6, 5, 0, 16, 0};

void GLView::setGLContextAttrs(GLContextAttrs& glContextAttrs) { _glContextAttrs = glContextAttrs; }

GLContextAttrs GLView::getGLContextAttrs() { return _glContextAttrs; }

GLView::GLView() = default;

GLView::~GLView() = default;

void GLView::setFrameSize(float width, float height) {
  _screenSize = Size(width, height);
  // The design size is reset to the screen size, but the scales are recomputed only by
  // setDesignResolutionSize.
  _designResolutionSize = Size(width, height);
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
  // A zero side is ignored, leaving the previous design size and policy in place.
  if (width == 0.0f || height == 0.0f) return;
  _designResolutionSize = Size(width, height);
  _resolutionPolicy = policy;
  updateDesignResolutionSize();
}

void GLView::updateDesignResolutionSize() {
  // Nothing is derived until both sizes are positive, so the scales keep their previous values.
  if (_screenSize.width <= 0 || _screenSize.height <= 0 || _designResolutionSize.width <= 0 ||
      _designResolutionSize.height <= 0) {
    return;
  }
  // The examples below use a 1136 × 640 screen with a 960 × 640 design, which gives scaleX 1.1833
  // and scaleY 1.
  _scaleX = _screenSize.width / _designResolutionSize.width;
  _scaleY = _screenSize.height / _designResolutionSize.height;

  switch (_resolutionPolicy) {
    case ResolutionPolicy::EXACT_FIT:
      // The vertical scale of a 3:2 screen of the same width.
      _scaleY = static_cast<float>((static_cast<double>(_screenSize.width) / 1.5) /
                                   static_cast<double>(_designResolutionSize.height));
      break;
    case ResolutionPolicy::NO_BORDER:
      // The larger scale fills the screen and crops: with 1.1833, the viewport is 1136 × 757.3 at
      // (0, -58.7).
      _scaleX = _scaleY = std::max(_scaleX, _scaleY);
      break;
    case ResolutionPolicy::SHOW_ALL:
      // The smaller scale shows the whole design with borders: with 1, the viewport is 960 × 640
      // at (88, 0).
      _scaleX = _scaleY = std::min(_scaleX, _scaleY);
      break;
    case ResolutionPolicy::FIXED_HEIGHT:
      _scaleX = _scaleY;
      // The design width is widened to cover the screen: 1136 / 1 gives 1136.
      _designResolutionSize.width = std::ceil(_screenSize.width / _scaleX);
      break;
    case ResolutionPolicy::FIXED_WIDTH:
      _scaleY = _scaleX;
      _designResolutionSize.height = std::ceil(_screenSize.height / _scaleY);
      break;
    // UNKNOWN keeps the two independent scales, which stretches the design over the screen.
    default:
      break;
  }

  const float viewPortW = _designResolutionSize.width * _scaleX;
  const float viewPortH = _designResolutionSize.height * _scaleY;
  // The viewport is centred on the screen; a negative origin means it overhangs the edges.
  _viewPortRect = Rect((_screenSize.width - viewPortW) / 2, (_screenSize.height - viewPortH) / 2,
                       viewPortW, viewPortH);

  if (!Director::hasInstance()) return;
  Director* director = Director::getInstance();
  // The director takes the design size as its window size, including any widening done by a fixed
  // policy.
  director->_winSizeInPoints = getDesignResolutionSize();
  director->_isStatusLabelUpdated = true;
  director->setGLDefaultValues();
}

Size GLView::getVisibleSize() const {
  if (_resolutionPolicy == ResolutionPolicy::NO_BORDER) {
    // Only NO_BORDER crops: with scale 1.1833, the visible part of the 960 × 640 design is 960 ×
    // 540.8.
    return Size(_screenSize.width / _scaleX, _screenSize.height / _scaleY);
  }
  return _designResolutionSize;
}

Vec2 GLView::getVisibleOrigin() const {
  if (_resolutionPolicy == ResolutionPolicy::NO_BORDER) {
    // The cropped area is split evenly: (640 − 540.8) / 2 gives a visible origin of (0, 49.6).
    return Vec2((_designResolutionSize.width - _screenSize.width / _scaleX) / 2,
                (_designResolutionSize.height - _screenSize.height / _scaleY) / 2);
  }
  return Vec2::ZERO;
}

Rect GLView::getVisibleRect() const {
  const Vec2 origin = getVisibleOrigin();
  const Size size = getVisibleSize();
  return Rect(origin.x, origin.y, size.width, size.height);
}

void GLView::setViewPortInPoints(float x, float y, float w, float h) {
  // The hook gets the unrounded pixel values, while glViewport gets them truncated.
  if (_viewportHook)
    _viewportHook(x * _scaleX + _viewPortRect.origin.x, y * _scaleY + _viewPortRect.origin.y,
                  w * _scaleX, h * _scaleY);
  glViewport(static_cast<GLint>(x * _scaleX + _viewPortRect.origin.x),
             static_cast<GLint>(y * _scaleY + _viewPortRect.origin.y),
             static_cast<GLsizei>(w * _scaleX), static_cast<GLsizei>(h * _scaleY));
}

void GLView::setScissorInPoints(float x, float y, float w, float h) {
  // A clipping rectangle may be of any size, infinite ones included.
  glScissor(utils::truncateToInt32(x * _scaleX + _viewPortRect.origin.x),
            utils::truncateToInt32(y * _scaleY + _viewPortRect.origin.y),
            utils::truncateToRange(w * _scaleX, 0, std::numeric_limits<int32_t>::max()),
            utils::truncateToRange(h * _scaleY, 0, std::numeric_limits<int32_t>::max()));
}

bool GLView::isScissorEnabled() { return glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE; }

Rect GLView::getScissorRect() const {
  GLfloat params[4] = {0, 0, 0, 0};
  glGetFloatv(GL_SCISSOR_BOX, params);
  // Reverses the conversion in setScissorInPoints, so a rectangle set in points reads back in
  // points, apart from pixel truncation.
  return Rect((params[0] - _viewPortRect.origin.x) / _scaleX,
              (params[1] - _viewPortRect.origin.y) / _scaleY, params[2] / _scaleX,
              params[3] / _scaleY);
}

std::vector<Touch*> GLView::getAllTouches() const {
  std::vector<Touch*> touches;
  for (int i = 0; i < MAX_TOUCHES; ++i) {
    if (g_indexBitsUsed & (1u << i)) touches.push_back(g_touches[i]);
  }
  return touches;
}

void GLView::resetTouches() {
  for (Touch*& touch : g_touches) {
    if (touch) touch->release();
    touch = nullptr;
  }
  g_indexBitsUsed = 0;
  g_touchIdReorderMap.clear();
}

void GLView::handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]) {
  EventTouch touchEvent;
  std::vector<Touch*> touches;
  for (int i = 0; i < num; ++i) {
    if (g_touchIdReorderMap.count(ids[i])) continue;
    const int unusedIndex = getUnusedIndex();
    // A touch that finds no free slot never enters the map, so its later moves and ends are
    // ignored as well.
    if (unusedIndex == -1) continue;  // every slot is in use
    Touch* touch = g_touches[unusedIndex] = new Touch();
    touch->setTouchInfo(unusedIndex, (xs[i] - _viewPortRect.origin.x) / _scaleX,
                        (ys[i] - _viewPortRect.origin.y) / _scaleY);
    g_touchIdReorderMap.emplace(ids[i], unusedIndex);
    touches.push_back(touch);
  }
  // An event is dispatched only when at least one touch has just begun.
  if (touches.empty()) return;
  touchEvent.setTouches(touches);
  touchEvent.setEventCode(EventTouch::EventCode::BEGAN);
  dispatchTouchEvent(&touchEvent);
}

void GLView::handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[]) {
  EventTouch touchEvent;
  std::vector<Touch*> touches;
  for (int i = 0; i < num; ++i) {
    auto found = g_touchIdReorderMap.find(ids[i]);
    if (found == g_touchIdReorderMap.end()) continue;
    // The same Touch object is updated in place, so listeners see one object per finger for its
    // whole life.
    Touch* touch = g_touches[found->second];
    if (!touch) return;
    touch->setTouchInfo(found->second, (xs[i] - _viewPortRect.origin.x) / _scaleX,
                        (ys[i] - _viewPortRect.origin.y) / _scaleY);
    touches.push_back(touch);
  }
  if (touches.empty()) return;
  touchEvent.setTouches(touches);
  touchEvent.setEventCode(EventTouch::EventCode::MOVED);
  dispatchTouchEvent(&touchEvent);
}

void GLView::handleTouchesOfEndOrCancel(int eventCode, int num, intptr_t ids[], float xs[],
                                        float ys[]) {
  EventTouch touchEvent;
  std::vector<Touch*> touches;
  for (int i = 0; i < num; ++i) {
    auto found = g_touchIdReorderMap.find(ids[i]);
    if (found == g_touchIdReorderMap.end()) continue;
    const int index = found->second;
    Touch* touch = g_touches[index];
    if (!touch) {
      // An inconsistent table: nothing is dispatched, the touches taken so far are dropped.
      for (Touch* taken : touches) taken->release();
      return;
    }
    touch->setTouchInfo(index, (xs[i] - _viewPortRect.origin.x) / _scaleX,
                        (ys[i] - _viewPortRect.origin.y) / _scaleY);
    touches.push_back(touch);
    // The slot, its bit and its id mapping are cleared before dispatch, so getAllTouches no longer
    // lists this touch while listeners run.
    g_touches[index] = nullptr;
    removeUsedIndexBit(index);
    g_touchIdReorderMap.erase(found);
  }
  if (touches.empty()) return;
  touchEvent.setTouches(touches);
  touchEvent.setEventCode(static_cast<EventTouch::EventCode>(eventCode));
  dispatchTouchEvent(&touchEvent);
  // Each Touch is released only after dispatch, so it stays alive while listeners handle the
  // event.
  for (Touch* touch : touches) touch->release();
}

void GLView::handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[]) {
  handleTouchesOfEndOrCancel(static_cast<int>(EventTouch::EventCode::ENDED), num, ids, xs, ys);
}

void GLView::handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[]) {
  handleTouchesOfEndOrCancel(static_cast<int>(EventTouch::EventCode::CANCELLED), num, ids, xs,
                             ys);
}

}  // namespace kite
