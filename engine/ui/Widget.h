// The base of every widget: touch handling through the visiting camera with
// highlight and propagation to the parent widgets, the enabled, bright and
// highlighted states with their look hooks, absolute or percent size and
// position against the parent, layout parameters, flips and cloning.
#pragma once

#include <functional>
#include <memory>
#include <new>
#include <string>

#include "foundation/EventKeyboard.h"
#include "foundation/KeepAlive.h"
#include "foundation/Macros.h"
#include "foundation/Map.h"
#include "nodes/ProtectedNode.h"
#include "ui/FlippedByScale.h"
#include "ui/LayoutParameter.h"

namespace kite {

class Camera;
class Event;
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class GLProgramState;
class Touch;

namespace ui {

class LayoutComponent;

class Widget : public FlippedByScale<ProtectedNode>, public LayoutParameterProtocol {
 public:
  enum class TouchEventType : int32_t { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3 };
  enum class SizeType : int32_t { ABSOLUTE = 0, PERCENT = 1 };
  enum class PositionType : int32_t { ABSOLUTE = 0, PERCENT = 1 };
  enum class BrightStyle : int32_t { NONE = -1, NORMAL = 0, HIGHLIGHT = 1 };
  enum class FocusDirection : int32_t { LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3 };
  enum class TextureResType : int32_t { LOCAL = 0, PLIST = 1 };

  using TouchCallback = std::function<void(Ref*, TouchEventType)>;
  using ClickCallback = std::function<void(Ref*)>;
  using EventCallback = std::function<void(Ref*, int)>;

  KT_CREATE_FUNC(Widget)

  Widget();
  ~Widget() override;

  std::string getDescription() const override;
  bool init() override;
  void onEnter() override;
  void onExit() override;
  // Refits the renderers first.
  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

  void setPosition(const Vec2& position) override;
  // Every way of moving the node (x, y, 3D) goes through the one above.
  void setPosition(float x, float y) override { setPosition(Vec2(x, y)); }
  void setContentSize(const Size& contentSize) override;

  Widget* getWidgetParent();

  // States.
  virtual void setEnabled(bool enabled);
  bool isEnabled() const { return _enabled; }
  void setBright(bool bright);
  bool isBright() const { return _bright; }
  void setBrightStyle(BrightStyle style);
  BrightStyle getBrightStyle() const { return _brightStyle; }
  void setHighlighted(bool highlight);
  bool isHighlighted() const { return _highlight; }
  void updateChildrenDisplayedRGBA();

  // Touch. The listener exists exactly while touch is enabled, and swallows.
  virtual void setTouchEnabled(bool enabled);
  bool isTouchEnabled() const { return _touchEnabled; }
  // Passed to the listener; lost while touch is disabled.
  void setSwallowTouches(bool swallow);
  bool isSwallowTouches() const;
  void setPropagateTouchEvents(bool propagate) { _propagateTouchEvents = propagate; }
  bool isPropagateTouchEvents() const { return _propagateTouchEvents; }
  void addTouchEventListener(const TouchCallback& callback) { _touchEventCallback = callback; }
  void addClickEventListener(const ClickCallback& callback) { _clickEventCallback = callback; }
  virtual void addKTSEventListener(const EventCallback& callback) { _eventCallback = callback; }
  const Vec2& getTouchBeganPosition() const { return _touchBeganPosition; }
  const Vec2& getTouchMovePosition() const { return _touchMovePosition; }
  const Vec2& getTouchEndPosition() const { return _touchEndPosition; }

  // Whether the screen point hits (0, 0, content size) seen through the camera.
  virtual bool hitTest(const Vec2& point, const Camera* camera, Vec3* intersection) const;
  // Whether the point lies inside every clipping layout above this widget.
  bool isClippingParentContainsPoint(const Vec2& point);
  bool isAffectByClipping() const { return _affectByClipping; }
  void propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch);
  virtual bool onTouchBegan(Touch* touch, Event* event);
  virtual void onTouchMoved(Touch* touch, Event* event);
  virtual void onTouchEnded(Touch* touch, Event* event);
  virtual void onTouchCancelled(Touch* touch, Event* event);
  virtual void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch);

  // Size and position.
  virtual void setSize(const Size& size) { setContentSize(size); }
  virtual void setSizePercent(const Vec2& percent);
  const Vec2& getSizePercent();
  void setSizeType(SizeType type);
  SizeType getSizeType() const { return _sizeType; }
  const Size& getCustomSize() const { return _customSize; }
  virtual const Size& getLayoutSize() { return _contentSize; }
  virtual void ignoreContentAdaptWithSize(bool ignore);
  bool isIgnoreContentAdaptWithSize() const { return _ignoreSize; }
  void updateContentSizeWithTextureSize(const Size& size);
  void setPositionPercent(const Vec2& percent);
  const Vec2& getPositionPercent();
  void setPositionType(PositionType type);
  PositionType getPositionType() const { return _positionType; }
  // With the plain parent's content size; nothing without a parent.
  void updateSizeAndPosition();
  void updateSizeAndPosition(const Size& parentSize);
  float getLeftBoundary() const;
  float getBottomBoundary() const;
  float getRightBoundary() const;
  float getTopBoundary() const;
  Vec2 getWorldPosition() const;
  void setUnifySizeEnabled(bool enable) { _unifySize = enable; }
  bool isUnifySizeEnabled() const { return _unifySize; }
  void setLayoutComponentEnabled(bool enable) { _usingLayoutComponent = enable; }
  bool isLayoutComponentEnabled() const { return _usingLayoutComponent; }

  // Layout parameters: one per type, the last set type is current.
  void setLayoutParameter(LayoutParameter* parameter);
  LayoutParameter* getLayoutParameter() const override;

  virtual Node* getVirtualRenderer() { return this; }
  virtual Size getVirtualRendererSize() const { return _contentSize; }

  // A new widget of this class with this one's properties and widget children.
  Widget* clone();

  void setActionTag(int tag) { _actionTag = tag; }
  int getActionTag() const { return _actionTag; }
  void setCallbackType(const std::string& type) { _callbackType = type; }
  const std::string& getCallbackType() const { return _callbackType; }
  void setCallbackName(const std::string& name) { _callbackName = name; }
  const std::string& getCallbackName() const { return _callbackName; }

  // Focus. At most one widget holds it; every change calls both widgets'
  // focus-changed callbacks (the gaining one first) and dispatches an EventFocus.
  class FocusNavigationController;
  // (losing, gaining); init sets it to onFocusChange.
  std::function<void(Widget*, Widget*)> onFocusChanged;
  // Decides a move alone when it answers a widget.
  std::function<Widget*(FocusDirection)> onNextFocusedWidget;
  // True also makes this the focused widget (and the controller's current one).
  void setFocused(bool focus);
  bool isFocused() const { return _focused; }
  void setFocusEnabled(bool enable) { _focusEnabled = enable; }
  bool isFocusEnabled() const { return _focusEnabled; }
  static Widget* getCurrentFocusedWidget() { return _focusedWidget; }
  void requestFocus();
  void dispatchFocusEvent(Widget* widgetLoseFocus, Widget* widgetGetFocus);
  // The widget holding the focus after a move in the direction from current.
  virtual Widget* findNextFocusedWidget(FocusDirection direction, Widget* current);
  // D-pad key releases move the focus while enabled.
  static void enableDpadNavigation(bool enable);

  GLProgramState* getNormalGLProgramState() const;
  GLProgramState* getGrayGLProgramState() const;

 protected:
  // The default focus-changed callback: losing unfocused, gaining focused.
  void onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus);
  virtual void onSizeChanged();
  virtual void initRenderer() {}
  virtual void onPressStateChangedToNormal() {}
  virtual void onPressStateChangedToPressed() {}
  virtual void onPressStateChangedToDisabled() {}
  void pushDownEvent();
  void moveEvent();
  virtual void releaseUpEvent();
  virtual void cancelUpEvent();
  virtual void adaptRenderers() {}
  virtual Widget* createCloneInstance();
  virtual void copySpecialProperties(Widget* /*model*/) {}
  virtual void copyClonedWidgetChildren(Widget* model);
  void copyProperties(Widget* model);
  // Whether this widget clips what its children show, and so their touches;
  // the clipping layouts answer true.
  virtual bool isClippingTouches() const { return false; }

  LayoutComponent* getOrCreateLayoutComponent();

  bool _usingLayoutComponent = false;
  bool _unifySize = false;
  bool _enabled = true;
  bool _bright = true;
  // The renderers are made once, by the first init.
  bool _renderersMade = false;
  bool _touchEnabled = false;
  bool _highlight = false;
  bool _affectByClipping = false;
  bool _ignoreSize = false;
  bool _propagateTouchEvents = true;
  BrightStyle _brightStyle = BrightStyle::NONE;
  SizeType _sizeType = SizeType::ABSOLUTE;
  PositionType _positionType = PositionType::ABSOLUTE;
  int _actionTag = 0;
  Size _customSize;
  Vec2 _sizePercent;
  Vec2 _positionPercent;
  bool _hitted = false;
  // Not owned: a handler may remove the camera, which then hits nothing.
  WeakRef<Camera> _hittedByCamera;
  EventListenerTouchOneByOne* _touchListener = nullptr;
  Vec2 _touchBeganPosition;
  Vec2 _touchMovePosition;
  Vec2 _touchEndPosition;
  Map<int, LayoutParameter*> _layoutParameterDictionary;
  LayoutParameter::Type _layoutParameterType = LayoutParameter::Type::NONE;
  bool _focused = false;
  bool _focusEnabled = true;
  TouchCallback _touchEventCallback;
  ClickCallback _clickEventCallback;
  EventCallback _eventCallback;
  std::string _callbackType;
  std::string _callbackName;

  static Widget* _focusedWidget;  // not owned
  static FocusNavigationController* _focusNavigationController;
  // Deletes the navigation controller; inside its own key step it is turned
  // off, and the step deletes it when it ends.
  static void dropFocusNavigationController();

 private:
  // The widget parent, else the plain parent; null without either.
  Node* sizingParent();
};

// Turns d-pad key releases into focus moves from its current widget.
class Widget::FocusNavigationController {
 public:
  FocusNavigationController() = default;
  ~FocusNavigationController();
  FocusNavigationController(const FocusNavigationController&) = delete;
  FocusNavigationController& operator=(const FocusNavigationController&) = delete;

  void enableFocusNavigation(bool flag);
  void setCurrentWidget(Widget* widget) { _currentWidget = widget; }
  Widget* getCurrentWidget() const { return _currentWidget; }

 private:
  friend class Widget;
  void onKeypadKeyPressed(EventKeyboard::KeyCode keyCode, Event* event);
  void addKeyboardEventListener();
  void removeKeyboardEventListener();

  EventListenerKeyboard* _keyboardListener = nullptr;
  WeakRef<Widget> _currentWidget;  // not owned
  bool _enableFocusNavigation = false;
  // Set during a key step: every widget a focus move reaches is held in it
  // until the step ends, as a focus listener may remove it.
  KeepAlive* _moveHold = nullptr;
  bool _dropped = false;  // dropped during its key step, which deletes it
  const int _keyboardEventPriority = 1;
};

}  // namespace ui
}  // namespace kite
