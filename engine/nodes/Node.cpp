#include "nodes/Node.h"

#include <algorithm>

#include "foundation/EventDispatcher.h"
#include "foundation/Log.h"

namespace kite {

int Node::s_globalOrderOfArrival = 1;

Node::Node() = default;

Node::~Node() {
  for (auto* child : _children) child->_parent = nullptr;
  if (_eventDispatcher) {
    _eventDispatcher->removeEventListenersForTarget(this);
    _eventDispatcher->release();
  }
}

bool Node::init() { return true; }

void Node::addChild(Node* child) { addChild(child, child ? child->_localZOrder : 0); }

void Node::addChild(Node* child, int localZOrder) {
  if (!child || child == this || child->_parent) {
    log("Node::addChild: refused a null child, the node itself or a child that has a parent");
    return;
  }
  if (_children.empty()) _children.reserve(4);
  _reorderChildDirty = true;
  _children.pushBack(child);
  child->_setLocalZOrder(localZOrder);
  child->setParent(this);
  child->setOrderOfArrival(s_globalOrderOfArrival++);
  if (_running) child->onEnter();
}

void Node::removeChild(Node* child, bool /*cleanup*/) {
  ssize_t index = _children.getIndex(child);
  if (index < 0) return;
  if (_running) child->onExit();
  child->setParent(nullptr);
  _children.erase(index);
}

void Node::removeFromParent() {
  if (_parent) _parent->removeChild(this, true);
}

void Node::reorderChild(Node* child, int localZOrder) {
  if (!child) return;
  _reorderChildDirty = true;
  child->setOrderOfArrival(s_globalOrderOfArrival++);
  child->_setLocalZOrder(localZOrder);
}

void Node::sortAllChildren() {
  if (!_reorderChildDirty) return;
  std::sort(_children.begin(), _children.end(), [](const Node* a, const Node* b) {
    return a->getLocalZOrder() < b->getLocalZOrder() ||
           (a->getLocalZOrder() == b->getLocalZOrder() && a->getOrderOfArrival() < b->getOrderOfArrival());
  });
  _reorderChildDirty = false;
}

void Node::setLocalZOrder(int localZOrder) {
  if (_localZOrder == localZOrder) return;
  _setLocalZOrder(localZOrder);
  if (_parent) _parent->reorderChild(this, localZOrder);
  if (_eventDispatcher) _eventDispatcher->setDirtyForNode(this);
}

void Node::setGlobalZOrder(float globalZOrder) {
  if (_globalZOrder == globalZOrder) return;
  _globalZOrder = globalZOrder;
  if (_eventDispatcher) _eventDispatcher->setDirtyForNode(this);
}

void Node::onEnter() {
  // A child may leave its parent from its own onEnter; walk a retained copy.
  Vector<Node*> children(_children);
  for (auto* child : children) child->onEnter();
  resume();
  _running = true;
}

void Node::onExit() {
  pause();
  _running = false;
  Vector<Node*> children(_children);
  for (auto* child : children) child->onExit();
}

void Node::onEnterTransitionDidFinish() {
  Vector<Node*> children(_children);
  for (auto* child : children) child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
  Vector<Node*> children(_children);
  for (auto* child : children) child->onExitTransitionDidStart();
}

void Node::cleanup() {
  Vector<Node*> children(_children);
  for (auto* child : children) child->cleanup();
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  sortAllChildren();
  Vector<Node*> children(_children);
  for (auto* child : children) child->visit(renderer, parentTransform, parentFlags);
}

void Node::pause() {
  if (_eventDispatcher) _eventDispatcher->pauseEventListenersForTarget(this);
}

void Node::resume() {
  if (_eventDispatcher) _eventDispatcher->resumeEventListenersForTarget(this);
}

void Node::setEventDispatcher(EventDispatcher* dispatcher) {
  if (dispatcher == _eventDispatcher) return;
  if (_eventDispatcher) _eventDispatcher->removeEventListenersForTarget(this);
  KT_SAFE_RETAIN(dispatcher);
  KT_SAFE_RELEASE(_eventDispatcher);
  _eventDispatcher = dispatcher;
}

}  // namespace kite
