/*
 * Implements a paged view. Pages are Layout children listed in _pages; doLayout places them side
 * by side relative to the current index and sizes each one to the view. Drags pass through
 * DraggedTouches into handleMoveLogic and dragStep, which move all pages through scrollPages.
 * scrollPages holds the end pages at the view's edges. On release, the current page's offset is
 * compared with a threshold and scrollToPage starts a movement. update advances that movement
 * frame by frame through autoScroll, and the turning event fires when it ends. Page changes set
 * _doLayoutDirty, and the next layout snaps every page into place.
 */
#include "ui/PageView.h"

#include <cmath>

#include "foundation/ObjectFactory.h"
#include "foundation/Touch.h"
#include "ui/DraggedTouches.h"
#include "ui/WidgetRenderers.h"

namespace kite::ui {

namespace {

// Registers "PageView" with the object factory, so createInstance can build the view by name.
const ObjectFactory::TInfo s_pageViewType("PageView", &PageView::createInstance);

// Every turn takes this long, at constant speed.
constexpr float kPageTurnDuration = 0.2f;

}  // namespace

Ref* PageView::createInstance() { return PageView::create(); }

// Touch is enabled at construction, so drags reach the view without further setup.
PageView::PageView() { setTouchEnabled(true); }

PageView::~PageView() = default;

std::string PageView::getDescription() const { return "PageView"; }

bool PageView::init() {
  if (!Layout::init()) return false;
  // Clipping hides the neighbouring pages, which lie outside the view's bounds.
  setClippingEnabled(true);
  return true;
}

void PageView::onEnter() {
  Layout::onEnter();
  // Updates are scheduled on entry, so a started movement advances every frame.
  scheduleUpdate();
}

// Each step holds the view: its listeners may remove it.
void PageView::update(float dt) {
  KeepAlive hold(this);
  if (_isAutoScrolling) autoScroll(dt);
}

// Pages.

// Pages the node tree refuses (null, parented, already pages) are not listed.
void PageView::addPage(Layout* page) {
  // Duplicates are refused before adoption; the first page listed becomes the current page.
  if (!page || _pages.contains(page)) return;
  // adopts runs Layout::addChild (not the view's own overrides) and reports whether the page
  // became a child.
  if (!adopts(this, page, [&] { Layout::addChild(page); })) return;
  _pages.pushBack(page);
  if (_curPageIdx == -1) _curPageIdx = 0;
  _doLayoutDirty = true;
}

void PageView::insertPage(Layout* page, ssize_t index) {
  if (index < 0 || !page || _pages.contains(page)) return;
  // With 3 pages, index 1 inserts between pages 0 and 1, while index 3 or 7 appends. The current
  // index keeps its number, so an insert at or before it shows another page after the next layout.
  if (index < _pages.size()) {
    if (!adopts(this, page, [&] { Layout::addChild(page); })) return;
    _pages.insert(index, page);
    if (_curPageIdx == -1) _curPageIdx = 0;
  } else {
    addPage(page);
  }
  _doLayoutDirty = true;
}

void PageView::removePage(Layout* page) {
  if (!page) return;
  // The hold keeps the page alive from removeChild until it is erased from _pages.
  KeepAlive hold(page);
  removeChild(page, true);
  _pages.eraseObject(page);
  // With 3 pages and the current index 2, any removal makes it 1; removing the only page makes it
  // -1.
  if (_curPageIdx >= _pages.size()) _curPageIdx = _pages.size() - 1;
  // The end pages may be gone before the next layout names new ones.
  _leftBoundaryChild = _pages.empty() ? nullptr : _pages.front();
  _rightBoundaryChild = _pages.empty() ? nullptr : _pages.back();
  _doLayoutDirty = true;
}

void PageView::removePageAtIndex(ssize_t index) {
  if (Layout* page = getPage(index)) removePage(page);
}

void PageView::removeAllPages() {
  for (auto* page : _pages) removeChild(page, true);
  _pages.clear();
  _curPageIdx = -1;
  _leftBoundaryChild = nullptr;
  _rightBoundaryChild = nullptr;
}

Layout* PageView::getPage(ssize_t index) const {
  if (index < 0 || index >= _pages.size()) return nullptr;
  return _pages.at(index);
}

void PageView::addWidgetToPage(Widget* widget, ssize_t pageIndex, bool forceCreate) {
  // A null widget or a negative index is ignored, and so is an index past the end without
  // forceCreate. With 2 pages, index 5 with forceCreate appends the new page as index 2.
  if (!widget || pageIndex < 0) return;
  if (pageIndex < _pages.size()) {
    _pages.at(pageIndex)->addChild(widget);
    return;
  }
  if (!forceCreate) return;
  Layout* page = Layout::create();
  if (!page) return;
  page->setContentSize(_contentSize);
  page->addChild(widget);
  addPage(page);
}

void PageView::setCurPageIndex(ssize_t index) {
  // An out-of-range index is ignored; no movement starts, and the jump happens at the next layout.
  if (index < 0 || index >= _pages.size()) return;
  _curPageIdx = index;
  _doLayoutDirty = true;
}

void PageView::setDirection(Direction direction) {
  _direction = direction;
  refreshBoundary();
}

void PageView::refreshBoundary() {
  // Only the far limit depends on the direction; _leftBoundary stays 0.
  _rightBoundary = _direction == Direction::HORIZONTAL ? _contentSize.width : _contentSize.height;
}

void PageView::setCustomScrollThreshold(float threshold) {
  _customScrollThreshold = threshold;
  // Setting a threshold also turns its use on.
  _usingCustomScrollThreshold = true;
}

// Layout.

void PageView::setLayoutType(Type /*type*/) {}

Layout::Type PageView::getLayoutType() const { return Type::ABSOLUTE; }

void PageView::doLayout() {
  if (!_doLayoutDirty) return;
  const ssize_t count = _pages.size();
  // The current index is clamped into range before the pages are placed.
  if (count == 0)
    _curPageIdx = -1;
  else if (_curPageIdx >= count)
    _curPageIdx = count - 1;
  // Any running movement stops here, without a turning event.
  _isAutoScrolling = false;
  const float width = _contentSize.width;
  const float height = _contentSize.height;
  for (ssize_t i = 0; i < count; ++i) {
    // Horizontal, width 300, current index 1: page 0 goes to x -300, page 1 to 0 and page 2 to
    // 300. Vertically, the later pages go below, at negative y.
    const float offset = static_cast<float>(i - _curPageIdx);
    Layout* page = _pages.at(i);
    page->setPosition(_direction == Direction::HORIZONTAL ? Vec2(width * offset, 0.0f)
                                                          : Vec2(0.0f, -height * offset));
    page->setContentSize(_contentSize);
  }
  _leftBoundaryChild = count > 0 ? _pages.front() : nullptr;
  _rightBoundaryChild = count > 0 ? _pages.back() : nullptr;
  _doLayoutDirty = false;
}

void PageView::onSizeChanged() {
  Layout::onSizeChanged();
  refreshBoundary();
  _doLayoutDirty = true;
}

// Movements.

void PageView::movePages(const Vec2& offset) {
  for (auto* page : _pages) page->setPosition(page->getPosition() + offset);
}

bool PageView::scrollPages(const Vec2& delta) {
  // Without pages or known end pages, nothing moves.
  if (_pages.empty() || !_leftBoundaryChild || !_rightBoundaryChild) return false;
  switch (_touchMoveDirection) {
    case TouchDirection::LEFT: {
      const float lastRight = _rightBoundaryChild->getRightBoundary();
      // Width 300, last page's right edge at 350, delta -80: since 300 >= 270, the pages move only
      // -50, and the last edge stops at 300.
      if (_rightBoundary >= lastRight + delta.x) {
        movePages(Vec2(_rightBoundary - lastRight, 0.0f));
        return false;
      }
      break;
    }
    case TouchDirection::RIGHT: {
      const float firstLeft = _leftBoundaryChild->getLeftBoundary();
      // Mirrors LEFT: the first page's left edge is held at 0.
      if (_leftBoundary <= firstLeft + delta.x) {
        movePages(Vec2(_leftBoundary - firstLeft, 0.0f));
        return false;
      }
      break;
    }
    case TouchDirection::UP: {
      const float lastBottom = _rightBoundaryChild->getBottomBoundary();
      // Moving up, the last page's bottom edge is held at 0.
      if (_leftBoundary <= lastBottom + delta.y) {
        movePages(Vec2(0.0f, _leftBoundary - lastBottom));
        return false;
      }
      break;
    }
    case TouchDirection::DOWN: {
      const float firstTop = _leftBoundaryChild->getTopBoundary();
      // Moving down, the first page's top edge is held at the view's height.
      if (_rightBoundary >= firstTop + delta.y) {
        movePages(Vec2(0.0f, _rightBoundary - firstTop));
        return false;
      }
      break;
    }
  }
  movePages(delta);
  return true;
}

void PageView::scrollToPage(ssize_t index) {
  if (index < 0 || index >= _pages.size()) return;
  _curPageIdx = index;
  // The distance is the negative of the target's position, which brings that page to the origin. A
  // page at x 300 gives a distance of -300, direction LEFT and a speed of 300 / 0.2 = 1500 per
  // second.
  const Vec2& target = _pages.at(index)->getPosition();
  if (_direction == Direction::HORIZONTAL) {
    _autoScrollDistance = -target.x;
    _autoScrollDirection = target.x < 0.0f ? TouchDirection::RIGHT : TouchDirection::LEFT;
  } else {
    _autoScrollDistance = -target.y;
    _autoScrollDirection = target.y < 0.0f ? TouchDirection::DOWN : TouchDirection::UP;
  }
  _autoScrollSpeed = std::fabs(_autoScrollDistance) / kPageTurnDuration;
  _isAutoScrolling = true;
}

void PageView::autoScroll(float dt) {
  float step = _autoScrollSpeed * dt;
  if (_autoScrollDirection == TouchDirection::LEFT || _autoScrollDirection == TouchDirection::UP) {
    // LEFT and UP count a negative distance up towards 0: -300 at a speed of 1500 with dt 0.016
    // steps -24 and leaves -276. The final step moves exactly the remainder.
    if (_autoScrollDistance + step >= 0.0f) {
      step = _autoScrollDistance;
      _autoScrollDistance = 0.0f;
      _isAutoScrolling = false;
    } else {
      _autoScrollDistance += step;
      step = -step;
    }
  } else {
    if (_autoScrollDistance - step <= 0.0f) {
      // RIGHT and DOWN count a positive distance down to 0 in the same way.
      step = _autoScrollDistance;
      _autoScrollDistance = 0.0f;
      _isAutoScrolling = false;
    } else {
      _autoScrollDistance -= step;
    }
  }
  scrollPages(_direction == Direction::HORIZONTAL ? Vec2(step, 0.0f) : Vec2(0.0f, step));
  // The turning event fires once, after the final step.
  if (!_isAutoScrolling) pageTurningEvent();
}

void PageView::pageTurningEvent() {
  // Both listener forms receive TURNING; the hold covers listeners that remove the view.
  KeepAlive hold(this);
  if (_pageViewEventListener) _pageViewEventListener(this, EventType::TURNING);
  if (_eventCallback) _eventCallback(this, static_cast<int>(EventType::TURNING));
}

// Touches.

void PageView::handleMoveLogic(Touch* touch) { dragStep(touch->getLocation() - touch->getPreviousLocation()); }

void PageView::dragStep(const Vec2& delta) {
  if (_direction == Direction::HORIZONTAL) {
    // A zero delta along the axis keeps the previous direction.
    if (delta.x < 0.0f)
      _touchMoveDirection = TouchDirection::LEFT;
    else if (delta.x > 0.0f)
      _touchMoveDirection = TouchDirection::RIGHT;
    scrollPages(Vec2(delta.x, 0.0f));
  } else {
    if (delta.y > 0.0f)
      _touchMoveDirection = TouchDirection::UP;
    else if (delta.y < 0.0f)
      _touchMoveDirection = TouchDirection::DOWN;
    scrollPages(Vec2(0.0f, delta.y));
  }
}

void PageView::handleReleaseLogic(Touch* /*touch*/) {
  if (_pages.empty() || _curPageIdx < 0) return;
  const Vec2 position = _pages.at(_curPageIdx)->getPosition();
  const ssize_t count = _pages.size();
  const bool horizontal = _direction == Direction::HORIZONTAL;
  if (!_usingCustomScrollThreshold)
    _customScrollThreshold = (horizontal ? _contentSize.width : _contentSize.height) / 2.0f;
  const float threshold = _customScrollThreshold;
  // Horizontal: dragged left turns to the next page; vertical: dragged up does.
  const float location = horizontal ? position.x : position.y;
  const float towardsNext = horizontal ? -location : location;
  const Vec2 back = horizontal ? Vec2(location, 0.0f) : Vec2(0.0f, location);
  // Width 300 gives a threshold of 150; with the current page at x -160, towardsNext is 160 and
  // the view turns to the next page. At either end, no turn starts.
  if (towardsNext >= threshold) {
    if (_curPageIdx >= count - 1)
      scrollPages(back);
    else
      scrollToPage(_curPageIdx + 1);
  } else if (towardsNext <= -threshold) {
    if (_curPageIdx <= 0)
      scrollPages(back);
    else
      scrollToPage(_curPageIdx - 1);
  } else {
    // Inside the threshold, the current page slides back with the same 0.2 s movement, which also
    // ends in the turning event.
    scrollToPage(_curPageIdx);
  }
}

bool PageView::onTouchBegan(Touch* touch, Event* event) { return Layout::onTouchBegan(touch, event); }

void PageView::onTouchMoved(Touch* touch, Event* event) { DraggedTouches<PageView>::moved(this, touch, event); }

void PageView::onTouchEnded(Touch* touch, Event* event) { DraggedTouches<PageView>::ended(this, touch, event, false); }

void PageView::onTouchCancelled(Touch* touch, Event* event) {
  DraggedTouches<PageView>::ended(this, touch, event, true);
}

void PageView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
  DraggedTouches<PageView>::intercept(this, event, sender, touch);
}

bool PageView::isChildTouchDragged(Widget* sender, const Vec2& location) const {
  const Vec2& began = sender->getTouchBeganPosition();
  // The distance is measured along the paging axis from the child's press. A press at x 100 that
  // moves to 106 gives 6, which is more than 5, so the touch counts as dragged.
  const float distance =
      _direction == Direction::VERTICAL ? std::fabs(began.y - location.y) : std::fabs(began.x - location.x);
  return distance > _childFocusCancelOffset;
}

// Cloning.

Widget* PageView::createCloneInstance() { return PageView::create(); }

void PageView::copyClonedWidgetChildren(Widget* model) {
  auto* source = dynamic_cast<PageView*>(model);
  if (!source) {
    Layout::copyClonedWidgetChildren(model);
    return;
  }
  // Clones of the source's pages are added through addPage; a clone that is not a Layout is
  // skipped.
  for (auto* page : source->_pages)
    if (auto* copy = dynamic_cast<Layout*>(page->clone())) addPage(copy);
}

void PageView::copySpecialProperties(Widget* widget) {
  auto* source = dynamic_cast<PageView*>(widget);
  // A model that is not a PageView copies nothing, not even the base properties.
  if (!source) return;
  Layout::copySpecialProperties(widget);
  _pageViewEventListener = source->_pageViewEventListener;
  _eventCallback = source->_eventCallback;
  _usingCustomScrollThreshold = source->_usingCustomScrollThreshold;
  _customScrollThreshold = source->_customScrollThreshold;
  // The direction goes through setDirection, so the drag limit is refreshed for it.
  setDirection(source->_direction);
}

}  // namespace kite::ui
