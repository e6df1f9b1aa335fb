// A 2D rigid body: one library body with its shapes, the mass and moment
// bookkeeping, velocity, forces, damping and limits, set on a node.
#pragma once

#include <vector>

#include "foundation/Vector.h"
#include "physics/PhysicsShape.h"

struct cpBody;

namespace kite {

class Node;
class PhysicsJoint;
class PhysicsWorld;

// The default material for the factory parameters below; it is defined in PhysicsBody.cpp.
extern const PhysicsMaterial PHYSICSBODY_MATERIAL_DEFAULT;

// Factories return an autoreleased body, or null on failure.
class PhysicsBody : public Ref {
 public:
  static PhysicsBody* create();
  // create(mass) keeps the default moment marked as default. Both overloads return null unless the
  // mass is positive and finite.
  static PhysicsBody* create(float mass);
  static PhysicsBody* create(float mass, float moment);
  static PhysicsBody* createCircle(float radius, const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                   const Vec2& offset = Vec2::ZERO);
  static PhysicsBody* createBox(const Size& size, const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                const Vec2& offset = Vec2::ZERO);
  static PhysicsBody* createPolygon(const Vec2* points, int count,
                                    const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                    const Vec2& offset = Vec2::ZERO);
  // The edge factories always make static bodies.
  static PhysicsBody* createEdgeSegment(const Vec2& a, const Vec2& b,
                                        const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                        float border = 1.0f);
  static PhysicsBody* createEdgeBox(const Size& size, const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                    float border = 1.0f, const Vec2& offset = Vec2::ZERO);
  static PhysicsBody* createEdgePolygon(const Vec2* points, int count,
                                        const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                        float border = 1.0f);
  static PhysicsBody* createEdgeChain(const Vec2* points, int count,
                                      const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                      float border = 1.0f);

  ~PhysicsBody() override;

  // With addMassAndMoment, the shape's area, mass and moment are added to the body's.
  virtual PhysicsShape* addShape(PhysicsShape* shape, bool addMassAndMoment = true);
  virtual void applyForce(const Vec2& force);
  virtual void applyForce(const Vec2& force, const Vec2& offset);
  virtual void resetForces();
  virtual void applyImpulse(const Vec2& impulse);
  virtual void applyImpulse(const Vec2& impulse, const Vec2& offset);
  virtual void applyTorque(float torque);
  virtual void setVelocity(const Vec2& velocity);
  virtual Vec2 getVelocity();
  virtual void setAngularVelocity(float velocity);
  virtual Vec2 getVelocityAtLocalPoint(const Vec2& point);
  virtual Vec2 getVelocityAtWorldPoint(const Vec2& point);
  virtual float getAngularVelocity();
  virtual void setVelocityLimit(float limit);
  virtual float getVelocityLimit();
  virtual void setAngularVelocityLimit(float limit);
  virtual float getAngularVelocityLimit();
  virtual void setPosition(const Vec2& position);
  virtual void setRotation(float rotation);
  virtual void setScale(float scaleX, float scaleY);

  // With reduceMassAndMoment they are subtracted again, and the shape goes back to the shared
  // static body.
  void removeShape(PhysicsShape* shape, bool reduceMassAndMoment = true);
  void removeShape(int tag, bool reduceMassAndMoment = true);
  void removeAllShapes(bool reduceMassAndMoment = true);
  const Vector<PhysicsShape*>& getShapes() const { return _shapes; }
  PhysicsShape* getFirstShape() const { return _shapes.empty() ? nullptr : _shapes.front(); }
  PhysicsShape* getShape(int tag) const;

  Node* getNode() const { return _node; }
  void setNode(Node* node) { _node = node; }
  PhysicsWorld* getWorld() const { return _world; }
  int getTag() const { return _tag; }
  void setTag(int tag) { _tag = tag; }

  // addMass and addMoment add to the totals, but replace them while they still hold the defaults;
  // setMass and setMoment overwrite them.
  void addMass(float mass);
  void addMoment(float moment);
  void setMass(float mass);
  void setMoment(float moment);
  float getMass() const { return _mass; }
  float getMoment() const { return _moment; }

  bool isDynamic() const { return _dynamic; }
  // The library side may wait for the space to unlock, but isDynamic reports the new value at
  // once.
  void setDynamic(bool dynamic);
  bool isEnabled() const { return _enabled; }
  // Disabling takes the body out of its world, and enabling puts it back.
  void setEnable(bool enable);
  bool isRotationEnabled() const { return _rotationEnabled; }
  void setRotationEnable(bool enable);
  bool isGravityEnabled() const { return _gravityEnabled; }
  void setGravityEnable(bool enable);
  void removeFromWorld();

  float getLinearDamping() const { return _linearDamping; }
  void setLinearDamping(float damping);
  float getAngularDamping() const { return _angularDamping; }
  void setAngularDamping(float damping);

  bool isResting() const;
  // Const, although it may put the library body to sleep or wake it.
  void setResting(bool rest) const;

  // Position without the position offset; rotation in degrees.
  Vec2 getPosition();
  float getRotation();
  const Vec2& getPositionOffset() const { return _positionOffset; }
  // Changing an offset moves the library body while the reported position or rotation stays the
  // same.
  void setPositionOffset(const Vec2& offset);
  float getRotationOffset() const { return _rotationOffset; }
  void setRotationOffset(float rotation);
  Vec2 world2Local(const Vec2& point);
  Vec2 local2World(const Vec2& point);
  // The position the node tree last took from or gave to the body.
  const Vec2& getRecordedPosition() const { return _recordedPosition; }
  void setRecordedPosition(const Vec2& position) { _recordedPosition = position; }

  void setCategoryBitmask(int bitmask);
  void setContactTestBitmask(int bitmask);
  void setCollisionBitmask(int bitmask);
  int getCategoryBitmask() const;
  int getContactTestBitmask() const;
  int getCollisionBitmask() const;
  void setGroup(int group);
  int getGroup() const;

  // The damping step the world runs after each library step.
  void update(float delta);

  cpBody* getCPBody() const { return _cpBody; }
  // Every joint with this body as one of its two; deleted with the body.
  const std::vector<PhysicsJoint*>& getJoints() const { return _joints; }
  // The space the body's shapes are in (set while the world has it in), else null.
  cpSpace* getLibrarySpace() const { return _librarySpace; }

 protected:
  friend class PhysicsWorld;
  friend class PhysicsJoint;

  PhysicsBody();
  bool init(double mass, double moment);
  static PhysicsBody* createWithShape(PhysicsShape* shape, bool staticBody);
  static PhysicsBody* createWithMass(float mass, float moment, bool momentGiven);
  void writeLibraryMass();
  void writeLibraryMoment();
  // Gives the library body the body's type, out of the space while it changes.
  void applyLibraryType();
  // A static library body's shapes are indexed where they stood.
  void reindexStaticShapes();
  static void afterLock(cpSpace* space, void* key, void* data);
  bool inLockedSpace() const;
  void waitForUnlock(void* key);

  Node* _node = nullptr;  // not retained
  // Each shape appears at most once.
  Vector<PhysicsShape*> _shapes;
  // Raw pointers, deleted by the destructor.
  std::vector<PhysicsJoint*> _joints;
  PhysicsWorld* _world = nullptr;
  cpBody* _cpBody = nullptr;
  cpSpace* _librarySpace = nullptr;
  bool _dynamic = true;
  bool _enabled = true;
  bool _rotationEnabled = true;
  bool _gravityEnabled = true;
  // True while _mass still holds the default, so the first addMass replaces it.
  bool _massDefault = true;
  bool _momentDefault = true;
  float _mass = 1.0f;
  // Sum of the areas of shapes added with their mass, used for density.
  float _area = 0.0f;
  // Mass over area: 0 while the area is 0, and infinite with an infinite mass.
  float _density = 0.0f;
  // Kept while rotation is off, when the library holds an infinite moment instead.
  float _moment = 200.0f;
  bool _isDamping = false;
  float _linearDamping = 0.0f;
  float _angularDamping = 0.0f;
  int _tag = 0;
  // True until the first setPosition; while it is set, getPosition reads the node.
  bool _positionInitDirty = true;
  Vec2 _recordedPosition;
  Vec2 _latestPosition;
  Vec2 _positionOffset;
  float _rotationOffset = 0.0f;
  float _recordedRotation = 0.0f;
  // The library angle in radians that matches _recordedRotation; getRotation compares the current
  // angle with it.
  double _recordedAngle = 0.0;
  // Both start infinite in the constructor, and their setters refuse NaN.
  float _velocityLimit;
  float _angularVelocityLimit;
  // Keys of the work that waits for a locked space.
  char _typeKey = 0;
  // Only their addresses are used, as two distinct post-step keys, so at most one type switch and
  // one reindex are queued at a time.
  char _reindexKey = 0;
};

}  // namespace kite
