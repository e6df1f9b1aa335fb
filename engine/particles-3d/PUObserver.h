// The base of the observers that watch a technique's particles for a condition
// and run their event handlers when it holds.
#pragma once

#include <string>
#include <vector>

#include "foundation/Ref.h"
#include "foundation/Vec3.h"
#include "particles-3d/PUParticle3D.h"

namespace kite {

class PUEventHandler;
class PUParticleSystem3D;

class PUObserver : public Ref {
 public:
  static constexpr float DEFAULT_INTERVAL = 0.05f;

  PUObserver() = default;
  // Releases the handlers.
  ~PUObserver() override;

  virtual bool isEnabled() const { return _enabled; }
  // The first call also records the state every start goes back to.
  virtual void setEnabled(bool enabled);
  virtual void notifyStart();
  virtual void notifyStop() {}
  virtual void notifyRescaled(const Vec3& scale);
  virtual void preUpdateObserver(float delta);
  virtual void updateObserver(PUParticle3D* particle, float delta, bool firstParticle);
  virtual void postUpdateObserver(float /*delta*/) {}
  virtual void firstParticleUpdate(PUParticle3D* /*particle*/, float /*delta*/) {}
  virtual bool observe(PUParticle3D* particle, float delta) = 0;
  // Copies the handlers as new handlers of their types.
  virtual void copyAttributesTo(PUObserver* observer);
  virtual void handleObserve(PUParticle3D* particle, float delta);
  // particle may be null (observers of the whole technique).
  virtual void handleEvent(PUParticle3D* particle, float delta);

  // Retained; the handler gets this observer as its parent and its scale.
  void addEventHandler(PUEventHandler* handler);
  void destroyAllEventHandlers();
  const std::vector<PUEventHandler*>& getEventHandlers() const { return _eventHandlers; }

  const std::string& getObserverType() const { return _observerType; }
  void setObserverType(const std::string& type) { _observerType = type; }
  const std::string& getName() const { return _name; }
  void setName(const std::string& name) { _name = name; }
  PUParticleSystem3D* getParticleSystem() const { return _particleSystem; }
  void setParticleSystem(PUParticleSystem3D* system) { _particleSystem = system; }
  float getObserverInterval() const { return _observerInterval; }
  void setObserverInterval(float interval) {
    _observerInterval = interval;
    _observerIntervalSet = true;
  }
  bool isObserveUntilEvent() const { return _observeUntilEvent; }
  void setObserveUntilEvent(bool untilEvent) { _observeUntilEvent = untilEvent; }
  PUParticle3D::ParticleType getParticleTypeToObserve() const { return _particleTypeToObserve; }
  bool isParticleTypeToObserveSet() const { return _particleTypeToObserveSet; }
  void setParticleTypeToObserve(PUParticle3D::ParticleType type) {
    _particleTypeToObserve = type;
    _particleTypeToObserveSet = true;
  }
  bool isObserveNow() const { return _observeNow; }
  bool isEventHandlersExecuted() const { return _eventHandlersExecuted; }
  const Vec3& getObserverScale() const { return _observerScale; }

 protected:
  PUParticleSystem3D* _particleSystem = nullptr;  // not retained
  std::string _observerType;
  std::string _name;
  bool _enabled = true;
  bool _originalEnabled = true;
  bool _originalEnabledSet = false;
  bool _observeNow = true;
  bool _observeUntilEvent = false;
  bool _eventHandlersExecuted = false;
  Vec3 _observerScale{1.0f, 1.0f, 1.0f};
  PUParticle3D::ParticleType _particleTypeToObserve = PUParticle3D::VISUAL;
  bool _particleTypeToObserveSet = false;
  std::vector<PUEventHandler*> _eventHandlers;
  float _observerInterval = DEFAULT_INTERVAL;
  float _observerIntervalRemainder = 0.0f;
  bool _observerIntervalSet = false;
};

}  // namespace kite
