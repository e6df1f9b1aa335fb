// One scheduler tick with 10,000 per-frame updates and 10,000 timers.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "foundation/Scheduler.h"

namespace {

std::atomic<long> g_allocations{0};

class BenchTarget : public kite::Ref {
 public:
  BenchTarget() = default;
  void update(float dt) { _sum += dt; }
  void tick(float dt) { _sum += dt; }
  float _sum = 0.0f;
};

}  // namespace

// Counts every heap allocation, to show that a running tick makes none.
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// The pair is malloc/free on purpose; the compiler cannot see that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

static void BM_SchedulerTick(benchmark::State& state) {
  constexpr int kTargets = 10000;
  auto* scheduler = new kite::Scheduler();
  std::vector<BenchTarget*> updated, timed;
  for (int i = 0; i < kTargets; ++i) {
    updated.push_back(new BenchTarget());
    timed.push_back(new BenchTarget());
    scheduler->scheduleUpdate(updated.back(), i % 3 - 1, false);
    scheduler->schedule(KT_SCHEDULE_SELECTOR(BenchTarget::tick), timed.back(), 0.0f, false);
  }
  scheduler->update(0);  // timers start

  long before = g_allocations.load();
  for (auto _ : state) scheduler->update(1.0f / 60.0f);
  state.counters["allocs_per_tick"] =
      benchmark::Counter(static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations()));

  scheduler->release();
  for (auto* t : updated) t->release();
  for (auto* t : timed) t->release();
}
BENCHMARK(BM_SchedulerTick)->Unit(benchmark::kMicrosecond);
