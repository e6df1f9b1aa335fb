// Searches of the node tree.
#pragma once

#include <string>
#include <vector>

namespace kite {

class Node;

namespace utils {

// The nodes enumerateChildren reports for the name, in order; not retained.
std::vector<Node*> findChildren(const Node& node, const std::string& name);

// True when other is node or one of its parents (null never is).
bool isSelfOrAncestor(const Node* node, const Node* other);

}  // namespace utils
}  // namespace kite
