/*
 * Draws a node's children only where its stencil node marks the stencil buffer, or only outside
 * those marks when inverted, using a StencilLayer. The stencil is retained and is not one of the
 * children. Lifecycle calls, the camera mask and visiting are passed on to it, each under its own
 * reentry guard, so a stencil whose drawing leads back to this node cannot recurse without end. An
 * alpha threshold below 1 puts an alpha-test program on the whole stencil subtree before it is
 * drawn.
 */
#include "nodes/ClippingNode.h"

#include <new>

#include "app/Director.h"
#include "foundation/Log.h"
#include "foundation/ScriptSupport.h"
#include "nodes/NodeUtils.h"
#include "platform/GL.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"

namespace kite {

namespace {

// Walks the whole subtree, so every descendant of the stencil draws with the same program.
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

// Null is accepted and removes the stencil. A stencil whose drawing reaches this node is refused.
bool ClippingNode::canUseStencil(Node* stencil) const {
  if (!stencil || !utils::drawingReaches(stencil, this)) return true;
  log("ClippingNode: a stencil that is the node, a parent of it or draws it again is refused");
  return false;
}

// A refused stencil makes init fail, so create(stencil) returns null.
bool ClippingNode::init(Node* stencil) {
  if (!canUseStencil(stencil)) return false;
  KT_SAFE_RELEASE(_stencil);
  _stencil = stencil;
  KT_SAFE_RETAIN(_stencil);
  // A threshold of 1 skips the alpha-test program swap in visit.
  _alphaThreshold = 1.0f;
  _inverted = false;
  return true;
}

void ClippingNode::setStencil(Node* stencil) {
  // A refused stencil leaves the current one in place. Retaining before releasing lets the current
  // stencil be set again.
  if (!canUseStencil(stencil)) return;
  KT_SAFE_RETAIN(stencil);
  KT_SAFE_RELEASE(_stencil);
  _stencil = stencil;
}

// Only children count, so with no children visit draws nothing, even when inverted.
bool ClippingNode::hasContent() const { return !_children.empty(); }

void ClippingNode::setCameraMask(unsigned short mask, bool applyChildren) {
  // A second call that enters while this one is still running, through the stencil's own
  // setCameraMask, returns at once.
  utils::ReentryGuard guard(_inStencilCall[CAMERA_MASK]);
  if (!guard.entered()) return;
  Node::setCameraMask(mask, applyChildren);
  if (_stencil) _stencil->setCameraMask(mask, applyChildren);
}

void ClippingNode::onEnter() {
  // When the script handler takes the event, neither this node nor the stencil gets the native
  // call.
  if (_scriptType == kScriptTypeJavascript &&
      ScriptEngineManager::sendNodeEventToJSExtended(this, kNodeActionEnter))
    return;
  utils::ReentryGuard guard(_inStencilCall[ENTER]);
  if (!guard.entered()) return;
  Node::onEnter();
  if (_stencil) _stencil->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
  if (_scriptType == kScriptTypeJavascript &&
      ScriptEngineManager::sendNodeEventToJSExtended(this, kNodeActionEnterTransitionDidFinish))
    return;
  utils::ReentryGuard guard(_inStencilCall[ENTER_DONE]);
  if (!guard.entered()) return;
  Node::onEnterTransitionDidFinish();
  if (_stencil) _stencil->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
  if (_scriptType == kScriptTypeJavascript &&
      ScriptEngineManager::sendNodeEventToJSExtended(this, kNodeActionExitTransitionDidStart))
    return;
  utils::ReentryGuard guard(_inStencilCall[EXIT_START]);
  if (!guard.entered()) return;
  // Exits run in the opposite order to enters: the stencil goes first, then the node.
  if (_stencil) _stencil->onExitTransitionDidStart();
  Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
  if (_scriptType == kScriptTypeJavascript &&
      ScriptEngineManager::sendNodeEventToJSExtended(this, kNodeActionExit))
    return;
  utils::ReentryGuard guard(_inStencilCall[EXIT]);
  if (!guard.entered()) return;
  if (_stencil) _stencil->onExit();
  Node::onExit();
}

void ClippingNode::cleanup() {
  Node::cleanup();
  // A stencil whose drawing reaches this node is let go of as the tree goes.
  if (Node* old = utils::letGoOfLoop(_stencil, this)) old->stopAllActions();
}

void ClippingNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  if (!_visible || !hasContent()) return;
  // A stencil whose drawing leads back here draws this node once.
  utils::ReentryGuard guard(_inStencilCall[VISIT]);
  if (!guard.entered()) return;
  // The matrix is pushed after the guard check, so each return above happens before the push and
  // cannot leave it unbalanced.
  uint32_t flags = processParentFlags(parentTransform, parentFlags);

  _director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
  _director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

  // The program swap is not undone, so the stencil keeps the alpha-test program after this frame.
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
  // The first callback marks the stencil buffer and the second draws the children.
  _stencilLayer.queue(
      renderer, _globalZOrder, _inverted, "ClippingNode",
      [&]() {
        // Without a stencil nothing is marked: the content shows nowhere, or
        // everywhere when inverted.
        if (_stencil) _stencil->visit(renderer, _modelViewTransform, flags);
      },
      [&]() { visitChildrenAndDraw(renderer, flags); });

  // Pairs with the push above.
  _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

}  // namespace kite
