/*
 * Implements a touch-driven menu layer and its layout helpers. initWithArray sizes the layer to
 * the window, adds the items as children and registers a one-by-one touch listener that forwards
 * to the four onTouch methods. A press runs from onTouchBegan, which picks the hit item and
 * remembers the camera it was seen through, to onTouchEnded, which activates that item. _state,
 * _selectedItem and _selectedWithCamera carry the press between those calls, and onExit and
 * removeChild reset parts of them. The align methods only set child positions.
 */
#include "nodes/Menu.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <new>
#include <vector>

#include "app/Director.h"
#include "foundation/KeepAlive.h"
#include "foundation/EventDispatcher.h"
#include "foundation/EventListenerTouch.h"
#include "foundation/Log.h"
#include "foundation/ScriptSupport.h"
#include "foundation/Touch.h"
#include "foundation/Utils.h"
#include "nodes/Camera.h"
#include "nodes/MenuItem.h"

namespace kite {

namespace {

// The larger of a running maximum and a height or width, NaN ignored.
unsigned int maxOf(unsigned int current, float value) {
  // A NaN value leaves the maximum as it is; the result never drops below current, because
  // std::max compares against it.
  if (std::isnan(value)) return current;
  return utils::truncateToUInt32(std::max(static_cast<float>(current), value));
}

// The count at index, or 0 (logged) when the list does not reach it.
int countAt(const ValueVector& counts, size_t index, const char* what) {
  // An index past the end of the list reads as 0. Any count that is not positive is logged and
  // returned, and the callers stop laying out at that point.
  const int count = index < counts.size() ? counts[index].asInt() : 0;
  if (count <= 0) log("Menu: no item count for %s %d; the remaining items stay where they are", what, int(index));
  return count;
}

}  // namespace

Menu* Menu::create() { return createWithArray(Vector<MenuItem*>()); }

// Reads MenuItem pointers until it reaches a null one; a null first item gives an empty menu
// without touching the argument list.
Menu* Menu::create(MenuItem* item, ...) {
  Vector<MenuItem*> items;
  if (item) {
    items.pushBack(item);
    va_list args;
    va_start(args, item);
    while (MenuItem* next = va_arg(args, MenuItem*)) items.pushBack(next);
    va_end(args);
  }
  return createWithArray(items);
}

Menu* Menu::createWithItem(MenuItem* item) { return create(item, nullptr); }

// If init fails, the half-built menu is deleted; delete on a null pointer does nothing.
Menu* Menu::createWithArray(const Vector<MenuItem*>& arrayOfItems) {
  auto* menu = new (std::nothrow) Menu();
  if (menu && menu->initWithArray(arrayOfItems)) {
    menu->autorelease();
    return menu;
  }
  delete menu;
  return nullptr;
}

Menu::~Menu() = default;

bool Menu::init() { return initWithArray(Vector<MenuItem*>()); }

bool Menu::initWithArray(const Vector<MenuItem*>& arrayOfItems) {
  if (!Layer::init()) return false;
  _enabled = true;
  // The layer is sized to the window and positioned at its centre with the anchor ignored for
  // positioning; the align methods work around (0, 0) and subtract half the window size where they
  // use window-wide positions.
  const Size s = _director->getWinSize();
  ignoreAnchorPointForPosition(true);
  setAnchorPoint(Vec2(0.5f, 0.5f));
  setContentSize(s);
  setPosition(s.width / 2, s.height / 2);

  int z = 0;
  // Items get z orders 0, 1, 2 and so on, in list order.
  for (auto* item : arrayOfItems) addChild(item, z++);

  _selectedItem = nullptr;
  _state = State::WAITING;
  setCascadeColorEnabled(true);
  setCascadeOpacityEnabled(true);

  auto* listener = EventListenerTouchOneByOne::create();
  // The lambdas capture this, and the listener is tied to the menu through scene graph priority;
  // swallowing keeps a press the menu claims from reaching other listeners.
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
  listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
  listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
  listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
  _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
  return true;
}

MenuItem* Menu::getSelectedItem() const {
  MenuItem* item = _selectedItem.get();
  // A weak reference can read null, and a live item may have moved to another parent; both cases
  // read as no selection.
  return item && item->getParent() == this ? item : nullptr;
}

void Menu::removeChild(Node* child, bool cleanup) {
  // Drops the selection first, so the end of a press that began on this item cannot activate it.
  if (child && child == _selectedItem.get()) _selectedItem = nullptr;
  Node::removeChild(child, cleanup);
}

void Menu::onEnter() {
  // When the script hook reports that it handled the event, the layer's own enter is skipped
  // entirely.
  if (_scriptType == 2 && ScriptEngineManager::sendNodeEventToJSExtended(this, 0)) return;
  Layer::onEnter();
}

void Menu::onExit() {
  if (_scriptType == 2 && ScriptEngineManager::sendNodeEventToJSExtended(this, 1)) return;
  // A press in progress is abandoned: its item is unselected and the state returns to WAITING, so
  // the next onTouchBegan is not refused.
  if (_state == State::TRACKING_TOUCH) {
    if (MenuItem* item = getSelectedItem()) item->unselected();
    _selectedItem = nullptr;
    _state = State::WAITING;
  }
  Layer::onExit();
}

bool Menu::onTouchBegan(Touch* touch, Event* /*event*/) {
  const Camera* camera = Camera::getVisitingCamera();
  // A press is claimed only while the menu is waiting, visible, enabled and seen through a camera,
  // and only if every ancestor is also visible.
  if (_state != State::WAITING || !_visible || !_enabled || !camera) return false;
  for (Node* c = _parent; c; c = c->getParent())
    if (!c->isVisible()) return false;
  MenuItem* item = getItemForTouch(touch, camera);
  // This is assigned even when null, which clears any stale selection left by an earlier press.
  _selectedItem = item;
  if (!item) return false;
  _state = State::TRACKING_TOUCH;
  // Remembered so that moves are hit-tested through the same camera; if that camera goes away, the
  // weak reference reads null and moves find no item.
  _selectedWithCamera = const_cast<Camera*>(camera);
  item->selected();
  return true;
}

void Menu::onTouchMoved(Touch* touch, Event* /*event*/) {
  MenuItem* current = getItemForTouch(touch, _selectedWithCamera);
  MenuItem* last = getSelectedItem();
  // Sliding onto another item moves the highlight to it. Sliding off every item unselects the last
  // one and leaves nothing selected, so lifting the finger there activates nothing.
  if (current != last) {
    if (last) last->unselected();
    _selectedItem = current;
    if (current) current->selected();
  }
}

void Menu::onTouchEnded(Touch* /*touch*/, Event* /*event*/) {
  MenuItem* item = getSelectedItem();
  KeepAlive hold(this, item);  // the item's callback may remove the menu or the item
  if (item) {
    item->unselected();
    item->activate();
  }
  // Reset only after activation, which runs while hold keeps both the menu and the item alive.
  _state = State::WAITING;
  _selectedWithCamera = nullptr;
}

void Menu::onTouchCancelled(Touch* /*touch*/, Event* /*event*/) {
  // Unselects without activating; the remembered camera is left as it is.
  KeepAlive hold(this);
  if (MenuItem* item = getSelectedItem()) item->unselected();
  _state = State::WAITING;
}

MenuItem* Menu::getItemForTouch(Touch* touch, const Camera* camera) {
  if (!touch || !camera) return nullptr;
  const Vec2 location = touch->getLocation();
  // Walks the children from last to first, so among overlapping items the later child wins.
  // Hidden, disabled and non-MenuItem children are skipped. Each item is tested against its own
  // content rectangle from (0, 0) in its local space.
  for (auto it = _children.rbegin(); it != _children.rend(); ++it) {
    auto* item = dynamic_cast<MenuItem*>(*it);
    if (!item || !item->isVisible() || !item->isEnabled()) continue;
    const Size& size = item->getContentSize();
    const Rect rect(0, 0, size.width, size.height);
    if (isScreenPointInRect(location, camera, item->getWorldToNodeTransform(), rect, nullptr)) return item;
  }
  return nullptr;
}

std::string Menu::getDescription() const {
  char text[64];
  snprintf(text, sizeof(text), "<Menu | Tag = %d>", _tag);
  return text;
}

// ---------------------------------------------------------------- alignment

void Menu::alignItemsVertically() { alignItemsVerticallyWithPadding(5); }

void Menu::alignItemsVerticallyWithPadding(float padding) {
  // The total is the scaled heights plus padding between items, hence the start at -padding.
  // Heights 20, 30 and 20 with padding 5 give 80: y starts at 40 and the centres land at 30, 0 and
  // -30.
  float height = -padding;
  for (auto* child : _children) height += child->getContentSize().height * child->getScaleY() + padding;
  float y = height / 2.0f;
  for (auto* child : _children) {
    const float h = child->getContentSize().height * child->getScaleY();
    child->setPosition(0, y - h / 2.0f);
    y -= h + padding;
  }
}

void Menu::alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5); }

void Menu::alignItemsHorizontallyWithPadding(float padding) {
  // The same scheme along x: widths 40 and 60 with padding 10 give 110, so x starts at -55 and the
  // centres land at -35 and 25.
  float width = -padding;
  for (auto* child : _children) width += child->getContentSize().width * child->getScaleX() + padding;
  float x = -width / 2.0f;
  for (auto* child : _children) {
    const float w = child->getContentSize().width * child->getScaleX();
    child->setPosition(x + w / 2.0f, 0);
    x += w + padding;
  }
}

// Sums of sides are kept in 64 bits: a side is at most 2^32.
void Menu::alignItemsInColumnsWithArray(const ValueVector& rows) {
  // The first pass adds each complete row's tallest item plus a gap of 5, starting at -5 so that n
  // rows carry n-1 gaps; a partial last row adds nothing. laidOut counts the children that come
  // before the first missing or non-positive count.
  int64_t height = -5;
  size_t row = 0;
  unsigned int rowHeight = 0;
  int columnsOccupied = 0;
  int rowColumns = 0;
  size_t laidOut = 0;  // children covered by a known row count
  for (auto* child : _children) {
    rowColumns = countAt(rows, row, "row");
    if (rowColumns <= 0) break;
    ++laidOut;
    rowHeight = maxOf(rowHeight, child->getContentSize().height);
    // A row closes when this child fills its last column: with a count of 3, the third child makes
    // columnsOccupied + 1 equal 3.
    if (columnsOccupied + 1 >= rowColumns) {
      height += int64_t{rowHeight} + 5;
      columnsOccupied = 0;
      rowHeight = 0;
      ++row;
    } else {
      ++columnsOccupied;
    }
  }

  // Each row starts at its first column, a partial last row too.
  const Size winSize = _director->getWinSize();
  row = 0;
  rowHeight = 0;
  rowColumns = 0;
  columnsOccupied = 0;
  float w = 0, x = 0;
  // The 64-bit total is halved as an integer, and placement starts from that top edge and works
  // downward.
  float y = static_cast<float>(height / 2);
  size_t index = 0;
  for (auto* child : _children) {
    if (index++ >= laidOut) break;
    if (rowColumns == 0) {
      // Needs no bounds check: every child before laidOut had a positive count for its row in the
      // first pass.
      rowColumns = rows[row].asInt();
      // Columns sit at equal steps across the window. A 480-wide window with 2 columns gives w =
      // 160, x at 160 and 320, and positions of -80 and 80 after the half-window shift.
      w = winSize.width / (1.0f + static_cast<float>(rowColumns));
      x = w;
    }
    rowHeight = maxOf(rowHeight, child->getContentSize().height);
    child->setPosition(x - winSize.width / 2, y - child->getContentSize().height / 2);
    x += w;
    ++columnsOccupied;
    if (columnsOccupied >= rowColumns) {
      // Steps down by the finished row's tallest item plus the gap of 5 used in the first pass.
      y -= static_cast<float>(int64_t{rowHeight} + 5);
      columnsOccupied = 0;
      rowColumns = 0;
      rowHeight = 0;
      ++row;
    }
  }
}

void Menu::alignItemsInRowsWithArray(const ValueVector& columns) {
  // For each column, the first pass keeps the widest item and sums each item's height plus 5,
  // truncated to int32, on a start of -5. width adds each complete column's widest item plus 10,
  // starting at -10.
  std::vector<int64_t> columnWidths;
  std::vector<int64_t> columnHeights;
  int64_t width = -10;
  int64_t columnHeight = -5;
  size_t column = 0;
  unsigned int columnWidth = 0;
  int rowsOccupied = 0;
  int columnRows = 0;
  size_t laidOut = 0;
  for (auto* child : _children) {
    columnRows = countAt(columns, column, "column");
    if (columnRows <= 0) break;
    ++laidOut;
    columnWidth = maxOf(columnWidth, child->getContentSize().width);
    columnHeight += utils::truncateToInt32(child->getContentSize().height + 5);
    ++rowsOccupied;
    if (rowsOccupied >= columnRows) {
      columnWidths.push_back(columnWidth);
      columnHeights.push_back(columnHeight);
      width += int64_t{columnWidth} + 10;
      rowsOccupied = 0;
      columnWidth = 0;
      columnHeight = -5;
      ++column;
    }
  }
  // A trailing partial column is measured as far as it got.
  if (rowsOccupied > 0) {
    // Pushed so that the second pass can index columnWidths and columnHeights for the partial
    // column; width does not include it.
    columnWidths.push_back(columnWidth);
    columnHeights.push_back(columnHeight);
  }

  const Size winSize = _director->getWinSize();
  column = 0;
  columnWidth = 0;
  columnRows = 0;
  rowsOccupied = 0;
  float x = static_cast<float>(-width / 2);
  float y = 0.0f;
  size_t index = 0;
  for (auto* child : _children) {
    if (index++ >= laidOut) break;
    if (columnRows == 0) {
      // Needs no bounds check: the first pass found a positive count for every column that a
      // laid-out child reaches.
      columnRows = columns[column].asInt();
      // Each column starts from its own measured height.
      y = static_cast<float>(columnHeights[column]);
    }
    columnWidth = maxOf(columnWidth, child->getContentSize().width);
    // x is the column's left edge, and the item sits half the column's widest width to its right,
    // halved as an integer; y is shifted down by half the window height.
    child->setPosition(x + static_cast<float>(columnWidths[column] / 2), y - winSize.height / 2);
    y -= child->getContentSize().height + 10;
    ++rowsOccupied;
    if (rowsOccupied >= columnRows) {
      x += static_cast<float>(int64_t{columnWidth} + 5);
      rowsOccupied = 0;
      columnRows = 0;
      columnWidth = 0;
      ++column;
    }
  }
}

}  // namespace kite
