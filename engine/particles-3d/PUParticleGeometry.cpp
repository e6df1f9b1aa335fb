/*
 * Keeps the GPU side of a particle renderer's geometry: a CPU vertex array, a 16- or 32-bit index
 * array, matching vertex and index buffers, a program state, a state block and one mesh command.
 * init picks the textured or colour program and binds the three vertex attributes to VertexInfo.
 * Each frame the owner calls prepareBuffers to size the buffers and arrays and learn how many
 * items fit. It then fills vertices and calls putIndex, uploads both, and calls draw to queue the
 * command. Buffers are remade only when too small or when the index width changes, and
 * takeBuffersRemade reports that once.
 */
#include "particles-3d/PUParticleGeometry.h"

#include <algorithm>
#include <cstddef>

#include "app/Director.h"
#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "nodes/Camera.h"
#include "platform/GL.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/MeshCommand.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "renderer/VertexIndexBuffer.h"

namespace kite {

// Every attribute in init uses this as its stride: 3 + 2 + 4 floats of 4 bytes give 36, so
// VertexInfo must carry no padding.
static_assert(sizeof(PUParticleGeometry::VertexInfo) == 36, "the particle vertex is 36 bytes");

namespace {

// The most vertices 16-bit indices reach.
constexpr unsigned int PU_GEOMETRY_16_BIT_VERTICES = 65536;

}  // namespace

// Particles neither cull nor read or write depth, and blending is on. The blend function itself is
// set on each draw.
PUParticleGeometry::PUParticleGeometry(const char* owner) : _owner(owner), _stateBlock(new RenderState::StateBlock()) {
  _stateBlock->setCullFace(false);
  _stateBlock->setCullFaceSide(RenderState::CULL_FACE_SIDE_BACK);
  _stateBlock->setDepthTest(false);
  _stateBlock->setDepthWrite(false);
  _stateBlock->setBlend(true);
}

// The mesh command is a plain owned object and is deleted; the other members hold references and
// are released.
PUParticleGeometry::~PUParticleGeometry() {
  delete _meshCommand;
  KT_SAFE_RELEASE(_stateBlock);
  KT_SAFE_RELEASE(_glProgramState);
  KT_SAFE_RELEASE(_vertexBuffer);
  KT_SAFE_RELEASE(_indexBuffer);
  KT_SAFE_RELEASE(_texture);
}

// A missing or unloadable texture falls back to the colour program. If no program is found,
// _glProgramState stays null, so draw returns at once on every call.
void PUParticleGeometry::init(const std::string& texFile) {
  const char* programName = GLProgram::SHADER_3D_PARTICLE_COLOR;
  if (!texFile.empty()) {
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = cache ? cache->addImage(texFile) : nullptr;
    if (texture) {
      // The cache may drop it (a purge) while particles still draw with it.
      texture->retain();
      // Retaining the new texture before releasing the old one keeps it alive when init is called
      // again with the same cached texture.
      KT_SAFE_RELEASE(_texture);
      _texture = texture;
      _texFile = texFile;
      programName = GLProgram::SHADER_3D_PARTICLE_TEXTURE;
    } else {
      log("%s: texture \"%s\" did not load; drawing untextured", _owner, texFile.c_str());
    }
  }
  GLProgram* program = GLProgramCache::getInstance()->getGLProgram(programName);
  _glProgramState = program ? GLProgramState::create(program) : nullptr;
  if (_glProgramState) {
    _glProgramState->retain();
    // All three attributes read one interleaved VertexInfo per vertex, at offsets of position, uv
    // and color within the 36-byte stride.
    _glProgramState->setVertexAttribPointer("a_position", 3, GL_FLOAT, GL_FALSE, sizeof(VertexInfo),
                                            reinterpret_cast<void*>(offsetof(VertexInfo, position)));
    _glProgramState->setVertexAttribPointer("a_texCoord", 2, GL_FLOAT, GL_FALSE, sizeof(VertexInfo),
                                            reinterpret_cast<void*>(offsetof(VertexInfo, uv)));
    _glProgramState->setVertexAttribPointer("a_color", 4, GL_FLOAT, GL_FALSE, sizeof(VertexInfo),
                                            reinterpret_cast<void*>(offsetof(VertexInfo, color)));
  } else {
    log("%s: no program \"%s\"; nothing will be drawn", _owner, programName);
  }
  // The command is marked transparent and kept out of batching; draw sets both again after each
  // init of the command.
  _meshCommand = new MeshCommand();
  _meshCommand->setTransparent(true);
  _meshCommand->setSkipBatching(true);
}

// Worked case: 2000 records, 1500 alive, 4 vertices and 6 indices each. That gives buffers of 8000
// vertices and 12000 16-bit indices, and a result of 1500. Zero vertices or indices per item draws
// nothing.
unsigned int PUParticleGeometry::prepareBuffers(unsigned int records, unsigned int alive, unsigned int verticesEach,
                                                unsigned int indicesEach) {
  if (verticesEach == 0 || indicesEach == 0) return 0;
  // The pool's records bound the live count, even after the quota is lowered.
  unsigned int wanted = std::max(records, alive);
  // The 64-bit product keeps a huge record count from wrapping before the test. Past 4194304
  // vertices, wanted is cut to 4194304 / verticesEach, and the warning is logged once per
  // geometry.
  if (static_cast<unsigned long long>(wanted) * verticesEach > MAX_VERTICES) {
    if (!_warnedVertexLimit) {
      log("%s: %u items of %u vertices exceed %u vertices; drawing %u", _owner, wanted, verticesEach, MAX_VERTICES,
          MAX_VERTICES / verticesEach);
      _warnedVertexLimit = true;
    }
    wanted = MAX_VERTICES / verticesEach;
  }
  if (wanted == 0) return 0;
  // For example, 20000 items of 4 vertices give 80000 > 65536, so 32-bit indices are needed, and
  // these are used only when the GL reports the uint index extension.
  const bool wide = static_cast<unsigned long long>(wanted) * verticesEach > PU_GEOMETRY_16_BIT_VERTICES;
  const bool canWiden = !wide || Configuration::getInstance()->checkForGLExtension("GL_OES_element_index_uint");
  if (!canWiden) {
    if (!_warnedIndexLimit) {
      log("%s: %u items need 32-bit indices, which this GL lacks; drawing %u", _owner, wanted,
          PU_GEOMETRY_16_BIT_VERTICES / verticesEach);
      _warnedIndexLimit = true;
    }
    // Without the extension, 65536 / 4 = 16384 items of 4 vertices, the MAX_PARTICLES_16_BIT
    // count.
    wanted = PU_GEOMETRY_16_BIT_VERTICES / verticesEach;
  }
  const bool use32 = wide && canWiden;
  // Existing buffers are kept when they are at least as large as needed and of the same index
  // width. They never shrink.
  const bool fits = _vertexBuffer && _indexBuffer &&
                    static_cast<unsigned int>(_vertexBuffer->getVertexNumber()) >= wanted * verticesEach &&
                    static_cast<unsigned int>(_indexBuffer->getIndexNumber()) >= wanted * indicesEach &&
                    use32 == _use32BitIndices;
  if (!fits) {
    // The old buffers go first. If either new one fails, both members stay null, draw does
    // nothing, and the next call tries again.
    KT_SAFE_RELEASE_NULL(_vertexBuffer);
    KT_SAFE_RELEASE_NULL(_indexBuffer);
    VertexBuffer* vertexBuffer =
        VertexBuffer::create(sizeof(VertexInfo), static_cast<int>(wanted * verticesEach), GL_STATIC_DRAW);
    IndexBuffer* indexBuffer = IndexBuffer::create(
        use32 ? IndexBuffer::IndexType::INDEX_TYPE_UINT_32 : IndexBuffer::IndexType::INDEX_TYPE_SHORT_16,
        static_cast<int>(wanted * indicesEach), GL_STATIC_DRAW);
    if (!vertexBuffer || !indexBuffer) {
      log("%s: no buffers for %u items; nothing drawn this frame", _owner, wanted);
      return 0;
    }
    _vertexBuffer = vertexBuffer;
    _indexBuffer = indexBuffer;
    _vertexBuffer->retain();
    _indexBuffer->retain();
    _use32BitIndices = use32;
    // Set only here and cleared by takeBuffersRemade, so the owner learns once that the new
    // buffers hold no data yet.
    _buffersRemade = true;
  }
  // Only live items are drawn, capped by what the buffers hold; with 1500 alive and wanted 2000,
  // 1500.
  const unsigned int drawn = std::min(alive, wanted);
  // The arrays only grow.
  if (vertices.size() < static_cast<size_t>(drawn) * verticesEach) {
    vertices.resize(static_cast<size_t>(drawn) * verticesEach);
  }
  // This grows only the index array of the width just chosen.
  ensureIndices(static_cast<size_t>(drawn) * indicesEach);
  return drawn;
}

// Only the array matching the current index width grows. The other keeps whatever size it had.
void PUParticleGeometry::ensureIndices(size_t count) {
  if (_use32BitIndices) {
    if (_indices32.size() < count) _indices32.resize(count);
  } else if (_indices.size() < count) {
    _indices.resize(count);
  }
}

Mat4 PUParticleGeometry::visitingCameraWorld() {
  Camera* camera = Camera::getVisitingCamera();
  return camera ? camera->getNodeToWorldTransform() : Mat4::IDENTITY;
}

// Writes count vertices from the buffer's start; zero or a missing buffer is a no-op.
void PUParticleGeometry::uploadVertices(size_t count) {
  if (count > 0 && _vertexBuffer) _vertexBuffer->updateVertices(vertices.data(), static_cast<int>(count), 0);
}

// Uploads from whichever index array matches the buffer's width, starting at index 0.
void PUParticleGeometry::uploadIndices(size_t count) {
  if (count == 0 || !_indexBuffer) return;
  if (_use32BitIndices) {
    _indexBuffer->updateIndices(_indices32.data(), static_cast<int>(count), 0);
  } else {
    _indexBuffer->updateIndices(_indices.data(), static_cast<int>(count), 0);
  }
}

// Nothing is queued for zero indices or when the program, renderer or either buffer is missing.
// The command is re-initialised every call with the current texture name (0 when untextured),
// buffers and index type.
void PUParticleGeometry::draw(Renderer* renderer, const Mat4& transform, const BlendFunc& blendFunc,
                              size_t indexCount) {
  if (indexCount == 0 || !_glProgramState || !renderer || !_vertexBuffer || !_indexBuffer) return;
  _stateBlock->setBlendFunc(blendFunc);
  _meshCommand->init(0, _texture ? _texture->getName() : 0, _glProgramState, _stateBlock, _vertexBuffer->getVBO(),
                     _indexBuffer->getVBO(), GL_TRIANGLES, _use32BitIndices ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                     static_cast<long>(indexCount), transform, RenderCommand::FLAGS_RENDER_AS_3D);
  _meshCommand->setTransparent(true);
  _meshCommand->setSkipBatching(true);
  // The shader's tint is reset to opaque white each draw, so per-particle colour comes only from
  // the vertex colours.
  _glProgramState->setUniformVec4("u_color", Vec4(1.0f, 1.0f, 1.0f, 1.0f));
  renderer->addCommand(_meshCommand);
}

}  // namespace kite
