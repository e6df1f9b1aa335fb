// The 2D physics world of one scene: one library space, the bodies in it,
// the frame step, and the changes that wait while the space is locked.
#pragma once

#include <functional>

#include "foundation/Geometry.h"
#include "foundation/Vec2.h"
#include "foundation/Vector.h"
#include "physics/PhysicsBody.h"

struct cpSpace;

namespace kite {

class PhysicsContact;
class PhysicsDebugDraw;
class PhysicsJoint;
class PhysicsWorldCallback;
class Scene;

// One hit of a ray cast.
struct PhysicsRayCastInfo {
  PhysicsShape* shape = nullptr;
  Vec2 start;
  Vec2 end;
  Vec2 contact;  // start + (end - start) * fraction
  Vec2 normal;
  float fraction = 0.0f;
  void* data = nullptr;  // always null: the caller's data is the third argument
};

// Each query callback answers true to go on and false to stop.
using PhysicsRayCastCallbackFunc = std::function<bool(PhysicsWorld&, const PhysicsRayCastInfo&, void*)>;
using PhysicsQueryRectCallbackFunc = std::function<bool(PhysicsWorld&, PhysicsShape&, void*)>;
using PhysicsQueryPointCallbackFunc = PhysicsQueryRectCallbackFunc;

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

  // Joints wait for the next update; removal with destroy deletes them.
  virtual void addJoint(PhysicsJoint* joint);
  virtual void removeJoint(PhysicsJoint* joint, bool destroy = true);
  virtual void removeAllJoints(bool destroy = true);
  virtual void removeBody(PhysicsBody* body);
  virtual void removeBody(int tag);
  virtual void removeAllBodies();
  virtual void addBody(PhysicsBody* body);
  virtual void addShape(PhysicsShape* shape);
  virtual void removeShape(PhysicsShape* shape);
  virtual void update(float delta, bool userCall = false);
  // Outlines the shapes and joints the mask asks for into the drawer's node.
  virtual void debugDraw();
  // Called inside the library step; begin and pre-solve answer whether the
  // pair collides.
  virtual bool collisionBeginCallback(PhysicsContact& contact);
  virtual bool collisionPreSolveCallback(PhysicsContact& contact);
  virtual void collisionPostSolveCallback(PhysicsContact& contact);
  virtual void collisionSeparateCallback(PhysicsContact& contact);
  virtual void doAddBody(PhysicsBody* body);
  virtual void doRemoveBody(PhysicsBody* body);
  virtual void addBodyOrDelay(PhysicsBody* body);
  virtual void removeBodyOrDelay(PhysicsBody* body);
  virtual void updateBodies();
  virtual void doRemoveJoint(PhysicsJoint* joint);
  virtual void updateJoints();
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

  // Bodies waiting to be added or removed settle first; non-finite input
  // is refused with a log line.
  void rayCast(const PhysicsRayCastCallbackFunc& func, const Vec2& point1, const Vec2& point2, void* data);
  void queryRect(const PhysicsQueryRectCallbackFunc& func, const Rect& rect, void* data);
  void queryPoint(const PhysicsQueryPointCallbackFunc& func, const Vec2& point, void* data);
  // The shapes containing the point, and the nearest of them (or null).
  Vector<PhysicsShape*> getShapes(const Vec2& point) const;
  PhysicsShape* getShape(const Vec2& point) const;

  Scene& getScene() const { return *_scene; }
  const Vector<PhysicsBody*>& getAllBodies() const { return _bodies; }
  const std::vector<PhysicsJoint*>& getAllJoints() const { return _joints; }
  PhysicsBody* getBody(int tag) const;
  int getDebugDrawMask() const { return _debugDrawMask; }
  // 0 deletes the drawer and its draw node; it is made again on demand.
  void setDebugDrawMask(int mask);
  PhysicsDebugDraw* getDebugDraw() const { return _debugDraw; }

  // Set by the node tree when a node with a body (or above one) moves.
  bool isBodyTransformDirty() const { return _updateBodyTransform; }
  void setBodyTransformDirty(bool dirty) { _updateBodyTransform = dirty; }
  cpSpace* getSpace() const { return _cpSpace; }

 protected:
  friend class PhysicsWorldCallback;
  friend class PhysicsJoint;

  PhysicsWorld() = default;
  bool init(Scene& scene);
  void stepSpace(float delta);
  // Drops a joint that is being deleted from every list of this world.
  void forgetJoint(PhysicsJoint* joint);
  // What every query does first; false when there is nothing to ask.
  bool startQuery(bool hasCallback, const Vec2* points, int count);
  // Sets the code and world and hands the contact to the scene's listeners.
  void dispatchContact(PhysicsContact& contact, int code);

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
  PhysicsDebugDraw* _debugDraw = nullptr;
  Vector<PhysicsBody*> _delayAddBodies;
  Vector<PhysicsBody*> _delayRemoveBodies;
  std::vector<PhysicsJoint*> _joints;
  std::vector<PhysicsJoint*> _delayAddJoints;
  std::vector<PhysicsJoint*> _delayRemoveJoints;
};

}  // namespace kite
