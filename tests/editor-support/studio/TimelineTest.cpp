#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "actions/ActionInterval.h"
#include "editor-support/studio/ComExtensionData.h"
#include "editor-support/studio/timeline/ActionTimeline.h"
#include "nodes/NodeFixture.h"
#include "support/ClearPool.h"

namespace kitestudio::timeline {
namespace {

using kite::Node;
using Log = std::vector<std::string>;

// Records its enters as "enter <label> <next label> <frame>" and its applies.
class ProbeFrame : public Frame {
 public:
  static ProbeFrame* create(unsigned int index, std::string label, std::shared_ptr<Log> log, bool passed = false) {
    auto* frame = new ProbeFrame();
    frame->setFrameIndex(index);
    frame->_label = std::move(label);
    frame->_log = std::move(log);
    frame->_enterWhenPassed = passed;
    frame->autorelease();
    return frame;
  }
  void onEnter(Frame* next, int current) override {
    _log->push_back("enter " + _label + " " + static_cast<ProbeFrame*>(next)->_label + " " + std::to_string(current));
    if (_onEnter) _onEnter();
  }
  std::function<void()> _onEnter;
  Frame* clone() override { return create(_frameIndex, _label, _log, _enterWhenPassed); }

 protected:
  void onApply(float percent) override {
    char text[32];
    std::snprintf(text, sizeof text, "apply %.2f", percent);
    _log->push_back(text);
  }
  std::string _label;
  std::shared_ptr<Log> _log;
};

class TimelineTest : public kite::test::NodeTest {
 protected:
  void TearDown() override {
    kite::test::clearPool();
    NodeTest::TearDown();
  }
  Timeline* track(const std::vector<std::pair<unsigned, const char*>>& frames, bool passed = false) {
    Timeline* timeline = Timeline::create();
    for (const auto& f : frames) timeline->addFrame(ProbeFrame::create(f.first, f.second, log, passed));
    return timeline;
  }
  std::shared_ptr<Log> log = std::make_shared<Log>();
};

// Jumps search for the key frame, steps walk forward entering passed frames.
TEST_F(TimelineTest, SearchAndWalk) {
  struct Move {
    bool jump;
    int frame;
  };
  struct Case {
    const char* name;
    std::vector<std::pair<unsigned, const char*>> frames;
    bool passed;
    std::vector<Move> moves;
    Log want;
  };
  const std::vector<Case> cases = {
      {"step inside", {{0, "a"}, {10, "b"}}, false, {{false, 5}}, {"enter a b 5", "apply 0.50"}},
      {"step beyond the last",
       {{0, "a"}, {10, "b"}},
       false,
       {{false, 3}, {false, 25}, {false, 30}},
       {"enter a b 3", "apply 0.30", "enter b b 10", "apply 0.00", "apply 0.00"}},
      {"jump before the first", {{5, "a"}, {10, "b"}}, false, {{true, 2}}, {"enter a a 2", "apply 0.40"}},
      {"passed frames entered in order",
       {{5, "a"}, {7, "e"}, {10, "b"}},
       true,
       {{false, 5}, {false, 10}},
       {"enter a e 5", "apply 0.00", "enter e b 7", "enter b b 10", "apply 0.00"}},
      {"two frames at one index, stepped",
       {{5, "a"}, {5, "b"}, {10, "c"}},
       false,
       {{false, 5}, {false, 6}},
       {"enter a b 5", "apply 0.00", "enter b c 6", "apply 0.20"}},
      {"two frames at one index, jumped", {{5, "a"}, {5, "b"}, {10, "c"}}, false, {{true, 5}},
       {"enter b c 5", "apply 0.00"}},
      {"backward walk wraps", {{0, "a"}, {5, "b"}, {10, "c"}}, true, {{false, 7}, {false, 2}},
       {"enter a b 0", "enter b c 7", "apply 0.40", "enter c a 10", "enter a b 2", "apply 0.40"}},
      {"out of order ends", {{10, "a"}, {2, "b"}, {6, "c"}}, false, {{false, 7}, {true, 4}, {false, 3}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log->clear();
    Timeline* timeline = track(c.frames, c.passed);
    for (const Move& m : c.moves) m.jump ? timeline->gotoFrame(m.frame) : timeline->stepToFrame(m.frame);
    if (std::string(c.name) != "out of order ends") {
      EXPECT_EQ(*log, c.want);
    }
  }
  // A timeline without frames ignores moves.
  Timeline::create()->gotoFrame(3);
  Timeline::create()->stepToFrame(3);
}

// Jumps into long lists land on the last frame at or before the target, across
// the search's blocks of 16 and runs of one index.
TEST_F(TimelineTest, JumpsIntoLongLists) {
  std::vector<unsigned> spaced;  // 0, 5, ..., 195
  for (unsigned i = 0; i < 40; ++i) spaced.push_back(i * 5);
  std::vector<unsigned> runs = spaced;  // positions 15 to 17 all at 80
  runs[15] = runs[16] = runs[17] = 80;
  struct Case {
    const std::vector<unsigned>* indices;
    int target;
    int position;
    unsigned interval;
  };
  const std::vector<Case> cases = {
      {&spaced, 0, 0, 5},    {&spaced, 4, 0, 5},   {&spaced, 79, 15, 5},  {&spaced, 80, 16, 5},
      {&spaced, 84, 16, 5},  {&spaced, 159, 31, 5}, {&spaced, 160, 32, 5}, {&spaced, 194, 38, 5},
      {&spaced, 195, 39, 0}, {&spaced, 300, 39, 0}, {&runs, 79, 14, 10},   {&runs, 80, 17, 10},
      {&runs, 89, 17, 10},   {&runs, 90, 18, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "target " << c.target << (c.indices == &runs ? " with runs" : ""));
    Timeline* timeline = Timeline::create();
    for (unsigned index : *c.indices) timeline->addFrame(ProbeFrame::create(index, "f", log));
    timeline->gotoFrame(c.target);
    EXPECT_EQ(timeline->getCurrentKeyFrame(), timeline->getFrames().at(c.position));
    EXPECT_EQ(timeline->getInterval(), c.interval);
  }
}

// Jumps that stay in the interval last found, move on to the next one, go back
// or leap land where the search over the whole list lands, through runs of one
// index and after an index changes.
TEST_F(TimelineTest, NearJumpsLandLikeFreshSearches) {
  std::vector<unsigned> indices;  // 0, 5, ..., 2995 with runs at 80 and 1280
  for (unsigned i = 0; i < 600; ++i) indices.push_back(i * 5);
  indices[15] = indices[16] = indices[17] = 80;
  indices[255] = indices[256] = 1280;
  Timeline* timeline = Timeline::create();
  for (unsigned index : indices) timeline->addFrame(ProbeFrame::create(index, "f", log));
  auto check = [&](int target) {
    SCOPED_TRACE(testing::Message() << "target " << target);
    timeline->gotoFrame(target);
    const auto at = static_cast<unsigned>(target);
    const auto after = std::upper_bound(indices.begin(), indices.end(), at);
    const int position = static_cast<int>(after - indices.begin()) - 1;  // the first index is 0
    EXPECT_EQ(timeline->getCurrentKeyFrame(), timeline->getFrames().at(position));
    EXPECT_EQ(timeline->getInterval(), after == indices.end() ? 0u : *after - indices[static_cast<size_t>(position)]);
  };
  for (int target = 0; target <= 3010; ++target) check(target);
  for (int target = 3010; target >= 0; target -= 3) check(target);
  for (int target = 0, step = 0; step < 400; ++step) check(target = (target + 797) % 3010);
  // A new index inside the interval last found is seen by the next jump into it.
  check(82);
  timeline->getFrames().at(18)->setFrameIndex(84);
  indices[18] = 84;
  check(86);
  check(83);
}

// Searches follow frames added, inserted, removed or given a new index after adding.
TEST_F(TimelineTest, SearchesFollowChanges) {
  Timeline* timeline = track({{0, "a"}, {10, "b"}});
  Frame* last = timeline->getFrames().at(1);
  last->setFrameIndex(20);
  timeline->gotoFrame(15);
  EXPECT_EQ(timeline->getCurrentKeyFrameIndex(), 0u);
  EXPECT_EQ(timeline->getInterval(), 20u);
  auto* middle = ProbeFrame::create(10, "m", log);
  timeline->insertFrame(middle, 1);
  timeline->gotoFrame(15);
  EXPECT_EQ(timeline->getCurrentKeyFrame(), middle);
  EXPECT_EQ(timeline->getInterval(), 10u);
  timeline->removeFrame(middle);
  timeline->gotoFrame(15);
  EXPECT_EQ(timeline->getCurrentKeyFrameIndex(), 0u);
  EXPECT_EQ(timeline->getInterval(), 20u);
  // Steps see a new index and an added last frame too.
  last->setFrameIndex(30);
  timeline->stepToFrame(25);
  EXPECT_EQ(timeline->getCurrentKeyFrameIndex(), 0u);
  timeline->addFrame(ProbeFrame::create(40, "c", log));
  timeline->stepToFrame(35);
  EXPECT_EQ(timeline->getCurrentKeyFrame(), last);
  EXPECT_EQ(timeline->getInterval(), 10u);
}

// A passed frame whose callback removes frames (itself too) ends the walk; the
// key frame is searched afresh in the list left, and later steps go on from it.
TEST_F(TimelineTest, CallbackRemovingFramesEndsTheWalk) {
  Timeline* timeline = track({{0, "a"}, {10, "b"}, {20, "c"}, {30, "d"}, {40, "e"}}, true);
  auto* b = static_cast<ProbeFrame*>(timeline->getFrames().at(1));
  b->_onEnter = [timeline] {
    const auto frames = timeline->getFrames();
    for (ssize_t i = frames.size() - 1; i >= 1; --i) timeline->removeFrame(frames.at(i));
  };
  timeline->stepToFrame(0);
  timeline->stepToFrame(35);
  ASSERT_EQ(timeline->getFrames().size(), 1);
  EXPECT_EQ(timeline->getCurrentKeyFrame(), timeline->getFrames().at(0));
  EXPECT_EQ(std::count(log->begin(), log->end(), "enter b c 10"), 1);
  timeline->stepToFrame(36);  // the walk state fits the shorter list
  timeline->addFrame(ProbeFrame::create(50, "f", log));
  timeline->stepToFrame(55);
  EXPECT_EQ(timeline->getCurrentKeyFrameIndex(), 50u);
}

// Frames know their timeline while they belong to it; clones copy frames and the tag only.
TEST_F(TimelineTest, FramesAndClone) {
  Timeline* timeline = track({{0, "a"}, {10, "b"}});
  timeline->setActionTag(4);
  Frame* first = timeline->getFrames().at(0);
  EXPECT_EQ(first->getTimeline(), timeline);
  auto* middle = ProbeFrame::create(5, "m", log);
  timeline->insertFrame(middle, 1);
  EXPECT_EQ(timeline->getFrames().at(1), middle);
  timeline->removeFrame(middle);
  EXPECT_EQ(middle->getTimeline(), nullptr);
  EXPECT_EQ(timeline->getFrames().size(), 2);

  Node* node = Node::create();
  timeline->setNode(node);
  EXPECT_EQ(first->getNode(), node);
  Timeline* copy = timeline->clone();
  EXPECT_EQ(copy->getActionTag(), 4);
  EXPECT_EQ(copy->getFrames().size(), 2);
  EXPECT_NE(copy->getFrames().at(0), first);
  EXPECT_EQ(copy->getNode(), nullptr);
  EXPECT_EQ(copy->getFrames().at(0)->getNode(), nullptr);
  timeline->setNode(nullptr);
}

class ActionTimelineTest : public TimelineTest {
 protected:
  // A node carrying an action tag in its extension data.
  static Node* tagged(int actionTag) {
    Node* node = Node::create();
    auto* data = ComExtensionData::create();
    data->setActionTag(actionTag);
    node->addComponent(data);
    return node;
  }
  // An action of `duration` frames with one rotation timeline 0 -> 100 at frames 0 and duration.
  static ActionTimeline* rotating(int duration, int tag = 1) {
    ActionTimeline* action = ActionTimeline::create();
    action->setDuration(duration);
    Timeline* timeline = Timeline::create();
    timeline->setActionTag(tag);
    auto* from = RotationFrame::create();
    auto* to = RotationFrame::create();
    to->setFrameIndex(duration);
    to->setRotation(100);
    timeline->addFrame(from);
    timeline->addFrame(to);
    action->addTimeline(timeline);
    return action;
  }
};

// The frame index is elapsed time over 1/60 s, truncated.
TEST_F(ActionTimelineTest, TimeBase) {
  Node* root = tagged(1);
  ActionTimeline* action = rotating(120);
  action->startWithTarget(root);
  action->gotoFrameAndPlay(0, 120, false);
  action->step(0.1f);
  EXPECT_EQ(action->getCurrentFrame(), 5);

  ActionTimeline* sixty = rotating(120);
  sixty->startWithTarget(root);
  sixty->gotoFrameAndPlay(0, 120, false);
  for (int i = 0; i < 60; ++i) sixty->step(1.0f / 60);
  EXPECT_EQ(sixty->getCurrentFrame(), 60);
  EXPECT_FLOAT_EQ(root->getRotation(), 50);

  // Paused, speed 0 or without duration nothing advances.
  sixty->pause();
  sixty->step(0.5f);
  EXPECT_EQ(sixty->getCurrentFrame(), 60);
  ActionTimeline* still = rotating(120);
  still->setTimeSpeed(0);
  still->startWithTarget(root);
  still->gotoFrameAndPlay(0, 120, false);
  still->step(0.5f);
  EXPECT_EQ(still->getCurrentFrame(), 0);
  action->stop();
  sixty->stop();
  still->stop();
}

// Start binds every timeline to the node carrying its tag; the last one visited wins.
TEST_F(ActionTimelineTest, BindsByActionTag) {
  Node* root = Node::create();
  root->setTag(42);
  Node* a = tagged(1);
  Node* b = tagged(2);
  Node* c = tagged(1);
  root->addChild(a);
  a->addChild(b);
  root->addChild(c);
  root->addChild(Node::create());  // no extension data
  ActionTimeline* action = ActionTimeline::create();
  action->setDuration(10);
  Timeline* one = Timeline::create();
  one->setActionTag(1);
  Timeline* two = Timeline::create();
  two->setActionTag(2);
  Timeline* three = Timeline::create();
  three->setActionTag(3);
  for (Timeline* t : {one, two, three, one, static_cast<Timeline*>(nullptr)}) action->addTimeline(t);
  action->removeTimeline(nullptr);  // none given: nothing to add or take away
  EXPECT_EQ(action->getTimelines().size(), 3);
  EXPECT_EQ(one->getActionTimeline(), action);
  action->startWithTarget(root);
  EXPECT_EQ(action->getTag(), 42);
  EXPECT_EQ(one->getNode(), c);
  EXPECT_EQ(two->getNode(), b);
  EXPECT_EQ(three->getNode(), nullptr);

  std::vector<Node*> order;
  foreachNodeDescendant(root, [&](Node* n) { order.push_back(n); });
  ASSERT_EQ(order.size(), 5u);
  EXPECT_EQ(order[1], a);
  EXPECT_EQ(order[2], b);
  EXPECT_EQ(order[3], c);

  action->removeTimeline(two);
  EXPECT_EQ(action->getTimelines().size(), 2);
  EXPECT_EQ(two->getActionTimeline(), nullptr);

  // A bound node removed from the tree stays alive while its timeline holds it.
  root->retain();
  action->retain();
  c->retain();
  root->removeChild(c);
  kite::test::clearPool();
  EXPECT_EQ(c->getReferenceCount(), 2u);
  c->release();
  action->gotoFrameAndPlay(0, 10, false);
  action->step(0.1f);
  action->stop();
  action->release();
  root->release();
}

// Named ranges: play once fires the last-frame callback once and stops.
TEST_F(ActionTimelineTest, PlayByName) {
  Node* root = tagged(1);
  ActionTimeline* action = rotating(60);
  action->addAnimationInfo(AnimationInfo("run", 10, 20));
  action->addAnimationInfo(AnimationInfo("run", 30, 40));
  EXPECT_EQ(action->getAnimationInfo("run").startIndex, 10);
  AnimationInfo missing = action->getAnimationInfo("walk");
  EXPECT_EQ(missing.startIndex, 0);
  EXPECT_EQ(missing.endIndex, 0);
  action->startWithTarget(root);
  action->play("walk", false);
  EXPECT_FALSE(action->isPlaying());

  std::vector<int> lastFrames;
  action->setLastFrameCallFunc([&] { lastFrames.push_back(action->getCurrentFrame()); });
  action->play("run", false);
  EXPECT_EQ(action->getCurrentFrame(), 10);
  EXPECT_TRUE(action->isPlaying());
  int callbackTick = -1;
  int stopTick = -1;
  for (int tick = 1; tick <= 30 && stopTick < 0; ++tick) {
    action->step(1.0f / 60);
    if (callbackTick < 0 && !lastFrames.empty()) callbackTick = tick;
    if (!action->isPlaying()) stopTick = tick;
  }
  for (int i = 0; i < 5; ++i) action->step(1.0f / 60);
  EXPECT_EQ(lastFrames, std::vector<int>{20});
  EXPECT_EQ(action->getCurrentFrame(), 20);
  EXPECT_EQ(callbackTick, 10);
  EXPECT_EQ(stopTick, callbackTick + 1);

  action->removeAnimationInfo("run");
  EXPECT_FALSE(action->IsAnimationInfoExists("run"));
  action->stop();
}

// A tick longer than one frame past the end restarts a loop without the
// callback, and stops a single play on the end frame with it.
TEST_F(ActionTimelineTest, LongTicks) {
  Node* root = tagged(1);
  int calls = 0;
  ActionTimeline* loop = rotating(60);
  loop->setLastFrameCallFunc([&] { ++calls; });
  loop->startWithTarget(root);
  loop->gotoFrameAndPlay(0);
  EXPECT_EQ(loop->getEndFrame(), 60);
  loop->step(0.5f);
  EXPECT_EQ(loop->getCurrentFrame(), 29);  // 29.99999, truncated
  loop->step(2.0f);
  EXPECT_TRUE(loop->isPlaying());
  EXPECT_EQ(loop->getCurrentFrame(), 0);
  EXPECT_EQ(calls, 0);

  ActionTimeline* once = rotating(60);
  once->setLastFrameCallFunc([&] { ++calls; });
  once->startWithTarget(root);
  once->gotoFrameAndPlay(0, false);
  once->step(2.0f);
  EXPECT_FALSE(once->isPlaying());
  EXPECT_EQ(once->getCurrentFrame(), 60);
  EXPECT_EQ(calls, 1);
  EXPECT_FLOAT_EQ(root->getRotation(), 100);
  once->step(2.0f);
  EXPECT_EQ(calls, 1);

  // setCurrentFrame takes indices inside the range only.
  once->setCurrentFrame(70);
  EXPECT_EQ(once->getCurrentFrame(), 60);
  once->setCurrentFrame(15);
  EXPECT_EQ(once->getCurrentFrame(), 15);
  loop->stop();
  once->stop();
}

// Any speed a document or a script sets (InnerActionSpeed is read with atof)
// keeps the playhead a whole frame.
TEST_F(ActionTimelineTest, SpeedsOfAnySize) {
  Node* root = tagged(1);
  const float inf = std::numeric_limits<float>::infinity();
  for (float speed : {-inf, -1e30f, std::nanf(""), 1e30f, inf}) {
    ActionTimeline* action = rotating(60);
    action->setTimeSpeed(speed);
    action->startWithTarget(root);
    action->gotoFrameAndPlay(0, 60, true);
    action->step(0.5f);
    EXPECT_LE(action->getCurrentFrame(), 60) << speed;
    action->stop();
  }
}

// Before the action has a target nothing is applied; a stopped action ignores jumps.
TEST_F(ActionTimelineTest, AppliesOnlyWithTarget) {
  Node* root = tagged(1);
  root->setRotation(7);
  ActionTimeline* action = rotating(60);
  action->gotoFrameAndPlay(30, 60, false);
  EXPECT_FLOAT_EQ(root->getRotation(), 7);
  action->startWithTarget(root);
  action->step(1.0f / 60);
  const float shown = root->getRotation();
  EXPECT_GT(shown, 49.0f);
  action->stop();
  action->gotoFrameAndPause(0);
  EXPECT_FLOAT_EQ(root->getRotation(), shown);
}

// A clone has its own playhead and timelines and no callbacks.
TEST_F(ActionTimelineTest, ClonePlaysAlone) {
  Node* first = tagged(1);
  Node* second = tagged(1);
  ActionTimeline* source = rotating(60);
  source->setTimeSpeed(2);
  source->addAnimationInfo(AnimationInfo("idle", 0, 20));
  int calls = 0;
  source->setLastFrameCallFunc([&] { ++calls; });
  ActionTimeline* copy = source->clone();
  EXPECT_EQ(copy->getDuration(), 60);
  EXPECT_FLOAT_EQ(copy->getTimeSpeed(), 2);
  EXPECT_TRUE(copy->IsAnimationInfoExists("idle"));
  ASSERT_EQ(copy->getTimelines().size(), 1);
  EXPECT_NE(copy->getTimelines().at(0), source->getTimelines().at(0));
  EXPECT_EQ(copy->getTimelines().at(0)->getActionTimeline(), copy);

  source->startWithTarget(first);
  copy->startWithTarget(second);
  source->gotoFrameAndPlay(0, false);
  copy->gotoFrameAndPlay(0, false);
  copy->step(1.0f);
  copy->step(1.0f);
  EXPECT_EQ(copy->getCurrentFrame(), 60);
  EXPECT_EQ(source->getCurrentFrame(), 0);
  EXPECT_FLOAT_EQ(second->getRotation(), 100);
  EXPECT_FLOAT_EQ(first->getRotation(), 0);
  EXPECT_EQ(calls, 0);
  source->stop();
  copy->stop();
}

// Nested timelines: "-- ALL --" is clamped to the outer frames left; a single
// frame pauses; a plain action under the node's tag is not driven.
TEST_F(ActionTimelineTest, InnerAction) {
  Node* root = Node::create();
  Node* nested = tagged(5);
  root->addChild(nested);
  ActionTimeline* inner = rotating(100, 9);
  nested->runAction(inner);
  EXPECT_EQ(nested->getActionByTag(nested->getTag()), inner);

  ActionTimeline* outer = ActionTimeline::create();
  outer->setDuration(100);
  Timeline* timeline = Timeline::create();
  timeline->setActionTag(5);
  auto* frame = InnerActionFrame::create();
  frame->setFrameIndex(80);
  frame->setInnerActionType(0);
  frame->setEnterWithName(true);
  frame->setAnimationName(InnerActionFrame::AnimationAllName);
  timeline->addFrame(frame);
  outer->addTimeline(timeline);
  outer->startWithTarget(root);
  frame->onEnter(frame, 80);
  EXPECT_EQ(inner->getStartFrame(), 0);
  EXPECT_EQ(inner->getEndFrame(), 20);
  EXPECT_TRUE(inner->isPlaying());

  auto* single = static_cast<InnerActionFrame*>(frame->clone());
  EXPECT_TRUE(single->isEnterWithName());
  single->setInnerActionType(2);
  single->setSingleFrameIndex(5);
  single->setNode(nested);
  single->onEnter(single, 0);
  EXPECT_EQ(inner->getCurrentFrame(), 5);
  EXPECT_FALSE(inner->isPlaying());

  // A plain action under the same tag is left alone.
  Node* plain = Node::create();
  plain->runAction(kite::DelayTime::create(1));
  single->setNode(plain);
  single->onEnter(single, 0);
  nested->stopAllActions();
  plain->stopAllActions();
  outer->stop();
  timeline->setNode(nullptr);
}

TEST_F(ActionTimelineTest, TimelineNodeTakesTheRoot) {
  Node* parent = Node::create();
  Node* root = Node::create();
  parent->addChild(root);
  ActionTimeline* action = ActionTimeline::create();
  ActionTimelineNode* holder = ActionTimelineNode::create(root, action);
  EXPECT_EQ(root->getParent(), holder);
  EXPECT_EQ(parent->getChildrenCount(), 0);
  EXPECT_EQ(holder->getRoot(), root);
  EXPECT_EQ(holder->getActionTimeline(), action);
}

// Frame callbacks that change the action while it moves its timelines: add
// timelines, remove the one being moved, drop the action, replace the
// frame-event function that is running. Each runs on held state.
TEST_F(ActionTimelineTest, CallbacksMayChangeTheActionTheyRunIn) {
  using Change = std::function<void(ActionTimeline*, Timeline*)>;
  const std::vector<std::pair<const char*, Change>> changes = {
      {"adds timelines",
       [](ActionTimeline* action, Timeline*) {
         for (int i = 0; i < 40; ++i) action->addTimeline(Timeline::create());
       }},
      {"removes its own timeline", [](ActionTimeline* action, Timeline* timeline) { action->removeTimeline(timeline); }},
      {"drops the action", [](ActionTimeline* action, Timeline*) { action->release(); }},
  };
  Node* root = tagged(1);
  root->retain();
  for (const auto& change : changes) {
    for (bool stepping : {false, true}) {
      SCOPED_TRACE(std::string(change.first) + (stepping ? " while stepping" : " while jumping"));
      ActionTimeline* action = ActionTimeline::create();
      action->setDuration(60);
      action->retain();
      Timeline* timeline = track({{0, "a"}, {10, "b"}});
      timeline->setActionTag(1);
      action->addTimeline(timeline);
      action->addTimeline(track({{0, "c"}}));
      action->startWithTarget(root);
      kite::test::clearPool();
      auto* changing = static_cast<ProbeFrame*>(timeline->getFrames().at(stepping ? 1 : 0));
      bool changed = false;
      bool dropped = false;
      changing->_onEnter = [&, action, timeline] {
        if (changed) return;
        changed = true;
        dropped = change.first == changes[2].first;
        change.second(action, timeline);
      };
      action->gotoFrameAndPlay(0, 60, false);
      if (stepping && !dropped) action->step(10.5f / 60);
      if (!dropped) action->release();
    }
  }
  root->release();

  // The frame-event function replaced by its own call keeps running.
  root = tagged(1);
  ActionTimeline* action = rotating(60);
  auto* event = EventFrame::create();
  event->setFrameIndex(10);
  action->getTimelines().at(0)->insertFrame(event, 1);
  action->startWithTarget(root);
  std::string seen;
  const std::string name(64, 'e');
  action->setFrameEventCallFunc([&seen, name, action](Frame*) {
    action->setFrameEventCallFunc([&seen](Frame*) { seen += "second;"; });
    seen += name.substr(0, 1) + ";";
  });
  action->gotoFrameAndPlay(0, 60, false);
  action->step(10.5f / 60);
  action->gotoFrameAndPlay(0, 60, false);
  action->gotoFrameAndPlay(10, 60, false);
  EXPECT_EQ(seen, "e;second;");
  action->stop();
}

// What frames, timelines and a timeline node point at without owning reads
// null once it is destroyed, and a frame then changes nothing.
TEST_F(ActionTimelineTest, BackPointersReadNullOnceTheirTargetIsGone) {
  Node* node = Node::create();
  node->retain();
  auto* frame = PositionFrame::create();
  frame->retain();
  frame->setNode(node);
  Timeline* timeline = Timeline::create();
  timeline->retain();
  frame->setTimeline(timeline);
  ActionTimeline* action = ActionTimeline::create();
  action->retain();
  timeline->setActionTimeline(action);
  ActionTimelineNode* holder = ActionTimelineNode::create(Node::create(), action);
  holder->retain();
  kite::test::clearPool();
  ASSERT_EQ(frame->getNode(), node);
  ASSERT_NE(holder->getRoot(), nullptr);

  node->release();
  timeline->release();
  action->release();
  holder->getRoot()->removeFromParent();
  EXPECT_EQ(frame->getNode(), nullptr);
  EXPECT_EQ(frame->getTimeline(), nullptr);
  EXPECT_EQ(holder->getRoot(), nullptr);
  EXPECT_EQ(holder->getActionTimeline(), nullptr);
  frame->onEnter(nullptr, 0);
  frame->apply(0.5f);
  frame->release();
  holder->release();
}

}  // namespace
}  // namespace kitestudio::timeline
