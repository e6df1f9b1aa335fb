#include "ui/LayoutComponent.h"

#include <algorithm>
#include <new>

#include "nodes/Node.h"
#include "ui/Helper.h"

namespace kite::ui {

const char* const LayoutComponent::NAME = "__ui_layout";

LayoutComponent::LayoutComponent() { _name = NAME; }

bool LayoutComponent::init() { return Component::init(); }

LayoutComponent* LayoutComponent::create() {
  auto* component = new (std::nothrow) LayoutComponent();
  if (component && component->init()) {
    component->autorelease();
    return component;
  }
  delete component;
  return nullptr;
}

LayoutComponent* LayoutComponent::bindLayoutComponent(Node* node) {
  if (!node) return nullptr;
  if (auto* existing = dynamic_cast<LayoutComponent*>(node->getComponent(NAME))) return existing;
  LayoutComponent* component = create();
  if (component && node->addComponent(component)) return component;
  return nullptr;
}

Node* LayoutComponent::getOwnerParent() const { return _owner ? _owner->getParent() : nullptr; }

void LayoutComponent::refreshHorizontalMargin() {
  Node* parent = getOwnerParent();
  if (!parent) return;
  const Vec2& p = _owner->getPosition();
  const Vec2& a = _owner->getAnchorPoint();
  const Size& s = _owner->getContentSize();
  _leftMargin = p.x - a.x * s.width;
  _rightMargin = parent->getContentSize().width - (p.x + (1.0f - a.x) * s.width);
}

void LayoutComponent::refreshVerticalMargin() {
  Node* parent = getOwnerParent();
  if (!parent) return;
  const Vec2& p = _owner->getPosition();
  const Vec2& a = _owner->getAnchorPoint();
  const Size& s = _owner->getContentSize();
  _bottomMargin = p.y - a.y * s.height;
  _topMargin = parent->getContentSize().height - (p.y + (1.0f - a.y) * s.height);
}

// ----------------------------------------------------------------- position

void LayoutComponent::setHorizontalEdge(HorizontalEdge edge) {
  _horizontalEdge = edge;
  if (edge != HorizontalEdge::None) _usingPositionPercentX = false;
  Node* parent = getOwnerParent();
  if (!parent) return;
  Vec2 position = _owner->getPosition();
  const float width = parent->getContentSize().width;
  if (width != 0.0f) {
    _positionPercentX = position.x / width;
  } else {
    _positionPercentX = 0.0f;
    if (_usingPositionPercentX) {
      position.x = 0.0f;
      _owner->setPosition(position);
    }
  }
  refreshHorizontalMargin();
}

void LayoutComponent::setVerticalEdge(VerticalEdge edge) {
  _verticalEdge = edge;
  if (edge != VerticalEdge::None) _usingPositionPercentY = false;
  Node* parent = getOwnerParent();
  if (!parent) return;
  Vec2 position = _owner->getPosition();
  const float height = parent->getContentSize().height;
  if (height != 0.0f) {
    _positionPercentY = position.y / height;
  } else {
    _positionPercentY = 0.0f;
    if (_usingPositionPercentY) {
      position.y = 0.0f;
      _owner->setPosition(position);
    }
  }
  refreshVerticalMargin();
}

const Vec2& LayoutComponent::getPosition() const { return _owner->getPosition(); }

void LayoutComponent::setPosition(const Vec2& position) {
  Node* parent = getOwnerParent();
  if (!parent) {
    _owner->setPosition(position);
    return;
  }
  Vec2 p = position;
  const Size& size = parent->getContentSize();
  if (size.width != 0.0f) {
    _positionPercentX = p.x / size.width;
  } else {
    _positionPercentX = 0.0f;
    if (_usingPositionPercentX) p.x = 0.0f;
  }
  if (size.height != 0.0f) {
    _positionPercentY = p.y / size.height;
  } else {
    _positionPercentY = 0.0f;
    if (_usingPositionPercentY) p.y = 0.0f;
  }
  _owner->setPosition(p);
  refreshHorizontalMargin();
  refreshVerticalMargin();
}

const Vec2& LayoutComponent::getAnchorPosition() const { return _owner->getAnchorPoint(); }

void LayoutComponent::setAnchorPosition(const Vec2& anchor) {
  const Rect before = _owner->getBoundingBox();
  _owner->setAnchorPoint(anchor);
  const Rect after = _owner->getBoundingBox();
  const Vec2 shift(before.origin.x - after.origin.x, before.origin.y - after.origin.y);
  setPosition(_owner->getPosition() + shift);
}

void LayoutComponent::setPositionPercentXEnabled(bool enable) {
  _usingPositionPercentX = enable;
  if (enable) _horizontalEdge = HorizontalEdge::None;
}

void LayoutComponent::setPositionPercentYEnabled(bool enable) {
  _usingPositionPercentY = enable;
  if (enable) _verticalEdge = VerticalEdge::None;
}

void LayoutComponent::setPositionPercentX(float percent) {
  _positionPercentX = percent;
  if (Node* parent = getOwnerParent()) {
    _owner->setPositionX(parent->getContentSize().width * percent);
    refreshHorizontalMargin();
  }
}

void LayoutComponent::setPositionPercentY(float percent) {
  _positionPercentY = percent;
  if (Node* parent = getOwnerParent()) {
    _owner->setPositionY(parent->getContentSize().height * percent);
    refreshVerticalMargin();
  }
}

// --------------------------------------------------------------------- size

const Size& LayoutComponent::getSize() const { return _owner->getContentSize(); }

void LayoutComponent::setSize(const Size& size) {
  Node* parent = getOwnerParent();
  if (!parent) {
    _owner->setContentSize(size);
    return;
  }
  Size s = size;
  const Size& p = parent->getContentSize();
  if (p.width != 0.0f) {
    _percentWidth = s.width / p.width;
  } else {
    _percentWidth = 0.0f;
    if (_usingPercentWidth) s.width = 0.0f;
  }
  if (p.height != 0.0f) {
    _percentHeight = s.height / p.height;
  } else {
    _percentHeight = 0.0f;
    if (_usingPercentHeight) s.height = 0.0f;
  }
  _owner->setContentSize(s);
  refreshHorizontalMargin();
  refreshVerticalMargin();
}

float LayoutComponent::getSizeWidth() const { return _owner->getContentSize().width; }

void LayoutComponent::setSizeWidth(float width) {
  Size s = _owner->getContentSize();
  s.width = width;
  Node* parent = getOwnerParent();
  if (parent) {
    const float p = parent->getContentSize().width;
    if (p != 0.0f) {
      _percentWidth = width / p;
    } else {
      _percentWidth = 0.0f;
      if (_usingPercentWidth) s.width = 0.0f;
    }
  }
  _owner->setContentSize(s);
  if (parent) refreshHorizontalMargin();
}

float LayoutComponent::getSizeHeight() const { return _owner->getContentSize().height; }

void LayoutComponent::setSizeHeight(float height) {
  Size s = _owner->getContentSize();
  s.height = height;
  Node* parent = getOwnerParent();
  if (parent) {
    const float p = parent->getContentSize().height;
    if (p != 0.0f) {
      _percentHeight = height / p;
    } else {
      _percentHeight = 0.0f;
      if (_usingPercentHeight) s.height = 0.0f;
    }
  }
  _owner->setContentSize(s);
  if (parent) refreshVerticalMargin();
}

void LayoutComponent::setPercentWidthEnabled(bool enable) {
  _usingPercentWidth = enable;
  if (enable) _isStretchWidthEnabled = false;
}

void LayoutComponent::setPercentHeightEnabled(bool enable) {
  _usingPercentHeight = enable;
  if (enable) _isStretchHeightEnabled = false;
}

void LayoutComponent::setStretchWidthEnabled(bool enable) {
  _isStretchWidthEnabled = enable;
  if (enable) _usingPercentWidth = false;
}

void LayoutComponent::setStretchHeightEnabled(bool enable) {
  _isStretchHeightEnabled = enable;
  if (enable) _usingPercentHeight = false;
}

void LayoutComponent::setPercentWidth(float percent) {
  _percentWidth = percent;
  if (Node* parent = getOwnerParent()) {
    Size s = _owner->getContentSize();
    s.width = parent->getContentSize().width * percent;
    _owner->setContentSize(s);
    refreshHorizontalMargin();
  }
}

void LayoutComponent::setPercentHeight(float percent) {
  _percentHeight = percent;
  if (Node* parent = getOwnerParent()) {
    Size s = _owner->getContentSize();
    s.height = parent->getContentSize().height * percent;
    _owner->setContentSize(s);
    refreshVerticalMargin();
  }
}

void LayoutComponent::setUsingPercentContentSize(bool enable) {
  _usingPercentWidth = enable;
  _usingPercentHeight = enable;
}

void LayoutComponent::setPercentContentSize(const Vec2& percent) {
  setPercentWidth(percent.x);
  setPercentHeight(percent.y);
}

// ------------------------------------------------------------------ refresh

namespace {

// One axis of a refresh. Edge 1 is the low edge (left, bottom), 2 the high
// edge (right, top), 3 the centre; low and high are the margins on those sides.
struct Axis {
  int edge;
  bool stretch;
  bool usingPercentSize;
  float percentSize;
  bool usingPercentPosition;
  float percentPosition;
  float low;
  float high;
};

void refreshAxis(const Axis& axis, bool percentOnly, float parent, float anchor, float* size, float* position) {
  switch (axis.edge) {
    case 0:
      if (axis.stretch && !percentOnly) {
        *size = parent * axis.percentSize;
        *position = axis.low + anchor * *size;
      } else {
        if (axis.usingPercentPosition) *position = parent * axis.percentPosition;
        if (axis.usingPercentSize) *size = parent * axis.percentSize;
      }
      break;
    case 1:
    case 2:
      if (percentOnly) break;
      if (axis.usingPercentSize || axis.stretch) *size = parent * axis.percentSize;
      if (axis.edge == 1)
        *position = axis.low + anchor * *size;
      else
        *position = parent - (axis.high + (1.0f - anchor) * *size);
      break;
    case 3:
      if (percentOnly) break;
      if (axis.stretch) {
        *size = std::max(0.0f, parent - axis.low - axis.high);
        *position = axis.low + anchor * *size;
      } else {
        if (axis.usingPercentSize) *size = parent * axis.percentSize;
        *position = parent * axis.percentPosition;
      }
      break;
    default:
      break;
  }
}

}  // namespace

void LayoutComponent::refreshLayout() {
  if (!_actived) return;
  Node* parent = getOwnerParent();
  if (!parent) return;
  const Size& p = parent->getContentSize();
  const Vec2& a = _owner->getAnchorPoint();
  Size s = _owner->getContentSize();
  Vec2 position = _owner->getPosition();

  refreshAxis({static_cast<int>(_horizontalEdge), _isStretchWidthEnabled, _usingPercentWidth, _percentWidth,
               _usingPositionPercentX, _positionPercentX, _leftMargin, _rightMargin},
              _percentOnly, p.width, a.x, &s.width, &position.x);
  refreshAxis({static_cast<int>(_verticalEdge), _isStretchHeightEnabled, _usingPercentHeight, _percentHeight,
               _usingPositionPercentY, _positionPercentY, _bottomMargin, _topMargin},
              _percentOnly, p.height, a.y, &s.height, &position.y);

  _owner->setPosition(position);
  _owner->setContentSize(s);
  Helper::doLayout(_owner);
}

}  // namespace kite::ui
