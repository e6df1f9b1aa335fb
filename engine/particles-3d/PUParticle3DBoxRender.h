// Draws every live particle as an axis-aligned box of its width, height and
// depth; all of a system's boxes make one draw.
#pragma once

#include <string>

#include "particles-3d/PUParticle3DEntityRender.h"

namespace kite {

class PUParticle3DBoxRender : public PUParticle3DEntityRender {
 public:
  // Autoreleased; an empty or unloadable texture draws untextured.
  static PUParticle3DBoxRender* create(const std::string& texFile = "");

  void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) override;
  PURender* clone() override;

  // The box triangles for boxes 0 to count - 1.
  void reBuildIndices(unsigned int count);

 protected:
  PUParticle3DBoxRender() = default;

  unsigned int _indexedBoxes = 0;
};

}  // namespace kite
