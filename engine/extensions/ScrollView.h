// A layer that shows a window (the view size) onto a larger container node:
// one finger drags it, two fingers zoom it, a released drag glides on and
// slides back into range. Children are clipped to the window by the scissor.
#pragma once

#include <string>

#include "actions/ActionTween.h"
#include "foundation/Geometry.h"
#include "foundation/Vector.h"
#include "nodes/Layer.h"

namespace kite {
class Touch;
}

namespace kite::extension {

class ScrollView;

// Told of every scroll and zoom of the view.
class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() {}
  virtual void scrollViewDidScroll(ScrollView* /*view*/) {}
  virtual void scrollViewDidZoom(ScrollView* /*view*/) {}
};

class ScrollView : public Layer, public ActionTweenDelegate {
 public:
  enum class Direction { NONE = -1, HORIZONTAL = 0, VERTICAL = 1, BOTH = 2 };

  static ScrollView* create(Size size, Node* container = nullptr);
  static ScrollView* create();

  ScrollView();
  ~ScrollView() override;

  bool init() override;
  bool initWithViewSize(Size size, Node* container = nullptr);

  // Offsets are the container's position; scrolling towards the end of the
  // content makes them negative.
  void setContentOffset(Vec2 offset, bool animated = false);
  Vec2 getContentOffset();
  void setContentOffsetInDuration(Vec2 offset, float dt);

  void setZoomScale(float s);
  void setZoomScale(float s, bool animated);
  float getZoomScale();
  void setZoomScaleInDuration(float s, float dt);

  void setMinScale(float minScale) { _minScale = minScale; }
  void setMaxScale(float maxScale) { _maxScale = maxScale; }

  // The allowed range of the container's position.
  Vec2 minContainerOffset();
  Vec2 maxContainerOffset();
  bool isNodeVisible(Node* node);
  void pause(Ref* sender);
  void resume(Ref* sender);
  using Layer::pause;
  using Layer::resume;

  void setTouchEnabled(bool enabled) override;
  bool isTouchEnabled() const override { return _touchListener != nullptr; }
  bool isDragging() const { return _dragging; }
  bool isTouchMoved() const { return _touchMoved; }
  bool isBounceable() const { return _bounceable; }
  void setBounceable(bool bounceable) { _bounceable = bounceable; }

  Size getViewSize() const { return _viewSize; }
  void setViewSize(Size size);

  Node* getContainer() { return _container; }
  // Null is ignored.
  void setContainer(Node* container);
  // Also lets go of a container the view lies under.
  void cleanup() override;

  Direction getDirection() const { return _direction; }
  virtual void setDirection(Direction direction) { _direction = direction; }

  ScrollViewDelegate* getDelegate() { return _delegate; }
  void setDelegate(ScrollViewDelegate* delegate) { _delegate = delegate; }

  void updateInset();

  bool isClippingToBounds() const { return _clippingToBounds; }
  void setClippingToBounds(bool clipping) { _clippingToBounds = clipping; }

  // The window in world coordinates.
  Rect getViewRect();
  bool hasVisibleParents() const;

  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;
  void onTouchCancelled(Touch* touch, Event* event) override;

  // The view's own size is the view size; these read and write the container's.
  void setContentSize(const Size& size) override;
  const Size& getContentSize() const override;

  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

  using Layer::addChild;
  // Children other than the container go into the container.
  void addChild(Node* child, int zOrder, int tag) override;
  void addChild(Node* child, int zOrder, const std::string& name) override;

  // Each step of an animated zoom, whatever the key.
  void updateTweenAction(float value, const std::string& key) override;

 protected:
  // Clamps the container into the allowed range, along the view's direction.
  void relocateContainer(bool animated);
  void deaccelerateScrolling(float dt);
  void performedAnimatedScroll(float dt);
  void stoppedAnimatedScroll(Node* node);
  void onBeforeDraw();
  void onAfterDraw();
  // Retains the new container and releases the old one.
  void holdContainer(Node* container);
  // False (logged) for the view itself or one of its parents.
  bool canContain(Node* container) const;

  ScrollViewDelegate* _delegate = nullptr;
  Direction _direction = Direction::BOTH;
  bool _dragging = false;
  // Held (retained) for the view's life: a script may take it out of the view.
  Node* _container;
  bool _touchMoved = false;
  Vec2 _maxInset;
  Vec2 _minInset;
  bool _bounceable = true;
  bool _clippingToBounds = true;
  Vec2 _scrollDistance;
  Vec2 _touchPoint;
  float _touchLength = 0.0f;
  // Retained while tracked, so a touch whose end never arrives cannot dangle.
  Vector<Touch*> _touches;
  Size _viewSize;
  float _minScale = 1.0f;
  float _maxScale = 1.0f;
  Rect _parentScissorRect;
  bool _scissorRestored = false;
};

}  // namespace kite::extension
