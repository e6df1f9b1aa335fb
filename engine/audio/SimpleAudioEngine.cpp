/*
 * Forwards the KiteSound facade to the kite platform engine. Each path is resolved to a full path
 * through FileUtils, volumes go through clampNumber, and every other call passes straight through.
 * The facade instance is made lazily by getInstance, and every call reaches the platform engine
 * through sharedEngine, which also makes that engine on first use. end tears down the facade first
 * and the platform stack after it.
 */
#include "audio/SimpleAudioEngine.h"

#include <string>

#include "audio/SimpleAudioEnginePlatform.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/ScriptSupport.h"
#include "foundation/Utils.h"

namespace KiteSound {

namespace {
SimpleAudioEngine* s_engine = nullptr;

// Fetched on every call; after kite::SimpleAudioEngine::end, the next call makes a fresh platform
// engine.
kite::SimpleAudioEngine* platform() { return kite::SimpleAudioEngine::sharedEngine(); }

std::string fullPath(const char* path) {
  // A null path is looked up as an empty name.
  return kite::FileUtils::getInstance()->fullPathForFilename(path ? path : "");
}

// Bounded to 0 and 1 before it reaches the platform engine.
float clampVolume(float v) { return kite::utils::clampNumber(v, 0.0f, 1.0f, 1.0f); }
}  // namespace

SimpleAudioEngine* SimpleAudioEngine::getInstance() {
  if (!s_engine) s_engine = new SimpleAudioEngine();
  return s_engine;
}

void SimpleAudioEngine::end() {
  // The script side is notified while the pointer still names a live object.
  kite::ScriptEngineManager::sendObjectGone(s_engine);
  delete s_engine;
  // Nulled so a later getInstance makes a new instance and a second end deletes nothing.
  s_engine = nullptr;
  // The platform stack is ended even when no facade was ever made.
  kite::SimpleAudioEngine::end();
}

SimpleAudioEngine::~SimpleAudioEngine() = default;

void SimpleAudioEngine::preloadBackgroundMusic(const char* filePath) {
  platform()->preloadBackgroundMusic(fullPath(filePath));
}
void SimpleAudioEngine::playBackgroundMusic(const char* filePath, bool loop) {
  platform()->playBackgroundMusic(fullPath(filePath), loop);
}
// The releaseData flag is ignored; the platform call takes no such argument.
void SimpleAudioEngine::stopBackgroundMusic(bool) { platform()->stopBackgroundMusic(); }
void SimpleAudioEngine::pauseBackgroundMusic() { platform()->pauseBackgroundMusic(); }
void SimpleAudioEngine::resumeBackgroundMusic() { platform()->resumeBackgroundMusic(); }
void SimpleAudioEngine::rewindBackgroundMusic() { platform()->rewindBackgroundMusic(); }
bool SimpleAudioEngine::willPlayBackgroundMusic() { return platform()->willPlayBackgroundMusic(); }
bool SimpleAudioEngine::isBackgroundMusicPlaying() { return platform()->isBackgroundMusicPlaying(); }
float SimpleAudioEngine::getBackgroundMusicVolume() { return platform()->backgroundMusicVolume(); }
void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
  platform()->setBackgroundMusicVolume(clampVolume(volume));
}
float SimpleAudioEngine::getEffectsVolume() { return platform()->effectsVolume(); }
void SimpleAudioEngine::setEffectsVolume(float volume) { platform()->setEffectsVolume(clampVolume(volume)); }

unsigned int SimpleAudioEngine::playEffect(const char* filePath, bool loop, float pitch, float pan, float gain) {
  const std::string path = fullPath(filePath);
  // An empty resolved path is only logged; the call still goes on with it, and the platform engine
  // decides what plays.
  if (path.empty()) kite::log("SimpleAudioEngine::playEffect: no file %s", filePath ? filePath : "");
  return platform()->playEffect(path, loop, pitch, pan, gain);
}
void SimpleAudioEngine::pauseEffect(unsigned int soundId) { platform()->pauseEffect(soundId); }
void SimpleAudioEngine::pauseAllEffects() { platform()->pauseAllEffects(); }
void SimpleAudioEngine::resumeEffect(unsigned int soundId) { platform()->resumeEffect(soundId); }
void SimpleAudioEngine::resumeAllEffects() { platform()->resumeAllEffects(); }
void SimpleAudioEngine::stopEffect(unsigned int soundId) { platform()->stopEffect(soundId); }
void SimpleAudioEngine::stopAllEffects() { platform()->stopAllEffects(); }
void SimpleAudioEngine::preloadEffect(const char* filePath) { platform()->preloadEffect(fullPath(filePath)); }
void SimpleAudioEngine::unloadEffect(const char* filePath) { platform()->unloadEffect(fullPath(filePath)); }

}  // namespace KiteSound
