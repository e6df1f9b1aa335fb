/*
 * Runs queued closures on background workers, one ThreadTasks per TaskType. Each worker owns a
 * thread, a task queue and a parallel callback queue, all guarded by one mutex. enqueue pushes a
 * task and its callback together. The worker's run loop pops both, runs the task on its own
 * thread, and posts the callback to the scheduler held in s_scheduler. ~ThreadTasks sets _stop,
 * drops pending work and joins the thread.
 */
#include "foundation/AsyncTaskPool.h"

#include <new>

#include "foundation/Log.h"
#include "foundation/Scheduler.h"
#include "foundation/ScriptSupport.h"

namespace kite {

namespace {
// Created lazily by getInstance and freed by destoryInstance.
AsyncTaskPool* s_asyncTaskPool = nullptr;
// Atomic because workers read it from their own threads while the main thread may set it.
std::atomic<Scheduler*> s_scheduler{nullptr};
}  // namespace

AsyncTaskPool* AsyncTaskPool::getInstance() {
  // nothrow makes an allocation failure return null instead of throwing.
  if (!s_asyncTaskPool) s_asyncTaskPool = new (std::nothrow) AsyncTaskPool();
  return s_asyncTaskPool;
}

void AsyncTaskPool::destoryInstance() {
  // The script side is notified before the object is deleted.
  ScriptEngineManager::sendObjectGone(s_asyncTaskPool);
  delete s_asyncTaskPool;
  s_asyncTaskPool = nullptr;
}

void AsyncTaskPool::setScheduler(Scheduler* scheduler) { s_scheduler.store(scheduler); }

Scheduler* AsyncTaskPool::getScheduler() { return s_scheduler.load(); }

AsyncTaskPool::AsyncTaskPool() = default;

// Members are destroyed last first: the workers end in the order 2, 1, 0.
AsyncTaskPool::~AsyncTaskPool() = default;

void AsyncTaskPool::stopTasks(TaskType type) {
  const int index = static_cast<int>(type);
  // TASK_MAX_TYPE is a count, not a type, so it is rejected along with any other out-of-range
  // value.
  if (index < 0 || index >= static_cast<int>(TaskType::TASK_MAX_TYPE)) {
    log("AsyncTaskPool::stopTasks: no task type %d", index);
    return;
  }
  // A task already popped by its worker is unaffected, so its callback is still posted.
  _threadTasks[index].clear();
}

bool AsyncTaskPool::enqueue(TaskType type, const TaskCallBack& callback, void* callbackParam,
                            std::function<void()> task) {
  const int index = static_cast<int>(type);
  if (index < 0 || index >= static_cast<int>(TaskType::TASK_MAX_TYPE)) {
    log("AsyncTaskPool::enqueue: no task type %d", index);
    return false;
  }
  if (!callback || !task) {
    // Reached only when one or both are empty: a non-empty task means the callback was empty, and
    // an empty task is reported as "task".
    log("AsyncTaskPool::enqueue: refused an empty %s", task ? "callback" : "task");
    return false;
  }
  return _threadTasks[index].enqueue(std::move(task), callback, callbackParam);
}

// ------------------------------------------------------------- a worker

AsyncTaskPool::ThreadTasks::ThreadTasks() { _thread = std::thread(&ThreadTasks::run, this); }

AsyncTaskPool::ThreadTasks::~ThreadTasks() {
  {
    std::lock_guard<std::mutex> lock(_queueMutex);
    // Setting _stop under the lock means a waiting worker cannot miss it. Pending tasks are
    // discarded without running.
    _stop = true;
    while (!_tasks.empty()) _tasks.pop();
    while (!_taskCallBacks.empty()) _taskCallBacks.pop();
  }
  _condition.notify_all();
  // join waits for a task that is already running to finish.
  if (_thread.joinable()) _thread.join();
}

void AsyncTaskPool::ThreadTasks::clear() {
  std::lock_guard<std::mutex> lock(_queueMutex);
  while (!_tasks.empty()) _tasks.pop();
  while (!_taskCallBacks.empty()) _taskCallBacks.pop();
}

bool AsyncTaskPool::ThreadTasks::enqueue(std::function<void()> task, const TaskCallBack& callback,
                                         void* callbackParam) {
  {
    std::lock_guard<std::mutex> lock(_queueMutex);
    if (_stop) return false;
    _tasks.push(std::move(task));
    // The queues stay paired because they are pushed together here and popped together in run
    // under the same lock, so the nth callback belongs to the nth task.
    _taskCallBacks.push(AsyncTaskCallBack{callback, callbackParam});
  }
  _condition.notify_one();
  return true;
}

void AsyncTaskPool::ThreadTasks::run() {
  for (;;) {
    std::function<void()> task;
    AsyncTaskCallBack callback;
    {
      std::unique_lock<std::mutex> lock(_queueMutex);
      // The predicate covers spurious wakeups and a notify that came before the wait.
      _condition.wait(lock, [this] { return _stop || !_tasks.empty(); });
      // An empty queue after waking can only mean _stop, since the predicate needs one or the
      // other.
      if (_tasks.empty()) return;  // stopped
      task = std::move(_tasks.front());
      _tasks.pop();
      callback = std::move(_taskCallBacks.front());
      _taskCallBacks.pop();
    }

    // The task runs outside the lock, so enqueue and clear are not blocked meanwhile.
    task();

    // Read for each task, so a scheduler set later takes effect for later tasks.
    Scheduler* scheduler = AsyncTaskPool::getScheduler();
    if (!scheduler) {
      log("AsyncTaskPool: no scheduler set; a task's callback was dropped");
      continue;
    }
    // The callback runs later on the main thread with its stored parameter.
    scheduler->performFunctionInKiteThread(
        [callback = std::move(callback)]() { callback.callback(callback.callbackParam); });
  }
}

}  // namespace kite
