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

}  // namespace utils
}  // namespace kite
