// The platform side of the simple audio engine: background music through the
// audio manager, effects through the sound engine, effect files mapped to
// buffer ids by the buffer manager.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "audio/CDSoundSource.h"
#include "foundation/Ref.h"

namespace kite {

class CDAudioManager;
class CDSoundEngine;

constexpr int CDNoBuffer = -1;

class CDBufferManager : public Ref {
 public:
  explicit CDBufferManager(CDSoundEngine* engine);

  int bufferForFile(const std::string& path, bool create);
  void releaseBufferForFile(const std::string& path);

 private:
  std::unordered_map<std::string, int> _loadedBuffers;
  std::vector<int> _freedBuffers;
  CDSoundEngine* _soundEngine;
  int _nextBufferId = 0;
};

class SimpleAudioEngine : public Ref, public CDAudioInterruptProtocol {
 public:
  static SimpleAudioEngine* sharedEngine();
  // A second instance while the shared one lives: null.
  static SimpleAudioEngine* create();
  static void end();

  ~SimpleAudioEngine() override;

  void preloadBackgroundMusic(const std::string& path);
  void playBackgroundMusic(const std::string& path, bool loop = true);
  void stopBackgroundMusic();
  void pauseBackgroundMusic();
  void resumeBackgroundMusic();
  void rewindBackgroundMusic();
  bool isBackgroundMusicPlaying() const;
  bool willPlayBackgroundMusic() const;

  uint32_t playEffect(const std::string& path, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                      float gain = 1.0f);
  void stopEffect(uint32_t soundId);
  void pauseEffect(uint32_t soundId);
  void resumeEffect(uint32_t soundId);
  void stopAllEffects();
  void pauseAllEffects();
  void resumeAllEffects();
  void preloadEffect(const std::string& path);
  void unloadEffect(const std::string& path);
  // Autoreleased, or null.
  CDSoundSource* soundSourceForFile(const std::string& path);

  bool mute() const override { return _mute; }
  void setMute(bool mute) override;
  bool enabled() const override { return _enabled; }
  void setEnabled(bool enabled) override;

  float backgroundMusicVolume() const;
  void setBackgroundMusicVolume(float volume);
  float effectsVolume() const;
  void setEffectsVolume(float volume);

 private:
  SimpleAudioEngine();
  bool _mute = false;
  bool _enabled = true;
};

}  // namespace kite
