// Searches of the node tree, and the guard of calls that leave it.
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

// True when drawing from reaches node: from's tree, and the stencils of the
// clipping nodes and the targets of the grid nodes in it. No recursion.
bool drawingReaches(Node* from, const Node* node);

// Held across a call a node makes into nodes outside its children (a stencil,
// a grid's target): the same call coming back to the node while one is held
// is not entered, so a loop through them ends there.
class ReentryGuard {
 public:
  explicit ReentryGuard(bool& busy) : _busy(busy), _entered(!busy) { busy = true; }
  ~ReentryGuard() {
    if (_entered) _busy = false;
  }
  ReentryGuard(const ReentryGuard&) = delete;
  ReentryGuard& operator=(const ReentryGuard&) = delete;
  bool entered() const { return _entered; }

 private:
  bool& _busy;
  bool _entered;
};

}  // namespace utils
}  // namespace kite
