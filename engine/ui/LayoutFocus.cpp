// Layout focus: moves through the children of linear layouts, loops, and the
// hand-over to the nearest or farthest child.
#include <cfloat>
#include <cmath>

#include "foundation/Log.h"
#include "ui/Layout.h"

namespace kite::ui {

namespace {

bool isLayoutWidget(Widget* widget) { return dynamic_cast<Layout*>(widget) != nullptr; }

// Nested moves of one step; layouts that keep handing a move to each other
// (a focus-enabled layout with nothing to focus) end it here.
int s_focusMoveDepth = 0;
constexpr int kMaxFocusMoveDepth = 64;

// Counts depth for the lifetime of one findNextFocusedWidget call. The destructor undoes the count
// on every return path, so the limit applies to nesting, not to the total number of calls.
class FocusMoveDepth {
 public:
  FocusMoveDepth() { ++s_focusMoveDepth; }
  ~FocusMoveDepth() { --s_focusMoveDepth; }
  FocusMoveDepth(const FocusMoveDepth&) = delete;
  FocusMoveDepth& operator=(const FocusMoveDepth&) = delete;
  bool exceeded() const { return s_focusMoveDepth > kMaxFocusMoveDepth; }
};

}  // namespace

Widget* Layout::findNextFocusedWidget(FocusDirection direction, Widget* current) {
  const FocusMoveDepth depth;
  // Past 64 nested calls, the passing flag is cleared so the next move starts fresh, and
  // _focusedWidget is returned.
  if (depth.exceeded()) {
    _isFocusPassing = false;
    log("Layout: a focus move circles through layouts with nothing to focus; the focus stays");
    return _focusedWidget;
  }
  // A layout that is focused, or has just been handed the move, either passes the move into its
  // children or hands it up. A layout coming back from passFocusToChild means no child took focus,
  // so the parent continues from this layout.
  if (_isFocusPassing || isFocused()) {
    Layout* parent = getLayoutParent();
    _isFocusPassing = false;
    if (_passFocusToChild) {
      Widget* widget = passFocusToChild(direction, current);
      if (isLayoutWidget(widget) && parent) {
        parent->_isFocusPassing = true;
        return parent->findNextFocusedWidget(direction, this);
      }
      return widget;
    }
    // With passing off, a layout without a layout parent keeps the focus itself.
    if (!parent) return this;
    parent->_isFocusPassing = true;
    return parent->findNextFocusedWidget(direction, this);
  }
  if (!current) return nullptr;
  // A plain widget that does not hold focus is returned as it is; only focused widgets and layouts
  // move on.
  if (!current->isFocused() && !isLayoutWidget(current)) return current;

  // Only a horizontal layout moving left or right, or a vertical one moving up or down, steps
  // through the list. Absolute and relative layouts keep the current widget.
  switch (_layoutType) {
    case Type::HORIZONTAL:
      if (direction == FocusDirection::LEFT) return getPreviousFocusedWidget(direction, current);
      if (direction == FocusDirection::RIGHT) return getNextFocusedWidget(direction, current);
      break;
    case Type::VERTICAL:
      if (direction == FocusDirection::UP) return getPreviousFocusedWidget(direction, current);
      if (direction == FocusDirection::DOWN) return getNextFocusedWidget(direction, current);
      break;
    default:
      return current;
  }
  // Across the list: stay at the edge, or leave the move to the parent.
  if (isLastWidgetInContainer(this, direction) && !isWidgetAncestorSupportLoopFocus(current, direction))
    return current;
  return Widget::findNextFocusedWidget(direction, this);
}

// A layout reached by a step is marked as receiving the move and is searched from itself, so focus
// enters its children. A plain widget gets the focus event.
Widget* Layout::moveFocusTo(FocusDirection direction, Widget* current, Widget* next) {
  if (auto* layout = dynamic_cast<Layout*>(next)) {
    layout->_isFocusPassing = true;
    return layout->findNextFocusedWidget(direction, layout);
  }
  dispatchFocusEvent(current, next);
  return next;
}

Widget* Layout::getNextFocusedWidget(FocusDirection direction, Widget* current) {
  return stepFocus(direction, current, 1);
}

Widget* Layout::getPreviousFocusedWidget(FocusDirection direction, Widget* current) {
  return stepFocus(direction, current, -1);
}

// Walks from current by step, making at most one pass over the children. Out of range, a looping
// layout wraps: index 3 of 3 children goes to 0, and -1 goes to the last. A non-looping layout
// stops at the edge or leaves the move to Widget's search. The first focus-enabled widget reached
// wins.
Widget* Layout::stepFocus(FocusDirection direction, Widget* current, int step) {
  Widget* start = current;
  // Disabled widgets are skipped; a skip that comes back where it started ends.
  for (ssize_t steps = 0; steps <= _children.size(); ++steps) {
    const ssize_t index = _children.getIndex(current) + step;
    Widget* next = nullptr;
    if (index >= 0 && index < _children.size()) {
      next = getChildWidgetByIndex(index);
      // With no widget child at all, the move stays where it is.
      if (!next) return current;
    } else if (_loopFocus) {
      // Looping with no focus-enabled child: a layout keeps itself, and a plain widget gives way
      // to _focusedWidget.
      if (!checkFocusEnabledChild()) return isLayoutWidget(current) ? current : _focusedWidget;
      next = getChildWidgetByIndex(step > 0 ? 0 : _children.size() - 1);
    } else {
      if (isLastWidgetInContainer(current, direction) && !isWidgetAncestorSupportLoopFocus(this, direction))
        return isLayoutWidget(current) ? current : _focusedWidget;
      return Widget::findNextFocusedWidget(direction, this);
    }
    if (next->isFocusEnabled()) return moveFocusTo(direction, current, next);
    if (next == start) break;
    current = next;
  }
  return start;
}

// Returns this layout when no child can take focus or no widget child exists.
// findNextFocusedWidget takes that as the signal to hand the move up.
Widget* Layout::passFocusToChild(FocusDirection direction, Widget* current) {
  if (!checkFocusEnabledChild()) return this;
  Widget* previous = _focusedWidget;
  // Chooses the nearest- or farthest-child search before the index is asked for. With no
  // previously focused widget the handler stays as it was, and an empty handler means the first
  // focus-enabled child.
  findProperSearchingFunctor(direction, previous);
  const int index = onPassFocusToChild ? onPassFocusToChild(direction, previous) : findFirstFocusEnabledWidgetIndex();
  Widget* widget = getChildWidgetByIndex(index);
  if (!widget) return this;
  if (auto* layout = dynamic_cast<Layout*>(widget)) {
    layout->_isFocusPassing = true;
    return layout->findNextFocusedWidget(direction, layout);
  }
  dispatchFocusEvent(current, widget);
  return widget;
}

// Compares the centre of the widget last focused here with the first plain widget below. Example:
// moving right from x 50 into a layout whose first widget sits at x 300 chooses the nearest child,
// while moving right from x 500 chooses the farthest.
void Layout::findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget) {
  if (!baseWidget) return;
  const Vec2 previousCenter = getWorldCenterPoint(baseWidget);
  Widget* first = findFirstNonLayoutWidget();
  // Without a plain widget below, the layout's own centre.
  const Vec2 widgetCenter = getWorldCenterPoint(first ? first : this);
  bool nearest = true;
  switch (direction) {
    case FocusDirection::LEFT:
      nearest = previousCenter.x > widgetCenter.x;
      break;
    case FocusDirection::RIGHT:
      nearest = !(previousCenter.x > widgetCenter.x);
      break;
    case FocusDirection::DOWN:
      nearest = previousCenter.y > widgetCenter.y;
      break;
    case FocusDirection::UP:
      nearest = previousCenter.y < widgetCenter.y;
      break;
    default:
      return;
  }
  if (nearest)
    onPassFocusToChild = [this](FocusDirection d, Widget* base) { return findNearestChildWidgetIndex(d, base); };
  else
    onPassFocusToChild = [this](FocusDirection d, Widget* base) { return findFarthestChildWidgetIndex(d, base); };
}

// Measures from the base widget's centre to each focus-enabled child: to the centre for a plain
// widget, and to the best descendant for a layout. Index 0 comes back when nothing qualifies, and
// the first of equal distances wins.
int Layout::findNearestChildWidgetIndex(FocusDirection direction, Widget* baseWidget) {
  if (!baseWidget || baseWidget == this) return findFirstFocusEnabledWidgetIndex();
  const int value = static_cast<int>(direction);
  if (value < 0 || value > 3) return 0;
  const Vec2 baseCenter = getWorldCenterPoint(baseWidget);
  float distance = FLT_MAX;
  int found = 0;
  for (ssize_t i = 0; i < _children.size(); ++i) {
    auto* widget = dynamic_cast<Widget*>(_children.at(i));
    if (!widget || !widget->isFocusEnabled()) continue;
    auto* layout = dynamic_cast<Layout*>(widget);
    const float d = layout ? layout->calculateNearestDistance(baseWidget)
                           : (getWorldCenterPoint(widget) - baseCenter).length();
    if (d < distance) {
      found = static_cast<int>(i);
      distance = d;
    }
  }
  return found;
}

int Layout::findFarthestChildWidgetIndex(FocusDirection direction, Widget* baseWidget) {
  if (!baseWidget || baseWidget == this) return findFirstFocusEnabledWidgetIndex();
  const int value = static_cast<int>(direction);
  if (value < 0 || value > 3) return 0;
  const Vec2 baseCenter = getWorldCenterPoint(baseWidget);
  float distance = -FLT_MAX;
  int found = 0;
  for (ssize_t i = 0; i < _children.size(); ++i) {
    auto* widget = dynamic_cast<Widget*>(_children.at(i));
    if (!widget || !widget->isFocusEnabled()) continue;
    auto* layout = dynamic_cast<Layout*>(widget);
    const float d = layout ? layout->calculateFarthestDistance(baseWidget)
                           : (getWorldCenterPoint(widget) - baseCenter).length();
    if (d > distance) {
      found = static_cast<int>(i);
      distance = d;
    }
  }
  return found;
}

// Layouts are searched to any depth whatever their own focus flag; only plain widgets must be
// focus-enabled. Distances are truncated to whole points, and FLT_MAX comes back when nothing
// counts.
float Layout::calculateNearestDistance(Widget* baseWidget) {
  float distance = FLT_MAX;
  const Vec2 baseCenter = getWorldCenterPoint(baseWidget);
  for (Node* child : _children) {
    float d;
    if (auto* layout = dynamic_cast<Layout*>(child)) {
      d = std::trunc(layout->calculateNearestDistance(baseWidget));
    } else if (auto* widget = dynamic_cast<Widget*>(child); widget && widget->isFocusEnabled()) {
      d = std::trunc((getWorldCenterPoint(widget) - baseCenter).length());
    } else {
      continue;
    }
    if (d < distance) distance = d;
  }
  return distance;
}

// Same walk as calculateNearestDistance, keeping the largest truncated distance; -FLT_MAX comes
// back when nothing counts.
float Layout::calculateFarthestDistance(Widget* baseWidget) {
  float distance = -FLT_MAX;
  const Vec2 baseCenter = getWorldCenterPoint(baseWidget);
  for (Node* child : _children) {
    float d;
    if (auto* layout = dynamic_cast<Layout*>(child)) {
      d = std::trunc(layout->calculateFarthestDistance(baseWidget));
    } else if (auto* widget = dynamic_cast<Widget*>(child); widget && widget->isFocusEnabled()) {
      d = std::trunc((getWorldCenterPoint(widget) - baseCenter).length());
    } else {
      continue;
    }
    if (d > distance) distance = d;
  }
  return distance;
}

// Gives 0 as well when no child is focus-enabled, so callers still rely on getChildWidgetByIndex
// to find a widget.
int Layout::findFirstFocusEnabledWidgetIndex() {
  for (ssize_t i = 0; i < _children.size(); ++i) {
    auto* widget = dynamic_cast<Widget*>(_children.at(i));
    if (widget && widget->isFocusEnabled()) return static_cast<int>(i);
  }
  return 0;
}

// Depth-first in child order: a nested layout's plain widget comes before a later sibling widget.
Widget* Layout::findFirstNonLayoutWidget() {
  for (Node* child : _children) {
    if (auto* layout = dynamic_cast<Layout*>(child)) {
      if (Widget* found = layout->findFirstNonLayoutWidget()) return found;
    } else if (auto* widget = dynamic_cast<Widget*>(child)) {
      return widget;
    }
  }
  return nullptr;
}

// Scans forward from index, then from 0 up to index, and returns the first widget. Example: index
// 2 over [widget, sprite, sprite] finds nothing ahead and wraps to child 0.
Widget* Layout::getChildWidgetByIndex(ssize_t index) {
  const ssize_t size = _children.size();
  for (ssize_t i = index < 0 ? 0 : index; i < size; ++i)
    if (auto* widget = dynamic_cast<Widget*>(_children.at(i))) return widget;
  for (ssize_t i = 0; i < index && i < size; ++i)
    if (auto* widget = dynamic_cast<Widget*>(_children.at(i))) return widget;
  return nullptr;
}

bool Layout::checkFocusEnabledChild() const {
  for (Node* child : _children) {
    auto* widget = dynamic_cast<Widget*>(child);
    if (widget && widget->isFocusEnabled()) return true;
  }
  return false;
}

// Climbs while each layout parent is linear and the widget sits at the first or last place the
// direction faces. A move across the list's axis climbs on. The result is true once a non-layout
// parent is reached, and false at a non-linear layout or where a neighbour lies in the direction.
bool Layout::isLastWidgetInContainer(Widget* widget, FocusDirection direction) const {
  for (;;) {
    auto* parent = dynamic_cast<Layout*>(widget->getParent());
    if (!parent) return true;
    const auto& children = parent->getChildren();
    const ssize_t index = children.getIndex(widget);
    const bool first = index == 0;
    const bool last = index == children.size() - 1;
    switch (parent->getLayoutType()) {
      case Type::HORIZONTAL:
        if (direction == FocusDirection::LEFT && !first) return false;
        if (direction == FocusDirection::RIGHT && !last) return false;
        break;
      case Type::VERTICAL:
        if (direction == FocusDirection::UP && !first) return false;
        if (direction == FocusDirection::DOWN && !last) return false;
        break;
      default:
        return false;
    }
    widget = parent;
  }
}

// The nearest looping ancestor on the direction's axis gives true. A looping ancestor that is
// neither horizontal nor vertical ends the search with false. Looping linear ancestors on the
// other axis are passed over.
bool Layout::isWidgetAncestorSupportLoopFocus(Widget* widget, FocusDirection direction) const {
  for (auto* parent = dynamic_cast<Layout*>(widget->getParent()); parent;
       parent = dynamic_cast<Layout*>(parent->getParent())) {
    if (!parent->isLoopFocus()) continue;
    switch (parent->getLayoutType()) {
      case Type::HORIZONTAL:
        if (direction == FocusDirection::LEFT || direction == FocusDirection::RIGHT) return true;
        break;
      case Type::VERTICAL:
        if (direction == FocusDirection::UP || direction == FocusDirection::DOWN) return true;
        break;
      default:
        return false;
    }
  }
  return false;
}

Vec2 Layout::getWorldCenterPoint(Widget* widget) {
  auto* layout = dynamic_cast<Layout*>(widget);
  // A layout's centre comes from its accumulated child size, not its content size.
  const Size size = layout ? layout->getLayoutAccumulatedSize() : widget->getContentSize();
  return widget->convertToWorldSpace(Vec2(size.width / 2.0f, size.height / 2.0f));
}

// Sums the plain widget sizes, each with half its horizontal and vertical margins, plus the sums
// of nested layouts.
Size Layout::getLayoutAccumulatedSize() const {
  Size size;
  int widgetCount = 0;
  for (Node* child : _children) {
    if (auto* layout = dynamic_cast<Layout*>(child)) {
      size = size + layout->getLayoutAccumulatedSize();
    } else if (auto* widget = dynamic_cast<Widget*>(child)) {
      ++widgetCount;
      Margin margin;
      if (LayoutParameter* parameter = widget->getLayoutParameter()) margin = parameter->getMargin();
      const Size& cs = widget->getContentSize();
      size = size + Size(cs.width + (margin.left + margin.right) * 0.5f, cs.height + (margin.top + margin.bottom) * 0.5f);
    }
  }
  const bool linear = _layoutType == Type::VERTICAL || _layoutType == Type::HORIZONTAL;
  // A list without a plain widget has nothing to average over.
  if (linear && widgetCount == 0) return Size::ZERO;
  // A vertical list keeps the summed height and averages the width over its plain widgets; a
  // horizontal list does the reverse. Example: three widgets 30 wide sum to 90, and 90-2*90/3=30.
  if (_layoutType == Type::VERTICAL) size.width -= (widgetCount - 1) * size.width / widgetCount;
  if (_layoutType == Type::HORIZONTAL) size.height -= (widgetCount - 1) * size.height / widgetCount;
  return size;
}

}  // namespace kite::ui
