// Per-frame callbacks: update functions ordered by priority, member-function
// timers, script timers, and the queue of functions other threads hand to the
// main thread.
#pragma once

#include <atomic>
#include <climits>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Ref.h"
#include "foundation/Vector.h"

namespace kite {

class Scheduler;
class SchedulerScriptHandlerEntry;

// A timer with this repeat count never runs out.
constexpr unsigned int KT_REPEAT_FOREVER = UINT_MAX - 1;

// A per-frame callback of the elapsed time.
using SchedulerFunc = std::function<void(float)>;

class Timer : public Ref {
 public:
  void setupTimerWithInterval(float seconds, unsigned int repeat, float delay);

  virtual void trigger(float dt) = 0;
  virtual void cancel() = 0;

  // Advances by dt and fires as often as the elapsed time allows.
  void update(float dt);

  float getInterval() const { return _interval; }
  void setInterval(float interval) { _interval = interval; }

  // Set by the scheduler when the timer leaves it, so that a timer removed
  // by its own callback stops firing in the frame it was removed.
  void setAborted() { _aborted = true; }
  bool isAborted() const { return _aborted; }

 protected:
  Timer();

  Scheduler* _scheduler = nullptr;
  float _elapsed = -1.0f;
  bool _runForever = false;
  bool _useDelay = false;
  unsigned int _timesExecuted = 0;
  unsigned int _repeat = 0;
  float _delay = 0.0f;
  float _interval = 0.0f;
  bool _aborted = false;
};

class TimerTargetSelector : public Timer {
 public:
  TimerTargetSelector() = default;

  bool initWithSelector(Scheduler* scheduler, SEL_SCHEDULE selector, Ref* target, float seconds,
                        unsigned int repeat, float delay);

  SEL_SCHEDULE getSelector() const { return _selector; }
  Ref* getTarget() const { return _target; }

  void trigger(float dt) override;
  void cancel() override;

 protected:
  Ref* _target = nullptr;  // not retained
  SEL_SCHEDULE _selector = nullptr;
};

class TimerScriptHandler : public Timer {
 public:
  TimerScriptHandler() = default;

  bool initWithScriptHandler(int handler, float seconds);
  int getScriptHandler() const { return _scriptHandler; }

  void trigger(float dt) override;
  void cancel() override {}

 private:
  int _scriptHandler = 0;
};

struct _listEntry;
struct _hashSelectorEntry;
struct _hashUpdateEntry;

class Scheduler : public Ref {
 public:
  static const int PRIORITY_SYSTEM;

  Scheduler();
  ~Scheduler() override;

  float getTimeScale() const { return _timeScale; }
  void setTimeScale(float timeScale) { _timeScale = timeScale; }

  // One scheduler step; the director calls it once per frame.
  void update(float dt);

  void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                bool paused);
  void schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused);

  template <class T>
  void scheduleUpdate(T* target, int priority, bool paused) {
    schedulePerFrame([target](float dt) { target->update(dt); }, target, priority, paused);
  }
  void schedulePerFrame(const SchedulerFunc& callback, void* target, int priority, bool paused);

  unsigned int scheduleScriptFunc(unsigned int handler, float interval, bool paused);

  void unschedule(SEL_SCHEDULE selector, Ref* target);
  void unscheduleUpdate(void* target);
  void unscheduleAllForTarget(void* target);
  void unscheduleAll();
  void unscheduleAllWithMinPriority(int minPriority);
  void unscheduleScriptEntry(unsigned int scheduleScriptEntryID);

  // Timers here carry no key, so no target has one scheduled under a key.
  bool isScheduled(const std::string& key, void* target) const;

  void pauseTarget(void* target);
  void resumeTarget(void* target);

  // Callable from any thread: the function runs on the main thread at the end
  // of the next update.
  void performFunctionInKiteThread(const std::function<void()>& function);
  // Runs the functions posted so far; update ends with it, and the director
  // calls it alone while paused or stopped.
  void runFunctionsToPerform();

 private:
  void setTargetPaused(void* target, bool paused);
  void removeHashElement(_hashSelectorEntry* element);
  void removeUpdateFromHash(_listEntry* entry);
  void priorityIn(_listEntry** list, const SchedulerFunc& callback, void* target, int priority,
                  bool paused);
  void appendIn(_listEntry** list, const SchedulerFunc& callback, void* target, bool paused);
  void addUpdateIndex(_listEntry** list, _listEntry* entry, void* target);

  float _timeScale = 1.0f;

  _listEntry* _updatesNegList = nullptr;
  _listEntry* _updates0List = nullptr;
  _listEntry* _updatesPosList = nullptr;
  _hashUpdateEntry* _hashForUpdates = nullptr;

  _hashSelectorEntry* _hashForTimers = nullptr;
  _hashSelectorEntry* _currentTarget = nullptr;
  bool _currentTargetSalvaged = false;
  bool _updateHashLocked = false;

  Vector<SchedulerScriptHandlerEntry*> _scriptHandlerEntries;

  std::vector<std::function<void()>> _functionsToPerform;
  std::vector<std::function<void()>> _functionsRunning;  // reused so a busy frame keeps its storage
  std::mutex _performMutex;
  std::atomic<bool> _hasFunctionsToPerform{false};  // lets an idle frame skip the lock
};

}  // namespace kite
