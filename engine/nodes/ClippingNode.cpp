#include "nodes/ClippingNode.h"

#include <new>

#include "app/Director.h"
#include "foundation/Log.h"
#include "foundation/ScriptSupport.h"
#include "platform/GL.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"

namespace kite {

namespace {

int s_layer = -1;

void setProgram(Node* node, GLProgram* program) {
  node->setGLProgram(program);
  for (auto* child : node->getChildren()) setProgram(child, program);
}

}  // namespace

int ClippingNode::getCurrentLayer() { return s_layer; }

ClippingNode* ClippingNode::create() {
  auto* node = new (std::nothrow) ClippingNode();
  if (node && node->init()) {
    node->autorelease();
    return node;
  }
  delete node;
  return nullptr;
}

ClippingNode* ClippingNode::create(Node* stencil) {
  auto* node = new (std::nothrow) ClippingNode();
  if (node && node->init(stencil)) {
    node->autorelease();
    return node;
  }
  delete node;
  return nullptr;
}

ClippingNode::ClippingNode() = default;

ClippingNode::~ClippingNode() {
  if (_stencil) {
    _stencil->stopAllActions();
    _stencil->release();
  }
}

bool ClippingNode::init() { return init(nullptr); }

bool ClippingNode::init(Node* stencil) {
  KT_SAFE_RELEASE(_stencil);
  _stencil = stencil;
  KT_SAFE_RETAIN(_stencil);
  _alphaThreshold = 1.0f;
  _inverted = false;
  return true;
}

void ClippingNode::setStencil(Node* stencil) {
  KT_SAFE_RETAIN(stencil);
  KT_SAFE_RELEASE(_stencil);
  _stencil = stencil;
}

bool ClippingNode::hasContent() const { return !_children.empty(); }

void ClippingNode::setCameraMask(unsigned short mask, bool applyChildren) {
  Node::setCameraMask(mask, applyChildren);
  if (_stencil) _stencil->setCameraMask(mask, applyChildren);
}

void ClippingNode::onEnter() {
  if (_scriptType == kScriptTypeJavascript &&
      ScriptEngineManager::sendNodeEventToJSExtended(this, kNodeActionEnter))
    return;
  Node::onEnter();
  if (_stencil) _stencil->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
  if (_scriptType == kScriptTypeJavascript &&
      ScriptEngineManager::sendNodeEventToJSExtended(this, kNodeActionEnterTransitionDidFinish))
    return;
  Node::onEnterTransitionDidFinish();
  if (_stencil) _stencil->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
  if (_scriptType == kScriptTypeJavascript &&
      ScriptEngineManager::sendNodeEventToJSExtended(this, kNodeActionExitTransitionDidStart))
    return;
  if (_stencil) _stencil->onExitTransitionDidStart();
  Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
  if (_scriptType == kScriptTypeJavascript &&
      ScriptEngineManager::sendNodeEventToJSExtended(this, kNodeActionExit))
    return;
  if (_stencil) _stencil->onExit();
  Node::onExit();
}

void ClippingNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  if (!_visible || !hasContent()) return;
  uint32_t flags = processParentFlags(parentTransform, parentFlags);

  _director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
  _director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

  _groupCommand.init(_globalZOrder);
  renderer->addCommand(&_groupCommand);
  renderer->pushGroup(_groupCommand.getRenderQueueID());

  _beforeVisitCmd.init(_globalZOrder);
  _beforeVisitCmd.func = [this]() { onBeforeVisit(); };
  renderer->addCommand(&_beforeVisitCmd);

  if (_alphaThreshold < 1.0f && _stencil) {
    auto* program =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV);
    if (program) {
      GLint location = glGetUniformLocation(program->getProgram(), GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE);
      program->use();
      program->setUniformLocationWith1f(location, _alphaThreshold);
      setProgram(_stencil, program);
    }
  }
  // Without a stencil nothing is marked: the content shows nowhere, or
  // everywhere when inverted.
  if (_stencil) _stencil->visit(renderer, _modelViewTransform, flags);

  _afterDrawStencilCmd.init(_globalZOrder);
  _afterDrawStencilCmd.func = [this]() { onAfterDrawStencil(); };
  renderer->addCommand(&_afterDrawStencilCmd);

  visitChildrenAndDraw(renderer, flags);

  _afterVisitCmd.init(_globalZOrder);
  _afterVisitCmd.func = [this]() { onAfterVisit(); };
  renderer->addCommand(&_afterVisitCmd);

  renderer->popGroup();
  _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void ClippingNode::onBeforeVisit() {
  ++s_layer;
  GLint value = 0;
  _currentStencilEnabled = glIsEnabled(GL_STENCIL_TEST);
  glGetIntegerv(GL_STENCIL_WRITEMASK, &value);
  _currentStencilWriteMask = static_cast<uint32_t>(value);
  glGetIntegerv(GL_STENCIL_FUNC, &value);
  _currentStencilFunc = static_cast<uint32_t>(value);
  glGetIntegerv(GL_STENCIL_REF, &value);
  _currentStencilRef = value;
  glGetIntegerv(GL_STENCIL_VALUE_MASK, &value);
  _currentStencilValueMask = static_cast<uint32_t>(value);
  glGetIntegerv(GL_STENCIL_FAIL, &value);
  _currentStencilFail = static_cast<uint32_t>(value);
  glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &value);
  _currentStencilPassDepthFail = static_cast<uint32_t>(value);
  glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &value);
  _currentStencilPassDepthPass = static_cast<uint32_t>(value);

  GLint stencilBits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
  _layerRefused = s_layer >= stencilBits;
  if (_layerRefused) {
    if (!_refusalLogged)
      log("ClippingNode: nesting depth %d exceeds the %d stencil bits; the node and its content are not drawn",
          s_layer + 1, stencilBits);
    _refusalLogged = true;
    // Every fragment fails and nothing is written, for the stencil and the content alike.
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0);
    glStencilFunc(GL_NEVER, 0, 0);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    return;
  }

  const GLint layerBit = 1 << s_layer;
  _layerMask = layerBit | (layerBit - 1);

  glEnable(GL_STENCIL_TEST);
  glStencilMask(static_cast<GLuint>(layerBit));

  GLboolean depthMask = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
  _currentDepthWriteMask = depthMask;
  glDepthMask(GL_FALSE);
  if (RenderState::StateBlock::_defaultState) RenderState::StateBlock::_defaultState->setDepthWrite(false);

  glStencilFunc(GL_NEVER, layerBit, static_cast<GLuint>(layerBit));
  glStencilOp(_inverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
  drawFullScreenQuadClearStencil();

  glStencilFunc(GL_NEVER, layerBit, static_cast<GLuint>(layerBit));
  glStencilOp(_inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
}

void ClippingNode::onAfterDrawStencil() {
  if (_layerRefused) return;
  glDepthMask(_currentDepthWriteMask);
  if (RenderState::StateBlock::_defaultState)
    RenderState::StateBlock::_defaultState->setDepthWrite(_currentDepthWriteMask != 0);
  glStencilFunc(GL_EQUAL, _layerMask, static_cast<GLuint>(_layerMask));
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void ClippingNode::onAfterVisit() {
  glStencilFunc(_currentStencilFunc, _currentStencilRef, _currentStencilValueMask);
  glStencilOp(_currentStencilFail, _currentStencilPassDepthFail, _currentStencilPassDepthPass);
  glStencilMask(_currentStencilWriteMask);
  if (!_currentStencilEnabled) glDisable(GL_STENCIL_TEST);
  _layerRefused = false;
  --s_layer;
}

void ClippingNode::drawFullScreenQuadClearStencil() {
  _director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
  _director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
  _director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
  _director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);

  static const GLfloat vertices[] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
  auto* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
  if (program) {
    program->use();
    program->setUniformLocationWith4f(program->getUniformLocation("u_color"), 1.0f, 1.0f, 1.0f, 1.0f);
    program->setUniformsForBuiltins();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GL::enableVertexAttribs(1u << GLProgram::VERTEX_ATTRIB_POSITION);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    if (auto* renderer = _director->getRenderer()) {
      renderer->addDrawnBatches(1);
      renderer->addDrawnVertices(4);
    }
  }

  _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
  _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

}  // namespace kite
