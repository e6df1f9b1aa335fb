// The audio engine's workers: a fixed set of threads over one FIFO of tasks.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/AudioEngine.h"

namespace kite {
namespace experimental {

class AudioEngine::AudioEngineThreadPool {
 public:
  explicit AudioEngineThreadPool(bool detach = false, int threadCount = 4);
  // Drops the queued tasks and, unless detached, waits for the running ones.
  ~AudioEngineThreadPool();

  AudioEngineThreadPool(const AudioEngineThreadPool&) = delete;
  AudioEngineThreadPool& operator=(const AudioEngineThreadPool&) = delete;

  void addTask(const std::function<void()>& task);

 private:
  void threadFunc();

  std::vector<std::thread> _threads;
  std::deque<std::function<void()>> _tasks;
  std::mutex _queueMutex;
  std::condition_variable _taskCondition;
  bool _detach;
  bool _stop = false;
};

}  // namespace experimental
}  // namespace kite
