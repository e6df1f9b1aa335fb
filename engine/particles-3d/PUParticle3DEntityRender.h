// What the renders that build their particles' geometry on the processor
// share: the 36-byte vertex, the arrays and buffers, the program state, the
// mesh command, their own state block and the texture (one geometry).
#pragma once

#include <string>

#include "particles-3d/PUParticleGeometry.h"
#include "particles-3d/PURender.h"

namespace kite {

class PUParticle3DEntityRender : public PURender {
 public:
  using VertexInfo = PUParticleGeometry::VertexInfo;

  // Particles one draw holds without 32-bit indices.
  static constexpr unsigned int MAX_PARTICLES_16_BIT = PUParticleGeometry::MAX_PARTICLES_16_BIT;

  void setDepthTest(bool isDepthTest) override;
  void setDepthWrite(bool isDepthWrite) override;

  RenderState::StateBlock* getRenderStateBlock() const { return _geometry.getStateBlock(); }
  Texture2D* getTexture() const { return _geometry.getTexture(); }
  const std::string& getTextureFile() const { return _geometry.getTextureFile(); }
  GLProgramState* getProgramState() const { return _geometry.getProgramState(); }
  MeshCommand* getMeshCommand() const { return _geometry.getMeshCommand(); }
  VertexBuffer* getVertexBuffer() const { return _geometry.getVertexBuffer(); }
  IndexBuffer* getIndexBuffer() const { return _geometry.getIndexBuffer(); }
  // The geometry of the last draw, whichever width the indices have.
  size_t getVertexCount() const { return _usedVertices; }
  const VertexInfo& getVertex(size_t i) const { return _geometry.vertices[i]; }
  size_t getIndexCount() const { return _usedIndices; }
  unsigned int getIndex(size_t i) const { return _geometry.getIndex(i); }

 protected:
  PUParticle3DEntityRender();

  // Always true; without the texture the colour program is used.
  bool initRender(const std::string& texFile);
  // The live particles one draw holds (0: no buffers); see PUParticleGeometry::prepareBuffers.
  unsigned int prepareBuffers(unsigned int records, unsigned int alive, unsigned int verticesEach,
                              unsigned int indicesEach);
  // The live particles and the pool's records of a script-driven system; false
  // (nothing to draw) when hidden, empty or of another kind.
  bool countParticles(ParticleSystem3D* particleSystem, unsigned int* alive, unsigned int* records) const;
  // PURender's copy, with the depth flags on the target's own block too.
  void copyEntityAttributesTo(PUParticle3DEntityRender* render);
  // The visiting camera's backward axis (third column of its node-to-world transform).
  static Vec3 cameraBackward();
  void putIndex(size_t at, unsigned int value) { _geometry.putIndex(at, value); }
  // Uploads the first vertexCount vertices and indexCount indices and queues the one command.
  void submit(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem, size_t vertexCount,
              size_t indexCount);

  PUParticleGeometry _geometry;
  size_t _usedVertices = 0;
  size_t _usedIndices = 0;
};

}  // namespace kite
