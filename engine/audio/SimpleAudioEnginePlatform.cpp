/*
 * Backs the simple audio engine with file-scope globals: the audio manager plays background music,
 * the sound engine plays effects, and the buffer manager maps each effect path to a buffer id,
 * loading on first use and recycling freed ids. The constructor fills the globals and makes a
 * fresh buffer manager; end and the destructor null them again. Only making and releasing the
 * shared engine run under s_engineLock, while the other globals are read without it. Every method
 * after the constructor expects the globals to be set, so calls belong between construction and
 * end.
 */
#include "audio/SimpleAudioEnginePlatform.h"

#include <mutex>

#include "audio/CDAudioManager.h"
#include "audio/CDSoundEngine.h"

namespace kite {

namespace {
std::mutex s_engineLock;
SimpleAudioEngine* s_sharedEngine = nullptr;
CDAudioManager* s_audioManager = nullptr;
CDSoundEngine* s_soundEngine = nullptr;
CDBufferManager* s_bufferManager = nullptr;
}  // namespace

CDBufferManager::CDBufferManager(CDSoundEngine* engine) : _soundEngine(engine) { _loadedBuffers.reserve(64); }

int CDBufferManager::bufferForFile(const std::string& path, bool create) {
  // A path already loaded returns its id without loading again, whatever create says.
  auto it = _loadedBuffers.find(path);
  if (it != _loadedBuffers.end()) return it->second;
  if (!create) return CDNoBuffer;
  int id;
  // Freed ids are reused last-in first-out before a new one is taken. Example: a.wav gets 0 and
  // b.wav gets 1; releasing a.wav frees 0, so c.wav then gets 0 rather than 2.
  if (!_freedBuffers.empty()) {
    id = _freedBuffers.back();
    _freedBuffers.pop_back();
  } else {
    id = _nextBufferId++;
  }
  if (_soundEngine->loadBuffer(id, path)) {
    _loadedBuffers[path] = id;
    return id;
  }
  // A failed load puts the id back on the free list, so the next file can take it.
  _freedBuffers.push_back(id);
  return CDNoBuffer;
}

void CDBufferManager::releaseBufferForFile(const std::string& path) {
  auto it = _loadedBuffers.find(path);
  if (it == _loadedBuffers.end()) return;
  // The buffer is unloaded before its id goes back on the free list, so a reused id never still
  // holds the old sound.
  _soundEngine->unloadBuffer(it->second);
  _freedBuffers.push_back(it->second);
  _loadedBuffers.erase(it);
}

SimpleAudioEngine* SimpleAudioEngine::sharedEngine() {
  // The lock makes two callers racing on first use agree on one instance.
  std::lock_guard<std::mutex> lock(s_engineLock);
  if (!s_sharedEngine) s_sharedEngine = new SimpleAudioEngine();
  return s_sharedEngine;
}

SimpleAudioEngine* SimpleAudioEngine::create() {
  std::lock_guard<std::mutex> lock(s_engineLock);
  // Null while the shared engine exists; otherwise a new engine that is not stored as the shared
  // one.
  return s_sharedEngine ? nullptr : new SimpleAudioEngine();
}

void SimpleAudioEngine::end() {
  s_audioManager = nullptr;
  CDAudioManager::end();
  // Released before the shared engine, so that engine's destructor finds the pointer already null.
  if (s_bufferManager) s_bufferManager->release();
  s_bufferManager = nullptr;
  std::lock_guard<std::mutex> lock(s_engineLock);
  // Only this release runs under the lock; the manager and buffer manager above are torn down
  // without it.
  if (s_sharedEngine) s_sharedEngine->release();
  s_sharedEngine = nullptr;
}

SimpleAudioEngine::SimpleAudioEngine() {
  s_audioManager = CDAudioManager::sharedManager();
  s_soundEngine = s_audioManager->soundEngine();
  // A buffer manager left by an earlier engine is released, so buffer ids start again at 0.
  if (s_bufferManager) s_bufferManager->release();
  s_bufferManager = new CDBufferManager(s_soundEngine);
}

SimpleAudioEngine::~SimpleAudioEngine() {
  s_audioManager = nullptr;
  s_soundEngine = nullptr;
  if (s_bufferManager) s_bufferManager->release();
  s_bufferManager = nullptr;
}

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& path) { s_audioManager->preloadBackgroundMusic(path); }
void SimpleAudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
  s_audioManager->playBackgroundMusic(path, loop);
}
void SimpleAudioEngine::stopBackgroundMusic() { s_audioManager->stopBackgroundMusic(); }
void SimpleAudioEngine::pauseBackgroundMusic() { s_audioManager->pauseBackgroundMusic(); }
void SimpleAudioEngine::resumeBackgroundMusic() { s_audioManager->resumeBackgroundMusic(); }
void SimpleAudioEngine::rewindBackgroundMusic() { s_audioManager->rewindBackgroundMusic(); }
bool SimpleAudioEngine::isBackgroundMusicPlaying() const { return s_audioManager->isBackgroundMusicPlaying(); }
bool SimpleAudioEngine::willPlayBackgroundMusic() const { return s_audioManager->willPlayBackgroundMusic(); }

uint32_t SimpleAudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
  const int id = s_bufferManager->bufferForFile(path, true);
  // A file that cannot be loaded yields CDPlayResultMuted in place of a sound id.
  if (id == CDNoBuffer) return CDPlayResultMuted;
  return s_soundEngine->playSound(id, 0, pitch, pan, gain, loop);
}

void SimpleAudioEngine::stopEffect(uint32_t soundId) { s_soundEngine->stopSound(soundId); }
void SimpleAudioEngine::pauseEffect(uint32_t soundId) { s_soundEngine->pauseSound(soundId); }
void SimpleAudioEngine::resumeEffect(uint32_t soundId) { s_soundEngine->resumeSound(soundId); }
void SimpleAudioEngine::stopAllEffects() { s_soundEngine->stopAllSounds(); }
void SimpleAudioEngine::pauseAllEffects() { s_soundEngine->pauseAllSounds(); }
void SimpleAudioEngine::resumeAllEffects() { s_soundEngine->resumeAllSounds(); }
// Loads the buffer ahead of time; the id is not needed here, since playEffect finds it again by
// path.
void SimpleAudioEngine::preloadEffect(const std::string& path) { s_bufferManager->bufferForFile(path, true); }
void SimpleAudioEngine::unloadEffect(const std::string& path) { s_bufferManager->releaseBufferForFile(path); }

CDSoundSource* SimpleAudioEngine::soundSourceForFile(const std::string& path) {
  const int id = s_bufferManager->bufferForFile(path, true);
  // Null when the file cannot be loaded, matching the null the header allows.
  if (id == CDNoBuffer) return nullptr;
  return s_soundEngine->soundSourceForSound(id, 0);
}

void SimpleAudioEngine::setMute(bool mute) {
  // Repeated calls with the same state reach the audio manager only once.
  if (mute == _mute) return;
  _mute = mute;
  s_audioManager->setMute(mute);
}

void SimpleAudioEngine::setEnabled(bool enabled) {
  if (enabled == _enabled) return;
  _enabled = enabled;
  s_audioManager->setEnabled(enabled);
}

float SimpleAudioEngine::backgroundMusicVolume() const { return s_audioManager->backgroundMusic()->volume(); }
void SimpleAudioEngine::setBackgroundMusicVolume(float volume) { s_audioManager->backgroundMusic()->setVolume(volume); }
float SimpleAudioEngine::effectsVolume() const { return s_soundEngine->masterGain(); }
void SimpleAudioEngine::setEffectsVolume(float volume) { s_soundEngine->setMasterGain(volume); }

}  // namespace kite
