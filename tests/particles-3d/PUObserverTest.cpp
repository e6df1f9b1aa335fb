#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "particles-3d/PUEventHandler.h"
#include "particles-3d/PUObserver.h"
#include "particles-3d/PUParticle3D.h"
#include "support/ClearPool.h"

namespace kite {
namespace {

// Holds whenever asked; counts the particles it was asked about.
class CountingObserver : public PUObserver {
 public:
  static CountingObserver* create() {
    auto* observer = new CountingObserver();
    observer->autorelease();
    return observer;
  }
  bool observe(PUParticle3D*, float) override {
    ++asked;
    return true;
  }
  int asked = 0;
};

// Counts its runs; may switch its observer off while it runs.
class CountingHandler : public PUEventHandler {
 public:
  static CountingHandler* create(bool disablesObserver = false) {
    auto* handler = new CountingHandler();
    handler->disablesObserver = disablesObserver;
    handler->autorelease();
    return handler;
  }
  void handle(PUParticleSystem3D*, PUParticle3D*, float) override {
    ++runs;
    if (disablesObserver) _parentObserver->setEnabled(false);
  }
  bool disablesObserver = false;
  int runs = 0;
};

class PUObserverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    observer = CountingObserver::create();
    observer->retain();
  }
  void TearDown() override {
    observer->release();
    test::clearPool();
  }
  // One frame over the given records; true when the observer was asked about any.
  void frame(float delta, std::vector<PUParticle3D*> records) {
    observer->preUpdateObserver(delta);
    bool first = true;
    for (PUParticle3D* record : records) {
      observer->updateObserver(record, delta, first);
      first = false;
    }
    observer->postUpdateObserver(delta);
  }
  CountingObserver* observer = nullptr;
  PUParticle3D particle;
};

// An interval of 0.05 s with frames of 0.02 s lets frames 1 and 3 observe, not 2; a start keeps the remainder.
TEST_F(PUObserverTest, IntervalPassesFrames) {
  observer->setObserverInterval(0.05f);
  const bool expected[] = {true, false, true};
  for (bool observes : expected) {
    const int before = observer->asked;
    frame(0.02f, {&particle});
    EXPECT_EQ(observer->isObserveNow(), observes);
    EXPECT_EQ(observer->asked - before, observes ? 1 : 0);
  }
  observer->notifyStart();
  // 0.04 left after frame 3: a reset remainder would observe now.
  frame(0.02f, {&particle});
  EXPECT_FALSE(observer->isObserveNow());
}

// The rules that keep a particle from being observed, as a table.
TEST_F(PUObserverTest, WhatIsObserved) {
  struct Case {
    const char* what;
    bool untilEvent;
    bool restrictToEmitters;
    PUParticle3D::ParticleType recordType;
    int frames;
    int expectedAsked;
    int expectedRuns;
  };
  const Case cases[] = {
      {"every frame", false, false, PUParticle3D::VISUAL, 3, 3, 3},
      {"until the first event", true, false, PUParticle3D::VISUAL, 3, 1, 1},
      {"emitter records only, given an emitter", false, true, PUParticle3D::EMITTER, 2, 2, 2},
      {"emitter records only, given a visual", false, true, PUParticle3D::VISUAL, 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* o = CountingObserver::create();
    auto* handler = CountingHandler::create();
    o->addEventHandler(handler);
    o->setObserveUntilEvent(c.untilEvent);
    if (c.restrictToEmitters) o->setParticleTypeToObserve(PUParticle3D::EMITTER);
    PUParticle3D record;
    record.particleType = c.recordType;
    for (int i = 0; i < c.frames; ++i) {
      o->preUpdateObserver(0.1f);
      o->updateObserver(&record, 0.1f, true);
    }
    EXPECT_EQ(o->asked, c.expectedAsked);
    EXPECT_EQ(handler->runs, c.expectedRuns);
    EXPECT_EQ(o->isEventHandlersExecuted(), c.expectedRuns > 0);
  }
}

// Without handlers the condition is still tested, but no run is recorded.
TEST_F(PUObserverTest, NoHandlersNoRun) {
  frame(0.1f, {&particle, &particle});
  EXPECT_EQ(observer->asked, 2);
  EXPECT_FALSE(observer->isEventHandlersExecuted());
}

// A handler that switches its observer off is undone by the next start, which goes back to the first
// state set (here the script's "enabled true"); the handlers take the observer's scale.
TEST_F(PUObserverTest, StartRestoresEnabledAndHandlersFollowScale) {
  auto* handler = CountingHandler::create(true);
  observer->setEnabled(true);
  observer->notifyRescaled(Vec3(2, 3, 4));
  observer->addEventHandler(handler);
  EXPECT_EQ(handler->getParentObserver(), observer);
  EXPECT_EQ(handler->getEventHandlerScale(), Vec3(2, 3, 4));
  observer->notifyRescaled(Vec3(1, 2, 1));
  EXPECT_EQ(handler->getEventHandlerScale(), Vec3(1, 2, 1));

  frame(0.1f, {&particle, &particle});
  EXPECT_EQ(handler->runs, 1);
  EXPECT_FALSE(observer->isEnabled());
  frame(0.1f, {&particle});
  EXPECT_EQ(handler->runs, 1);
  observer->notifyStart();
  EXPECT_TRUE(observer->isEnabled());
  EXPECT_FALSE(observer->isEventHandlersExecuted());
  frame(0.1f, {&particle});
  EXPECT_EQ(handler->runs, 2);
}

}  // namespace
}  // namespace kite
