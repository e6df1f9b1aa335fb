// Contacts between two shapes of a stepping world, and the listeners whose
// begin and pre-solve answers decide whether the pair collides.
#pragma once

#include <functional>

#include "foundation/EventCustom.h"
#include "foundation/EventListenerCustom.h"
#include "foundation/Vec2.h"

struct cpArbiter;

namespace kite {

class PhysicsBody;
class PhysicsShape;
class PhysicsWorld;
class PhysicsWorldCallback;

#define PHYSICSCONTACT_EVENT_NAME "PhysicsContactEvent"

struct PhysicsContactData {
  static constexpr int POINT_MAX = 4;
  Vec2 points[POINT_MAX];
  int count = 0;
  Vec2 normal;
};

class PhysicsContact : public EventCustom {
 public:
  enum class EventCode { NONE = 0, BEGIN = 1, PRESOLVE = 2, POSTSOLVE = 3, SEPARATE = 4 };

  // Not autoreleased: the world deletes it when the pair separates.
  static PhysicsContact* construct(PhysicsShape* a, PhysicsShape* b);
  ~PhysicsContact() override;

  PhysicsShape* getShapeA() const { return _shapeA; }
  PhysicsShape* getShapeB() const { return _shapeB; }
  EventCode getEventCode() const { return _eventCode; }
  PhysicsWorld* getWorld() const { return _world; }
  const PhysicsContactData* getContactData() const { return _contactData; }
  const PhysicsContactData* getPreContactData() const { return _preContactData; }
  void* getData() const { return _data; }
  void setData(void* data) { _data = data; }
  bool isNotificationEnabled() const { return _notificationEnable; }
  bool getResult() const { return _result; }
  void setResult(bool result) { _result = result; }
  cpArbiter* getContactInfo() const { return _contactInfo; }

  // The arbiter's current points replace the previous generation.
  void generateContactData();

 private:
  friend class PhysicsWorld;
  friend class PhysicsWorldCallback;

  PhysicsContact();

  PhysicsWorld* _world = nullptr;
  PhysicsShape* _shapeA = nullptr;
  PhysicsShape* _shapeB = nullptr;
  EventCode _eventCode = EventCode::NONE;
  bool _notificationEnable = true;
  bool _result = true;
  void* _data = nullptr;
  cpArbiter* _contactInfo = nullptr;
  PhysicsContactData* _contactData = nullptr;
  PhysicsContactData* _preContactData = nullptr;
};

// The arbiter of a contact before solving; made for one listener call.
class PhysicsContactPreSolve {
 public:
  explicit PhysicsContactPreSolve(cpArbiter* arbiter) : _arbiter(arbiter) {}
  float getRestitution() const;
  float getFriction() const;
  Vec2 getSurfaceVelocity() const;
  // Non-finite values are refused with a log line.
  void setRestitution(float restitution);
  void setFriction(float friction);
  void setSurfaceVelocity(const Vec2& velocity);
  // The library ignores the pair until it separates.
  void ignore();

 private:
  cpArbiter* _arbiter;
};

// The arbiter of a contact after solving; read only.
class PhysicsContactPostSolve {
 public:
  explicit PhysicsContactPostSolve(cpArbiter* arbiter) : _arbiter(arbiter) {}
  float getRestitution() const;
  float getFriction() const;
  Vec2 getSurfaceVelocity() const;

 private:
  cpArbiter* _arbiter;
};

class EventListenerPhysicsContact : public EventListenerCustom {
 public:
  static EventListenerPhysicsContact* create();
  ~EventListenerPhysicsContact() override;

  bool checkAvailable() override;
  EventListenerPhysicsContact* clone() override;
  virtual bool hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB);

  std::function<bool(PhysicsContact&)> onBegin;
  std::function<bool(PhysicsContact&, PhysicsContactPreSolve&)> onPreSolve;
  std::function<void(PhysicsContact&, const PhysicsContactPostSolve&)> onPostSolve;
  std::function<void(PhysicsContact&)> onSeparate;

 protected:
  EventListenerPhysicsContact();
  bool init();
  void onEvent(EventCustom* event);
  // A new listener of a kind, initialised, given its fields, autoreleased.
  template <typename T, typename Store>
  static T* make(Store store);
  // Copies the four callbacks into a fresh listener (released on failure).
  template <typename T>
  T* copyCallbacksTo(T* listener) const;
};

class EventListenerPhysicsContactWithBodies : public EventListenerPhysicsContact {
 public:
  static EventListenerPhysicsContactWithBodies* create(PhysicsBody* bodyA, PhysicsBody* bodyB);
  bool hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB) override;
  EventListenerPhysicsContactWithBodies* clone() override;

 private:
  PhysicsBody* _a = nullptr;  // not retained
  PhysicsBody* _b = nullptr;
};

class EventListenerPhysicsContactWithShapes : public EventListenerPhysicsContact {
 public:
  static EventListenerPhysicsContactWithShapes* create(PhysicsShape* shapeA, PhysicsShape* shapeB);
  bool hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB) override;
  EventListenerPhysicsContactWithShapes* clone() override;

 private:
  PhysicsShape* _a = nullptr;  // not retained
  PhysicsShape* _b = nullptr;
};

class EventListenerPhysicsContactWithGroup : public EventListenerPhysicsContact {
 public:
  static EventListenerPhysicsContactWithGroup* create(int group);
  bool hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB) override;
  EventListenerPhysicsContactWithGroup* clone() override;

 private:
  int _group = 0;
};

}  // namespace kite
