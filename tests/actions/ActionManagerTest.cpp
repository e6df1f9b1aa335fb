#include <cfloat>

#include "ActionFixture.h"
#include "Probe.h"
#include "actions/ActionInstant.h"
#include "actions/ActionTransform.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/Scheduler.h"
#include "support/LogCapture.h"

using namespace kite;
using namespace kite::test;

using ManagerTest = ActionTest;

// Stepping clamps progress, skips the first delta and handles zero and negative durations.
TEST_F(ManagerTest, IntervalStepping) {
  struct Case {
    float duration;
    std::vector<float> dts;
    std::vector<float> want;
    bool doneAfter;
  } cases[] = {
      {0.0f, {5.0f, 0.016f}, {0.0f, 1.0f}, true},
      {-1.0f, {0.1f}, {0.0f}, true},
      {1.0f, {0.5f, 0.25f, 100.0f}, {0.0f, 0.25f, 1.0f}, true},
      {1.0f, {0.0f, -3.0f}, {0.0f, 0.0f}, false},
  };
  for (const Case& c : cases) {
    std::vector<float> log;
    Probe* p = Probe::create(c.duration, &log);
    if (c.duration == 0.0f) {
      EXPECT_EQ(p->getDuration(), FLT_EPSILON);
    }
    p->startWithTarget(node());
    for (float dt : c.dts) p->step(dt);
    EXPECT_EQ(log, c.want) << c.duration;
    EXPECT_EQ(p->isDone(), c.doneAfter) << c.duration;
  }
  // Starting again restarts from progress 0.
  std::vector<float> log;
  Probe* p = Probe::create(1.0f, &log);
  p->startWithTarget(node());
  p->step(0);
  p->step(0.5f);
  p->startWithTarget(node());
  p->step(0.5f);
  EXPECT_EQ(log.back(), 0.0f);
}

// An action a script started by hand on another node steps on the node the
// manager holds, not on the other one, which may be gone.
TEST_F(ManagerTest, StartedByHandOnAnotherNode) {
  Node* held = node();
  held->setOpacity(10);
  auto* other = Node::create();
  other->retain();
  FadeTo* fade = FadeTo::create(1, 200);
  run(fade, held);
  mgr()->update(0.0f);
  fade->startWithTarget(other);
  other->release();
  PoolManager::getInstance()->getCurrentPool()->clear();  // the other node goes
  mgr()->update(1.0f);  // the restart's first step
  mgr()->update(1.0f);
  EXPECT_EQ(held->getOpacity(), 200);
}

// A finished action is stopped once and released; the record and node reference go with it.
TEST_F(ManagerTest, FinishedActionStoppedAndReleased) {
  Node* n = node();
  Probe* p = Probe::create(0.5f);
  unsigned actionRefs = p->getReferenceCount();
  run(p, n);
  EXPECT_EQ(mgr()->getNumberOfRunningActionsInTarget(n), 1);
  unsigned refs = n->getReferenceCount();
  mgr()->update(0.0f);
  mgr()->update(0.5f);
  EXPECT_EQ(p->stops, 1);
  EXPECT_EQ(mgr()->getNumberOfRunningActionsInTarget(n), 0);
  EXPECT_EQ(n->getReferenceCount(), refs - 1);
  EXPECT_EQ(p->getReferenceCount(), actionRefs);
}

// Null actions and targets are refused with a log line and never stepped.
TEST_F(ManagerTest, RefusesNull) {
  LogCapture logs;
  mgr()->addAction(nullptr, node(), false);
  mgr()->addAction(Probe::create(1), nullptr, false);
  EXPECT_EQ(logs.lines().size(), 2u);
  mgr()->update(0.1f);
  mgr()->removeAction(nullptr);
  mgr()->removeAllActionsFromTarget(nullptr);
  EXPECT_EQ(mgr()->getActionByTag(1, nullptr), nullptr);
}

// Paused targets keep their progress; pauseAll returns only targets that were running.
TEST_F(ManagerTest, PauseResume) {
  Node* a = node();
  Node* b = node();
  std::vector<float> la, lb;
  mgr()->addAction(Probe::create(1, &la), a, false);
  mgr()->addAction(Probe::create(1, &lb), b, true);
  mgr()->update(0.25f);
  EXPECT_EQ(la.size(), 1u);
  EXPECT_TRUE(lb.empty());
  Vector<Node*> paused = mgr()->pauseAllRunningActions();
  ASSERT_EQ(paused.size(), 1);
  EXPECT_EQ(paused.at(0), a);
  mgr()->update(0.25f);
  EXPECT_EQ(la.size(), 1u);
  mgr()->resumeTargets(paused);
  mgr()->update(0.25f);
  EXPECT_EQ(la.back(), 0.25f);
  EXPECT_TRUE(lb.empty());
}

// Tags and flags select actions; the original target must match for removal.
TEST_F(ManagerTest, TagsAndFlags) {
  Node* n = node();
  Probe* a = Probe::create(1);
  Probe* b = Probe::create(1);
  Probe* c = Probe::create(1);
  a->setTag(7);
  b->setTag(7);
  c->setTag(8);
  a->setFlags(1);
  c->setFlags(3);
  run(a, n);
  run(b, n);
  run(c, n);
  EXPECT_EQ(mgr()->getActionByTag(7, n), a);
  mgr()->removeActionsByFlags(0, n);
  EXPECT_EQ(mgr()->getNumberOfRunningActionsInTarget(n), 3);
  mgr()->removeActionByTag(7, n);
  EXPECT_EQ(mgr()->getActionByTag(7, n), b);
  mgr()->removeActionsByFlags(2, n);
  EXPECT_EQ(mgr()->getNumberOfRunningActionsInTarget(n), 1);
  // Listed under n but started elsewhere: found by tag, not removed by tag.
  b->startWithTarget(node());
  EXPECT_EQ(mgr()->getActionByTag(7, n), b);
  mgr()->removeAllActionsByTag(7, n);
  EXPECT_EQ(mgr()->getNumberOfRunningActionsInTarget(n), 1);
}

// Removing an earlier action during a step still steps the next one in the same frame.
TEST_F(ManagerTest, RemoveEarlierDuringStep) {
  Node* n = node();
  std::vector<float> l3;
  Probe* first = Probe::create(5);
  Probe* second = Probe::create(5);
  Probe* third = Probe::create(5, &l3);
  second->onUpdate = [&](float) { mgr()->removeAction(first); };
  run(first, n);
  run(second, n);
  run(third, n);
  mgr()->update(0.1f);
  EXPECT_EQ(l3.size(), 1u);
  EXPECT_EQ(mgr()->getNumberOfRunningActionsInTarget(n), 2);
}

// stopAllActions from inside a step: later actions are skipped, the action survives its step.
TEST_F(ManagerTest, StopAllDuringStep) {
  Node* n = node();
  std::vector<float> l2;
  Probe* first = Probe::create(5);
  unsigned actionRefs = first->getReferenceCount();
  first->onUpdate = [&](float) {
    n->stopAllActions();
    EXPECT_EQ(first->getReferenceCount(), actionRefs + 1);  // kept for its own step
  };
  run(first, n);
  run(Probe::create(5, &l2), n);
  unsigned refs = n->getReferenceCount();
  mgr()->update(0.1f);
  EXPECT_TRUE(l2.empty());
  EXPECT_EQ(mgr()->getNumberOfRunningActionsInTarget(n), 0);
  EXPECT_EQ(n->getReferenceCount(), refs - 1);
  EXPECT_EQ(first->getReferenceCount(), actionRefs);
  EXPECT_EQ(first->stops, 0);
}

// A sequence whose last part removes its node with cleanup completes its step safely.
TEST_F(ManagerTest, RemoveSelfInSequence) {
  Node* parent = node();
  Node* child = Node::create();
  parent->addChild(child);
  run(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(true), nullptr), child);
  mgr()->update(0.0f);
  mgr()->update(0.2f);
  EXPECT_EQ(parent->getChildrenCount(), 0);
  EXPECT_EQ(mgr()->getNumberOfRunningActionsInTarget(child), 0);
}

// An instant action added during the update to a new target is applied in the same pass.
TEST_F(ManagerTest, AddDuringUpdate) {
  Node* n = node();
  Node* other = node();
  other->setVisible(false);
  Probe* p = Probe::create(5);
  bool added = false;
  p->onUpdate = [&](float) {
    if (!added) run(Show::create(), other);
    added = true;
  };
  run(p, n);
  mgr()->update(0.1f);
  EXPECT_TRUE(other->isVisible());
  EXPECT_EQ(mgr()->getNumberOfRunningActionsInTarget(other), 0);
}

// The director's scheduler steps the action manager with its scaled delta time.
TEST_F(ManagerTest, SteppedByScheduler) {
  Node* n = node();
  run(MoveBy::create(1, Vec2(100, 0)), n);
  Scheduler* scheduler = director()->getScheduler();
  scheduler->setTimeScale(2.0f);
  scheduler->update(0.0f);
  scheduler->update(0.25f);
  scheduler->setTimeScale(1.0f);
  EXPECT_FLOAT_EQ(n->getPositionX(), 50.0f);
}

// Node::runAction goes through the manager: paused while the node is not
// running, resumed by onEnter; the stop and query calls reach the same actions.
TEST_F(ManagerTest, NodeRunsActions) {
  Node* n = node();
  n->setActionManager(mgr());
  kite::test::LogCapture log;
  EXPECT_EQ(n->runAction(nullptr), nullptr);
  EXPECT_TRUE(log.contains("null action"));

  Action* move = n->runAction(MoveBy::create(1.0f, Vec2(10, 0)));
  move->setTag(3);
  EXPECT_EQ(n->getNumberOfRunningActions(), 1);
  EXPECT_EQ(n->getActionByTag(3), move);
  mgr()->update(0.0f);
  mgr()->update(0.5f);
  EXPECT_FLOAT_EQ(n->getPositionX(), 0.0f);  // not running: paused
  n->onEnter();
  mgr()->update(0.0f);  // the first step of an action skips its delta
  mgr()->update(0.5f);
  EXPECT_FLOAT_EQ(n->getPositionX(), 5.0f);
  n->stopActionsByFlags(0);  // zero flags stop nothing
  EXPECT_EQ(n->getNumberOfRunningActions(), 1);
  n->stopActionByTag(3);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0);
  n->onExit();
}

// A step that calls the same manager's update again is refused, logged: the
// nested pass could free the record the outer one is on.
TEST_F(ManagerTest, NestedUpdateIsRefused) {
  Node* n = node();
  int calls = 0;
  run(CallFunc::create([&] {
        ++calls;
        mgr()->update(0.1f);
      }),
      n);
  run(MoveBy::create(1, Vec2(10, 0)), n);
  test::LogCapture logs;
  mgr()->update(0);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(logs.contains("refused"));
  EXPECT_EQ(mgr()->getNumberOfRunningActionsInTarget(n), 1);
}
