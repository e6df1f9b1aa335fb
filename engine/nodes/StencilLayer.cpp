/*
 * Implements nested stencil clipping with custom render commands queued inside a group of their
 * own. At render time begin takes the next stencil bit, the stencil's draws write it, afterStencil
 * switches GL to testing against it, and end restores the saved state. s_stencilLayer is shared by
 * every instance and counts nesting while the commands run, so each begin must be matched by an
 * end in queue order. Pushing a group keeps a nested clip's commands between its parent's begin
 * and end.
 */
#include "nodes/StencilLayer.h"

#include "app/Director.h"
#include "foundation/Log.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"

namespace kite {

namespace {
// Starts at -1, so the first clip takes bit 0.
int s_stencilLayer = -1;
}  // namespace

int StencilLayer::current() { return s_stencilLayer; }

void StencilLayer::queue(Renderer* renderer, float globalZOrder, bool inverted, const char* owner,
                         const std::function<void()>& visitStencil, const std::function<void()>& visitContent) {
  _groupCommand.init(globalZOrder);
  renderer->addCommand(&_groupCommand);
  // Everything queued from here to popGroup, including both visits, lands in this group and runs
  // in order with the three custom commands.
  renderer->pushGroup(_groupCommand.getRenderQueueID());

  _beforeCommand.init(globalZOrder);
  // Captures this, so the layer must outlive the frame's rendering.
  _beforeCommand.func = [this, inverted, owner]() { begin(inverted, owner); };
  renderer->addCommand(&_beforeCommand);
  visitStencil();
  _afterStencilCommand.init(globalZOrder);
  _afterStencilCommand.func = [this]() { afterStencil(); };
  renderer->addCommand(&_afterStencilCommand);

  visitContent();

  _afterCommand.init(globalZOrder);
  _afterCommand.func = [this]() { end(); };
  renderer->addCommand(&_afterCommand);
  renderer->popGroup();
}

void StencilLayer::begin(bool inverted, const char* owner) {
  ++s_stencilLayer;
  GLint value = 0;
  // Saved before the refusal check, so end can restore the exact state even when the layer is
  // refused.
  _stencilEnabled = glIsEnabled(GL_STENCIL_TEST) == GL_TRUE;
  glGetIntegerv(GL_STENCIL_WRITEMASK, &value);
  _writeMask = static_cast<uint32_t>(value);
  glGetIntegerv(GL_STENCIL_FUNC, &value);
  _func = static_cast<uint32_t>(value);
  glGetIntegerv(GL_STENCIL_REF, &value);
  _ref = value;
  glGetIntegerv(GL_STENCIL_VALUE_MASK, &value);
  _valueMask = static_cast<uint32_t>(value);
  glGetIntegerv(GL_STENCIL_FAIL, &value);
  _fail = static_cast<uint32_t>(value);
  glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &value);
  _passDepthFail = static_cast<uint32_t>(value);
  glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &value);
  _passDepthPass = static_cast<uint32_t>(value);

  GLint stencilBits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
  // Never shifted past the mask width, whatever the buffer reports.
  _refused = s_stencilLayer >= stencilBits || s_stencilLayer >= 32;
  // With 8 stencil bits, layers 0 to 7 are drawn and a ninth nested clip (layer 8) is refused.
  if (_refused) {
    if (!_refusalLogged)
      log("%s: nesting depth %d exceeds the %d stencil bits; the node and its content are not drawn", owner,
          s_stencilLayer + 1, stencilBits);
    // The flag is per instance, so each owning node logs once.
    _refusalLogged = true;
    // Every fragment fails and nothing is written, for the stencil and the content alike.
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0);
    glStencilFunc(GL_NEVER, 0, 0);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    // Leaves depth and _layerMask untouched; afterStencil skips refused layers, so this never-pass
    // state holds through the content until end.
    return;
  }

  const uint32_t layerBit = 1u << s_stencilLayer;
  // For example, layer 2 gives bit 4 and mask 7, so content must lie inside every enclosing clip.
  _layerMask = layerBit | (layerBit - 1);

  glEnable(GL_STENCIL_TEST);
  // Writes only this layer's bit, so the parents' bits are left as they were.
  glStencilMask(layerBit);

  GLboolean depthMask = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
  _depthWriteMask = depthMask == GL_TRUE;
  // Keeps the full-screen quad and the stencil shapes out of the depth buffer. The default state
  // block is updated too, so it matches GL.
  glDepthMask(GL_FALSE);
  if (RenderState::StateBlock::_defaultState) RenderState::StateBlock::_defaultState->setDepthWrite(false);

  // GL_NEVER fails every fragment, so only the fail operation runs: the quad draws no color and
  // clears this bit everywhere (sets it when inverted).
  glStencilFunc(GL_NEVER, static_cast<GLint>(layerBit), layerBit);
  glStencilOp(inverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
  drawFullScreenQuad();

  glStencilFunc(GL_NEVER, static_cast<GLint>(layerBit), layerBit);
  // The stencil's own draws also fail, so they mark the bit through the fail operation without
  // drawing any color.
  glStencilOp(inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
}

void StencilLayer::afterStencil() {
  if (_refused) return;
  glDepthMask(_depthWriteMask ? GL_TRUE : GL_FALSE);
  if (RenderState::StateBlock::_defaultState) RenderState::StateBlock::_defaultState->setDepthWrite(_depthWriteMask);
  // With ref and mask both equal to _layerMask, a fragment passes only where bits 0 to the current
  // layer are all set; for layer 1 both are 3.
  glStencilFunc(GL_EQUAL, static_cast<GLint>(_layerMask), _layerMask);
  // Content tests the stencil but never changes it.
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void StencilLayer::end() {
  glStencilFunc(_func, _ref, _valueMask);
  glStencilOp(_fail, _passDepthFail, _passDepthPass);
  glStencilMask(_writeMask);
  if (!_stencilEnabled) glDisable(GL_STENCIL_TEST);
  // Cleared so the next begin decides refusal afresh.
  _refused = false;
  --s_stencilLayer;
}

void StencilLayer::drawFullScreenQuad() {
  Director* director = Director::getInstance();
  director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
  // Identity matrices make the vertices from -1 to 1 span clip space, so the quad covers the whole
  // viewport.
  director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
  director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
  director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);

  static const GLfloat vertices[] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
  auto* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
  if (program) {
    program->use();
    program->setUniformLocationWith4f(program->getUniformLocation("u_color"), 1.0f, 1.0f, 1.0f, 1.0f);
    program->setUniformsForBuiltins();
    // With no array buffer bound, glVertexAttribPointer reads the static vertices from client
    // memory.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GL::enableVertexAttribs(1u << GLProgram::VERTEX_ATTRIB_POSITION);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    GL::drawArrays(GL_TRIANGLE_FAN, 0, 4);
    if (auto* renderer = director->getRenderer()) {
      renderer->addDrawnBatches(1);
      renderer->addDrawnVertices(4);
    }
  }

  director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
  director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

}  // namespace kite
