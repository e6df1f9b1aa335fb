// One action-manager step with 100,000 running actions (moves, rotations,
// fades and sequences on 25,000 nodes), and the heap allocations per step.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "actions/ActionInterval.h"
#include "actions/ActionManager.h"
#include "actions/ActionTransform.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/Director.h"
#include "nodes/Node.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// Counts every heap allocation, to show that a warm step makes none.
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

static void BM_ActionManagerStep(benchmark::State& state) {
  using namespace kite;
  constexpr int kNodes = 25000;
  Director::getInstance();
  auto* manager = new ActionManager();
  std::vector<Node*> nodes;
  for (int i = 0; i < kNodes; ++i) {
    Node* node = Node::create();
    node->retain();
    nodes.push_back(node);
    float d = 0.5f + static_cast<float>(i % 7) * 0.25f;
    manager->addAction(RepeatForever::create(MoveBy::create(d, Vec2(10, 5))), node, false);
    manager->addAction(RepeatForever::create(RotateBy::create(d, 90)), node, false);
    manager->addAction(
        RepeatForever::create(Sequence::create(FadeTo::create(d, 0), FadeTo::create(d, 255), nullptr)),
        node, false);
    manager->addAction(RepeatForever::create(Sequence::create(
                           MoveBy::create(d, Vec2(0, 3)), DelayTime::create(0.1f),
                           ScaleTo::create(d, 2.0f), nullptr)),
                       node, false);
  }
  PoolManager::getInstance()->getCurrentPool()->clear();
  for (int i = 0; i < 120; ++i) manager->update(1.0f / 60.0f);  // warm

  long before = g_allocations.load();
  for (auto _ : state) manager->update(1.0f / 60.0f);
  state.counters["allocs_per_step"] = benchmark::Counter(
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations()));
  state.counters["actions"] = 4.0 * kNodes;

  manager->release();
  for (Node* node : nodes) node->release();
}
BENCHMARK(BM_ActionManagerStep)->Unit(benchmark::kMillisecond);
