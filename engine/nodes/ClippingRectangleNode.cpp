/*
 * Wraps the children's drawing between two custom render commands, so scissor clipping applies
 * only while they draw. The first command saves the current scissor test state and box, then sets
 * the box to the clipping region. The second command puts them back. Both commands use the node's
 * global Z order and are queued around the children's visit, so nested nodes restore in reverse
 * order.
 */
#include "nodes/ClippingRectangleNode.h"

#include <new>

#include "app/Director.h"
#include "platform/GL.h"
#include "platform/ios/GLView.h"
#include "renderer/Renderer.h"

namespace kite {

ClippingRectangleNode* ClippingRectangleNode::create() {
  auto* node = new (std::nothrow) ClippingRectangleNode();
  if (node && node->init()) {
    node->autorelease();
    return node;
  }
  delete node;
  return nullptr;
}

ClippingRectangleNode* ClippingRectangleNode::create(const Rect& clippingRegion) {
  auto* node = create();
  if (node) node->setClippingRegion(clippingRegion);
  return node;
}

ClippingRectangleNode::ClippingRectangleNode() = default;
ClippingRectangleNode::~ClippingRectangleNode() = default;

void ClippingRectangleNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  _beforeVisitCmdScissor.init(_globalZOrder);
  _beforeVisitCmdScissor.func = [this]() { onBeforeVisitScissor(); };
  renderer->addCommand(&_beforeVisitCmdScissor);

  // Commands queued by the children land between the two scissor commands, so only they are
  // clipped.
  Node::visit(renderer, parentTransform, parentFlags);

  _afterVisitCmdScissor.init(_globalZOrder);
  _afterVisitCmdScissor.func = [this]() { onAfterVisitScissor(); };
  renderer->addCommand(&_afterVisitCmdScissor);
}

void ClippingRectangleNode::onBeforeVisitScissor() {
  if (!_clippingEnabled) return;
  // Saving happens at render time, not visit time, so it captures whatever box an enclosing
  // clipping node set.
  _savedScissorEnabled = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
  glGetIntegerv(GL_SCISSOR_BOX, _savedScissorBox);
  glEnable(GL_SCISSOR_TEST);
  if (auto* view = _director->getOpenGLView())
    view->setScissorInPoints(_clippingRegion.origin.x, _clippingRegion.origin.y, _clippingRegion.size.width,
                             _clippingRegion.size.height);
}

void ClippingRectangleNode::onAfterVisitScissor() {
  // Skipped when disabled, matching the before command, so nothing is restored that was never
  // saved.
  if (!_clippingEnabled) return;
  glScissor(_savedScissorBox[0], _savedScissorBox[1], _savedScissorBox[2], _savedScissorBox[3]);
  if (!_savedScissorEnabled) glDisable(GL_SCISSOR_TEST);
}

}  // namespace kite
