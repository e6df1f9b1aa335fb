// The 2D physics world of one scene: one library space, the bodies in it,
// the frame step, and the changes that wait while the space is locked.
#pragma once

#include "foundation/Vec2.h"
#include "foundation/Vector.h"
#include "physics/PhysicsBody.h"

struct cpSpace;

namespace kite {

class Scene;

class PhysicsWorld {
 public:
  static constexpr int DEBUGDRAW_NONE = 0;
  static constexpr int DEBUGDRAW_SHAPE = 1;
  static constexpr int DEBUGDRAW_JOINT = 2;
  static constexpr int DEBUGDRAW_CONTACT = 4;
  static constexpr int DEBUGDRAW_ALL = 7;

  // Owned by the scene, which deletes it.
  static PhysicsWorld* construct(Scene& scene);
  // Lets the node tree reach the physics (the director does it at start-up).
  static void installNodeHooks();

  virtual void removeBody(PhysicsBody* body);
  virtual void removeBody(int tag);
  virtual void removeAllBodies();
  virtual void addBody(PhysicsBody* body);
  virtual void addShape(PhysicsShape* shape);
  virtual void removeShape(PhysicsShape* shape);
  virtual void update(float delta, bool userCall = false);
  virtual void debugDraw() {}
  virtual void doAddBody(PhysicsBody* body);
  virtual void doRemoveBody(PhysicsBody* body);
  virtual void addBodyOrDelay(PhysicsBody* body);
  virtual void removeBodyOrDelay(PhysicsBody* body);
  virtual void updateBodies();
  virtual ~PhysicsWorld();

  const Vec2& getGravity() const { return _gravity; }
  void setGravity(const Vec2& gravity);
  float getSpeed() const { return _speed; }
  void setSpeed(float speed);
  int getUpdateRate() const { return _updateRate; }
  void setUpdateRate(int rate);
  int getSubsteps() const { return _substeps; }
  void setSubsteps(int steps);
  bool isAutoStep() const { return _autoStep; }
  void setAutoStep(bool autoStep) { _autoStep = autoStep; }
  void step(float delta);

  Scene& getScene() const { return *_scene; }
  const Vector<PhysicsBody*>& getAllBodies() const { return _bodies; }
  PhysicsBody* getBody(int tag) const;
  int getDebugDrawMask() const { return _debugDrawMask; }
  void setDebugDrawMask(int mask) { _debugDrawMask = mask; }

  // Set by the node tree when a node with a body (or above one) moves.
  bool isBodyTransformDirty() const { return _updateBodyTransform; }
  void setBodyTransformDirty(bool dirty) { _updateBodyTransform = dirty; }
  cpSpace* getSpace() const { return _cpSpace; }

 protected:
  PhysicsWorld() = default;
  bool init(Scene& scene);
  void stepSpace(float delta);

  Vec2 _gravity = Vec2(0.0f, -98.0f);
  float _speed = 1.0f;
  int _updateRate = 1;
  int _updateRateCount = 0;
  float _updateTime = 0.0f;
  int _substeps = 1;
  cpSpace* _cpSpace = nullptr;
  bool _updateBodyTransform = false;
  Vector<PhysicsBody*> _bodies;
  Scene* _scene = nullptr;
  bool _autoStep = true;
  int _debugDrawMask = DEBUGDRAW_NONE;
  Vector<PhysicsBody*> _delayAddBodies;
  Vector<PhysicsBody*> _delayRemoveBodies;
};

}  // namespace kite
