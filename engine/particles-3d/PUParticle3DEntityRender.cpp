#include "particles-3d/PUParticle3DEntityRender.h"

#include <algorithm>

#include "app/Director.h"
#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "particles-3d/ParticleSystem3D.h"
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

static_assert(sizeof(PUParticle3DEntityRender::VertexInfo) == 36, "the particle vertex is 36 bytes");

namespace {

// The most vertices 16-bit indices reach.
constexpr unsigned int PU_ENTITY_16_BIT_VERTICES = 65536;

}  // namespace

PUParticle3DEntityRender::PUParticle3DEntityRender() : _renderStateBlock(new RenderState::StateBlock()) {
  _renderStateBlock->setCullFace(false);
  _renderStateBlock->setCullFaceSide(RenderState::CULL_FACE_SIDE_BACK);
  _renderStateBlock->setDepthTest(false);
  _renderStateBlock->setDepthWrite(false);
  _renderStateBlock->setBlend(true);
}

PUParticle3DEntityRender::~PUParticle3DEntityRender() {
  delete _meshCommand;
  KT_SAFE_RELEASE(_renderStateBlock);
  KT_SAFE_RELEASE(_glProgramState);
  KT_SAFE_RELEASE(_vertexBuffer);
  KT_SAFE_RELEASE(_indexBuffer);
}

bool PUParticle3DEntityRender::initRender(const std::string& texFile) {
  const char* programName = GLProgram::SHADER_3D_PARTICLE_COLOR;
  if (!texFile.empty()) {
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = cache ? cache->addImage(texFile) : nullptr;
    if (texture) {
      _texture = texture;
      _texFile = texFile;
      programName = GLProgram::SHADER_3D_PARTICLE_TEXTURE;
    } else {
      log("PUParticle3DEntityRender: texture \"%s\" did not load; drawing untextured", texFile.c_str());
    }
  }
  GLProgram* program = GLProgramCache::getInstance()->getGLProgram(programName);
  _glProgramState = program ? GLProgramState::create(program) : nullptr;
  if (_glProgramState) {
    _glProgramState->retain();
    _glProgramState->setVertexAttribPointer("a_position", 3, GL_FLOAT, GL_FALSE, sizeof(VertexInfo),
                                            reinterpret_cast<void*>(offsetof(VertexInfo, position)));
    _glProgramState->setVertexAttribPointer("a_texCoord", 2, GL_FLOAT, GL_FALSE, sizeof(VertexInfo),
                                            reinterpret_cast<void*>(offsetof(VertexInfo, uv)));
    _glProgramState->setVertexAttribPointer("a_color", 4, GL_FLOAT, GL_FALSE, sizeof(VertexInfo),
                                            reinterpret_cast<void*>(offsetof(VertexInfo, color)));
  } else {
    log("PUParticle3DEntityRender: no program \"%s\"; nothing will be drawn", programName);
  }
  _meshCommand = new MeshCommand();
  _meshCommand->setTransparent(true);
  _meshCommand->setSkipBatching(true);
  _renderStateBlock->setDepthTest(_depthTest);
  _renderStateBlock->setDepthWrite(_depthWrite);
  _renderStateBlock->setCullFaceSide(RenderState::CULL_FACE_SIDE_BACK);
  _renderStateBlock->setCullFace(true);
  return true;
}

void PUParticle3DEntityRender::setDepthTest(bool isDepthTest) {
  PURender::setDepthTest(isDepthTest);
  _renderStateBlock->setDepthTest(isDepthTest);
}

void PUParticle3DEntityRender::setDepthWrite(bool isDepthWrite) {
  PURender::setDepthWrite(isDepthWrite);
  _renderStateBlock->setDepthWrite(isDepthWrite);
}

unsigned int PUParticle3DEntityRender::getIndex(size_t i) const {
  return _use32BitIndices ? _indices32[i] : _indices[i];
}

unsigned int PUParticle3DEntityRender::prepareBuffers(unsigned int records, unsigned int alive,
                                                      unsigned int verticesEach, unsigned int indicesEach) {
  // The pool's records bound the live count, even after the quota is lowered.
  unsigned int wanted = std::max(records, alive);
  const bool wide = static_cast<unsigned long long>(wanted) * verticesEach > PU_ENTITY_16_BIT_VERTICES;
  const bool canWiden = !wide || Configuration::getInstance()->checkForGLExtension("GL_OES_element_index_uint");
  if (!canWiden) {
    if (!_warnedIndexLimit) {
      log("PUParticle3DEntityRender: %u particles need 32-bit indices, which this GL lacks; drawing %u",
          wanted, PU_ENTITY_16_BIT_VERTICES / verticesEach);
      _warnedIndexLimit = true;
    }
    wanted = PU_ENTITY_16_BIT_VERTICES / verticesEach;
  }
  const bool use32 = wide && canWiden;
  const bool fits = _vertexBuffer && _indexBuffer &&
                    static_cast<unsigned int>(_vertexBuffer->getVertexNumber()) >= wanted * verticesEach &&
                    use32 == _use32BitIndices;
  if (!fits) {
    KT_SAFE_RELEASE_NULL(_vertexBuffer);
    KT_SAFE_RELEASE_NULL(_indexBuffer);
    VertexBuffer* vertexBuffer =
        VertexBuffer::create(sizeof(VertexInfo), static_cast<int>(wanted * verticesEach), GL_STATIC_DRAW);
    IndexBuffer* indexBuffer = IndexBuffer::create(
        use32 ? IndexBuffer::IndexType::INDEX_TYPE_UINT_32 : IndexBuffer::IndexType::INDEX_TYPE_SHORT_16,
        static_cast<int>(wanted * indicesEach), GL_STATIC_DRAW);
    if (!vertexBuffer || !indexBuffer) {
      log("PUParticle3DEntityRender: no buffers for %u particles; nothing drawn this frame", wanted);
      return 0;
    }
    _vertexBuffer = vertexBuffer;
    _indexBuffer = indexBuffer;
    _vertexBuffer->retain();
    _indexBuffer->retain();
    _use32BitIndices = use32;
  }
  const unsigned int drawn = std::min(alive, wanted);
  // The arrays only grow.
  if (_vertices.size() < static_cast<size_t>(drawn) * verticesEach) {
    _vertices.resize(static_cast<size_t>(drawn) * verticesEach);
  }
  const size_t indexCount = static_cast<size_t>(drawn) * indicesEach;
  if (_use32BitIndices) {
    if (_indices32.size() < indexCount) _indices32.resize(indexCount);
  } else if (_indices.size() < indexCount) {
    _indices.resize(indexCount);
  }
  _usedVertices = 0;
  _usedIndices = 0;
  return drawn;
}

void PUParticle3DEntityRender::submit(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem,
                                      size_t vertexCount, size_t indexCount) {
  _usedVertices = vertexCount;
  _usedIndices = indexCount;
  if (vertexCount == 0 || indexCount == 0 || !_glProgramState || !renderer) return;
  _vertexBuffer->updateVertices(_vertices.data(), static_cast<int>(vertexCount), 0);
  if (_use32BitIndices) {
    _indexBuffer->updateIndices(_indices32.data(), static_cast<int>(indexCount), 0);
  } else {
    _indexBuffer->updateIndices(_indices.data(), static_cast<int>(indexCount), 0);
  }
  _renderStateBlock->setBlendFunc(particleSystem->getBlendFunc());
  _meshCommand->init(0, _texture ? _texture->getName() : 0, _glProgramState, _renderStateBlock,
                     _vertexBuffer->getVBO(), _indexBuffer->getVBO(), GL_TRIANGLES,
                     _use32BitIndices ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, static_cast<long>(indexCount), transform,
                     RenderCommand::FLAGS_RENDER_AS_3D);
  _meshCommand->setTransparent(true);
  _meshCommand->setSkipBatching(true);
  _glProgramState->setUniformVec4("u_color", Vec4(1.0f, 1.0f, 1.0f, 1.0f));
  renderer->addCommand(_meshCommand);
}

}  // namespace kite
