/*
 * Records one indexed draw and replays it either alone through execute or in a batch of
 * preBatchDraw, batchDraw per command and postBatchDraw. A material command draws once per pass of
 * the material's current technique, and each pass binds its own state. A program-state command
 * applies that state, the texture and the state block, then draws once. Without a material, a
 * batch shares its buffer set-up through a vertex array object when the configuration allows it.
 * genMaterialID and sameMaterial let the renderer decide which neighbouring commands may share
 * that set-up.
 */
#include "renderer/MeshCommand.h"

#include <cstring>

#include <xxhash.h>

#include "app/Director.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Material.h"
#include "renderer/Pass.h"
#include "renderer/Renderer.h"
#include "renderer/Technique.h"

namespace kite {

namespace {
// Null for no material or no current technique, so callers treat both alike; an empty technique
// gives an empty list.
const Vector<Pass*>* currentPasses(Material* material) {
  if (!material) return nullptr;
  Technique* technique = material->getTechnique();
  return technique ? &technique->getPasses() : nullptr;
}
}  // namespace

MeshCommand::MeshCommand() { _type = Type::MESH_COMMAND; }

MeshCommand::~MeshCommand() { releaseVAO(); }

// The program state, texture and state block fields are left as they were; the draw paths read
// them only when there is no material.
void MeshCommand::init(float globalZOrder, Material* material, uint32_t vertexBuffer,
                       uint32_t indexBuffer, uint32_t primitive, uint32_t indexFormat,
                       long indexCount, const Mat4& mv, uint32_t flags) {
  _material = material;
  initDraw(globalZOrder, vertexBuffer, indexBuffer, primitive, indexFormat, indexCount, mv, flags);
}

void MeshCommand::init(float globalZOrder, uint32_t textureID, GLProgramState* glProgramState,
                       RenderState::StateBlock* stateBlock, uint32_t vertexBuffer,
                       uint32_t indexBuffer, uint32_t primitive, uint32_t indexFormat,
                       long indexCount, const Mat4& mv, uint32_t flags) {
  _textureID = textureID;
  _glProgramState = glProgramState;
  _stateBlock = stateBlock;
  initDraw(globalZOrder, vertexBuffer, indexBuffer, primitive, indexFormat, indexCount, mv, flags);
}

void MeshCommand::initDraw(float globalZOrder, uint32_t vertexBuffer, uint32_t indexBuffer,
                           uint32_t primitive, uint32_t indexFormat, long indexCount,
                           const Mat4& mv, uint32_t flags) {
  RenderCommand::init(globalZOrder, mv, flags);
  _globalOrder = globalZOrder;
  _vertexBuffer = vertexBuffer;
  _indexBuffer = indexBuffer;
  _primitive = primitive;
  _indexFormat = indexFormat;
  _indexCount = indexCount;
  _mv = mv;
  _is3D = true;
}

// Splits the 64-bit program state address into two words, so 0x100000010 gives 0x10 and 0x1; the
// seven words are kept for sameMaterial and hashed with seed 0 into the id.
void MeshCommand::genMaterialID(uint32_t texID, void* glProgramState, uint32_t vertexBuffer,
                                uint32_t indexBuffer, const BlendFunc& blend) {
  const uint64_t address = reinterpret_cast<uintptr_t>(glProgramState);
  const uint32_t words[7] = {texID,
                             static_cast<uint32_t>(address & 0xFFFFFFFFu),
                             static_cast<uint32_t>(address >> 32),
                             vertexBuffer,
                             indexBuffer,
                             blend.src,
                             blend.dst};
  std::memcpy(_materialWords, words, sizeof(words));
  _materialID = XXH32(words, sizeof(words), 0);
}

// The id is a cheap first check; comparing the words then tells colliding hashes apart.
bool MeshCommand::sameMaterial(const MeshCommand& other) const {
  return _materialID == other._materialID &&
         std::memcmp(_materialWords, other._materialWords, sizeof(_materialWords)) == 0;
}

// With a current technique this is the first pass's own program state, null when there are no
// passes or that pass has none; otherwise it is the state given to init.
GLProgramState* MeshCommand::firstProgramState() const {
  if (const Vector<Pass*>* passes = currentPasses(_material)) {
    return passes->empty() ? nullptr : passes->at(0)->getGLProgramState();
  }
  return _glProgramState;
}

// Indices are read from the bound element buffer at offset 0, and the index count is added as
// drawn vertices.
void MeshCommand::draw() {
  GL::drawElements(_primitive, static_cast<GLsizei>(_indexCount), _indexFormat, nullptr);
  Renderer* renderer = Director::getInstance()->getRenderer();
  renderer->addDrawnBatches(1);
  renderer->addDrawnVertices(_indexCount);
}

void MeshCommand::preBatchDraw() {
  if (_material) return;  // each pass binds its own attribute binding
  // Built once, by the first batch that finds it missing, then reused.
  if (Configuration::getInstance()->supportsShareableVAO() && _vao == 0) buildVAO();
  if (_vao) {
    GL::bindVAO(_vao);
  } else {
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    if (GLProgramState* state = firstProgramState()) state->applyAttributes(true);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
  }
}

// Runs per command inside a batch and reuses the buffers that preBatchDraw bound.
void MeshCommand::batchDraw() {
  if (const Vector<Pass*>* passes = currentPasses(_material)) {
    for (Pass* pass : *passes) {
      pass->bind(_mv);
      if (pass->programStateInUse()) draw();  // with no program, nothing
      pass->unbind();
    }
    return;
  }
  if (_material) return;  // a material without a current technique draws nothing
  if (_glProgramState) _glProgramState->applyGLProgram(_mv);
  GL::bindTexture2D(_textureID);
  if (_stateBlock) _stateBlock->bind();
  draw();
}

void MeshCommand::postBatchDraw() {
  if (_material) return;
  if (_vao) {
    GL::bindVAO(0);
  } else {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }
  RenderState::StateBlock::restore(0);
}

// Binds this command's own buffers each time and unbinds them afterwards, whichever branch ran,
// even when nothing is drawn.
void MeshCommand::execute() {
  glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
  if (const Vector<Pass*>* passes = currentPasses(_material)) {
    for (Pass* pass : *passes) {
      pass->bind(_mv, true);
      if (pass->programStateInUse()) draw();  // with no program, nothing
      pass->unbind();
    }
  } else if (!_material) {
    if (_glProgramState) _glProgramState->apply(_mv);
    GL::bindTexture2D(_textureID);
    if (_stateBlock) _stateBlock->bind();
    draw();
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void MeshCommand::buildVAO() {
  GLProgramState* state = firstProgramState();
  releaseVAO();
  glGenVertexArraysOES(1, &_vao);
  GL::bindVAO(_vao);
  glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
  if (state) {
    const uint32_t flags = state->getVertexAttribsFlags();
    // Flags 0b101 enable attributes 0 and 2.
    for (uint32_t bit = 0; bit < 32; ++bit) {
      if (flags & (1u << bit)) glEnableVertexAttribArray(bit);
    }
    state->applyAttributes(false);
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
  // The object is unbound before the element buffer, since unbinding that buffer first would clear
  // the binding just recorded.
  GL::bindVAO(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Zeroing _vao keeps a later build or the destructor from deleting it twice.
void MeshCommand::releaseVAO() {
  if (_vao) {
    glDeleteVertexArraysOES(1, &_vao);
    _vao = 0;
    GL::bindVAO(0);
  }
}

}  // namespace kite
