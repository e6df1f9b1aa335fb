/*
 * Gives a node a second child list, _protectedChildren, managed only through its own add, remove
 * and reorder methods. These children are otherwise parented, entered, cleaned up, tinted and
 * drawn like ordinary ones. Lifecycle walks copy the list and skip any child whose parent has
 * changed, since a handler may edit the list. Removal runs leave, which exits the child, detaches
 * it from physics and from this parent, and keeps it until the frame is drawn.
 */
#include "nodes/ProtectedNode.h"

#include <algorithm>

#include "app/Director.h"
#include "foundation/KeepAlive.h"
#include "foundation/Log.h"
#include "nodes/Scene.h"
#include "renderer/Renderer.h"

namespace kite {

ProtectedNode::ProtectedNode() = default;

ProtectedNode::~ProtectedNode() {
  // Only the parent pointers are cleared here, so no child keeps pointing at this node after it is
  // gone.
  for (auto* child : _protectedChildren) child->setParent(nullptr);
  _protectedChildren.clear();
}

ProtectedNode* ProtectedNode::create() {
  auto* node = new (std::nothrow) ProtectedNode();
  if (node && node->init()) {
    node->autorelease();
    return node;
  }
  delete node;
  return nullptr;
}

void ProtectedNode::addProtectedChild(Node* child) {
  // A null child gets z 0 and INVALID_TAG, and canAdopt then decides whether to go on.
  addProtectedChild(child, child ? child->getLocalZOrder() : 0, child ? child->getTag() : INVALID_TAG);
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder) {
  addProtectedChild(child, localZOrder, child ? child->getTag() : INVALID_TAG);
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder, int tag) {
  if (!canAdopt(child)) return;
  if (_protectedChildren.empty()) _protectedChildren.reserve(4);
  // Marks the list for sorting before the next visit.
  _reorderProtectedChildDirty = true;
  _protectedChildren.pushBack(child);
  child->setLocalZOrder(localZOrder);
  child->setTag(tag);
  child->setParent(this);
  // Each add takes a fresh, increasing arrival number.
  child->setOrderOfArrival(s_globalOrderOfArrival++);

  // Only the nearest ancestor scene that has a physics world receives the child.
  for (Node* node = this; node; node = node->getParent()) {
    auto* scene = dynamic_cast<Scene*>(node);
    if (scene && scene->getPhysicsWorld()) {
      scene->addChildToPhysicsWorld(child);
      break;
    }
  }
  // A running parent enters the child at once, and finishes the child's transition only if this
  // node's own has finished.
  if (_running) {
    child->onEnter();
    if (_isTransitionFinished) child->onEnterTransitionDidFinish();
  }
  if (_cascadeColorEnabled) updateCascadeColor();
  if (_cascadeOpacityEnabled) updateCascadeOpacity();
}

Node* ProtectedNode::getProtectedChildByTag(int tag) {
  for (auto* child : _protectedChildren)
    if (child && child->getTag() == tag) return child;
  return nullptr;
}

// As a child leaves its parent: its exit if it runs, and commands it queued
// this frame may still be drawn.
void ProtectedNode::leave(Node* child, bool cleanup) {
  if (child->isRunning()) {
    child->onExitTransitionDidStart();
    child->onExit();
  }
  child->removeFromPhysicsWorld();
  if (cleanup) child->cleanup();
  // An exit handler may already have given the child another parent; that parent is left alone.
  if (child->getParent() == this) child->setParent(nullptr);
  keepUntilDrawn(_director, child);
}

void ProtectedNode::removeProtectedChild(Node* child, bool cleanup) {
  if (_protectedChildren.empty()) return;
  ssize_t index = _protectedChildren.getIndex(child);
  if (index < 0) return;
  KeepAlive hold(child, this);  // the exit calls may remove it from the list themselves
  leave(child, cleanup);
  // The child is erased only after leave has run its exit calls.
  _protectedChildren.eraseObject(child);
}

void ProtectedNode::removeProtectedChildByTag(int tag, bool cleanup) {
  if (Node* child = getProtectedChildByTag(tag)) removeProtectedChild(child, cleanup);
}

void ProtectedNode::removeAllProtectedChildren() { removeAllProtectedChildrenWithCleanup(true); }

void ProtectedNode::removeAllProtectedChildrenWithCleanup(bool cleanup) {
  // A handler may empty the list itself: the walk holds a copy.
  const Vector<Node*> children(_protectedChildren);
  KeepAlive hold(this);
  for (Node* child : children)
    if (child->getParent() == this) leave(child, cleanup);
  keepReadopted(_protectedChildren);
}

void ProtectedNode::reorderProtectedChild(Node* child, int localZOrder) {
  if (!child) return;
  _reorderProtectedChildDirty = true;
  child->setOrderOfArrival(s_globalOrderOfArrival++);
  child->_setLocalZOrder(localZOrder);
}

void ProtectedNode::sortAllProtectedChildren() {
  // Sorting runs only after an add or a reorder has marked the list.
  if (!_reorderProtectedChildDirty) return;
  std::sort(_protectedChildren.begin(), _protectedChildren.end(), nodeComparisonLess);
  _reorderProtectedChildDirty = false;
}

void ProtectedNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  // An invisible node skips its children too.
  if (!_visible) return;
  uint32_t flags = processParentFlags(parentTransform, parentFlags);
  _director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
  _director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);
  visitAllChildrenAndDraw(renderer, flags);
  _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void ProtectedNode::visitAllChildrenAndDraw(Renderer* renderer, uint32_t flags) {
  sortAllChildren();
  sortAllProtectedChildren();
  auto visitChild = [&](Node* child) {
    KeepAlive hold(child);
    child->visit(renderer, _modelViewTransform, flags);
  };
  // Drawing order: ordinary children with negative z, then protected ones with negative z, then
  // this node, then the rest of the protected list, then the rest of the ordinary one. Example:
  // with children at -1 and 2 and protected ones at -3 and 0, the order is -1, -3, self, 0, 2.
  ssize_t i = 0;
  for (; i < _children.size(); ++i) {
    Node* child = _children.at(i);
    if (child->getLocalZOrder() >= 0) break;
    visitChild(child);
  }
  ssize_t j = 0;
  for (; j < _protectedChildren.size(); ++j) {
    Node* child = _protectedChildren.at(j);
    if (child->getLocalZOrder() >= 0) break;
    visitChild(child);
  }
  if (isVisitableByVisitingCamera()) draw(renderer, _modelViewTransform, flags);
  for (; j < _protectedChildren.size(); ++j) visitChild(_protectedChildren.at(j));
  for (; i < _children.size(); ++i) visitChild(_children.at(i));
}

void ProtectedNode::cleanup() {
  // Held so the node survives callbacks made during its own cleanup.
  KeepAlive hold(this);
  Node::cleanup();
  Vector<Node*> children(_protectedChildren);
  for (auto* child : children)
    if (child->getParent() == this) child->cleanup();
}

void ProtectedNode::onEnter() {
  KeepAlive hold(this);
  Node::onEnter();
  Vector<Node*> children(_protectedChildren);
  for (auto* child : children)
    if (child->getParent() == this) child->onEnter();
}

void ProtectedNode::onEnterTransitionDidFinish() {
  KeepAlive hold(this);
  Node::onEnterTransitionDidFinish();
  Vector<Node*> children(_protectedChildren);
  for (auto* child : children)
    if (child->getParent() == this) child->onEnterTransitionDidFinish();
}

void ProtectedNode::onExit() {
  KeepAlive hold(this);
  Node::onExit();
  Vector<Node*> children(_protectedChildren);
  // Unlike the other walks, onExit also skips children that are not running.
  for (auto* child : children)
    if (child->getParent() == this && child->isRunning()) child->onExit();
}

void ProtectedNode::onExitTransitionDidStart() {
  KeepAlive hold(this);
  Node::onExitTransitionDidStart();
  Vector<Node*> children(_protectedChildren);
  for (auto* child : children)
    if (child->getParent() == this) child->onExitTransitionDidStart();
}

void ProtectedNode::updateDisplayedOpacity(uint8_t parentOpacity) {
  // Example: real opacity 128 under a parent at 128 gives 128 * 128 / 255 = 64.25, truncated to
  // 64.
  _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255.0);
  updateColor();
  if (_cascadeOpacityEnabled)
    for (auto* child : _children) child->updateDisplayedOpacity(_displayedOpacity);
  // Protected children always receive the value; ordinary ones only when cascading is on.
  for (auto* child : _protectedChildren) child->updateDisplayedOpacity(_displayedOpacity);
}

void ProtectedNode::updateDisplayedColor(const Color3B& parentColor) {
  _displayedColor.r = static_cast<uint8_t>(_realColor.r * parentColor.r / 255.0);
  _displayedColor.g = static_cast<uint8_t>(_realColor.g * parentColor.g / 255.0);
  _displayedColor.b = static_cast<uint8_t>(_realColor.b * parentColor.b / 255.0);
  updateColor();
  if (_cascadeColorEnabled)
    for (auto* child : _children) child->updateDisplayedColor(_displayedColor);
  for (auto* child : _protectedChildren) child->updateDisplayedColor(_displayedColor);
}

void ProtectedNode::disableCascadeColor() {
  for (auto* child : _children) child->updateDisplayedColor(Color3B::WHITE);
  for (auto* child : _protectedChildren) child->updateDisplayedColor(Color3B::WHITE);
}

void ProtectedNode::disableCascadeOpacity() {
  _displayedOpacity = _realOpacity;
  // Children go back to full opacity, and this node shows its own value.
  for (auto* child : _children) child->updateDisplayedOpacity(255);
  for (auto* child : _protectedChildren) child->updateDisplayedOpacity(255);
}

void ProtectedNode::setCameraMask(unsigned short mask, bool applyChildren) {
  Node::setCameraMask(mask, applyChildren);
  // Protected children take the mask only when applyChildren is set.
  if (applyChildren)
    for (auto* child : _protectedChildren) child->setCameraMask(mask, true);
}

}  // namespace kite
