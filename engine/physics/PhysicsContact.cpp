/*
 * Implements contact events and their listeners. A PhysicsContact carries two shapes and the
 * library arbiter; generateContactData copies the arbiter's points and normal and keeps the
 * previous copy as preContactData. The pre- and post-solve views wrap the arbiter so callbacks can
 * read restitution, friction and surface velocity, and change them before solving, with non-finite
 * values refused. EventListenerPhysicsContact takes custom events by name, filters each through
 * hitTest, calls the matching callback and stores the begin and pre-solve answers on the contact.
 * The subclasses narrow hitTest to a pair of bodies, a pair of shapes or a group.
 */
#include "physics/PhysicsContact.h"

#include <chipmunk/chipmunk.h>

#include <algorithm>
#include <new>

#include "foundation/Log.h"
#include "physics/PhysicsAdapter.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsShape.h"

namespace kite {

namespace {

bool contactValueFinite(const char* what, float value) {
  if (PhysicsAdapter::isFinite(value)) return true;
  log("PhysicsContactPreSolve: %s %g is not finite", what, double(value));
  return false;
}

}  // namespace

// ------------------------------------------------------------- contact

PhysicsContact::PhysicsContact() : EventCustom(PHYSICSCONTACT_EVENT_NAME) {}

// The contact owns both data copies.
PhysicsContact::~PhysicsContact() {
  delete _contactData;
  delete _preContactData;
}

PhysicsContact* PhysicsContact::construct(PhysicsShape* a, PhysicsShape* b) {
  // Both shapes are required; a null one yields no contact.
  if (!a || !b) return nullptr;
  auto* contact = new (std::nothrow) PhysicsContact();
  if (!contact) return nullptr;
  contact->_shapeA = a;
  contact->_shapeB = b;
  return contact;
}

void PhysicsContact::generateContactData() {
  // Without an arbiter nothing is generated, and the existing data stays.
  if (!_contactInfo) return;
  auto* data = new (std::nothrow) PhysicsContactData();
  if (!data) return;
  // The oldest copy is dropped and the current one becomes the previous, so preContactData holds
  // the data from the call before.
  delete _preContactData;
  _preContactData = _contactData;
  _contactData = data;
  const int count = cpArbiterGetCount(_contactInfo);
  data->count = count;
  // Points beyond POINT_MAX are not copied.
  for (int i = 0; i < std::min(count, int(PhysicsContactData::POINT_MAX)); ++i)
    data->points[i] = PhysicsAdapter::toVec2(cpArbiterGetPointA(_contactInfo, i));
  // With no points the normal is zero.
  data->normal = count > 0 ? PhysicsAdapter::toVec2(cpArbiterGetNormal(_contactInfo)) : Vec2::ZERO;
}

// ------------------------------------------------------- solver views

float PhysicsContactPreSolve::getRestitution() const { return float(cpArbiterGetRestitution(_arbiter)); }
float PhysicsContactPreSolve::getFriction() const { return float(cpArbiterGetFriction(_arbiter)); }
Vec2 PhysicsContactPreSolve::getSurfaceVelocity() const {
  return PhysicsAdapter::toVec2(cpArbiterGetSurfaceVelocity(_arbiter));
}
void PhysicsContactPreSolve::setRestitution(float restitution) {
  if (contactValueFinite("restitution", restitution)) cpArbiterSetRestitution(_arbiter, restitution);
}
void PhysicsContactPreSolve::setFriction(float friction) {
  if (contactValueFinite("friction", friction)) cpArbiterSetFriction(_arbiter, friction);
}
void PhysicsContactPreSolve::setSurfaceVelocity(const Vec2& velocity) {
  if (contactValueFinite("surface velocity x", velocity.x) && contactValueFinite("surface velocity y", velocity.y))
    cpArbiterSetSurfaceVelocity(_arbiter, PhysicsAdapter::toCp(velocity));
}
// The library skips this pair until the shapes separate.
void PhysicsContactPreSolve::ignore() { cpArbiterIgnore(_arbiter); }

float PhysicsContactPostSolve::getRestitution() const { return float(cpArbiterGetRestitution(_arbiter)); }
float PhysicsContactPostSolve::getFriction() const { return float(cpArbiterGetFriction(_arbiter)); }
Vec2 PhysicsContactPostSolve::getSurfaceVelocity() const {
  return PhysicsAdapter::toVec2(cpArbiterGetSurfaceVelocity(_arbiter));
}

// ------------------------------------------------------------ listeners

EventListenerPhysicsContact::EventListenerPhysicsContact() = default;
EventListenerPhysicsContact::~EventListenerPhysicsContact() = default;

template <typename T, typename Store>
T* EventListenerPhysicsContact::make(Store store) {
  auto* listener = new (std::nothrow) T();
  if (listener && listener->init()) {
    store(listener);
    listener->autorelease();
    return listener;
  }
  delete listener;
  return nullptr;
}

EventListenerPhysicsContact* EventListenerPhysicsContact::create() {
  return make<EventListenerPhysicsContact>([](EventListenerPhysicsContact*) {});
}

bool EventListenerPhysicsContact::init() {
  // Subscribes under the contact event name and routes every such event to onEvent.
  return EventListenerCustom::init(PHYSICSCONTACT_EVENT_NAME, [this](EventCustom* event) { onEvent(event); });
}

void EventListenerPhysicsContact::onEvent(EventCustom* event) {
  // Custom events with the same name that are not contacts are ignored.
  auto* contact = dynamic_cast<PhysicsContact*>(event);
  if (!contact) return;
  switch (contact->getEventCode()) {
    case PhysicsContact::EventCode::BEGIN: {
      // With no callback, or when hitTest fails, the answer stays true and the contact goes on.
      bool answer = true;
      if (onBegin && hitTest(contact->getShapeA(), contact->getShapeB())) {
        // Data is generated only when a callback will read it.
        contact->generateContactData();
        answer = callListenerCopy(onBegin, *contact);
      }
      contact->setResult(answer);
      break;
    }
    case PhysicsContact::EventCode::PRESOLVE: {
      bool answer = true;
      if (onPreSolve && hitTest(contact->getShapeA(), contact->getShapeB())) {
        PhysicsContactPreSolve solve(contact->getContactInfo());
        contact->generateContactData();
        answer = callListenerCopy(onPreSolve, *contact, solve);
      }
      contact->setResult(answer);
      break;
    }
    // Post-solve and separate store no answer on the contact.
    case PhysicsContact::EventCode::POSTSOLVE:
      if (onPostSolve && hitTest(contact->getShapeA(), contact->getShapeB()))
        callListenerCopy(onPostSolve, *contact, PhysicsContactPostSolve(contact->getContactInfo()));
      break;
    case PhysicsContact::EventCode::SEPARATE:
      if (onSeparate && hitTest(contact->getShapeA(), contact->getShapeB())) callListenerCopy(onSeparate, *contact);
      break;
    default:
      break;
  }
}

bool EventListenerPhysicsContact::checkAvailable() {
  return onBegin || onPreSolve || onPostSolve || onSeparate;
}

// The base listener accepts every pair; subclasses narrow it.
bool EventListenerPhysicsContact::hitTest(PhysicsShape*, PhysicsShape*) { return true; }

template <typename T>
T* EventListenerPhysicsContact::copyCallbacksTo(T* listener) const {
  // Null when create failed, so clone then returns null.
  if (!listener) return nullptr;
  listener->onBegin = onBegin;
  listener->onPreSolve = onPreSolve;
  listener->onPostSolve = onPostSolve;
  listener->onSeparate = onSeparate;
  return listener;
}

EventListenerPhysicsContact* EventListenerPhysicsContact::clone() { return copyCallbacksTo(create()); }

EventListenerPhysicsContactWithBodies* EventListenerPhysicsContactWithBodies::create(PhysicsBody* bodyA,
                                                                                     PhysicsBody* bodyB) {
  // make runs store before it returns, so the captured references are still live.
  return make<EventListenerPhysicsContactWithBodies>([&](EventListenerPhysicsContactWithBodies* listener) {
    listener->_a = bodyA;
    listener->_b = bodyB;
  });
}

bool EventListenerPhysicsContactWithBodies::hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB) {
  if (!shapeA || !shapeB) return false;
  PhysicsBody* a = shapeA->getBody();
  PhysicsBody* b = shapeB->getBody();
  // The two bodies match in either order.
  return (a == _a && b == _b) || (a == _b && b == _a);
}

EventListenerPhysicsContactWithBodies* EventListenerPhysicsContactWithBodies::clone() {
  return copyCallbacksTo(create(_a, _b));
}

EventListenerPhysicsContactWithShapes* EventListenerPhysicsContactWithShapes::create(PhysicsShape* shapeA,
                                                                                     PhysicsShape* shapeB) {
  return make<EventListenerPhysicsContactWithShapes>([&](EventListenerPhysicsContactWithShapes* listener) {
    listener->_a = shapeA;
    listener->_b = shapeB;
  });
}

bool EventListenerPhysicsContactWithShapes::hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB) {
  return (shapeA == _a && shapeB == _b) || (shapeA == _b && shapeB == _a);
}

EventListenerPhysicsContactWithShapes* EventListenerPhysicsContactWithShapes::clone() {
  return copyCallbacksTo(create(_a, _b));
}

EventListenerPhysicsContactWithGroup* EventListenerPhysicsContactWithGroup::create(int group) {
  return make<EventListenerPhysicsContactWithGroup>([&](EventListenerPhysicsContactWithGroup* listener) {
    listener->_group = group;
  });
}

bool EventListenerPhysicsContactWithGroup::hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB) {
  // One shape in the group is enough, unlike the pair listeners, which need both.
  return (shapeA && shapeA->getGroup() == _group) || (shapeB && shapeB->getGroup() == _group);
}

EventListenerPhysicsContactWithGroup* EventListenerPhysicsContactWithGroup::clone() {
  return copyCallbacksTo(create(_group));
}

}  // namespace kite
