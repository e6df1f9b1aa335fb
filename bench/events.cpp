// One touch dispatched through 1,000 listeners; the order is sorted once, when
// the listener set changes, not per dispatch.
#include <benchmark/benchmark.h>

#include "foundation/AutoreleasePool.h"
#include "foundation/EventDispatcher.h"
#include "foundation/EventListenerTouch.h"
#include "foundation/EventTouch.h"
#include "foundation/Touch.h"
#include "nodes/Node.h"

using namespace kite;

namespace {

constexpr int kListeners = 1000;

// Each call adds one to hits and returns false; the items figure in dispatchLoop assumes every
// listener is reached on each dispatch.
EventListenerTouchOneByOne* makeListener(int* hits) {
  auto* listener = EventListenerTouchOneByOne::create();
  listener->onTouchBegan = [hits](Touch*, Event*) {
    ++*hits;
    return false;
  };
  return listener;
}

// The same BEGAN event is dispatched every iteration, one touch with id 0 at (10, 10), and each
// dispatch is counted as one item per listener.
void dispatchLoop(benchmark::State& state, EventDispatcher* dispatcher, int& hits) {
  Touch touch;
  touch.setTouchInfo(0, 10, 10);
  EventTouch event;
  event.setEventCode(EventTouch::EventCode::BEGAN);
  event.setTouches({&touch});
  for (auto _ : state) {
    dispatcher->dispatchEvent(&event);
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kListeners);
}

void BM_TouchThroughFixedPriorityListeners(benchmark::State& state) {
  auto* dispatcher = new EventDispatcher();
  dispatcher->setEnabled(true);
  int hits = 0;
  for (int i = 0; i < kListeners; ++i)
    dispatcher->addEventListenerWithFixedPriority(makeListener(&hits), (i % 2 ? 1 : -1) * (i + 1));
  // Clearing the pool before timing keeps autorelease work out of the timed loop.
  PoolManager::getInstance()->getCurrentPool()->clear();
  dispatchLoop(state, dispatcher, hits);
  dispatcher->release();
}
BENCHMARK(BM_TouchThroughFixedPriorityListeners);

void BM_TouchThroughSceneGraphListeners(benchmark::State& state) {
  auto* dispatcher = new EventDispatcher();
  dispatcher->setEnabled(true);
  Node* scene = Node::create();
  // Retained so clearing the pool below does not release the scene, which the running-scene hook
  // keeps returning.
  scene->retain();
  scene->setEventDispatcher(dispatcher);
  dispatcher->setRunningSceneHook([scene] { return scene; });
  scene->onEnter();
  int hits = 0;
  // Ten layers of a hundred nodes each, with mixed local z orders.
  for (int layer = 0; layer < 10; ++layer) {
    Node* parent = Node::create();
    parent->setEventDispatcher(dispatcher);
    scene->addChild(parent, layer);
    for (int i = 0; i < kListeners / 10; ++i) {
      Node* node = Node::create();
      node->setEventDispatcher(dispatcher);
      // Local z orders from -5 to 5: i = 1 gives -1 and i = 2 gives 3, so siblings are not added
      // in z order.
      parent->addChild(node, (i * 37) % 11 - 5);
      dispatcher->addEventListenerWithSceneGraphPriority(makeListener(&hits), node);
    }
  }
  PoolManager::getInstance()->getCurrentPool()->clear();
  dispatchLoop(state, dispatcher, hits);
  // The scene exits and is released before the dispatcher it points to.
  scene->onExit();
  scene->release();
  dispatcher->release();
}
BENCHMARK(BM_TouchThroughSceneGraphListeners);

}  // namespace
