/*
 * Drives the audio manager and the path-based simple engine through a host audio session that
 * tests can steer: whether other audio plays, the audio route, activation failures and
 * interruptions. The fixture resets the session, puts the temporary folder first on the search
 * paths and writes four WAV files. Teardown ends both singletons, restores the default mode and
 * sleep function, runs one scheduler update, and puts back the paths and the session. The tests
 * cover mode rules, music transport and completion, app lifecycle notifications, interruption
 * recovery, singleton rebuilds, and effect and music calls by file name.
 */
#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>

#include <cmath>
#include <vector>

#include "app/Director.h"
#include "audio/AudioFixtures.h"
#include "audio/CDAudioManager.h"
#include "audio/CDSoundEngine.h"
#include "audio/SimpleAudioEngine.h"
#include "audio/SimpleAudioEnginePlatform.h"
#include "foundation/FileUtils.h"
#include "foundation/Scheduler.h"
#include "platform/host/AudioSession.h"
#include "platform/host/LongAudioPlayer.h"
#include "platform/host/NotificationCenter.h"
#include "support/TempDir.h"

using namespace kite;
using host::AudioSession;

namespace {

class SimpleAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioSession::getInstance()->reset();
    oldPaths = FileUtils::getInstance()->getSearchPaths();
    FileUtils::getInstance()->addSearchPath(dir.path(), true);
    // music.wav is long enough to be playing at every check, while short.wav ends within a few
    // scheduler polls.
    ASSERT_TRUE(test::writeAudioFile(dir.path() + "music.wav", 22050, 2, 44100, test::rampSample));  // 2 s
    ASSERT_TRUE(test::writeAudioFile(dir.path() + "short.wav", 22050, 1, 2205, test::rampSample));   // 0.1 s
    ASSERT_TRUE(test::writeAudioFile(dir.path() + "fx.wav", 22050, 1, 22050, test::rampSample));
    ASSERT_TRUE(test::writeAudioFile(dir.path() + "fx2.wav", 22050, 1, 22050, test::rampSample));
  }
  void TearDown() override {
    // Both singletons are ended so that the next test builds a fresh stack.
    KiteSound::SimpleAudioEngine::end();
    CDAudioManager::end();
    // The sleep function and the mode are static settings and would otherwise carry into later
    // tests.
    CDAudioManager::setSleepFunction(nullptr);
    CDAudioManager::configure(CDAudioManagerMode::EffectsAndMusicIfNoOtherAudio);
    Director::getInstance()->getScheduler()->update(0);
    FileUtils::getInstance()->setSearchPaths(oldPaths);
    AudioSession::getInstance()->reset();
  }
  CDAudioManager* manager(CDAudioManagerMode mode) {
    // configure is called first so that its mode applies to the manager that sharedManager
    // returns.
    CDAudioManager::configure(mode);
    return CDAudioManager::sharedManager();
  }
  std::string path(const std::string& name) { return dir.path() + name; }
  static bool playing(uint32_t source) {
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
  }

  test::TempDir dir;
  std::vector<std::string> oldPaths;
};

}  // namespace

// Each mode's session category and music rule, with other audio playing and not.
TEST_F(SimpleAudioTest, CDAudioManagerModeTable) {
  // Each row gives a mode number, whether other audio plays, the session category expected after
  // setMode, and willPlayBackgroundMusic. In both of its rows, mode 9 answers as mode 2 does.
  struct Case {
    int mode;
    bool otherAudio;
    const char* category;
    bool music;
  } cases[] = {
      {0, false, "AVAudioSessionCategoryAmbient", false},
      {0, true, "AVAudioSessionCategoryAmbient", false},
      {1, false, "AVAudioSessionCategorySoloAmbient", true},
      {1, true, "AVAudioSessionCategorySoloAmbient", true},
      {2, false, "AVAudioSessionCategorySoloAmbient", true},
      {2, true, "AVAudioSessionCategoryAmbient", false},
      {3, true, "AVAudioSessionCategoryPlayback", true},
      {4, true, "AVAudioSessionCategoryPlayAndRecord", true},
      {9, false, "AVAudioSessionCategorySoloAmbient", true},
      {9, true, "AVAudioSessionCategoryAmbient", false},
  };
  CDAudioManager* m = manager(CDAudioManagerMode::EffectsOnly);
  EXPECT_EQ(CDAudioManager::sharedManagerState(), CDAudioManagerState::Initialised);
  EXPECT_FALSE(m->isDeviceMuted());
  // An empty audio route makes the device count as muted.
  AudioSession::getInstance()->setAudioRoute("");
  EXPECT_TRUE(m->isDeviceMuted());
  for (const Case& c : cases) {
    // Other audio is set before setMode, whose category and music rule depend on it.
    AudioSession::getInstance()->setOtherAudioPlaying(c.otherAudio);
    m->setMode(static_cast<CDAudioManagerMode>(c.mode));
    EXPECT_EQ(AudioSession::getInstance()->getCategory(), c.category) << c.mode << " " << c.otherAudio;
    EXPECT_EQ(m->willPlayBackgroundMusic(), c.music) << c.mode << " " << c.otherAudio;
  }
}

// With other audio playing in mode 2, music loads but neither plays nor resumes.
TEST_F(SimpleAudioTest, CDAudioManagerOtherAudioHoldsMusic) {
  // Other audio is already playing when the manager is built in mode 2.
  AudioSession::getInstance()->setOtherAudioPlaying(true);
  CDAudioManager* m = manager(CDAudioManagerMode::EffectsAndMusicIfNoOtherAudio);
  m->playBackgroundMusic(path("music.wav"), true);
  EXPECT_EQ(m->backgroundMusic()->audioSourceFilePath(), path("music.wav"));
  ASSERT_NE(m->backgroundMusic()->audioSourcePlayer(), nullptr);
  // Looping music reports -1 loops; non-looping music reports 0, as the transport test checks.
  EXPECT_EQ(m->backgroundMusic()->numberOfLoops(), -1);
  EXPECT_FALSE(m->isBackgroundMusicPlaying());
  // Pause followed by resume must not start music that mode 2 held back.
  m->pauseBackgroundMusic();
  m->resumeBackgroundMusic();
  EXPECT_FALSE(m->isBackgroundMusicPlaying());
}

// Transport: resume after stop plays nothing, after pause continues; rewind restarts.
TEST_F(SimpleAudioTest, CDAudioManagerTransport) {
  CDAudioManager* m = manager(CDAudioManagerMode::EffectsAndMusic);
  m->playBackgroundMusic(path("music.wav"), false);
  EXPECT_EQ(m->backgroundMusic()->numberOfLoops(), 0);
  EXPECT_TRUE(m->isBackgroundMusicPlaying());
  m->stopBackgroundMusic();
  m->resumeBackgroundMusic();
  EXPECT_FALSE(m->isBackgroundMusicPlaying());
  // Playing the music object directly restarts it, so that the pause case starts from playing.
  m->backgroundMusic()->play();
  m->pauseBackgroundMusic();
  EXPECT_FALSE(m->isBackgroundMusicPlaying());
  m->resumeBackgroundMusic();
  EXPECT_TRUE(m->isBackgroundMusicPlaying());
  m->pauseBackgroundMusic();
  // Rewinding from pause plays from the start: the current time is under half a second of the
  // two-second file.
  m->rewindBackgroundMusic();
  EXPECT_TRUE(m->isBackgroundMusicPlaying());
  EXPECT_LT(m->backgroundMusic()->audioSourcePlayer()->currentTime(), 0.5);

  // A file the player cannot read: loaded, nothing plays.
  m->playBackgroundMusic(path("missing.wav"), false);
  EXPECT_EQ(m->backgroundMusic()->audioSourcePlayer(), nullptr);
  EXPECT_FALSE(m->isBackgroundMusicPlaying());
}

// Music that ends calls the completion listener on the main thread.
TEST_F(SimpleAudioTest, CDAudioManagerMusicFinishes) {
  CDAudioManager* m = manager(CDAudioManagerMode::EffectsAndMusic);
  int finished = 0;
  m->setBackgroundMusicCompletionListener([&] { ++finished; });
  m->playBackgroundMusic(path("short.wav"), false);
  Scheduler* scheduler = Director::getInstance()->getScheduler();
  // Completion reaches the listener through the scheduler, so each poll advances it by 10 ms until
  // the listener has run once.
  ASSERT_TRUE(test::waitUntil([&] { return finished == 1; }, [&] { scheduler->update(0.01f); }));
  EXPECT_FALSE(m->isBackgroundMusicPlaying());
}

// The three resign behaviours.
TEST_F(SimpleAudioTest, CDAudioManagerResignBehaviours) {
  CDAudioManager* m = manager(CDAudioManagerMode::EffectsAndMusic);
  auto* center = host::NotificationCenter::getInstance();
  struct Case {
    CDResignBehavior behaviour;
    bool playingWhileResigned;
    bool playingAfter;
  } cases[] = {
      {CDResignBehavior::DoNothing, true, true},
      {CDResignBehavior::Stop, false, false},
      // Stopped while resigned, played again from where it stopped when active.
      {CDResignBehavior::StopAndResume, false, true},
  };
  for (const Case& c : cases) {
    // Each case restarts looping music under the behaviour being checked.
    m->setResignBehavior(c.behaviour, true);
    m->playBackgroundMusic(path("music.wav"), true);
    ASSERT_TRUE(m->isBackgroundMusicPlaying());
    center->postNotification("UIApplicationWillResignActiveNotification");
    // Resigning switches the session to Ambient whatever the behaviour is, and becoming active
    // switches it back to SoloAmbient.
    EXPECT_EQ(AudioSession::getInstance()->getCategory(), "AVAudioSessionCategoryAmbient");
    EXPECT_EQ(m->isBackgroundMusicPlaying(), c.playingWhileResigned) << int(c.behaviour);
    if (c.behaviour == CDResignBehavior::StopAndResume) {
      // Only StopAndResume is checked for the system-paused mark.
      EXPECT_TRUE(m->backgroundMusic()->systemPaused());
    }
    center->postNotification("UIApplicationDidBecomeActiveNotification");
    EXPECT_EQ(AudioSession::getInstance()->getCategory(), "AVAudioSessionCategorySoloAmbient");
    EXPECT_EQ(m->isBackgroundMusicPlaying(), c.playingAfter) << int(c.behaviour);
  }
  // Termination stops the music, even under the last behaviour, StopAndResume.
  center->postNotification("UIApplicationWillTerminateNotification");
  EXPECT_FALSE(m->isBackgroundMusicPlaying());
}

// An interruption drops the context; a failing activation is retried ten times, 0.5 s apart.
TEST_F(SimpleAudioTest, CDAudioManagerInterruptionRecovery) {
  std::vector<double> sleeps;
  // The hook records each wait it is asked for and does not sleep, so ten retries cost no time.
  CDAudioManager::setSleepFunction([&](double s) { sleeps.push_back(s); });
  CDAudioManager* m = manager(CDAudioManagerMode::EffectsAndMusic);
  AudioSession* session = AudioSession::getInstance();
  session->postInterruption(AudioSession::Interruption::BEGAN);
  // The start of an interruption leaves no current OpenAL context.
  EXPECT_EQ(alcGetCurrentContext(), nullptr);
  session->setFailures(false, true);
  session->postInterruption(AudioSession::Interruption::ENDED);
  // With activation failing, the recovery waits 0.5 s ten times and then makes the engine's
  // context current.
  EXPECT_EQ(sleeps, std::vector<double>(10, 0.5));
  EXPECT_EQ(alcGetCurrentContext(), m->soundEngine()->openALContext());

  // A play without a context while interrupted restores it.
  session->setFailures(false, false);
  ASSERT_TRUE(m->soundEngine()->loadBuffer(0, path("fx.wav")));
  session->postInterruption(AudioSession::Interruption::BEGAN);
  // Playing while interrupted, with activation working again, restores the context with no further
  // waits: sleeps stays at ten.
  m->soundEngine()->playSound(0, 0, 1, 0, 1, false);
  EXPECT_EQ(alcGetCurrentContext(), m->soundEngine()->openALContext());
  EXPECT_EQ(sleeps.size(), 10u);
}

// Singletons: a second instance is null; after end the next use builds a new stack.
TEST_F(SimpleAudioTest, CDAudioManagerEndAndRebuild) {
  int posted = 0;
  // Counts initialisation notifications, one per manager built.
  host::NotificationCenter::getInstance()->addObserver(this, "kCDN_AudioManagerInitialised", [&] { ++posted; });
  CDAudioManager* first = manager(CDAudioManagerMode::EffectsAndMusic);
  CDSoundEngine* firstEngine = first->soundEngine();
  EXPECT_EQ(posted, 1);
  // While a shared instance exists, create returns null, for the manager and for the simple
  // engine.
  EXPECT_EQ(CDAudioManager::create(CDAudioManagerMode::EffectsOnly), nullptr);
  EXPECT_NE(SimpleAudioEngine::sharedEngine(), nullptr);
  EXPECT_EQ(SimpleAudioEngine::create(), nullptr);
  // Ending the simple engine ends the manager too, so sharedManager builds a second one and posts
  // again.
  SimpleAudioEngine::end();
  CDAudioManager* second = CDAudioManager::sharedManager();
  EXPECT_EQ(posted, 2);
  EXPECT_NE(second->soundEngine(), nullptr);
  EXPECT_TRUE(second->soundEngine()->functioning());
  (void)firstEngine;
  host::NotificationCenter::getInstance()->removeObserver(this);

  // An asynchronous start only runs from the uninitialised state.
  CDAudioManager::end();
  // After end the state is uninitialised, so the asynchronous start runs, and it has reached
  // Initialised by the next check.
  CDAudioManager::initAsynchronously(CDAudioManagerMode::EffectsOnly);
  EXPECT_EQ(CDAudioManager::sharedManagerState(), CDAudioManagerState::Initialised);
}

// Effects by path: shared buffers, unloading, special ids, volumes.
TEST_F(SimpleAudioTest, SimpleAudioEngineEffects) {
  KiteSound::SimpleAudioEngine::end();  // nothing made yet
  auto* audio = KiteSound::SimpleAudioEngine::getInstance();
  CDSoundEngine* engine = CDAudioManager::sharedManager()->soundEngine();

  // A missing file plays nothing and answers Muted.
  EXPECT_EQ(audio->playEffect("missing.wav"), CDPlayResultMuted);
  const unsigned first = audio->playEffect("fx.wav", true);
  // Real source names fall below the special result codes.
  ASSERT_LT(first, CDPlayResultMuted);
  const unsigned again = audio->playEffect("fx.wav", true);
  // Both plays loop, so the second takes another source while sharing buffer 0.
  EXPECT_NE(again, first);
  EXPECT_TRUE(engine->validateBufferId(0));
  EXPECT_FALSE(engine->validateBufferId(1));  // the second play loaded nothing

  // Unloading a playing effect stops it; its id goes to the next new file.
  ASSERT_TRUE(playing(first));
  // Unloading by path stops the sources playing that file and frees buffer id 0, which the next
  // new file then takes.
  audio->unloadEffect("fx.wav");
  EXPECT_FALSE(playing(first));
  EXPECT_FALSE(engine->validateBufferId(0));
  audio->preloadEffect("fx2.wav");
  EXPECT_TRUE(engine->validateBufferId(0));
  EXPECT_FALSE(engine->validateBufferId(1));

  // An effect id names a source: after 32 more plays it stops the latest one.
  const unsigned old = audio->playEffect("fx2.wav", true);
  unsigned latest = 0;
  // With old still looping, CD_SOURCE_LIMIT more plays go round every source and end on old's
  // source again.
  for (int i = 0; i < CD_SOURCE_LIMIT; ++i) latest = audio->playEffect("fx2.wav", true);
  ASSERT_EQ(latest, old);
  // Stopping by the old id stops whatever now plays on that source.
  audio->stopEffect(old);
  EXPECT_FALSE(playing(latest));

  // Volumes are clamped: 1.7 gives 1.0, -1 gives 0, and NaN gives 1.0.
  audio->setEffectsVolume(1.7f);
  EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 1.0f);
  audio->setEffectsVolume(0.4f);
  // The effects volume is the sound engine's master gain.
  EXPECT_FLOAT_EQ(engine->masterGain(), 0.4f);
  audio->setBackgroundMusicVolume(-1.0f);
  EXPECT_EQ(audio->getBackgroundMusicVolume(), 0.0f);
  audio->setBackgroundMusicVolume(NAN);
  EXPECT_EQ(audio->getBackgroundMusicVolume(), 1.0f);
}

// Music by path through the whole stack; stop ignores its flag.
TEST_F(SimpleAudioTest, SimpleAudioEngineMusic) {
  // With no other audio playing, willPlayBackgroundMusic is true.
  AudioSession::getInstance()->setOtherAudioPlaying(false);
  auto* audio = KiteSound::SimpleAudioEngine::getInstance();
  EXPECT_TRUE(audio->willPlayBackgroundMusic());
  audio->playBackgroundMusic("music.wav", true);
  // The bare name is found through the search path added in SetUp.
  EXPECT_EQ(CDAudioManager::sharedManager()->backgroundMusic()->audioSourceFilePath(), path("music.wav"));
  EXPECT_TRUE(audio->isBackgroundMusicPlaying());
  audio->stopBackgroundMusic(true);
  EXPECT_FALSE(audio->isBackgroundMusicPlaying());
  // Music is started again so that the stop with false can be checked as well.
  audio->playBackgroundMusic("music.wav");
  audio->stopBackgroundMusic(false);
  EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}
