/*
 * Builds a pass around an optional program state and draws with it. bind installs the attribute
 * binding, then the program state in use with its uniforms, then the render-state chain; unbind
 * restores the default state block and undoes the binding. The program state and binding are
 * retained, and getHash caches a key made from program, texture and state.
 */
#include "renderer/Pass.h"

#include <new>

#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Material.h"
#include "renderer/Technique.h"
#include "renderer/Texture2D.h"
#include "renderer/VertexAttribBinding.h"

namespace kite {

Pass* Pass::create(Technique* technique) { return createWithGLProgramState(technique, nullptr); }

// Returns an autoreleased pass; with a null program state it draws with the material target's.
Pass* Pass::createWithGLProgramState(Technique* technique, GLProgramState* programState) {
  auto* pass = new (std::nothrow) Pass();
  if (!pass) return nullptr;
  pass->setParent(technique);
  pass->setGLProgramState(programState);
  pass->autorelease();
  return pass;
}

Pass::~Pass() {
  KT_SAFE_RELEASE(_glProgramState);
  KT_SAFE_RELEASE(_vertexAttribBinding);
}

void Pass::setVertexAttribBinding(VertexAttribBinding* binding) {
  if (_vertexAttribBinding == binding) return;
  KT_SAFE_RETAIN(binding);
  KT_SAFE_RELEASE(_vertexAttribBinding);
  _vertexAttribBinding = binding;
}

void Pass::setGLProgramState(GLProgramState* programState) {
  if (_glProgramState == programState) return;
  // Retains the new state before releasing the old one, and marks the cached hash stale.
  if (programState) programState->retain();
  KT_SAFE_RELEASE(_glProgramState);
  _glProgramState = programState;
  _hashDirty = true;
}

GLProgramState* Pass::programStateInUse() const {
  if (_glProgramState) return _glProgramState;
  RenderState* technique = getParent();
  // The parent chain runs pass, technique, material; a technique whose parent is not a Material
  // yields null.
  auto* material = technique ? dynamic_cast<Material*>(technique->getParent()) : nullptr;
  return material ? material->getTargetProgramState() : nullptr;
}

uint32_t Pass::getHash() {
  if (_hashDirty || _state->isDirty()) {
    const GLProgramState* state = programStateInUse();
    const GLProgram* program = state ? state->getGLProgram() : nullptr;
    const uint32_t programName = program ? program->getProgram() : 0;
    // A missing texture counts as 0xFFFFFFFF, not 0; program 5, texture 3 and state hash 8 give 5
    // ^ 3 ^ 8 = 14.
    const uint32_t textureName = _texture ? _texture->getName() : 0xFFFFFFFFu;
    _hash = programName ^ textureName ^ _state->getHash();
    _hashDirty = false;
  }
  return _hash;
}

void Pass::bind(const Mat4& modelView) { bind(modelView, true); }

void Pass::bind(const Mat4& modelView, bool bindAttributes) {
  if (bindAttributes && _vertexAttribBinding) _vertexAttribBinding->bind();
  if (GLProgramState* state = programStateInUse()) {
    state->applyGLProgram(modelView);
    state->applyUniforms();
  } else {
    log("Pass: no program state to draw with");
  }
  RenderState::bind(this);
}

void Pass::unbind() {
  RenderState::StateBlock::restore(0);
  if (_vertexAttribBinding) _vertexAttribBinding->unbind();
}

Pass* Pass::clone() const {
  auto* pass = new (std::nothrow) Pass();
  if (!pass) return nullptr;
  cloneInto(pass);
  // The copy gets its own clone of the program state but shares the same attribute binding,
  // retained once more.
  if (_glProgramState) pass->setGLProgramState(_glProgramState->clone());
  pass->setVertexAttribBinding(_vertexAttribBinding);
  pass->autorelease();
  return pass;
}

}  // namespace kite
