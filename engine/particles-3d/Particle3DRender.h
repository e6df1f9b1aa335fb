// The base of the renders that draw a particle system's records.
#pragma once

#include "foundation/Mat4.h"
#include "foundation/Ref.h"
#include "foundation/Vec3.h"

namespace kite {

class ParticleSystem3D;
class Renderer;

class Particle3DRender : public Ref {
 public:
  Particle3DRender() = default;
  ~Particle3DRender() override = default;

  virtual void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) = 0;
  virtual void notifyStart() {}
  virtual void notifyStop() {}
  virtual void notifyRescaled(const Vec3& /*scale*/) {}

  ParticleSystem3D* getParticleSystem() const { return _particleSystem; }

 protected:
  friend class ParticleSystem3D;
  ParticleSystem3D* _particleSystem = nullptr;  // not retained
};

}  // namespace kite
