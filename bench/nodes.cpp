// Visiting and transforming a tree of 10,000 nodes, depth 5, per frame: a
// frame in which nothing moved and one in which every node moved. Entering a
// chain of nodes as deep as trees may be, whose cost should grow with the
// chain's length, not its square.
#include <benchmark/benchmark.h>

#include "app/Director.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/EventDispatcher.h"
#include "foundation/EventListenerKeyboard.h"
#include "nodes/Node.h"

using namespace kite;

namespace {

// Seven children per node, five levels below the root; the fifth level is cut
// so the tree holds 10,000 nodes.
struct Tree {
  Node* root = nullptr;
  std::vector<Node*> all;

  Tree() {
    root = Node::create();
    root->retain();
    std::vector<Node*> level{root};
    for (int depth = 1; depth <= 5 && all.size() < 10000; ++depth) {
      std::vector<Node*> next;
      for (Node* parent : level) {
        for (int i = 0; i < 7 && all.size() < 10000; ++i) {
          Node* child = Node::create();
          child->setPosition(static_cast<float>(i), static_cast<float>(depth));
          child->setContentSize(Size(10, 10));
          child->setAnchorPoint(Vec2(0.5f, 0.5f));
          parent->addChild(child, i % 3 - 1);
          next.push_back(child);
          all.push_back(child);
        }
      }
      level.swap(next);
    }
    PoolManager::getInstance()->getCurrentPool()->clear();
  }
  ~Tree() { root->release(); }
};

void BM_VisitStill(benchmark::State& state) {
  Tree tree;
  Renderer* renderer = Director::getInstance()->getRenderer();
  tree.root->visit(renderer, Mat4::IDENTITY, 0);
  for (auto _ : state) tree.root->visit(renderer, Mat4::IDENTITY, 0);
  state.counters["nodes"] = static_cast<double>(tree.all.size());
}
BENCHMARK(BM_VisitStill)->Unit(benchmark::kMicrosecond);

void BM_VisitAllMoved(benchmark::State& state) {
  Tree tree;
  Renderer* renderer = Director::getInstance()->getRenderer();
  float angle = 0.0f;
  for (auto _ : state) {
    angle += 1.0f;
    for (Node* node : tree.all) node->setRotation(angle);
    tree.root->visit(renderer, Mat4::IDENTITY, 0);
  }
  state.counters["nodes"] = static_cast<double>(tree.all.size());
}
BENCHMARK(BM_VisitAllMoved)->Unit(benchmark::kMicrosecond);

// A frame's enter, the dispatch that follows it and the exit, for a chain of
// range(0) levels with a keyboard listener on its deepest node.
void BM_EnterChain(benchmark::State& state) {
  const int levels = static_cast<int>(state.range(0));
  Node* root = Node::create();
  root->retain();
  Node* last = root;
  for (int i = 1; i < levels; ++i) {
    Node* child = Node::create();
    last->addChild(child);
    last = child;
  }
  EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
  dispatcher->setEnabled(true);
  auto* listener = EventListenerKeyboard::create();
  listener->onKeyPressed = [](EventKeyboard::KeyCode, Event*) {};
  dispatcher->addEventListenerWithSceneGraphPriority(listener, last);
  PoolManager::getInstance()->getCurrentPool()->clear();
  for (auto _ : state) {
    root->onEnter();
    dispatcher->dispatchCustomEvent("bench_frame");
    root->onExit();
  }
  dispatcher->removeEventListenersForTarget(last);
  root->release();
  state.SetComplexityN(levels);
}
BENCHMARK(BM_EnterChain)
    ->Arg(Node::MAX_TREE_DEPTH / 8)
    ->Arg(Node::MAX_TREE_DEPTH / 4)
    ->Arg(Node::MAX_TREE_DEPTH / 2)
    ->Arg(Node::MAX_TREE_DEPTH)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
