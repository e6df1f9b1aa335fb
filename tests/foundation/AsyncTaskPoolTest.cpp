#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "foundation/AsyncTaskPool.h"
#include "foundation/Scheduler.h"
#include "support/LogCapture.h"

using namespace kite;
using Type = AsyncTaskPool::TaskType;

namespace {

class AsyncTaskPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scheduler = new Scheduler();
    AsyncTaskPool::setScheduler(scheduler);
  }
  void TearDown() override {
    AsyncTaskPool::destoryInstance();
    scheduler->update(0);  // callbacks already posted still run
    AsyncTaskPool::setScheduler(nullptr);
    scheduler->release();
  }

  // Runs scheduler updates until the condition holds; the deadline only
  // guards against a hang and is not part of what is checked.
  template <class Cond>
  bool pumpUntil(Cond cond) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!cond()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      scheduler->update(0);
      std::this_thread::yield();
    }
    return true;
  }

  Scheduler* scheduler = nullptr;
  std::vector<int> callbacks;  // main thread only
};

}  // namespace

// Tasks of one type run in order, and their callbacks run on the main thread in the same order.
TEST_F(AsyncTaskPoolTest, CallbacksReachMainThreadInOrder) {
  const auto mainThread = std::this_thread::get_id();
  std::vector<int> ran;  // written by the worker only
  std::vector<std::thread::id> callbackThreads;
  int params[3] = {1, 2, 3};
  for (int& p : params) {
    AsyncTaskPool::getInstance()->enqueue(
        Type::TASK_IO,
        [&](void* param) {
          callbacks.push_back(*static_cast<int*>(param));
          callbackThreads.push_back(std::this_thread::get_id());
        },
        &p, [&ran, &p] { ran.push_back(p); });
  }
  ASSERT_TRUE(pumpUntil([&] { return callbacks.size() == 3; }));
  EXPECT_EQ(callbacks, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  for (auto id : callbackThreads) EXPECT_EQ(id, mainThread);
}

// stopTasks lets the running task finish with its callback and drops the tasks queued behind it.
TEST_F(AsyncTaskPoolTest, StopTasksDropsQueued) {
  std::promise<void> started, release;
  std::shared_future<void> gate = release.get_future().share();
  bool secondRan = false;
  auto* pool = AsyncTaskPool::getInstance();
  pool->enqueue(Type::TASK_IO, [&](void*) { callbacks.push_back(1); }, nullptr, [&started, gate] {
    started.set_value();
    gate.wait();
  });
  pool->enqueue(Type::TASK_IO, [&](void*) { callbacks.push_back(2); }, nullptr, [&] { secondRan = true; });
  started.get_future().wait();
  pool->stopTasks(Type::TASK_IO);
  release.set_value();
  ASSERT_TRUE(pumpUntil([&] { return callbacks.size() == 1; }));

  // The worker still accepts work; its order shows the dropped task never ran.
  pool->enqueue(Type::TASK_IO, [&](void*) { callbacks.push_back(3); }, nullptr, [] {});
  ASSERT_TRUE(pumpUntil([&] { return callbacks.size() == 2; }));
  EXPECT_EQ(callbacks, (std::vector<int>{1, 3}));
  EXPECT_FALSE(secondRan);
}

// Destroying the pool waits for the running task, drops queued ones, and a new pool works.
TEST_F(AsyncTaskPoolTest, DestroyWithQueuedTasksThenNewPool) {
  std::promise<void> started;
  std::atomic<int> finished{0};
  std::atomic<bool> queuedRan{false};
  // The running task waits until the queued tasks are thrown away (their
  // captures die with them), so the order never depends on timing.
  std::promise<void> dropped;
  struct SignalOnDrop {
    std::promise<void>* signal;
    ~SignalOnDrop() { signal->set_value(); }
  };
  std::shared_ptr<SignalOnDrop> dropSignal(new SignalOnDrop{&dropped});
  auto* pool = AsyncTaskPool::getInstance();
  pool->enqueue(Type::TASK_NETWORK, [&](void*) { callbacks.push_back(1); }, nullptr, [&] {
    started.set_value();
    dropped.get_future().wait_for(std::chrono::seconds(30));
    finished = 1;
  });
  for (int i = 0; i < 5; ++i)
    pool->enqueue(Type::TASK_NETWORK, [&](void*) { callbacks.push_back(9); }, nullptr,
                  [&, dropSignal] { queuedRan = true; });
  dropSignal.reset();
  started.get_future().wait();
  AsyncTaskPool::destoryInstance();
  EXPECT_EQ(finished.load(), 1);
  EXPECT_FALSE(queuedRan.load());
  scheduler->update(0);
  EXPECT_EQ(callbacks, (std::vector<int>{1}));

  AsyncTaskPool::getInstance()->enqueue(Type::TASK_OTHER, [&](void*) { callbacks.push_back(2); }, nullptr, [] {});
  ASSERT_TRUE(pumpUntil([&] { return callbacks.size() == 2; }));
}

// Empty callbacks or tasks and unknown types are refused with a log line, never called.
TEST_F(AsyncTaskPoolTest, RefusesEmptyCallbackOrTask) {
  kite::test::LogCapture logs;
  auto* pool = AsyncTaskPool::getInstance();
  EXPECT_FALSE(pool->enqueue(Type::TASK_IO, AsyncTaskPool::TaskCallBack(), nullptr, [] {}));
  EXPECT_TRUE(logs.contains("empty callback"));
  EXPECT_FALSE(pool->enqueue(Type::TASK_IO, [](void*) {}, nullptr, std::function<void()>()));
  EXPECT_TRUE(logs.contains("empty task"));
  EXPECT_FALSE(pool->enqueue(Type::TASK_MAX_TYPE, [](void*) {}, nullptr, [] {}));
  EXPECT_TRUE(logs.contains("no task type 3"));
}

// Without a scheduler a finished task's callback is dropped with a log line.
TEST_F(AsyncTaskPoolTest, NoSchedulerDropsCallback) {
  kite::test::LogCapture logs;
  AsyncTaskPool::setScheduler(nullptr);
  std::promise<void> done;
  AsyncTaskPool::getInstance()->enqueue(Type::TASK_IO, [&](void*) { callbacks.push_back(1); }, nullptr,
                                        [&] { done.set_value(); });
  done.get_future().wait();
  AsyncTaskPool::destoryInstance();  // joins: the callback decision is made
  scheduler->update(0);
  EXPECT_TRUE(callbacks.empty());
  EXPECT_TRUE(logs.contains("no scheduler set"));
}
