// The navigation mesh's frame: NavMesh::update with 10 and 100 agents
// wandering a 40 x 40 floor round four walls (time per agent within 2x of
// each other), and the debug drawing of that mesh with its agents: the
// vertices and primitives collected and drawn, and the time.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "3d/navmesh/NavMesh.h"
#include "3d/navmesh/NavMeshAgent.h"
#include "HeadlessTarget.h"
#include "foundation/AutoreleasePool.h"
#include "nodes/Node.h"
#include "renderer/Renderer.h"
#include "support/NavMeshFixtures.h"
#include "support/TempDir.h"

using namespace kite;

namespace {

const std::string& navMeshBenchFile() {
  static test::TempDir dir;
  static std::string path;
  // The file is written once per process, into a temporary folder that lives as long as the
  // program. Later calls return the same path.
  if (path.empty()) {
    // Five boxes: the first is the floor and the other four are the walls the agents walk around.
    path = dir.write("bench.nav", test::navMeshFileBytes({{0, -0.5f, 0, 40, 0, 40},
                                                          {9.5f, 0, 5, 10.5f, 2, 30},
                                                          {29.5f, 0, 10, 30.5f, 2, 35},
                                                          {12, 0, 19.5f, 28, 2, 20.5f},
                                                          {15, 0, 34.5f, 25, 2, 35.5f}}));
  }
  return path;
}

// A mesh with agents on nodes of their own, each sent to another corner
// whenever the previous walk has lasted 6 seconds.
struct NavMeshBenchCrowd {
  NavMesh* mesh = nullptr;
  std::vector<Node*> nodes;

  explicit NavMeshBenchCrowd(int agents) {
    mesh = NavMesh::create(navMeshBenchFile(), "");
    // If the mesh file is refused, no nodes or agents are made, and the destructor walks an empty
    // list.
    if (!mesh) return;
    mesh->retain();
    for (int i = 0; i < agents; ++i) {
      Node* node = Node::create();
      // The node is retained so it outlives the pool clear at the end of the constructor; the
      // destructor drops that reference.
      node->retain();
      // Agents start on a grid of ten per row, 3.5 apart, from (2, 2). For example, agent 13
      // starts at x 12.5, z 5.5.
      node->setPosition3D(Vec3(2.0f + float(i % 10) * 3.5f, 0, 2.0f + float(i / 10) * 3.5f));
      NavMeshAgent* agent = NavMeshAgent::create(NavMeshAgentParam());
      node->addComponent(agent);
      mesh->addNavMeshAgent(agent);
      // The first target mirrors the start through the floor's centre, so agent 13 heads for x
      // 27.5, z 34.5.
      agent->move(Vec3(38.0f - float(i % 10) * 3.5f, 0, 38.0f - float(i / 10) * 3.5f));
      // Once a walk has lasted 6 seconds, the agent is sent to its destination's x mirrored about
      // 20, with z unchanged. Agents therefore keep crossing the floor for as long as updates run.
      agent->setMoveCallback([](NavMeshAgent* self, float time) {
        if (time < 6.0f) return;
        const Vec3 to = self->getDestination();
        self->move(Vec3(40.0f - to.x, 0, to.z));
      });
      nodes.push_back(node);
    }
    // One simulated second, in 60 steps, runs before timing, so the crowd is already moving when
    // measurement starts.
    for (int i = 0; i < 60; ++i) mesh->update(1.0f / 60.0f);
    PoolManager::getInstance()->getCurrentPool()->clear();
  }
  ~NavMeshBenchCrowd() {
    for (Node* node : nodes) {
      // Components are removed before the node's reference is dropped.
      node->removeAllComponents();
      node->release();
    }
    if (mesh) mesh->release();
  }
};

void BM_NavMeshUpdate(benchmark::State& state) {
  const int agents = int(state.range(0));
  NavMeshBenchCrowd crowd(agents);
  if (!crowd.mesh) {
    state.SkipWithError("the mesh was refused");
    return;
  }
  for (auto _ : state) crowd.mesh->update(1.0f / 60.0f);
  // Iterations times agents, inverted as a rate, gives seconds per agent update. This is the
  // figure compared between 10 and 100 agents.
  state.counters["per_agent"] =
      benchmark::Counter(double(state.iterations()) * agents, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NavMeshUpdate)->ArgName("agents")->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_NavMeshDebugDraw(benchmark::State& state) {
  test::OffscreenTarget* target = bench::openHeadlessTarget(state, 64, 64);
  // Without a headless target the benchmark returns before building the crowd.
  if (!target) return;
  {
    // The inner scope destroys the crowd, with its mesh and nodes, before the target is closed.
    NavMeshBenchCrowd crowd(100);
    if (!crowd.mesh) {
      state.SkipWithError("the mesh was refused");
    } else {
      crowd.mesh->setDebugDrawEnable(true);
      Renderer* renderer = Director::getInstance()->getRenderer();
      int64_t batches = 0;
      for (auto _ : state) {
        crowd.mesh->debugDraw(renderer);
        renderer->render();
        // The reported figure is the last frame's batch count. Clearing the stats after each frame
        // stops counts from adding up across frames.
        batches = renderer->getDrawnBatches();
        renderer->clearDrawStats();
      }
      const NavMeshDebugDraw& drawer = crowd.mesh->getDebugDrawer();
      state.counters["vertices"] = double(drawer.getVertices().size());
      state.counters["primitives"] = double(drawer.getPrimitives().size());
      state.counters["draw_calls"] = double(batches);
    }
  }
  bench::closeHeadlessTarget(target);
}
BENCHMARK(BM_NavMeshDebugDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
