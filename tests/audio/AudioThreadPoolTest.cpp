#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "audio/AudioEngineThreadPool.h"
#include "audio/AudioFixtures.h"

using namespace kite;
using namespace kite::experimental;
using Pool = AudioEngine::AudioEngineThreadPool;

namespace {

// Tasks that block until opened one by one.
struct Gate {
  std::mutex mutex;
  std::condition_variable cond;
  int open = 0;
  std::atomic<int> started{0};
  std::atomic<int> finished{0};

  std::function<void()> task() {
    return [this] {
      int ticket = started++;
      std::unique_lock<std::mutex> lock(mutex);
      cond.wait(lock, [&] { return open > ticket || open < 0; });
      ++finished;
    };
  }
  void release(int n) {
    std::lock_guard<std::mutex> lock(mutex);
    open += n;
    cond.notify_all();
  }
};

void idle() {}

}  // namespace

// Four workers: of five tasks four start together, the fifth once one ends.
TEST(AudioThreadPoolTest, FifthTaskWaitsForAFreeWorker) {
  Gate gate;
  {
    Pool pool(false, 4);
    for (int i = 0; i < 5; ++i) pool.addTask(gate.task());
    ASSERT_TRUE(test::waitUntil([&] { return gate.started == 4; }, idle));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(gate.started, 4);
    gate.release(1);
    ASSERT_TRUE(test::waitUntil([&] { return gate.started == 5; }, idle));
    gate.release(4);
  }
  EXPECT_EQ(gate.finished, 5);
}

// Deleting the pool waits for the running tasks and drops the queued ones.
TEST(AudioThreadPoolTest, DeleteWaitsForRunningAndDropsQueued) {
  Gate gate;
  auto* pool = new Pool(false, 4);
  for (int i = 0; i < 6; ++i) pool->addTask(gate.task());
  ASSERT_TRUE(test::waitUntil([&] { return gate.started == 4; }, idle));
  std::atomic<bool> deleted{false};
  std::thread deleter([&] {
    delete pool;
    deleted = true;
  });
  // Lets the destructor set its stop flag while all four workers are busy.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(deleted);
  gate.release(6);
  deleter.join();
  EXPECT_EQ(gate.finished, 4);
  EXPECT_EQ(gate.started, 4);
}
