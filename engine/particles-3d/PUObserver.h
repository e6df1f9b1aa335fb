// The base of the observers that watch a technique's particles for a condition.
#pragma once

#include <string>

#include "foundation/Ref.h"
#include "foundation/Vec3.h"
#include "particles-3d/PUParticle3D.h"

namespace kite {

class PUParticleSystem3D;

class PUObserver : public Ref {
 public:
  PUObserver() = default;
  ~PUObserver() override = default;

  virtual bool isEnabled() const { return _enabled; }
  virtual void setEnabled(bool enabled);
  virtual void notifyStart();
  virtual void notifyStop() {}
  virtual void notifyRescaled(const Vec3& scale);
  virtual void preUpdateObserver(float delta);
  virtual void updateObserver(PUParticle3D* particle, float delta, bool firstParticle);
  virtual void postUpdateObserver(float /*delta*/) {}
  virtual void firstParticleUpdate(PUParticle3D* /*particle*/, float /*delta*/) {}
  virtual bool observe(PUParticle3D* particle, float delta) = 0;
  virtual void copyAttributesTo(PUObserver* observer);
  virtual void handleObserve(PUParticle3D* particle, float delta);
  virtual void handleEvent(PUParticle3D* particle, float delta);

  const std::string& getObserverType() const { return _observerType; }
  void setObserverType(const std::string& type) { _observerType = type; }
  const std::string& getName() const { return _name; }
  void setName(const std::string& name) { _name = name; }
  PUParticleSystem3D* getParticleSystem() const { return _particleSystem; }
  void setParticleSystem(PUParticleSystem3D* system) { _particleSystem = system; }
  void setObserverInterval(float interval) {
    _observerInterval = interval;
    _observerIntervalSet = true;
  }
  void setObserveUntilEvent(bool untilEvent) { _observeUntilEvent = untilEvent; }
  void setParticleTypeToObserve(PUParticle3D::ParticleType type) {
    _particleTypeToObserve = type;
    _particleTypeToObserveSet = true;
  }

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
  float _observerInterval = 0.05f;
  float _observerIntervalRemainder = 0.0f;
  bool _observerIntervalSet = false;
};

}  // namespace kite
