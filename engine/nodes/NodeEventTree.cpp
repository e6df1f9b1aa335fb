/*
 * Gives the event dispatcher its view of the node tree through the EventNodeTree interface,
 * answering each query from the node's own accessors; one stateless instance, built on first use,
 * serves every caller.
 */
#include "nodes/NodeEventTree.h"

#include "foundation/Vector.h"
#include "nodes/Node.h"

namespace kite {

namespace {

class NodeTree final : public EventNodeTree {
 public:
  bool isRunning(Node* node) const override { return node->isRunning(); }

  void forEachChild(Node* node, bool sort, bool retain,
                    const std::function<void(Node*)>& visit) const override {
    if (sort) node->sortAllChildren();
    if (retain) {
      // A copy is walked, so a visit that adds or removes children leaves this loop's sequence
      // unchanged.
      Vector<Node*> children(node->getChildren());
      for (Node* child : children) visit(child);
    } else {
      for (Node* child : node->getChildren())
        if (child) visit(child);
    }
  }

  int localZOrder(Node* node) const override { return node->getLocalZOrder(); }
  float globalZOrder(Node* node) const override { return node->getGlobalZOrder(); }
};

}  // namespace

const EventNodeTree* nodeEventTree() {
  static const NodeTree tree;
  return &tree;
}

}  // namespace kite
