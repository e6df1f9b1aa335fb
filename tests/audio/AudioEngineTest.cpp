/*
 * Drives the public AudioEngine API through the main loop and checks its bookkeeping through the
 * implementation's counters: player count, sources in use and whether its update is scheduled.
 * Each test starts from a reset audio session, with the temp directory on the search paths and
 * three generated WAV files in it. Each ends by ending the engine, running one scheduler update
 * and restoring the search paths and session. A play starts Initializing and reaches Playing only
 * after frames are pumped, so the tests poll with pumpUntil instead of asserting right after
 * play2d. Later tests drive the session interruption handlers and the output shared with
 * SimpleAudioEngine.
 */
#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>

#include "app/Director.h"
#include "audio/AudioEngine.h"
#include "audio/AudioEngineImpl.h"
#include "audio/AudioEngineSessionHandler.h"
#include "audio/AudioFixtures.h"
#include "audio/AudioPlayer.h"
#include "audio/CDAudioManager.h"
#include "audio/CDSoundEngine.h"
#include "audio/SimpleAudioEngine.h"
#include "foundation/FileUtils.h"
#include "foundation/Scheduler.h"
#include "platform/host/AudioOutput.h"
#include "platform/host/AudioSession.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using namespace kite;
using namespace kite::experimental;
using host::AudioSession;

namespace {

class AudioEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Interruption, active and failure flags set by an earlier test would otherwise carry into
    // this one.
    AudioSession::getInstance()->reset();
    scheduler = Director::getInstance()->getScheduler();
    // Kept so TearDown can put back exactly the list that was there before.
    oldPaths = FileUtils::getInstance()->getSearchPaths();
    // Lets the bare names given to play2d and preload resolve to the files written below.
    FileUtils::getInstance()->addSearchPath(dir.path(), true);
    ASSERT_TRUE(test::writeAudioFile(dir.path() + "beep.wav", 22050, 1, 2205));     // 0.1 s
    ASSERT_TRUE(test::writeAudioFile(dir.path() + "tone.wav", 22050, 1, 44100));    // 2 s
    // Six channels: the cache refuses anything beyond stereo, so this is the undecodable file for
    // the failure tests.
    ASSERT_TRUE(test::writeAudioFile(dir.path() + "six.wav", 8000, 6, 800));
  }
  void TearDown() override {
    AudioEngine::end();
    // Runs work posted during the test or by end before the next test's SetUp.
    scheduler->update(0);
    FileUtils::getInstance()->setSearchPaths(oldPaths);
    AudioSession::getInstance()->reset();
  }

  // One frame of the main loop.
  void frame() { scheduler->update(0.05f); }
  template <class Cond>
  bool pumpUntil(Cond cond) {
    // Checks cond and advances one 0.05 s frame between checks, up to waitUntil's 20 s limit;
    // false on timeout, so ASSERT_TRUE fails instead of hanging.
    return test::waitUntil(cond, [this] { frame(); });
  }
  AudioEngineImpl* impl() { return AudioEngine::getImpl(); }

  test::TempDir dir;
  Scheduler* scheduler = nullptr;
  std::vector<std::string> oldPaths;
};

}  // namespace

// A short sound: Initializing, then Playing, then its finish callback with the path as written.
TEST_F(AudioEngineTest, ShortSoundPlaysAndFinishes) {
  // The id comes back at once, while the file is still loading.
  int id = AudioEngine::play2d("beep.wav");
  ASSERT_GE(id, 0);
  EXPECT_EQ(AudioEngine::getState(id), AudioEngine::Initializing);
  EXPECT_FLOAT_EQ(AudioEngine::getDuration(id), AudioEngine::TIME_UNKNOWN);
  // The state check below shows that pausing an Initializing instance leaves its state unchanged.
  AudioEngine::pause(id);  // nothing while initializing
  EXPECT_EQ(AudioEngine::getState(id), AudioEngine::Initializing);
  std::vector<std::pair<int, std::string>> finished;
  AudioEngine::setFinishCallback(id, [&](int i, const std::string& p) { finished.push_back({i, p}); });

  ASSERT_TRUE(pumpUntil([&] { return AudioEngine::getState(id) == AudioEngine::Playing; }));
  // 2205 frames at 22050 Hz is 0.1 s, known only once the data is decoded.
  EXPECT_NEAR(AudioEngine::getDuration(id), 0.1f, 1e-4);
  ASSERT_TRUE(pumpUntil([&] { return !finished.empty(); }));
  // The path comes back as passed to play2d, not as resolved through the search paths.
  EXPECT_EQ(finished, (std::vector<std::pair<int, std::string>>{{id, "beep.wav"}}));
  // A finished id no longer exists, and getState answers Error for it.
  EXPECT_EQ(AudioEngine::getState(id), AudioEngine::Error);
  EXPECT_EQ(impl()->getPlayerCount(), 0u);
  EXPECT_EQ(impl()->getSourcesInUse(), 0);
  // With no players left, the engine's per-frame update is no longer scheduled.
  EXPECT_FALSE(impl()->isUpdateScheduled());
}

// A stopped instance is gone at once and never gets its finish callback.
TEST_F(AudioEngineTest, StoppedInstanceNeverCallsBack) {
  int id = AudioEngine::play2d("tone.wav");
  bool called = false;
  AudioEngine::setFinishCallback(id, [&](int, const std::string&) { called = true; });
  ASSERT_TRUE(pumpUntil([&] { return AudioEngine::getState(id) == AudioEngine::Playing; }));
  AudioEngine::stop(id);
  // The id is gone at once, before any update runs.
  EXPECT_EQ(AudioEngine::getState(id), AudioEngine::Error);
  ASSERT_TRUE(pumpUntil([&] { return impl()->getPlayerCount() == 0; }));
  // Extra frames show that no finish callback arrives late.
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_FALSE(called);
  EXPECT_FALSE(impl()->isUpdateScheduled());
}

// Pause keeps the position, resume goes on from it; seeking within the decoded data works.
TEST_F(AudioEngineTest, PauseResumeAndSeek) {
  int id = AudioEngine::play2d("tone.wav");
  ASSERT_TRUE(pumpUntil([&] { return AudioEngine::getState(id) == AudioEngine::Playing; }));
  // One second lies inside the 2 s tone, so the seek is accepted.
  EXPECT_TRUE(AudioEngine::setCurrentTime(id, 1.0f));
  AudioEngine::pause(id);
  EXPECT_EQ(AudioEngine::getState(id), AudioEngine::Paused);
  float paused = AudioEngine::getCurrentTime(id);
  // Playback continues after the seek, so the position can only have moved past 1.0.
  EXPECT_GE(paused, 1.0f);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // The position stays frozen across 100 ms of wall time while paused.
  EXPECT_FLOAT_EQ(AudioEngine::getCurrentTime(id), paused);
  AudioEngine::resume(id);
  EXPECT_EQ(AudioEngine::getState(id), AudioEngine::Playing);
  ASSERT_TRUE(pumpUntil([&] { return AudioEngine::getCurrentTime(id) > paused; }));
}

// The engine's instance limit and the bounds of setMaxAudioInstance.
TEST_F(AudioEngineTest, InstanceLimit) {
  test::LogCapture log;
  // Twenty-four instances are accepted, and each holds a source even while still Initializing.
  for (int i = 0; i < 24; ++i) ASSERT_GE(AudioEngine::play2d("tone.wav"), 0);
  EXPECT_EQ(AudioEngine::play2d("tone.wav"), AudioEngine::INVALID_AUDIO_ID);
  EXPECT_TRUE(log.contains("Fail to play tone.wav cause by limited max instance of AudioEngine"));
  // A missing file is refused with the same invalid id.
  EXPECT_EQ(AudioEngine::play2d("missing.wav"), AudioEngine::INVALID_AUDIO_ID);
  // Both 0 and 25 fall outside the accepted range, so the limit stays 24.
  for (int n : {0, 25}) EXPECT_FALSE(AudioEngine::setMaxAudioInstance(n));
  EXPECT_EQ(AudioEngine::getMaxAudioInstance(), 24);
  EXPECT_EQ(impl()->getSourcesInUse(), 24);
  AudioEngine::stopAll();
  ASSERT_TRUE(pumpUntil([&] { return impl()->getPlayerCount() == 0; }));
  // Stopping every instance returns every source to the free set.
  EXPECT_EQ(impl()->getSourcesInUse(), 0);
}

// Profiles: at most maxInstances live, and minDelay between two plays.
TEST_F(AudioEngineTest, ProfileLimits) {
  // The fake clock drives the profile's minimum-delay check.
  test::FakeClock clock;
  test::LogCapture log;
  AudioProfile two;
  two.name = "two";
  two.maxInstances = 2;
  int first = AudioEngine::play2d("tone.wav", false, 1.0f, &two);
  ASSERT_GE(first, 0);
  ASSERT_GE(AudioEngine::play2d("tone.wav", false, 1.0f, &two), 0);
  EXPECT_EQ(AudioEngine::play2d("tone.wav", false, 1.0f, &two), AudioEngine::INVALID_AUDIO_ID);
  EXPECT_TRUE(log.contains("Fail to play tone.wav cause by limited max instance of AudioProfile"));
  EXPECT_EQ(AudioEngine::getProfile(first)->maxInstances, 2u);
  // Stopping one instance frees its profile slot at once, so the next play fits.
  AudioEngine::stop(first);
  EXPECT_GE(AudioEngine::play2d("tone.wav", false, 1.0f, &two), 0);

  AudioProfile slow;
  slow.name = "slow";
  slow.minDelay = 0.5;
  EXPECT_GE(AudioEngine::play2d("beep.wav", false, 1.0f, &slow), 0);
  clock.advance(0.2);
  // Only 0.2 s has passed against a minimum of 0.5, so this play is refused.
  EXPECT_EQ(AudioEngine::play2d("beep.wav", false, 1.0f, &slow), AudioEngine::INVALID_AUDIO_ID);
  EXPECT_TRUE(log.contains("Fail to play beep.wav cause by limited minimum delay"));
  clock.advance(0.4);
  // 0.2 + 0.4 = 0.6 s since the accepted play; the refused attempt did not restart the delay, or
  // 0.4 s would fail.
  EXPECT_GE(AudioEngine::play2d("beep.wav", false, 1.0f, &slow), 0);
  // The profile is registered under its name and can be looked up by it.
  EXPECT_EQ(AudioEngine::getProfile("slow")->minDelay, 0.5);
}

// Volumes are clamped; a value already stored never reaches the implementation.
TEST_F(AudioEngineTest, VolumeAndLoopBookkeeping) {
  struct Case {
    float given, stored;
  } cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.5f, 0.5f}};
  for (const Case& c : cases) {
    int id = AudioEngine::play2d("tone.wav", false, c.given);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), c.stored);
    EXPECT_FLOAT_EQ(impl()->getPlayer(id)->getVolume(), c.stored);
  }
  int id = AudioEngine::play2d("tone.wav", false, 0.5f);
  AudioPlayer* player = impl()->getPlayer(id);
  // The player's volume now differs from the value the engine has stored.
  player->setVolume(0.3f);  // behind the engine's back
  player->presetLoop(true);
  AudioEngine::setVolume(id, 0.5f);
  AudioEngine::setLoop(id, false);
  // 0.5 equals the stored volume and false the stored loop flag, so neither call reached the
  // player.
  EXPECT_FLOAT_EQ(player->getVolume(), 0.3f);
  EXPECT_TRUE(player->isLoop());
  AudioEngine::setVolume(id, 0.7f);
  // A new value does pass through and overrides the player's 0.3.
  EXPECT_FLOAT_EQ(player->getVolume(), 0.7f);

  test::LogCapture log;
  // Unknown ids answer false and 0 and log the call that asked.
  EXPECT_FALSE(AudioEngine::isLoop(999));
  EXPECT_FLOAT_EQ(AudioEngine::getVolume(999), 0.0f);
  EXPECT_TRUE(log.contains("AudioEngine::isLoop-->The audio instance 999 is non-existent"));
  EXPECT_TRUE(log.contains("AudioEngine::getVolume-->The audio instance 999 is non-existent"));
}

// Preload callbacks: in order for a loading path, at once for a loaded or missing one.
TEST_F(AudioEngineTest, PreloadCallbacks) {
  std::vector<std::string> calls;
  AudioEngine::preload("missing.wav", [&](bool ok) { calls.push_back(ok ? "missing+" : "missing-"); });
  // A missing path answers synchronously with false.
  EXPECT_EQ(calls, std::vector<std::string>{"missing-"});
  AudioEngine::preload("tone.wav", [&](bool ok) { calls.push_back(ok ? "a+" : "a-"); });
  AudioEngine::preload("tone.wav", [&](bool ok) { calls.push_back(ok ? "b+" : "b-"); });
  // Both callbacks for the path being loaded wait for the decode and then run in registration
  // order.
  ASSERT_TRUE(pumpUntil([&] { return calls.size() == 3; }));
  EXPECT_EQ(calls, (std::vector<std::string>{"missing-", "a+", "b+"}));
  AudioEngine::preload("tone.wav", [&](bool ok) { calls.push_back(ok ? "c+" : "c-"); });
  // A path already loaded answers within the preload call.
  EXPECT_EQ(calls.back(), "c+");
  AudioEngine::preload("six.wav", [&](bool ok) { calls.push_back(ok ? "six+" : "six-"); });
  // The undecodable file fails asynchronously, after decoding is attempted.
  ASSERT_TRUE(pumpUntil([&] { return calls.back() == "six-"; }));
}

// An undecodable file keeps its instance Initializing with its source until stopped;
// then the next update reclaims it and unschedules itself.
TEST_F(AudioEngineTest, FailedDecodeHeldUntilStopped) {
  int id = AudioEngine::play2d("six.wav");
  ASSERT_GE(id, 0);
  // The failure is read from the cache itself, since the instance's state does not change.
  ASSERT_TRUE(pumpUntil([&] { return impl()->getCache("six.wav")->isFailed(); }));
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(AudioEngine::getState(id), AudioEngine::Initializing);
  // The failed instance stays Initializing and keeps its one source.
  EXPECT_EQ(impl()->getSourcesInUse(), 1);
  AudioEngine::stop(id);
  frame();
  // A single frame after stop reclaims the player and its source.
  EXPECT_EQ(impl()->getPlayerCount(), 0u);
  EXPECT_EQ(impl()->getSourcesInUse(), 0);
  EXPECT_FALSE(impl()->isUpdateScheduled());
}

// Uncaching a path whose decode is queued or running, then playing it again.
TEST_F(AudioEngineTest, UncacheWhileLoading) {
  for (int i = 0; i < 3; ++i) {
    int id = AudioEngine::play2d("tone.wav");
    AudioEngine::uncache("tone.wav");
    // Uncaching right after play2d ends the instance at once, whatever stage its decode has
    // reached.
    EXPECT_EQ(AudioEngine::getState(id), AudioEngine::Error);
  }
  ASSERT_TRUE(pumpUntil([&] { return impl()->getPlayerCount() == 0; }));
  int id = AudioEngine::play2d("tone.wav");
  // Playing the path again decodes it afresh and reaches Playing.
  ASSERT_TRUE(pumpUntil([&] { return AudioEngine::getState(id) == AudioEngine::Playing; }));
}

// A finish callback may stop and play: the table is settled before it runs.
TEST_F(AudioEngineTest, FinishCallbackMayChangeThePlayers) {
  int longID = AudioEngine::play2d("tone.wav");
  int shortID = AudioEngine::play2d("beep.wav");
  int next = AudioEngine::INVALID_AUDIO_ID;
  AudioEngine::setFinishCallback(shortID, [&](int, const std::string&) {
    // Stopping and playing from inside a finish callback operates on the settled player table.
    AudioEngine::stop(longID);
    next = AudioEngine::play2d("beep.wav");
  });
  ASSERT_TRUE(pumpUntil([&] { return next != AudioEngine::INVALID_AUDIO_ID; }));
  EXPECT_EQ(AudioEngine::getState(longID), AudioEngine::Error);
  // Every player, including the beep started in the callback, finishes and is removed.
  ASSERT_TRUE(pumpUntil([&] { return impl()->getPlayerCount() == 0; }));
}

// The default profile's record outlives end(); plays count against it.
TEST_F(AudioEngineTest, DefaultProfileSurvivesEnd) {
  AudioProfile* profile = AudioEngine::getDefaultProfile();
  // Mutating the returned record changes what later plays are checked against.
  profile->maxInstances = 1;
  ASSERT_GE(AudioEngine::play2d("tone.wav"), 0);
  EXPECT_EQ(AudioEngine::play2d("tone.wav"), AudioEngine::INVALID_AUDIO_ID);
  AudioEngine::end();
  EXPECT_EQ(AudioEngine::getDefaultProfile(), profile);
  // end keeps the same record but leaves maxInstances at 0.
  EXPECT_EQ(profile->maxInstances, 0u);
  profile->maxInstances = 1;
  int id = AudioEngine::play2d("tone.wav");
  // Ids restart at 0 after end.
  EXPECT_EQ(id, 0);  // a new implementation counts from 0
  EXPECT_EQ(AudioEngine::getProfile(id), profile);
  // Put back to what end leaves, so later tests see the same starting value.
  profile->maxInstances = 0;
}

// Interruptions: began drops the context; ended in the background restores it on became-active.
TEST_F(AudioEngineTest, SessionInterruptions) {
  ASSERT_TRUE(AudioEngine::lazyInit());
  auto* session = AudioSession::getInstance();
  ALCcontext* context = alcGetCurrentContext();
  ASSERT_NE(context, nullptr);

  session->postInterruption(AudioSession::Interruption::BEGAN);
  // BEGAN clears the current OpenAL context.
  EXPECT_EQ(alcGetCurrentContext(), nullptr);
  session->setApplicationActive(false);
  session->postInterruption(AudioSession::Interruption::ENDED);
  // ENDED while the application is inactive leaves the context cleared.
  EXPECT_EQ(alcGetCurrentContext(), nullptr);
  session->postBecameActive();
  // Becoming active restores the same context and sets the ambient category.
  EXPECT_EQ(alcGetCurrentContext(), context);
  EXPECT_EQ(session->getCategory(), "AVAudioSessionCategoryAmbient");

  // Ended while active: restored at once.
  session->postInterruption(AudioSession::Interruption::BEGAN);
  session->postInterruption(AudioSession::Interruption::ENDED);
  // ENDED while the application is active restores the context at once.
  EXPECT_EQ(alcGetCurrentContext(), context);
  EXPECT_TRUE(session->isActive());

  // A refused category leaves the context off and says so.
  test::LogCapture log;
  session->postInterruption(AudioSession::Interruption::BEGAN);
  session->setApplicationActive(false);
  session->postInterruption(AudioSession::Interruption::ENDED);
  // The first flag makes setting the category fail.
  session->setFailures(true, false);
  session->postBecameActive();
  EXPECT_EQ(alcGetCurrentContext(), nullptr);
  EXPECT_TRUE(log.contains("Fail to set audio session."));
  session->setFailures(false, false);
  // Restored by hand because the failed path left the context cleared.
  alcMakeContextCurrent(context);
}

// The older session service's listener.
TEST_F(AudioEngineTest, LegacyInterruptionListener) {
  ASSERT_TRUE(AudioEngine::lazyInit());
  ALCcontext* context = alcGetCurrentContext();
  test::LogCapture log;
  AudioEngineSessionHandler::interruptionListener(nullptr, AudioSession::LEGACY_BEGIN_INTERRUPTION);
  // The legacy begin state clears the context just as BEGAN does.
  EXPECT_EQ(alcGetCurrentContext(), nullptr);
  AudioSession::getInstance()->setFailures(false, true);
  AudioEngineSessionHandler::interruptionListener(nullptr, AudioSession::LEGACY_END_INTERRUPTION);
  EXPECT_TRUE(log.contains("Error setting audio session active! -1"));
  // Activation fails and is logged with its code, yet the context is still restored.
  EXPECT_EQ(alcGetCurrentContext(), context);
  AudioEngineSessionHandler::interruptionListener(nullptr, 7);  // other states: nothing
  EXPECT_EQ(alcGetCurrentContext(), context);
}

// A start that fails on its own (here no current context) is dropped by the next
// update without a finish callback, and its source returns to the free set.
TEST_F(AudioEngineTest, FailedStartFreesItsSource) {
  bool loaded = false;
  // Preloading first makes play2d start synchronously, so its start runs inside the cleared
  // context below.
  AudioEngine::preload("beep.wav", [&](bool ok) { loaded = ok; });
  ASSERT_TRUE(pumpUntil([&] { return loaded; }));
  ALCcontext* context = alcGetCurrentContext();
  test::LogCapture log;
  // The context is cleared only around play2d; everything after it runs with the context back.
  alcMakeContextCurrent(nullptr);
  int id = AudioEngine::play2d("beep.wav");
  alcMakeContextCurrent(context);
  ASSERT_GE(id, 0);
  // The start fails inside play2d, yet a valid id is returned.
  EXPECT_TRUE(log.contains("alSourcePlay error code"));
  bool called = false;
  AudioEngine::setFinishCallback(id, [&](int, const std::string&) { called = true; });
  ASSERT_TRUE(pumpUntil([&] { return impl()->getPlayerCount() == 0; }));
  EXPECT_EQ(AudioEngine::getState(id), AudioEngine::Error);
  EXPECT_EQ(impl()->getSourcesInUse(), 0);
  // The failed start is reclaimed with its source, and no finish callback is called for it.
  EXPECT_FALSE(called);
}

// Both engines play through one output: one context, effects that end do not
// end the music, either engine's end leaves the other playing, and the last end
// closes the device.
TEST_F(AudioEngineTest, SharesTheOutputWithTheSimpleEngine) {
  // The music loops so it outlives every effect in this test.
  int music = AudioEngine::play2d("tone.wav", true);
  ASSERT_GE(music, 0);
  ASSERT_TRUE(pumpUntil([&] { return AudioEngine::getState(music) == AudioEngine::Playing; }));
  auto* simple = KiteSound::SimpleAudioEngine::getInstance();
  const unsigned int effect = simple->playEffect("beep.wav");
  ASSERT_NE(effect, CDPlayResultMuted);
  // Both engines report the same OpenAL context.
  EXPECT_EQ(CDAudioManager::sharedManager()->soundEngine()->openALContext(), AudioEngineImpl::getContext());
  ASSERT_TRUE(pumpUntil([&] {
    ALint state = 0;
    alGetSourcei(effect, AL_SOURCE_STATE, &state);
    return state == AL_STOPPED;
  }));
  // Frames after the effect stops show that the music keeps playing.
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(AudioEngine::getState(music), AudioEngine::Playing);

  auto sourceState = [&](ALuint source) {
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
  };
  // The source is read before end, while the engine still holds the player.
  const ALuint musicSource = impl()->getPlayer(music)->getSource();
  KiteSound::SimpleAudioEngine::end();
  // Ending the simple engine leaves the shared context current.
  EXPECT_EQ(alcGetCurrentContext(), AudioEngineImpl::getContext());
  EXPECT_EQ(sourceState(musicSource), AL_PLAYING);
  for (int i = 0; i < 4; ++i) frame();
  EXPECT_EQ(AudioEngine::getState(music), AudioEngine::Playing);

  const unsigned int again = KiteSound::SimpleAudioEngine::getInstance()->playEffect("tone.wav", true);
  AudioEngine::end();
  // The simple engine's looping effect still holds the output after AudioEngine ends.
  EXPECT_NE(host::sharedAudioContext(), nullptr);
  EXPECT_EQ(sourceState(again), AL_PLAYING);
  KiteSound::SimpleAudioEngine::end();
  // The second engine's end is the last one, so the shared context is gone.
  EXPECT_EQ(host::sharedAudioContext(), nullptr);
  EXPECT_EQ(alcGetCurrentContext(), nullptr);
}
