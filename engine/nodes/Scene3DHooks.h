// What a scene asks of its 3D physics world and navigation mesh, which stand
// above the node tree: the 3D area installs an implementation (the director
// has it done at start-up). Without one, scenes make no 3D worlds and take
// no navigation mesh.
#pragma once

namespace kite {

class NavMesh;
class Physics3DWorld;
class Renderer;

class Scene3DHooks {
 public:
  virtual ~Scene3DHooks() = default;

  // A world from the default description, retained for the scene; null when
  // it cannot be made.
  virtual Physics3DWorld* createPhysics3DWorld() = 0;
  virtual void releasePhysics3DWorld(Physics3DWorld* world) = 0;
  virtual void stepPhysics3DWorld(Physics3DWorld* world, float delta) = 0;
  virtual bool isPhysics3DDebugDrawEnabled(Physics3DWorld* world) = 0;
  virtual void debugDrawPhysics3DWorld(Physics3DWorld* world, Renderer* renderer) = 0;

  virtual void retainNavMesh(NavMesh* navMesh) = 0;
  virtual void releaseNavMesh(NavMesh* navMesh) = 0;
  virtual void updateNavMesh(NavMesh* navMesh, float delta) = 0;
  virtual void debugDrawNavMesh(NavMesh* navMesh, Renderer* renderer) = 0;

  static Scene3DHooks* get() { return s_hooks; }
  static void install(Scene3DHooks* hooks) { s_hooks = hooks; }

 private:
  static inline Scene3DHooks* s_hooks = nullptr;
};

}  // namespace kite
