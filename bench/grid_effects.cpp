// Stepping grid effects over small and large meshes: time per vertex or tile
// (items per second) should hold between the sizes, and a warm frame makes no
// heap allocation.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <memory>

#include "actions/ActionGrid3D.h"
#include "actions/ActionTiledGrid.h"
#include "app/Director.h"
#include "nodes/NodeGrid.h"
#include "platform/host/GLContext.h"
#include "support/TestGLView.h"

namespace {

using namespace kite;

// 0: Waves3D, 1: PageTurn3D, 2: ShuffleTiles; columns and rows.
void BM_GridEffect(benchmark::State& state) {
  // One context serves every argument set; it is made current again on each run.
  static std::unique_ptr<host::GLContext> context = host::GLContext::createHeadless();
  if (!context || !context->makeCurrent()) {
    state.SkipWithError("no headless GL context");
    return;
  }
  auto* director = Director::getInstance();
  // The view is created only once, on the first run.
  if (!director->getOpenGLView()) director->setOpenGLView(test::TestGLView::create(960, 640));
  const Size size(float(state.range(1)), float(state.range(2)));
  GridAction* action = nullptr;
  // Any effect index other than 0 or 1 gives ShuffleTiles.
  switch (state.range(0)) {
    case 0: action = Waves3D::create(1, size, 5, 40); break;
    case 1: action = PageTurn3D::create(1, size); break;
    default: action = ShuffleTiles::create(1, size, 7); break;
  }
  auto* node = NodeGrid::create();
  // Both objects are retained so they live through the loop; the releases at the end balance these
  // calls.
  node->retain();
  action->retain();
  action->startWithTarget(node);
  if (!node->getGrid()) {
    state.SkipWithError("no grid");
    return;
  }
  const bool tiles = state.range(0) == 2;
  // Tile effects count cols * rows tiles and vertex effects count (cols + 1) * (rows + 1)
  // vertices: 32 x 24 gives 768 tiles or 825 vertices.
  const int64_t items = tiles ? state.range(1) * state.range(2) : (state.range(1) + 1) * (state.range(2) + 1);
  float t = 0.0f;
  // The warm update lets first-frame allocations happen before anything is counted.
  action->update(0.5f);  // warm
  long allocations = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    const long before = kite::bench::g_allocations.load();
    // t steps by 0.01 and restarts at 0 once it reaches 1.
    t = t >= 1.0f ? 0.0f : t + 0.01f;
    action->update(t);
    // Only allocations made during the update are counted.
    allocations += kite::bench::g_allocations.load() - before;
    ++frames;
  }
  state.SetItemsProcessed(frames * items);
  state.counters["allocs_per_frame"] = frames ? double(allocations) / double(frames) : 0.0;
  action->release();
  node->release();
}
BENCHMARK(BM_GridEffect)
    ->ArgNames({"effect", "cols", "rows"})
    ->Args({0, 32, 24})
    ->Args({0, 128, 96})
    ->Args({1, 32, 24})
    ->Args({1, 128, 96})
    ->Args({2, 32, 24})
    ->Args({2, 128, 96});

}  // namespace
