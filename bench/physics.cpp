// The 2D physics step: 500 boxes falling into an edge box, one world update
// against a bare library step of the same space; and the transform sync of
// 5,000 nodes of which 500 carry bodies, when none moved and when all did.
#include <benchmark/benchmark.h>

#include <chipmunk/chipmunk.h>

#include <vector>

#include "app/Director.h"
#include "foundation/AutoreleasePool.h"
#include "nodes/Scene.h"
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
