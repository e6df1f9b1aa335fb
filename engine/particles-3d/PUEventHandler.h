// The base of the actions an observer takes when its condition holds.
#pragma once

#include <string>

#include "foundation/Ref.h"
#include "foundation/Vec3.h"

namespace kite {

class PUObserver;
class PUParticleSystem3D;
struct PUParticle3D;

class PUEventHandler : public Ref {
 public:
  PUEventHandler() = default;
  ~PUEventHandler() override = default;

  virtual void notifyRescaled(const Vec3& scale) { _eventHandlerScale = scale; }
  // particle may be null: observers of the whole technique pass none.
  virtual void handle(PUParticleSystem3D* technique, PUParticle3D* particle, float timeElapsed) = 0;
  // The name, parent observer and scale; the target keeps its own type.
  virtual void copyAttributesTo(PUEventHandler* eventHandler);

  const std::string& getEventHandlerType() const { return _eventHandlerType; }
  void setEventHandlerType(const std::string& type) { _eventHandlerType = type; }
  const std::string& getName() const { return _name; }
  void setName(const std::string& name) { _name = name; }
  PUObserver* getParentObserver() const { return _parentObserver; }
  void setParentObserver(PUObserver* observer) { _parentObserver = observer; }
  const Vec3& getEventHandlerScale() const { return _eventHandlerScale; }

 protected:
  PUObserver* _parentObserver = nullptr;  // not retained
  std::string _eventHandlerType;
  std::string _name;
  Vec3 _eventHandlerScale{1.0f, 1.0f, 1.0f};
};

}  // namespace kite
