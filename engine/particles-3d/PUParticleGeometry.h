// The drawing half of geometry built on the processor for particles: the
// 36-byte vertex, the vertex and index arrays and buffers, the program state,
// the mesh command, a state block and the texture. The entity renders and the
// billboard chain each own one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Mat4.h"
#include "foundation/Types.h"
#include "foundation/Vec2.h"
#include "foundation/Vec3.h"
#include "foundation/Vec4.h"
#include "renderer/RenderState.h"

namespace kite {

class GLProgramState;
class IndexBuffer;
class MeshCommand;
class Renderer;
class Texture2D;
class VertexBuffer;

class PUParticleGeometry {
 public:
  struct VertexInfo {
    Vec3 position;
    Vec2 uv;
    Vec4 color;
  };

  // Particles (four vertices each) one draw holds without 32-bit indices.
  static constexpr unsigned int MAX_PARTICLES_16_BIT = 16384;
  // The most vertices one geometry keeps; what lies beyond is not drawn.
  static constexpr unsigned int MAX_VERTICES = 1u << 22;

  // owner names the user in log lines.
  explicit PUParticleGeometry(const char* owner);
  ~PUParticleGeometry();
  PUParticleGeometry(const PUParticleGeometry&) = delete;
  PUParticleGeometry& operator=(const PUParticleGeometry&) = delete;

  // The texture (the colour program without it), the program state and the mesh command.
  void init(const std::string& texFile);
  // Buffers for `records` items (never fewer than the live ones) of the given
  // vertex and index counts each, remade when they are too small; returns how
  // many of the live items one draw holds (0: no buffers).
  unsigned int prepareBuffers(unsigned int records, unsigned int alive, unsigned int verticesEach,
                              unsigned int indicesEach);
  // True once after prepareBuffers made new buffers.
  bool takeBuffersRemade() {
    const bool remade = _buffersRemade;
    _buffersRemade = false;
    return remade;
  }
  void putIndex(size_t at, unsigned int value) {
    if (_use32BitIndices) {
      _indices32[at] = value;
    } else {
      _indices[at] = static_cast<uint16_t>(value);
    }
  }
  // Grows the index array to hold count indices.
  void ensureIndices(size_t count);
  unsigned int getIndex(size_t i) const { return _use32BitIndices ? _indices32[i] : _indices[i]; }
  void uploadVertices(size_t count);
  void uploadIndices(size_t count);
  // Queues the one command drawing indexCount indices with the blend function.
  void draw(Renderer* renderer, const Mat4& transform, const BlendFunc& blendFunc, size_t indexCount);

  // The node-to-world transform of the camera being visited; identity without one.
  static Mat4 visitingCameraWorld();

  RenderState::StateBlock* getStateBlock() const { return _stateBlock; }
  Texture2D* getTexture() const { return _texture; }
  const std::string& getTextureFile() const { return _texFile; }
  GLProgramState* getProgramState() const { return _glProgramState; }
  MeshCommand* getMeshCommand() const { return _meshCommand; }
  VertexBuffer* getVertexBuffer() const { return _vertexBuffer; }
  IndexBuffer* getIndexBuffer() const { return _indexBuffer; }

  std::vector<VertexInfo> vertices;  // only grows

 private:
  const char* _owner;
  MeshCommand* _meshCommand = nullptr;
  RenderState::StateBlock* _stateBlock = nullptr;  // retained
  Texture2D* _texture = nullptr;                   // retained
  GLProgramState* _glProgramState = nullptr;       // retained
  IndexBuffer* _indexBuffer = nullptr;             // retained
  VertexBuffer* _vertexBuffer = nullptr;           // retained
  std::vector<uint16_t> _indices;
  std::vector<uint32_t> _indices32;
  std::string _texFile;
  bool _use32BitIndices = false;
  bool _buffersRemade = false;
  bool _warnedIndexLimit = false;
  bool _warnedVertexLimit = false;
};

}  // namespace kite
