#include <gtest/gtest.h>

#include <unistd.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "app/Director.h"
#include "app/ScreenCapture.h"
#include "foundation/AsyncTaskPool.h"
#include "foundation/FileUtils.h"
#include "foundation/Image.h"
#include "nodes/Layer.h"
#include "nodes/RenderFixture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using namespace kite;

namespace {

struct CaptureResult {
  int calls = 0;
  bool saved = false;
  std::string path;
};

class ScreenCaptureTest : public test::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    if (IsSkipped()) return;
    FileUtils::getInstance()->setWritablePath(dir.path());
  }
  static std::function<void(bool, const std::string&)> recordInto(CaptureResult* result) {
    return [result](bool saved, const std::string& path) {
      ++result->calls;
      result->saved = saved;
      result->path = path;
    };
  }
  // Runs frames until the capture has reported (bounded; the saving runs on a worker).
  static void runUntilReported(const CaptureResult& result) {
    for (int i = 0; i < 500 && result.calls == 0; ++i) {
      Director::getInstance()->mainLoop();
      usleep(2000);
    }
  }
  test::TempDir dir;
};

// The saved file is upright: the scene's top half is coloured, so the file's first
// rows are and its last rows are not. A second request in the same frame is dropped.
TEST_F(ScreenCaptureTest, SavesAnUprightImage) {
  auto* top = LayerColor::create(Color4B(250, 120, 10, 255), kSize, kSize / 2);
  top->setPosition(Vec2(0, kSize / 2));
  CaptureResult first, second;
  utils::captureScreen(recordInto(&first), "shot.png");
  utils::captureScreen(recordInto(&second), "other.png");
  drawFrame(top);
  runUntilReported(first);
  ASSERT_EQ(first.calls, 1);
  EXPECT_TRUE(first.saved);
  EXPECT_EQ(first.path, dir.path() + "shot.png");
  EXPECT_EQ(second.calls, 0);

  Image image;
  ASSERT_TRUE(image.initWithImageFile(first.path));
  ASSERT_EQ(image.getWidth(), kSize);
  ASSERT_EQ(image.getHeight(), kSize);
  const int bytes = image.getBitPerPixel() / 8;
  ASSERT_GE(bytes, 3);
  auto at = [&](int x, int row) { return image.getData() + (row * kSize + x) * bytes; };
  for (int row : {0, kSize / 2 - 1}) {
    EXPECT_NEAR(at(5, row)[0], 250, 2) << row;
    EXPECT_NEAR(at(5, row)[1], 120, 2) << row;
    EXPECT_NEAR(at(5, row)[2], 10, 2) << row;
  }
  for (int row : {kSize / 2, kSize - 1}) EXPECT_EQ(at(5, row)[0], 0) << row;
}

// A request whose listener a script removed is no longer pending once the
// listener is gone: a later request saves.
TEST_F(ScreenCaptureTest, RemovedListenerLeavesNothingPending) {
  CaptureResult lost, next;
  utils::captureScreen(recordInto(&lost), "lost.png");
  Director::getInstance()->getEventDispatcher()->removeCustomEventListeners(Director::EVENT_AFTER_DRAW);
  drawFrame(LayerColor::create(Color4B(255, 0, 0, 255)));
  utils::captureScreen(recordInto(&next), "next.png");
  nextFrame();
  runUntilReported(next);
  EXPECT_EQ(lost.calls, 0);
  ASSERT_EQ(next.calls, 1);
  EXPECT_TRUE(next.saved);
}

// A name that climbs out of the writable folder is refused at once, without a file.
TEST_F(ScreenCaptureTest, RefusesParentSteps) {
  test::LogCapture logs;
  CaptureResult result;
  utils::captureScreen(recordInto(&result), "../escape.png");
  drawFrame(LayerColor::create(Color4B(255, 0, 0, 255)));
  EXPECT_EQ(result.calls, 1);
  EXPECT_FALSE(result.saved);
  EXPECT_FALSE(FileUtils::getInstance()->isFileExist(dir.path() + "../escape.png"));
  EXPECT_TRUE(logs.contains("refused"));
}

// A capture whose saving task is dropped never reports, but leaves no capture in
// progress: the next capture saves.
TEST_F(ScreenCaptureTest, DroppedSaveClearsTheCapture) {
  // Hold the input/output worker so the save stays queued until it is dropped.
  std::mutex mutex;
  std::condition_variable released;
  bool go = false;
  auto* pool = AsyncTaskPool::getInstance();
  ASSERT_TRUE(pool->enqueue(AsyncTaskPool::TaskType::TASK_IO, [](void*) {}, nullptr, [&]() {
    std::unique_lock<std::mutex> lock(mutex);
    released.wait(lock, [&] { return go; });
  }));
  CaptureResult dropped;
  utils::captureScreen(recordInto(&dropped), "dropped.png");
  drawFrame(LayerColor::create(Color4B(255, 0, 0, 255)));
  pool->stopTasks(AsyncTaskPool::TaskType::TASK_IO);
  {
    std::lock_guard<std::mutex> lock(mutex);
    go = true;
  }
  released.notify_all();

  CaptureResult next;
  utils::captureScreen(recordInto(&next), "next.png");
  runUntilReported(next);
  EXPECT_EQ(dropped.calls, 0);
  ASSERT_EQ(next.calls, 1);
  EXPECT_TRUE(next.saved);
}

}  // namespace
