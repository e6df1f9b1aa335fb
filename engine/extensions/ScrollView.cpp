/*
 * Shows a window of the view size onto a retained container node and moves that node as the
 * scroll: the content offset is simply the container's position, kept between minContainerOffset
 * and maxContainerOffset. One finger drags once it passes a small distance, two fingers zoom about
 * their midpoint, and a released drag glides through the scheduled deaccelerateScrolling before
 * relocateContainer slides it back into range. Every offset change goes through setContentOffset,
 * which tells the delegate, and calls that reach the delegate hold the view and container alive.
 * Drawing brackets the children between two queued commands that narrow the scissor to the window
 * and then restore it.
 */
#include "extensions/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "actions/ActionTransform.h"
#include "app/Director.h"
#include "foundation/EventDispatcher.h"
#include "foundation/EventListenerTouch.h"
#include "foundation/KeepAlive.h"
#include "foundation/Log.h"
#include "foundation/Touch.h"
#include "nodes/NodeUtils.h"
#include "platform/GL.h"
#include "platform/ios/Device.h"
#include "platform/ios/GLView.h"
#include "renderer/Renderer.h"

namespace kite::extension {

namespace {

// Each glide frame keeps 95% of the last step: a 20-point step becomes 19, then 18.05, and so on.
constexpr float kScrollDeaccelRate = 0.95f;
// The glide ends once both step components are at most this, which from 20 points takes 59 frames.
constexpr float kScrollDeaccelDist = 1.0f;
// Length of every animated offset change and animated zoom, including the bounce back into range.
constexpr float kBounceDuration = 0.15f;
// How far past the range a bouncing glide may run, as a share of the view size: a 300 by 400 view
// allows 60 and 80 points.
constexpr float kInsetRatio = 0.2f;
// A finger must travel this many inches before a drag begins; at 160 DPI and a GL view scale of 1
// that is 7 points.
constexpr float kMoveInch = 7.0f / 160.0f;
// While the container is already out of range on an axis, a drag moves it only 35% of the finger's
// movement on that axis.
constexpr float kOutOfRangeDamping = 0.35f;
// The animated scroll's sequence on the container, which calls back into the view.
constexpr int kAnimatedScrollTag = 0x5c011;

// Strict comparisons, so a value lying exactly on either bound counts as inside.
bool outside(float v, float low, float high) { return v < low || v > high; }

}  // namespace

namespace {

// Anchored at its lower-left corner with the anchor honoured, so its position is that corner and
// maxContainerOffset is (0, 0).
Node* defaultContainer() {
  Node* container = Layer::create();
  container->ignoreAnchorPointForPosition(false);
  container->setAnchorPoint(Vec2(0, 0));
  return container;
}

}  // namespace

// A view from the bare constructor has a container too, though not as its child.
ScrollView::ScrollView() : _container(defaultContainer()) { _container->retain(); }

// The tagged sequence's final callback would otherwise reach into the view after this point.
ScrollView::~ScrollView() {
  // A container that outlives the view must not finish a scroll into it.
  _container->stopActionByTag(kAnimatedScrollTag);
  _container->release();
  KT_SAFE_RELEASE(_touchListener);
}

// Retains before releasing, so passing the container already held cannot free it in between.
void ScrollView::holdContainer(Node* container) {
  container->retain();
  _container->release();
  _container = container;
}

// A failed init deletes the object directly, as it was never autoreleased.
ScrollView* ScrollView::create(Size size, Node* container) {
  auto* view = new (std::nothrow) ScrollView();
  if (view && view->initWithViewSize(size, container)) {
    view->autorelease();
    return view;
  }
  delete view;
  return nullptr;
}

ScrollView* ScrollView::create() {
  auto* view = new (std::nothrow) ScrollView();
  if (view && view->init()) {
    view->autorelease();
    return view;
  }
  delete view;
  return nullptr;
}

// A 200 by 200 window onto a fresh default container.
bool ScrollView::init() { return initWithViewSize(Size(200, 200), nullptr); }

// Taking the view or one of its parents as its container would make the tree loop back on itself.
bool ScrollView::canContain(Node* container) const {
  if (!utils::isSelfOrAncestor(this, container)) return true;
  kite::log("ScrollView: the view or one of its parents cannot be its container");
  return false;
}

// Min and max scale both start at 1, so zooming has no effect until they are widened; addChild
// here takes the Layer path because the child is the container.
bool ScrollView::initWithViewSize(Size size, Node* container) {
  if (!Layer::init()) return false;
  // One that cannot be (logged) gives way to a fresh container.
  holdContainer(container && canContain(container) ? container : defaultContainer());
  setViewSize(size);
  setTouchEnabled(true);
  _touches.reserve(15);
  _delegate = nullptr;
  _bounceable = true;
  _clippingToBounds = true;
  _direction = Direction::BOTH;
  _container->setPosition(Vec2(0, 0));
  _touchLength = 0.0f;
  addChild(_container);
  _minScale = _maxScale = 1.0f;
  return true;
}

// Any hidden ancestor, not just the direct parent, makes the view count as hidden.
bool ScrollView::hasVisibleParents() const {
  for (const Node* p = getParent(); p; p = p->getParent())
    if (!p->isVisible()) return false;
  return true;
}

// The window is mapped into container units by negating the offset and dividing by the scale:
// offset (-100, -50) at scale 2 with a 200 by 100 view gives the rect (50, 25, 100, 50).
bool ScrollView::isNodeVisible(Node* node) {
  if (!node) return false;
  const Vec2 offset = getContentOffset();
  const float scale = getZoomScale();
  Rect viewRect(-offset.x / scale, -offset.y / scale, _viewSize.width / scale, _viewSize.height / scale);
  // The bounding box is in the node's parent's space, so the test matches nodes placed directly in
  // the container.
  return viewRect.intersectsRect(node->getBoundingBox());
}

// Only the container and its direct children are paused; resume undoes it in the reverse order.
void ScrollView::pause(Ref* /*sender*/) {
  _container->pause();
  for (auto* child : _container->getChildren()) child->pause();
}

void ScrollView::resume(Ref* /*sender*/) {
  for (auto* child : _container->getChildren()) child->resume();
  _container->resume();
}

// The listener is held: a script may remove it from the dispatcher first.
// Each touch phase holds the view and its container, which its delegate's
// calls may remove or replace.
void ScrollView::setTouchEnabled(bool enabled) {
  // Any earlier listener is dropped first, so calling this repeatedly never stacks listeners.
  if (_touchListener) {
    if (_eventDispatcher) _eventDispatcher->removeEventListener(_touchListener);
    KT_SAFE_RELEASE_NULL(_touchListener);
  }
  if (enabled) {
    auto* listener = EventListenerTouchOneByOne::create();
    // Turns each member handler into a listener callback that keeps the view and its current
    // container alive across the call.
    auto held = [this](auto phase) {
      return [this, phase](Touch* t, Event* e) {
        KeepAlive hold(this, _container);
        return (this->*phase)(t, e);
      };
    };
    listener->onTouchBegan = held(&ScrollView::onTouchBegan);
    listener->onTouchMoved = held(&ScrollView::onTouchMoved);
    listener->onTouchEnded = held(&ScrollView::onTouchEnded);
    listener->onTouchCancelled = held(&ScrollView::onTouchCancelled);
    // With no dispatcher yet the listener is not kept, and touch stays reported as disabled.
    if (_eventDispatcher) {
      _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
      listener->retain();
      _touchListener = listener;
    }
  } else {
    // Turning touch off also ends any drag and lets go of the tracked touches.
    _dragging = false;
    _touchMoved = false;
    _touches.clear();
  }
  _touchEnabled = _touchListener != nullptr;
}

// ------------------------------------------------------------ offsets

void ScrollView::setContentOffset(Vec2 offset, bool animated) {
  KeepAlive hold(this, _container);  // the delegate may remove the view or replace the container
  if (animated) {
    setContentOffsetInDuration(offset, kBounceDuration);
    return;
  }
  // Without bouncing the offset is clamped: for content 500 tall in a 200 tall view the y range is
  // -300 to 0, so a requested y of 50 becomes 0.
  if (!_bounceable) {
    const Vec2 minOffset = minContainerOffset();
    const Vec2 maxOffset = maxContainerOffset();
    offset.x = std::max(minOffset.x, std::min(maxOffset.x, offset.x));
    offset.y = std::max(minOffset.y, std::min(maxOffset.y, offset.y));
  }
  _container->setPosition(offset);
  // Every immediate offset change, including each glide frame and each zoom step, reaches the
  // delegate here.
  if (_delegate) _delegate->scrollViewDidScroll(this);
}

// The MoveTo ends in a callback; the tag lets the destructor and cleanup stop this sequence.
void ScrollView::setContentOffsetInDuration(Vec2 offset, float dt) {
  auto* scroll = MoveTo::create(dt, offset);
  // The container's actions may outlive the view.
  auto* expire = CallFuncN::create([view = WeakRef<ScrollView>(this)](Node* node) {
    if (ScrollView* live = view) live->stoppedAnimatedScroll(node);
  });
  auto* sequence = Sequence::create(scroll, expire, nullptr);
  sequence->setTag(kAnimatedScrollTag);
  _container->runAction(sequence);
  // Reports each frame of the animated move to the delegate until the callback stops it.
  schedule(KT_SCHEDULE_SELECTOR(ScrollView::performedAnimatedScroll));
}

Vec2 ScrollView::getContentOffset() { return _container->getPosition(); }

// Compares the unclamped value, so asking again for a scale beyond the limits still recomputes the
// offset.
void ScrollView::setZoomScale(float s) {
  if (_container->getScale() == s) return;
  KeepAlive hold(this, _container);  // the delegate may remove the view or replace the container
  Vec2 center;
  // The zoom pivots on the window's centre, or during a pinch on the touches' midpoint.
  if (_touchLength == 0.0f)
    center = convertToWorldSpace(Vec2(_viewSize.width * 0.5f, _viewSize.height * 0.5f));
  else
    center = _touchPoint;
  // Taking the pivot into container space before scaling and back out after, then shifting by the
  // difference, keeps the content under the pivot in place.
  const Vec2 oldCenter = _container->convertToNodeSpace(center);
  _container->setScale(std::max(_minScale, std::min(_maxScale, s)));
  const Vec2 newCenter = _container->convertToWorldSpace(oldCenter);
  const Vec2 offset = center - newCenter;
  if (_delegate) _delegate->scrollViewDidZoom(this);
  // Goes through setContentOffset, so a view that does not bounce is clamped after the zoom too.
  setContentOffset(_container->getPosition() + offset);
}

float ScrollView::getZoomScale() { return _container->getScale(); }

void ScrollView::setZoomScale(float s, bool animated) {
  if (animated)
    setZoomScaleInDuration(s, kBounceDuration);
  else
    setZoomScale(s);
}

// The tween runs on the view with key zoomScale and calls updateTweenAction each step; a duration
// of zero or less zooms at once.
void ScrollView::setZoomScaleInDuration(float s, float dt) {
  if (dt > 0) {
    if (_container->getScale() != s) runAction(ActionTween::create(dt, "zoomScale", _container->getScale(), s));
  } else {
    setZoomScale(s);
  }
}

void ScrollView::updateTweenAction(float value, const std::string& /*key*/) { setZoomScale(value); }

// Sets the view's own size through Node, as the view's setContentSize resizes the container
// instead.
void ScrollView::setViewSize(Size size) {
  _viewSize = size;
  Node::setContentSize(size);
}

void ScrollView::setContainer(Node* container) {
  if (!container || !canContain(container)) return;
  holdContainer(container);  // it may be the current container, which the removal releases
  // Removes the old container and anything added straight to the view, with cleanup, so their
  // actions stop.
  removeAllChildrenWithCleanup(true);
  _container->ignoreAnchorPointForPosition(false);
  _container->setAnchorPoint(Vec2(0, 0));
  addChild(_container);
  // Re-applies the stored window size to the view itself.
  setViewSize(_viewSize);
}

void ScrollView::cleanup() {
  Layer::cleanup();
  // A container the view lies under holds the view as the view holds it: a
  // fresh one takes its place as the tree goes. The old one is released at
  // the frame's end, as its own cleanup may be running.
  if (!utils::isSelfOrAncestor(getParent(), _container)) return;
  // The view's parent or an ancestor is the container, so the two hold each other.
  Node* old = _container;
  // Its running scroll must not go on moving or calling back once it is no longer the view's
  // container.
  old->stopActionByTag(kAnimatedScrollTag);
  _container = defaultContainer();
  _container->retain();
  old->autorelease();
}

// Anchor times scaled size: with the default anchor of (0, 0) this is always (0, 0).
Vec2 ScrollView::maxContainerOffset() {
  const Vec2 anchor = _container->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : _container->getAnchorPoint();
  const float w = _container->getContentSize().width * _container->getScaleX();
  const float h = _container->getContentSize().height * _container->getScaleY();
  return Vec2(anchor.x * w, anchor.y * h);
}

// The view size less the part of the content beyond the anchor: a 200 by 200 view over content 300
// by 800 at scale 1 gives (-100, -600). Content smaller than the view gives a minimum above the
// maximum, such as 100 for a 100-wide content.
Vec2 ScrollView::minContainerOffset() {
  const Vec2 anchor = _container->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : _container->getAnchorPoint();
  const float w = _container->getContentSize().width * _container->getScaleX();
  const float h = _container->getContentSize().height * _container->getScaleY();
  return Vec2(_viewSize.width - (1 - anchor.x) * w, _viewSize.height - (1 - anchor.y) * h);
}

// Widens the allowed range by the inset ratio on each side; these insets bound the bouncing glide.
void ScrollView::updateInset() {
  const Vec2 margin(_viewSize.width * kInsetRatio, _viewSize.height * kInsetRatio);
  _maxInset = maxContainerOffset() + margin;
  _minInset = minContainerOffset() - margin;
}

// Resizes the container, not the view, and widens the glide bounds to match.
void ScrollView::setContentSize(const Size& size) {
  _container->setContentSize(size);
  updateInset();
}

const Size& ScrollView::getContentSize() const {
  return _container->getContentSize();
}

// Only the container itself becomes a direct child of the view.
void ScrollView::addChild(Node* child, int zOrder, int tag) {
  if (_container != child)
    _container->addChild(child, zOrder, tag);
  else
    Layer::addChild(child, zOrder, tag);
}

void ScrollView::addChild(Node* child, int zOrder, const std::string& name) {
  if (_container != child)
    _container->addChild(child, zOrder, name);
  else
    Layer::addChild(child, zOrder, name);
}

// ------------------------------------------------------- motion steps

void ScrollView::relocateContainer(bool animated) {
  // Clamps only along the scrolling axes. When content is smaller than the window, the x clamp
  // ends at the maximum and the y clamp at the minimum: content 100 tall in a 200 tall view ends
  // with y at 100, its top against the window's top.
  const Vec2 oldPoint = _container->getPosition();
  const Vec2 minOffset = minContainerOffset();
  const Vec2 maxOffset = maxContainerOffset();
  float x = oldPoint.x;
  float y = oldPoint.y;
  if (_direction == Direction::BOTH || _direction == Direction::HORIZONTAL)
    x = std::min(std::max(x, minOffset.x), maxOffset.x);
  if (_direction == Direction::BOTH || _direction == Direction::VERTICAL)
    y = std::max(std::min(y, maxOffset.y), minOffset.y);
  // A container already in range causes no move and no delegate call.
  if (x != oldPoint.x || y != oldPoint.y) setContentOffset(Vec2(x, y), animated);
}

void ScrollView::deaccelerateScrolling(float /*dt*/) {
  KeepAlive hold(this, _container);
  // A new drag takes over from the glide.
  if (_dragging) {
    unschedule(KT_SCHEDULE_SELECTOR(ScrollView::deaccelerateScrolling));
    return;
  }
  // Moves by the last step before decaying it, so the first glide frame repeats the final drag
  // step at full size.
  _container->setPosition(_container->getPosition() + _scrollDistance);
  // A bouncing view may glide into the inset margin before stopping; otherwise it stops at the
  // exact range.
  const Vec2 maxBound = _bounceable ? _maxInset : maxContainerOffset();
  const Vec2 minBound = _bounceable ? _minInset : minContainerOffset();
  const float x = _container->getPositionX();
  const float y = _container->getPositionY();
  _scrollDistance = _scrollDistance * kScrollDeaccelRate;
  setContentOffset(Vec2(x, y));

  const bool vertical = _direction == Direction::VERTICAL || _direction == Direction::BOTH;
  const bool horizontal = _direction == Direction::HORIZONTAL || _direction == Direction::BOTH;
  // Stops when the step has decayed to at most 1 point on both axes, or the container reached a
  // bound on a scrolling axis, then slides back into range with the animated bounce.
  if ((std::fabs(_scrollDistance.x) <= kScrollDeaccelDist && std::fabs(_scrollDistance.y) <= kScrollDeaccelDist) ||
      (vertical && (y >= maxBound.y || y <= minBound.y)) || (horizontal && (x >= maxBound.x || x <= minBound.x))) {
    unschedule(KT_SCHEDULE_SELECTOR(ScrollView::deaccelerateScrolling));
    relocateContainer(true);
  }
}

void ScrollView::performedAnimatedScroll(float /*dt*/) {
  KeepAlive hold(this, _container);
  // A drag that starts during the animated move stops the per-frame reports; the MoveTo itself
  // keeps running.
  if (_dragging) {
    unschedule(KT_SCHEDULE_SELECTOR(ScrollView::performedAnimatedScroll));
    return;
  }
  if (_delegate) _delegate->scrollViewDidScroll(this);
}

// Ends the per-frame reports and gives the delegate one last report at the final position.
void ScrollView::stoppedAnimatedScroll(Node* /*node*/) {
  KeepAlive hold(this, _container);
  unschedule(KT_SCHEDULE_SELECTOR(ScrollView::performedAnimatedScroll));
  if (_delegate) _delegate->scrollViewDidScroll(this);
}

// ------------------------------------------------------------ touches

bool ScrollView::onTouchBegan(Touch* touch, Event* /*event*/) {
  // A hidden view or hidden ancestor does not take the touch.
  if (!isVisible() || !hasVisibleParents()) return false;
  const Rect frame = getViewRect();
  // No touch is taken once a drag has moved, nor one outside the window.
  if (_touches.size() > 2 || _touchMoved || !frame.containsPoint(touch->getLocation())) return false;
  if (!_touches.contains(touch)) _touches.pushBack(touch);

  // The first finger starts a drag and clears any glide and pinch state.
  if (_touches.size() == 1) {
    _touchPoint = convertTouchToNodeSpace(touch);
    _touchMoved = false;
    _dragging = true;
    _scrollDistance = Vec2::ZERO;
    _touchLength = 0.0f;
  } else if (_touches.size() == 2) {
    const Vec2 a = convertTouchToNodeSpace(_touches.at(0));
    const Vec2 b = convertTouchToNodeSpace(_touches.at(1));
    _touchPoint = (a + b) * 0.5f;
    _touchLength = _container->convertTouchToNodeSpace(_touches.at(0))
                       .distance(_container->convertTouchToNodeSpace(_touches.at(1)));
    _dragging = false;
  }
  return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* /*event*/) {
  if (!isVisible() || !_touches.contains(touch)) return;

  // Both lengths are in container units, so the new scale is the starting scale times the ratio of
  // world spreads: fingers 100 apart at scale 1 that spread to 150 give scale 1.5.
  if (_touches.size() == 2 && !_dragging) {
    // Two touches that began at one point give no length to scale by.
    if (_touchLength == 0.0f) return;
    const float len = _container->convertTouchToNodeSpace(_touches.at(0))
                          .distance(_container->convertTouchToNodeSpace(_touches.at(1)));
    setZoomScale(getZoomScale() * len / _touchLength);
    return;
  }
  // A finger left after a pinch does not drag, as dragging stays off until every touch has ended.
  if (_touches.size() != 1 || !_dragging) return;

  const Vec2 newPoint = convertTouchToNodeSpace(_touches.at(0));
  // Measured from the last point, or from the touch-down point until the drag threshold is
  // crossed.
  Vec2 moveDistance = newPoint - _touchPoint;
  const Vec2 pos = _container->getPosition();
  const Vec2 minOffset = minContainerOffset();
  const Vec2 maxOffset = maxContainerOffset();
  float distance = 0.0f;
  // The distance for the threshold follows the axis: one component for a single direction, the
  // full length for both.
  switch (_direction) {
    case Direction::VERTICAL:
      distance = moveDistance.y;
      if (outside(pos.y, minOffset.y, maxOffset.y)) moveDistance.y *= kOutOfRangeDamping;
      break;
    case Direction::HORIZONTAL:
      distance = moveDistance.x;
      if (outside(pos.x, minOffset.x, maxOffset.x)) moveDistance.x *= kOutOfRangeDamping;
      break;
    default:
      distance = moveDistance.length();
      if (outside(pos.y, minOffset.y, maxOffset.y)) moveDistance.y *= kOutOfRangeDamping;
      if (outside(pos.x, minOffset.x, maxOffset.x)) moveDistance.x *= kOutOfRangeDamping;
      break;
  }

  if (!_touchMoved) {
    GLView* glview = _director->getOpenGLView();
    const float scale = glview ? (glview->getScaleX() + glview->getScaleY()) / 2 : 1.0f;
    // The distance is turned into inches from the GL view scale and the device DPI.
    if (std::fabs(distance * scale / static_cast<float>(Device::getDPI())) < kMoveInch) return;
    // The step that crosses the threshold only starts the drag.
    moveDistance = Vec2::ZERO;
  }
  // Updated only from here on, so small movements before the threshold add up from the touch-down
  // point.
  _touchPoint = newPoint;
  _touchMoved = true;

  // A single-direction view never moves on the other axis.
  if (_direction == Direction::VERTICAL) moveDistance.x = 0;
  if (_direction == Direction::HORIZONTAL) moveDistance.y = 0;
  // The last step becomes the glide's starting velocity.
  _scrollDistance = moveDistance;
  setContentOffset(_container->getPosition() + moveDistance);
}

void ScrollView::onTouchEnded(Touch* touch, Event* /*event*/) {
  if (!isVisible()) return;
  if (_touches.contains(touch)) {
    // Only a lone finger lifted after a moving drag starts the glide.
    if (_touches.size() == 1 && _touchMoved) schedule(KT_SCHEDULE_SELECTOR(ScrollView::deaccelerateScrolling));
    _touches.eraseObject(touch);
  }
  // Drag state resets only when the last tracked touch is gone.
  if (_touches.empty()) {
    _dragging = false;
    _touchMoved = false;
  }
}

// A cancelled touch never starts a glide.
void ScrollView::onTouchCancelled(Touch* touch, Event* /*event*/) {
  if (!isVisible()) return;
  _touches.eraseObject(touch);
  if (_touches.empty()) {
    _dragging = false;
    _touchMoved = false;
  }
}

// ------------------------------------------------------------ drawing

Rect ScrollView::getViewRect() {
  // Multiplies the scales of the view and every ancestor, so the rect follows scaling but not
  // rotation.
  Vec2 screenPos = convertToWorldSpace(Vec2::ZERO);
  float scaleX = getScaleX();
  float scaleY = getScaleY();
  for (Node* p = _parent; p; p = p->getParent()) {
    scaleX *= p->getScaleX();
    scaleY *= p->getScaleY();
  }
  // A mirrored view's origin is its far edge.
  if (scaleX < 0) {
    screenPos.x += _viewSize.width * scaleX;
    scaleX = -scaleX;
  }
  if (scaleY < 0) {
    screenPos.y += _viewSize.height * scaleY;
    scaleY = -scaleY;
  }
  return Rect(screenPos.x, screenPos.y, _viewSize.width * scaleX, _viewSize.height * scaleY);
}

// Runs when the renderer executes the queued command, not during visit.
void ScrollView::onBeforeDraw() {
  if (!_clippingToBounds) return;
  GLView* glview = _director->getOpenGLView();
  if (!glview) return;
  _scissorRestored = false;
  const Rect frame = getViewRect();
  // Inside a parent's clip the scissor narrows to the overlap; with no overlap it is left as the
  // parent's.
  if (glview->isScissorEnabled()) {
    _scissorRestored = true;
    _parentScissorRect = glview->getScissorRect();
    if (frame.intersectsRect(_parentScissorRect)) {
      const float x = std::max(frame.getMinX(), _parentScissorRect.getMinX());
      const float y = std::max(frame.getMinY(), _parentScissorRect.getMinY());
      const float xx = std::min(frame.getMaxX(), _parentScissorRect.getMaxX());
      const float yy = std::min(frame.getMaxY(), _parentScissorRect.getMaxY());
      glview->setScissorInPoints(x, y, xx - x, yy - y);
    }
  } else {
    // With no scissor active the clip is the window alone, and onAfterDraw turns the test off
    // again.
    glEnable(GL_SCISSOR_TEST);
    glview->setScissorInPoints(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
  }
}

void ScrollView::onAfterDraw() {
  if (!_clippingToBounds) return;
  GLView* glview = _director->getOpenGLView();
  if (!glview) return;
  // Restores the parent's rect saved in onBeforeDraw, so the next nested or sibling content is
  // clipped as before.
  if (_scissorRestored) {
    glview->setScissorInPoints(_parentScissorRect.origin.x, _parentScissorRect.origin.y,
                               _parentScissorRect.size.width, _parentScissorRect.size.height);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
}

// A hidden view skips itself and all its children.
void ScrollView::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  if (!isVisible()) return;
  const uint32_t flags = processParentFlags(parentTransform, parentFlags);

  _director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
  _director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

  // The two commands are queued at the view's global Z around the children's commands, so the
  // scissor is set before they draw and restored after.
  _beforeDrawCommand.init(_globalZOrder);
  _beforeDrawCommand.func = [this]() { onBeforeDraw(); };
  renderer->addCommand(&_beforeDrawCommand);

  visitChildrenAndDraw(renderer, flags);

  _afterDrawCommand.init(_globalZOrder);
  _afterDrawCommand.func = [this]() { onAfterDraw(); };
  renderer->addCommand(&_afterDrawCommand);

  _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

}  // namespace kite::extension
