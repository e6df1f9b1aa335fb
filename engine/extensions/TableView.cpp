/*
 * A ScrollView that acts as its own scroll delegate and shows a list of cells supplied by a data
 * source. The cells' start positions are summed once into _vCellsPositions, and each scroll turns
 * the visible window into a first and last index by binary search, recycles the shown cells
 * outside it into the free list and asks the data source for the missing ones. Shown cells sit in
 * _cellsUsed, sorted by index when _isUsedCellsDirty is false, and _indices holds the same indices
 * for quick lookup. Delegate and data source calls may reload the table, so _reloads counts
 * reloads and a loop that sees it change stops. Touches highlight, unhighlight and report the cell
 * under a finger.
 */
#include "extensions/TableView.h"

#include <algorithm>
#include <new>

#include "foundation/KeepAlive.h"
#include "foundation/Log.h"
#include "foundation/Touch.h"

namespace kite::extension {

TableView::TableView() = default;

TableView::~TableView() = default;

TableView* TableView::create(TableViewDataSource* dataSource, Size size) {
  return create(dataSource, size, nullptr);
}

// The data source is set after init and the first layout is built from it; cells only appear with
// the first scroll.
TableView* TableView::create(TableViewDataSource* dataSource, Size size, Node* container) {
  auto* table = new (std::nothrow) TableView();
  if (!table || !table->initWithViewSize(size, container)) {
    delete table;
    return nullptr;
  }
  table->autorelease();
  table->setDataSource(dataSource);
  table->_updateCellPositions();
  table->_updateContentSize();
  return table;
}

// The table starts vertical, filling bottom-up, and receives its own scroll notifications.
bool TableView::initWithViewSize(Size size, Node* container) {
  if (!ScrollView::initWithViewSize(size, container)) return false;
  _indices.clear();
  _vordering = VerticalFillOrder::BOTTOM_UP;
  setDirection(Direction::VERTICAL);
  ScrollView::setDelegate(this);
  return true;
}

// Only a table that has shown cells needs a reload to move them.
void TableView::setVerticalFillOrder(VerticalFillOrder order) {
  if (_vordering == order) return;
  _vordering = order;
  if (!_cellsUsed.empty()) reloadData();
}

// Zero without a data source, so the methods guarded by a positive count always have one.
ssize_t TableView::cellCount() { return _dataSource ? _dataSource->numberOfCellsInTableView(this) : 0; }

// The positions table holds one more entry than there are laid-out cells.
ssize_t TableView::laidOutCount() const {
  return _vCellsPositions.empty() ? 0 : static_cast<ssize_t>(_vCellsPositions.size()) - 1;
}

// ---------------------------------------------------------- layout

void TableView::_updateCellPositions() {
  KeepAlive hold(this, _container);
  // A negative count from the data source is treated as zero.
  const ssize_t count = std::max<ssize_t>(cellCount(), 0);
  _vCellsPositions.assign(static_cast<size_t>(count) + 1, 0.0f);
  if (count == 0) return;
  float position = 0;
  // Running sums of cell lengths along the scroll axis: heights 40, 60 and 50 give 0, 40, 100,
  // 150.
  for (ssize_t i = 0; i < count; ++i) {
    _vCellsPositions[static_cast<size_t>(i)] = position;
    const Size size = _dataSource->tableCellSizeForIndex(this, i);
    position += _direction == Direction::HORIZONTAL ? size.width : size.height;
  }
  _vCellsPositions[static_cast<size_t>(count)] = position;
}

void TableView::_updateContentSize() {
  KeepAlive hold(this, _container);
  Size size = Size::ZERO;
  if (cellCount() > 0 && laidOutCount() > 0) {
    const float end = _vCellsPositions.back();
    size = _direction == Direction::HORIZONTAL ? Size(end, _viewSize.height) : Size(_viewSize.width, end);
  }
  setContentSize(size);
  // A changed direction, or a reload, resets the offset: horizontal to the start, vertical to the
  // minimum y, which shows the top; a 200 tall view over 500 of content gets y = -300.
  if (_oldDirection != _direction) {
    if (_direction == Direction::HORIZONTAL)
      setContentOffset(Vec2(0, 0));
    else
      setContentOffset(Vec2(0, minContainerOffset().y));
    _oldDirection = _direction;
  }
}

Vec2 TableView::_offsetFromIndex(ssize_t index) {
  // An index past the laid-out cells (a model grown before its layout) sits at the end.
  const float start = _vCellsPositions.empty()
                          ? 0.0f
                          : _vCellsPositions[static_cast<size_t>(std::min(std::max<ssize_t>(index, 0), laidOutCount()))];
  Vec2 offset = _direction == Direction::HORIZONTAL ? Vec2(start, 0) : Vec2(0, start);
  // Top-down order flips y so the first cell sits at the top: with positions 0, 40, 100, 150,
  // index 1 of height 60 goes to y = 150 - 40 - 60 = 50.
  if (_vordering == VerticalFillOrder::TOP_DOWN && _dataSource) {
    const Size cellSize = _dataSource->tableCellSizeForIndex(this, index);
    offset.y = _container->getContentSize().height - offset.y - cellSize.height;
  }
  return offset;
}

// Both ends of a cell count, so a value on a shared edge matches whichever cell the search reaches
// first. With 0, 40, 100, 150, 70 gives 1; -10 and an empty table give 0; 200 gives
// KT_INVALID_INDEX.
ssize_t TableView::searchIndex(float value) const {
  ssize_t low = 0;
  ssize_t high = laidOutCount() - 1;
  while (high >= low) {
    const ssize_t middle = low + (high - low) / 2;
    const float start = _vCellsPositions[static_cast<size_t>(middle)];
    const float end = _vCellsPositions[static_cast<size_t>(middle) + 1];
    if (value >= start && value <= end) return middle;
    if (value < start)
      high = middle - 1;
    else
      low = middle + 1;
  }
  return low <= 0 ? 0 : KT_INVALID_INDEX;
}

ssize_t TableView::_indexFromOffset(Vec2 offset) {
  const ssize_t maxIdx = cellCount() - 1;
  // Top-down order measures from the top of the content.
  if (_vordering == VerticalFillOrder::TOP_DOWN) offset.y = _container->getContentSize().height - offset.y;
  ssize_t index = searchIndex(_direction == Direction::HORIZONTAL ? offset.x : offset.y);
  if (index != KT_INVALID_INDEX) {
    // A cell laid out beyond the data source's current count is not a valid index.
    index = std::max<ssize_t>(0, index);
    if (index > maxIdx) index = KT_INVALID_INDEX;
  }
  return index;
}

// ----------------------------------------------------------- cells

void TableView::_setIndexForCell(ssize_t index, TableViewCell* cell) {
  // Anchored at its lower-left corner, so the position from _offsetFromIndex is that corner.
  cell->setAnchorPoint(Vec2(0, 0));
  cell->setPosition(_offsetFromIndex(index));
  cell->setIdx(index);
}

void TableView::_addCellIfNecessary(TableViewCell* cell) {
  if (cell->getParent() != _container) _container->addChild(cell);
  // Appending may break the index order, so the list is marked for sorting.
  _cellsUsed.pushBack(cell);
  _indices.insert(cell->getIdx());
  _isUsedCellsDirty = true;
}

void TableView::_moveCellOutOfSight(TableViewCell* cell) {
  // The cell must survive its recycle call and its removal from the container.
  KeepAlive hold(cell);
  const unsigned int reloads = _reloads;
  if (_tableViewDelegate) _tableViewDelegate->tableCellWillRecycle(this, cell);
  // The handler may have reloaded the table, which freed the cell already.
  if (_reloads != reloads) return;
  // Pushed onto the free list before leaving the used list, so it keeps a holder throughout.
  _cellsFreed.pushBack(cell);
  _cellsUsed.eraseObject(cell);
  _isUsedCellsDirty = true;
  _indices.erase(cell->getIdx());
  cell->reset();
  if (cell->getParent() == _container) _container->removeChild(cell, true);
}

// Sorts by index only when something was appended since the last sort.
void TableView::sortUsedCells() {
  if (!_isUsedCellsDirty) return;
  std::sort(_cellsUsed.begin(), _cellsUsed.end(),
            [](const TableViewCell* a, const TableViewCell* b) { return a->getIdx() < b->getIdx(); });
  _isUsedCellsDirty = false;
}

void TableView::shiftUsedCells(ssize_t from, ssize_t delta) {
  // All old indices go before any new one is added: in one pass, shifting cells 3 and 4 up by one
  // would insert 4 and then erase it, leaving only 5.
  for (ssize_t i = from; i < _cellsUsed.size(); ++i) _indices.erase(_cellsUsed.at(i)->getIdx());
  for (ssize_t i = from; i < _cellsUsed.size(); ++i) {
    TableViewCell* cell = _cellsUsed.at(i);
    _setIndexForCell(cell->getIdx() + delta, cell);
    _indices.insert(cell->getIdx());
  }
}

// Retained then autoreleased, so it outlives its removal from the free list until the frame ends.
TableViewCell* TableView::dequeueCell() {
  if (_cellsFreed.empty()) return nullptr;
  TableViewCell* cell = _cellsFreed.at(0);
  cell->retain();
  _cellsFreed.erase(0);
  cell->autorelease();
  return cell;
}

// The index set rejects missing indices before the linear scan.
TableViewCell* TableView::cellAtIndex(ssize_t idx) {
  if (_indices.find(idx) == _indices.end()) return nullptr;
  for (auto* cell : _cellsUsed)
    if (cell->getIdx() == idx) return cell;
  return nullptr;
}

// Replaces the shown cell at idx, if any, with a fresh one from the data source.
void TableView::updateCellAtIndex(ssize_t idx) {
  if (idx < 0) return;
  KeepAlive hold(this, _container);
  const ssize_t count = cellCount();
  if (count == 0 || idx > count - 1) return;
  // A handler that reloads the table meanwhile has shown the cell itself.
  const unsigned int reloads = _reloads;
  if (TableViewCell* shown = cellAtIndex(idx)) _moveCellOutOfSight(shown);
  if (_reloads != reloads || !_dataSource) return;
  TableViewCell* cell = _dataSource->tableCellAtIndex(this, idx);
  if (_reloads != reloads) return;
  if (!cell) {
    log("TableView: the data source gave no cell for index %zd", idx);
    return;
  }
  _setIndexForCell(idx, cell);
  _addCellIfNecessary(cell);
}

// The data source must already count the new cell. Shown cells at idx and after move up one place,
// then the new cell is added and the layout rebuilt.
void TableView::insertCellAtIndex(ssize_t idx) {
  if (idx < 0) return;
  KeepAlive hold(this, _container);
  const ssize_t count = cellCount();
  if (count == 0 || idx > count - 1) return;
  if (TableViewCell* shown = cellAtIndex(idx)) {
    // In index order, so every cell from its place on is at idx or after.
    sortUsedCells();
    shiftUsedCells(_cellsUsed.getIndex(shown), 1);
  }
  // The count check above means a data source is set here.
  TableViewCell* cell = _dataSource->tableCellAtIndex(this, idx);
  if (cell) {
    _setIndexForCell(idx, cell);
    _addCellIfNecessary(cell);
  } else {
    log("TableView: the data source gave no cell for index %zd", idx);
  }
  _updateCellPositions();
  _updateContentSize();
}

// Only a shown cell is removed; the layout is rebuilt from the data source's count and later cells
// move down one place.
void TableView::removeCellAtIndex(ssize_t idx) {
  if (idx < 0) return;
  KeepAlive hold(this, _container);
  const ssize_t count = cellCount();
  if (count == 0 || idx > count - 1) return;
  TableViewCell* cell = cellAtIndex(idx);
  if (!cell) return;
  sortUsedCells();
  const ssize_t place = _cellsUsed.getIndex(cell);
  _moveCellOutOfSight(cell);
  _updateCellPositions();
  // The list is still in index order: the later cells now start at `place`.
  _isUsedCellsDirty = false;
  shiftUsedCells(place, -1);
}

// The shown cells are taken out before their recycle calls: a handler may
// reload again, and the cells it shows are not this reload's to free.
void TableView::reloadData() {
  KeepAlive hold(this, _container);
  // Tells any recycle, scroll or cell-update loop already running that the table was rebuilt under
  // it.
  ++_reloads;
  // Forces _updateContentSize to reset the offset.
  _oldDirection = Direction::NONE;
  Vector<TableViewCell*> used = std::move(_cellsUsed);
  _cellsUsed.clear();
  _indices.clear();
  for (auto* cell : used) {
    if (_tableViewDelegate) _tableViewDelegate->tableCellWillRecycle(this, cell);
    _cellsFreed.pushBack(cell);
    cell->reset();
    if (cell->getParent() == _container) _container->removeChild(cell, true);
  }
  _updateCellPositions();
  _updateContentSize();
  // Fills the window straight away rather than waiting for the next scroll.
  if (cellCount() > 0) scrollViewDidScroll(this);
}

void TableView::scrollViewDidScroll(ScrollView* /*view*/) {
  KeepAlive hold(this, _container);
  // A handler that reloads the table has filled it afresh: the fill stops there.
  const unsigned int reloads = _reloads;
  const ssize_t count = cellCount();
  if (count <= 0) return;
  if (_tableViewDelegate) _tableViewDelegate->scrollViewDidScroll(this);
  if (_reloads != reloads) return;
  sortUsedCells();

  // The negated offset is the content point at the window's lower-left, and the window is sized in
  // container units.
  Vec2 offset = getContentOffset() * -1;
  const float width = _viewSize.width / _container->getScaleX();
  const float height = _viewSize.height / _container->getScaleY();
  const ssize_t maxIdx = std::max<ssize_t>(count - 1, 0);
  const bool topDown = _vordering == VerticalFillOrder::TOP_DOWN;

  // Bottom-up runs from the window's lower-left to its upper-right; top-down starts from its top
  // edge. With positions 0, 40, 100, 150, a window 80 tall at content y 30 shows cells 0 to 2.
  ssize_t startIdx = _indexFromOffset(topDown ? Vec2(offset.x, offset.y + height) : offset);
  if (startIdx == KT_INVALID_INDEX) startIdx = count - 1;
  ssize_t endIdx = _indexFromOffset(topDown ? Vec2(offset.x + width, offset.y)
                                            : Vec2(offset.x + width, offset.y + height));
  if (endIdx == KT_INVALID_INDEX) endIdx = count - 1;

  auto reloaded = [&] { return _reloads != reloads; };
  // In sorted order, cells before the window leave from the front and cells after it from the
  // back.
  while (!reloaded() && !_cellsUsed.empty() && _cellsUsed.front()->getIdx() < startIdx)
    _moveCellOutOfSight(_cellsUsed.front());
  while (!reloaded() && !_cellsUsed.empty()) {
    const ssize_t idx = _cellsUsed.back()->getIdx();
    if (idx > maxIdx || idx <= endIdx) break;
    _moveCellOutOfSight(_cellsUsed.back());
  }
  // Fills each visible index that has no shown cell.
  for (ssize_t i = startIdx; !reloaded() && i <= endIdx; ++i)
    if (_indices.find(i) == _indices.end()) updateCellAtIndex(i);
}

// --------------------------------------------------------- touches

bool TableView::onTouchBegan(Touch* touch, Event* event) {
  // The table and every ancestor must be visible.
  for (Node* node = this; node; node = node->getParent())
    if (!node->isVisible()) return false;
  const bool taken = ScrollView::onTouchBegan(touch, event);
  // With a single touch the cell under it is highlighted; a second finger removes the highlight.
  if (_touches.size() == 1) {
    const ssize_t index = _indexFromOffset(_container->convertTouchToNodeSpace(touch));
    _touchedCell = index == KT_INVALID_INDEX ? nullptr : cellAtIndex(index);
    if (_touchedCell && _tableViewDelegate) _tableViewDelegate->tableCellHighlight(this, _touchedCell);
  } else if (_touchedCell) {
    if (_tableViewDelegate) _tableViewDelegate->tableCellUnhighlight(this, _touchedCell);
    _touchedCell = nullptr;
  }
  return taken;
}

void TableView::onTouchMoved(Touch* touch, Event* event) {
  ScrollView::onTouchMoved(touch, event);
  // Once the touch moves past the drag threshold it is a scroll, not a tap.
  if (_touchedCell && isTouchMoved()) {
    if (_tableViewDelegate) _tableViewDelegate->tableCellUnhighlight(this, _touchedCell);
    _touchedCell = nullptr;
  }
}

void TableView::onTouchEnded(Touch* touch, Event* event) {
  if (!isVisible()) return;
  if (TableViewCell* cell = _touchedCell) {
    // Cleared before the delegate calls, which may start another touch or reload the table.
    _touchedCell = nullptr;
    KeepAlive hold(cell);
    Rect bb = getBoundingBox();
    // Only the origin is moved into world space, so the test uses the table's unscaled size.
    if (_parent) bb.origin = _parent->convertToWorldSpace(bb.origin);
    if (bb.containsPoint(touch->getLocation()) && _tableViewDelegate) {
      _tableViewDelegate->tableCellUnhighlight(this, cell);
      _tableViewDelegate->tableCellTouched(this, cell);
    }
  }
  // The base class runs after the tap is handled, so the glide and drag reset come after it.
  ScrollView::onTouchEnded(touch, event);
}

void TableView::onTouchCancelled(Touch* touch, Event* event) {
  // The base class first, then any highlight is removed without a touch being reported.
  ScrollView::onTouchCancelled(touch, event);
  if (_touchedCell) {
    if (_tableViewDelegate) _tableViewDelegate->tableCellUnhighlight(this, _touchedCell);
    _touchedCell = nullptr;
  }
}

}  // namespace kite::extension
