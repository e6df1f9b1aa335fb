#include <gtest/gtest.h>

#include <AL/al.h>

#include <memory>
#include <mutex>
#include <vector>

#include "app/Director.h"
#include "audio/AudioCache.h"
#include "audio/AudioEngine.h"
#include "audio/AudioFixtures.h"
#include "audio/AudioPlayer.h"
#include "foundation/Scheduler.h"
#include "support/TempDir.h"

using namespace kite;
using namespace kite::experimental;

namespace {

constexpr int kRate = 384000;          // 0.1 s chunks of 38,400 frames
constexpr int64_t kFrames = 300000;    // 1.2 MB of stereo PCM: streams

class AudioPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AudioEngine::lazyInit());
    scheduler = Director::getInstance()->getScheduler();
    alGenSources(1, &source);
    std::string path = dir.path() + "ramp.wav";
    ASSERT_TRUE(test::writeAudioFile(path, kRate, 2, kFrames, test::rampSample));
    cache = std::make_unique<AudioCache>(scheduler);
    cache->setFullPath(path);
    cache->readDataTask();
    ASSERT_TRUE(cache->isStreaming());
  }
  void TearDown() override {
    player.reset();
    cache.reset();
    if (source) alDeleteSources(1, &source);
    if (scheduler) scheduler->update(0);
    AudioEngine::end();
  }

  // A player on the test's source whose refills land in `streamed`.
  void makePlayer(bool loop) {
    player = std::make_unique<AudioPlayer>();
    player->setSource(source);
    player->presetLoop(loop);
    player->setRefillHook([this](const char* data, unsigned int bytes) {
      std::lock_guard<std::mutex> lock(mutex);
      const int16_t* frames = reinterpret_cast<const int16_t*>(data);
      refills.push_back({bytes / 4 ? test::rampFrame(frames) : -1, player->getTime()});
      streamed.insert(streamed.end(), frames, frames + bytes / 2);
    });
  }
  size_t refillCount() {
    std::lock_guard<std::mutex> lock(mutex);
    return refills.size();
  }
  // A loaded machine can starve the null output's source (it stops with its
  // queue spent); the engine would end that sound, these tests restart it.
  std::function<void()> keepPlaying() {
    return [this] {
      ALint state = 0;
      alGetSourcei(source, AL_SOURCE_STATE, &state);
      if (state == AL_STOPPED && player && !player->isDestroyRequested()) alSourcePlay(source);
    };
  }

  struct Refill {
    int64_t firstFrame;
    float time;
  };
  test::TempDir dir;
  Scheduler* scheduler = nullptr;
  ALuint source = 0;
  std::unique_ptr<AudioCache> cache;
  std::unique_ptr<AudioPlayer> player;
  std::mutex mutex;
  std::vector<Refill> refills;
  std::vector<int16_t> streamed;
};

}  // namespace

// The queued chunks and the refills after them tile the file, a pause in the middle included.
TEST_F(AudioPlayerTest, StreamTilesTheFile) {
  makePlayer(false);
  ASSERT_TRUE(player->play2d(cache.get()));
  EXPECT_TRUE(player->isReady());
  EXPECT_TRUE(player->isStreaming());

  ASSERT_TRUE(test::waitUntil([&] { return refillCount() >= 1; }, keepPlaying()));
  alSourcePause(source);
  // A refill the stream thread began before the pause may still land.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  size_t paused = refillCount();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(refillCount(), paused);  // a paused source is not refilled
  alSourcePlay(source);

  ASSERT_TRUE(test::waitUntil([&] { return player->isDestroyRequested(); }, keepPlaying()));
  EXPECT_FALSE(player->setLoop(true));  // the thread reached the end

  std::vector<int16_t> all;
  for (int i = 0; i < 3; ++i) {
    auto* chunk = reinterpret_cast<const int16_t*>(cache->getChunk(i));
    all.insert(all.end(), chunk, chunk + cache->getChunkSize(i) / 2);
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    all.insert(all.end(), streamed.begin(), streamed.end());
  }
  ASSERT_EQ(all.size(), static_cast<size_t>(kFrames * 2));
  int64_t mismatches = 0;
  for (int64_t f = 0; f < kFrames; ++f) mismatches += test::rampFrame(&all[f * 2]) != f;
  EXPECT_EQ(mismatches, 0);
}

// A looping stream wraps its reads to frame 0 and its time to 0 past the duration.
TEST_F(AudioPlayerTest, LoopWrapsToStart) {
  makePlayer(true);
  ASSERT_TRUE(player->play2d(cache.get()));
  auto wrapped = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    bool frame = false, time = false;
    for (size_t i = 1; i < refills.size(); ++i) {
      frame |= refills[i].firstFrame == 0;
      time |= refills[i].time == 0.0f && refills[i - 1].time > 0.5f;
    }
    return frame && time;
  };
  EXPECT_TRUE(test::waitUntil(wrapped, keepPlaying()));
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(refills.front().firstFrame, 3 * 38400);
  }
  player->destroy();
  EXPECT_TRUE(player->isRemovedByEngine());
}

// setTime bounds, and a new position taking effect at the next refill.
TEST_F(AudioPlayerTest, SetTimeMovesTheNextRefill) {
  makePlayer(false);
  ASSERT_TRUE(player->play2d(cache.get()));
  EXPECT_FALSE(player->setTime(cache->getDuration()));
  EXPECT_FALSE(player->setTime(-0.1f));
  ASSERT_TRUE(player->setTime(0.0f));
  ASSERT_TRUE(test::waitUntil([&] { return refillCount() >= 1; }, keepPlaying()));
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(refills.front().firstFrame, 0);
}

// destroy cuts the streaming thread's wait short and joins it.
TEST_F(AudioPlayerTest, DestroyWakesTheStreamingThread) {
  AudioPlayer::setStreamingWait(std::chrono::seconds(60));
  makePlayer(false);
  ASSERT_TRUE(player->play2d(cache.get()));
  unsigned int timedOut = AudioPlayer::timedOutWaits();
  player->destroy();
  AudioPlayer::setStreamingWait(std::chrono::milliseconds(75));
  EXPECT_EQ(AudioPlayer::timedOutWaits(), timedOut);
  EXPECT_TRUE(player->isRemovedByEngine());
  EXPECT_FALSE(player->isReady());
  EXPECT_FALSE(player->setTime(0.0f));
}

// A player stopped before its data was ready refuses to start and leaves the source alone.
TEST_F(AudioPlayerTest, StartRefusedAfterDestroyOrWithoutData) {
  AudioCache loading(scheduler);
  AudioPlayer early;
  early.setSource(source);
  EXPECT_FALSE(early.play2d(&loading));
  EXPECT_TRUE(early.isRemovedByEngine());

  alSourcef(source, AL_GAIN, 0.25f);
  AudioPlayer stopped;
  stopped.setSource(source);
  stopped.setVolume(1.0f);
  stopped.destroy();
  EXPECT_FALSE(stopped.play2d(cache.get()));
  EXPECT_TRUE(stopped.isRemovedByEngine());
  ALfloat gain = 0;
  alGetSourcef(source, AL_GAIN, &gain);
  EXPECT_FLOAT_EQ(gain, 0.25f);
}
