// A director for node tests (nodes take their managers from it) and a node
// that records its lifecycle and drawing as "<name>.<call>".
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Director.h"
#include "nodes/Node.h"

namespace kite::test {

class NodeTest : public ::testing::Test {
 protected:
  // Returns early when no director exists; otherwise ends the director and runs one main-loop pass
  // so the end takes effect before the next test.
  void TearDown() override {
    if (!Director::hasInstance()) return;
    Director::getInstance()->end();
    Director::getInstance()->mainLoop();
  }
  static Director* director() { return Director::getInstance(); }
};

class RecordingNode : public Node {
 public:
  // The caller's vector must outlive the node, because every recorded lifecycle or draw call
  // pushes into it; the node comes back autoreleased.
  static RecordingNode* create(std::vector<std::string>* calls, const std::string& name) {
    auto* node = new RecordingNode();
    node->_calls = calls;
    node->setName(name);
    node->init();
    node->autorelease();
    return node;
  }
  void onEnter() override {
    record("enter");
    Node::onEnter();
  }
  void onEnterTransitionDidFinish() override {
    record("enterDone");
    Node::onEnterTransitionDidFinish();
  }
  void onExitTransitionDidStart() override {
    record("exitStart");
    Node::onExitTransitionDidStart();
  }
  void onExit() override {
    record("exit");
    Node::onExit();
  }
  void cleanup() override {
    record("cleanup");
    Node::cleanup();
  }
  // Records the call and keeps the flags for tests to inspect, without calling Node::draw.
  void draw(Renderer*, const Mat4&, uint32_t flags) override {
    record("draw");
    lastFlags = flags;
  }
  // Counts scheduler callbacks; tests pass it to schedule() as the selector.
  void tick(float) { ++ticks; }

  uint32_t lastFlags = 0;
  int ticks = 0;

 private:
  void record(const char* what) { _calls->push_back(getName() + "." + what); }
  std::vector<std::string>* _calls = nullptr;
};

}  // namespace kite::test
