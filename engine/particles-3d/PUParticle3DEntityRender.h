// What the renders that build their particles' geometry on the processor
// share: the 36-byte vertex, the vertex and index arrays and buffers, the
// program state, the mesh command, their own state block and the texture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Vec2.h"
#include "foundation/Vec3.h"
#include "foundation/Vec4.h"
#include "particles-3d/PURender.h"

namespace kite {

class GLProgramState;
class IndexBuffer;
class MeshCommand;
class Texture2D;
class VertexBuffer;

class PUParticle3DEntityRender : public PURender {
 public:
  struct VertexInfo {
    Vec3 position;
    Vec2 uv;
    Vec4 color;
  };

  // Particles one draw holds without 32-bit indices.
  static constexpr unsigned int MAX_PARTICLES_16_BIT = 16384;

  void setDepthTest(bool isDepthTest) override;
  void setDepthWrite(bool isDepthWrite) override;

  RenderState::StateBlock* getRenderStateBlock() const { return _renderStateBlock; }
  Texture2D* getTexture() const { return _texture; }
  const std::string& getTextureFile() const { return _texFile; }
  GLProgramState* getProgramState() const { return _glProgramState; }
  MeshCommand* getMeshCommand() const { return _meshCommand; }
  VertexBuffer* getVertexBuffer() const { return _vertexBuffer; }
  IndexBuffer* getIndexBuffer() const { return _indexBuffer; }
  // The geometry of the last draw, whichever width the indices have.
  size_t getVertexCount() const { return _usedVertices; }
  const VertexInfo& getVertex(size_t i) const { return _vertices[i]; }
  size_t getIndexCount() const { return _usedIndices; }
  unsigned int getIndex(size_t i) const;

 protected:
  PUParticle3DEntityRender();
  ~PUParticle3DEntityRender() override;

  // Always true; without the texture the colour program is used.
  bool initRender(const std::string& texFile);
  // Buffers for particles records (never fewer than the live ones) of the
  // given vertex and index counts each, remade when they are too small;
  // returns how many of the live particles one draw holds (0: no buffers).
  unsigned int prepareBuffers(unsigned int records, unsigned int alive, unsigned int verticesEach,
                              unsigned int indicesEach);
  void putIndex(size_t at, unsigned int value) {
    if (_use32BitIndices) {
      _indices32[at] = value;
    } else {
      _indices[at] = static_cast<uint16_t>(value);
    }
  }
  // Uploads the first vertexCount vertices and indexCount indices and queues the one command.
  void submit(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem, size_t vertexCount,
              size_t indexCount);

  MeshCommand* _meshCommand = nullptr;
  RenderState::StateBlock* _renderStateBlock = nullptr;  // retained
  Texture2D* _texture = nullptr;                         // not retained
  GLProgramState* _glProgramState = nullptr;             // retained
  IndexBuffer* _indexBuffer = nullptr;                   // retained
  VertexBuffer* _vertexBuffer = nullptr;                 // retained
  std::vector<VertexInfo> _vertices;
  std::vector<uint16_t> _indices;
  std::vector<uint32_t> _indices32;
  std::string _texFile;
  size_t _usedVertices = 0;
  size_t _usedIndices = 0;
  bool _use32BitIndices = false;
  bool _warnedIndexLimit = false;
};

}  // namespace kite
