/*
 * Positions a layout's widget children and never resizes them. The two linear managers walk the
 * children in order and stack each one after the previous, keeping a running top or left boundary.
 * The relative manager places each child inside the layout or beside a named sibling. Every
 * placement uses the layout's content coordinates, with y growing upward, and turns an edge
 * position into an anchor position using the widget's anchor point and content size. The relative
 * manager keeps per-call state in members: getAllWidgets fills the child list and name map, each
 * pass sets _widget before the two caculate methods run, and doLayout clears it all at the end.
 */
#include "ui/LayoutManager.h"

#include "ui/Widget.h"

namespace kite::ui {

namespace {

template <typename T>
T* newLayoutManager() {
  // Allocation failure yields null instead of an exception, so callers of create must check the
  // result.
  auto* manager = new (std::nothrow) T();
  if (manager) manager->autorelease();
  return manager;
}

// Calls place(widget, parameter, anchor, size) for each widget child whose
// current parameter is linear, in child order.
template <typename Place>
void forEachLinearChild(LayoutProtocol* layout, Place place) {
  const Vector<Node*> children = layout->getLayoutElements();
  for (Node* child : children) {
    auto* widget = dynamic_cast<Widget*>(child);
    if (!widget) continue;
    auto* parameter = dynamic_cast<LinearLayoutParameter*>(widget->getLayoutParameter());
    // Non-widget children, and widgets whose parameter is missing or not linear, are skipped: they
    // keep their positions and take no space in the stack.
    if (parameter) place(widget, parameter, widget->getAnchorPoint(), widget->getContentSize());
  }
}

RelativeLayoutParameter* relativeParameterOf(Widget* widget) {
  return dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
}

}  // namespace

LinearVerticalLayoutManager* LinearVerticalLayoutManager::create() {
  return newLayoutManager<LinearVerticalLayoutManager>();
}

void LinearVerticalLayoutManager::doLayout(LayoutProtocol* layout) {
  const Size layoutSize = layout->getLayoutContentSize();
  // Running top edge for the next child: it starts at the layout's top and moves down by each
  // placed child's height plus its top and bottom margins.
  float topBoundary = layoutSize.height;
  forEachLinearChild(layout, [&](Widget* widget, LinearLayoutParameter* parameter, const Vec2& ap, const Size& cs) {
    // Default and LEFT gravity put the left edge at x = 0; the anchor offset turns that edge into
    // a position.
    float x = ap.x * cs.width;
    switch (parameter->getGravity()) {
      case LinearLayoutParameter::LinearGravity::RIGHT:
        x = layoutSize.width - (1.0f - ap.x) * cs.width;
        break;
      case LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL:
        // With layout width 200, widget width 50 and anchor x 0.5 this gives 100, centring the
        // widget; with anchor x 0 it gives 75, so the widget spans 75 to 125.
        x = layoutSize.width / 2.0f - cs.width * (0.5f - ap.x);
        break;
      default:
        break;
    }
    // Puts the widget's top edge on the boundary. Example: layout height 300 and a first child 50
    // by 40 with anchor (0.5, 0.5) and top margin 10 give y = 300 - 20 - 10 = 270.
    float y = topBoundary - (1.0f - ap.y) * cs.height;
    const Margin& margin = parameter->getMargin();
    x += margin.left;
    y -= margin.top;
    widget->setPosition(Vec2(x, y));
    // The next child starts below this one's bottom edge and bottom margin: 270 - 20 - 0 = 250 in
    // the example above. The right margin is never read in this manager.
    topBoundary = widget->getPosition().y - ap.y * cs.height - margin.bottom;
  });
}

LinearHorizontalLayoutManager* LinearHorizontalLayoutManager::create() {
  return newLayoutManager<LinearHorizontalLayoutManager>();
}

void LinearHorizontalLayoutManager::doLayout(LayoutProtocol* layout) {
  const Size layoutSize = layout->getLayoutContentSize();
  // Running left edge for the next child, starting at the layout's left side.
  float leftBoundary = 0.0f;
  forEachLinearChild(layout, [&](Widget* widget, LinearLayoutParameter* parameter, const Vec2& ap, const Size& cs) {
    float x = leftBoundary + ap.x * cs.width;
    // Default and TOP gravity put the top edge on the layout's top.
    float y = layoutSize.height - (1.0f - ap.y) * cs.height;
    switch (parameter->getGravity()) {
      case LinearLayoutParameter::LinearGravity::BOTTOM:
        // BOTTOM puts the bottom edge at y = 0; the top margin is still subtracted below, which
        // pushes the widget lower.
        y = ap.y * cs.height;
        break;
      case LinearLayoutParameter::LinearGravity::CENTER_VERTICAL:
        y = layoutSize.height / 2.0f - cs.height * (0.5f - ap.y);
        break;
      default:
        break;
    }
    const Margin& margin = parameter->getMargin();
    x += margin.left;
    y -= margin.top;
    widget->setPosition(Vec2(x, y));
    // The next child starts after this one's right boundary plus its right margin; the bottom
    // margin is never read in this manager.
    leftBoundary = widget->getRightBoundary() + margin.right;
  });
}

RelativeLayoutManager* RelativeLayoutManager::create() { return newLayoutManager<RelativeLayoutManager>(); }

// The returned count includes widgets with a non-relative parameter, so doLayout may allow more
// passes than there are widgets to place.
int RelativeLayoutManager::getAllWidgets(LayoutProtocol* layout) {
  const Vector<Node*> children = layout->getLayoutElements();
  _widgetChildren.clear();
  _widgetsByRelativeName.clear();
  for (Node* child : children) {
    auto* widget = dynamic_cast<Widget*>(child);
    if (!widget) continue;
    // A widget whose current parameter is of another kind is counted but left alone.
    if (RelativeLayoutParameter* parameter = relativeParameterOf(widget)) {
      // Clearing the placed flag makes every relative child eligible again, so a previous layout
      // never counts as placed.
      parameter->setPut(false);
      // emplace keeps the first widget for a duplicate name; an empty name is stored but
      // findRelativeSibling never looks it up.
      _widgetsByRelativeName.emplace(parameter->getRelativeName(), widget);
    }
    _widgetChildren.pushBack(widget);
  }
  return static_cast<int>(_widgetChildren.size());
}

Widget* RelativeLayoutManager::findRelativeSibling(const std::string& name) const {
  // An empty target name means no sibling, so the widget is treated as if its sibling were
  // missing.
  if (name.empty()) return nullptr;
  auto it = _widgetsByRelativeName.find(name);
  return it == _widgetsByRelativeName.end() ? nullptr : it->second;
}

void RelativeLayoutManager::doLayout(LayoutProtocol* layout) {
  // Each pass either places at least one widget or ends the loop, so the widget count bounds the
  // passes any sibling chain needs. Example: with child order A then B, A below B and B at the
  // parent's top left, pass 0 places B and skips A, and pass 1 places A. Widgets in a cycle, or
  // aligned to themselves, never see a placed sibling and keep their old positions.
  _widgetsCount = getAllWidgets(layout);
  for (int pass = 0; pass < _widgetsCount; ++pass) {
    bool placedAny = false;
    for (Widget* widget : _widgetChildren) {
      RelativeLayoutParameter* parameter = relativeParameterOf(widget);
      // Skips widgets already placed in an earlier pass of this call, and children without a
      // relative parameter.
      if (!parameter || parameter->isPut()) continue;
      // The caculate methods read the widget from this member, so it must be set before they run.
      _widget = widget;
      // Left for a later pass while its sibling is still unplaced.
      if (!caculateFinalPositionWithRelativeWidget(layout)) continue;
      caculateFinalPositionWithRelativeAlign();
      widget->setPosition(Vec2(_finalPositionX, _finalPositionY));
      parameter->setPut(true);
      placedAny = true;
    }
    // A pass that places nothing leaves every later pass nothing to do.
    if (!placedAny) break;
  }
  // Drops the per-call pointers so no widget is referenced between layouts.
  _widgetChildren.clear();
  _widgetsByRelativeName.clear();
  _widget = nullptr;
  _relativeWidgetLP = nullptr;
}

// Writes the anchor position, before margins, into _finalPositionX and _finalPositionY. Alignments
// 10 to 21 measure from the sibling's edges; 0 to 9 measure from the layout's edges.
bool RelativeLayoutManager::caculateFinalPositionWithRelativeWidget(LayoutProtocol* layout) {
  using Align = RelativeLayoutParameter::RelativeAlign;
  const Vec2 ap = _widget->getAnchorPoint();
  const Size cs = _widget->getContentSize();
  const float w = cs.width;
  const float h = cs.height;
  const Size layoutSize = layout->getLayoutContentSize();
  const float W = layoutSize.width;
  const float H = layoutSize.height;
  _finalPositionX = 0.0f;
  _finalPositionY = 0.0f;

  RelativeLayoutParameter* parameter = relativeParameterOf(_widget);
  Widget* sibling = findRelativeSibling(parameter->getRelativeToWidgetName());
  _relativeWidgetLP = sibling ? relativeParameterOf(sibling) : nullptr;

  const Align align = parameter->getAlign();
  const int value = static_cast<int>(align);
  if (value >= static_cast<int>(Align::LOCATION_ABOVE_LEFTALIGN)) {
    // An unknown value above 21, or a sibling name that matches no relative child, counts as
    // placed at (0, 0); the margin step still runs.
    if (value > static_cast<int>(Align::LOCATION_BELOW_RIGHTALIGN) || !sibling) return true;
    // Returning false asks doLayout to retry this widget in a later pass.
    if (!_relativeWidgetLP->isPut()) return false;
    const float L = sibling->getLeftBoundary();
    const float R = sibling->getRightBoundary();
    const float T = sibling->getTopBoundary();
    const float B = sibling->getBottomBoundary();
    const float sw = sibling->getContentSize().width;
    const float sh = sibling->getContentSize().height;
    // Each term puts one widget edge on one sibling edge. Example: sibling left edge 100, widget
    // width 40, anchor x 0.5 give leftOf = 100 - 20 = 80, so the widget spans 60 to 100.
    const float leftOf = L - (1.0f - ap.x) * w;
    const float rightOf = R + ap.x * w;
    const float alignLeft = L + ap.x * w;
    const float alignRight = R - (1.0f - ap.x) * w;
    // Puts the widget's centre on the sibling's centre: sibling left edge 100 and width 60, with
    // widget width 40 and anchor 0.5, give 100 + 30 + 20 - 20 = 130.
    const float centreX = L + sw / 2.0f + ap.x * w - w / 2.0f;
    const float above = T + ap.y * h;
    const float below = B - (1.0f - ap.y) * h;
    const float alignTop = T - (1.0f - ap.y) * h;
    const float alignBottom = B + ap.y * h;
    const float centreY = B + sh / 2.0f + ap.y * h - h / 2.0f;
    switch (align) {
      case Align::LOCATION_ABOVE_LEFTALIGN: _finalPositionX = alignLeft; _finalPositionY = above; break;
      case Align::LOCATION_ABOVE_CENTER: _finalPositionX = centreX; _finalPositionY = above; break;
      case Align::LOCATION_ABOVE_RIGHTALIGN: _finalPositionX = alignRight; _finalPositionY = above; break;
      case Align::LOCATION_LEFT_OF_TOPALIGN: _finalPositionX = leftOf; _finalPositionY = alignTop; break;
      case Align::LOCATION_LEFT_OF_CENTER: _finalPositionX = leftOf; _finalPositionY = centreY; break;
      case Align::LOCATION_LEFT_OF_BOTTOMALIGN: _finalPositionX = leftOf; _finalPositionY = alignBottom; break;
      case Align::LOCATION_RIGHT_OF_TOPALIGN: _finalPositionX = rightOf; _finalPositionY = alignTop; break;
      case Align::LOCATION_RIGHT_OF_CENTER: _finalPositionX = rightOf; _finalPositionY = centreY; break;
      case Align::LOCATION_RIGHT_OF_BOTTOMALIGN: _finalPositionX = rightOf; _finalPositionY = alignBottom; break;
      case Align::LOCATION_BELOW_LEFTALIGN: _finalPositionX = alignLeft; _finalPositionY = below; break;
      case Align::LOCATION_BELOW_CENTER: _finalPositionX = centreX; _finalPositionY = below; break;
      case Align::LOCATION_BELOW_RIGHTALIGN: _finalPositionX = alignRight; _finalPositionY = below; break;
      default: break;
    }
    return true;
  }

  // Parent alignments use the same edge-to-anchor conversion against the layout's edges; NONE is
  // treated as the top-left corner.
  const float left = ap.x * w;
  const float centreX = W / 2.0f - (0.5f - ap.x) * w;
  const float right = W - (1.0f - ap.x) * w;
  const float top = H - (1.0f - ap.y) * h;
  const float centreY = H / 2.0f - (0.5f - ap.y) * h;
  const float bottom = ap.y * h;
  switch (align) {
    case Align::NONE:
    case Align::PARENT_TOP_LEFT: _finalPositionX = left; _finalPositionY = top; break;
    case Align::PARENT_TOP_CENTER_HORIZONTAL: _finalPositionX = centreX; _finalPositionY = top; break;
    case Align::PARENT_TOP_RIGHT: _finalPositionX = right; _finalPositionY = top; break;
    case Align::PARENT_LEFT_CENTER_VERTICAL: _finalPositionX = left; _finalPositionY = centreY; break;
    case Align::CENTER_IN_PARENT: _finalPositionX = centreX; _finalPositionY = centreY; break;
    case Align::PARENT_RIGHT_CENTER_VERTICAL: _finalPositionX = right; _finalPositionY = centreY; break;
    case Align::PARENT_LEFT_BOTTOM: _finalPositionX = left; _finalPositionY = bottom; break;
    case Align::PARENT_BOTTOM_CENTER_HORIZONTAL: _finalPositionX = centreX; _finalPositionY = bottom; break;
    case Align::PARENT_RIGHT_BOTTOM: _finalPositionX = right; _finalPositionY = bottom; break;
    default: break;  // below 0: (0, 0)
  }
  return true;
}

// Moves the position away from the edges the widget was aligned against, by the matching margins:
// a left edge adds left, a right edge subtracts right, a top edge subtracts top, and a bottom edge
// adds bottom.
void RelativeLayoutManager::caculateFinalPositionWithRelativeAlign() {
  RelativeLayoutParameter* parameter = relativeParameterOf(_widget);
  const Margin& m = parameter->getMargin();
  switch (static_cast<int>(parameter->getAlign())) {
    // The numbers are RelativeAlign values. 0, 1, 16 and 19 are NONE, PARENT_TOP_LEFT,
    // LOCATION_RIGHT_OF_TOPALIGN and LOCATION_BELOW_LEFTALIGN, and each meets a left edge and a
    // top edge.
    case 0: case 1: case 16: case 19: _finalPositionX += m.left; _finalPositionY -= m.top; break;
    case 2: case 20: _finalPositionY -= m.top; break;
    // 13 is LOCATION_LEFT_OF_TOPALIGN: it sits against the sibling's left edge, so its right
    // margin moves it further left.
    case 3: case 13: case 21: _finalPositionX -= m.right; _finalPositionY -= m.top; break;
    case 4: case 17: _finalPositionX += m.left; break;
    case 6: case 14: _finalPositionX -= m.right; break;
    case 7: case 10: case 18: _finalPositionX += m.left; _finalPositionY += m.bottom; break;
    case 8: case 11: _finalPositionY += m.bottom; break;
    case 9: case 12: case 15: _finalPositionX -= m.right; _finalPositionY += m.bottom; break;
    default: break;  // 5 and unknown values
  }
}

}  // namespace kite::ui
