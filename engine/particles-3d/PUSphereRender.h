// Draws every live particle as a sphere of its width, turned by its
// orientation; all of a system's spheres make one draw.
#pragma once

#include <string>
#include <vector>

#include "particles-3d/PUParticle3DEntityRender.h"

namespace kite {

class PUSphereRender : public PUParticle3DEntityRender {
 public:
  // Autoreleased; an empty or unloadable texture draws untextured.
  static PUSphereRender* create(const std::string& texFile = "");

  void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) override;
  PURender* clone() override;

  // The unit sphere and the indices of count spheres.
  void buildBuffers(unsigned int count);

  unsigned short getNumberOfRings() const { return _numberOfRings; }
  unsigned short getNumberOfSegments() const { return _numberOfSegments; }
  unsigned int getVerticesPerSphere() const { return (_numberOfRings + 1u) * (_numberOfSegments + 1u); }
  unsigned int getIndicesPerSphere() const { return _numberOfRings * (_numberOfSegments + 1u) * 6u; }

 protected:
  PUSphereRender() = default;

  unsigned short _numberOfRings = 16;
  unsigned short _numberOfSegments = 16;
  // One unit sphere; every sphere is this one placed.
  std::vector<VertexInfo> _vertexTemplate;
  unsigned int _indexedSpheres = 0;
};

}  // namespace kite
