/*
 * Base UI node. Its bright and highlight state drives the press-state hooks. Touches come through
 * a one-by-one listener that hit-tests the widget and its clipping ancestors, can pass each phase
 * up to widget parents, and ends in the user's touch and click callbacks. Size and position are
 * either absolute or a percent of the parent's content size; while running the other form is kept
 * in step, unless a LayoutComponent handles layout. Cloning makes the subclass instance, copies
 * the common properties, the subclass properties and the layout parameters, then clones the widget
 * children.
 */
#include "ui/Widget.h"

#include "app/Director.h"
#include "foundation/EventDispatcher.h"
#include "foundation/EventListenerTouch.h"
#include "foundation/Touch.h"
#include "nodes/Camera.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "ui/LayoutComponent.h"
#include "ui/WidgetRenderers.h"

namespace kite::ui {

namespace {

// a / b, or 0 when b is not positive.
float fraction(float a, float b) { return b > 0.0f ? a / b : 0.0f; }

}  // namespace

Widget::Widget() = default;

// Turning touch off here removes and releases the listener before the node is gone. A focused
// widget also clears the focus controller's handle.
Widget::~Widget() {
  expireWeakHandle();
  setTouchEnabled(false);
  // The navigation controller's current widget is a weak handle.
  if (this == _focusedWidget) {
    dropFocusNavigationController();
    _focusedWidget = nullptr;
  }
  _layoutParameterDictionary.clear();
}

std::string Widget::getDescription() const { return "Widget"; }

// _renderersMade keeps initRenderer to one run even if init is called again. The centre anchor and
// renderer-sized content are the defaults that subclasses start from.
bool Widget::init() {
  if (!ProtectedNode::init()) return false;
  if (!_renderersMade) {
    _renderersMade = true;
    initRenderer();
  }
  _bright = true;
  _brightStyle = BrightStyle::NORMAL;
  onPressStateChangedToNormal();
  onFocusChanged = [this](Widget* losing, Widget* gaining) { onFocusChange(losing, gaining); };
  onNextFocusedWidget = nullptr;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  ignoreContentAdaptWithSize(true);
  return true;
}

void Widget::onEnter() {
  // Size and position are recomputed from the parent before entering. With a layout component,
  // that component places the widget instead.
  if (!_usingLayoutComponent) updateSizeAndPosition();
  ProtectedNode::onEnter();
}

void Widget::onExit() {
  unscheduleUpdate();
  ProtectedNode::onExit();
}

void Widget::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  // An invisible widget skips adaptRenderers and its whole subtree.
  if (!_visible) return;
  adaptRenderers();
  ProtectedNode::visit(renderer, parentTransform, parentFlags);
}

Widget* Widget::getWidgetParent() { return dynamic_cast<Widget*>(_parent); }

// Returns the parent node whether or not it is a widget; null only without a parent.
Node* Widget::sizingParent() {
  if (Widget* parent = getWidgetParent()) return parent;
  return _parent;
}

LayoutComponent* Widget::getOrCreateLayoutComponent() {
  return LayoutComponent::bindLayoutComponent(this);
}

// ------------------------------------------------------------------ states

void Widget::setEnabled(bool enabled) {
  _enabled = enabled;
  setBright(enabled);
}

// The style is first set to NONE so setBrightStyle(NORMAL) does not return early on an equal
// style, and the normal hook runs again.
void Widget::setBright(bool bright) {
  _bright = bright;
  if (_bright) {
    _brightStyle = BrightStyle::NONE;
    setBrightStyle(BrightStyle::NORMAL);
  } else {
    onPressStateChangedToDisabled();
  }
}

// Setting the current style again does nothing. Styles other than NORMAL and HIGHLIGHT run no
// hook.
void Widget::setBrightStyle(BrightStyle style) {
  if (_brightStyle == style) return;
  _brightStyle = style;
  switch (_brightStyle) {
    case BrightStyle::NORMAL:
      onPressStateChangedToNormal();
      break;
    case BrightStyle::HIGHLIGHT:
      onPressStateChangedToPressed();
      break;
    default:
      break;
  }
}

void Widget::setHighlighted(bool highlight) {
  _highlight = highlight;
  // A widget that is not bright keeps the disabled look whatever the highlight.
  if (_bright) {
    setBrightStyle(highlight ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL);
  } else {
    onPressStateChangedToDisabled();
  }
}

void Widget::updateChildrenDisplayedRGBA() {
  setColor(getColor());
  setOpacity(getOpacity());
}

// ------------------------------------------------------------------- touch

void Widget::setTouchEnabled(bool enabled) {
  // Repeating the current setting does nothing. If the listener cannot be made, the flag falls
  // back to false. The retain here is balanced by the release when touch is turned off. Swallowing
  // is on by default.
  if (enabled == _touchEnabled) return;
  _touchEnabled = enabled;
  if (_touchEnabled) {
    _touchListener = EventListenerTouchOneByOne::create();
    if (!_touchListener) {
      _touchEnabled = false;
      return;
    }
    _touchListener->retain();
    _touchListener->setSwallowTouches(true);
    // Each phase holds the widget: its callbacks may remove it.
    auto held = [this](auto phase) {
      return [this, phase](Touch* t, Event* e) {
        KeepAlive hold(this);
        return (this->*phase)(t, e);
      };
    };
    _touchListener->onTouchBegan = held(&Widget::onTouchBegan);
    _touchListener->onTouchMoved = held(&Widget::onTouchMoved);
    _touchListener->onTouchEnded = held(&Widget::onTouchEnded);
    _touchListener->onTouchCancelled = held(&Widget::onTouchCancelled);
    // Scene-graph priority ties touch order to this node's place in the tree, and the listener is
    // removed when touch is turned off.
    _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
  } else {
    if (_eventDispatcher) _eventDispatcher->removeEventListener(_touchListener);
    KT_SAFE_RELEASE_NULL(_touchListener);
  }
}

void Widget::setSwallowTouches(bool swallow) {
  if (_touchListener) _touchListener->setSwallowTouches(swallow);
}

bool Widget::isSwallowTouches() const { return _touchListener && _touchListener->isSwallowTouches(); }

bool Widget::hitTest(const Vec2& point, const Camera* camera, Vec3* intersection) const {
  // The rectangle is in node space, (0, 0) to the content size; the point is mapped through the
  // given camera.
  const Rect rect(0, 0, _contentSize.width, _contentSize.height);
  return isScreenPointInRect(point, camera, getWorldToNodeTransform(), rect, intersection);
}

// Each hop skips non-clipping ancestors and tests only the nearest clipping one, then carries on
// from it. Example: A inside B inside a clipping C: A's flag becomes true, C is tested, then C
// finds no clipping ancestor and the result is true. Each visited widget's _affectByClipping
// records whether a clipping ancestor applied to it.
bool Widget::isClippingParentContainsPoint(const Vec2& point) {
  const Camera* camera = _hittedByCamera;
  for (Widget* widget = this;;) {
    widget->_affectByClipping = false;
    Widget* clipping = widget->getWidgetParent();
    while (clipping && !clipping->isClippingTouches()) clipping = clipping->getWidgetParent();
    if (!clipping) return true;
    widget->_affectByClipping = true;
    if (!clipping->hitTest(point, camera, nullptr)) return false;
    widget = clipping;
  }
}

// The parent is held while it takes the phase: a callback up the chain may
// remove it.
void Widget::propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
  // The camera that hit the child is lent to the parent only for this call, then cleared.
  Widget* parent = getWidgetParent();
  if (!parent) return;
  KeepAlive hold(parent);
  parent->_hittedByCamera = _hittedByCamera;
  parent->interceptTouchEvent(event, sender, touch);
  parent->_hittedByCamera = nullptr;
}

// By default a parent only passes the phase further up. An override can react to children's
// touches here.
void Widget::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
  propagateTouchEvent(event, sender, touch);
}

// The touch counts only if this widget and every ancestor are visible, every widget ancestor is
// enabled, and the point hits both this widget and all its clipping ancestors. Returning false
// lets the listener leave the touch to others.
bool Widget::onTouchBegan(Touch* touch, Event* /*event*/) {
  _hitted = false;
  bool usable = isVisible() && isEnabled();
  for (Node* n = _parent; usable && n; n = n->getParent()) {
    if (!n->isVisible()) usable = false;
    auto* widget = dynamic_cast<Widget*>(n);
    if (widget && !widget->isEnabled()) usable = false;
  }
  if (usable) {
    _touchBeganPosition = touch->getLocation();
    Camera* camera = Camera::getVisitingCamera();
    if (hitTest(_touchBeganPosition, camera, nullptr)) {
      _hittedByCamera = camera;
      if (isClippingParentContainsPoint(_touchBeganPosition)) _hitted = true;
    }
  }
  if (!_hitted) return false;
  setHighlighted(true);
  if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::BEGAN, this, touch);
  pushDownEvent();
  return true;
}

void Widget::onTouchMoved(Touch* touch, Event* /*event*/) {
  _touchMovePosition = touch->getLocation();
  // The highlight follows whether the finger is still inside, tested with the camera that hit the
  // widget at the start.
  setHighlighted(hitTest(_touchMovePosition, _hittedByCamera, nullptr));
  if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::MOVED, this, touch);
  moveEvent();
}

void Widget::onTouchEnded(Touch* touch, Event* /*event*/) {
  _touchEndPosition = touch->getLocation();
  if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::ENDED, this, touch);
  // The highlight from the last move decides the outcome. Ending outside the widget sends CANCELED
  // and no click.
  const bool highlight = _highlight;
  setHighlighted(false);
  if (highlight)
    releaseUpEvent();
  else
    cancelUpEvent();
}

void Widget::onTouchCancelled(Touch* /*touch*/, Event* /*event*/) {
  setHighlighted(false);
  cancelUpEvent();
}

void Widget::pushDownEvent() {
  // The hold keeps this widget alive while the user callback runs, even if the callback removes
  // it.
  KeepAlive hold(this);
  if (_touchEventCallback) _touchEventCallback(this, TouchEventType::BEGAN);
}

void Widget::moveEvent() {
  KeepAlive hold(this);
  if (_touchEventCallback) _touchEventCallback(this, TouchEventType::MOVED);
}

void Widget::releaseUpEvent() {
  KeepAlive hold(this);
  // The touch callback gets ENDED before the click callback runs.
  if (_touchEventCallback) _touchEventCallback(this, TouchEventType::ENDED);
  if (_clickEventCallback) _clickEventCallback(this);
}

void Widget::cancelUpEvent() {
  KeepAlive hold(this);
  if (_touchEventCallback) _touchEventCallback(this, TouchEventType::CANCELED);
}

// -------------------------------------------------------- size and position

void Widget::setContentSize(const Size& contentSize) {
  ProtectedNode::setContentSize(contentSize);
  // The request is kept in _customSize even when ignoring size replaces the real size with the
  // renderer's. Example: custom 50x20 in a 200x100 parent gives a size percent of (0.25, 0.2). A
  // parent of width 0 gives 0 for that axis.
  _customSize = contentSize;
  if (!_unifySize && _ignoreSize) ProtectedNode::setContentSize(getVirtualRendererSize());
  if (!_usingLayoutComponent && _running) {
    if (Node* parent = sizingParent()) {
      const Size& p = parent->getContentSize();
      _sizePercent.set(fraction(_customSize.width, p.width), fraction(_customSize.height, p.height));
    }
  }
  onSizeChanged();
}

void Widget::ignoreContentAdaptWithSize(bool ignore) {
  // With unify size, the custom size is applied again and the flag is left unchanged.
  if (_unifySize) {
    setContentSize(_customSize);
    return;
  }
  if (_ignoreSize == ignore) return;
  _ignoreSize = ignore;
  if (_ignoreSize)
    setContentSize(getVirtualRendererSize());
  else
    setContentSize(_customSize);
}

void Widget::setSizeType(SizeType type) {
  _sizeType = type;
  if (_usingLayoutComponent) getOrCreateLayoutComponent()->setUsingPercentContentSize(type == SizeType::PERCENT);
}

// Example: a 400x300 parent and percent (0.5, 0.1) give 200x30. Before the widget is running, the
// old custom size is kept. _customSize is set last because setContentSize just overwrote it with
// the applied size.
void Widget::setSizePercent(const Vec2& percent) {
  if (_usingLayoutComponent) {
    LayoutComponent* component = getOrCreateLayoutComponent();
    component->setUsingPercentContentSize(true);
    component->setPercentContentSize(percent);
    component->refreshLayout();
    return;
  }
  _sizePercent = percent;
  Size size = _customSize;
  if (_running) {
    if (Node* parent = sizingParent()) {
      const Size& p = parent->getContentSize();
      size = Size(p.width * percent.x, p.height * percent.y);
    }
  }
  if (_ignoreSize)
    setContentSize(getVirtualRendererSize());
  else
    setContentSize(size);
  _customSize = size;
}

const Vec2& Widget::getSizePercent() {
  if (_usingLayoutComponent) _sizePercent = getOrCreateLayoutComponent()->getPercentContentSize();
  return _sizePercent;
}

void Widget::updateContentSizeWithTextureSize(const Size& size) {
  if (_unifySize || _ignoreSize)
    setContentSize(size);
  else
    setContentSize(_customSize);
}

void Widget::setPosition(const Vec2& position) {
  // Example: (100, 50) in a 400x200 widget parent gives a position percent of (0.25, 0.25). A
  // zero-sized parent gives (0, 0).
  if (!_usingLayoutComponent && _running) {
    if (Widget* parent = getWidgetParent()) {
      const Size& p = parent->getContentSize();
      if (p.width > 0.0f && p.height > 0.0f)
        _positionPercent.set(position.x / p.width, position.y / p.height);
      else
        _positionPercent.set(0.0f, 0.0f);
    }
  }
  ProtectedNode::setPosition(position.x, position.y);
}

void Widget::setPositionPercent(const Vec2& percent) {
  if (_usingLayoutComponent) {
    LayoutComponent* component = getOrCreateLayoutComponent();
    component->setPositionPercentX(percent.x);
    component->setPositionPercentY(percent.y);
    component->refreshLayout();
    return;
  }
  _positionPercent = percent;
  // The position itself changes only while running with a widget parent; otherwise only the
  // percent is stored, for updateSizeAndPosition to apply later.
  if (_running) {
    if (Widget* parent = getWidgetParent()) {
      const Size& p = parent->getContentSize();
      setPosition(Vec2(p.width * percent.x, p.height * percent.y));
    }
  }
}

const Vec2& Widget::getPositionPercent() {
  if (_usingLayoutComponent) {
    LayoutComponent* component = getOrCreateLayoutComponent();
    _positionPercent.set(component->getPositionPercentX(), component->getPositionPercentY());
  }
  return _positionPercent;
}

void Widget::setPositionType(PositionType type) {
  _positionType = type;
  if (_usingLayoutComponent) {
    LayoutComponent* component = getOrCreateLayoutComponent();
    component->setPositionPercentXEnabled(type == PositionType::PERCENT);
    component->setPositionPercentYEnabled(type == PositionType::PERCENT);
  }
}

void Widget::updateSizeAndPosition() {
  if (_parent) updateSizeAndPosition(_parent->getContentSize());
}

// Size is handled before position. In ABSOLUTE mode the percent is derived from the size; in
// PERCENT mode the size is derived from the percent. Position follows the same rule with
// _positionType.
void Widget::updateSizeAndPosition(const Size& parentSize) {
  switch (_sizeType) {
    case SizeType::ABSOLUTE:
      if (_ignoreSize)
        setContentSize(getVirtualRendererSize());
      else
        setContentSize(_customSize);
      _sizePercent.set(fraction(_customSize.width, parentSize.width),
                       fraction(_customSize.height, parentSize.height));
      break;
    case SizeType::PERCENT: {
      const Size size(parentSize.width * _sizePercent.x, parentSize.height * _sizePercent.y);
      if (_ignoreSize)
        setContentSize(getVirtualRendererSize());
      else
        setContentSize(size);
      _customSize = size;
      break;
    }
  }

  Vec2 position = getPosition();
  switch (_positionType) {
    case PositionType::ABSOLUTE:
      if (parentSize.width <= 0.0f || parentSize.height <= 0.0f)
        _positionPercent.set(0.0f, 0.0f);
      else
        _positionPercent.set(position.x / parentSize.width, position.y / parentSize.height);
      break;
    case PositionType::PERCENT:
      position.set(parentSize.width * _positionPercent.x, parentSize.height * _positionPercent.y);
      break;
  }
  setPosition(position);
}

void Widget::onSizeChanged() {
  // Each child widget is refitted to the new size. Their own setContentSize calls carry this down
  // the tree.
  if (_usingLayoutComponent) return;
  for (auto* child : _children)
    if (auto* widget = dynamic_cast<Widget*>(child)) widget->updateSizeAndPosition();
}

// Example: x 100, anchor 0.5, width 40 give left 80 and right 120.
float Widget::getLeftBoundary() const { return getPosition().x - getAnchorPoint().x * _contentSize.width; }

float Widget::getBottomBoundary() const { return getPosition().y - getAnchorPoint().y * _contentSize.height; }

float Widget::getRightBoundary() const { return getLeftBoundary() + _contentSize.width; }

float Widget::getTopBoundary() const { return getBottomBoundary() + _contentSize.height; }

Vec2 Widget::getWorldPosition() const {
  return convertToWorldSpace(Vec2(_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height));
}

// -------------------------------------------------------- layout parameters

void Widget::setLayoutParameter(LayoutParameter* parameter) {
  // A null parameter is ignored. Each layout type keeps one parameter, and the type set last
  // becomes the current one.
  if (!parameter) return;
  _layoutParameterDictionary.insert(static_cast<int>(parameter->getLayoutType()), parameter);
  _layoutParameterType = parameter->getLayoutType();
}

LayoutParameter* Widget::getLayoutParameter() const {
  return _layoutParameterDictionary.at(static_cast<int>(_layoutParameterType));
}

// ------------------------------------------------------------------ cloning

Widget* Widget::clone() {
  // createCloneInstance is virtual, so the copy has the model's subclass. Children are cloned
  // after the properties, and a failed instance gives null.
  Widget* copy = createCloneInstance();
  if (!copy) return nullptr;
  copy->copyProperties(this);
  copy->copyClonedWidgetChildren(this);
  return copy;
}

Widget* Widget::createCloneInstance() { return Widget::create(); }

void Widget::copyClonedWidgetChildren(Widget* model) {
  // Only widget children are cloned; other nodes are left out.
  for (auto* child : model->getChildren())
    if (auto* widget = dynamic_cast<Widget*>(child))
      if (Widget* copy = widget->clone()) addChild(copy);
}

void Widget::copyProperties(Widget* model) {
  setEnabled(model->isEnabled());
  setVisible(model->isVisible());
  setBright(model->isBright());
  setTouchEnabled(model->isTouchEnabled());
  setLocalZOrder(model->getLocalZOrder());
  setTag(model->getTag());
  setName(model->getName());
  setActionTag(model->getActionTag());
  // _ignoreSize is set before setContentSize so the size rule matches the model's. _customSize is
  // restored afterwards because setContentSize overwrites it.
  _ignoreSize = model->_ignoreSize;
  setContentSize(model->_contentSize);
  _customSize = model->_customSize;
  _sizeType = model->getSizeType();
  _sizePercent = model->_sizePercent;
  _positionType = model->_positionType;
  _positionPercent = model->_positionPercent;
  setPosition(model->getPosition());
  setAnchorPoint(model->getAnchorPoint());
  setScaleX(model->getScaleX());
  setScaleY(model->getScaleY());
  setRotation(model->getRotation());
  setRotationSkewX(model->getRotationSkewX());
  setRotationSkewY(model->getRotationSkewY());
  setFlippedX(model->isFlippedX());
  setFlippedY(model->isFlippedY());
  setColor(model->getColor());
  setOpacity(model->getOpacity());
  _touchEventCallback = model->_touchEventCallback;
  _clickEventCallback = model->_clickEventCallback;
  setFocused(model->isFocused());
  setFocusEnabled(model->isFocusEnabled());
  setPropagateTouchEvents(model->isPropagateTouchEvents());
  copySpecialProperties(model);
  // Each type in turn; the clone's current type is then the model's.
  for (int type = 0; type <= static_cast<int>(LayoutParameter::Type::RELATIVE); ++type)
    if (LayoutParameter* parameter = model->_layoutParameterDictionary.at(type))
      setLayoutParameter(parameter->clone());
  // The loop leaves the highest copied type current, so the model's current type is restored here.
  if (!model->_layoutParameterDictionary.empty()) _layoutParameterType = model->_layoutParameterType;
}

// ------------------------------------------------------------------- looks

GLProgramState* Widget::getNormalGLProgramState() const {
  // The normal and gray program states are looked up by shader name.
  return GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
}

GLProgramState* Widget::getGrayGLProgramState() const {
  return GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_GRAYSCALE);
}

}  // namespace kite::ui
