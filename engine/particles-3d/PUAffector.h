// The base of the script-driven affectors.
#pragma once

#include <string>
#include <vector>

#include "particles-3d/ParticleSystem3D.h"

namespace kite {

class PUParticleSystem3D;
struct PUParticle3D;

class PUAffector : public Particle3DAffector {
 public:
  enum AffectSpecialisation {
    AFSP_DEFAULT,
    AFSP_TTL_INCREASE,
    AFSP_TTL_DECREASE,
  };

  PUAffector() = default;
  ~PUAffector() override = default;

  virtual void notifyStart() {}
  virtual void notifyStop() {}
  virtual void notifyPause() {}
  virtual void notifyResume() {}
  virtual void notifyRescaled(const Vec3& scale);
  virtual void prepare() {}
  virtual void unPrepare() {}
  virtual void preUpdateAffector(float /*deltaTime*/) {}
  virtual void updatePUAffector(PUParticle3D* /*particle*/, float /*deltaTime*/) {}
  virtual void postUpdateAffector(float /*deltaTime*/) {}
  virtual void firstParticleUpdate(PUParticle3D* /*particle*/, float /*deltaTime*/) {}
  virtual void initParticleForEmission(PUParticle3D* /*particle*/) {}
  virtual void copyAttributesTo(PUAffector* affector);

  // The per-particle step the system calls: the first-particle hook, the
  // exclusion by emitter name, then the type's own update.
  void process(PUParticle3D* particle, float delta, bool firstParticle);

  void addEmitterToExclude(const std::string& emitterName);
  void removeEmitterToExclude(const std::string& emitterName);

  const Vec3& getDerivedPosition();

  const std::string& getAffectorType() const { return _affectorType; }
  void setAffectorType(const std::string& type) { _affectorType = type; }
  const std::string& getName() const { return _name; }
  void setName(const std::string& name) { _name = name; }
  const Vec3& getLocalPosition() const { return _position; }
  void setLocalPosition(const Vec3& position) { _position = position; }
  float getMass() const { return _mass; }
  void setMass(float mass) { _mass = mass; }
  AffectSpecialisation getAffectSpecialisation() const { return _affectSpecialisation; }
  void setAffectSpecialisation(AffectSpecialisation value) { _affectSpecialisation = value; }
  const Vec3& getAffectorScale() const { return _affectorScale; }
  const std::vector<std::string>& getExcludedEmitters() const { return _excludedEmitters; }
  PUParticleSystem3D* getSystem() const;

 protected:
  // The factor of the affect specialisation for a particle.
  float calculateAffectSpecialisationFactor(const PUParticle3D* particle) const;

  Vec3 _position;
  Vec3 _affectorScale{1.0f, 1.0f, 1.0f};
  Vec3 _derivedPosition;
  AffectSpecialisation _affectSpecialisation = AFSP_DEFAULT;
  std::string _affectorType;
  std::vector<std::string> _excludedEmitters;
  std::string _name;
  float _mass = 1.0f;
};

// A new affector of type T, autoreleased: the body of each type's create().
template <typename T>
T* puAffectorCreate() {
  auto* affector = new T();
  affector->autorelease();
  return affector;
}

}  // namespace kite
