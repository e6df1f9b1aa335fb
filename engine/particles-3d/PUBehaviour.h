// A small object that travels with each particle of a technique, and the
// slave behaviour that makes a particle follow a master particle.
#pragma once

#include <string>

#include "foundation/Ref.h"
#include "foundation/Vec3.h"

namespace kite {

class PUParticleSystem3D;
struct PUParticle3D;

class PUBehaviour : public Ref {
 public:
  static PUBehaviour* create();

  PUBehaviour() = default;
  ~PUBehaviour() override = default;

  virtual void notifyRescaled(const Vec3& scale);
  virtual void prepare() {}
  virtual void unPrepare() {}
  virtual void updateBehaviour(PUParticle3D* /*particle*/, float /*deltaTime*/) {}
  virtual void initParticleForEmission(PUParticle3D* /*particle*/) {}
  virtual void initParticleForExpiration(PUParticle3D* /*particle*/, float /*timeElapsed*/) {}
  // Autoreleased.
  virtual PUBehaviour* clone();
  virtual void copyAttributesTo(PUBehaviour* behaviour);

  const std::string& getBehaviourType() const { return _behaviourType; }
  void setBehaviourType(const std::string& behaviourType) { _behaviourType = behaviourType; }
  PUParticleSystem3D* getParticleSystem() const { return _particleSystem; }
  void setParticleSystem(PUParticleSystem3D* system) { _particleSystem = system; }
  const Vec3& getBehaviourScale() const { return _behaviourScale; }

 protected:
  PUParticleSystem3D* _particleSystem = nullptr;  // not retained
  std::string _behaviourType;
  Vec3 _behaviourScale{1.0f, 1.0f, 1.0f};
};

class PUSlaveBehaviour : public PUBehaviour {
 public:
  static PUSlaveBehaviour* create();

  // Takes the master's position and direction while the master has not expired.
  void updateBehaviour(PUParticle3D* particle, float deltaTime) override;
  // The copy has no master.
  PUBehaviour* clone() override;

  PUParticle3D* getMasterParticle() const { return _masterParticle; }
  void setMasterParticle(PUParticle3D* master) { _masterParticle = master; }

 private:
  PUParticle3D* _masterParticle = nullptr;  // not owned
};

}  // namespace kite
