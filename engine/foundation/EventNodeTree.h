// What the event dispatcher asks of the node tree: whether a node runs, its
// children and its draw orders. The nodes implement it and install it before
// the first node exists, so every dispatcher that is given a node has it.
#pragma once

#include <functional>

namespace kite {

class Node;

class EventNodeTree {
 public:
  virtual bool isRunning(Node* node) const = 0;
  // Calls visit for each child in child order, sorting the children first
  // when sort is true. With retain the children are held during the walk, for
  // a visit that may release them.
  virtual void forEachChild(Node* node, bool sort, bool retain,
                            const std::function<void(Node*)>& visit) const = 0;
  virtual int localZOrder(Node* node) const = 0;
  virtual float globalZOrder(Node* node) const = 0;

 protected:
  ~EventNodeTree() = default;
};

}  // namespace kite
