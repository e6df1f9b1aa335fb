#include "nodes/NodeUtils.h"

#include <unordered_set>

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
  std::vector<Node*> pending;
  std::unordered_set<const Node*> seen;
  auto take = [&](Node* next) {
    if (next && seen.insert(next).second) pending.push_back(next);
  };
  take(from);
  while (!pending.empty()) {
    Node* current = pending.back();
    pending.pop_back();
    if (current == node) return true;
    for (auto* child : current->getChildren()) take(child);
    if (auto* clip = dynamic_cast<ClippingNode*>(current)) take(clip->getStencil());
    if (auto* grid = dynamic_cast<NodeGrid*>(current)) take(grid->getTarget());
  }
  return false;
}

}  // namespace utils
}  // namespace kite
