/*
 * Exercises the sound engine against real OpenAL, using files that libsndfile writes into a
 * temporary folder. The fixture writes a one-second mono tone, builds an engine and requires it to
 * have opened CD_SOURCE_LIMIT sources; teardown drains the current autorelease pool and then
 * releases the engine. The tests cover the generic and WAV readers and their refusals, buffer
 * table growth and queries, source choice within groups, master gain and mute, asynchronous
 * loading, sound sources with interrupt groups, and the interpolators and faders that drive engine
 * and source properties. A local helper reads a source's OpenAL state to tell whether it is
 * playing.
 */
#include <gtest/gtest.h>

#include <AL/al.h>
#include <sndfile.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "audio/AudioFixtures.h"
#include "audio/CDOpenALSupport.h"
#include "audio/CDPropertyModifier.h"
#include "audio/CDSoundEngine.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/FileUtils.h"
#include "platform/host/NotificationCenter.h"
#include "support/TempDir.h"

using namespace kite;

namespace {

// 8-bit samples whose stored bytes are frame & 0xFF.
int16_t byteRamp(int64_t frame, int) { return static_cast<int16_t>(((frame & 0xFF) - 128) * 256); }

// Holds one decoded block with its size, OpenAL format and rate, and frees the block with free()
// when it goes out of scope; free() on null does nothing, so a refused read leaves nothing to
// release.
struct Pcm {
  void* data = nullptr;
  uint32_t size = 0;
  int format = 0;
  int rate = 0;
  ~Pcm() { free(data); }
};

class CDSoundEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 22050 mono frames at 22050 Hz make the one-second tone that the duration checks below
    // compare against 1.0.
    ASSERT_TRUE(test::writeAudioFile(dir.path() + "tone.wav", 22050, 1, 22050, test::rampSample));
    engine = new CDSoundEngine();
    ASSERT_TRUE(engine->functioning());
    // The group tests below count on 32 sources (for example the split into groups of 2 and 30),
    // so setup stops here if fewer were opened.
    ASSERT_EQ(engine->sourceTotal(), CD_SOURCE_LIMIT);
  }
  void TearDown() override {
    // Objects autoreleased during the test are cleared before the engine itself is released.
    PoolManager::getInstance()->getCurrentPool()->clear();
    engine->release();
  }
  // Writes a file at 11025 Hz with byteRamp samples. With format 0 the WAV cases come out 16-bit:
  // s16.wav expects AL_FORMAT_STEREO16, and cut.wav's 4000 mono frames read back as 8000 bytes.
  std::string write(const std::string& name, int channels, int format, int64_t frames = 1000) {
    std::string path = dir.path() + name;
    EXPECT_TRUE(test::writeAudioFile(path, 11025, channels, frames, byteRamp, format));
    return path;
  }
  // The fifth argument is the sound's gain, as MasterGainAndMute's 0.8 × 0.5 = 0.4 shows. Looping
  // keeps the source in AL_PLAYING until something stops it. The result is a source name or one of
  // the CDPlayResult codes.
  uint32_t playLooped(int soundId, int group = 0) { return engine->playSound(soundId, group, 1, 0, 1, true); }
  bool playing(uint32_t source) {
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
  }

  test::TempDir dir;
  CDSoundEngine* engine = nullptr;
};

}  // namespace

// The reader follows the extension; WAV bytes stay raw, other files convert to 16-bit.
TEST_F(CDSoundEngineTest, ReaderChoiceAndRefusals) {
  const int u8 = SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
  // Each case pairs a file with the OpenAL format that the generic reader must report for it.
  struct Case {
    std::string path;
    int format;  // 0: null
  } cases[] = {
      {write("a.WAV", 1, u8), AL_FORMAT_MONO8},
      {write("noext", 1, u8), AL_FORMAT_MONO8},
      {write("s8.wav", 2, u8), AL_FORMAT_STEREO8},
      {write("s16.wav", 2, 0), AL_FORMAT_STEREO16},
      {write("a.mp3", 1, u8), AL_FORMAT_MONO16},
      {write("a.caf", 2, u8), AL_FORMAT_STEREO16},
      {write("a.ogg", 1, SF_FORMAT_OGG), AL_FORMAT_MONO16},
      {write("rifx.wav", 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG), 0},
      {write("float.wav", 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT), 0},
      {write("24.wav", 1, SF_FORMAT_WAV | SF_FORMAT_PCM_24), 0},
      {write("three.wav", 3, 0), 0},
      {write("three.caf", 3, 0), 0},
      {dir.write("text.wav", "not a sound"), 0},
      {dir.path() + "missing.ogg", 0},
  };
  for (const Case& c : cases) {
    Pcm pcm;
    pcm.data = CDGetOpenALAudioData(c.path, &pcm.size, &pcm.format, &pcm.rate);
    // A null result must match exactly the refused cases, and a non-null result exactly the
    // accepted ones.
    EXPECT_EQ(pcm.data != nullptr, c.format != 0) << c.path;
    if (!pcm.data) continue;
    EXPECT_EQ(pcm.format, c.format) << c.path;
    // Every accepted file keeps the 11025 Hz it was written at, whatever its container or
    // extension.
    EXPECT_EQ(pcm.rate, 11025) << c.path;
  }

  // An 8-bit mono WAV: its bytes as stored.
  Pcm raw;
  // The WAV-specific reader on the upper-case name: 1000 mono frames at one byte each give 1000
  // bytes.
  raw.data = CDloadWaveAudioData(dir.path() + "a.WAV", &raw.size, &raw.format, &raw.rate);
  ASSERT_NE(raw.data, nullptr);
  ASSERT_EQ(raw.size, 1000u);
  const auto* bytes = static_cast<const uint8_t*>(raw.data);
  // byteRamp gives ((f & 0xFF) − 128) × 256, which unsigned 8-bit storage turns back into f &
  // 0xFF. Frame 300, for example, is stored as 44.
  for (uint32_t i = 0; i < raw.size; ++i) ASSERT_EQ(bytes[i], i & 0xFF) << i;
}

// A header that claims more data than the file holds never sizes the block.
TEST_F(CDSoundEngineTest, WaveSizeBoundedByFile) {
  // 4000 mono 16-bit frames make 8000 bytes of samples.
  std::string path = write("cut.wav", 1, 0, 4000);
  // Data chunk size field (after "data") claims ~4 GiB.
  FILE* f = fopen(path.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  // A 12-byte RIFF header and a 24-byte fmt chunk put the data tag at offset 36 and its length at
  // offset 40.
  fseek(f, 40, SEEK_SET);
  const uint8_t huge[4] = {0xF0, 0xFF, 0xFF, 0xFF};
  fwrite(huge, 1, 4, f);
  fclose(f);
  Pcm pcm;
  pcm.data = CDloadWaveAudioData(path, &pcm.size, &pcm.format, &pcm.rate);
  ASSERT_NE(pcm.data, nullptr);
  // The claimed length gives way to the bytes actually present: 4000 frames × 2 bytes.
  EXPECT_EQ(pcm.size, 8000u);

  // Decoded effects above the limit are refused.
  const uint64_t old = CDGetMaxAudioDataSize();
  // 1000 Ogg frames decode to 16-bit mono, which is 2000 bytes and over this 1000-byte limit, so
  // the read must be refused.
  CDSetMaxAudioDataSize(1000);
  Pcm big;
  big.data = CDGetOpenALAudioData(write("big.ogg", 1, SF_FORMAT_OGG), &big.size, &big.format, &big.rate);
  EXPECT_EQ(big.data, nullptr);
  // The limit is process-wide and is put back so that later tests decode normally.
  CDSetMaxAudioDataSize(old);
}

// Relative paths name resources in the resource folder.
TEST_F(CDSoundEngineTest, FullPathFromRelativePath) {
  FileUtils* fu = FileUtils::getInstance();
  // The default resource root is shared by the whole process, so it is saved here and restored at
  // the end.
  const std::string oldRoot = fu->getDefaultResourceRootPath();
  // The file has to exist, because only existing relative paths are resolved, as the none.wav case
  // shows.
  dir.write("sounds/hit.wav", "x");
  fu->setDefaultResourceRootPath(dir.path());
  EXPECT_EQ(CDUtilities::fullPathFromRelativePath("sounds/hit.wav"), dir.path() + "sounds/hit.wav");
  // A missing file, an absolute path and the empty string each come back unchanged.
  EXPECT_EQ(CDUtilities::fullPathFromRelativePath("sounds/none.wav"), "sounds/none.wav");
  EXPECT_EQ(CDUtilities::fullPathFromRelativePath("/abs/hit.wav"), "/abs/hit.wav");
  EXPECT_EQ(CDUtilities::fullPathFromRelativePath(""), "");
  fu->setDefaultResourceRootPath(oldRoot);
}

// Buffers: the table grows in steps of 16; durations, sizes and refusals.
TEST_F(CDSoundEngineTest, BuffersGrowAndReport) {
  const std::string tone = dir.path() + "tone.wav";
  // The table starts with 64 ids. Loading id 64 grows it by one step of 16, to 80. Id 100 needs
  // two more steps: 80 → 96 → 112.
  EXPECT_EQ(engine->bufferTotal(), 64);
  EXPECT_TRUE(engine->loadBuffer(64, tone));
  EXPECT_EQ(engine->bufferTotal(), 80);
  EXPECT_TRUE(engine->loadBuffer(100, tone));
  EXPECT_EQ(engine->bufferTotal(), 112);
  // A negative id and an unreadable file are both refused, and the failed load leaves id 3
  // invalid.
  EXPECT_FALSE(engine->loadBuffer(-1, tone));
  EXPECT_FALSE(engine->loadBuffer(3, dir.path() + "missing.wav"));
  EXPECT_FALSE(engine->validateBufferId(3));

  // 88200 bytes of 16-bit stereo is 22050 frames × 4 bytes, which at 22050 Hz is exactly one
  // second.
  std::vector<uint8_t> pcm(88200);
  EXPECT_TRUE(engine->loadBufferFromData(5, pcm.data(), AL_FORMAT_STEREO16, 88200, 22050));
  EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(5), 1.0f);
  EXPECT_EQ(engine->bufferSizeInBytes(5), 88200);
  EXPECT_EQ(engine->bufferFrequencyInHertz(5), 22050);
  // An unloaded id inside the table (6) and an id past its end (200) both report -1.
  EXPECT_EQ(engine->bufferDurationInSeconds(6), -1.0f);
  EXPECT_EQ(engine->bufferSizeInBytes(200), -1);

  // Unloading detaches the buffer from a playing source.
  const uint32_t s = playLooped(5);
  ASSERT_TRUE(playing(s));
  // After the unload, the looping source that used buffer 5 no longer plays.
  EXPECT_TRUE(engine->unloadBuffer(5));
  EXPECT_FALSE(playing(s));
  EXPECT_FALSE(engine->validateBufferId(5));
  // 112 is one past the last id of the grown table, so there is nothing there to unload.
  EXPECT_FALSE(engine->unloadBuffer(112));
}

// Source choice in groups, and the special results.
TEST_F(CDSoundEngineTest, PlaySoundChoosesSources) {
  ASSERT_TRUE(engine->loadBuffer(0, dir.path() + "tone.wav"));
  // Sound 7 was never loaded and -1 is out of range; both answer Muted rather than NoSource.
  EXPECT_EQ(playLooped(7), CDPlayResultMuted);
  EXPECT_EQ(playLooped(-1), CDPlayResultMuted);
  // With only the default group, groups 1 and -1 don't exist and answer NoSource.
  EXPECT_EQ(playLooped(0, 1), CDPlayResultNoSource);
  EXPECT_EQ(playLooped(0, -1), CDPlayResultNoSource);

  // One group of 32: sources in turn; the 33rd takes the first-started one.
  std::vector<uint32_t> started;
  // The default group holds every source, and plays take them in order from source 0.
  for (int i = 0; i < 32; ++i) started.push_back(playLooped(0));
  for (int i = 0; i < 32; ++i) EXPECT_EQ(started[i], engine->sourceName(i));
  // All 32 are playing, so the next play takes over the oldest source instead of failing.
  EXPECT_EQ(playLooped(0), started[0]);
  EXPECT_TRUE(playing(started[0]));

  // Sizes above the sources are refused and the old groups stay.
  EXPECT_FALSE(engine->defineSourceGroups({30, 3}));
  EXPECT_EQ(engine->sourceGroupTotal(), 1u);

  ASSERT_TRUE(engine->defineSourceGroups({2, 30}));
  // With non-interruptible sources, group 0's two sources aren't taken while they play. The third
  // play gets NoSource, and once a is stopped, a is reused.
  engine->setSourceGroupNonInterruptible(0, true);
  uint32_t a = playLooped(0), b = playLooped(0);
  EXPECT_NE(a, b);
  EXPECT_EQ(playLooped(0), CDPlayResultNoSource);
  engine->stopSound(a);
  EXPECT_EQ(playLooped(0), a);

  // As these checks show, a group set enabled answers Muted to plays, and an unknown group index
  // reports false.
  engine->setSourceGroupEnabled(1, true);
  EXPECT_TRUE(engine->sourceGroupEnabled(1));
  EXPECT_EQ(playLooped(0, 1), CDPlayResultMuted);
  EXPECT_FALSE(engine->sourceGroupEnabled(9));
  engine->setSourceGroupEnabled(1, false);
  EXPECT_NE(playLooped(0, 1), CDPlayResultMuted);

  // Pause and resume; resume leaves playing and stopped sources alone.
  engine->pauseSound(a);
  ALint state = 0;
  alGetSourcei(a, AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, AL_PAUSED);
  // Resume only restarts a paused source, so b, which was stopped, stays stopped.
  engine->resumeSound(a);
  EXPECT_TRUE(playing(a));
  engine->stopSound(b);
  engine->resumeSound(b);
  EXPECT_FALSE(playing(b));

  // Turning the whole engine off stops its sources and makes every play answer Muted.
  engine->setEnabled(false);
  EXPECT_FALSE(playing(a));
  EXPECT_EQ(playLooped(0, 1), CDPlayResultMuted);
}

// Master gain through mute: the saved gain returns, a gain set while muted
// takes effect on unmute. It scales this engine's sources, never the listener,
// which the id-based engine's sounds share.
TEST_F(CDSoundEngineTest, MasterGainAndMute) {
  ASSERT_TRUE(engine->loadBuffer(0, dir.path() + "tone.wav"));
  // Gain 0.8 on the sound. What OpenAL hears is this times the master gain: 0.8 × 0.5 = 0.4, and
  // later 0.8 × 0.25 = 0.2.
  const ALuint source = engine->playSound(0, 0, 1.0f, 0.0f, 0.8f, true);
  auto heard = [&] {
    float gain = -1, listener = -1;
    alGetSourcef(source, AL_GAIN, &gain);
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_EQ(listener, 1.0f);
    return gain;
  };
  engine->setMasterGain(0.5f);
  EXPECT_FLOAT_EQ(heard(), 0.4f);
  engine->setMute(true);
  // Mute drives the source gain to 0, while masterGain() still reports the saved 0.5.
  EXPECT_EQ(heard(), 0.0f);
  EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);
  engine->setMute(false);
  EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);
  EXPECT_FLOAT_EQ(heard(), 0.4f);
  engine->setMute(true);
  // A gain set while muted is stored but not heard until unmute.
  engine->setMasterGain(0.25f);
  EXPECT_EQ(heard(), 0.0f);
  engine->setMute(false);
  EXPECT_FLOAT_EQ(engine->masterGain(), 0.25f);
  EXPECT_FLOAT_EQ(heard(), 0.2f);
}

// The asynchronous loader ends at 1.0 and posts its notification; playing meanwhile is safe.
TEST_F(CDSoundEngineTest, AsynchronousLoad) {
  std::atomic<int> completions{0};
  // Counts completion notifications. The observer is removed before the counter it captures goes
  // out of scope.
  host::NotificationCenter::getInstance()->addObserver(this, "kCDN_AsynchLoadComplete", [&] { ++completions; });
  std::vector<CDBufferLoadRequest> requests;
  // Ids 60, 66, …, 102. The highest one forces the table from 64 to 112 ids, as checked
  // afterwards.
  for (int i = 0; i < 8; ++i) requests.push_back({dir.path() + "tone.wav", 60 + i * 6});
  engine->loadBuffersAsynchronously(requests);
  // Each poll plays id 60 while the loader may still be filling buffers.
  ASSERT_TRUE(test::waitUntil([&] { return completions.load() == 1; }, [&] { playLooped(60); }));
  host::NotificationCenter::getInstance()->removeObserver(this);
  // Progress reads exactly 1.0 once the notification has arrived.
  EXPECT_EQ(engine->asynchLoadProgress(), 1.0f);
  EXPECT_EQ(engine->bufferTotal(), 112);
  for (const auto& r : requests) EXPECT_TRUE(engine->validateBufferId(r.soundId)) << r.soundId;
}

// Sound sources: mute keeps the gain set meanwhile, disabled refuses play, release frees the source.
TEST_F(CDSoundEngineTest, SoundSourceLifecycle) {
  ASSERT_TRUE(engine->loadBuffer(0, dir.path() + "tone.wav"));
  // Group 0 gets a single source, so locking it to a sound source leaves no free source for plain
  // plays in that group.
  ASSERT_TRUE(engine->defineSourceGroups({1, 31}));
  EXPECT_EQ(engine->soundSourceForSound(9, 0), nullptr);  // not loaded; the source stays free
  CDSoundSource* source = engine->soundSourceForSound(0, 0);
  ASSERT_NE(source, nullptr);
  // Retained so that it outlives the pool clear below; the final release hands the source back to
  // group 0.
  source->retain();
  EXPECT_EQ(source->soundId(), 0);
  EXPECT_FLOAT_EQ(source->durationInSeconds(), 1.0f);
  EXPECT_EQ(playLooped(0, 0), CDPlayResultNoSource);  // locked

  source->setMute(true);
  // A gain set while muted is kept by gain(), but OpenAL sees 0 until unmute and then sees 0.3.
  source->setGain(0.3f);
  float gain = -1;
  alGetSourcef(source->sourceId(), AL_GAIN, &gain);
  EXPECT_EQ(gain, 0.0f);
  EXPECT_FLOAT_EQ(source->gain(), 0.3f);
  source->setMute(false);
  alGetSourcef(source->sourceId(), AL_GAIN, &gain);
  EXPECT_FLOAT_EQ(gain, 0.3f);

  source->setPan(0.25f);
  EXPECT_FLOAT_EQ(source->pan(), 0.25f);
  source->setLooping(true);
  EXPECT_TRUE(source->play());
  EXPECT_TRUE(source->isPlaying());
  // A disabled source stops and refuses to play.
  source->setEnabled(false);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_FALSE(source->play());
  EXPECT_FALSE(source->isPlaying());

  // Groups pass their state on; a target added to a muted group is muted.
  auto* group = new CDAudioInterruptTargetGroup();
  group->setMute(true);
  // Adding a target to a muted group mutes it at once, and the group's mute leaves enabled alone.
  group->addAudioInterruptTarget(source);
  EXPECT_TRUE(source->mute());
  EXPECT_TRUE(source->enabled());
  group->setMute(false);
  EXPECT_FALSE(source->mute());
  // Once removed, the source no longer follows the group's mute.
  group->removeAudioInterruptTarget(source);
  group->setMute(true);
  EXPECT_FALSE(source->mute());
  group->release();

  PoolManager::getInstance()->getCurrentPool()->clear();
  source->release();
  // After the pool clear and the last release, group 0's only source is free again, so a plain
  // play gets source 0.
  EXPECT_EQ(playLooped(0, 0), engine->sourceName(0));
}

// The curves at their stated points.
TEST(CDFloatInterpolatorTest, Curves) {
  // A tolerance of 0 makes EXPECT_NEAR demand an exact match for that case.
  struct Case {
    int type;
    float start, end, t, expected, tolerance;
  } cases[] = {
      {CDInterpolationLinear, 1, 0, 0.25f, 0.75f, 0},
      {CDInterpolationLinear, 1, 0, 1.0f, 0.0f, 0},
      {CDInterpolationLinear, 1, 0, NAN, 0.0f, 0},
      {CDInterpolationSCurve, 0, 2, 0.5f, 1.0f, 1e-6f},
      {CDInterpolationExponential, 0, 1, 0.0f, 0.0f, 0},
      {CDInterpolationExponential, 0, 1, 0.5f, 0.0303f, 1e-4f},
      {CDInterpolationExponential, 1, 0, 0.5f, 0.0313f, 1e-4f},
      {7, 1, 0, 0.5f, 0.0f, 0},
  };
  for (const Case& c : cases) {
    CDFloatInterpolator curve(c.type, c.start, c.end);
    EXPECT_NEAR(curve.interpolate(c.t), c.expected, c.tolerance) << c.type << " at " << c.t;
  }
  EXPECT_EQ(CDFloatInterpolator(CDInterpolationLinear, 1, 0).interpolate(1.0f), 0.0f);
}

// Faders step their target's property; past the end they set the end value and stop when asked.
TEST_F(CDSoundEngineTest, FadersModifyAndStop) {
  // The engine fader drives masterGain from 1 to 0, so at t = 0.25 the linear value is 0.75.
  auto* fader = new CDSoundEngineFader(engine, CDInterpolationLinear, 1.0f, 0.0f);
  fader->modify(0.25f);
  EXPECT_FLOAT_EQ(engine->masterGain(), 0.75f);
  fader->setEndValue(0.5f);
  EXPECT_EQ(fader->endValue(), 0.5f);
  // Past the end (t = 1.2) the property is set to the end value, which has just been moved to 0.5.
  fader->modify(1.2f);
  EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);
  fader->release();

  ASSERT_TRUE(engine->loadBuffer(0, dir.path() + "tone.wav"));
  CDSoundSource* source = engine->soundSourceForSound(0, 0);
  ASSERT_NE(source, nullptr);
  source->setLooping(true);
  ASSERT_TRUE(source->play());
  auto* sourceFader = new CDSoundSourceFader(source, CDInterpolationLinear, 1.0f, 0.2f);
  // Without the stop flag, reaching the end leaves the source playing.
  sourceFader->modify(1.2f);
  EXPECT_TRUE(source->isPlaying());
  sourceFader->setStopTargetWhenComplete(true);
  // With the flag set, the source gets the end gain of 0.2 and stops.
  sourceFader->modify(1.2f);
  EXPECT_FLOAT_EQ(source->gain(), 0.2f);
  EXPECT_FALSE(source->isPlaying());
  sourceFader->release();

  auto* panner = new CDSoundSourcePanner(source, CDInterpolationLinear, -1.0f, 1.0f);
  // Pan from -1 to 1 at t = 0.5 gives 0.
  panner->modify(0.5f);
  EXPECT_FLOAT_EQ(source->pan(), 0.0f);
  panner->release();
}
