// Worker threads for blocking work, one per task type; each task's callback
// is handed back to the main thread through the scheduler's function queue.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>

namespace kite {

class Scheduler;

class AsyncTaskPool {
 public:
  enum class TaskType { TASK_IO = 0, TASK_NETWORK, TASK_OTHER, TASK_MAX_TYPE };

  using TaskCallBack = std::function<void(void*)>;

  static AsyncTaskPool* getInstance();
  static void destoryInstance();

  // The scheduler that callbacks are posted to (the director's). Until one
  // is set, finished tasks drop their callbacks with a log line.
  static void setScheduler(Scheduler* scheduler);
  static Scheduler* getScheduler();

  AsyncTaskPool();
  ~AsyncTaskPool();
  AsyncTaskPool(const AsyncTaskPool&) = delete;
  AsyncTaskPool& operator=(const AsyncTaskPool&) = delete;

  // Drops the queued tasks of one type; a running task finishes.
  void stopTasks(TaskType type);

  // Queues a task; false (with a log line) when the task or the callback is
  // empty, the type is out of range or the worker is stopped.
  bool enqueue(TaskType type, const TaskCallBack& callback, void* callbackParam, std::function<void()> task);

 private:
  class ThreadTasks {
   public:
    ThreadTasks();
    ~ThreadTasks();
    void clear();
    bool enqueue(std::function<void()> task, const TaskCallBack& callback, void* callbackParam);

   private:
    struct AsyncTaskCallBack {
      TaskCallBack callback;
      void* callbackParam;
    };
    void run();

    std::thread _thread;
    std::queue<std::function<void()>> _tasks;
    std::queue<AsyncTaskCallBack> _taskCallBacks;
    std::mutex _queueMutex;
    std::condition_variable _condition;
    bool _stop = false;
  };

  ThreadTasks _threadTasks[static_cast<int>(TaskType::TASK_MAX_TYPE)];
};

}  // namespace kite
