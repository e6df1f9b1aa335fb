#include "nodes/NodeUtils.h"

#include "nodes/Node.h"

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

}  // namespace utils
}  // namespace kite
