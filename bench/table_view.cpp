// The table view's fill step over 1,000 and over 100,000 cells, scrolled by a
// fixed offset every frame: its time per frame should not grow with the
// count, no cell is created once the free list is warm, and the used cells
// stay within what fits in the view plus two.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <algorithm>

#include "app/Director.h"
#include "extensions/TableView.h"
#include "foundation/AutoreleasePool.h"

namespace {

using kite::Size;
using kite::Vec2;
using kite::extension::TableView;
using kite::extension::TableViewCell;

constexpr float kCellHeight = 40;
const Size kViewSize(320, 480);
constexpr float kStep = 7;      // points a frame
constexpr float kSweep = 4000;  // back and forth over this stretch

class CountingSource : public kite::extension::TableViewDataSource {
 public:
  explicit CountingSource(ssize_t count) : _count(count) {}
  Size tableCellSizeForIndex(TableView*, ssize_t) override { return Size(kViewSize.width, kCellHeight); }
  TableViewCell* tableCellAtIndex(TableView* table, ssize_t) override {
    TableViewCell* cell = table->dequeueCell();
    if (cell) return cell;
    ++created;
    return TableViewCell::create();
  }
  ssize_t numberOfCellsInTableView(TableView*) override { return _count; }
  long created = 0;

 private:
  ssize_t _count;
};

void BM_TableViewFillStep(benchmark::State& state) {
  kite::Director::getInstance();
  auto* pool = kite::PoolManager::getInstance()->getCurrentPool();
  CountingSource source(state.range(0));
  TableView* table = TableView::create(&source, kViewSize);
  table->retain();
  pool->clear();

  // Start mid-content, sweeping up and down by a fixed step.
  const float start = table->minContainerOffset().y / 2;
  float y = start;
  float direction = 1;
  auto frame = [&] {
    y += kStep * direction;
    if (y > start + kSweep || y < start) direction = -direction;
    table->setContentOffset(Vec2(0, y));
    pool->clear();
  };
  for (int i = 0; i < 2 * static_cast<int>(kSweep / kStep); ++i) frame();  // warm the free list

  const long createdBefore = source.created;
  const long allocationsBefore = kite::bench::g_allocations.load();
  ssize_t mostUsed = 0;
  for (auto _ : state) {
    frame();
    mostUsed = std::max(mostUsed, table->getUsedCellCount());
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["cells"] = static_cast<double>(state.range(0));
  state.counters["created_warm"] = static_cast<double>(source.created - createdBefore);
  state.counters["used_max"] = static_cast<double>(mostUsed);
  state.counters["fits_plus_two"] = kViewSize.height / kCellHeight + 2;
  state.counters["free"] = static_cast<double>(table->getFreeCellCount());
  state.counters["allocs_per_frame"] =
      static_cast<double>(kite::bench::g_allocations.load() - allocationsBefore) / frames;
  table->release();
}
BENCHMARK(BM_TableViewFillStep)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
