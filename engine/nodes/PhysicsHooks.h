// What the node tree asks of the 2D physics, which stands above it: the
// physics installs an implementation (the director has it done at start-up).
// Without one, nodes carry no bodies and scenes make no worlds.
#pragma once

#include "foundation/Vec2.h"

namespace kite {

class Node;
class PhysicsBody;
class PhysicsWorld;
class Scene;

class PhysicsHooks {
 public:
  virtual ~PhysicsHooks() = default;

  virtual void retainBody(PhysicsBody* body) = 0;
  virtual void releaseBody(PhysicsBody* body) = 0;
  virtual Node* getBodyNode(PhysicsBody* body) = 0;
  virtual void setBodyNode(PhysicsBody* body, Node* node) = 0;
  virtual void removeBodyFromWorld(PhysicsBody* body) = 0;
  // The node's placement pushed into its body: world position, scales
  // relative to the ones at attachment, rotation relative likewise.
  virtual void pushBodyTransform(PhysicsBody* body, const Vec2& position, float scaleX, float scaleY,
                                 float rotation) = 0;
  virtual Vec2 getBodyPosition(PhysicsBody* body) = 0;
  virtual float getBodyRotation(PhysicsBody* body) = 0;
  virtual Vec2 getBodyRecordedPosition(PhysicsBody* body) = 0;
  virtual void setBodyRecordedPosition(PhysicsBody* body, const Vec2& position) = 0;

  virtual PhysicsWorld* createWorld(Scene& scene) = 0;
  virtual void deleteWorld(PhysicsWorld* world) = 0;
  virtual void addBodyToWorld(PhysicsWorld* world, PhysicsBody* body) = 0;
  virtual bool isWorldTransformDirty(PhysicsWorld* world) = 0;
  virtual void setWorldTransformDirty(PhysicsWorld* world, bool dirty) = 0;
  // The scene's per-frame step: the world's update when it steps itself.
  virtual void stepWorld(PhysicsWorld* world, float delta) = 0;

  static PhysicsHooks* get() { return s_hooks; }
  static void install(PhysicsHooks* hooks) { s_hooks = hooks; }

 private:
  static inline PhysicsHooks* s_hooks = nullptr;
};

}  // namespace kite
