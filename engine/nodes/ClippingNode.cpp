#include "nodes/ClippingNode.h"

#include <new>

#include "app/Director.h"
#include "foundation/ScriptSupport.h"
#include "platform/GL.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"

namespace kite {

namespace {

void setProgram(Node* node, GLProgram* program) {
  node->setGLProgram(program);
  for (auto* child : node->getChildren()) setProgram(child, program);
}

}  // namespace

int ClippingNode::getCurrentLayer() { return StencilLayer::current(); }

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
  _stencilLayer.queue(
      renderer, _globalZOrder, _inverted, "ClippingNode",
      [&]() {
        // Without a stencil nothing is marked: the content shows nowhere, or
        // everywhere when inverted.
        if (_stencil) _stencil->visit(renderer, _modelViewTransform, flags);
      },
      [&]() { visitChildrenAndDraw(renderer, flags); });

  _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

}  // namespace kite
