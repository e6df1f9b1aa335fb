/*
 * Keeps the main-thread record of every audio instance and forwards each id-based call to the
 * implementation only for ids it knows. play2d checks the global instance cap and the chosen
 * profile's count and delay rules, gets an id from the implementation, then files that id in three
 * places: _audioIDInfoMap (id to AudioInfo), _audioPathIDMap (path to ids) and the profile
 * helper's id list. stop, remove, stopAll and uncache undo those records together.
 * AudioInfo::filePath points at a key of _audioPathIDMap, so an info must be erased before its
 * path entry is.
 */
#include "audio/AudioEngine.h"

#include <sys/time.h>

#include <cmath>

#include "audio/AudioEngineImpl.h"
#include "audio/AudioEngineThreadPool.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/ScriptSupport.h"
#include "foundation/Utils.h"

namespace kite {
namespace experimental {

const int AudioEngine::INVALID_AUDIO_ID = -1;
const float AudioEngine::TIME_UNKNOWN = -1.0f;

std::unordered_map<int, AudioEngine::AudioInfo> AudioEngine::_audioIDInfoMap;
std::unordered_map<std::string, std::list<int>> AudioEngine::_audioPathIDMap;
std::unordered_map<std::string, AudioEngine::ProfileHelper>
    AudioEngine::_audioPathProfileHelperMap;
unsigned int AudioEngine::_maxInstances = AudioEngineImpl::MAX_AUDIOINSTANCES;
AudioEngine::ProfileHelper* AudioEngine::_defaultProfileHelper = nullptr;
AudioEngineImpl* AudioEngine::_audioEngineImpl = nullptr;
AudioEngine::AudioEngineThreadPool* AudioEngine::s_threadPool = nullptr;

namespace {
// Seconds of the time of day the director's clock reads (a fixed-step host
// or a test clock may stand in for the system's).
double now() {
  struct timeval tv;
  // A failed getTimeOfDay falls back to utils::gettime; otherwise seconds and microseconds are
  // combined, e.g. 12 s and 500000 µs give 12.5.
  if (utils::getTimeOfDay(&tv) != 0) return utils::gettime();
  return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1000000.0;
}

// The instance's info, or null.
template <class Map>
auto* findInfo(Map& map, int audioID) {
  // The pointer stays valid until the entry is erased, because unordered_map keeps its elements in
  // place across rehashing.
  auto it = map.find(audioID);
  return it == map.end() ? nullptr : &it->second;
}
}  // namespace

bool AudioEngine::lazyInit() {
  // Builds the implementation once; a failed allocation or init leaves it null, so the next call
  // tries again.
  if (!_audioEngineImpl) {
    _audioEngineImpl = new (std::nothrow) AudioEngineImpl();
    if (!_audioEngineImpl || !_audioEngineImpl->init()) {
      delete _audioEngineImpl;
      _audioEngineImpl = nullptr;
      return false;
    }
  }
  // The four-thread pool is made only after the implementation exists; addTask needs both of them.
  if (_audioEngineImpl && !s_threadPool) s_threadPool = new (std::nothrow) AudioEngineThreadPool(false, 4);
  return true;
}

void AudioEngine::end() {
  // stopAll runs first because it needs the implementation, which is deleted just below.
  stopAll();
  delete s_threadPool;
  s_threadPool = nullptr;
  delete _audioEngineImpl;
  _audioEngineImpl = nullptr;
  // Callers may still hold the default profile: reset, not deleted.
  if (_defaultProfileHelper) *_defaultProfileHelper = ProfileHelper();
  // The named records stay, but scripts let go of what they were handed.
  for (auto& named : _audioPathProfileHelperMap) ScriptEngineManager::sendObjectGone(&named.second.profile);
}

int AudioEngine::play2d(const std::string& filePath, bool loop, float volume,
                        const AudioProfile* profile) {
  if (!lazyInit()) return INVALID_AUDIO_ID;
  if (!FileUtils::getInstance()->isFileExist(filePath)) {
    log("AudioEngine::play2d: no file %s", filePath.c_str());
    return INVALID_AUDIO_ID;
  }

  // Uses the default helper (null until getDefaultProfile is first called) unless a different
  // profile is passed. That profile is copied into a named helper keyed by its name, so its
  // settings replace the stored ones on every play, even a play rejected below.
  ProfileHelper* profileHelper = _defaultProfileHelper;
  if (profile && (!_defaultProfileHelper || profile != &_defaultProfileHelper->profile)) {
    profileHelper = &_audioPathProfileHelperMap[profile->name];
    profileHelper->profile = *profile;
  }

  // The global cap counts every known id, including ids that are still Initializing.
  if (_audioIDInfoMap.size() >= _maxInstances) {
    log("Fail to play %s cause by limited max instance of AudioEngine", filePath.c_str());
    return INVALID_AUDIO_ID;
  }
  double playTime = 0.0;
  if (profileHelper) {
    const AudioProfile& p = profileHelper->profile;
    if (p.maxInstances != 0 && profileHelper->audioIDs.size() >= p.maxInstances) {
      log("Fail to play %s cause by limited max instance of AudioProfile", filePath.c_str());
      return INVALID_AUDIO_ID;
    }
    // Example: minDelay 0.5, last play at 10.0, now 10.3: 0.3 <= 0.5, so the play is rejected. A
    // lastPlayTime near zero means no earlier play, so the first play is never blocked.
    if (p.minDelay > 0.0001) {
      playTime = now();
      if (profileHelper->lastPlayTime > 0.0001 && playTime - profileHelper->lastPlayTime <= p.minDelay) {
        log("Fail to play %s cause by limited minimum delay", filePath.c_str());
        return INVALID_AUDIO_ID;
      }
    }
  }

  // Out-of-range values clamp to 0..1; the last argument, 1.0, is what a NaN becomes.
  volume = utils::clampNumber(volume, 0.0f, 1.0f, 1.0f);

  int audioID = _audioEngineImpl->play2d(filePath, loop, volume);
  if (audioID == INVALID_AUDIO_ID) return INVALID_AUDIO_ID;

  // There is one id list per path. Its key string is what AudioInfo::filePath points to, and the
  // key stays put because unordered_map nodes do not move.
  auto pathEntry = _audioPathIDMap.find(filePath);
  if (pathEntry == _audioPathIDMap.end())
    pathEntry = _audioPathIDMap.emplace(filePath, std::list<int>()).first;
  pathEntry->second.push_back(audioID);

  AudioInfo& info = _audioIDInfoMap[audioID];
  // Resets every field, whether operator[] just made the entry or found an old one.
  info = AudioInfo();
  info.volume = volume;
  info.loop = loop;
  info.filePath = &pathEntry->first;
  if (profileHelper) {
    // The clock is read here only when the delay check above did not already read it.
    profileHelper->lastPlayTime = playTime != 0.0 ? playTime : now();
    profileHelper->audioIDs.push_back(audioID);
  }
  info.profileHelper = profileHelper;
  return audioID;
}

void AudioEngine::setLoop(int audioID, bool loop) {
  AudioInfo* info = findInfo(_audioIDInfoMap, audioID);
  if (info && info->loop != loop) {
    _audioEngineImpl->setLoop(audioID, loop);
    info->loop = loop;
  }
}

bool AudioEngine::isLoop(int audioID) {
  if (AudioInfo* info = findInfo(_audioIDInfoMap, audioID)) return info->loop;
  log("AudioEngine::isLoop-->The audio instance %d is non-existent", audioID);
  return false;
}

void AudioEngine::setVolume(int audioID, float volume) {
  AudioInfo* info = findInfo(_audioIDInfoMap, audioID);
  if (!info) return;
  // NaN keeps the volume.
  volume = utils::clampNumber(volume, 0.0f, 1.0f, info->volume);
  // The implementation is skipped when the clamped value equals the stored one.
  if (info->volume != volume) {
    _audioEngineImpl->setVolume(audioID, volume);
    info->volume = volume;
  }
}

float AudioEngine::getVolume(int audioID) {
  if (AudioInfo* info = findInfo(_audioIDInfoMap, audioID)) return info->volume;
  log("AudioEngine::getVolume-->The audio instance %d is non-existent", audioID);
  return 0.0f;
}

void AudioEngine::switchPlayback(int audioID, AudioInstanceState to) {
  // Only instances in the opposite state change: pausing touches Playing ones, resuming touches
  // Paused ones, and Initializing ones are left alone either way.
  const AudioInstanceState from = to == Paused ? Playing : Paused;
  auto apply = [to, from](int id, AudioInfo& info) {
    if (info.state != from) return;
    if (to == Paused)
      _audioEngineImpl->pause(id);
    else
      _audioEngineImpl->resume(id);
    info.state = to;
  };
  // An unknown single id does nothing; INVALID_AUDIO_ID walks every instance.
  if (audioID != INVALID_AUDIO_ID) {
    if (AudioInfo* info = findInfo(_audioIDInfoMap, audioID)) apply(audioID, *info);
    return;
  }
  for (auto& entry : _audioIDInfoMap) apply(entry.first, entry.second);
}

void AudioEngine::pause(int audioID) { switchPlayback(audioID, Paused); }
void AudioEngine::pauseAll() { switchPlayback(INVALID_AUDIO_ID, Paused); }
void AudioEngine::resume(int audioID) { switchPlayback(audioID, Playing); }
void AudioEngine::resumeAll() { switchPlayback(INVALID_AUDIO_ID, Playing); }

void AudioEngine::stop(int audioID) {
  if (!findInfo(_audioIDInfoMap, audioID)) return;
  // The implementation stops the player first; remove then drops the id from all three records.
  _audioEngineImpl->stop(audioID);
  remove(audioID);
}

void AudioEngine::remove(int audioID) {
  AudioInfo* info = findInfo(_audioIDInfoMap, audioID);
  if (!info) return;
  if (info->profileHelper) info->profileHelper->audioIDs.remove(audioID);
  auto pathEntry = _audioPathIDMap.find(*info->filePath);
  // An emptied list stays in the map; only stopAll and uncache erase path entries.
  if (pathEntry != _audioPathIDMap.end()) pathEntry->second.remove(audioID);
  _audioIDInfoMap.erase(audioID);
}

void AudioEngine::stopAll() {
  // Without an implementation nothing is stopped and the records are left as they are.
  if (!_audioEngineImpl) return;
  _audioEngineImpl->stopAll();
  // Profile lists are cleaned per id first, because the infos that hold the helper pointers are
  // cleared next.
  for (auto& entry : _audioIDInfoMap) {
    if (entry.second.profileHelper) entry.second.profileHelper->audioIDs.remove(entry.first);
  }
  _audioPathIDMap.clear();
  _audioIDInfoMap.clear();
}

void AudioEngine::uncache(const std::string& filePath) {
  auto pathEntry = _audioPathIDMap.find(filePath);
  if (pathEntry != _audioPathIDMap.end()) {
    // Each instance of the path is stopped and its info erased before the path entry itself, whose
    // key those infos point into.
    for (int audioID : pathEntry->second) {
      _audioEngineImpl->stop(audioID);
      AudioInfo* info = findInfo(_audioIDInfoMap, audioID);
      if (info && info->profileHelper) info->profileHelper->audioIDs.remove(audioID);
      _audioIDInfoMap.erase(audioID);
    }
    _audioPathIDMap.erase(pathEntry);
  }
  // The cache is dropped even when no instance was using the path.
  if (_audioEngineImpl) _audioEngineImpl->uncache(filePath);
}

void AudioEngine::uncacheAll() {
  if (!_audioEngineImpl) return;
  // Instances are stopped before their decoded data goes away.
  stopAll();
  _audioEngineImpl->uncacheAll();
}

float AudioEngine::getDuration(int audioID) {
  AudioInfo* info = findInfo(_audioIDInfoMap, audioID);
  // An Initializing instance has no decoded data yet, so its duration is unknown.
  if (!info || info->state == Initializing) return TIME_UNKNOWN;
  // Cached after the first known answer; a TIME_UNKNOWN reply is asked for again on the next call.
  if (info->duration == TIME_UNKNOWN) info->duration = _audioEngineImpl->getDuration(audioID);
  return info->duration;
}

bool AudioEngine::setCurrentTime(int audioID, float sec) {
  AudioInfo* info = findInfo(_audioIDInfoMap, audioID);
  if (!info || info->state == Initializing) return false;
  return _audioEngineImpl->setCurrentTime(audioID, sec);
}

float AudioEngine::getCurrentTime(int audioID) {
  AudioInfo* info = findInfo(_audioIDInfoMap, audioID);
  if (!info || info->state == Initializing) return 0.0f;
  return _audioEngineImpl->getCurrentTime(audioID);
}

int AudioEngine::getState(int audioID) {
  AudioInfo* info = findInfo(_audioIDInfoMap, audioID);
  return info ? static_cast<int>(info->state) : static_cast<int>(Error);
}

void AudioEngine::setState(int audioID, AudioInstanceState state) {
  if (AudioInfo* info = findInfo(_audioIDInfoMap, audioID)) info->state = state;
}

void AudioEngine::setFinishCallback(int audioID,
                                    const std::function<void(int, const std::string&)>& callback) {
  if (findInfo(_audioIDInfoMap, audioID)) _audioEngineImpl->setFinishCallback(audioID, callback);
}

int AudioEngine::getMaxAudioInstance() { return static_cast<int>(_maxInstances); }

bool AudioEngine::setMaxAudioInstance(int maxInstances) {
  // Accepts 1 to MAX_AUDIOINSTANCES. Lowering the limit stops nothing; it only makes later play2d
  // calls fail sooner.
  if (maxInstances > 0 && maxInstances <= AudioEngineImpl::MAX_AUDIOINSTANCES) {
    _maxInstances = static_cast<unsigned int>(maxInstances);
    return true;
  }
  return false;
}

AudioProfile* AudioEngine::getProfile(int audioID) {
  AudioInfo* info = findInfo(_audioIDInfoMap, audioID);
  return info && info->profileHelper ? &info->profileHelper->profile : nullptr;
}

AudioProfile* AudioEngine::getProfile(const std::string& profileName) {
  auto it = _audioPathProfileHelperMap.find(profileName);
  // The pointer stays valid across later inserts, and end keeps the named entries.
  return it == _audioPathProfileHelperMap.end() ? nullptr : &it->second.profile;
}

AudioProfile* AudioEngine::getDefaultProfile() {
  // Made on first use and never deleted; end only resets it, so returned pointers stay usable.
  if (!_defaultProfileHelper) _defaultProfileHelper = new ProfileHelper();
  return &_defaultProfileHelper->profile;
}

void AudioEngine::preload(const std::string& filePath, std::function<void(bool)> callback) {
  lazyInit();
  // If the implementation cannot be made, the callback is never called.
  if (!_audioEngineImpl) return;
  if (!FileUtils::getInstance()->isFileExist(filePath)) {
    // A missing file answers the callback at once, on the caller's thread.
    if (callback) callback(false);
    return;
  }
  _audioEngineImpl->preload(filePath, callback);
}

void AudioEngine::addTask(const std::function<void()>& task) {
  lazyInit();
  // Without both the implementation and the pool, the task is dropped without running.
  if (_audioEngineImpl && s_threadPool) s_threadPool->addTask(task);
}

}  // namespace experimental
}  // namespace kite
