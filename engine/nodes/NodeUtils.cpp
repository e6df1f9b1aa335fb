/*
 * Implements the tree searches declared beside it. findChildren collects every node
 * enumerateChildren reports, and isSelfOrAncestor follows parent links up from node.
 * drawingReaches runs reaches with a step that takes each node's children, a clipping node's
 * stencil and a grid node's target. letGoOfLoop uses drawingReaches to break a cycle between a
 * holder and the node it holds.
 */
#include "nodes/NodeUtils.h"

#include "nodes/ClippingNode.h"
#include "nodes/Node.h"
#include "nodes/NodeGrid.h"

namespace kite {
namespace utils {

std::vector<Node*> findChildren(const Node& node, const std::string& name) {
  std::vector<Node*> nodes;
  node.enumerateChildren(name, [&nodes](Node* found) {
    nodes.push_back(found);
    return false;
  });
  return nodes;
}

bool isSelfOrAncestor(const Node* node, const Node* other) {
  if (!other) return false;
  for (; node; node = node->getParent())
    if (node == other) return true;
  return false;
}

bool drawingReaches(Node* from, const Node* node) {
  return reaches(from, node, [](Node* current, auto& take) {
    for (auto* child : current->getChildren()) take(child);
    if (auto* clip = dynamic_cast<ClippingNode*>(current)) take(clip->getStencil());
    if (auto* grid = dynamic_cast<NodeGrid*>(current)) take(grid->getTarget());
  });
}

Node* letGoOfLoop(Node*& held, const Node* holder) {
  if (!held || !drawingReaches(held, holder)) return nullptr;
  Node* old = held;
  held = nullptr;
  old->autorelease();
  return old;
}

}  // namespace utils
}  // namespace kite
