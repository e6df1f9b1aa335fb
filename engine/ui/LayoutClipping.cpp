// Layout clipping: the stencil and scissor visits and the clipping rectangle.
#include "app/Director.h"
#include "foundation/AffineTransform.h"
#include "nodes/DrawNode.h"
#include "platform/GL.h"
#include "platform/ios/GLView.h"
#include "renderer/Renderer.h"
#include "ui/Layout.h"

namespace kite::ui {

// Only the stencil type owns a node. Turning clipping on builds a DrawNode stencil that takes the
// layout's camera mask and is entered at once when the layout is already running. Turning it off
// exits and releases that stencil. Scissor clipping needs no node and returns right after marking
// the rectangle dirty.
void Layout::setClippingEnabled(bool enabled) {
  if (enabled == _clippingEnabled) return;
  _clippingEnabled = enabled;
  _clippingRectDirty = true;
  if (_clippingType != ClippingType::STENCIL) return;
  if (enabled) {
    _clippingStencil = DrawNode::create();
    if (!_clippingStencil) return;
    _clippingStencil->setCameraMask(getCameraMask());
    if (_running) _clippingStencil->onEnter();
    _clippingStencil->retain();
    setStencilClippingSize();
  } else if (_clippingStencil) {
    if (_running) _clippingStencil->onExit();
    _clippingStencil->release();
    _clippingStencil = nullptr;
  }
}

void Layout::setClippingType(ClippingType type) {
  if (type == _clippingType) return;
  const bool enabled = _clippingEnabled;
  // Switching off under the old type and back on under the new one releases or builds the stencil
  // as the new type needs, while the enabled state stays as it was.
  setClippingEnabled(false);
  _clippingType = type;
  setClippingEnabled(enabled);
}

void Layout::setStencilClippingSize(const Size& /*size*/) { setStencilClippingSize(); }

// Draws a filled quad from (0,0) to the content size in local coordinates, so a 100 by 40 layout
// masks exactly its own 100 by 40 box. Nothing happens unless stencil clipping is on and a stencil
// exists.
void Layout::setStencilClippingSize() {
  if (!_clippingEnabled || _clippingType != ClippingType::STENCIL || !_clippingStencil) return;
  const Vec2 rect[4] = {Vec2::ZERO, Vec2(_contentSize.width, 0.0f), Vec2(_contentSize.width, _contentSize.height),
                        Vec2(0.0f, _contentSize.height)};
  const Color4F green(0.0f, 1.0f, 0.0f, 1.0f);
  _clippingStencil->clear();
  _clippingStencil->drawPolygon(rect, 4, green, 0.0f, green);
}

void Layout::stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  if (!_visible) return;
  const uint32_t flags = processParentFlags(parentTransform, parentFlags);
  // A transform change invalidates the cached rectangle, which nested clipping layouts read
  // through getClippingRect.
  if (flags & FLAGS_DIRTY_MASK) _clippingRectDirty = true;
  _director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
  _director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

  // The first callback draws the stencil shape with this layout's model-view transform, and the
  // second draws the content inside it.
  _stencilLayer.queue(
      renderer, _globalZOrder, false, "Layout",
      [&]() {
        if (_clippingStencil) _clippingStencil->visit(renderer, _modelViewTransform, flags);
      },
      [&]() { visitAllChildrenAndDraw(renderer, flags); });
  _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void Layout::scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  // Its own move counts as much as its parents'.
  if ((parentFlags & FLAGS_DIRTY_MASK) || _transformUpdated) _clippingRectDirty = true;
  // The two commands bracket, at the same global Z order, whatever the ProtectedNode visit queues,
  // so the scissor changes when those draws run and not during the visit. They are members because
  // the renderer is handed their addresses.
  _beforeVisitCmdScissor.init(_globalZOrder);
  _beforeVisitCmdScissor.func = [this]() { onBeforeVisitScissor(); };
  renderer->addCommand(&_beforeVisitCmdScissor);
  ProtectedNode::visit(renderer, parentTransform, parentFlags);
  _afterVisitCmdScissor.init(_globalZOrder);
  _afterVisitCmdScissor.func = [this]() { onAfterVisitScissor(); };
  renderer->addCommand(&_afterVisitCmdScissor);
}

// Runs on the render pass. It records whether scissor testing was on and the previous box, so
// onAfterVisitScissor can restore them, and it resets the box only when it differs.
void Layout::onBeforeVisitScissor() {
  GLView* view = _director->getOpenGLView();
  if (!view) return;
  _scissorOldState = view->isScissorEnabled();
  if (!_scissorOldState) glEnable(GL_SCISSOR_TEST);
  const Rect& clippingRect = getClippingRect();
  _clippingOldRect = view->getScissorRect();
  if (!_clippingOldRect.equals(clippingRect))
    view->setScissorInPoints(clippingRect.origin.x, clippingRect.origin.y, clippingRect.size.width,
                             clippingRect.size.height);
}

void Layout::onAfterVisitScissor() {
  GLView* view = _director->getOpenGLView();
  if (!view) return;
  if (!_scissorOldState) {
    glDisable(GL_SCISSOR_TEST);
  } else if (!_clippingOldRect.equals(_clippingRect)) {
    view->setScissorInPoints(_clippingOldRect.origin.x, _clippingOldRect.origin.y, _clippingOldRect.size.width,
                             _clippingOldRect.size.height);
  }
}

const Rect& Layout::getClippingRect() {
  if (!_clippingRectDirty) return _clippingRect;
  // The corner of the content rectangle, whatever the anchor.
  const Vec2 world = convertToWorldSpace(Vec2::ZERO);
  // Only the a and d entries scale the size, so a layout 100 wide under a scale of 2 clips 200
  // points.
  const AffineTransform t = getNodeToWorldAffineTransform();
  const float scissorWidth = _contentSize.width * t.a;
  const float scissorHeight = _contentSize.height * t.d;

  // Searched afresh each time: a parent found earlier may be gone.
  Layout* clippingParent = nullptr;
  for (Layout* parent = getLayoutParent(); parent; parent = parent->getLayoutParent()) {
    if (parent->isClippingEnabled()) {
      clippingParent = parent;
      break;
    }
  }

  Rect rect(world.x, world.y, scissorWidth, scissorHeight);
  // Each side is pulled in to the parent's clip. Example: world origin (10,10), size 100 by 100,
  // parent clip (0,0,80,80). The right overhang 110-80 trims the width to 70, and the top does the
  // same to the height. Any size below zero becomes 0.
  if (clippingParent) {
    const Rect p = clippingParent->getClippingRect();
    if (world.x < p.origin.x) {
      rect.origin.x = p.origin.x;
      rect.size.width -= p.origin.x - world.x;
    }
    if (world.x + scissorWidth > p.origin.x + p.size.width)
      rect.size.width -= world.x + scissorWidth - (p.origin.x + p.size.width);
    if (world.y + scissorHeight > p.origin.y + p.size.height)
      rect.size.height -= world.y + scissorHeight - (p.origin.y + p.size.height);
    if (world.y < p.origin.y) {
      rect.origin.y = p.origin.y;
      rect.size.height -= p.origin.y - world.y;
    }
    if (rect.size.width < 0.0f) rect.size.width = 0.0f;
    if (rect.size.height < 0.0f) rect.size.height = 0.0f;
  }
  _clippingRect = rect;
  _clippingRectDirty = false;
  return _clippingRect;
}

}  // namespace kite::ui
