// The 3D physics step: 500 and 2,000 boxes piled on a floor, every box with
// a contact callback or none. The difference is the reporting cost, which
// per contact manifold must stay flat from the small pile to the large one
// (each Bullet object finds its physics object through its user pointer).
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <vector>

#include "3d/physics3d/Physics3DObject.h"
#include "3d/physics3d/Physics3DWorld.h"
#include "foundation/AutoreleasePool.h"

using namespace kite;

namespace {

Mat4 physics3DBenchAt(float x, float y, float z) {
  Mat4 matrix;
  Mat4::createTranslation(x, y, z, &matrix);
  return matrix;
}

// Columns of ten unit boxes on a 5 x 5 grid of columns per 250 boxes,
// settled for two seconds before timing.
Physics3DWorld* physics3DBenchPile(int boxes, bool callbacks, long* contacts) {
  Physics3DWorldDes des;
  Physics3DWorld* world = Physics3DWorld::create(&des);
  world->retain();
  Physics3DRigidBodyDes floor;
  floor.shape = Physics3DShape::createBox(Vec3(400, 1, 400));
  floor.originalTransform = physics3DBenchAt(0, -0.5f, 0);
  world->addPhysics3DObject(Physics3DRigidBody::create(&floor));
  Physics3DShape* cube = Physics3DShape::createBox(Vec3(1, 1, 1));
  const int columns = boxes / 10;
  int side = 1;
  while (side * side < columns) ++side;
  for (int i = 0; i < boxes; ++i) {
    const int column = i / 10;
    Physics3DRigidBodyDes des;
    des.mass = 1;
    des.shape = cube;
    des.originalTransform =
        physics3DBenchAt(float(column % side) * 1.5f, 0.5f + float(i % 10) * 1.01f, float(column / side) * 1.5f);
    Physics3DRigidBody* body = Physics3DRigidBody::create(&des);
    if (callbacks) body->setCollisionCallback([contacts](const Physics3DCollisionInfo&) { ++*contacts; });
    world->addPhysics3DObject(body);
  }
  for (int i = 0; i < 120; ++i) world->stepSimulate(1.0f / 60.0f);
  PoolManager::getInstance()->getCurrentPool()->clear();
  return world;
}

void BM_Physics3DStep(benchmark::State& state) {
  const int boxes = int(state.range(0));
  const bool callbacks = state.range(1) != 0;
  long contacts = 0;
  Physics3DWorld* world = physics3DBenchPile(boxes, callbacks, &contacts);
  contacts = 0;
  long manifolds = 0;
  for (auto _ : state) {
    world->stepSimulate(1.0f / 60.0f);
    manifolds += world->getDynamicsWorld()->getDispatcher()->getNumManifolds();
  }
  state.counters["manifolds"] = benchmark::Counter(double(manifolds), benchmark::Counter::kAvgIterations);
  state.counters["callbacks"] = benchmark::Counter(double(contacts), benchmark::Counter::kAvgIterations);
  // Time per manifold of the step.
  state.counters["per_manifold"] =
      benchmark::Counter(double(manifolds), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  world->release();
}
BENCHMARK(BM_Physics3DStep)
    ->ArgNames({"boxes", "callbacks"})
    ->Args({500, 0})
    ->Args({500, 1})
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
