/*
 * Implements a scrolling widget that clips a movable inner Layout. Content children are forwarded
 * to that container, and scrolling means moving its position against the view's four boundary
 * values. Drags move it directly through scrollChildren. On release the view starts a bounce back
 * when an edge shows a gap; otherwise it starts an inertia glide built from the last recorded
 * moves. The per-frame update advances whichever of inertia or timed auto scroll is active. Every
 * move goes through moveChildrenToPosition, so container-moved events fire and the scroll bars,
 * kept as protected children, receive the current overshoot.
 */
#include "ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "actions/TweenFunction.h"
#include "app/Director.h"
#include "foundation/ObjectFactory.h"
#include "foundation/Touch.h"
#include "foundation/Utils.h"
#include "nodes/Camera.h"
#include "platform/ios/Device.h"
#include "platform/ios/GLView.h"
#include "ui/DraggedTouches.h"
#include "ui/ScrollViewBar.h"
#include "ui/WidgetRenderers.h"

namespace kite::ui {

namespace {

// Registers the name with the object factory, paired with createInstance, so a ScrollView can be
// built from its type name.
const ObjectFactory::TInfo s_scrollViewType("ScrollView", &ScrollView::createInstance);

// Per-axis cap on the release velocity, in touch-location units per second.
constexpr float kMaxInertiaVelocity = 2500.0f;
// Sets how long a glide lasts: expected time = speed / 700, so a speed of 1400 glides for 2
// seconds.
constexpr float kInertiaDeceleration = 700.0f;
// An inertia movement past an edge ages this much faster (45000 / 700).
constexpr float kOutOfBoundaryBreakingFactor = 64.28571f;
// Bounce back is an attenuated auto scroll of this many seconds.
constexpr float kBounceBackDuration = 1.0f;
// Only the most recent moves feed the release velocity, so an early part of a long drag does not
// count.
constexpr size_t kMaxRecordedMoves = 6;

}  // namespace

// The factory entry above calls this.
Ref* ScrollView::createInstance() { return ScrollView::create(); }

// Touches that reach the view stop here instead of also going to its parent.
ScrollView::ScrollView() {
  setTouchEnabled(true);
  setPropagateTouchEvents(false);
}

ScrollView::~ScrollView() = default;

std::string ScrollView::getDescription() const { return "ScrollView"; }

bool ScrollView::init() {
  // A view without an inner container cannot scroll anything, so init fails.
  if (!Layout::init() || !_innerContainer) return false;
  setClippingEnabled(true);
  // The container does not take touches itself, so presses on empty content reach the view.
  _innerContainer->setTouchEnabled(false);
  if (_scrollBarEnabled) initScrollBar();
  return true;
}

void ScrollView::initRenderer() {
  Layout::initRenderer();
  // createInnerContainer is virtual, so a subclass may supply its own container type.
  _innerContainer = createInnerContainer();
  if (!_innerContainer) return;
  _innerContainer->setColor(Color3B(255, 255, 255));
  _innerContainer->setOpacity(255);
  // Cascading lets the view's color and opacity reach the content inside the container.
  _innerContainer->setCascadeColorEnabled(true);
  _innerContainer->setCascadeOpacityEnabled(true);
  // Z order 1 with tag 1; the scroll bars use z order 2, so they draw above the content.
  addProtectedChild(_innerContainer, 1, 1);
}

Layout* ScrollView::createInnerContainer() { return Layout::create(); }

void ScrollView::onEnter() {
  Layout::onEnter();
  // Without this, update never runs, and inertia and timed scrolls never advance.
  scheduleUpdate();
}

// Each step holds the view: its listeners may remove it.
void ScrollView::update(float dt) {
  KeepAlive hold(this);
  // At most one movement runs per frame, and inertia takes precedence over auto scroll.
  if (_isInertiaScrolling)
    processInertiaScrolling(dt);
  else if (_autoScrolling)
    processAutoScrolling(dt);
}

// Children.

// A null child goes on to the container, which refuses it with a log line.
void ScrollView::addChild(Node* child) {
  addChild(child, child ? child->getLocalZOrder() : 0, child ? child->getTag() : INVALID_TAG);
}
void ScrollView::addChild(Node* child, int localZOrder) {
  addChild(child, localZOrder, child ? child->getTag() : INVALID_TAG);
}
// Each add form ends in the container, so content moves with it. The child getters and removers
// below also act on the container, never on the view's protected children such as the bars.
void ScrollView::addChild(Node* child, int localZOrder, int tag) {
  _innerContainer->addChild(child, localZOrder, tag);
}
void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
  _innerContainer->addChild(child, localZOrder, name);
}
Node* ScrollView::getChildByTag(int tag) const { return _innerContainer->getChildByTag(tag); }
Node* ScrollView::getChildByName(const std::string& name) const { return _innerContainer->getChildByName(name); }
Vector<Node*>& ScrollView::getChildren() { return _innerContainer->getChildren(); }
const Vector<Node*>& ScrollView::getChildren() const { return _innerContainer->getChildren(); }
ssize_t ScrollView::getChildrenCount() const { return _innerContainer->getChildrenCount(); }
void ScrollView::removeChild(Node* child, bool cleanup) { _innerContainer->removeChild(child, cleanup); }
// Always cleans up the removed children.
void ScrollView::removeAllChildren() { removeAllChildrenWithCleanup(true); }
void ScrollView::removeAllChildrenWithCleanup(bool cleanup) { _innerContainer->removeAllChildrenWithCleanup(cleanup); }

// The layout type belongs to the container, which arranges the content.
void ScrollView::setLayoutType(Type type) { _innerContainer->setLayoutType(type); }
Layout::Type ScrollView::getLayoutType() const { return _innerContainer->getLayoutType(); }
// Only clears the dirty flag; the view arranges nothing itself.
void ScrollView::doLayout() { _doLayoutDirty = false; }

// Geometry.

void ScrollView::onSizeChanged() {
  Layout::onSizeChanged();
  if (!_innerContainer) return;
  // The top and right boundaries follow the view's size; the left and bottom boundaries are not
  // touched here.
  _topBoundary = _contentSize.height;
  _rightBoundary = _contentSize.width;
  const Size inner = _innerContainer->getContentSize();
  // The container is never smaller than the view: a 300×400 view with a 200×1000 container makes
  // it 300×1000.
  _innerContainer->setContentSize(
      Size(std::max(inner.width, _contentSize.width), std::max(inner.height, _contentSize.height)));
  // With a bottom-left anchor this lines the container's top up with the view's top: 400 − 1000 =
  // −600.
  _innerContainer->setPosition(Vec2(0.0f, _contentSize.height - _innerContainer->getContentSize().height));
}

void ScrollView::setInnerContainerSize(const Size& size) {
  KeepAlive hold(this);
  // Clamped to at least the view size, as in onSizeChanged.
  const Size newSize(std::max(size.width, _contentSize.width), std::max(size.height, _contentSize.height));
  const Size oldSize = _innerContainer->getContentSize();
  _innerContainer->setContentSize(newSize);

  // Keeps the top edge where it was: growing from 1000 to 1200 high moves the container down by
  // 200.
  Vec2 offset(0.0f, oldSize.height - newSize.height);
  // Horizontally the right edge is kept in place only when it was already at or inside the view's
  // right side, that is, when scrolled fully right.
  if (_innerContainer->getRightBoundary() <= _contentSize.width) offset.x = oldSize.width - newSize.width;
  if (offset.x != 0.0f || offset.y != 0.0f) setInnerContainerPosition(getInnerContainerPosition() + offset);

  Vec2 pos = _innerContainer->getPosition();
  const Vec2 anchor = _innerContainer->getAnchorPoint();
  // Gaps left by the resize are closed: a left edge inside the view snaps to 0, a right edge
  // inside snaps to the view width, and the same for bottom and top.
  if (_innerContainer->getLeftBoundary() > 0.0f) pos.x = anchor.x * newSize.width;
  if (_innerContainer->getRightBoundary() < _contentSize.width)
    pos.x = _contentSize.width - (1.0f - anchor.x) * newSize.width;
  if (pos.y > 0.0f) pos.y = anchor.y * newSize.height;
  if (_innerContainer->getTopBoundary() < _contentSize.height)
    pos.y = _contentSize.height - (1.0f - anchor.y) * newSize.height;
  setInnerContainerPosition(pos);

  // A zero overshoot lets each bar refresh for the new content size.
  if (_verticalScrollBar) _verticalScrollBar->onScrolled(Vec2::ZERO);
  if (_horizontalScrollBar) _horizontalScrollBar->onScrolled(Vec2::ZERO);
}

const Size& ScrollView::getInnerContainerSize() const { return _innerContainer->getContentSize(); }

void ScrollView::setInnerContainerPosition(const Vec2& position) {
  _innerContainer->setPosition(position);
  // Held after the move because either callback may release the view.
  KeepAlive hold(this);
  if (_eventCallback) _eventCallback(this, EventType::CONTAINER_MOVED);
  if (Widget::_eventCallback) Widget::_eventCallback(this, static_cast<int>(EventType::CONTAINER_MOVED));
}

const Vec2& ScrollView::getInnerContainerPosition() const { return _innerContainer->getPosition(); }

// Returns the move that would bring the container back inside, tested as if first shifted by
// addition. A left edge at 20 gives x = −20; a top edge 30 below the view's top gives y = +30.
// Left is checked before right and top before bottom.
Vec2 ScrollView::getHowMuchOutOfBoundary(const Vec2& addition) const {
  Vec2 result;
  const float left = _innerContainer->getLeftBoundary() + addition.x;
  const float right = _innerContainer->getRightBoundary() + addition.x;
  if (_leftBoundary < left)
    result.x = _leftBoundary - left;
  else if (_rightBoundary > right)
    result.x = _rightBoundary - right;
  const float top = _innerContainer->getTopBoundary() + addition.y;
  const float bottom = _innerContainer->getBottomBoundary() + addition.y;
  if (_topBoundary > top)
    result.y = _topBoundary - top;
  else if (_bottomBoundary < bottom)
    result.y = _bottomBoundary - bottom;
  return result;
}

// True when the content leaves a gap at the top or at the bottom.
bool ScrollView::isOutOfBoundaryTopOrBottom() const {
  return _innerContainer->getTopBoundary() < _topBoundary || _innerContainer->getBottomBoundary() > _bottomBoundary;
}

// True when the content leaves a gap at the left or at the right.
bool ScrollView::isOutOfBoundaryLeftOrRight() const {
  return _innerContainer->getLeftBoundary() > _leftBoundary || _innerContainer->getRightBoundary() < _rightBoundary;
}

void ScrollView::moveChildrenToPosition(const Vec2& position) {
  KeepAlive hold(this);
  setInnerContainerPosition(position);
  // The bars get the overshoot after the move, so they see the position just set.
  const Vec2 out = getHowMuchOutOfBoundary();
  if (_verticalScrollBar) _verticalScrollBar->onScrolled(out);
  if (_horizontalScrollBar) _horizontalScrollBar->onScrolled(out);
}

// Drags.

bool ScrollView::scrollChildren(float touchOffsetX, float touchOffsetY) {
  // The locked axis gets no movement at all.
  if (_direction == Direction::VERTICAL) touchOffsetX = 0.0f;
  if (_direction == Direction::HORIZONTAL) touchOffsetY = 0.0f;
  if (_bounceEnabled) {
    // Past an edge the content follows at half speed.
    if (isOutOfBoundaryTopOrBottom()) touchOffsetY *= 0.5f;
    if (isOutOfBoundaryLeftOrRight()) touchOffsetX *= 0.5f;
  }
  bool scrolledToTop = false, scrolledToBottom = false, scrolledToLeft = false, scrolledToRight = false;
  // A positive offset moves content up toward its bottom end. With bottom −30 and offset 50,
  // bottom reaches 20, so this is the bottom event, and without bounce the offset is cut to 30.
  if (touchOffsetY > 0.0f) {
    const float bottom = _innerContainer->getBottomBoundary();
    if (bottom + touchOffsetY >= _bottomBoundary) {
      scrolledToBottom = true;
      if (!_bounceEnabled) touchOffsetY = _bottomBoundary - bottom;
    }
  } else if (touchOffsetY < 0.0f) {
    const float top = _innerContainer->getTopBoundary();
    if (top + touchOffsetY <= _topBoundary) {
      scrolledToTop = true;
      if (!_bounceEnabled) touchOffsetY = _topBoundary - top;
    }
  }
  // A negative x offset moves content left toward its right end, mirroring the vertical case.
  if (touchOffsetX < 0.0f) {
    const float right = _innerContainer->getRightBoundary();
    if (right + touchOffsetX <= _rightBoundary) {
      scrolledToRight = true;
      if (!_bounceEnabled) touchOffsetX = _rightBoundary - right;
    }
  } else if (touchOffsetX > 0.0f) {
    const float left = _innerContainer->getLeftBoundary();
    if (left + touchOffsetX >= _leftBoundary) {
      scrolledToLeft = true;
      if (!_bounceEnabled) touchOffsetX = _leftBoundary - left;
    }
  }
  // The move also runs for a zero offset, but SCROLLING is sent only when something moved.
  moveChildrenToPosition(getInnerContainerPosition() + Vec2(touchOffsetX, touchOffsetY));
  if (touchOffsetX != 0.0f || touchOffsetY != 0.0f) dispatchEvent(EventType::SCROLLING);
  if (scrolledToBottom) dispatchEvent(EventType::SCROLL_TO_BOTTOM);
  if (scrolledToTop) dispatchEvent(EventType::SCROLL_TO_TOP);
  if (scrolledToLeft) dispatchEvent(EventType::SCROLL_TO_LEFT);
  if (scrolledToRight) dispatchEvent(EventType::SCROLL_TO_RIGHT);
  // False only when an end was reached on both axes in the same drag step.
  return !((scrolledToTop || scrolledToBottom) && (scrolledToLeft || scrolledToRight));
}

void ScrollView::handlePressLogic(Touch* /*touch*/) {
  // A press stops any glide, timed scroll or bounce back and starts a fresh velocity record.
  _isInertiaScrolling = false;
  _autoScrolling = false;
  _bouncingBack = false;
  _isPressed = true;
  _touchMovePreviousTimestamp = utils::getTimeInMilliseconds();
  _touchMoveDisplacements.clear();
  _touchMoveTimeDeltas.clear();
  if (_verticalScrollBar) _verticalScrollBar->onTouchBegan();
  if (_horizontalScrollBar) _horizontalScrollBar->onTouchBegan();
}

void ScrollView::handleMoveLogic(Touch* touch) {
  // Only a camera that hit the view at press time can map the touch into the view.
  if (!_hittedByCamera) return;
  Vec3 current, previous;
  // Both points are converted through the camera; if either misses the view, the move is ignored.
  if (!hitTest(touch->getLocation(), _hittedByCamera, &current) ||
      !hitTest(touch->getPreviousLocation(), _hittedByCamera, &previous))
    return;
  const Vec2 delta(current.x - previous.x, current.y - previous.y);
  scrollChildren(delta.x, delta.y);

  // Trims to five entries before the push, so at most six moves are recorded.
  while (_touchMoveDisplacements.size() >= kMaxRecordedMoves) {
    _touchMoveDisplacements.erase(_touchMoveDisplacements.begin());
    _touchMoveTimeDeltas.erase(_touchMoveTimeDeltas.begin());
  }
  const int64_t now = utils::getTimeInMilliseconds();
  _touchMoveDisplacements.push_back(delta);
  // Seconds since the previous move, or since the press for the first move.
  _touchMoveTimeDeltas.push_back(static_cast<float>(now - _touchMovePreviousTimestamp) / 1000.0f);
  _touchMovePreviousTimestamp = now;
}

void ScrollView::handleReleaseLogic(Touch* /*touch*/) {
  endRecordSlidAction();
  _isPressed = false;
  if (_verticalScrollBar) _verticalScrollBar->onTouchEnded();
  if (_horizontalScrollBar) _horizontalScrollBar->onTouchEnded();
}

void ScrollView::endRecordSlidAction() {
  // An edge gap wins over inertia, and inertia also needs to be enabled.
  if (!startBounceBackIfNeeded() && _inertiaScrollEnabled) startInertiaScroll();
}

// Inertia and bounce.

void ScrollView::startInertiaScroll() {
  float totalTime = 0.0f;
  for (float dt : _touchMoveTimeDeltas) totalTime += dt;
  // No glide after no moves, zero elapsed time, or a drag slower than half a second over the
  // recorded moves.
  if (_touchMoveTimeDeltas.empty() || totalTime == 0.0f || totalTime >= 0.5f) return;
  _isInertiaScrolling = true;
  Vec2 total;
  for (const Vec2& d : _touchMoveDisplacements) total += d;
  if (_direction == Direction::VERTICAL) total.x = 0.0f;
  if (_direction == Direction::HORIZONTAL) total.y = 0.0f;
  // For example, 300 units over 0.2 s gives 1500 per second, clamped below to at most 2500 on each
  // axis.
  _inertiaInitialVelocity = total / totalTime;
  _inertiaInitialVelocity.x = std::clamp(_inertiaInitialVelocity.x, -kMaxInertiaVelocity, kMaxInertiaVelocity);
  _inertiaInitialVelocity.y = std::clamp(_inertiaInitialVelocity.y, -kMaxInertiaVelocity, kMaxInertiaVelocity);
  _inertiaScrollExpectedTime = _inertiaInitialVelocity.length() / kInertiaDeceleration;
  _inertiaScrollElapsedTime = 0.0f;
}

void ScrollView::processInertiaScrolling(float dt) {
  _inertiaScrollElapsedTime += dt;
  // Outside the edges each frame advances the clock by about 65.3 × dt, so an overshooting glide
  // ends almost at once.
  if (isOutOfBoundaryLeftOrRight() || isOutOfBoundaryTopOrBottom())
    _inertiaScrollElapsedTime += dt * kOutOfBoundaryBreakingFactor;
  const float percentage = _inertiaScrollElapsedTime / _inertiaScrollExpectedTime;
  if (percentage >= 1.0f) {
    _isInertiaScrolling = false;
    // A glide that ends past an edge turns into a bounce back.
    startBounceBackIfNeeded();
    return;
  }
  const float eased = tweenfunc::quartEaseOut(percentage);
  // The speed shrinks from the initial velocity toward zero as the eased fraction approaches 1.
  Vec2 displacement = _inertiaInitialVelocity * (1.0f - eased) * dt;
  // With bounce off each step is checked before it is made, so the content never passes an edge.
  if (!_bounceEnabled) {
    const Vec2 out = getHowMuchOutOfBoundary(displacement);
    if (out.x != 0.0f || out.y != 0.0f) {
      // Stops exactly at the edge.
      displacement += out;
      _isInertiaScrolling = false;
    }
  }
  moveChildrenToPosition(getInnerContainerPosition() + displacement);
}

bool ScrollView::startBounceBackIfNeeded() {
  // Returns whether a bounce began, so callers know not to glide.
  if (!_bounceEnabled) return false;
  const Vec2 out = getHowMuchOutOfBoundary();
  if (out.x == 0.0f && out.y == 0.0f) return false;
  _bouncingBack = true;
  _autoScrolling = true;
  // The bounce moves by exactly the overshoot, eased, over kBounceBackDuration.
  _autoScrollTargetDelta = out;
  _autoScrollAttenuate = true;
  _autoScrollStartPosition = getInnerContainerPosition();
  _autoScrollDuration = kBounceBackDuration;
  _autoScrollAccumulatedTime = 0.0f;
  return true;
}

// Timed movements and jumps.

void ScrollView::startAutoScrollChildrenWithDestination(const Vec2& destination, float timeInSec, bool attenuated) {
  _autoScrolling = true;
  // Stored relative to the start, so each step places the container at start + fraction × delta.
  _autoScrollTargetDelta = destination - getInnerContainerPosition();
  _autoScrollAttenuate = attenuated;
  _autoScrollStartPosition = getInnerContainerPosition();
  _autoScrollDuration = timeInSec;
  _autoScrollAccumulatedTime = 0.0f;
}

void ScrollView::processAutoScrolling(float dt) {
  _autoScrollAccumulatedTime += dt;
  // A duration of 0 or less ends on the first step, whatever the frame time.
  float percentage = _autoScrollDuration > 0.0f ? _autoScrollAccumulatedTime / _autoScrollDuration : 1.0f;
  if (percentage >= 1.0f) {
    // The last step lands exactly on the target, whatever the eased values before it.
    moveChildrenToPosition(_autoScrollStartPosition + _autoScrollTargetDelta);
    _autoScrolling = false;
    _bouncingBack = false;
    return;
  }
  if (_autoScrollAttenuate) percentage = tweenfunc::quintEaseOut(percentage);
  // Cumulative from the start, not per frame.
  const Vec2 moveDelta = _autoScrollTargetDelta * percentage;
  moveChildrenToPosition(_autoScrollStartPosition + moveDelta);
  // Bounce events go out only during bounce back, chosen by the sign of the total so far. A bounce
  // of (0, −40) sends BOUNCE_BOTTOM on every step except the last.
  if (!_bouncingBack) return;
  if (moveDelta.x > 0.0f)
    dispatchEvent(EventType::BOUNCE_RIGHT);
  else if (moveDelta.x < 0.0f)
    dispatchEvent(EventType::BOUNCE_LEFT);
  if (moveDelta.y > 0.0f)
    dispatchEvent(EventType::BOUNCE_TOP);
  else if (moveDelta.y < 0.0f)
    dispatchEvent(EventType::BOUNCE_BOTTOM);
}

void ScrollView::jumpToDestination(const Vec2& destination) {
  Vec2 dest = destination;
  // For a 400-high view and a 1000-high container, minY = −600, so a destination y of −800 becomes
  // −600.
  const float minY = _contentSize.height - _innerContainer->getContentSize().height;
  const float minX = _contentSize.width - _innerContainer->getContentSize().width;
  // Only zero or negative destinations on a scrolling axis are clamped; positive values go through
  // unchanged.
  if (dest.y <= 0.0f && _direction != Direction::HORIZONTAL) dest.y = std::max(dest.y, minY);
  if (dest.x <= 0.0f && _direction != Direction::VERTICAL) dest.x = std::max(dest.x, minX);
  moveChildrenToPosition(dest);
}

namespace {

// The order matters: destinationOf tests target ≥ TOP_LEFT, so corners and percents must follow
// the edges.
enum class Target {
  BOTTOM, TOP, LEFT, RIGHT, TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_RIGHT,
  PERCENT_VERTICAL, PERCENT_HORIZONTAL, PERCENT_BOTH
};

// Where a movement ends; false for the corner and both-direction forms unless
// the view scrolls both ways.
bool destinationOf(const ScrollView* view, Target target, const Vec2& percent, Vec2* out) {
  // True for the four corners and PERCENT_BOTH.
  const bool cornerOrBoth = target >= Target::TOP_LEFT && target != Target::PERCENT_VERTICAL &&
                            target != Target::PERCENT_HORIZONTAL;
  if (cornerOrBoth && view->getDirection() != ScrollDirection::BOTH) return false;
  const Size& viewSize = view->getContentSize();
  const Size& inner = view->getInnerContainerSize();
  // Here y = 0 is the bottom end and minY is the top end; x = 0 is the left end and minX is the
  // right end.
  const float minY = viewSize.height - inner.height;
  const float minX = viewSize.width - inner.width;
  const Vec2 current = view->getInnerContainerPosition();
  // 0% is the left end and 100% the right end: a 900-wide container in a 300-wide view at 50%
  // gives −300.
  const float percentX = -percent.x * (inner.width - viewSize.width) / 100.0f;
  // 0% is the top end and 100% the bottom end: with minY −600, 25% gives −600 + 150 = −450.
  const float percentY = minY - minY * percent.y / 100.0f;
  switch (target) {
    case Target::BOTTOM: *out = Vec2(current.x, 0.0f); break;
    case Target::TOP: *out = Vec2(current.x, minY); break;
    case Target::LEFT: *out = Vec2(0.0f, current.y); break;
    case Target::RIGHT: *out = Vec2(minX, current.y); break;
    case Target::TOP_LEFT: *out = Vec2(0.0f, minY); break;
    case Target::TOP_RIGHT: *out = Vec2(minX, minY); break;
    case Target::BOTTOM_LEFT: *out = Vec2(0.0f, 0.0f); break;
    case Target::BOTTOM_RIGHT: *out = Vec2(minX, 0.0f); break;
    case Target::PERCENT_VERTICAL: *out = Vec2(current.x, percentY); break;
    case Target::PERCENT_HORIZONTAL: *out = Vec2(percentX, current.y); break;
    case Target::PERCENT_BOTH: *out = Vec2(percentX, percentY); break;
  }
  return true;
}

}  // namespace

// Defines a timed scrollToName and an instant jumpToName for each target; the corner forms do
// nothing unless the view scrolls both ways.
#define KT_SCROLL_VIEW_MOVES(Name, target)                                                   \
  void ScrollView::scrollTo##Name(float timeInSec, bool attenuated) {                        \
    Vec2 destination;                                                                        \
    if (destinationOf(this, target, Vec2::ZERO, &destination))                               \
      startAutoScrollChildrenWithDestination(destination, timeInSec, attenuated);            \
  }                                                                                          \
  void ScrollView::jumpTo##Name() {                                                          \
    Vec2 destination;                                                                        \
    if (destinationOf(this, target, Vec2::ZERO, &destination)) jumpToDestination(destination); \
  }
KT_SCROLL_VIEW_MOVES(Bottom, Target::BOTTOM)
KT_SCROLL_VIEW_MOVES(Top, Target::TOP)
KT_SCROLL_VIEW_MOVES(Left, Target::LEFT)
KT_SCROLL_VIEW_MOVES(Right, Target::RIGHT)
KT_SCROLL_VIEW_MOVES(TopLeft, Target::TOP_LEFT)
KT_SCROLL_VIEW_MOVES(TopRight, Target::TOP_RIGHT)
KT_SCROLL_VIEW_MOVES(BottomLeft, Target::BOTTOM_LEFT)
KT_SCROLL_VIEW_MOVES(BottomRight, Target::BOTTOM_RIGHT)
#undef KT_SCROLL_VIEW_MOVES

void ScrollView::scrollToPercentVertical(float percent, float timeInSec, bool attenuated) {
  Vec2 destination;
  // The result is not checked because the single-axis percent forms always succeed.
  destinationOf(this, Target::PERCENT_VERTICAL, Vec2(0.0f, percent), &destination);
  startAutoScrollChildrenWithDestination(destination, timeInSec, attenuated);
}
void ScrollView::scrollToPercentHorizontal(float percent, float timeInSec, bool attenuated) {
  Vec2 destination;
  destinationOf(this, Target::PERCENT_HORIZONTAL, Vec2(percent, 0.0f), &destination);
  startAutoScrollChildrenWithDestination(destination, timeInSec, attenuated);
}
void ScrollView::scrollToPercentBothDirection(const Vec2& percent, float timeInSec, bool attenuated) {
  Vec2 destination;
  if (destinationOf(this, Target::PERCENT_BOTH, percent, &destination))
    startAutoScrollChildrenWithDestination(destination, timeInSec, attenuated);
}
void ScrollView::jumpToPercentVertical(float percent) {
  Vec2 destination;
  destinationOf(this, Target::PERCENT_VERTICAL, Vec2(0.0f, percent), &destination);
  jumpToDestination(destination);
}
void ScrollView::jumpToPercentHorizontal(float percent) {
  Vec2 destination;
  destinationOf(this, Target::PERCENT_HORIZONTAL, Vec2(percent, 0.0f), &destination);
  jumpToDestination(destination);
}
void ScrollView::jumpToPercentBothDirection(const Vec2& percent) {
  Vec2 destination;
  if (destinationOf(this, Target::PERCENT_BOTH, percent, &destination)) jumpToDestination(destination);
}

// Touches.

float ScrollView::calculateTouchMoveVelocityInches(const Vec2& from, const Vec2& to) const {
  // Returns the distance in inches: scaled by the GL view into pixels, then divided by DPI. 160
  // pixels at 160 DPI is 1 inch. Gives 0 without a GL view or a positive DPI.
  GLView* glView = Director::getInstance()->getOpenGLView();
  const float dpi = static_cast<float>(Device::getDPI());
  if (!glView || dpi <= 0.0f) return 0.0f;
  const Vec2 d = to - from;
  return Vec2(d.x * glView->getScaleX() / dpi, d.y * glView->getScaleY() / dpi).length();
}

void ScrollView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
  DraggedTouches<ScrollView>::intercept(this, event, sender, touch);
}

// A child's press prepares the view as its own press does, so a later drag can scroll.
void ScrollView::onChildTouchBegan(Touch* touch) { handlePressLogic(touch); }

bool ScrollView::isChildTouchDragged(Widget* sender, const Vec2& location) const {
  // Only movement along a scrolling axis counts; with no direction the distance is 0, so a child
  // is never taken as dragged.
  Vec2 from = sender->getTouchBeganPosition(), to = location;
  if (_direction == Direction::VERTICAL) from.x = to.x;
  if (_direction == Direction::HORIZONTAL) from.y = to.y;
  if (_direction == Direction::NONE) to = from;
  return calculateTouchMoveVelocityInches(from, to) > _childFocusCancelOffsetInInch;
}

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
  const bool pass = Layout::onTouchBegan(touch, event);
  // Press logic runs only when the view itself was hit and not during interception.
  if (!_isInterceptTouch && _hitted) handlePressLogic(touch);
  return pass;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) { DraggedTouches<ScrollView>::moved(this, touch, event); }

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
  // The last argument tells a cancel from a normal end.
  DraggedTouches<ScrollView>::ended(this, touch, event, false);
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
  DraggedTouches<ScrollView>::ended(this, touch, event, true);
}

void ScrollView::dispatchEvent(EventType event) {
  // Held because the callbacks may release the view.
  KeepAlive hold(this);
  if (_eventCallback) _eventCallback(this, event);
  if (Widget::_eventCallback) Widget::_eventCallback(this, static_cast<int>(event));
}

Widget* ScrollView::findNextFocusedWidget(FocusDirection direction, Widget* current) {
  const Type type = getLayoutType();
  // Linear layouts let the container choose the next focus among the content; other layouts use
  // the widget's default.
  if (type == Type::VERTICAL || type == Type::HORIZONTAL) return _innerContainer->findNextFocusedWidget(direction, current);
  return Widget::findNextFocusedWidget(direction, current);
}

// Scroll bars.

void ScrollView::initScrollBar() {
  // A bar is made only for a scrolling axis and only if missing, so repeated calls add none.
  if (_direction != Direction::HORIZONTAL && !_verticalScrollBar) {
    _verticalScrollBar = ScrollViewBar::create(this, Direction::VERTICAL);
    if (_verticalScrollBar) addProtectedChild(_verticalScrollBar, 2);
  }
  if (_direction != Direction::VERTICAL && !_horizontalScrollBar) {
    _horizontalScrollBar = ScrollViewBar::create(this, Direction::HORIZONTAL);
    if (_horizontalScrollBar) addProtectedChild(_horizontalScrollBar, 2);
  }
}

void ScrollView::removeScrollBar() {
  if (_verticalScrollBar) removeProtectedChild(_verticalScrollBar);
  if (_horizontalScrollBar) removeProtectedChild(_horizontalScrollBar);
  // Cleared even when no bar existed, so initScrollBar always builds fresh bars.
  _verticalScrollBar = nullptr;
  _horizontalScrollBar = nullptr;
}

void ScrollView::setScrollBarEnabled(bool enabled) {
  if (_scrollBarEnabled == enabled) return;
  // Old bars are removed before the flag changes, while it still says they exist.
  if (_scrollBarEnabled) removeScrollBar();
  _scrollBarEnabled = enabled;
  if (_scrollBarEnabled) initScrollBar();
}

void ScrollView::setDirection(Direction direction) {
  _direction = direction;
  if (_scrollBarEnabled) {
    // The rebuilt bars are new objects, so width, color and other bar settings made earlier are
    // not kept.
    removeScrollBar();
    initScrollBar();
  }
}

void ScrollView::setScrollBarPositionFromCorner(const Vec2& positionFromCorner) {
  // Each bar is set only for an axis that scrolls.
  if (_direction != Direction::HORIZONTAL) setScrollBarPositionFromCornerForVertical(positionFromCorner);
  if (_direction != Direction::VERTICAL) setScrollBarPositionFromCornerForHorizontal(positionFromCorner);
}

void ScrollView::setScrollBarPositionFromCornerForVertical(const Vec2& positionFromCorner) {
  if (_verticalScrollBar) _verticalScrollBar->setPositionFromCorner(positionFromCorner);
}

void ScrollView::setScrollBarPositionFromCornerForHorizontal(const Vec2& positionFromCorner) {
  if (_horizontalScrollBar) _horizontalScrollBar->setPositionFromCorner(positionFromCorner);
}

Vec2 ScrollView::getScrollBarPositionFromCornerForVertical() const {
  return _verticalScrollBar ? _verticalScrollBar->getPositionFromCorner() : Vec2::ZERO;
}

Vec2 ScrollView::getScrollBarPositionFromCornerForHorizontal() const {
  return _horizontalScrollBar ? _horizontalScrollBar->getPositionFromCorner() : Vec2::ZERO;
}

namespace {

// The bar the getters read: vertical, else horizontal, else none.
ScrollViewBar* settingsBar(ScrollViewBar* vertical, ScrollViewBar* horizontal) {
  return vertical ? vertical : horizontal;
}

}  // namespace

// Applies one call to each bar that exists; the getters instead read a single bar.
#define KT_SCROLL_BAR_FAN_OUT(call)              \
  do {                                           \
    if (_verticalScrollBar) _verticalScrollBar->call;     \
    if (_horizontalScrollBar) _horizontalScrollBar->call; \
  } while (0)

void ScrollView::setScrollBarWidth(float width) { KT_SCROLL_BAR_FAN_OUT(setWidth(width)); }
// Reads the vertical bar when present, else the horizontal one; with no bar it returns a default.
float ScrollView::getScrollBarWidth() const {
  auto* bar = settingsBar(_verticalScrollBar, _horizontalScrollBar);
  return bar ? bar->getWidth() : 0.0f;
}
void ScrollView::setScrollBarColor(const Color3B& color) { KT_SCROLL_BAR_FAN_OUT(setColor(color)); }
const Color3B& ScrollView::getScrollBarColor() const {
  auto* bar = settingsBar(_verticalScrollBar, _horizontalScrollBar);
  return bar ? bar->getColor() : Color3B::WHITE;
}
void ScrollView::setScrollBarOpacity(uint8_t opacity) { KT_SCROLL_BAR_FAN_OUT(setOpacity(opacity)); }
uint8_t ScrollView::getScrollBarOpacity() const {
  auto* bar = settingsBar(_verticalScrollBar, _horizontalScrollBar);
  return bar ? bar->getOpacity() : 255;
}
void ScrollView::setScrollBarAutoHideEnabled(bool enabled) { KT_SCROLL_BAR_FAN_OUT(setAutoHideEnabled(enabled)); }
bool ScrollView::isScrollBarAutoHideEnabled() const {
  auto* bar = settingsBar(_verticalScrollBar, _horizontalScrollBar);
  return bar && bar->isAutoHideEnabled();
}
void ScrollView::setScrollBarAutoHideTime(float time) { KT_SCROLL_BAR_FAN_OUT(setAutoHideTime(time)); }
float ScrollView::getScrollBarAutoHideTime() const {
  auto* bar = settingsBar(_verticalScrollBar, _horizontalScrollBar);
  return bar ? bar->getAutoHideTime() : 0.0f;
}
#undef KT_SCROLL_BAR_FAN_OUT

// Cloning.

Widget* ScrollView::createCloneInstance() { return ScrollView::create(); }

// Adds nothing to Layout's copying.
void ScrollView::copyClonedWidgetChildren(Widget* model) { Layout::copyClonedWidgetChildren(model); }

void ScrollView::copySpecialProperties(Widget* widget) {
  auto* model = dynamic_cast<ScrollView*>(widget);
  if (!model) return;
  Layout::copySpecialProperties(widget);
  // Direction comes first so the bars match it before their settings are copied.
  setDirection(model->_direction);
  // The boundaries are copied after the resize, which does not set them.
  setInnerContainerSize(model->getInnerContainerSize());
  _topBoundary = model->_topBoundary;
  _bottomBoundary = model->_bottomBoundary;
  _leftBoundary = model->_leftBoundary;
  _rightBoundary = model->_rightBoundary;
  _isPressed = model->_isPressed;
  _childFocusCancelOffsetInInch = model->_childFocusCancelOffsetInInch;
  _inertiaScrollEnabled = model->_inertiaScrollEnabled;
  // In-flight state is copied too, so a clone made mid-glide or mid-scroll carries on from there.
  _isInertiaScrolling = model->_isInertiaScrolling;
  _inertiaInitialVelocity = model->_inertiaInitialVelocity;
  _touchMoveDisplacements = model->_touchMoveDisplacements;
  _touchMoveTimeDeltas = model->_touchMoveTimeDeltas;
  _touchMovePreviousTimestamp = model->_touchMovePreviousTimestamp;
  _inertiaScrollExpectedTime = model->_inertiaScrollExpectedTime;
  _inertiaScrollElapsedTime = model->_inertiaScrollElapsedTime;
  _autoScrolling = model->_autoScrolling;
  _autoScrollAttenuate = model->_autoScrollAttenuate;
  _autoScrollStartPosition = model->_autoScrollStartPosition;
  _autoScrollTargetDelta = model->_autoScrollTargetDelta;
  _autoScrollDuration = model->_autoScrollDuration;
  _autoScrollAccumulatedTime = model->_autoScrollAccumulatedTime;
  _bounceEnabled = model->_bounceEnabled;
  _bouncingBack = model->_bouncingBack;
  // The clone shares the model's callbacks.
  _eventCallback = model->_eventCallback;
  Widget::_eventCallback = model->Widget::_eventCallback;
  setScrollBarEnabled(model->isScrollBarEnabled());
  // Bar settings are copied only when bars are on.
  if (!_scrollBarEnabled) return;
  if (_direction != Direction::HORIZONTAL)
    setScrollBarPositionFromCornerForVertical(model->getScrollBarPositionFromCornerForVertical());
  if (_direction != Direction::VERTICAL)
    setScrollBarPositionFromCornerForHorizontal(model->getScrollBarPositionFromCornerForHorizontal());
  setScrollBarWidth(model->getScrollBarWidth());
  setScrollBarColor(model->getScrollBarColor());
  setScrollBarAutoHideEnabled(model->isScrollBarAutoHideEnabled());
  setScrollBarAutoHideTime(model->getScrollBarAutoHideTime());
}

}  // namespace kite::ui
