/*
 * Layout is the container widget. It gives children layout parameters that match its type and
 * arranges them lazily through a manager chosen by that type. It also draws an optional colour or
 * gradient and an image behind its content as protected children. Most changes only set
 * _doLayoutDirty; the layout itself runs in visit, after renderer adaptation and before clipping,
 * on each visit while the Layout is visible. Background settings are stored in fields even with no
 * renderer, so a renderer made later, or a clone, picks them up.
 */
#include "ui/Layout.h"

#include "foundation/ObjectFactory.h"
#include "nodes/DrawNode.h"
#include "nodes/Layer.h"
#include "ui/Scale9Sprite.h"
#include "ui/WidgetRenderers.h"

namespace kite::ui {

namespace {

// Editor loaders create layouts by class name.
const ObjectFactory::TInfo s_layoutType("Layout", &Layout::createInstance);

// The image sits above the colour layer, and both sit below children at the default z of 0. The
// colour layer and the gradient share tag -1.
constexpr int kBackGroundImageZ = -1;
constexpr int kBackGroundColorZ = -2;
constexpr int kBackGroundTag = -1;

Color4B withOpacity(const Color3B& color, uint8_t opacity) { return Color4B(color.r, color.g, color.b, opacity); }

}  // namespace

Ref* Layout::createInstance() { return Layout::create(); }

Layout::Layout() = default;

// The stencil is not reached through the child list, which is why enter, exit and camera mask are
// forwarded to it by hand below. Its reference is released here.
Layout::~Layout() { KT_SAFE_RELEASE(_clippingStencil); }

std::string Layout::getDescription() const { return "Layout"; }

bool Layout::init() {
  if (!Widget::init()) return false;
  // A new layout starts at zero size with its anchor at the bottom-left. It keeps the size it is
  // given instead of following its content.
  ignoreContentAdaptWithSize(false);
  setContentSize(Size::ZERO);
  setAnchorPoint(Vec2::ZERO);
  // When focus passes into this layout, the child is picked by direction relative to base.
  onPassFocusToChild = [this](FocusDirection direction, Widget* base) {
    return findNearestChildWidgetIndex(direction, base);
  };
  return true;
}

Layout* Layout::getLayoutParent() const { return dynamic_cast<Layout*>(_parent); }

// ---------------------------------------------------------------- children

// A null child goes on to the node, which refuses it with a log line.
void Layout::addChild(Node* child) {
  // The child's own z order and tag are used.
  addChild(child, child ? child->getLocalZOrder() : 0, child ? child->getTag() : INVALID_TAG);
}

void Layout::addChild(Node* child, int localZOrder) { addChild(child, localZOrder, child ? child->getTag() : INVALID_TAG); }

void Layout::addChild(Node* child, int localZOrder, int tag) {
  // Only a child the node tree adopts gets a parameter.
  if (adopts(this, child, [&] { Widget::addChild(child, localZOrder, tag); }))
    supplyTheLayoutParameterLackToChild(dynamic_cast<Widget*>(child));
  _doLayoutDirty = true;
}

void Layout::addChild(Node* child, int localZOrder, const std::string& name) {
  if (adopts(this, child, [&] { Widget::addChild(child, localZOrder, name); }))
    supplyTheLayoutParameterLackToChild(dynamic_cast<Widget*>(child));
  _doLayoutDirty = true;
}

void Layout::removeChild(Node* child, bool cleanup) {
  // Removal marks the layout dirty so the remaining children are rearranged on the next visit.
  Widget::removeChild(child, cleanup);
  _doLayoutDirty = true;
}

void Layout::removeAllChildren() {
  Widget::removeAllChildren();
  _doLayoutDirty = true;
}

void Layout::removeAllChildrenWithCleanup(bool cleanup) {
  Widget::removeAllChildrenWithCleanup(cleanup);
  _doLayoutDirty = true;
}

// A parameter of the right kind is kept. One of the wrong kind, such as a linear parameter under a
// relative layout, is replaced. Other layout types leave parameters untouched.
void Layout::supplyTheLayoutParameterLackToChild(Widget* child) {
  if (!child) return;
  switch (_layoutType) {
    case Type::VERTICAL:
    case Type::HORIZONTAL:
      if (!dynamic_cast<LinearLayoutParameter*>(child->getLayoutParameter()))
        child->setLayoutParameter(LinearLayoutParameter::create());
      break;
    case Type::RELATIVE:
      if (!dynamic_cast<RelativeLayoutParameter*>(child->getLayoutParameter()))
        child->setLayoutParameter(RelativeLayoutParameter::create());
      break;
    default:
      break;
  }
}

void Layout::onEnter() {
  Widget::onEnter();
  if (_clippingStencil) _clippingStencil->onEnter();
  // The first visit after entering redoes the layout and the clipping rectangle.
  _doLayoutDirty = true;
  _clippingRectDirty = true;
}

void Layout::onExit() {
  Widget::onExit();
  if (_clippingStencil) _clippingStencil->onExit();
}

void Layout::setCameraMask(unsigned short mask, bool applyChildren) {
  Widget::setCameraMask(mask, applyChildren);
  if (_clippingStencil) _clippingStencil->setCameraMask(mask, applyChildren);
}

void Layout::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  // An invisible layout skips adaptation and layout as well, so pending dirty flags wait until it
  // is shown.
  if (!_visible) return;
  adaptRenderers();
  // A reordered child is placed before it is drawn.
  if (_reorderChildDirty) _doLayoutDirty = true;
  // Layout runs before clipping, so clipped drawing sees the children in their final places.
  doLayout();
  if (!_clippingEnabled) {
    Widget::visit(renderer, parentTransform, parentFlags);
    return;
  }
  // Every clipping type other than STENCIL uses the scissor path.
  if (_clippingType == ClippingType::STENCIL)
    stencilClippingVisit(renderer, parentTransform, parentFlags);
  else
    scissorClippingVisit(renderer, parentTransform, parentFlags);
}

void Layout::onSizeChanged() {
  Widget::onSizeChanged();
  // On a size change the stencil is resized, the image is re-centred and, with nine-slice on,
  // stretched, and both colour layers follow the new size.
  setStencilClippingSize();
  _doLayoutDirty = true;
  _clippingRectDirty = true;
  if (_backGroundImage) {
    _backGroundImage->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
    if (_backGroundScale9Enabled) _backGroundImage->setPreferredSize(_contentSize);
  }
  if (_colorRender) _colorRender->setContentSize(_contentSize);
  if (_gradientRender) _gradientRender->setContentSize(_contentSize);
}

// --------------------------------------------------------------- arranging

void Layout::setLayoutType(Type type) {
  _layoutType = type;
  // Children already present get a parameter for the new type. Switching between VERTICAL and
  // HORIZONTAL keeps their linear parameters.
  for (Node* child : _children)
    if (auto* widget = dynamic_cast<Widget*>(child)) supplyTheLayoutParameterLackToChild(widget);
  _doLayoutDirty = true;
}

void Layout::forceDoLayout() {
  _doLayoutDirty = true;
  // Lays out at once instead of waiting for the next visit.
  doLayout();
}

void Layout::doLayout() {
  if (!_doLayoutDirty) return;
  // Sorting first gives the manager the children in z order. A new manager is created for each
  // pass. For types with no manager, the pass only sorts, and the flag is still cleared.
  sortAllChildren();
  if (LayoutManager* manager = createLayoutManager()) manager->doLayout(this);
  _doLayoutDirty = false;
}

LayoutManager* Layout::createLayoutManager() {
  switch (_layoutType) {
    case Type::VERTICAL:
      return LinearVerticalLayoutManager::create();
    case Type::HORIZONTAL:
      return LinearHorizontalLayoutManager::create();
    case Type::RELATIVE:
      return RelativeLayoutManager::create();
    default:
      return nullptr;
  }
}

// --------------------------------------------------------------- background

void Layout::setBackGroundColorType(BackGroundColorType type) {
  if (_colorType == type) return;
  // Tears down by the old type. NONE falls through and removes both layers, SOLID removes only the
  // colour layer, and GRADIENT removes only the gradient. Example: SOLID to GRADIENT drops the
  // colour layer, then builds a gradient below.
  switch (_colorType) {
    case BackGroundColorType::NONE:
    case BackGroundColorType::SOLID:
      if (_colorRender) {
        removeProtectedChild(_colorRender, true);
        _colorRender = nullptr;
      }
      if (_colorType == BackGroundColorType::SOLID) break;
      [[fallthrough]];
    case BackGroundColorType::GRADIENT:
      if (_gradientRender) {
        removeProtectedChild(_gradientRender, true);
        _gradientRender = nullptr;
      }
      break;
  }
  _colorType = type;
  switch (_colorType) {
    case BackGroundColorType::SOLID:
      // The solid layer takes the stored colour and opacity at once. The gradient's ends are fully
      // opaque, and the stored opacity goes on the whole layer instead.
      _colorRender = LayerColor::create(withOpacity(_color, _colorOpacity));
      if (!_colorRender) break;
      _colorRender->setContentSize(_contentSize);
      addProtectedChild(_colorRender, kBackGroundColorZ, kBackGroundTag);
      break;
    case BackGroundColorType::GRADIENT:
      _gradientRender =
          LayerGradient::create(withOpacity(_startColor, 255), withOpacity(_endColor, 255), _alongVector);
      if (!_gradientRender) break;
      _gradientRender->setContentSize(_contentSize);
      _gradientRender->setOpacity(_colorOpacity);
      addProtectedChild(_gradientRender, kBackGroundColorZ, kBackGroundTag);
      break;
    default:
      break;
  }
}

void Layout::setBackGroundColor(const Color3B& color) {
  // Stored even with no colour layer, so a later switch to SOLID uses it.
  _color = color;
  if (_colorRender) _colorRender->setColor(color);
}

void Layout::setBackGroundColor(const Color3B& startColor, const Color3B& endColor) {
  _startColor = startColor;
  _endColor = endColor;
  if (_gradientRender) {
    _gradientRender->setStartColor(startColor);
    _gradientRender->setEndColor(endColor);
  }
}

void Layout::setBackGroundColorOpacity(uint8_t opacity) {
  // The opacity goes only to the layer of the current type, and is kept for whichever layer is
  // built later.
  _colorOpacity = opacity;
  switch (_colorType) {
    case BackGroundColorType::SOLID:
      if (_colorRender) _colorRender->setOpacity(opacity);
      break;
    case BackGroundColorType::GRADIENT:
      if (_gradientRender) _gradientRender->setOpacity(opacity);
      break;
    default:
      break;
  }
}

void Layout::setBackGroundColorVector(const Vec2& vector) {
  _alongVector = vector;
  if (_gradientRender) _gradientRender->setVector(vector);
}

void Layout::addBackGroundImage() {
  _backGroundImage = Scale9Sprite::create();
  if (!_backGroundImage) return;
  _backGroundImage->setScale9Enabled(false);
  addProtectedChild(_backGroundImage, kBackGroundImageZ, kBackGroundTag);
  // The renderer starts with nine-slice off; callers apply the layout's flag afterwards.
  _backGroundImage->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
}

void Layout::setBackGroundImage(const std::string& fileName, TextureResType texType) {
  // An empty name does nothing, even when an image already exists.
  if (fileName.empty()) return;
  if (!_backGroundImage) {
    addBackGroundImage();
    if (!_backGroundImage) return;
    _backGroundImage->setScale9Enabled(_backGroundScale9Enabled);
  }
  _backGroundImageFileName = fileName;
  _bgImageTexType = texType;
  if (texType == TextureResType::LOCAL)
    _backGroundImage->initWithFile(fileName);
  else
    _backGroundImage->initWithSpriteFrameName(fileName);
  // With nine-slice on, the image is stretched to fill the layout; a plain image keeps its own
  // size and is only centred.
  if (_backGroundScale9Enabled) _backGroundImage->setPreferredSize(_contentSize);
  _backGroundImageTextureSize = _backGroundImage->getContentSize();
  _backGroundImage->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
  _backGroundImage->setColor(_backGroundImageColor);
  _backGroundImage->setOpacity(_backGroundImageOpacity);
}

void Layout::setBackGroundImageScale9Enabled(bool enabled) {
  if (_backGroundScale9Enabled == enabled) return;
  _backGroundScale9Enabled = enabled;
  // With no renderer yet, one is made and the stored file is reloaded. If no file is stored, that
  // reload returns at once, leaving a renderer without an image. The flag and the stored insets
  // are then applied.
  if (!_backGroundImage) {
    addBackGroundImage();
    if (!_backGroundImage) return;
    setBackGroundImage(_backGroundImageFileName, _bgImageTexType);
  }
  _backGroundImage->setScale9Enabled(_backGroundScale9Enabled);
  setBackGroundImageCapInsets(_backGroundImageCapInsets);
}

void Layout::setBackGroundImageCapInsets(const Rect& capInsets) {
  _backGroundImageCapInsets = capInsets;
  if (_backGroundScale9Enabled && _backGroundImage) _backGroundImage->setCapInsets(capInsets);
}

void Layout::setBackGroundImageColor(const Color3B& color) {
  _backGroundImageColor = color;
  if (_backGroundImage) _backGroundImage->setColor(color);
}

void Layout::setBackGroundImageOpacity(uint8_t opacity) {
  _backGroundImageOpacity = opacity;
  if (_backGroundImage) _backGroundImage->setOpacity(opacity);
}

void Layout::removeBackGroundImage() {
  if (!_backGroundImage) return;
  removeProtectedChild(_backGroundImage, true);
  _backGroundImage = nullptr;
  // Clearing the name means a clone or a later nine-slice toggle does not reload the removed
  // image.
  _backGroundImageFileName.clear();
  _backGroundImageTextureSize = Size::ZERO;
}

// ------------------------------------------------------------------ cloning

Widget* Layout::createCloneInstance() { return Layout::create(); }

void Layout::copyClonedWidgetChildren(Widget* model) { Widget::copyClonedWidgetChildren(model); }

void Layout::copySpecialProperties(Widget* model) {
  auto* layout = dynamic_cast<Layout*>(model);
  if (!layout) return;
  // The nine-slice flag is set before the image, so the image loads with the source's stretching.
  // The colour type comes before the colours: a new layer first takes this layout's stored colour,
  // which the following setters then overwrite. The focus fields are copied directly, without
  // setters.
  setBackGroundImageScale9Enabled(layout->_backGroundScale9Enabled);
  setBackGroundImage(layout->_backGroundImageFileName, layout->_bgImageTexType);
  setBackGroundImageCapInsets(layout->_backGroundImageCapInsets);
  setBackGroundColorType(layout->_colorType);
  setBackGroundColor(layout->_color);
  setBackGroundColor(layout->_startColor, layout->_endColor);
  setBackGroundColorOpacity(layout->_colorOpacity);
  setBackGroundColorVector(layout->_alongVector);
  setLayoutType(layout->_layoutType);
  setClippingEnabled(layout->_clippingEnabled);
  setClippingType(layout->_clippingType);
  _loopFocus = layout->_loopFocus;
  _passFocusToChild = layout->_passFocusToChild;
  _isInterceptTouch = layout->_isInterceptTouch;
}

}  // namespace kite::ui
