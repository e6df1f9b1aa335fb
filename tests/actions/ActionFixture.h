// Nodes driven by the director's action manager, stepped by hand.
#pragma once

#include <gtest/gtest.h>

#include "nodes/ActionManager.h"
#include "nodes/Node.h"
#include "nodes/NodeFixture.h"

namespace kite::test {

class ActionTest : public NodeTest {
 protected:
  ActionManager* mgr() { return director()->getActionManager(); }
  // A node outside any scene; its actions are added unpaused.
  Node* node() {
    Node* n = Node::create();
    n->retain();
    _nodes.push_back(n);
    return n;
  }
  void run(Action* action, Node* target) { mgr()->addAction(action, target, false); }
  void TearDown() override {
    mgr()->removeAllActions();
    for (Node* n : _nodes) n->release();
    NodeTest::TearDown();
  }

 private:
  std::vector<Node*> _nodes;
};

}  // namespace kite::test
