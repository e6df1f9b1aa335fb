// A sound file and a loop flag on a node; every sound operation goes to the
// shared simple audio engine, so any audio component leaving the stage stops
// the music and all effects.
#pragma once

#include <string>

#include "foundation/ObjectFactory.h"
#include "nodes/Component.h"

namespace kitestudio {

class ComAudio : public kite::Component {
 public:
  static kite::ObjectFactory::TInfo Type;

  static ComAudio* create();
  static kite::Ref* createInstance();
  // Ends the simple audio engine.
  static void end();

  ComAudio();
  ~ComAudio() override;

  bool init() override;
  void onEnter() override;
  void onExit() override;
  void onAdd() override;
  void onRemove() override;
  // Reads a scene audio entry (a SerializeSource): background music is
  // preloaded and started at once, an effect preloaded.
  bool serialize(void* r) override;

  void preloadBackgroundMusic(const char* file);
  void playBackgroundMusic(const char* file, bool loop);
  void playBackgroundMusic(const char* file);
  void playBackgroundMusic();
  void stopBackgroundMusic(bool releaseData);
  void stopBackgroundMusic();
  void pauseBackgroundMusic();
  void resumeBackgroundMusic();
  void rewindBackgroundMusic();
  bool willPlayBackgroundMusic();
  bool isBackgroundMusicPlaying();
  float getBackgroundMusicVolume();
  void setBackgroundMusicVolume(float volume);
  float getEffectsVolume();
  void setEffectsVolume(float volume);

  void preloadEffect(const char* file);
  unsigned int playEffect(const char* file, bool loop);
  unsigned int playEffect(const char* file);
  unsigned int playEffect();
  void pauseEffect(unsigned int soundId);
  void pauseAllEffects();
  void resumeEffect(unsigned int soundId);
  void resumeAllEffects();
  void stopEffect(unsigned int soundId);
  void stopAllEffects();
  void unloadEffect(const char* file);

  void setFile(const char* file) { _filePath = file ? file : ""; }
  const char* getFile() const { return _filePath.c_str(); }
  void setLoop(bool loop) { _loop = loop; }
  bool isLoop() const { return _loop; }

 private:
  void stopAll();

  std::string _filePath;
  bool _loop = false;
};

}  // namespace kitestudio
