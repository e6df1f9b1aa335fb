// The 2D physics step: 500 boxes falling into an edge box, one world update
// against a bare library step of the same space; and the transform sync of
// 5,000 nodes of which 500 carry bodies, when none moved and when all did;
// contact dispatch per resting contact, and a ray cast per hit.
#include <benchmark/benchmark.h>

#include <chipmunk/chipmunk.h>

#include <vector>

#include "app/Director.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/EventDispatcher.h"
#include "nodes/Scene.h"
#include "physics/PhysicsContact.h"
#include "physics/PhysicsWorld.h"

using namespace kite;

namespace {

struct PhysicsBenchPile {
  Scene* scene = nullptr;
  PhysicsWorld* world = nullptr;
  std::vector<Node*> nodes;
  std::vector<Node*> bodies;

  // bodies boxes in a grid, plus plain nodes up to total, in an edge box.
  PhysicsBenchPile(int bodyCount, int total) {
    Director::getInstance();
    scene = Scene::createWithPhysics();
    scene->retain();
    world = scene->getPhysicsWorld();
    Node* ground = Node::create();
    ground->setPosition(500, 500);
    ground->setPhysicsBody(PhysicsBody::createEdgeBox(Size(1000, 1000)));
    scene->addChild(ground);
    Node* holder = Node::create();
    scene->addChild(holder);
    for (int i = 0; i < total; ++i) {
      Node* node = Node::create();
      node->setPosition(float(20 + (i % 40) * 24), float(20 + (i / 40) * 12));
      if (i < bodyCount) {
        node->setPhysicsBody(PhysicsBody::createBox(Size(10, 10)));
        bodies.push_back(node);
      }
      holder->addChild(node);
      nodes.push_back(node);
    }
    world->update(0, false);
    // Let the pile form so the steps measured have contacts.
    for (int i = 0; i < 60; ++i) world->update(1.0f / 60, false);
    PoolManager::getInstance()->getCurrentPool()->clear();
  }
  ~PhysicsBenchPile() { scene->release(); }
};

}  // namespace

static void BM_PhysicsWorldUpdate(benchmark::State& state) {
  PhysicsBenchPile pile(500, 500);
  for (auto _ : state) pile.world->update(1.0f / 60, false);
}
BENCHMARK(BM_PhysicsWorldUpdate)->Unit(benchmark::kMicrosecond);

// The same space stepped by the library alone: the floor for the update above.
static void BM_PhysicsBareSpaceStep(benchmark::State& state) {
  PhysicsBenchPile pile(500, 500);
  for (auto _ : state) cpSpaceStep(pile.world->getSpace(), 1.0 / 60);
}
BENCHMARK(BM_PhysicsBareSpaceStep)->Unit(benchmark::kMicrosecond);

// Bodies pushed from the tree before the step (state.range(0): all nodes moved).
static void BM_PhysicsTransformSync(benchmark::State& state) {
  PhysicsBenchPile pile(500, 5000);
  pile.world->setGravity(Vec2::ZERO);
  const bool moved = state.range(0) != 0;
  float shift = 0;
  for (auto _ : state) {
    if (moved) {
      shift = shift > 0 ? 0.0f : 0.5f;
      for (Node* node : pile.nodes) node->setPositionX(node->getPositionX() + (shift > 0 ? 0.5f : -0.5f));
    }
    pile.world->update(0, false);
  }
  state.SetLabel(moved ? "all moved" : "none moved");
}
BENCHMARK(BM_PhysicsTransformSync)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

namespace {

// count boxes resting side by side on a static floor, one resting contact
// each; with a listener, every shape asks for contact events.
struct PhysicsBenchRestingRow {
  Scene* scene = nullptr;
  PhysicsWorld* world = nullptr;
  EventListenerPhysicsContact* listener = nullptr;
  long preSolves = 0;

  PhysicsBenchRestingRow(int count, bool listen) {
    Director::getInstance();
    scene = Scene::createWithPhysics();
    scene->retain();
    world = scene->getPhysicsWorld();
    const float width = float(count) * 6.0f + 20.0f;
    Node* floor = Node::create();
    floor->setPosition(width / 2, 5);
    PhysicsBody* floorBody = PhysicsBody::createBox(Size(width, 10));
    floorBody->setDynamic(false);
    floor->setPhysicsBody(floorBody);
    scene->addChild(floor);
    for (int i = 0; i < count; ++i) {
      Node* node = Node::create();
      node->setPosition(12.0f + float(i) * 6.0f, 12.0f);
      node->setPhysicsBody(PhysicsBody::createBox(Size(4, 4)));
      scene->addChild(node);
    }
    if (listen) {
      for (PhysicsBody* body : world->getAllBodies())
        for (PhysicsShape* shape : body->getShapes()) shape->setContactTestBitmask(-1);
      listener = EventListenerPhysicsContact::create();
      listener->onBegin = [](PhysicsContact&) { return true; };
      listener->onPreSolve = [this](PhysicsContact&, PhysicsContactPreSolve&) { return ++preSolves, true; };
      // Without a view the director leaves its dispatcher off.
      scene->getEventDispatcher()->setEnabled(true);
      scene->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }
    world->update(0, false);
    for (int i = 0; i < 120; ++i) world->update(1.0f / 60, false);
    PoolManager::getInstance()->getCurrentPool()->clear();
  }
  ~PhysicsBenchRestingRow() {
    if (listener) scene->getEventDispatcher()->removeEventListener(listener);
    scene->release();
  }
};

}  // namespace

// One step of a row of resting contacts (range 0: contacts, range 1: a C++
// begin/pre-solve listener). Time per contact stays flat from 100 to 1,000
// (target: at most 1.3 times); the difference to the run without a listener
// is the dispatch cost.
static void BM_PhysicsContactDispatch(benchmark::State& state) {
  const int count = int(state.range(0));
  PhysicsBenchRestingRow row(count, state.range(1) != 0);
  row.preSolves = 0;
  for (auto _ : state) row.world->update(1.0f / 60, false);
  state.counters["contact"] =
      benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  if (row.listener) state.counters["presolve/step"] = double(row.preSolves) / double(state.iterations());
  state.SetLabel(row.listener ? "listener" : "no listener");
}
BENCHMARK(BM_PhysicsContactDispatch)
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMicrosecond);

// A ray through a row of 100 boxes; time per hit.
static void BM_PhysicsRayCast(benchmark::State& state) {
  PhysicsBenchRestingRow row(100, false);
  row.world->setGravity(Vec2::ZERO);
  long hits = 0;
  const PhysicsRayCastCallbackFunc count = [&hits](PhysicsWorld&, const PhysicsRayCastInfo&, void*) {
    return ++hits, true;
  };
  for (auto _ : state) row.world->rayCast(count, Vec2(0, 12), Vec2(700, 12), nullptr);
  state.counters["hits/cast"] = double(hits) / double(state.iterations());
  state.counters["hit"] = benchmark::Counter(double(hits) / double(state.iterations()),
                                             benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PhysicsRayCast)->Unit(benchmark::kMicrosecond);
