// A clipping row (or column) of full-size pages shown one at a time: a drag
// moves them with the finger, never past the end pages, and a release turns
// to the neighbouring page or back to the current one over 0.2 s.
#pragma once

#include <functional>

#include "foundation/Macros.h"
#include "foundation/Vector.h"
#include "ui/Layout.h"

namespace kite::ui {

class PageView : public Layout {
 public:
  enum class Direction : int32_t { HORIZONTAL = 0, VERTICAL = 1 };
  enum class EventType : int32_t { TURNING = 0 };
  using PageViewCallback = std::function<void(Ref*, EventType)>;

  KT_CREATE_FUNC(PageView)
  static Ref* createInstance();

  PageView();
  ~PageView() override;

  std::string getDescription() const override;
  void onEnter() override;
  void update(float dt) override;
  bool init() override;

  // Pages; each is sized to the view and placed at the next layout.
  void addPage(Layout* page);
  // Below the count inserts without shifting the current index; above it appends.
  void insertPage(Layout* page, ssize_t index);
  void removePage(Layout* page);
  void removePageAtIndex(ssize_t index);
  void removeAllPages();
  Vector<Layout*>& getPages() { return _pages; }
  // Null outside 0 ... count - 1.
  Layout* getPage(ssize_t index) const;
  // Past the last page, forceCreate makes a new page for the widget.
  void addWidgetToPage(Widget* widget, ssize_t pageIndex, bool forceCreate);

  ssize_t getCurPageIndex() const { return _curPageIdx; }
  // The pages jump there at the next layout.
  void setCurPageIndex(ssize_t index);
  // A 0.2 s constant-speed movement ending in the page-turning event.
  void scrollToPage(ssize_t index);

  // The pages follow at the next layout; the drag limits at once.
  void setDirection(Direction direction);
  Direction getDirection() const { return _direction; }
  void setCustomScrollThreshold(float threshold);
  float getCustomScrollThreshold() const { return _customScrollThreshold; }
  void setUsingCustomScrollThreshold(bool flag) { _usingCustomScrollThreshold = flag; }
  bool isUsingCustomScrollThreshold() const { return _usingCustomScrollThreshold; }
  void addEventListener(const PageViewCallback& callback) { _pageViewEventListener = callback; }

  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;
  void onTouchCancelled(Touch* touch, Event* event) override;
  void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;

  // Pages are placed by the view itself: the type stays absolute.
  void setLayoutType(Type type) override;
  Type getLayoutType() const override;
  // Snaps every page to its place and stops a movement, without an event.
  void doLayout() override;

 protected:
  // The direction of the last drag step; also the sign of a movement's steps.
  enum class TouchDirection : int32_t { LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3 };

  void onSizeChanged() override;
  Widget* createCloneInstance() override;
  void copySpecialProperties(Widget* model) override;
  void copyClonedWidgetChildren(Widget* model) override;

  // True when the pages moved freely; false when an end page was held at the edge.
  virtual bool scrollPages(const Vec2& delta);
  virtual void handleMoveLogic(Touch* touch);
  virtual void handleReleaseLogic(Touch* touch);

  // The far edge along the paging axis: the view's width or height.
  void refreshBoundary();
  // One drag step: its sign along the axis becomes the touch move direction.
  void dragStep(const Vec2& delta);
  void movePages(const Vec2& offset);
  // A child's touch: nothing at its press; dragged past 5 points along the axis.
  void onChildTouchBegan(Touch* /*touch*/) {}
  bool isChildTouchDragged(Widget* sender, const Vec2& location) const;
  void autoScroll(float dt);
  void pageTurningEvent();

  bool _isAutoScrolling = false;
  float _autoScrollDistance = 0.0f;
  float _autoScrollSpeed = 0.0f;
  TouchDirection _autoScrollDirection = TouchDirection::LEFT;
  Direction _direction = Direction::HORIZONTAL;
  ssize_t _curPageIdx = -1;
  Vector<Layout*> _pages;
  TouchDirection _touchMoveDirection = TouchDirection::LEFT;
  Widget* _leftBoundaryChild = nullptr;   // not owned: the first page
  Widget* _rightBoundaryChild = nullptr;  // not owned: the last page
  float _leftBoundary = 0.0f;
  float _rightBoundary = 0.0f;
  float _customScrollThreshold = 0.0f;
  bool _usingCustomScrollThreshold = false;
  float _childFocusCancelOffset = 5.0f;
  PageViewCallback _pageViewEventListener;

  template <class View>
  friend struct DraggedTouches;
};

}  // namespace kite::ui
