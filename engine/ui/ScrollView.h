// The scrolling container: a clipping layout showing a window onto a larger
// inner container, dragged by touch, carried on by inertia, bounced back from
// its edges, scrolled over time or jumped; children's touches pass through it.
#pragma once

#include <functional>
#include <vector>

#include "foundation/Macros.h"
#include "ui/Layout.h"
#include "ui/ScrollViewDirection.h"
#include "ui/WidgetRenderers.h"

namespace kite::ui {

class ScrollViewBar;

class ScrollView : public Layout {
 public:
  using Direction = ScrollDirection;
  enum class EventType : int32_t {
    SCROLL_TO_TOP = 0,
    SCROLL_TO_BOTTOM = 1,
    SCROLL_TO_LEFT = 2,
    SCROLL_TO_RIGHT = 3,
    SCROLLING = 4,
    BOUNCE_TOP = 5,
    BOUNCE_BOTTOM = 6,
    BOUNCE_LEFT = 7,
    BOUNCE_RIGHT = 8,
    CONTAINER_MOVED = 9,
  };
  using ScrollViewCallback = std::function<void(Ref*, EventType)>;

  KT_CREATE_FUNC(ScrollView)
  static Ref* createInstance();

  ScrollView();
  ~ScrollView() override;

  std::string getDescription() const override;

  // Children live in the inner container.
  void addChild(Node* child) override;
  void addChild(Node* child, int localZOrder) override;
  void addChild(Node* child, int localZOrder, int tag) override;
  void addChild(Node* child, int localZOrder, const std::string& name) override;
  Node* getChildByTag(int tag) const override;
  Node* getChildByName(const std::string& name) const override;
  Vector<Node*>& getChildren() override;
  const Vector<Node*>& getChildren() const override;
  ssize_t getChildrenCount() const override;
  void removeChild(Node* child, bool cleanup = true) override;
  void removeAllChildren() override;
  void removeAllChildrenWithCleanup(bool cleanup) override;
  void onEnter() override;
  void update(float dt) override;
  bool init() override;

  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;
  void onTouchCancelled(Touch* touch, Event* event) override;
  Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;
  void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;

  void setLayoutType(Type type) override;
  Type getLayoutType() const override;
  // The inner container lays its children out itself.
  void doLayout() override;

  virtual void setDirection(Direction direction);
  Direction getDirection() const { return _direction; }
  virtual void addEventListener(const ScrollViewCallback& callback) { _eventCallback = callback; }

  Layout* getInnerContainer() const { return _innerContainer; }
  // Never smaller than the view; keeps the top edge (and a right edge in view).
  void setInnerContainerSize(const Size& size);
  const Size& getInnerContainerSize() const;
  void setInnerContainerPosition(const Vec2& position);
  const Vec2& getInnerContainerPosition() const;

  void setBounceEnabled(bool enabled) { _bounceEnabled = enabled; }
  bool isBounceEnabled() const { return _bounceEnabled; }
  void setInertiaScrollEnabled(bool enabled) { _inertiaScrollEnabled = enabled; }
  bool isInertiaScrollEnabled() const { return _inertiaScrollEnabled; }

  // Timed movements; the corner and both-direction forms need direction BOTH.
  void scrollToBottom(float timeInSec, bool attenuated);
  void scrollToTop(float timeInSec, bool attenuated);
  void scrollToLeft(float timeInSec, bool attenuated);
  void scrollToRight(float timeInSec, bool attenuated);
  void scrollToTopLeft(float timeInSec, bool attenuated);
  void scrollToTopRight(float timeInSec, bool attenuated);
  void scrollToBottomLeft(float timeInSec, bool attenuated);
  void scrollToBottomRight(float timeInSec, bool attenuated);
  void scrollToPercentVertical(float percent, float timeInSec, bool attenuated);
  void scrollToPercentHorizontal(float percent, float timeInSec, bool attenuated);
  void scrollToPercentBothDirection(const Vec2& percent, float timeInSec, bool attenuated);
  // Immediate moves.
  void jumpToBottom();
  void jumpToTop();
  void jumpToLeft();
  void jumpToRight();
  void jumpToTopLeft();
  void jumpToTopRight();
  void jumpToBottomLeft();
  void jumpToBottomRight();
  void jumpToPercentVertical(float percent);
  void jumpToPercentHorizontal(float percent);
  void jumpToPercentBothDirection(const Vec2& percent);

  // Scroll bars; the getters read the vertical bar, else the horizontal one.
  void setScrollBarEnabled(bool enabled);
  bool isScrollBarEnabled() const { return _scrollBarEnabled; }
  void setScrollBarPositionFromCorner(const Vec2& positionFromCorner);
  void setScrollBarPositionFromCornerForVertical(const Vec2& positionFromCorner);
  void setScrollBarPositionFromCornerForHorizontal(const Vec2& positionFromCorner);
  // (0, 0) without that bar.
  Vec2 getScrollBarPositionFromCornerForVertical() const;
  Vec2 getScrollBarPositionFromCornerForHorizontal() const;
  void setScrollBarWidth(float width);
  float getScrollBarWidth() const;
  void setScrollBarColor(const Color3B& color);
  const Color3B& getScrollBarColor() const;
  void setScrollBarOpacity(uint8_t opacity);
  uint8_t getScrollBarOpacity() const;
  void setScrollBarAutoHideEnabled(bool enabled);
  bool isScrollBarAutoHideEnabled() const;
  void setScrollBarAutoHideTime(float time);
  float getScrollBarAutoHideTime() const;

 protected:
  void onSizeChanged() override;
  void initRenderer() override;
  // The layout that holds the children.
  virtual Layout* createInnerContainer();
  Widget* createCloneInstance() override;
  void copySpecialProperties(Widget* model) override;
  void copyClonedWidgetChildren(Widget* model) override;

  virtual void initScrollBar();
  virtual void removeScrollBar();
  // A drag; false only when a vertical and a horizontal edge were both reached.
  virtual bool scrollChildren(float touchOffsetX, float touchOffsetY);
  virtual void endRecordSlidAction();
  virtual void handlePressLogic(Touch* touch);
  virtual void handleMoveLogic(Touch* touch);
  virtual void handleReleaseLogic(Touch* touch);

  // The correction that would bring the container, moved by addition, back inside.
  Vec2 getHowMuchOutOfBoundary(const Vec2& addition = Vec2::ZERO) const;
  bool isOutOfBoundaryTopOrBottom() const;
  bool isOutOfBoundaryLeftOrRight() const;
  void moveChildrenToPosition(const Vec2& position);
  void startInertiaScroll();
  void processInertiaScrolling(float dt);
  bool startBounceBackIfNeeded();
  void startAutoScrollChildrenWithDestination(const Vec2& destination, float timeInSec, bool attenuated);
  void processAutoScrolling(float dt);
  void jumpToDestination(const Vec2& destination);
  float calculateTouchMoveVelocityInches(const Vec2& from, const Vec2& to) const;
  // A child's touch: its press, and whether it has moved past the cancel offset.
  void onChildTouchBegan(Touch* touch);
  bool isChildTouchDragged(Widget* sender, const Vec2& location) const;
  void dispatchEvent(EventType event);

  // Protected children, held: a script may take them out of the tree.
  HeldRenderer<Layout> _innerContainer;
  Direction _direction = Direction::VERTICAL;
  float _topBoundary = 0.0f;
  float _bottomBoundary = 0.0f;
  float _leftBoundary = 0.0f;
  float _rightBoundary = 0.0f;
  bool _isPressed = false;
  float _childFocusCancelOffsetInInch = 0.04375f;
  bool _inertiaScrollEnabled = true;
  bool _isInertiaScrolling = false;
  Vec2 _inertiaInitialVelocity;
  std::vector<Vec2> _touchMoveDisplacements;
  std::vector<float> _touchMoveTimeDeltas;
  int64_t _touchMovePreviousTimestamp = 0;
  float _inertiaScrollExpectedTime = 0.0f;
  float _inertiaScrollElapsedTime = 0.0f;
  bool _autoScrolling = false;
  bool _autoScrollAttenuate = true;
  Vec2 _autoScrollStartPosition;
  Vec2 _autoScrollTargetDelta;
  float _autoScrollDuration = 0.0f;
  float _autoScrollAccumulatedTime = 0.0f;
  bool _bounceEnabled = false;
  bool _bouncingBack = false;
  bool _scrollBarEnabled = true;
  HeldRenderer<ScrollViewBar> _verticalScrollBar;
  HeldRenderer<ScrollViewBar> _horizontalScrollBar;
  ScrollViewCallback _eventCallback;

  template <class View>
  friend struct DraggedTouches;
};

}  // namespace kite::ui
