#include <gtest/gtest.h>

#include <thread>

#include "foundation/AutoreleasePool.h"
#include "foundation/Scheduler.h"
#include "support/LogCapture.h"
#include "support/RecordingScriptEngine.h"

using namespace kite;
using kite::test::RecordingScriptEngine;
using kite::test::ScopedScriptEngine;

namespace {

// A target whose timers record each firing as (name, frame, dt).
struct Firing {
  std::string name;
  int frame;
  float dt;
};

class Target : public Ref {
 public:
  Target(std::vector<Firing>* log, int* frame, std::string name) : _log(log), _frame(frame), _name(std::move(name)) {}

  void tick(float dt) { record("tick", dt); if (onTick) onTick(); }
  void tock(float dt) { record("tock", dt); if (onTock) onTock(); }
  void update(float dt) { record("update", dt); }

  std::function<void()> onTick;
  std::function<void()> onTock;

 private:
  void record(const char* what, float dt) { _log->push_back({_name + "." + what, *_frame, dt}); }
  std::vector<Firing>* _log;
  int* _frame;
  std::string _name;
};

class SchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override { scheduler = new Scheduler(); }
  void TearDown() override {
    scheduler->release();
    for (auto* t : targets) t->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
  }

  Target* target(const std::string& name) {
    targets.push_back(new Target(&firings, &frame, name));
    return targets.back();
  }
  void step(float dt, int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      ++frame;
      scheduler->update(dt);
    }
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (auto& f : firings) out.push_back(f.name);
    return out;
  }
  std::vector<int> framesOf(const std::string& name) const {
    std::vector<int> out;
    for (auto& f : firings)
      if (f.name == name) out.push_back(f.frame);
    return out;
  }
  // Per-frame update that records its name in `order`.
  void scheduleNamed(void* key, const std::string& name, int priority, bool paused = false) {
    scheduler->schedulePerFrame([this, name](float) { order.push_back(name); }, key, priority, paused);
  }

  Scheduler* scheduler = nullptr;
  std::vector<Target*> targets;
  std::vector<Firing> firings;
  std::vector<std::string> order;
  int frame = 0;
  int keys[16] = {};
};

const auto TICK = KT_SCHEDULE_SELECTOR(Target::tick);
const auto TOCK = KT_SCHEDULE_SELECTOR(Target::tock);

}  // namespace

// Negative, zero and positive priorities run in that order; equal priorities in scheduling order.
TEST_F(SchedulerTest, UpdatesRunByPriority) {
  scheduleNamed(&keys[0], "p5", 5);
  scheduleNamed(&keys[1], "n3a", -3);
  scheduleNamed(&keys[2], "z1", 0);
  scheduleNamed(&keys[3], "sys", Scheduler::PRIORITY_SYSTEM);
  scheduleNamed(&keys[4], "z2", 0);
  scheduleNamed(&keys[5], "n3b", -3);
  scheduleNamed(&keys[6], "p2", 2);
  scheduleNamed(&keys[7], "p5b", 5);
  step(0.1f);
  EXPECT_EQ(order, (std::vector<std::string>{"sys", "n3a", "n3b", "z1", "z2", "p2", "p5", "p5b"}));
}

// Re-scheduling at the same priority keeps the place; at another priority it moves to the end of that group.
TEST_F(SchedulerTest, RescheduleKeepsOrMovesPlace) {
  scheduleNamed(&keys[0], "a", 1);
  scheduleNamed(&keys[1], "b", 1);
  scheduleNamed(&keys[2], "c", 2);
  scheduleNamed(&keys[0], "a-again", 1);
  step(0);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
  order.clear();
  scheduleNamed(&keys[0], "a2", 2);
  step(0);
  EXPECT_EQ(order, (std::vector<std::string>{"b", "c", "a2"}));
}

// An update that unschedules itself and a later one is not called again; both are gone afterwards.
TEST_F(SchedulerTest, UnscheduleUpdateInsideUpdate) {
  int calls = 0;
  scheduler->schedulePerFrame([&](float) {
    ++calls;
    scheduler->unscheduleUpdate(&keys[0]);
    scheduler->unscheduleUpdate(&keys[1]);
  }, &keys[0], 0, false);
  scheduleNamed(&keys[1], "later", 0);
  step(0);
  step(0);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(order.empty());
}

// An update unscheduled and scheduled again in the same frame stays; unscheduleAll from inside an update is safe.
TEST_F(SchedulerTest, ChangesToUpdatesDuringUpdate) {
  scheduler->schedulePerFrame([&](float) {
    scheduler->unscheduleUpdate(&keys[1]);
    scheduleNamed(&keys[1], "b", 0);
  }, &keys[0], 0, false);
  scheduleNamed(&keys[1], "b", 0);
  step(0);
  step(0);
  EXPECT_EQ(order, (std::vector<std::string>{"b", "b"}));

  Target* t = target("t");
  scheduler->schedule(TICK, t, 0, false);
  scheduler->schedulePerFrame([&](float) { scheduler->unscheduleAll(); }, &keys[2], -1, false);
  order.clear();
  step(0);
  step(0);
  EXPECT_TRUE(order.empty());
  EXPECT_TRUE(firings.empty());
}

// Timer schedules: firing frames and dt for interval, repeat and delay (the first frame only starts the clock).
TEST_F(SchedulerTest, TimerRepeatDelayAndCatchUp) {
  struct Case {
    float interval;
    unsigned int repeat;
    float delay;
    float dt;
    int frames;
    std::vector<int> firedFrames;
    std::vector<float> firedDt;
  } cases[] = {
      {1.0f, 2, 0.0f, 0.5f, 10, {3, 5, 7}, {1, 1, 1}},
      {1.0f, KT_REPEAT_FOREVER, 2.0f, 1.0f, 5, {3, 4, 5}, {2, 1, 1}},
      {0.0f, KT_REPEAT_FOREVER, 0.0f, 0.25f, 3, {2, 3}, {0.25f, 0.25f}},
      {0.25f, 0, 0.0f, 1.0f, 3, {2}, {0.25f}},
  };
  for (const Case& c : cases) {
    firings.clear();
    frame = 0;
    Target* t = target("t");
    scheduler->schedule(TICK, t, c.interval, c.repeat, c.delay, false);
    step(c.dt, c.frames);
    std::vector<int> frames;
    std::vector<float> dts;
    for (auto& f : firings) {
      frames.push_back(f.frame);
      dts.push_back(f.dt);
    }
    EXPECT_EQ(frames, c.firedFrames) << "interval " << c.interval << " repeat " << c.repeat;
    EXPECT_EQ(dts, c.firedDt) << "interval " << c.interval << " repeat " << c.repeat;
    scheduler->unscheduleAllForTarget(t);
  }
}

// A timer that fell behind fires once per owed interval in one frame and keeps the remainder.
TEST_F(SchedulerTest, TimerCatchesUp) {
  Target* t = target("t");
  scheduler->schedule(TICK, t, 0.1f, false);
  step(0);
  step(0.35f);
  ASSERT_EQ(firings.size(), 3u);
  for (auto& f : firings) EXPECT_FLOAT_EQ(f.dt, 0.1f);
  step(0.04f);
  EXPECT_EQ(firings.size(), 3u);
  step(0.02f);
  EXPECT_EQ(firings.size(), 4u);
}

// A second schedule of the same selector only changes the interval; its paused argument is ignored.
TEST_F(SchedulerTest, RescheduleSameSelectorChangesInterval) {
  Target* t = target("t");
  scheduler->schedule(TICK, t, 1.0f, false);
  step(0);
  step(0.5f);
  scheduler->schedule(TICK, t, 0.5f, true);
  scheduler->schedule(TOCK, t, 10.0f, true);
  step(0);
  EXPECT_EQ(names(), (std::vector<std::string>{"t.tick"}));
}

// A timer that unschedules itself survives its own update, fires no more, and the next timer is not skipped.
TEST_F(SchedulerTest, TimerUnschedulesItself) {
  Target* t = target("t");
  t->onTick = [&] { scheduler->unschedule(TICK, t); };
  scheduler->schedule(TICK, t, 0.1f, false);
  scheduler->schedule(TOCK, t, 0.1f, false);
  step(0);
  step(0.35f);
  step(0.3f);
  EXPECT_EQ(names(), (std::vector<std::string>{"t.tick", "t.tock", "t.tock", "t.tock", "t.tock", "t.tock", "t.tock"}));
}

// Removing every timer of the target, or all targets, from inside a timer callback is safe.
TEST_F(SchedulerTest, UnscheduleAllInsideTimer) {
  Target* a = target("a");
  Target* b = target("b");
  a->onTick = [&] { scheduler->unscheduleAllForTarget(a); scheduler->unscheduleAllForTarget(b); };
  scheduler->schedule(TICK, a, 0, false);
  scheduler->schedule(TOCK, a, 0, false);
  scheduler->schedule(TICK, b, 0, false);
  step(0);
  step(0.1f);
  step(0.1f);
  EXPECT_EQ(names(), (std::vector<std::string>{"a.tick"}));

  firings.clear();
  Target* c = target("c");
  c->onTick = [&] { scheduler->unscheduleAll(); scheduler->schedule(TOCK, c, 0, false); };
  scheduler->schedule(TICK, c, 0, false);
  scheduler->schedule(TICK, a, 0, false);
  step(0);
  step(0.1f, 3);
  EXPECT_EQ(names(), (std::vector<std::string>{"c.tick", "c.tock"}));
}

// A timer scheduled from a callback for a new target starts in the same phase; for a passed target, next frame.
TEST_F(SchedulerTest, TimerScheduledFromCallback) {
  Target* a = target("a");
  Target* b = target("b");
  Target* fresh = target("fresh");
  b->onTick = [&] {
    if (frame == 2) {
      scheduler->schedule(TICK, fresh, 0, false);
      scheduler->schedule(TOCK, a, 0, false);
    }
  };
  scheduler->schedule(TICK, a, 0, false);
  scheduler->schedule(TICK, b, 0, false);
  step(0.1f, 4);
  EXPECT_EQ(framesOf("fresh.tick"), (std::vector<int>{3, 4}));
  EXPECT_EQ(framesOf("a.tock"), (std::vector<int>{4}));
}

// Paused targets get neither updates nor timers until resumed; a new target takes the paused argument.
TEST_F(SchedulerTest, PauseAndResumeTarget) {
  Target* t = target("t");
  scheduler->schedule(TICK, t, 0, true);
  scheduler->scheduleUpdate(t, 0, false);
  step(0.1f, 2);
  EXPECT_EQ(names(), (std::vector<std::string>{"t.update", "t.update"}));
  firings.clear();
  scheduler->pauseTarget(t);
  step(0.1f);
  EXPECT_TRUE(firings.empty());
  scheduler->resumeTarget(t);
  step(0.1f, 2);
  EXPECT_EQ(names(), (std::vector<std::string>{"t.update", "t.update", "t.tick"}));
}

// A minimum priority of 0 keeps negative updates and removes all timers, other updates and script entries.
TEST_F(SchedulerTest, UnscheduleAllWithMinPriority) {
  ScopedScriptEngine engine(new RecordingScriptEngine());
  Target* t = target("t");
  scheduleNamed(&keys[0], "neg", -1);
  scheduleNamed(&keys[1], "zero", 0);
  scheduleNamed(&keys[2], "pos", 3);
  scheduler->schedule(TICK, t, 0, false);
  scheduler->scheduleScriptFunc(5, 0, false);
  scheduler->unscheduleAllWithMinPriority(0);
  step(0.1f, 3);
  EXPECT_EQ(order, (std::vector<std::string>{"neg", "neg", "neg"}));
  EXPECT_TRUE(firings.empty());
  EXPECT_TRUE(engine->events.empty());
}

// A script timer fires at most once per frame and carries the rest of its time over.
TEST_F(SchedulerTest, ScriptTimerFiresOncePerFrame) {
  ScopedScriptEngine engine(new RecordingScriptEngine());
  scheduler->scheduleScriptFunc(7, 0.1f, false);
  std::vector<size_t> perFrame;
  for (float dt : {0.0f, 0.35f, 0.0f, 0.0f, 0.0f}) {
    size_t before = engine->events.size();
    scheduler->update(dt);
    perFrame.push_back(engine->events.size() - before);
  }
  EXPECT_EQ(perFrame, (std::vector<size_t>{0, 1, 1, 1, 0}));
  ASSERT_FALSE(engine->events.empty());
  EXPECT_EQ(engine->events[0].type, kScheduleEvent);
  EXPECT_EQ(engine->events[0].handler, 7);
  EXPECT_FLOAT_EQ(engine->events[0].elapse, 0.1f);
  EXPECT_EQ(engine->events[0].object, nullptr);
}

// An unscheduled script entry stops at the next update and releases its handler; unknown ids do nothing.
TEST_F(SchedulerTest, UnscheduleScriptEntry) {
  ScopedScriptEngine engine(new RecordingScriptEngine());
  unsigned int first = scheduler->scheduleScriptFunc(11, 0, false);
  unsigned int second = scheduler->scheduleScriptFunc(12, 0, false);
  EXPECT_EQ(second, first + 1);
  scheduler->unscheduleScriptEntry(first);
  scheduler->unscheduleScriptEntry(first + 1000);
  PoolManager::getInstance()->getCurrentPool()->clear();
  step(0, 3);
  EXPECT_EQ(engine->removedHandlers, (std::vector<int>{11}));
  ASSERT_EQ(engine->events.size(), 2u);
  EXPECT_EQ(engine->events[0].handler, 12);
}

// A script handler that clears all entries while they run is safe.
TEST_F(SchedulerTest, ScriptHandlerClearsEntries) {
  ScopedScriptEngine engine(new RecordingScriptEngine());
  scheduler->scheduleScriptFunc(1, 0, false);
  scheduler->scheduleScriptFunc(2, 0, false);
  scheduler->scheduleScriptFunc(3, 0, false);
  PoolManager::getInstance()->getCurrentPool()->clear();
  engine->onEvent = [&](const RecordingScriptEngine::Sent&) { scheduler->unscheduleAll(); };
  step(0, 3);
  ASSERT_EQ(engine->events.size(), 1u);
  EXPECT_EQ(engine->events[0].handler, 3);
}

// A time scale of 0.5 halves the dt of updates, timers and script timers.
TEST_F(SchedulerTest, TimeScale) {
  ScopedScriptEngine engine(new RecordingScriptEngine());
  Target* t = target("t");
  scheduler->scheduleUpdate(t, 0, false);
  scheduler->schedule(TICK, t, 0, false);
  scheduler->scheduleScriptFunc(4, 0, false);
  scheduler->setTimeScale(0.5f);
  step(0.2f, 2);
  for (auto& f : firings) EXPECT_FLOAT_EQ(f.dt, 0.1f) << f.name;
  EXPECT_EQ(firings.size(), 3u);
  ASSERT_EQ(engine->events.size(), 1u);
  EXPECT_FLOAT_EQ(engine->events[0].elapse, 0.1f);
}

// Functions posted from two threads all run at the end of the next update, in posting order per thread.
TEST_F(SchedulerTest, FunctionsFromOtherThreads) {
  std::vector<int> ran;
  auto poster = [&](int base) {
    for (int i = 0; i < 200; ++i) scheduler->performFunctionInKiteThread([&ran, base, i] { ran.push_back(base + i); });
  };
  std::thread a(poster, 0), b(poster, 1000);
  a.join();
  b.join();
  scheduleNamed(&keys[0], "update", 0);
  scheduler->performFunctionInKiteThread([&] { order.push_back("posted"); });
  step(0);
  EXPECT_EQ(order, (std::vector<std::string>{"update", "posted"}));
  ASSERT_EQ(ran.size(), 400u);
  int lastA = -1, lastB = 999;
  for (int v : ran) {
    int& last = v < 1000 ? lastA : lastB;
    EXPECT_EQ(v, last + 1);
    last = v;
  }
}

// A posted function that posts again runs that one in the next update; an empty function is refused.
TEST_F(SchedulerTest, PostedFunctionPostsAgain) {
  kite::test::LogCapture logs;
  int inner = 0;
  scheduler->performFunctionInKiteThread([&] { scheduler->performFunctionInKiteThread([&] { ++inner; }); });
  scheduler->performFunctionInKiteThread(std::function<void()>());
  EXPECT_TRUE(logs.contains("refused an empty function"));
  step(0);
  EXPECT_EQ(inner, 0);
  step(0);
  EXPECT_EQ(inner, 1);
}

// isScheduled knows no keys; null targets and selectors are ignored.
TEST_F(SchedulerTest, NullsAndKeys) {
  Target* t = target("t");
  scheduler->schedule(TICK, t, 0, false);
  EXPECT_FALSE(scheduler->isScheduled("tick", t));
  scheduler->unschedule(nullptr, t);
  scheduler->unschedule(TICK, nullptr);
  scheduler->unscheduleUpdate(nullptr);
  scheduler->unscheduleAllForTarget(nullptr);
  scheduler->pauseTarget(nullptr);
  step(0, 2);
  EXPECT_EQ(firings.size(), 1u);
}
