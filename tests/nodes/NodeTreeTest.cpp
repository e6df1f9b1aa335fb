#include <gtest/gtest.h>

#include "NodeFixture.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/Scheduler.h"
#include "foundation/Utils.h"
#include "nodes/Node.h"
#include "nodes/NodeUtils.h"
#include "nodes/ProtectedNode.h"
#include "renderer/Renderer.h"
#include "support/LogCapture.h"
#include "support/RecordingScriptEngine.h"

using namespace kite;
using kite::test::LogCapture;
using kite::test::RecordingNode;

namespace {

class NodeTreeTest : public kite::test::NodeTest {
 protected:
  std::vector<std::string> calls;
  void visit(Node* root) { root->visit(director()->getRenderer(), Mat4::IDENTITY, 0); }
  std::vector<std::string> draws() const {
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c.size() > 5 && c.compare(c.size() - 5, 5, ".draw") == 0) out.push_back(c.substr(0, c.size() - 5));
    return out;
  }
};

// Visit order: negative z before the parent's draw, equals by arrival, reorder moves behind.
TEST_F(NodeTreeTest, VisitOrderByLocalZAndArrival) {
  auto* root = RecordingNode::create(&calls, "root");
  auto* a = RecordingNode::create(&calls, "a");
  auto* b = RecordingNode::create(&calls, "b");
  auto* c = RecordingNode::create(&calls, "c");
  auto* d = RecordingNode::create(&calls, "d");
  root->addChild(a, 0);
  root->addChild(b, 0);
  root->addChild(c, -1);  // listed after a, b but drawn first once sorted
  root->addChild(d, 2);
  visit(root);
  EXPECT_EQ(draws(), (std::vector<std::string>{"c", "root", "a", "b", "d"}));

  calls.clear();
  root->reorderChild(a, 0);
  visit(root);
  EXPECT_EQ(draws(), (std::vector<std::string>{"c", "root", "b", "a", "d"}));
}

// An invisible node draws nothing below it; a camera mask hides only the node itself.
TEST_F(NodeTreeTest, InvisibleNodeSkipsSubtree) {
  auto* root = RecordingNode::create(&calls, "root");
  auto* a = RecordingNode::create(&calls, "a");
  a->addChild(RecordingNode::create(&calls, "a1"));
  root->addChild(a);
  a->setVisible(false);
  visit(root);
  EXPECT_EQ(draws(), (std::vector<std::string>{"root"}));
}

// Lifecycle order when a scene-like root is entered, a child arrives while running, and it leaves.
TEST_F(NodeTreeTest, LifecycleOrder) {
  auto* root = RecordingNode::create(&calls, "root");
  auto* a = RecordingNode::create(&calls, "a");
  root->addChild(a);
  root->onEnter();
  root->onEnterTransitionDidFinish();
  EXPECT_EQ(calls, (std::vector<std::string>{"root.enter", "a.enter", "root.enterDone", "a.enterDone"}));
  EXPECT_TRUE(a->isRunning());

  calls.clear();
  auto* b = RecordingNode::create(&calls, "b");
  root->addChild(b);  // transition over: both calls at once
  EXPECT_EQ(calls, (std::vector<std::string>{"b.enter", "b.enterDone"}));

  calls.clear();
  root->removeChild(b, true);
  EXPECT_EQ(calls, (std::vector<std::string>{"b.exitStart", "b.exit", "b.cleanup"}));
  EXPECT_FALSE(b->isRunning());
  EXPECT_EQ(b->getParent(), nullptr);

  calls.clear();
  root->onExitTransitionDidStart();
  root->onExit();
  root->cleanup();
  EXPECT_EQ(calls, (std::vector<std::string>{"root.exitStart", "a.exitStart", "root.exit", "a.exit",
                                             "root.cleanup", "a.cleanup"}));
}

// A child added inside the parent's own onEnter (transition not finished) gets only onEnter.
TEST_F(NodeTreeTest, AddDuringEnterGetsOnlyEnter) {
  auto* root = RecordingNode::create(&calls, "root");
  auto* late = RecordingNode::create(&calls, "late");
  root->setOnEnterCallback([&] { root->addChild(late); });
  root->onEnter();
  EXPECT_EQ(calls, (std::vector<std::string>{"root.enter", "late.enter"}));
}

// A child removing itself (and a sibling) during the visit neither crashes nor draws the removed sibling.
class RemovingNode : public Node {
 public:
  static RemovingNode* create() {
    auto* node = new RemovingNode();
    node->init();
    node->autorelease();
    return node;
  }
  void draw(Renderer*, const Mat4&, uint32_t) override {
    if (auto* parent = getParent()) {
      parent->removeChildByName("victim");
      removeFromParent();
    }
  }
};

TEST_F(NodeTreeTest, RemovalDuringVisit) {
  auto* root = RecordingNode::create(&calls, "root");
  root->addChild(RemovingNode::create());
  root->addChild(RecordingNode::create(&calls, "victim"));
  visit(root);
  EXPECT_EQ(root->getChildrenCount(), 0);
  EXPECT_EQ(draws(), (std::vector<std::string>{"root"}));
}

// Bad children are refused with a log line: null, parented, itself, an ancestor.
TEST_F(NodeTreeTest, RefusesBadChildren) {
  LogCapture log;
  auto* a = Node::create();
  auto* b = Node::create();
  auto* c = Node::create();
  a->addChild(b);
  b->addChild(c);
  a->addChild(nullptr);
  a->addChild(a);
  c->addChild(a);  // a is c's ancestor
  Node::create()->addChild(b, 0, 7);  // b already has a parent
  EXPECT_EQ(a->getChildrenCount(), 1);
  EXPECT_EQ(c->getChildrenCount(), 0);
  EXPECT_EQ(b->getParent(), a);
  EXPECT_EQ(log.lines().size(), 4u);
}

// Trees end at the depth bound however they would pass it (a child under the
// deepest node, a deep subtree high up, protected children), and every walk
// over a tree at the bound fits the stack.
TEST_F(NodeTreeTest, DepthBoundRefusesDeeperTrees) {
  const int bound = Node::MAX_TREE_DEPTH;
  // A chain of that many levels: its top and its bottom.
  auto chain = [](int levels) {
    Node* top = Node::create();
    Node* bottom = top;
    for (int i = 1; i < levels; ++i) {
      Node* child = Node::create();
      bottom->addChild(child);
      bottom = child;
    }
    return std::pair<Node*, Node*>(top, bottom);
  };
  LogCapture log;
  auto [root, bottom] = chain(bound);
  ASSERT_TRUE(log.lines().empty());
  auto* shielded = ProtectedNode::create();
  shielded->addProtectedChild(chain(bound - 1).first);

  struct Refusal {
    Node* parent;
    Node* child;
    bool asProtected;
  } refusals[] = {
      {bottom, Node::create(), false},                 // one level under the deepest node
      {bottom->getParent(), chain(2).first, false},    // two levels where one fits
      {root, chain(bound).first, false},               // a whole chain under the top
      {root, shielded, false},                         // its depth lies in protected children
      {ProtectedNode::create(), chain(bound).first, true},
  };
  for (const Refusal& r : refusals) {
    const ssize_t before = r.parent->getChildrenCount();
    if (r.asProtected)
      static_cast<ProtectedNode*>(r.parent)->addProtectedChild(r.child);
    else
      r.parent->addChild(r.child);
    EXPECT_EQ(r.child->getParent(), nullptr);
    EXPECT_EQ(r.parent->getChildrenCount(), before);
  }
  ASSERT_EQ(log.lines().size(), std::size(refusals));
  EXPECT_NE(log.lines()[0].find("deeper than " + std::to_string(bound) + " levels"), std::string::npos);

  root->addChild(chain(bound - 1).first);  // a second branch at the bound
  root->addChild(Node::create());
  EXPECT_EQ(root->getChildrenCount(), 3);
  EXPECT_EQ(log.lines().size(), std::size(refusals));

  root->retain();
  PoolManager::getInstance()->getCurrentPool()->clear();
  root->onEnter();
  root->onEnterTransitionDidFinish();
  visit(root);
  root->onExitTransitionDidStart();
  root->onExit();
  root->cleanup();
  root->release();
}

// Tags and names: lookups, removal by tag -1 removes the first untagged child.
TEST_F(NodeTreeTest, TagAndNameLookup) {
  auto* root = Node::create();
  auto* tagged = Node::create();
  auto* named = Node::create();
  root->addChild(tagged, 0, 5);
  root->addChild(named, 0, "hero");
  EXPECT_EQ(root->getChildByTag(5), tagged);
  EXPECT_EQ(root->getChildByName("hero"), named);
  EXPECT_EQ(root->getChildByName("nobody"), nullptr);
  EXPECT_EQ(tagged->getDescription(), "<Node | Tag = 5");
  root->removeChildByTag(-1);
  EXPECT_EQ(root->getChildByName("hero"), nullptr);
  root->removeChild(Node::create());  // not a child: nothing
  EXPECT_EQ(root->getChildrenCount(), 1);
}

// enumerateChildren with plain paths, "//", "/..", regular expressions; findChildren collects.
TEST_F(NodeTreeTest, EnumerateChildren) {
  auto* root = Node::create();
  auto add = [](Node* parent, const std::string& name) {
    auto* n = Node::create();
    parent->addChild(n, 0, name);
    return n;
  };
  Node* a = add(root, "a");
  Node* b = add(root, "b");
  Node* ax = add(a, "x");
  Node* bx = add(b, "x");
  Node* bxx = add(bx, "x");
  Node* item1 = add(root, "item12");
  add(root, "item12b");

  EXPECT_EQ(utils::findChildren(*root, "//x"), (std::vector<Node*>{ax, bx, bxx}));
  EXPECT_EQ(utils::findChildren(*root, "b/x"), (std::vector<Node*>{bx}));
  EXPECT_EQ(utils::findChildren(*root, "x/.."), (std::vector<Node*>{ax, bx}));
  EXPECT_EQ(utils::findChildren(*root, "[a-z]+[0-9]+"), (std::vector<Node*>{item1}));
  EXPECT_TRUE(utils::findChildren(*root, "nothing").empty());

  int seen = 0;
  root->enumerateChildren("//x", [&](Node*) { return ++seen == 2; });
  EXPECT_EQ(seen, 2);  // true stops the search

  LogCapture log;
  EXPECT_TRUE(utils::findChildren(*root, "//[unclosed").empty());
  EXPECT_EQ(log.lines().size(), 1u);

  // A search's function may let go of the last holder of the node searched.
  auto* lone = new Node();  // not autoreleased: the last release destroys it
  add(lone, "x");
  int found = 0;
  lone->enumerateChildren("//x", [&](Node*) {
    ++found;
    if (lone) lone->release();
    lone = nullptr;
    return false;
  });
  EXPECT_EQ(found, 1);
}

// Script lifecycle events reach the engine, cleanup's before the work.
TEST_F(NodeTreeTest, ScriptLifecycleEvents) {
  kite::test::ScopedScriptEngine scoped(new kite::test::RecordingScriptEngine());
  auto* node = Node::create();
  EXPECT_EQ(node->getScriptType(), 1);
  node->onEnter();
  node->onEnterTransitionDidFinish();
  node->onExitTransitionDidStart();
  node->onExit();
  node->cleanup();
  std::vector<int> actions;
  for (const auto& sent : scoped->events) {
    EXPECT_EQ(sent.object, node);
    actions.push_back(sent.action);
  }
  EXPECT_EQ(actions, (std::vector<int>{0, 2, 3, 1, 4}));
}

// Timers start paused on a node that is not running; cleanup with false leaves them.
TEST_F(NodeTreeTest, SchedulingFollowsRunningAndCleanup) {
  auto* root = RecordingNode::create(&calls, "root");
  auto* child = RecordingNode::create(&calls, "child");
  root->addChild(child);
  child->schedule(static_cast<SEL_SCHEDULE>(&RecordingNode::tick));
  auto ticksOverTwoFrames = [&] {
    int before = child->ticks;
    director()->getScheduler()->update(0.1f);
    director()->getScheduler()->update(0.1f);
    return child->ticks - before;
  };
  EXPECT_EQ(ticksOverTwoFrames(), 0);
  root->onEnter();
  EXPECT_GT(ticksOverTwoFrames(), 0);
  child->retain();
  root->removeChild(child, false);
  child->onEnter();
  EXPECT_GT(ticksOverTwoFrames(), 0);
  child->cleanup();
  EXPECT_EQ(ticksOverTwoFrames(), 0);
  child->onExit();
  child->release();
  root->onExit();
}

// Opacity and colour cascading, truncated in double precision.
TEST_F(NodeTreeTest, CascadeOpacityAndColor) {
  auto* parent = Node::create();
  auto* full = Node::create();
  auto* part = Node::create();
  part->setOpacity(100);
  parent->addChild(full);
  parent->addChild(part);
  parent->setCascadeOpacityEnabled(true);
  parent->setOpacity(128);
  EXPECT_EQ(full->getDisplayedOpacity(), 128);
  EXPECT_EQ(part->getDisplayedOpacity(), 50);

  parent->setCascadeColorEnabled(true);
  parent->setColor(Color3B(128, 255, 0));
  EXPECT_EQ(full->getDisplayedColor(), Color3B(128, 255, 0));
  parent->setCascadeColorEnabled(false);
  EXPECT_EQ(full->getDisplayedColor(), Color3B::WHITE);
  EXPECT_EQ(parent->getDisplayedColor(), Color3B(128, 255, 0));
}

}  // namespace
