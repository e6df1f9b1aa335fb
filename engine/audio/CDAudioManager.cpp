/*
 * Implements the simple audio stack's manager and its long-audio channels. CDLongAudioSource wraps
 * one host long-audio player per loaded path and keeps volume, mute, loops and pause state so they
 * can be applied to each new player. CDAudioManager is a lazily created process-wide instance
 * guarded by s_managerLock; it owns the effects engine and two channels and maps a mode to a
 * session category. Session interruptions, resign and activate notices, and bad-context notices
 * suspend or restore the OpenAL context. end releases the shared instance only after any
 * asynchronous initialiser has finished.
 */
#include "audio/CDAudioManager.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "audio/CDOpenALSupport.h"
#include "audio/CDSoundEngine.h"
#include "platform/host/AudioSession.h"
#include "platform/host/LongAudioPlayer.h"
#include "platform/host/NotificationCenter.h"

namespace kite {

namespace {
// Guards creation and clearing of s_sharedManager and the start of the asynchronous initialiser.
std::mutex s_managerLock;
CDAudioManager* s_sharedManager = nullptr;
// Atomic, because sharedManagerState may be read while the initialiser thread creates the manager.
std::atomic<CDAudioManagerState> s_state{CDAudioManagerState::Uninitialised};
CDAudioManagerMode s_configuredMode = CDAudioManagerMode::EffectsAndMusicIfNoOtherAudio;
std::thread s_asynchInitialiser;
// Empty unless a test sets it; sleepSeconds then calls it instead of sleeping.
std::function<void(double)> s_sleep;

void sleepSeconds(double seconds) {
  if (s_sleep)
    s_sleep(seconds);
  else
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}
}  // namespace

// CDLongAudioSource

CDLongAudioSource::CDLongAudioSource() = default;
CDLongAudioSource::~CDLongAudioSource() = default;

void CDLongAudioSource::load(const std::string& path) {
  // Reloading the loaded path keeps the player and restarts it from the start, since rewind seeks
  // to 0 and plays.
  if (_state == 1 && path == _filePath) {
    pause();
    rewind();
  } else {
    // The old player is destroyed before the new one is created.
    _player.reset();
    _filePath = path;
    _player = host::LongAudioPlayer::create(CDUtilities::fullPathFromRelativePath(path));
    // If no player can be created, _state still becomes 1, but every player call is skipped.
    if (_player) {
      _player->prepareToPlay();
      _player->setFinishedCallback([this](bool ok) { audioPlayerDidFinishPlaying(ok); });
      if (_delegate) _delegate->cdAudioSourceFileDidChange(this);
    }
  }
  if (_player) {
    // Applies the stored volume (0 while muted) and loop count to the player, whether it is new or
    // reused.
    _player->setVolume(_mute ? 0.0f : _volume);
    _player->setNumberOfLoops(_numberOfLoops);
  }
  _state = 1;
}

void CDLongAudioSource::play() {
  if (!_enabled) return;
  // Also clears the mark a resign set, so a later activation does not play the channel again.
  _systemPaused = _paused = _stopped = false;
  if (_player) _player->play();
}

void CDLongAudioSource::stop() {
  _paused = false;
  // _stopped makes resume do nothing until play or rewind.
  _stopped = true;
  if (_player) _player->stop();
}

void CDLongAudioSource::pause() {
  _paused = true;
  if (_player) _player->pause();
}

void CDLongAudioSource::rewind() {
  _paused = false;
  if (_player) {
    _player->setCurrentTime(0);
    _player->play();
  }
  _stopped = false;
}

void CDLongAudioSource::resume() {
  if (_stopped) return;
  _paused = false;
  if (_player) _player->play();
}

bool CDLongAudioSource::isPlaying() const { return _state == 1 && _player && _player->isPlaying(); }

void CDLongAudioSource::setVolume(float volume) {
  _volume = volume;
  // The stored volume always changes, but the player hears it only while unmuted; unmuting applies
  // it later.
  if (_state == 1 && !_mute && _player) _player->setVolume(volume);
}

void CDLongAudioSource::setMute(bool mute) {
  if (mute == _mute) return;
  // Unmuting restores the stored volume, not the player's earlier one.
  if (_player) _player->setVolume(mute ? 0.0f : _volume);
  _mute = mute;
}

void CDLongAudioSource::setEnabled(bool enabled) {
  if (enabled == _enabled) return;
  _enabled = enabled;
  if (!enabled) {
    pause();
    // Disabling pauses and seeks to 0; enabling again does not restart playback, it only lets play
    // work again.
    if (_player) _player->setCurrentTime(0);
  }
}

void CDLongAudioSource::setNumberOfLoops(int64_t loops) {
  // playBackgroundMusic passes -1 when asked to loop and 0 otherwise.
  if (_player) _player->setNumberOfLoops(loops);
  _numberOfLoops = loops;
}

void CDLongAudioSource::audioPlayerDidFinishPlaying(bool) {
  if (_delegate) _delegate->cdAudioSourceDidFinishPlaying(this);
}

void CDLongAudioSource::audioPlayerEndInterruption() {
  // The background channel stays silent after an interruption if the shared manager will not play
  // music; other channels, or no manager, play again.
  if (_backgroundMusic) {
    CDAudioManager* m = s_sharedManager;
    if (m && !m->willPlayBackgroundMusic()) return;
  }
  if (_player) _player->play();
}

// CDAudioManager, class side

CDAudioManager* CDAudioManager::sharedManager() {
  std::lock_guard<std::mutex> lock(s_managerLock);
  if (!s_sharedManager) {
    // Uses the last configured mode; the state change and notification happen only on first
    // creation, under the lock.
    s_sharedManager = new CDAudioManager(s_configuredMode);
    s_state = CDAudioManagerState::Initialised;
    host::NotificationCenter::getInstance()->postNotification("kCDN_AudioManagerInitialised");
  }
  return s_sharedManager;
}

CDAudioManagerState CDAudioManager::sharedManagerState() { return s_state; }

void CDAudioManager::configure(CDAudioManagerMode mode) { s_configuredMode = mode; }

void CDAudioManager::initAsynchronously(CDAudioManagerMode mode) {
  std::lock_guard<std::mutex> lock(s_managerLock);
  // Only the first call while Uninitialised starts a thread; later calls return at once.
  if (s_state != CDAudioManagerState::Uninitialised) return;
  s_state = CDAudioManagerState::Initialising;
  s_configuredMode = mode;
  // Assigning to a joinable std::thread would terminate the process, so any earlier initialiser is
  // joined first.
  if (s_asynchInitialiser.joinable()) s_asynchInitialiser.join();
  s_asynchInitialiser = std::thread([] { sharedManager(); });
}

CDAudioManager* CDAudioManager::create(CDAudioManagerMode mode) {
  std::lock_guard<std::mutex> lock(s_managerLock);
  // Refused while the shared manager exists; the manager returned is never recorded as the shared
  // one.
  if (s_sharedManager) return nullptr;
  return new CDAudioManager(mode);
}

void CDAudioManager::end() {
  // Waits for an asynchronous creation, so the instance it makes is the one released below.
  if (s_asynchInitialiser.joinable()) s_asynchInitialiser.join();
  CDAudioManager* manager = nullptr;
  {
    std::lock_guard<std::mutex> lock(s_managerLock);
    manager = s_sharedManager;
    // Cleared under the lock and released outside it; s_state is left unchanged.
    s_sharedManager = nullptr;
  }
  if (manager) manager->release();
}

void CDAudioManager::setSleepFunction(std::function<void(double)> sleep) { s_sleep = std::move(sleep); }

// CDAudioManager, instance side

CDAudioManager::CDAudioManager(CDAudioManagerMode mode) {
  host::AudioSession* session = host::AudioSession::getInstance();
  // A BEGAN interruption suspends and any other type resumes; the token is kept for the
  // destructor.
  _sessionObserver = session->addInterruptionObserver([this](host::AudioSession::Interruption type) {
    if (type == host::AudioSession::Interruption::BEGAN)
      audioSessionInterrupted();
    else
      audioSessionResumed();
  });
  _mode = mode;
  // Applies the mode's category before the engine and channels exist.
  setMode(mode);
  _soundEngine = new CDSoundEngine();
  for (int i = 0; i < 2; ++i) _channels[i] = new CDLongAudioSource();
  // Channel 0 is the background-music channel, with the manager as its delegate, so its completion
  // reaches _completionListener; channel 1 has no delegate.
  _channels[0]->setBackgroundMusic(true);
  _backgroundMusic = _channels[0];
  _backgroundMusic->setDelegate(this);
  host::NotificationCenter::getInstance()->addObserver(this, "kCDN_BadAlContext", [this] { badAlContextHandler(); });
}

CDAudioManager::~CDAudioManager() {
  stopBackgroundMusic();
  // Observers are removed before the channels are released.
  host::NotificationCenter::getInstance()->removeObserver(this);
  host::AudioSession::getInstance()->removeObserver(_sessionObserver);
  audioSessionSetActive(false);
  for (auto*& c : _channels) {
    c->release();
    c = nullptr;
  }
  _backgroundMusic = nullptr;
  // The channels' players go before the engine closes the device.
  _soundEngine->release();
}

void CDAudioManager::setMode(CDAudioManagerMode mode) {
  _mode = mode;
  switch (mode) {
    case CDAudioManagerMode::EffectsOnly:
      _audioSessionCategory = "AVAudioSessionCategoryAmbient";
      _willPlayBackgroundMusic = false;
      break;
    case CDAudioManagerMode::EffectsAndMusic:
      _audioSessionCategory = "AVAudioSessionCategorySoloAmbient";
      _willPlayBackgroundMusic = true;
      break;
    case CDAudioManagerMode::MediaPlayback:
      _audioSessionCategory = "AVAudioSessionCategoryPlayback";
      _willPlayBackgroundMusic = true;
      break;
    case CDAudioManagerMode::PlayAndRecord:
      _audioSessionCategory = "AVAudioSessionCategoryPlayAndRecord";
      _willPlayBackgroundMusic = true;
      break;
    default:  // EffectsAndMusicIfNoOtherAudio and any other value
      // Decided at the time of the call: with other audio playing, EffectsAndMusicIfNoOtherAudio
      // gets Ambient and no music; without it, SoloAmbient with music.
      if (isOtherAudioPlaying()) {
        _audioSessionCategory = "AVAudioSessionCategoryAmbient";
        _willPlayBackgroundMusic = false;
      } else {
        _audioSessionCategory = "AVAudioSessionCategorySoloAmbient";
        _willPlayBackgroundMusic = true;
      }
      break;
  }
  // Whether the category was accepted is not checked.
  audioSessionSetCategory(_audioSessionCategory);
}

bool CDAudioManager::isOtherAudioPlaying() const { return host::AudioSession::getInstance()->isOtherAudioPlaying(); }

// An empty audio route counts as muted.
bool CDAudioManager::isDeviceMuted() const { return host::AudioSession::getInstance()->getAudioRoute().empty(); }

bool CDAudioManager::audioSessionSetCategory(const std::string& category) {
  return host::AudioSession::getInstance()->setCategory(category);
}

bool CDAudioManager::audioSessionSetActive(bool active) {
  // _audioSessionActive changes only when the session accepts the request.
  if (!host::AudioSession::getInstance()->setActive(active)) return false;
  _audioSessionActive = active;
  return true;
}

CDLongAudioSource* CDAudioManager::audioSourceForChannel(int channel) {
  // Only channels 0 and 1 exist; any other index gives null, and audioSourceLoad then loads
  // nothing.
  return channel >= 0 && channel < 2 ? _channels[channel] : nullptr;
}

CDLongAudioSource* CDAudioManager::audioSourceLoad(const std::string& path, int channel) {
  CDLongAudioSource* source = audioSourceForChannel(channel);
  if (source) source->load(path);
  return source;
}

void CDAudioManager::preloadBackgroundMusic(const std::string& path) { _backgroundMusic->load(path); }

void CDAudioManager::playBackgroundMusic(const std::string& path, bool loop) {
  _backgroundMusic->load(path);
  _backgroundMusic->setNumberOfLoops(loop ? -1 : 0);
  // The file is loaded and its loops set even when the mode or mute forbids playing.
  if (_willPlayBackgroundMusic && !_mute) _backgroundMusic->play();
}

void CDAudioManager::stopBackgroundMusic() { _backgroundMusic->stop(); }
void CDAudioManager::pauseBackgroundMusic() { _backgroundMusic->pause(); }
void CDAudioManager::rewindBackgroundMusic() { _backgroundMusic->rewind(); }

void CDAudioManager::resumeBackgroundMusic() {
  // Only a paused channel resumes; a stopped one stays stopped, because resume ignores it.
  if (_willPlayBackgroundMusic && !_mute && _backgroundMusic->paused()) _backgroundMusic->resume();
}

bool CDAudioManager::isBackgroundMusicPlaying() const { return _backgroundMusic->isPlaying(); }

void CDAudioManager::setMute(bool mute) {
  // Repeated values do nothing; a change reaches the effects engine and both channels.
  if (mute == _mute) return;
  _mute = mute;
  _soundEngine->setMute(mute);
  for (auto* c : _channels) c->setMute(mute);
}

void CDAudioManager::setEnabled(bool enabled) {
  if (enabled == _enabled) return;
  _enabled = enabled;
  _soundEngine->setEnabled(enabled);
  for (auto* c : _channels) c->setEnabled(enabled);
}

void CDAudioManager::setBackgroundMusicCompletionListener(std::function<void()> listener) {
  _completionListener = std::move(listener);
}

void CDAudioManager::cdAudioSourceDidFinishPlaying(CDLongAudioSource*) {
  if (_completionListener) _completionListener();
}

void CDAudioManager::setResignBehavior(CDResignBehavior behavior, bool autoHandle) {
  // The three observers are added once; a later call only changes the behaviour and leaves them
  // registered.
  if (autoHandle && !_isObservingAppEvents) {
    auto* center = host::NotificationCenter::getInstance();
    center->addObserver(this, "UIApplicationWillResignActiveNotification", [this] { applicationWillResignActive(); });
    center->addObserver(this, "UIApplicationDidBecomeActiveNotification", [this] { applicationDidBecomeActive(); });
    center->addObserver(this, "UIApplicationWillTerminateNotification", [this] { applicationWillTerminate(); });
    _isObservingAppEvents = true;
  }
  _resignBehavior = behavior;
}

void CDAudioManager::applicationWillResignActive() {
  _resigned = true;
  // While resigned the category is Ambient; applicationDidBecomeActive restores the mode's
  // category through setMode.
  audioSessionSetCategory("AVAudioSessionCategoryAmbient");
  for (auto* c : _channels) {
    if (_resignBehavior == CDResignBehavior::Stop) {
      c->stop();
    } else if (_resignBehavior == CDResignBehavior::StopAndResume) {
      // Marks only the channels that were playing, so only those play again on activation.
      c->setSystemPaused(c->isPlaying());
      c->stop();
    }
  }
}

void CDAudioManager::applicationDidBecomeActive() {
  if (!_resigned) return;
  _resigned = false;
  // The mode is evaluated again, so in EffectsAndMusicIfNoOtherAudio the music may now be
  // forbidden and the marked channels stay stopped.
  setMode(_mode);
  if (_resignBehavior != CDResignBehavior::StopAndResume || !_willPlayBackgroundMusic) return;
  // The resign stopped them, and resume does nothing after a stop: play
  // again from where the player stopped.
  for (auto* c : _channels)
    if (c->systemPaused()) {
      c->play();
      c->setSystemPaused(false);
    }
}

void CDAudioManager::applicationWillTerminate() { stopBackgroundMusic(); }

void CDAudioManager::audioSessionInterrupted() {
  // Repeated begin notices are ignored until a resume.
  if (_interrupted) return;
  _interrupted = true;
  audioSessionSetActive(false);
  if (alcGetCurrentContext()) {
    alcMakeContextCurrent(nullptr);
    // Clears the error state left after the context is detached.
    alGetError();
  }
}

void CDAudioManager::audioSessionResumed() {
  if (!_interrupted) return;
  _interrupted = false;
  bool active = audioSessionSetActive(true);
  // Up to ten more tries, 0.5 s apart: this thread waits up to 5 s.
  for (int tries = 0; !active && tries < 10; ++tries) {
    sleepSeconds(0.5);
    active = audioSessionSetActive(true);
  }
  // The context is restored even if activation never succeeded, but only when none is current.
  if (!alcGetCurrentContext()) {
    alcMakeContextCurrent(_soundEngine->openALContext());
    alGetError();
  }
}

void CDAudioManager::badAlContextHandler() {
  // Runs the resume path only during an interruption with no current context; at any other time
  // the notice does nothing.
  if (_interrupted && !alcGetCurrentContext()) audioSessionResumed();
}

}  // namespace kite
