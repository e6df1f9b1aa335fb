// A scrolling list of cells along one axis. Only the cells in sight are
// children of the container; cells that leave go to a free list from which
// the data source takes them again (dequeueCell).
#pragma once

#include <sys/types.h>

#include <set>
#include <vector>

#include "extensions/ScrollView.h"
#include "extensions/TableViewCell.h"

namespace kite::extension {

class TableView;

// Counts, sizes and cells of a table.
class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() {}
  // By default every cell has the table's cell size.
  virtual Size tableCellSizeForIndex(TableView* table, ssize_t /*idx*/) { return cellSizeForTable(table); }
  virtual Size cellSizeForTable(TableView* /*table*/) { return Size::ZERO; }
  // A cell from dequeueCell or a new one.
  virtual TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) = 0;
  virtual ssize_t numberOfCellsInTableView(TableView* table) = 0;
};

// Told of scrolls (not zooms), touches on cells and cells about to be recycled.
class TableViewDelegate : public ScrollViewDelegate {
 public:
  virtual void tableCellTouched(TableView* /*table*/, TableViewCell* /*cell*/) {}
  virtual void tableCellHighlight(TableView* /*table*/, TableViewCell* /*cell*/) {}
  virtual void tableCellUnhighlight(TableView* /*table*/, TableViewCell* /*cell*/) {}
  virtual void tableCellWillRecycle(TableView* /*table*/, TableViewCell* /*cell*/) {}
};

class TableView : public ScrollView, public ScrollViewDelegate {
 public:
  enum class VerticalFillOrder { TOP_DOWN = 0, BOTTOM_UP = 1 };

  static TableView* create(TableViewDataSource* dataSource, Size size);
  static TableView* create(TableViewDataSource* dataSource, Size size, Node* container);

  TableView();
  ~TableView() override;

  bool initWithViewSize(Size size, Node* container = nullptr);

  TableViewDataSource* getDataSource() { return _dataSource; }
  void setDataSource(TableViewDataSource* source) { _dataSource = source; }
  TableViewDelegate* getDelegate() { return _tableViewDelegate; }
  // The scroll view's own delegate stays the table.
  void setDelegate(TableViewDelegate* delegate) { _tableViewDelegate = delegate; }

  // A change while cells are shown reloads.
  void setVerticalFillOrder(VerticalFillOrder order);
  VerticalFillOrder getVerticalFillOrder() const { return _vordering; }

  // Drops every shown cell into the free list, lays the cells out again and
  // shows the start of the content.
  void reloadData();
  // Null when the index is not shown.
  TableViewCell* cellAtIndex(ssize_t idx);
  void updateCellAtIndex(ssize_t idx);
  // After the data source's model has grown or shrunk by the cell at idx.
  void insertCellAtIndex(ssize_t idx);
  void removeCellAtIndex(ssize_t idx);
  // The oldest free cell, or null.
  TableViewCell* dequeueCell();

  // The fill step: frees the cells that left the view and asks for those that entered.
  void scrollViewDidScroll(ScrollView* view) override;
  void scrollViewDidZoom(ScrollView* /*view*/) override {}

  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;
  void onTouchCancelled(Touch* touch, Event* event) override;

  void _updateContentSize();

  // What the fill step keeps; for tests and measurements.
  ssize_t getUsedCellCount() const { return _cellsUsed.size(); }
  ssize_t getFreeCellCount() const { return _cellsFreed.size(); }

 protected:
  ssize_t cellCount();
  // Cells laid out by the last position computation.
  ssize_t laidOutCount() const;
  // Bisection over the cell positions: the cell holding the value along the axis.
  ssize_t searchIndex(float value) const;
  ssize_t _indexFromOffset(Vec2 offset);
  Vec2 _offsetFromIndex(ssize_t index);
  void _moveCellOutOfSight(TableViewCell* cell);
  void _setIndexForCell(ssize_t index, TableViewCell* cell);
  void _addCellIfNecessary(TableViewCell* cell);
  void _updateCellPositions();
  void sortUsedCells();
  // Moves the used cells from place `from` on by `delta` indices, with their entries in the index set.
  void shiftUsedCells(ssize_t from, ssize_t delta);

  WeakRef<TableViewCell> _touchedCell;  // not owned: a handler may free it
  VerticalFillOrder _vordering = VerticalFillOrder::BOTTOM_UP;
  std::set<ssize_t> _indices;
  std::vector<float> _vCellsPositions;
  Vector<TableViewCell*> _cellsUsed;
  Vector<TableViewCell*> _cellsFreed;
  TableViewDataSource* _dataSource = nullptr;
  TableViewDelegate* _tableViewDelegate = nullptr;
  Direction _oldDirection = Direction::NONE;
  bool _isUsedCellsDirty = false;
  // Counts reloads: a step that sees it change in a handler leaves the cells to that reload.
  unsigned int _reloads = 0;
};

}  // namespace kite::extension
