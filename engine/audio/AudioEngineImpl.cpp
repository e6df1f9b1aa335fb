/*
 * Runs the OpenAL side of AudioEngine: one context, a fixed array of sources each flagged free or
 * used, one AudioCache per path and one AudioPlayer per instance id. play2d reserves a free
 * source, makes a player and ensures the path's cache through preload, which queues the decode on
 * the pool. It then registers a play callback that starts the player once the cache is ready.
 * update runs every 0.05 s, only while players exist; it frees the sources of finished players,
 * clears AudioEngine's records, deletes the players and then runs finish callbacks. _threadMutex
 * guards changes to _audioPlayers and the lookup in _play2d.
 */
#include "audio/AudioEngineImpl.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <vector>

#include "app/Director.h"
#include "audio/AudioEngine.h"
#include "audio/AudioEngineSessionHandler.h"
#include "audio/AudioPlayer.h"
#include "audio/AudioPrint.h"
#include "foundation/FileUtils.h"
#include "foundation/Scheduler.h"
#include "platform/host/AudioOutput.h"

namespace kite {
namespace experimental {

namespace {
ALCcontext* s_ALContext = nullptr;
AudioEngineSessionHandler* s_sessionHandler = nullptr;
}  // namespace

void* AudioEngineImpl::getContext() { return s_ALContext; }

AudioEngineImpl::AudioEngineImpl() = default;

AudioEngineImpl::~AudioEngineImpl() {
  // Once the director is gone its scheduler is too, and took the update with it.
  if (_scheduler && !_lazyInitLoop && Director::hasInstance() &&
      Director::getInstance()->getScheduler() == _scheduler)
    _scheduler->unschedule(KT_SCHEDULE_SELECTOR(AudioEngineImpl::update), this);
  // Players are deleted before the caches they were reading from are cleared.
  for (auto& entry : _audioPlayers) delete entry.second;
  _audioPlayers.clear();
  if (_holdsOutput) {
    // Sources are deleted only if alGenSources succeeded in init, and caches are cleared while the
    // context is still held; alGetError then drops any pending error before the context is
    // released.
    if (_sourcesMade) alDeleteSources(MAX_AUDIOINSTANCES, _alSources);
    _audioCaches.clear();
    alGetError();
    host::releaseAudioContext();
    s_ALContext = nullptr;
  }
  if (s_sessionHandler) {
    // Released whether or not the context was ever acquired.
    s_sessionHandler->release();
    s_sessionHandler = nullptr;
  }
}

bool AudioEngineImpl::init() {
  // A handler left by an earlier engine is released before a new one is made.
  if (s_sessionHandler) s_sessionHandler->release();
  s_sessionHandler = new AudioEngineSessionHandler();
  // The simple engine may hold the output already: both play through it.
  s_ALContext = host::acquireAudioContext();
  if (!s_ALContext) return false;
  // Set as soon as the context is held, so a failure below still lets the destructor release it.
  _holdsOutput = true;
  // Clears a stale error so the check below reflects alGenSources alone.
  alGetError();
  alGenSources(MAX_AUDIOINSTANCES, _alSources);
  ALenum error = alGetError();
  if (error != AL_NO_ERROR) {
    audioPrint("%s:generating sources fail! error = %x\n", __PRETTY_FUNCTION__, error);
    return false;
  }
  _sourcesMade = true;
  // Every source starts free; play2d reserves sources from this map.
  for (unsigned int source : _alSources) _alSourceUsed[source] = false;
  // The director's scheduler drives update and carries posts to the main thread; the destructor
  // compares against it.
  _scheduler = Director::getInstance()->getScheduler();
  return true;
}

AudioCache* AudioEngineImpl::preload(const std::string& filePath,
                                     std::function<void(bool)> callback) {
  AudioCache* cache = nullptr;
  auto it = _audioCaches.find(filePath);
  if (it == _audioCaches.end()) {
    // AudioCache cannot be copied, so it is built in place with the scheduler. The decode task is
    // queued only on first insert; later calls just add their callback.
    auto made = _audioCaches.emplace(std::piecewise_construct, std::forward_as_tuple(filePath),
                                     std::forward_as_tuple(_scheduler));
    cache = &made.first->second;
    cache->setFullPath(FileUtils::getInstance()->fullPathForFilename(filePath));
    AudioEngine::addTask(cache->makeReadTask());
  } else {
    cache = &it->second;
  }
  if (cache && callback) cache->addLoadCallback(callback);
  return cache;
}

int AudioEngineImpl::play2d(const std::string& filePath, bool loop, float volume) {
  if (!s_ALContext) return AudioEngine::INVALID_AUDIO_ID;

  bool sourceFlag = false;
  unsigned int alSource = 0;
  // Takes the first free source in array order; if none is free, INVALID_AUDIO_ID comes back
  // before anything is made.
  for (unsigned int source : _alSources) {
    if (!_alSourceUsed[source]) {
      sourceFlag = true;
      alSource = source;
      break;
    }
  }
  if (!sourceFlag) return AudioEngine::INVALID_AUDIO_ID;

  // Loop and volume are stored on the player, since nothing can play until the cache is ready.
  auto* player = new AudioPlayer();
  player->setSource(alSource);
  player->presetLoop(loop);
  player->setVolume(volume);

  // Reuses the path's cache, or creates it and queues its decode.
  AudioCache* audioCache = preload(filePath, nullptr);
  if (!audioCache) {
    delete player;
    return AudioEngine::INVALID_AUDIO_ID;
  }

  const int audioID = _currentAudioID;
  {
    // Inserted under the lock because _play2d looks players up under it.
    std::lock_guard<std::mutex> lock(_threadMutex);
    _audioPlayers[audioID] = player;
  }
  // Captures this and the raw cache pointer; the callback starts the player when the cache becomes
  // ready.
  audioCache->addPlayCallback([this, audioCache, audioID] { _play2d(audioCache, audioID); });

  // The source counts as used from here on, even before playback starts.
  _alSourceUsed[alSource] = true;

  // The first play after an idle period starts the 0.05 s update.
  if (_lazyInitLoop) {
    _lazyInitLoop = false;
    _scheduler->schedule(KT_SCHEDULE_SELECTOR(AudioEngineImpl::update), this, 0.05f, false);
  }
  // Returns the id just used and advances the counter, so each play gets a new id.
  return _currentAudioID++;
}

void AudioEngineImpl::_play2d(AudioCache* cache, int audioID) {
  // A cache that did not become ready starts nothing.
  if (!cache->isReady()) return;
  std::lock_guard<std::mutex> lock(_threadMutex);
  auto it = _audioPlayers.find(audioID);
  // The player may already have been stopped and reclaimed; then nothing happens.
  if (it != _audioPlayers.end() && it->second->play2d(cache)) {
    // AudioEngine's records are main-thread only, so the Playing state is posted there; setState
    // ignores an id that is gone by then.
    _scheduler->performFunctionInKiteThread(
        [audioID] { AudioEngine::setState(audioID, AudioEngine::Playing); });
  }
}

AudioPlayer* AudioEngineImpl::getPlayer(int audioID) const {
  auto it = _audioPlayers.find(audioID);
  return it == _audioPlayers.end() ? nullptr : it->second;
}

int AudioEngineImpl::getSourcesInUse() const {
  int count = 0;
  for (auto& entry : _alSourceUsed) count += entry.second ? 1 : 0;
  return count;
}

AudioCache* AudioEngineImpl::getCache(const std::string& filePath) {
  auto it = _audioCaches.find(filePath);
  return it == _audioCaches.end() ? nullptr : &it->second;
}

void AudioEngineImpl::setVolume(int audioID, float volume) {
  AudioPlayer* player = getPlayer(audioID);
  if (!player) return;
  player->setVolume(volume);
  // The value is kept on the player either way; only a ready player's source gets the gain now.
  if (player->isReady()) {
    alSourcef(player->getSource(), AL_GAIN, volume);
    ALenum error = alGetError();
    if (error != AL_NO_ERROR)
      audioPrint("%s: audio id = %d, error = %x\n", __PRETTY_FUNCTION__, audioID, error);
  }
}

void AudioEngineImpl::setLoop(int audioID, bool loop) {
  AudioPlayer* player = getPlayer(audioID);
  if (!player) return;
  // Before start the flag is only preset. Streaming players loop through the player rather than
  // AL_LOOPING, since their source holds only queued chunks.
  if (!player->isReady()) {
    player->presetLoop(loop);
    return;
  }
  if (player->isStreaming()) {
    player->setLoop(loop);
    return;
  }
  alSourcei(player->getSource(), AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  ALenum error = alGetError();
  if (error != AL_NO_ERROR)
    audioPrint("%s: audio id = %d, error = %x\n", __PRETTY_FUNCTION__, audioID, error);
}

bool AudioEngineImpl::pause(int audioID) { return sourceCall(audioID, &alSourcePause, __PRETTY_FUNCTION__); }

bool AudioEngineImpl::resume(int audioID) { return sourceCall(audioID, &alSourcePlay, __PRETTY_FUNCTION__); }

// Shared body of pause and resume: returns false for an unknown id or an AL error.
bool AudioEngineImpl::sourceCall(int audioID, void (*call)(unsigned int), const char* signature) {
  AudioPlayer* player = getPlayer(audioID);
  if (!player) return false;
  call(player->getSource());
  ALenum error = alGetError();
  if (error != AL_NO_ERROR) {
    audioPrint("%s: audio id = %d, error = %x\n", signature, audioID, error);
    return false;
  }
  return true;
}

void AudioEngineImpl::stop(int audioID) {
  AudioPlayer* player = getPlayer(audioID);
  if (!player) return;
  // The player stays in _audioPlayers until update reclaims it; its source is freed at once for
  // the next play2d.
  player->destroy();
  _alSourceUsed[player->getSource()] = false;
}

void AudioEngineImpl::stopAll() {
  for (auto& entry : _audioPlayers) entry.second->destroy();
  // All sources are marked free here; update deletes the destroyed players later.
  for (unsigned int source : _alSources) _alSourceUsed[source] = false;
}

float AudioEngineImpl::getDuration(int audioID) {
  AudioPlayer* player = getPlayer(audioID);
  if (player && player->isReady()) return player->getCache()->getDuration();
  return AudioEngine::TIME_UNKNOWN;
}

float AudioEngineImpl::getCurrentTime(int audioID) {
  AudioPlayer* player = getPlayer(audioID);
  if (!player || !player->isReady()) return 0.0f;
  // Streaming players track their own time, since the source's offset covers only the queued
  // chunks.
  if (player->isStreaming()) return player->getTime();
  float time = 0.0f;
  alGetSourcef(player->getSource(), AL_SEC_OFFSET, &time);
  ALenum error = alGetError();
  if (error != AL_NO_ERROR) {
    audioPrint("%s, audio id:%d,error code:%x", __PRETTY_FUNCTION__, audioID, error);
    return 0.0f;
  }
  return time;
}

bool AudioEngineImpl::setCurrentTime(int audioID, float time) {
  AudioPlayer* player = getPlayer(audioID);
  if (!player || !player->isReady()) return false;
  if (player->isStreaming()) return player->setTime(time);
  AudioCache* cache = player->getCache();
  // While decoding is unfinished, a seek past the bytes read so far is refused. Example: 44100 Hz,
  // 4 bytes per frame, 2 s gives 352800 bytes; with 200000 read, the seek returns false.
  if (cache->getBytesRead() != cache->getDataSize() &&
      static_cast<float>(cache->getSampleRate()) * time * cache->getBytesPerFrame() >
          static_cast<float>(cache->getBytesRead())) {
    audioPrint("%s: audio id = %d\n", __PRETTY_FUNCTION__, audioID);
    return false;
  }
  alSourcef(player->getSource(), AL_SEC_OFFSET, time);
  ALenum error = alGetError();
  if (error != AL_NO_ERROR)
    audioPrint("%s: audio id = %d, error = %x\n", __PRETTY_FUNCTION__, audioID, error);
  return true;
}

void AudioEngineImpl::setFinishCallback(
    int audioID, const std::function<void(int, const std::string&)>& callback) {
  if (AudioPlayer* player = getPlayer(audioID)) player->setFinishCallback(callback);
}

void AudioEngineImpl::uncache(const std::string& filePath) { _audioCaches.erase(filePath); }

void AudioEngineImpl::uncacheAll() { _audioCaches.clear(); }

void AudioEngineImpl::update(float /*dt*/) {
  // The path is copied because remove, below, erases the info whose filePath it came from.
  struct Finished {
    int id;
    std::string path;
    std::function<void(int, const std::string&)> callback;
  };
  std::vector<Finished> finished;
  std::vector<std::pair<int, AudioPlayer*>> reclaimed;

  for (auto& entry : _audioPlayers) {
    const int audioID = entry.first;
    AudioPlayer* player = entry.second;
    ALint sourceState = 0;
    alGetSourcei(player->getSource(), AL_SOURCE_STATE, &sourceState);
    // Players the engine marked removed are reclaimed whatever their source state; a destroyed one
    // already had its source freed by stop or stopAll.
    if (player->isRemovedByEngine()) {
      // A player that failed on its own still holds its source.
      if (!player->isDestroyRequested()) _alSourceUsed[player->getSource()] = false;
      reclaimed.emplace_back(audioID, player);
    } else if (player->isReady() && sourceState == AL_STOPPED) {
      _alSourceUsed[player->getSource()] = false;
      if (player->getFinishCallback()) {
        auto info = AudioEngine::_audioIDInfoMap.find(audioID);
        std::string path = info != AudioEngine::_audioIDInfoMap.end() && info->second.filePath
                               ? *info->second.filePath
                               : std::string();
        finished.push_back({audioID, path, player->getFinishCallback()});
      }
      reclaimed.emplace_back(audioID, player);
    }
  }

  // The table is settled before any callback runs: one may play or stop.
  for (auto& entry : reclaimed) {
    // AudioEngine's records go first, then the player entry (under the lock), then the player
    // object.
    AudioEngine::remove(entry.first);
    {
      std::lock_guard<std::mutex> lock(_threadMutex);
      _audioPlayers.erase(entry.first);
    }
    delete entry.second;
  }
  // Callbacks run last, so a play2d inside one sees the sources freed above.
  for (auto& f : finished) f.callback(f.id, f.path);

  // With no players left the update stops; the next play2d schedules it again.
  if (_audioPlayers.empty() && !_lazyInitLoop) {
    _lazyInitLoop = true;
    _scheduler->unschedule(KT_SCHEDULE_SELECTOR(AudioEngineImpl::update), this);
  }
}

}  // namespace experimental
}  // namespace kite
