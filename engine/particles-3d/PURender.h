// The base of the script-driven renders.
#pragma once

#include <string>

#include "particles-3d/Particle3DRender.h"

namespace kite {

struct PUParticle3D;

// Base class for renders driven by particle scripts.
class PURender : public Particle3DRender {
 public:
  // These hooks do nothing by default, so a render overrides only the ones it needs.
  virtual void prepare() {}
  virtual void unPrepare() {}
  virtual void updateRender(PUParticle3D* /*particle*/, float /*deltaTime*/, bool /*firstParticle*/) {}
  // Autoreleased.
  virtual PURender* clone() = 0;

  const std::string& getRenderType() const { return _renderType; }
  void setRenderType(const std::string& type) { _renderType = type; }

  // Copies the base attributes first, then the render type; a null target does not receive the
  // type.
  void copyAttributesTo(PURender* render) {
    Particle3DRender::copyAttributesTo(render);
    if (render) render->_renderType = _renderType;
  }

  bool rotateWithSystem = false;

 protected:
  std::string _renderType;
};

}  // namespace kite
