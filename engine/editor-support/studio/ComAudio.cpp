/*
 * Every sound call of the component is forwarded to the one SimpleAudioEngine instance. The
 * component itself keeps only a file path and a loop flag, which the argument-less play overloads
 * use. Each preload records its file and resets the loop flag. `serialize` reads a scene entry,
 * then preloads and possibly starts the sound it names. Leaving the stage or being removed stops
 * all music and effects in the engine, including sounds started through other components.
 */
#include "editor-support/studio/ComAudio.h"

#include <new>

#include "audio/SimpleAudioEngine.h"
#include "editor-support/studio/SceneEntry.h"
#include "foundation/FileUtils.h"

namespace kitestudio {

namespace {

// Every member reaches the engine through this accessor, asking for the instance on each call.
KiteSound::SimpleAudioEngine* comAudioEngine() { return KiteSound::SimpleAudioEngine::getInstance(); }

}  // namespace

kite::ObjectFactory::TInfo ComAudio::Type("ComAudio", &ComAudio::createInstance);

ComAudio::ComAudio() { _name = "KTComAudio"; }

ComAudio::~ComAudio() = default;

ComAudio* ComAudio::create() {
  // With nothrow, a failed allocation gives null. Deleting null does nothing, and the same delete
  // frees a component whose init failed.
  auto* component = new (std::nothrow) ComAudio();
  if (component && component->init()) {
    component->autorelease();
    return component;
  }
  delete component;
  return nullptr;
}

kite::Ref* ComAudio::createInstance() { return create(); }

// This is static and ends the shared engine for every audio component at once.
void ComAudio::end() { KiteSound::SimpleAudioEngine::end(); }

bool ComAudio::init() { return true; }

void ComAudio::onEnter() {}

void ComAudio::onAdd() {}

// The engine is shared, so exiting any audio component silences sounds that other components
// started.
void ComAudio::onExit() { stopAll(); }

void ComAudio::onRemove() { stopAll(); }

bool ComAudio::serialize(void* r) {
  SceneEntry entry;
  // If the entry cannot be read, the component keeps its name, file and loop flag.
  if (!readPlainFileEntry(r, 4, "ComAudio", entry)) return false;
  setName(entry.componentName());
  // The binary form writes an empty path for an entry without sound.
  if (entry.path.empty()) return entry.binary;
  const std::string file = kite::FileUtils::getInstance()->fullPathForFilename(entry.path);
  // `preloadBackgroundMusic` resets the loop flag to false, so the entry's loop value is applied
  // after the preload and before `play` reads `isLoop()`.
  if (entry.className == "KTBackgroundAudio") {
    preloadBackgroundMusic(file.c_str());
    setLoop(entry.loop != 0);
    playBackgroundMusic(file.c_str(), isLoop());
  } else if (entry.className == "KTComAudio") {
    // An effect is only preloaded, never played here, and its loop flag stays false.
    preloadEffect(file.c_str());
  } else {
    // As with an empty path, an unknown class name counts as success only in the binary form.
    return entry.binary;
  }
  return true;
}

void ComAudio::stopAll() {
  // `true` asks the engine to release the music data as well as stopping it.
  stopBackgroundMusic(true);
  stopAllEffects();
}

void ComAudio::preloadBackgroundMusic(const char* file) {
  comAudioEngine()->preloadBackgroundMusic(file);
  // The path is stored so that the argument-less play overloads can reuse it.
  setFile(file);
  setLoop(false);
}

void ComAudio::playBackgroundMusic(const char* file, bool loop) { comAudioEngine()->playBackgroundMusic(file, loop); }

// The file-only overload always plays once, without looping.
void ComAudio::playBackgroundMusic(const char* file) { comAudioEngine()->playBackgroundMusic(file, false); }

// Plays whatever the last preload or `setFile` stored, with the current loop flag.
void ComAudio::playBackgroundMusic() { comAudioEngine()->playBackgroundMusic(_filePath.c_str(), _loop); }

void ComAudio::stopBackgroundMusic(bool releaseData) { comAudioEngine()->stopBackgroundMusic(releaseData); }

void ComAudio::stopBackgroundMusic() { comAudioEngine()->stopBackgroundMusic(false); }

void ComAudio::pauseBackgroundMusic() { comAudioEngine()->pauseBackgroundMusic(); }

void ComAudio::resumeBackgroundMusic() { comAudioEngine()->resumeBackgroundMusic(); }

void ComAudio::rewindBackgroundMusic() { comAudioEngine()->rewindBackgroundMusic(); }

bool ComAudio::willPlayBackgroundMusic() { return comAudioEngine()->willPlayBackgroundMusic(); }

bool ComAudio::isBackgroundMusicPlaying() { return comAudioEngine()->isBackgroundMusicPlaying(); }

float ComAudio::getBackgroundMusicVolume() { return comAudioEngine()->getBackgroundMusicVolume(); }

void ComAudio::setBackgroundMusicVolume(float volume) { comAudioEngine()->setBackgroundMusicVolume(volume); }

float ComAudio::getEffectsVolume() { return comAudioEngine()->getEffectsVolume(); }

void ComAudio::setEffectsVolume(float volume) { comAudioEngine()->setEffectsVolume(volume); }

void ComAudio::preloadEffect(const char* file) {
  comAudioEngine()->preloadEffect(file);
  setFile(file);
  setLoop(false);
}

unsigned int ComAudio::playEffect(const char* file, bool loop) {
  // The three trailing arguments are fixed, so every effect plays with the same settings whichever
  // component starts it. The returned id is what `pauseEffect`, `resumeEffect` and `stopEffect`
  // take.
  return comAudioEngine()->playEffect(file, loop, 1.0f, 0.0f, 1.0f);
}

unsigned int ComAudio::playEffect(const char* file) { return playEffect(file, false); }

// Uses the stored path and loop flag, so `preloadEffect` followed by this call plays that file
// once.
unsigned int ComAudio::playEffect() { return playEffect(_filePath.c_str(), _loop); }

void ComAudio::pauseEffect(unsigned int soundId) { comAudioEngine()->pauseEffect(soundId); }

void ComAudio::pauseAllEffects() { comAudioEngine()->pauseAllEffects(); }

void ComAudio::resumeEffect(unsigned int soundId) { comAudioEngine()->resumeEffect(soundId); }

void ComAudio::resumeAllEffects() { comAudioEngine()->resumeAllEffects(); }

void ComAudio::stopEffect(unsigned int soundId) { comAudioEngine()->stopEffect(soundId); }

void ComAudio::stopAllEffects() { comAudioEngine()->stopAllEffects(); }

void ComAudio::unloadEffect(const char* file) { comAudioEngine()->unloadEffect(file); }

}  // namespace kitestudio
