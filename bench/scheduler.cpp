// One scheduler tick with 10,000 per-frame updates and 10,000 timers.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "foundation/Scheduler.h"

namespace {

// A minimal target: both callbacks only add dt, so the tick measures scheduler overhead rather
// than user work.
class BenchTarget : public kite::Ref {
 public:
  BenchTarget() = default;
  void update(float dt) { _sum += dt; }
  void tick(float dt) { _sum += dt; }
  float _sum = 0.0f;
};

}  // namespace

static void BM_SchedulerTick(benchmark::State& state) {
  constexpr int kTargets = 10000;
  auto* scheduler = new kite::Scheduler();
  std::vector<BenchTarget*> updated, timed;
  for (int i = 0; i < kTargets; ++i) {
    updated.push_back(new BenchTarget());
    timed.push_back(new BenchTarget());
    // Priorities cycle through -1, 0 and 1: i = 0 gives -1, i = 1 gives 0, i = 2 gives 1. The
    // 10,000 updates are therefore spread over three priority values.
    scheduler->scheduleUpdate(updated.back(), i % 3 - 1, false);
    // An interval of 0 makes each timer due on every tick.
    scheduler->schedule(KT_SCHEDULE_SELECTOR(BenchTarget::tick), timed.back(), 0.0f, false);
  }
  scheduler->update(0);  // timers start

  // Counts allocations over all timed ticks together and divides by the iteration count for an
  // average per tick.
  long before = kite::bench::g_allocations.load();
  for (auto _ : state) scheduler->update(1.0f / 60.0f);
  state.counters["allocs_per_tick"] =
      benchmark::Counter(static_cast<double>(kite::bench::g_allocations.load() - before) / static_cast<double>(state.iterations()));

  scheduler->release();
  // Each target was created with new and is released once here, after the scheduler.
  for (auto* t : updated) t->release();
  for (auto* t : timed) t->release();
}
BENCHMARK(BM_SchedulerTick)->Unit(benchmark::kMicrosecond);
