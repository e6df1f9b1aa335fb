/*
 * Installs one process-wide set of scene hooks that forward work to the physics world and
 * navigation mesh classes. A world is created with default settings and held until
 * releasePhysics3DWorld. Meshes are held, stepped and debug-drawn through the same object.
 */
#include "3d/Scene3DSupport.h"

#include "3d/navmesh/NavMesh.h"
#include "3d/physics3d/Physics3DWorld.h"
#include "nodes/Scene3DHooks.h"

namespace kite {
namespace {

class Scene3DSupportHooks : public Scene3DHooks {
 public:
  Physics3DWorld* createPhysics3DWorld() override {
    Physics3DWorldDes info;
    Physics3DWorld* world = Physics3DWorld::create(&info);
    // The hook holds the new world; releasePhysics3DWorld gives that hold back.
    if (world) world->retain();
    return world;
  }
  void releasePhysics3DWorld(Physics3DWorld* world) override { world->release(); }
  void stepPhysics3DWorld(Physics3DWorld* world, float delta) override { world->stepSimulate(delta); }
  bool isPhysics3DDebugDrawEnabled(Physics3DWorld* world) override { return world->isDebugDrawEnabled(); }
  void debugDrawPhysics3DWorld(Physics3DWorld* world, Renderer* renderer) override { world->debugDraw(renderer); }

  void retainNavMesh(NavMesh* navMesh) override { navMesh->retain(); }
  void releaseNavMesh(NavMesh* navMesh) override { navMesh->release(); }
  void updateNavMesh(NavMesh* navMesh, float delta) override { navMesh->update(delta); }
  void debugDrawNavMesh(NavMesh* navMesh, Renderer* renderer) override { navMesh->debugDraw(renderer); }
};

}  // namespace

void installScene3DHooks() {
  // A function-local static, so the installed pointer stays valid for the rest of the program and
  // repeat calls install the same object.
  static Scene3DSupportHooks hooks;
  Scene3DHooks::install(&hooks);
}

}  // namespace kite
