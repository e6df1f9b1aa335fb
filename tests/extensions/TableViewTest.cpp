#include "extensions/TableView.h"

#include <algorithm>
#include <string>
#include <vector>

#include "extensions/ExtensionFixture.h"

namespace kite {
namespace {

using extension::ScrollView;
using extension::TableView;
using extension::TableViewCell;
using extension::TableViewDataSource;
using extension::TableViewDelegate;
using Order = TableView::VerticalFillOrder;
using Calls = std::vector<std::string>;

// `count` cells 10 x 10; writes "cell <i>" for every cell it is asked for.
class Source : public TableViewDataSource {
 public:
  explicit Source(Calls* calls) : _calls(calls) {}
  Size tableCellSizeForIndex(TableView*, ssize_t) override { return Size(10, 10); }
  TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) override {
    _calls->push_back("cell " + std::to_string(idx));
    TableViewCell* cell = table->dequeueCell();
    if (!cell) {
      cell = TableViewCell::create();
      EXPECT_EQ(cell->getIdx(), KT_INVALID_INDEX);  // never placed yet
      ++created;
    }
    return cell;
  }
  ssize_t numberOfCellsInTableView(TableView*) override { return count; }

  ssize_t count = 10;
  int created = 0;

 private:
  Calls* _calls;
};

// Writes what the table tells it, with the cell's index at the time.
class Delegate : public TableViewDelegate {
 public:
  explicit Delegate(Calls* calls) : _calls(calls) {}
  void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
  void scrollViewDidZoom(ScrollView*) override { _calls->push_back("zoom"); }
  void tableCellTouched(TableView*, TableViewCell* c) override { add("touched", c); }
  void tableCellHighlight(TableView*, TableViewCell* c) override { add("highlight", c); }
  void tableCellUnhighlight(TableView*, TableViewCell* c) override { add("unhighlight", c); }
  void tableCellWillRecycle(TableView*, TableViewCell* c) override { add("recycle", c); }
  int scrolls = 0;

 private:
  void add(const char* what, TableViewCell* cell) { _calls->push_back(what + (" " + std::to_string(cell->getIdx()))); }
  Calls* _calls;
};

class TableViewTest : public test::ExtensionFrameTest {
 protected:
  // A 64 x 40 table at the window's lower left; 10 cells fill 100 points.
  TableView* shownTable(Order order = Order::BOTTOM_UP) {
    auto* table = TableView::create(&source, Size(kSize, 40));
    table->setDelegate(&delegate);
    table->setVerticalFillOrder(order);
    table->reloadData();
    drawFrame(table);
    calls.clear();
    return table;
  }
  // The indices of the cells in the container, ascending, each checked to sit
  // where its index puts it.
  std::vector<ssize_t> shown(TableView* table) {
    std::vector<ssize_t> out;
    const float height = table->getContainer()->getContentSize().height;
    for (Node* child : table->getContainer()->getChildren()) {
      auto* cell = dynamic_cast<TableViewCell*>(child);
      if (!cell) continue;
      out.push_back(cell->getIdx());
      const float y = table->getVerticalFillOrder() == Order::BOTTOM_UP ? cell->getIdx() * 10.0f
                                                                        : height - cell->getIdx() * 10.0f - 10;
      EXPECT_EQ(cell->getPosition(), Vec2(0, y)) << "cell " << cell->getIdx();
    }
    std::sort(out.begin(), out.end());
    EXPECT_EQ(std::adjacent_find(out.begin(), out.end()), out.end()) << "an index shown twice";
    EXPECT_EQ(static_cast<ssize_t>(out.size()), table->getUsedCellCount());
    return out;
  }
  static std::vector<ssize_t> range(ssize_t first, ssize_t last) {
    std::vector<ssize_t> out;
    for (ssize_t i = first; i <= last; ++i) out.push_back(i);
    return out;
  }

  Calls calls;
  Source source{&calls};
  Delegate delegate{&calls};
};

// No cells: nothing shown, no content, the delegate hears nothing; a fill
// order set while nothing is shown is only stored.
TEST_F(TableViewTest, EmptySource) {
  source.count = 0;
  auto* table = TableView::create(&source, Size(kSize, 40));
  table->setDelegate(&delegate);
  table->reloadData();
  table->setVerticalFillOrder(Order::TOP_DOWN);
  drawFrame(table);
  table->setContentOffset(Vec2(0, -10));
  EXPECT_EQ(table->getUsedCellCount(), 0);
  EXPECT_TRUE(table->getContentSize().equals(Size(0, 0)));
  EXPECT_EQ(table->getContainer()->getChildrenCount(), 0);
  EXPECT_EQ(delegate.scrolls, 0);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(table->getVerticalFillOrder(), Order::TOP_DOWN);
  EXPECT_EQ(table->cellAtIndex(0), nullptr);
  EXPECT_EQ(table->dequeueCell(), nullptr);
}

// The top of the content is shown first: bottom-up (the default) puts the
// highest indices there, top-down cell 0; switching order with cells shown
// recycles them all and fills again.
TEST_F(TableViewTest, FillOrders) {
  auto* table = shownTable();
  EXPECT_EQ(table->getVerticalFillOrder(), Order::BOTTOM_UP);
  EXPECT_TRUE(table->getContentSize().equals(Size(kSize, 100)));
  EXPECT_EQ(table->getContentOffset(), Vec2(0, -60));
  EXPECT_EQ(shown(table), range(5, 9));
  // Cell 9's top edge is the view's top edge.
  EXPECT_EQ(table->getContainer()->convertToWorldSpace(table->cellAtIndex(9)->getPosition() + Vec2(0, 10)).y, 40);

  table->setVerticalFillOrder(Order::TOP_DOWN);
  EXPECT_EQ(calls, (Calls{"recycle 5", "recycle 6", "recycle 7", "recycle 8", "recycle 9", "cell 0", "cell 1",
                          "cell 2", "cell 3", "cell 4"}));
  EXPECT_EQ(shown(table), range(0, 4));
  EXPECT_EQ(table->cellAtIndex(0)->getPosition(), Vec2(0, 90));
  EXPECT_EQ(source.created, 5);  // the second fill reused every cell
}

// A scroll by one cell height frees exactly the cell that left and asks for
// exactly the one that entered, from the free list; and back.
TEST_F(TableViewTest, OneCellScrollRecyclesOneCell) {
  struct Case {
    Order order;
    Calls forth;
    Calls back;
  } cases[] = {
      {Order::BOTTOM_UP, {"recycle 9", "cell 4"}, {"recycle 4", "cell 9"}},
      {Order::TOP_DOWN, {"recycle 0", "cell 5"}, {"recycle 5", "cell 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order == Order::BOTTOM_UP ? "bottom up" : "top down");
    auto* table = shownTable(c.order);
    table->setContentOffset(Vec2(0, -55));
    const int created = source.created;
    const auto before = shown(table);
    calls.clear();
    table->setContentOffset(Vec2(0, -45));
    EXPECT_EQ(calls, c.forth);
    calls.clear();
    table->setContentOffset(Vec2(0, -55));
    EXPECT_EQ(calls, c.back);
    EXPECT_EQ(shown(table), before);
    EXPECT_EQ(source.created, created);
  }
}

// Horizontally the cells run along x from the left edge, which is shown first.
TEST_F(TableViewTest, HorizontalLaysOutAlongX) {
  auto* table = shownTable();
  table->setDirection(ScrollView::Direction::HORIZONTAL);
  table->reloadData();
  EXPECT_TRUE(table->getContentSize().equals(Size(100, 40)));
  EXPECT_EQ(table->getContentOffset(), Vec2(0, 0));
  std::vector<ssize_t> indices;
  for (Node* child : table->getContainer()->getChildren()) {
    auto* cell = static_cast<TableViewCell*>(child);
    indices.push_back(cell->getIdx());
    EXPECT_EQ(cell->getPosition(), Vec2(cell->getIdx() * 10.0f, 0));
  }
  std::sort(indices.begin(), indices.end());
  EXPECT_EQ(indices, range(0, 6));
}

// A touch on a cell highlights it; a move past the threshold unhighlights;
// an end inside the table reports unhighlight then touched; an end outside
// reports nothing.
TEST_F(TableViewTest, TouchesOnCells) {
  shownTable();  // cells 5..9; window y 15 is content y 75, cell 7
  touch("begin", 1, 10, 15);
  touch("end", 1, 10, 15);
  EXPECT_EQ(calls, (Calls{"highlight 7", "unhighlight 7", "touched 7"}));

  calls.clear();
  touch("begin", 1, 10, 15);
  touch("move", 1, 10, 30);
  touch("end", 1, 10, 30);
  EXPECT_EQ(calls, (Calls{"highlight 7", "unhighlight 7"}));
  tick(40);  // let the drag's deceleration end

  calls.clear();
  touch("begin", 1, 10, 15);
  touch("end", 1, 10, 50);
  EXPECT_EQ(calls, (Calls{"highlight 7"}));
}

// Removing shown cell 7 moves the later cells one index down into their new
// places, with the set of shown indices: a fill asks for nothing and shows no
// index twice.
TEST_F(TableViewTest, RemoveShiftsLaterCellsDown) {
  auto* table = shownTable();
  table->setContentOffset(Vec2(0, -55));  // off the cell edges
  ASSERT_EQ(shown(table), range(5, 9));
  calls.clear();
  TableViewCell* eight = table->cellAtIndex(8);
  TableViewCell* nine = table->cellAtIndex(9);
  source.count = 9;
  table->removeCellAtIndex(7);
  EXPECT_EQ(calls, (Calls{"recycle 7"}));
  EXPECT_EQ(table->cellAtIndex(7), eight);
  EXPECT_EQ(table->cellAtIndex(8), nine);
  EXPECT_EQ(table->cellAtIndex(9), nullptr);
  EXPECT_EQ(shown(table), range(5, 8));

  calls.clear();
  table->setContentOffset(table->getContentOffset());
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(shown(table), range(5, 8));
  table->removeCellAtIndex(3);  // not shown: nothing
  EXPECT_EQ(shown(table), range(5, 8));
}

// Inserting at shown index 6 moves cells 6..9 one index up into their new
// places and asks for the new cell 6; the content grows by one cell.
TEST_F(TableViewTest, InsertShiftsLaterCellsUp) {
  auto* table = shownTable();
  TableViewCell* six = table->cellAtIndex(6);
  TableViewCell* nine = table->cellAtIndex(9);
  source.count = 11;
  table->insertCellAtIndex(6);
  EXPECT_EQ(calls, (Calls{"cell 6"}));
  EXPECT_EQ(table->cellAtIndex(7), six);
  EXPECT_EQ(table->cellAtIndex(10), nine);
  EXPECT_TRUE(table->getContentSize().equals(Size(kSize, 110)));
  EXPECT_EQ(shown(table), range(5, 10));

  calls.clear();
  table->setContentOffset(table->getContentOffset());
  EXPECT_EQ(calls, (Calls{"recycle 10"}));  // now above the view
  EXPECT_EQ(shown(table), range(5, 9));
  for (ssize_t bad : {ssize_t{KT_INVALID_INDEX}, ssize_t{11}, ssize_t{-5}}) table->insertCellAtIndex(bad);
  EXPECT_EQ(shown(table), range(5, 9));
}

}  // namespace
}  // namespace kite
