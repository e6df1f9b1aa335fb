// The 3D physics world of a scene: a Bullet dynamics world with the physics
// objects and node components in it, stepped once per frame, reporting
// contacts to the objects that asked for them.
#pragma once

#include <vector>

#include "foundation/Ref.h"
#include "foundation/Vec3.h"

class btCollisionDispatcher;
class btCollisionObject;
class btDbvtBroadphase;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btGhostPairCallback;
class btSequentialImpulseConstraintSolver;

namespace kite {

class Physics3DComponent;
class Physics3DConstraint;
class Physics3DDebugDrawer;
class Physics3DObject;
class Renderer;

struct Physics3DWorldDes {
  bool debugDrawEnabled = false;
  Vec3 gravity{0.0f, -9.8f, 0.0f};
};

class Physics3DWorld : public Ref {
 public:
  // Null only when the world cannot be allocated.
  static Physics3DWorld* create(Physics3DWorldDes* info);

  ~Physics3DWorld() override;

  // Retains the object and puts its Bullet object into the world; an object
  // already in a world is refused.
  void addPhysics3DObject(Physics3DObject* object);
  void removePhysics3DObject(Physics3DObject* object);
  void removeAllPhysics3DObjects();
  const std::vector<Physics3DObject*>& getPhysicsObjects() const { return _objectList; }

  // Retains the constraint and records it on its bodies, which must be in
  // this world.
  void addPhysics3DConstraint(Physics3DConstraint* constraint, bool disableCollisionsBetweenLinkedObjs = true);
  void removePhysics3DConstraint(Physics3DConstraint* constraint);
  void removeAllPhysics3DConstraints();

  void setGravity(const Vec3& gravity);
  Vec3 getGravity() const;

  bool isDebugDrawEnabled() const;
  // Makes (or drops) the drawer of Bullet's debug lines; needs a GL context.
  void setDebugDrawEnable(bool enabled);
  Physics3DDebugDrawer* getDebugDrawer() const { return _debugDrawer; }
  void debugDraw(Renderer* renderer);

  // One frame: components pushed, fixed steps of 1/60 s (three at most),
  // components pulled, then the contact callbacks.
  void stepSimulate(float dt);

  // The object of this world behind a Bullet object, or null.
  Physics3DObject* getPhysicsObject(const btCollisionObject* object) const;
  btDiscreteDynamicsWorld* getDynamicsWorld() const { return _dynamicsWorld; }
  const std::vector<Physics3DComponent*>& getComponents() const { return _componentList; }

  // The component list; components enter and leave it with their nodes.
  void addComponent(Physics3DComponent* component);
  void removeComponent(Physics3DComponent* component);
  // An object's collision callback changed.
  void markCollisionFlagsStale() { _collisionFlagsStale = true; }

 private:
  Physics3DWorld() = default;
  bool init(Physics3DWorldDes* info);
  bool needCollisionChecking();
  void collisionChecking();
  void setGhostPairCallback();
  void markObjectsChanged() { _collisionFlagsStale = _ghostCallbackStale = true; }

  std::vector<Physics3DObject*> _objectList;
  std::vector<Physics3DComponent*> _componentList;
  bool _anyCollisionCallback = false;
  bool _collisionFlagsStale = false;
  bool _ghostCallbackStale = false;
  btDiscreteDynamicsWorld* _dynamicsWorld = nullptr;
  btDefaultCollisionConfiguration* _collisionConfig = nullptr;
  btCollisionDispatcher* _dispatcher = nullptr;
  btDbvtBroadphase* _broadphase = nullptr;
  btSequentialImpulseConstraintSolver* _solver = nullptr;
  btGhostPairCallback* _ghostPairCallback = nullptr;
  Physics3DDebugDrawer* _debugDrawer = nullptr;
};

}  // namespace kite
