// One action-manager step with 100,000 running actions (moves, rotations,
// fades and sequences on 25,000 nodes), and the heap allocations per step.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "actions/ActionInterval.h"
#include "actions/ActionTransform.h"
#include "app/Director.h"
#include "foundation/AutoreleasePool.h"
#include "nodes/ActionManager.h"
#include "nodes/Node.h"

// Builds 25,000 retained nodes with four repeating actions each on a private manager, then times
// single update steps and reports the mean heap allocations per step.
static void BM_ActionManagerStep(benchmark::State& state) {
  using namespace kite;
  constexpr int kNodes = 25000;
  // The result is unused; the call only makes sure the director exists before any node or action
  // is made.
  Director::getInstance();
  auto* manager = new ActionManager();
  std::vector<Node*> nodes;
  for (int i = 0; i < kNodes; ++i) {
    Node* node = Node::create();
    // Keeps each node alive after the pool is cleared below; the matching release is the loop at
    // the end.
    node->retain();
    nodes.push_back(node);
    // Durations run from 0.5 to 2.0 in 0.25 steps by i % 7, e.g. node 10 gets 0.5 + 3 * 0.25 =
    // 1.25.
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
  // Drains the autoreleased objects made above before timing; nodes survive by their retain.
  PoolManager::getInstance()->getCurrentPool()->clear();
  for (int i = 0; i < 120; ++i) manager->update(1.0f / 60.0f);  // warm

  // Allocations are read around the timed loop only, so creation and warm-up are excluded.
  long before = kite::bench::g_allocations.load();
  for (auto _ : state) manager->update(1.0f / 60.0f);
  state.counters["allocs_per_step"] = benchmark::Counter(
      static_cast<double>(kite::bench::g_allocations.load() - before) / static_cast<double>(state.iterations()));
  // Four actions per node, 100,000 in all.
  state.counters["actions"] = 4.0 * kNodes;

  manager->release();
  for (Node* node : nodes) node->release();
}
BENCHMARK(BM_ActionManagerStep)->Unit(benchmark::kMillisecond);
