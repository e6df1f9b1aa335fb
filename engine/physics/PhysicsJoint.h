// Joints between two bodies: one or two library constraints, made when the
// joint first enters a world's space and freed with the joint.
#pragma once

#include <vector>

#include "foundation/Vec2.h"

// Only held by pointer here, so the header needs no library include.
struct cpConstraint;

namespace kite {

class PhysicsBody;
class PhysicsWorld;

// Base of every joint kind in this header. It holds the two bodies, the world, the flags and the
// constraints once they are made. Each kind adds its own parameters, overrides createConstraints
// and is built through its static construct functions.
class PhysicsJoint {
 public:
  // Virtual, so deleting a joint through a PhysicsJoint pointer also runs the kind's destructor.
  virtual ~PhysicsJoint();

  PhysicsBody* getBodyA() const { return _bodyA; }
  PhysicsBody* getBodyB() const { return _bodyB; }
  PhysicsWorld* getWorld() const { return _world; }
  int getTag() const { return _tag; }
  void setTag(int tag) { _tag = tag; }
  bool isEnabled() const { return _enable; }
  void setEnable(bool enable);
  bool isCollisionEnabled() const { return _collisionEnable; }
  // Read at the next contact begin between the two bodies.
  void setCollisionEnable(bool enable) { _collisionEnable = enable; }
  float getMaxForce() const { return _maxForce; }
  void setMaxForce(float force);
  void removeFormWorld();

  // Stores both bodies and links the joint into their joint lists.
  bool init(PhysicsBody* a, PhysicsBody* b);
  // Makes the constraints and puts them into the world's space, once.
  bool initJoint();
  // Empty until constraints are added, and kept in the order addConstraint appended them. Only the
  // front one is read by first() and readParam.
  const std::vector<cpConstraint*>& getConstraints() const { return _cpConstraints; }

 protected:
  // Lets the world and the bodies reach the protected constructor, fields and helpers, such as the
  // world pointers and _destroyMark.
  friend class PhysicsWorld;
  friend class PhysicsBody;

  // Protected: outside the two friends, a joint comes only from a subclass, in practice a kind's
  // construct function.
  PhysicsJoint();
  // The base makes no constraint and reports failure. Each kind below overrides it to make its
  // own.
  virtual bool createConstraints() { return false; }
  // Appends a made constraint; false for null.
  bool addConstraint(cpConstraint* constraint);
  // Null while no constraint exists. readParam relies on this to choose between the joint's field
  // and the library.
  cpConstraint* first() const { return _cpConstraints.empty() ? nullptr : _cpConstraints.front(); }
  // Parameters live in the joint until the constraint exists, then in it.
  template <typename T, typename Read>
  T readParam(const T& stored, Read read) const {
    // With no constraint, stored is returned and read is never called. With one, read gets the
    // first constraint, so the caller sees the library's current value.
    return first() ? read(first()) : stored;
  }
  // Setter counterpart of readParam: takes the kept field by pointer, the new value and a library
  // writer.
  template <typename T, typename Write>
  void writeParam(T* stored, const T& value, Write write);
  // Drops the joint from both bodies' joint lists.
  void unlinkBodies();

  // The library constraints this kind made, in the order they were added.
  std::vector<cpConstraint*> _cpConstraints;
  PhysicsBody* _bodyA = nullptr;
  PhysicsBody* _bodyB = nullptr;
  // Starts null, so getWorld returns null until a world sets it.
  PhysicsWorld* _world = nullptr;
  // Starts false, so isEnabled reports false until setEnable(true) is called.
  bool _enable = false;
  // Starts true, so isCollisionEnabled reports true for a new joint.
  bool _collisionEnable = true;
  bool _destroyMark = false;
  int _tag = 0;
  float _maxForce;
  bool _initDirty = true;
  // The world whose joint list or waiting lists hold the joint.
  PhysicsWorld* _listedWorld = nullptr;
};

// Takes a single anchor in construct, kept in _anchr.
class PhysicsJointFixed : public PhysicsJoint {
 public:
  static PhysicsJointFixed* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchor);

 protected:
  bool createConstraints() override;
  Vec2 _anchr;
};

// Two construct overloads: one shared pivot point, or one anchor for each body.
class PhysicsJointPin : public PhysicsJoint {
 public:
  static PhysicsJointPin* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& pivot);
  static PhysicsJointPin* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2);

 protected:
  bool createConstraints() override;
  bool _useSpecificAnchr = false;
  Vec2 _anchr1;
  Vec2 _anchr2;
};

class PhysicsJointLimit : public PhysicsJoint {
 public:
  static PhysicsJointLimit* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2,
                                      float min, float max);
  // Min 0, max the distance between the two anchors now.
  static PhysicsJointLimit* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2);
  Vec2 getAnchr1() const;
  void setAnchr1(const Vec2& anchr);
  Vec2 getAnchr2() const;
  void setAnchr2(const Vec2& anchr);
  float getMin() const;
  void setMin(float min);
  float getMax() const;
  void setMax(float max);

 protected:
  bool createConstraints() override;
  Vec2 _anchr1;
  Vec2 _anchr2;
  float _min = 0.0f;
  float _max = 0.0f;
};

// construct takes only the two anchors; the distance is not an argument.
class PhysicsJointDistance : public PhysicsJoint {
 public:
  static PhysicsJointDistance* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2);
  float getDistance() const;
  void setDistance(float distance);

 protected:
  bool createConstraints() override;
  Vec2 _anchr1;
  Vec2 _anchr2;
  float _distance = 0.0f;  // before the library measured it
};

// Anchored like the limit kind, with stiffness and damping given in construct. The rest length has
// no construct argument: _restLength starts at 0 and _restLengthSet starts false.
class PhysicsJointSpring : public PhysicsJoint {
 public:
  static PhysicsJointSpring* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2,
                                       float stiffness, float damping);
  Vec2 getAnchr1() const;
  void setAnchr1(const Vec2& anchr);
  Vec2 getAnchr2() const;
  void setAnchr2(const Vec2& anchr);
  float getRestLength() const;
  void setRestLength(float length);
  float getStiffness() const;
  void setStiffness(float stiffness);
  float getDamping() const;
  void setDamping(float damping);

 protected:
  bool createConstraints() override;
  Vec2 _anchr1;
  Vec2 _anchr2;
  float _stiffness = 0.0f;
  float _damping = 0.0f;
  float _restLength = 0.0f;
  bool _restLengthSet = false;
};

// The groove is given by two points, grooveA and grooveB, plus one more anchor, anchr2.
class PhysicsJointGroove : public PhysicsJoint {
 public:
  static PhysicsJointGroove* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& grooveA, const Vec2& grooveB,
                                       const Vec2& anchr2);
  Vec2 getGrooveA() const;
  void setGrooveA(const Vec2& groove);
  Vec2 getGrooveB() const;
  void setGrooveB(const Vec2& groove);
  Vec2 getAnchr2() const;
  void setAnchr2(const Vec2& anchr);

 protected:
  bool createConstraints() override;
  Vec2 _grooveA;
  Vec2 _grooveB;
  Vec2 _anchr2;
};

class PhysicsJointRotarySpring : public PhysicsJoint {
 public:
  // The angular counterpart of PhysicsJointSpring: stiffness and damping, no anchors. The rest
  // angle is not a construct argument.
  static PhysicsJointRotarySpring* construct(PhysicsBody* a, PhysicsBody* b, float stiffness, float damping);
  float getRestAngle() const;
  void setRestAngle(float restAngle);
  float getStiffness() const;
  void setStiffness(float stiffness);
  float getDamping() const;
  void setDamping(float damping);

 protected:
  bool createConstraints() override;
  float _stiffness = 0.0f;
  float _damping = 0.0f;
  float _restAngle = 0.0f;
  bool _restAngleSet = false;
};

class PhysicsJointRotaryLimit : public PhysicsJoint {
 public:
  static PhysicsJointRotaryLimit* construct(PhysicsBody* a, PhysicsBody* b, float min, float max);
  // The two-body overload takes no limits.
  static PhysicsJointRotaryLimit* construct(PhysicsBody* a, PhysicsBody* b);
  float getMin() const;
  void setMin(float min);
  float getMax() const;
  void setMax(float max);

 protected:
  bool createConstraints() override;
  float _min = 0.0f;
  float _max = 0.0f;
};

// Phase and ratchet come from construct. _angle has no construct argument and starts at 0.
class PhysicsJointRatchet : public PhysicsJoint {
 public:
  static PhysicsJointRatchet* construct(PhysicsBody* a, PhysicsBody* b, float phase, float ratchet);
  float getAngle() const;
  void setAngle(float angle);
  float getPhase() const;
  void setPhase(float phase);
  float getRatchet() const;
  void setRatchet(float ratchet);

 protected:
  bool createConstraints() override;
  float _phase = 0.0f;
  float _ratchet = 0.0f;
  float _angle = 0.0f;
};

// Phase and ratio only; like the other rotary kinds it takes no anchors.
class PhysicsJointGear : public PhysicsJoint {
 public:
  static PhysicsJointGear* construct(PhysicsBody* a, PhysicsBody* b, float phase, float ratio);
  float getPhase() const;
  void setPhase(float phase);
  float getRatio() const;
  void setRatio(float ratio);

 protected:
  bool createConstraints() override;
  float _phase = 0.0f;
  float _ratio = 0.0f;
};

// A single rate parameter and no anchors.
class PhysicsJointMotor : public PhysicsJoint {
 public:
  static PhysicsJointMotor* construct(PhysicsBody* a, PhysicsBody* b, float rate);
  float getRate() const;
  void setRate(float rate);

 protected:
  bool createConstraints() override;
  float _rate = 0.0f;
};

}  // namespace kite
