/*
 * Ties a node's position and size to its parent's content size, one axis at a time. The setters
 * change the owner at once and record the matching percentages, along with the margins left to the
 * parent's low and high sides. refreshLayout later rebuilds size and position from those records
 * for the parent's current size, then lays out the owner's own content. The along helpers pick x
 * or width for axis 0, and y or height otherwise. Setters on a component with no owner log and do
 * nothing.
 */
#include "ui/LayoutComponent.h"

#include <algorithm>
#include <new>
#include <typeinfo>

#include "foundation/Log.h"
#include "nodes/Node.h"
#include "ui/Helper.h"
#include "ui/PageView.h"

namespace kite::ui {

namespace {

float& along(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
float along(const Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
float& along(Size& s, int axis) { return axis == 0 ? s.width : s.height; }
float along(const Size& s, int axis) { return axis == 0 ? s.width : s.height; }

}  // namespace

const char* const LayoutComponent::NAME = "__ui_layout";

LayoutComponent::LayoutComponent() { _name = NAME; }

bool LayoutComponent::init() { return Component::init(); }

// Looks the component up by NAME. A component of another type under that name does not count, so a
// new one is created and attached. The result is null when the node is null, creation fails or the
// node refuses it.
LayoutComponent* LayoutComponent::bindLayoutComponent(Node* node) {
  if (!node) return nullptr;
  if (auto* existing = dynamic_cast<LayoutComponent*>(node->getComponent(NAME))) return existing;
  LayoutComponent* component = create();
  if (component && node->addComponent(component)) return component;
  return nullptr;
}

Node* LayoutComponent::getOwnerParent() const { return _owner ? _owner->getParent() : nullptr; }

Node* LayoutComponent::ownerFor(const char* setter) const {
  if (!_owner) log("LayoutComponent::%s: the component is on no node", setter);
  return _owner;
}

// Margins are the gaps between the owner's box and the parent's two sides. Example: parent width
// 200, x 50, anchor 0.5, width 40 gives left 50-20=30 and right 200-(50+20)=130.
void LayoutComponent::refreshMargins(int axis) {
  Node* parent = getOwnerParent();
  if (!parent) return;
  const float p = along(_owner->getPosition(), axis);
  const float a = along(_owner->getAnchorPoint(), axis);
  const float s = along(_owner->getContentSize(), axis);
  _axes[axis].lowMargin = p - a * s;
  _axes[axis].highMargin = along(parent->getContentSize(), axis) - (p + (1.0f - a) * s);
}

// Example: a value of 50 against a parent extent of 200 gives 0.25.
float LayoutComponent::fraction(float* value, float parent, bool inUse) const {
  if (parent != 0.0f) return *value / parent;
  if (inUse) *value = 0.0f;
  return 0.0f;
}

// ----------------------------------------------------------------- position

void LayoutComponent::setEdge(int axis, int edge) {
  Axis& a = _axes[axis];
  a.edge = edge;
  // Any edge other than none turns percent position off for this axis.
  if (edge != 0) a.usingPositionPercent = false;
  Node* parent = getOwnerParent();
  if (!parent) return;
  Vec2 position = _owner->getPosition();
  // The percent is read again from the current position. The owner only moves when fraction has
  // zeroed the coordinate for a parent of no extent.
  const float before = along(position, axis);
  a.positionPercent = fraction(&along(position, axis), along(parent->getContentSize(), axis),
                               a.usingPositionPercent);
  if (along(position, axis) != before) _owner->setPosition(position);
  refreshMargins(axis);
}

const Vec2& LayoutComponent::getPosition() const { return _owner ? _owner->getPosition() : Vec2::ZERO; }

// Without a parent the point is applied as given, and no percent or margin is recorded.
void LayoutComponent::setPosition(const Vec2& position) {
  if (!ownerFor("setPosition")) return;
  Node* parent = getOwnerParent();
  if (!parent) {
    _owner->setPosition(position);
    return;
  }
  Vec2 p = position;
  for (int axis : {X, Y})
    _axes[axis].positionPercent = fraction(&along(p, axis), along(parent->getContentSize(), axis),
                                           _axes[axis].usingPositionPercent);
  _owner->setPosition(p);
  refreshMargins(X);
  refreshMargins(Y);
}

const Vec2& LayoutComponent::getAnchorPosition() const { return _owner ? _owner->getAnchorPoint() : Vec2::ZERO; }

void LayoutComponent::setAnchorPosition(const Vec2& anchor) {
  if (!ownerFor("setAnchorPosition")) return;
  // Comparing the bounding box before and after the anchor change gives the shift that puts the
  // box back. Example: width 40, anchor x going from 0 to 0.5 moves the box 20 left, so the
  // position gains 20.
  const Rect before = _owner->getBoundingBox();
  _owner->setAnchorPoint(anchor);
  const Rect after = _owner->getBoundingBox();
  const Vec2 shift(before.origin.x - after.origin.x, before.origin.y - after.origin.y);
  setPosition(_owner->getPosition() + shift);
}

void LayoutComponent::setPositionPercentEnabled(int axis, bool enable) {
  _axes[axis].usingPositionPercent = enable;
  if (enable) _axes[axis].edge = 0;
}

void LayoutComponent::setPositionPercent(int axis, float percent) {
  _axes[axis].positionPercent = percent;
  if (Node* parent = getOwnerParent()) {
    Vec2 position = _owner->getPosition();
    // Example: a percent of 0.25 in a parent 200 wide places the owner at x 50, and the margins
    // follow.
    along(position, axis) = along(parent->getContentSize(), axis) * percent;
    _owner->setPosition(position);
    refreshMargins(axis);
  }
}

// --------------------------------------------------------------------- size

const Size& LayoutComponent::getSize() const { return _owner ? _owner->getContentSize() : Size::ZERO; }

float LayoutComponent::getSizeWidth() const { return getSize().width; }

float LayoutComponent::getSizeHeight() const { return getSize().height; }

void LayoutComponent::setSize(const Size& size) {
  if (!ownerFor("setSize")) return;
  Node* parent = getOwnerParent();
  if (!parent) {
    _owner->setContentSize(size);
    return;
  }
  Size s = size;
  for (int axis : {X, Y})
    _axes[axis].percentSize = fraction(&along(s, axis), along(parent->getContentSize(), axis),
                                       _axes[axis].usingPercentSize);
  _owner->setContentSize(s);
  refreshMargins(X);
  refreshMargins(Y);
}

// Changes one dimension and keeps the other. The percent and margins are updated only when there
// is a parent.
void LayoutComponent::setLength(int axis, float length) {
  if (!ownerFor(axis == X ? "setSizeWidth" : "setSizeHeight")) return;
  Size s = _owner->getContentSize();
  along(s, axis) = length;
  Node* parent = getOwnerParent();
  if (parent)
    _axes[axis].percentSize = fraction(&along(s, axis), along(parent->getContentSize(), axis),
                                       _axes[axis].usingPercentSize);
  _owner->setContentSize(s);
  if (parent) refreshMargins(axis);
}

void LayoutComponent::setPercentSizeEnabled(int axis, bool enable) {
  _axes[axis].usingPercentSize = enable;
  if (enable) _axes[axis].stretch = false;
}

void LayoutComponent::setStretchEnabled(int axis, bool enable) {
  _axes[axis].stretch = enable;
  if (enable) _axes[axis].usingPercentSize = false;
}

void LayoutComponent::setPercentSize(int axis, float percent) {
  _axes[axis].percentSize = percent;
  if (Node* parent = getOwnerParent()) {
    Size s = _owner->getContentSize();
    along(s, axis) = along(parent->getContentSize(), axis) * percent;
    _owner->setContentSize(s);
    refreshMargins(axis);
  }
}

// Only sets the flags on both axes; unlike setPercentSizeEnabled, it leaves stretch alone.
void LayoutComponent::setUsingPercentContentSize(bool enable) {
  _axes[X].usingPercentSize = enable;
  _axes[Y].usingPercentSize = enable;
}

void LayoutComponent::setPercentContentSize(const Vec2& percent) {
  setPercentWidth(percent.x);
  setPercentHeight(percent.y);
}

// ------------------------------------------------------------------ refresh

void LayoutComponent::refreshAxis(int axis, float parent, float anchor, float* length, float* position) const {
  const Axis& a = _axes[axis];
  // Edge 0 works from the percentages. Edges 1 and 2 hold the low or high margin, sizing by
  // percent when percent size or stretch is on. Edge 3 stretches between both margins, or else
  // sizes by percent and places by percent position. Percent-only mode skips every edge case and
  // the edge-0 stretch.
  switch (a.edge) {
    case 0:
      if (a.stretch && !_percentOnly) {
        *length = parent * a.percentSize;
        *position = a.lowMargin + anchor * *length;
      } else {
        if (a.usingPositionPercent) *position = parent * a.positionPercent;
        if (a.usingPercentSize) *length = parent * a.percentSize;
      }
      break;
    case 1:
    case 2:
      if (_percentOnly) break;
      if (a.usingPercentSize || a.stretch) *length = parent * a.percentSize;
      // Example for edge 2: parent 200, right margin 130, anchor 0.5, length 40 gives
      // 200-(130+20)=50, the same x the margins were taken from.
      if (a.edge == 1)
        *position = a.lowMargin + anchor * *length;
      else
        *position = parent - (a.highMargin + (1.0f - anchor) * *length);
      break;
    case 3:
      if (_percentOnly) break;
      // Example: parent 200 with margins 30 and 130 gives length 40 and position 30+0.5*40=50.
      // Margins wider than the parent give length 0.
      if (a.stretch) {
        *length = std::max(0.0f, parent - a.lowMargin - a.highMargin);
        *position = a.lowMargin + anchor * *length;
      } else {
        if (a.usingPercentSize) *length = parent * a.percentSize;
        *position = parent * a.positionPercent;
      }
      break;
    default:
      break;
  }
}

void LayoutComponent::refreshLayout() {
  // An inactive component, or one whose owner has no parent, leaves the owner untouched.
  if (!_actived) return;
  Node* parent = getOwnerParent();
  if (!parent) return;
  const Size& p = parent->getContentSize();
  const Vec2& a = _owner->getAnchorPoint();
  Size s = _owner->getContentSize();
  Vec2 position = _owner->getPosition();
  for (int axis : {X, Y})
    refreshAxis(axis, along(p, axis), along(a, axis), &along(s, axis), &along(position, axis));
  // Position is written before size; both come from the sizes read above.
  _owner->setPosition(position);
  _owner->setContentSize(s);
  // A page view places its pages first; a subclass goes the common way.
  Node* owner = _owner.get();
  if (typeid(*owner) == typeid(PageView)) {
    auto* pageView = static_cast<PageView*>(owner);
    pageView->forceDoLayout();
    for (auto* page : pageView->getPages()) Helper::doLayout(page);
  } else {
    Helper::doLayout(_owner);
  }
}

}  // namespace kite::ui
