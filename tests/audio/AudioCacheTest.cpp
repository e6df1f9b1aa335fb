#include <gtest/gtest.h>

#include <AL/al.h>
#include <sndfile.h>

#include <memory>

#include "app/Director.h"
#include "audio/AudioCache.h"
#include "audio/AudioEngine.h"
#include "audio/AudioFixtures.h"
#include "foundation/Scheduler.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using namespace kite;
using namespace kite::experimental;

namespace {

class AudioCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The engine's device and context; the caches make their buffers on it.
    ASSERT_TRUE(AudioEngine::lazyInit());
    scheduler = Director::getInstance()->getScheduler();
  }
  void TearDown() override {
    if (scheduler) scheduler->update(0);
    AudioEngine::end();
  }
  std::string file(const std::string& name, int rate, int channels, int64_t frames,
                   int format = 0) {
    std::string path = dir.path() + name;
    EXPECT_TRUE(test::writeAudioFile(path, rate, channels, frames, test::rampSample, format));
    return path;
  }
  std::unique_ptr<AudioCache> decode(const std::string& path) {
    auto cache = std::make_unique<AudioCache>(scheduler);
    cache->setFullPath(path);
    cache->readDataTask();
    return cache;
  }

  test::TempDir dir;
  Scheduler* scheduler = nullptr;
};

}  // namespace

// The 1 MiB threshold: exactly 1,048,576 bytes of PCM decode whole, one frame more streams.
TEST_F(AudioCacheTest, ShortOrStreamedBySize) {
  struct Case {
    int channels;
    int64_t frames;
    bool streams;
    int format;
    unsigned bytesPerFrame;
  } cases[] = {
      {2, 262144, false, AL_FORMAT_STEREO16, 4},
      {1, 524288, false, AL_FORMAT_MONO16, 2},
      {1, 524289, true, AL_FORMAT_MONO16, 2},
      {1, 1000, false, AL_FORMAT_MONO16, 2},  // shorter than 0.3 s: one read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.frames << " frames");
    auto cache = decode(file("f.wav", 44100, c.channels, c.frames));
    EXPECT_TRUE(cache->isReady());
    EXPECT_FALSE(cache->isFailed());
    EXPECT_EQ(cache->getDataSize(), c.frames * c.bytesPerFrame);
    EXPECT_EQ(cache->isStreaming(), c.streams);
    EXPECT_EQ(cache->getFormat(), c.format);
    EXPECT_EQ(cache->getBytesPerFrame(), c.bytesPerFrame);
    EXPECT_NEAR(cache->getDuration(), c.frames / 44100.0, 1e-4);
    if (c.streams) {
      EXPECT_EQ(cache->getChunkFrames(), 4410u);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(cache->getChunkSize(i), 4410u * c.bytesPerFrame);
    } else {
      EXPECT_EQ(cache->getBytesRead(), cache->getDataSize());
      ALint size = 0;
      alGetBufferi(cache->getBuffer(), AL_SIZE, &size);
      EXPECT_EQ(size, cache->getDataSize());  // copied whole into OpenAL
    }
  }
}

// Files the cache refuses: each fails with its line and its load callbacks get false.
TEST_F(AudioCacheTest, UndecodableFilesFail) {
  struct Case {
    std::string path;
    const char* line;
  } cases[] = {
      {file("six.wav", 8000, 6, 100), "Unsupported Format, channel count is greater than stereo"},
      {file("fast.wav", 400000, 1, 100), "kExtAudioFileProperty_FileDataFormat) FAILED"},
      {dir.path() + "missing.wav", "ExtAudioFileOpenURL FAILED"},
      {dir.write("text.wav", "not audio"), "ExtAudioFileOpenURL FAILED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    test::LogCapture log;
    AudioCache cache(scheduler);
    cache.setFullPath(c.path);
    std::vector<bool> results;
    cache.addLoadCallback([&](bool ok) { results.push_back(ok); });
    bool played = false;
    cache.addPlayCallback([&] { played = true; });
    cache.readDataTask();
    EXPECT_TRUE(cache.isFailed());
    EXPECT_FALSE(cache.isReady());
    EXPECT_TRUE(log.contains(c.line));
    scheduler->update(0);
    EXPECT_EQ(results, std::vector<bool>{false});
    cache.addLoadCallback([&](bool ok) { results.push_back(ok); });  // at once
    EXPECT_EQ(results, (std::vector<bool>{false, false}));
    EXPECT_TRUE(played);  // runs, finds the cache not ready
  }
}

// Load callbacks wait for the main thread and run in order; a ready cache answers at once.
TEST_F(AudioCacheTest, LoadCallbacksInOrderOnMainThread) {
  AudioCache cache(scheduler);
  cache.setFullPath(file("a.wav", 22050, 1, 2000));
  std::vector<int> calls;
  cache.addLoadCallback([&](bool ok) { calls.push_back(ok ? 1 : -1); });
  cache.addLoadCallback([&](bool ok) { calls.push_back(ok ? 2 : -2); });
  cache.readDataTask();
  EXPECT_TRUE(calls.empty());
  scheduler->update(0);
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  cache.addLoadCallback([&](bool ok) { calls.push_back(ok ? 3 : -3); });
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
}

// Work that outlives its cache (a queued read task, a posted callback call) does nothing.
TEST_F(AudioCacheTest, ReleasedCacheIsNeverTouched) {
  std::string path = file("b.wav", 22050, 1, 2000);
  auto cache = std::make_unique<AudioCache>(scheduler);
  cache->setFullPath(path);
  auto task = cache->makeReadTask();
  cache.reset();
  task();  // queued before the release, run after it

  cache = std::make_unique<AudioCache>(scheduler);
  cache->setFullPath(path);
  bool called = false;
  cache->addLoadCallback([&](bool) { called = true; });
  cache->makeReadTask()();
  cache.reset();
  scheduler->update(0);  // the posted call finds the cache gone
  EXPECT_FALSE(called);
}

// WAV, Ogg and FLAC decode to the same frame count and rate.
TEST_F(AudioCacheTest, DecodesCompressedFormats) {
  for (int format : {SF_FORMAT_WAV, SF_FORMAT_OGG, SF_FORMAT_FLAC}) {
    SCOPED_TRACE(format);
    auto cache = decode(file("c", 32000, 2, 16000, format));
    EXPECT_TRUE(cache->isReady());
    EXPECT_EQ(cache->getSampleRate(), 32000);
    EXPECT_EQ(cache->getDataSize(), 16000 * 4);
  }
}
