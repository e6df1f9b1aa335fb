/*
 * Runs queued tasks on a fixed set of worker threads. addTask appends to a mutex-guarded deque and
 * wakes one worker, which pops tasks from the front in FIFO order. The destructor raises a stop
 * flag that each worker checks before taking a task.
 */
#include "audio/AudioEngineThreadPool.h"

namespace kite {
namespace experimental {

AudioEngine::AudioEngineThreadPool::AudioEngineThreadPool(bool detach, int threadCount)
    : _detach(detach) {
  for (int i = 0; i < threadCount; ++i) {
    _threads.emplace_back(&AudioEngineThreadPool::threadFunc, this);
    // A detached thread is never joined, so it can outlive the pool.
    if (_detach) _threads.back().detach();
  }
}

AudioEngine::AudioEngineThreadPool::~AudioEngineThreadPool() {
  {
    std::lock_guard<std::mutex> lock(_queueMutex);
    _stop = true;
    _taskCondition.notify_all();
  }
  if (!_detach) {
    for (auto& thread : _threads) thread.join();
  }
}

void AudioEngine::AudioEngineThreadPool::addTask(const std::function<void()>& task) {
  std::lock_guard<std::mutex> lock(_queueMutex);
  _tasks.push_back(task);
  _taskCondition.notify_one();
}

void AudioEngine::AudioEngineThreadPool::threadFunc() {
  while (true) {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> lock(_queueMutex);
      // Stop is checked before the queue, so tasks still queued at destruction never run.
      if (_stop) return;
      if (_tasks.empty()) {
        // After any wakeup, spurious ones included, the loop checks stop and the queue again.
        _taskCondition.wait(lock);
        continue;
      }
      task = std::move(_tasks.front());
      _tasks.pop_front();
    }
    task();
  }
}

}  // namespace experimental
}  // namespace kite
