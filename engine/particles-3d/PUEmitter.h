// The base of the script-driven emitters: the hooks a technique drives and
// the fields it reads (what is emitted, by whom, from where).
#pragma once

#include <string>

#include "particles-3d/PUParticle3D.h"
#include "particles-3d/ParticleSystem3D.h"

namespace kite {

class PUParticleSystem3D;

class PUEmitter : public Particle3DEmitter {
 public:
  PUEmitter() = default;
  ~PUEmitter() override = default;

  virtual void notifyStart();
  virtual void notifyStop() {}
  virtual void notifyPause() {}
  virtual void notifyResume() {}
  virtual void notifyRescaled(const Vec3& scale);
  virtual void prepare();
  virtual void unPrepare();
  virtual void preUpdateEmitter(float /*deltaTime*/) {}
  virtual void postUpdateEmitter(float deltaTime);
  virtual unsigned short calculateRequestedParticles(float /*timeElapsed*/) { return 0; }
  // Autoreleased.
  virtual PUEmitter* clone() = 0;
  virtual void copyAttributesTo(PUEmitter* emitter);
  virtual void initParticleForEmission(PUParticle3D* /*particle*/) {}

  void setEnabled(bool enabled);
  bool makeParticleLocal(PUParticle3D* particle);
  bool isEmitterDone() const { return !_isEnabled; }

  const std::string& getName() const { return _name; }
  void setName(const std::string& name) { _name = name; }
  const std::string& getEmitterType() const { return _emitterType; }
  void setEmitterType(const std::string& type) { _emitterType = type; }
  const Vec3& getLocalPosition() const { return _position; }
  void setLocalPosition(const Vec3& position) { _position = position; }
  void setKeepLocal(bool keepLocal) { _keepLocal = keepLocal; }
  bool isKeepLocal() const { return _keepLocal; }
  const Vec3& getEmitterScale() const { return _emitterScale; }

  PUParticle3D::ParticleType getEmitsType() const { return _emitsType; }
  void setEmitsType(PUParticle3D::ParticleType type) { _emitsType = type; }
  const std::string& getEmitsName() const { return _emitsName; }
  void setEmitsName(const std::string& name);
  Ref* getEmitsEntityPtr() const { return _emitsEntity; }
  bool isMarkedForEmission() const { return _isMarkedForEmission; }
  void setMarkedForEmission(bool marked) { _isMarkedForEmission = marked; }

  PUParticleSystem3D* getSystem() const;
  const Vec3& getDerivedPosition();

 protected:
  Vec3 _position;
  Vec3 _latestPosition;
  Vec3 _latestPositionDiff;
  Vec3 _derivedPosition;
  Vec3 _emitterScale{1.0f, 1.0f, 1.0f};
  std::string _emitterType;
  std::string _name;
  std::string _emitsName;
  bool _keepLocal = false;
  bool _originalEnabled = true;
  bool _originalEnabledSet = false;
  PUParticle3D::ParticleType _emitsType = PUParticle3D::VISUAL;
  Ref* _emitsEntity = nullptr;  // not retained
  bool _isMarkedForEmission = false;
};

}  // namespace kite
