// Searches of the node tree, and the guard of calls that leave it.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

namespace kite {

class Node;

namespace utils {

// The nodes enumerateChildren reports for the name, in order; not retained.
std::vector<Node*> findChildren(const Node& node, const std::string& name);

// True when other is node or one of its parents (null never is).
bool isSelfOrAncestor(const Node* node, const Node* other);

// True when target is from or is reached from it, where next(n, take) calls
// take on each node n leads to. Each node is taken once; no recursion.
template <class T, class Next>
bool reaches(T* from, const T* target, Next next) {
  std::vector<T*> pending;
  std::unordered_set<const T*> seen;
  auto take = [&](T* node) {
    if (node && seen.insert(node).second) pending.push_back(node);
  };
  take(from);
  while (!pending.empty()) {
    T* current = pending.back();
    pending.pop_back();
    if (current == target) return true;
    next(current, take);
  }
  return false;
}

// True when drawing from reaches node: from's tree, and the stencils of the
// clipping nodes and the targets of the grid nodes in it.
bool drawingReaches(Node* from, const Node* node);

// At a holder's cleanup: a node it holds whose drawing reaches the holder
// holds it in turn, so held is emptied and that node released at the frame's
// end (its own cleanup may be running). Gives the node let go of, or null.
Node* letGoOfLoop(Node*& held, const Node* holder);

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
