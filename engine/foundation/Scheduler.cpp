/*
 * Runs each frame's scheduled work in a fixed order: per-frame update callbacks, then
 * member-function timers, then script timers, then functions posted from other threads. Update
 * callbacks sit in three doubly linked lists (negative, zero and positive priority), and a hash
 * keyed by target finds each target's one entry. Timers are grouped per target in a second hash
 * that keeps insertion order. While update walks these structures, removals are deferred. Update
 * entries are only marked and are swept after the timers. A timer or target element that is
 * running when it is removed is retained or flagged, then released once the loop has left it.
 */
#include "foundation/KeepAlive.h"
#include "foundation/Scheduler.h"

#include <uthash.h>
#include <utlist.h>

#include "foundation/Log.h"
#include "foundation/ScriptSupport.h"

namespace kite {

// One per-frame update, linked into the list of its priority class.
struct _listEntry {
  _listEntry* prev;
  _listEntry* next;
  SchedulerFunc callback;
  void* target;
  // Ascending within the negative and positive lists; entries of the zero list keep the
  // value-initialized 0.
  int priority;
  bool paused;
  // Set instead of unlinking while the update hash is locked; the entry is skipped, then swept at
  // the end of the timer phase.
  bool markedForDeletion;
};

// Finds a target's update entry and the list holding it.
struct _hashUpdateEntry {
  // Address of the head pointer of the list holding entry, so DL_DELETE can unlink it without
  // knowing its priority class.
  _listEntry** list;
  _listEntry* entry;
  void* target;
  UT_hash_handle hh;
};

// The timers of one target; the table keeps insertion order.
struct _hashSelectorEntry {
  // Owns the timers: erasing or clearing the vector gives up the element's reference to them.
  Vector<Timer*> timers;
  void* target;
  // Index of the timer being run; unschedule decrements it when it erases at or before it, so the
  // loop's increment lands on the next timer.
  int timerIndex;
  Timer* currentTimer;
  // True once an unschedule has retained currentTimer; the update loop then releases that extra
  // reference.
  bool currentTimerSalvaged;
  bool paused;
  UT_hash_handle hh;
};

// ---------------------------------------------------------------- Timer

Timer::Timer() = default;

void Timer::setupTimerWithInterval(float seconds, unsigned int repeat, float delay) {
  // -1 marks a timer that has not started: its first update only starts the clock.
  _elapsed = -1.0f;
  _interval = seconds;
  _delay = delay;
  _useDelay = delay > 0.0f;
  _repeat = repeat;
  _runForever = repeat == KT_REPEAT_FOREVER;
}

void Timer::update(float dt) {
  if (_elapsed == -1.0f) {
    // The first frame only starts the clock.
    _elapsed = 0.0f;
    _timesExecuted = 0;
    return;
  }

  _elapsed += dt;

  if (_useDelay) {
    if (_elapsed < _delay) return;
    // The delayed firing passes the delay as dt and counts toward the repeat count.
    trigger(_delay);
    if (_aborted) return;
    _elapsed -= _delay;
    _timesExecuted += 1;
    _useDelay = false;
    // A timer fires repeat+1 times in all, because it cancels only once _timesExecuted exceeds
    // _repeat; repeat 0 fires once.
    if (!_runForever && _timesExecuted > _repeat) {
      cancel();
      return;
    }
  }

  // Catch up: a timer that fell behind fires once per interval it owes.
  const float interval = _interval > 0.0f ? _interval : _elapsed;
  while (_elapsed >= interval) {
    trigger(interval);
    // trigger may have unscheduled this timer, which sets _aborted; nothing more of its state is
    // touched then.
    if (_aborted) return;
    _elapsed -= interval;
    _timesExecuted += 1;
    if (!_runForever && _timesExecuted > _repeat) {
      cancel();
      break;
    }
    if (_elapsed <= 0.0f) break;
  }
}

bool TimerTargetSelector::initWithSelector(Scheduler* scheduler, SEL_SCHEDULE selector, Ref* target,
                                           float seconds, unsigned int repeat, float delay) {
  _scheduler = scheduler;
  _target = target;
  _selector = selector;
  setupTimerWithInterval(seconds, repeat, delay);
  return true;
}

void TimerTargetSelector::trigger(float dt) {
  if (_target && _selector) (_target->*_selector)(dt);
}

void TimerTargetSelector::cancel() {
  // Removal goes through the scheduler, which aborts the timer and erases it from its target's
  // element.
  if (_scheduler) _scheduler->unschedule(_selector, _target);
}

// Repeat stays 0 and no delay is set, so every firing calls the empty cancel and ends the catch-up
// loop: a script timer fires at most once per frame.
bool TimerScriptHandler::initWithScriptHandler(int handler, float seconds) {
  _scriptHandler = handler;
  _elapsed = -1.0f;
  _interval = seconds;
  return true;
}

void TimerScriptHandler::trigger(float dt) {
  // Handler 0 means no script function is attached.
  if (_scriptHandler == 0) return;
  ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
  if (!engine) return;
  // Event data lives on the stack and is valid only during sendEvent.
  ScriptTimerData data(_scriptHandler, dt);
  ScriptEvent event(kScheduleEvent, &data);
  engine->sendEvent(&event);
}

// ------------------------------------------------------------ Scheduler

const int Scheduler::PRIORITY_SYSTEM = INT_MIN;

Scheduler::Scheduler() {
  _scriptHandlerEntries.reserve(20);
  _functionsToPerform.reserve(30);
  _functionsRunning.reserve(30);
}

Scheduler::~Scheduler() { unscheduleAll(); }

// Timers still referenced elsewhere are aborted so they stop firing once the element is gone.
void Scheduler::removeHashElement(_hashSelectorEntry* element) {
  HASH_DEL(_hashForTimers, element);
  for (Timer* timer : element->timers) timer->setAborted();
  delete element;  // its vector releases the timers
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused) {
  schedule(selector, target, interval, KT_REPEAT_FOREVER, 0.0f, paused);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat,
                         float delay, bool paused) {
  if (!selector || !target) {
    log("Scheduler::schedule: a timer needs a selector and a target");
    return;
  }

  void* key = target;
  _hashSelectorEntry* element = nullptr;
  HASH_FIND_PTR(_hashForTimers, &key, element);
  if (!element) {
    element = new _hashSelectorEntry();
    element->target = key;
    element->timers.reserve(10);
    HASH_ADD_PTR(_hashForTimers, target, element);
    // An existing element keeps its own paused state.
    element->paused = paused;  // only a new element takes the paused state
  } else {
    // Rescheduling a selector the target already has changes only its interval; repeat, delay and
    // paused are ignored.
    for (Timer* timer : element->timers) {
      auto* selectorTimer = dynamic_cast<TimerTargetSelector*>(timer);
      if (selectorTimer && selectorTimer->getSelector() == selector) {
        selectorTimer->setInterval(interval);
        return;
      }
    }
  }

  auto* timer = new TimerTargetSelector();
  timer->initWithSelector(this, selector, target, interval, repeat, delay);
  element->timers.pushBack(timer);
  // Drops the creation reference, leaving the vector's reference to keep the timer alive.
  timer->release();
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target) {
  if (!target || !selector) return;

  void* key = target;
  _hashSelectorEntry* element = nullptr;
  HASH_FIND_PTR(_hashForTimers, &key, element);
  if (!element) return;

  // Only the first timer with this selector is removed.
  for (ssize_t i = 0; i < element->timers.size(); ++i) {
    auto* timer = dynamic_cast<TimerTargetSelector*>(element->timers.at(i));
    if (!timer || timer->getSelector() != selector) continue;

    // The running loop releases a salvaged timer once its update returns.
    if (timer == element->currentTimer && !element->currentTimerSalvaged) {
      timer->retain();
      element->currentTimerSalvaged = true;
    }
    timer->setAborted();
    element->timers.erase(i);
    // With timers [A,B,C] while B runs at index 1, removing B sets the index to 0, and the loop's
    // increment moves it to C.
    if (element->timerIndex >= i) element->timerIndex--;

    // The element that update is walking is only flagged; update removes it after reading its
    // successor.
    if (element->timers.empty()) {
      if (_currentTarget == element)
        _currentTargetSalvaged = true;
      else
        removeHashElement(element);
    }
    return;
  }
}

// Indexes the entry by target; schedulePerFrame keeps this at one entry per target.
void Scheduler::addUpdateIndex(_listEntry** list, _listEntry* entry, void* target) {
  auto* hashElement = new _hashUpdateEntry();
  hashElement->list = list;
  hashElement->entry = entry;
  hashElement->target = target;
  HASH_ADD_PTR(_hashForUpdates, target, hashElement);
}

void Scheduler::priorityIn(_listEntry** list, const SchedulerFunc& callback, void* target, int priority,
                           bool paused) {
  auto* listElement = new _listEntry();
  listElement->callback = callback;
  listElement->target = target;
  listElement->priority = priority;
  listElement->paused = paused;

  // Before the first entry of a greater priority: equal priorities keep
  // the order in which they were scheduled.
  _listEntry* element = nullptr;
  // Inserting -3 into [-5,-2,-2] stops at the first -2 and goes before it; inserting -2 finds no
  // greater priority and is appended after both.
  DL_FOREACH(*list, element) {
    if (priority < element->priority) break;
  }
  if (element)
    DL_PREPEND_ELEM(*list, element, listElement);
  else
    DL_APPEND(*list, listElement);

  addUpdateIndex(list, listElement, target);
}

void Scheduler::appendIn(_listEntry** list, const SchedulerFunc& callback, void* target, bool paused) {
  auto* listElement = new _listEntry();
  listElement->callback = callback;
  listElement->target = target;
  listElement->paused = paused;
  DL_APPEND(*list, listElement);
  addUpdateIndex(list, listElement, target);
}

void Scheduler::schedulePerFrame(const SchedulerFunc& callback, void* target, int priority, bool paused) {
  if (!target || !callback) {
    log("Scheduler::schedulePerFrame: an update needs a callback and a target");
    return;
  }

  _hashUpdateEntry* hashElement = nullptr;
  HASH_FIND_PTR(_hashForUpdates, &target, hashElement);
  if (hashElement) {
    // While updating, the lists must not change shape: the entry stays.
    if (hashElement->entry->priority == priority || _updateHashLocked) {
      hashElement->entry->markedForDeletion = false;
      hashElement->entry->paused = paused;
      return;
    }
    // Not locked here, so the old entry is removed at once before the new one is inserted.
    unscheduleUpdate(target);
  }

  if (priority == 0)
    appendIn(&_updates0List, callback, target, paused);
  else if (priority < 0)
    priorityIn(&_updatesNegList, callback, target, priority, paused);
  else
    priorityIn(&_updatesPosList, callback, target, priority, paused);
}

void Scheduler::removeUpdateFromHash(_listEntry* entry) {
  _hashUpdateEntry* element = nullptr;
  // Looks up by target and frees both the list entry and its index entry.
  HASH_FIND_PTR(_hashForUpdates, &entry->target, element);
  if (!element) return;
  DL_DELETE(*element->list, element->entry);
  delete element->entry;
  HASH_DEL(_hashForUpdates, element);
  delete element;
}

void Scheduler::unscheduleUpdate(void* target) {
  if (!target) return;
  _hashUpdateEntry* element = nullptr;
  HASH_FIND_PTR(_hashForUpdates, &target, element);
  if (!element) return;
  // During update the entry is only marked, so the lists being walked keep their shape.
  if (_updateHashLocked)
    element->entry->markedForDeletion = true;  // removed at the end of the update phase
  else
    removeUpdateFromHash(element->entry);
}

void Scheduler::unscheduleAllForTarget(void* target) {
  if (!target) return;

  _hashSelectorEntry* element = nullptr;
  HASH_FIND_PTR(_hashForTimers, &target, element);
  if (element) {
    // Only a timer still in the vector is retained; one already erased by unschedule has been
    // salvaged there.
    if (element->currentTimer && element->timers.contains(element->currentTimer) &&
        !element->currentTimerSalvaged) {
      element->currentTimer->retain();
      element->currentTimerSalvaged = true;
    }
    for (Timer* timer : element->timers) timer->setAborted();
    element->timers.clear();
    if (_currentTarget == element)
      _currentTargetSalvaged = true;
    else
      removeHashElement(element);
  }

  // The target's per-frame update goes as well.
  unscheduleUpdate(target);
}

void Scheduler::unscheduleAll() { unscheduleAllWithMinPriority(PRIORITY_SYSTEM); }

// Timers of every target and all script entries are removed whatever minPriority is; update
// entries go only when their priority is at least minPriority.
void Scheduler::unscheduleAllWithMinPriority(int minPriority) {
  _hashSelectorEntry *element, *nextElement;
  HASH_ITER(hh, _hashForTimers, element, nextElement) { unscheduleAllForTarget(element->target); }

  _listEntry *entry, *nextEntry;
  // The negative list is visited only for a negative minimum, and the zero list only when the
  // minimum is at most 0.
  if (minPriority < 0) {
    DL_FOREACH_SAFE(_updatesNegList, entry, nextEntry) {
      if (entry->priority >= minPriority) unscheduleUpdate(entry->target);
    }
  }
  if (minPriority <= 0) {
    DL_FOREACH_SAFE(_updates0List, entry, nextEntry) { unscheduleUpdate(entry->target); }
  }
  DL_FOREACH_SAFE(_updatesPosList, entry, nextEntry) {
    if (entry->priority >= minPriority) unscheduleUpdate(entry->target);
  }

  _scriptHandlerEntries.clear();
}

// Returns the entry id, or 0 when creation fails; ids start at 1.
unsigned int Scheduler::scheduleScriptFunc(unsigned int handler, float interval, bool paused) {
  SchedulerScriptHandlerEntry* entry =
      SchedulerScriptHandlerEntry::create(static_cast<int>(handler), interval, paused);
  if (!entry) return 0;
  _scriptHandlerEntries.pushBack(entry);
  return static_cast<unsigned int>(entry->getEntryId());
}

void Scheduler::unscheduleScriptEntry(unsigned int scheduleScriptEntryID) {
  for (ssize_t i = _scriptHandlerEntries.size() - 1; i >= 0; --i) {
    SchedulerScriptHandlerEntry* entry = _scriptHandlerEntries.at(i);
    if (static_cast<unsigned int>(entry->getEntryId()) == scheduleScriptEntryID) {
      // Only marked; the next update erases it in the script pass.
      entry->markedForDeletion();
      break;
    }
  }
}

bool Scheduler::isScheduled(const std::string& /*key*/, void* /*target*/) const { return false; }

// Pauses the target's timer element and its update entry; script entries are not affected.
void Scheduler::setTargetPaused(void* target, bool paused) {
  if (!target) return;
  _hashSelectorEntry* element = nullptr;
  HASH_FIND_PTR(_hashForTimers, &target, element);
  if (element) element->paused = paused;
  _hashUpdateEntry* updateElement = nullptr;
  HASH_FIND_PTR(_hashForUpdates, &target, updateElement);
  if (updateElement) updateElement->entry->paused = paused;
}

void Scheduler::pauseTarget(void* target) { setTargetPaused(target, true); }

void Scheduler::resumeTarget(void* target) { setTargetPaused(target, false); }

void Scheduler::performFunctionInKiteThread(const std::function<void()>& function) {
  if (!function) {
    log("Scheduler::performFunctionInKiteThread: refused an empty function");
    return;
  }
  std::lock_guard<std::mutex> lock(_performMutex);
  _functionsToPerform.push_back(function);
  // The release store pairs with the acquire load in runFunctionsToPerform, so the pushed function
  // is visible once the flag is seen.
  _hasFunctionsToPerform.store(true, std::memory_order_release);
}

void Scheduler::update(float dt) {
  _updateHashLocked = true;
  if (_timeScale != 1.0f) dt *= _timeScale;

  // Per-frame updates; entries removed meanwhile are only marked.
  _listEntry *entry, *nextEntry;
  // DL_FOREACH_SAFE reads the successor before the callback runs, and removals in this phase only
  // mark entries.
  DL_FOREACH_SAFE(_updatesNegList, entry, nextEntry) {
    if (!entry->paused && !entry->markedForDeletion) entry->callback(dt);
  }
  DL_FOREACH_SAFE(_updates0List, entry, nextEntry) {
    if (!entry->paused && !entry->markedForDeletion) entry->callback(dt);
  }
  DL_FOREACH_SAFE(_updatesPosList, entry, nextEntry) {
    if (!entry->paused && !entry->markedForDeletion) entry->callback(dt);
  }

  // Timers. The current element and timer survive removal until they are
  // done; the successor is read only after the element ran.
  for (_hashSelectorEntry* element = _hashForTimers; element != nullptr;) {
    _currentTarget = element;
    _currentTargetSalvaged = false;
    if (!element->paused) {
      // The size is read again on each step because a timer callback may remove timers.
      for (element->timerIndex = 0; element->timerIndex < element->timers.size(); ++element->timerIndex) {
        element->currentTimer = element->timers.at(element->timerIndex);
        element->currentTimerSalvaged = false;
        element->currentTimer->update(dt);
        // Releases the reference taken when this timer was unscheduled during its own update; this
        // may destroy it.
        if (element->currentTimerSalvaged) element->currentTimer->release();
        element->currentTimer = nullptr;
      }
    }
    // The successor is read before this element may be deleted below.
    auto* next = static_cast<_hashSelectorEntry*>(element->hh.next);
    if (_currentTargetSalvaged && element->timers.empty()) removeHashElement(element);
    element = next;
  }

  DL_FOREACH_SAFE(_updatesNegList, entry, nextEntry) {
    if (entry->markedForDeletion) removeUpdateFromHash(entry);
  }
  DL_FOREACH_SAFE(_updates0List, entry, nextEntry) {
    if (entry->markedForDeletion) removeUpdateFromHash(entry);
  }
  DL_FOREACH_SAFE(_updatesPosList, entry, nextEntry) {
    if (entry->markedForDeletion) removeUpdateFromHash(entry);
  }

  _updateHashLocked = false;
  _currentTarget = nullptr;

  // Script timers, last first. A handler may add or clear entries, so the
  // index is checked each step and the running entry is held.
  for (ssize_t i = _scriptHandlerEntries.size() - 1; i >= 0; --i) {
    // A handler may have cleared or shrunk the vector during an earlier step.
    if (i >= _scriptHandlerEntries.size()) continue;
    SchedulerScriptHandlerEntry* scriptEntry = _scriptHandlerEntries.at(i);
    if (scriptEntry->isMarkedForDeletion()) {
      // Erasing gives up the vector's reference to the entry.
      _scriptHandlerEntries.erase(i);
    } else if (!scriptEntry->isPaused()) {
      KeepAlive hold(scriptEntry);
      scriptEntry->getTimer()->update(dt);
    }
  }

  runFunctionsToPerform();
}

void Scheduler::runFunctionsToPerform() {
  // Functions from other threads, run outside the lock in posting order.
  if (_hasFunctionsToPerform.load(std::memory_order_acquire)) {
    {
      std::lock_guard<std::mutex> lock(_performMutex);
      // After the swap, posting threads append to an empty queue while these run, so a function
      // posted during the run waits for a later call.
      _functionsRunning.swap(_functionsToPerform);
      _hasFunctionsToPerform.store(false, std::memory_order_relaxed);
    }
    for (auto& function : _functionsRunning) function();
    // Clears the run list so these functions are not run again by the next call.
    _functionsRunning.clear();
  }
}

}  // namespace kite
