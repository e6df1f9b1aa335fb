// The centre of the simple audio stack: the effects engine, two long-audio
// channels (the first plays the background music), the session category of a
// mode, and the context's suspension around session interruptions.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "audio/CDSoundSource.h"
#include "foundation/Ref.h"

namespace kite {

namespace host {
class LongAudioPlayer;
}
class CDSoundEngine;
class CDLongAudioSource;

// setMode turns each value into a session category and a music flag; it treats any unlisted value
// like EffectsAndMusicIfNoOtherAudio.
enum class CDAudioManagerMode {
  EffectsOnly = 0,
  EffectsAndMusic = 1,
  EffectsAndMusicIfNoOtherAudio = 2,
  MediaPlayback = 3,
  PlayAndRecord = 4,
};

// What a resign does to both channels: nothing; stop them and mark the playing ones to play again
// on activation; or only stop them.
enum class CDResignBehavior { DoNothing = 0, StopAndResume = 1, Stop = 2 };

// Initialising lasts only while the asynchronous start is pending; end never sets the state back
// to Uninitialised.
enum class CDAudioManagerState { Uninitialised = 0, Initialising = 1, Initialised = 2 };

// Both hooks do nothing by default, so a delegate overrides only what it needs.
class CDLongAudioSourceDelegate {
 public:
  virtual ~CDLongAudioSourceDelegate() = default;
  virtual void cdAudioSourceDidFinishPlaying(CDLongAudioSource*) {}
  virtual void cdAudioSourceFileDidChange(CDLongAudioSource*) {}
};

// One long-audio channel; its settings last across loads and are applied to each new player.
class CDLongAudioSource : public Ref, public CDAudioInterruptProtocol {
 public:
  CDLongAudioSource();
  ~CDLongAudioSource() override;

  void load(const std::string& path);
  void play();
  void stop();
  void pause();
  void rewind();
  void resume();
  // True only after a load, with a player that reports playing.
  bool isPlaying() const;

  float volume() const { return _volume; }
  void setVolume(float volume);
  int64_t numberOfLoops() const { return _numberOfLoops; }
  void setNumberOfLoops(int64_t loops);
  bool mute() const override { return _mute; }
  void setMute(bool mute) override;
  bool enabled() const override { return _enabled; }
  void setEnabled(bool enabled) override;

  host::LongAudioPlayer* audioSourcePlayer() const { return _player.get(); }
  const std::string& audioSourceFilePath() const { return _filePath; }
  void setDelegate(CDLongAudioSourceDelegate* delegate) { _delegate = delegate; }
  bool backgroundMusic() const { return _backgroundMusic; }
  void setBackgroundMusic(bool backgroundMusic) { _backgroundMusic = backgroundMusic; }
  // Set by pause; cleared by play, stop, rewind and resume.
  bool paused() const { return _paused; }
  bool systemPaused() const { return _systemPaused; }
  // Set on resign for channels that were playing; cleared by play or on activation.
  void setSystemPaused(bool systemPaused) { _systemPaused = systemPaused; }

  // The player's delegate.
  void audioPlayerDidFinishPlaying(bool successfully);
  // Plays again after an interruption unless this is the background channel and the shared manager
  // will not play music.
  void audioPlayerEndInterruption();

 private:
  // Replaced when a different path is loaded; null when no player could be created.
  std::unique_ptr<host::LongAudioPlayer> _player;
  std::string _filePath;
  // Given to the player on each load and on each change.
  int64_t _numberOfLoops = 0;
  float _volume = 1.0f;
  CDLongAudioSourceDelegate* _delegate = nullptr;
  bool _mute = false;
  bool _enabled = true;
  bool _backgroundMusic = false;
  bool _paused = false;
  // Set by stop; resume does nothing while it is set.
  bool _stopped = false;
  bool _systemPaused = false;
  // 0 until the first load and 1 after it; isPlaying and setVolume act on the player only at 1.
  int _state = 0;
};

// Process-wide manager of both channels and the effects engine, and the delegate of the background
// channel.
class CDAudioManager : public Ref, public CDLongAudioSourceDelegate, public CDAudioInterruptProtocol {
 public:
  static CDAudioManager* sharedManager();
  static CDAudioManagerState sharedManagerState();
  static void configure(CDAudioManagerMode mode);
  static void initAsynchronously(CDAudioManagerMode mode);
  // A manager outside the shared one; null while the shared one exists.
  static CDAudioManager* create(CDAudioManagerMode mode);
  // Releases the shared manager; a later sharedManager call creates a new one.
  static void end();
  // The wait between activation tries after an interruption (tests replace it).
  static void setSleepFunction(std::function<void(double seconds)> sleep);

  ~CDAudioManager() override;

  void setMode(CDAudioManagerMode mode);
  bool isOtherAudioPlaying() const;
  bool isDeviceMuted() const;
  bool audioSessionSetCategory(const std::string& category);
  bool audioSessionSetActive(bool active);

  CDLongAudioSource* audioSourceForChannel(int channel);
  CDLongAudioSource* audioSourceLoad(const std::string& path, int channel);

  void preloadBackgroundMusic(const std::string& path);
  void playBackgroundMusic(const std::string& path, bool loop);
  void stopBackgroundMusic();
  void pauseBackgroundMusic();
  void resumeBackgroundMusic();
  void rewindBackgroundMusic();
  bool isBackgroundMusicPlaying() const;

  bool mute() const override { return _mute; }
  void setMute(bool mute) override;
  bool enabled() const override { return _enabled; }
  void setEnabled(bool enabled) override;

  void setBackgroundMusicCompletionListener(std::function<void()> listener);
  void cdAudioSourceDidFinishPlaying(CDLongAudioSource* source) override;
  void setResignBehavior(CDResignBehavior behavior, bool autoHandle);
  void applicationWillResignActive();
  void applicationDidBecomeActive();
  void applicationWillTerminate();

  void audioSessionInterrupted();
  void audioSessionResumed();
  void badAlContextHandler();

  CDSoundEngine* soundEngine() const { return _soundEngine; }
  CDLongAudioSource* backgroundMusic() const { return _backgroundMusic; }
  // False in modes that forbid music; playBackgroundMusic then only loads the file.
  bool willPlayBackgroundMusic() const { return _willPlayBackgroundMusic; }
  const std::string& audioSessionCategory() const { return _audioSessionCategory; }

 private:
  // Private: instances come only from sharedManager or create.
  explicit CDAudioManager(CDAudioManagerMode mode);

  CDSoundEngine* _soundEngine = nullptr;
  // The same object as _channels[0], so it is not released on its own.
  CDLongAudioSource* _backgroundMusic = nullptr;
  // Created in the constructor and released in the destructor.
  CDLongAudioSource* _channels[2] = {nullptr, nullptr};
  std::string _audioSessionCategory;
  CDAudioManagerMode _mode = CDAudioManagerMode::EffectsAndMusicIfNoOtherAudio;
  std::function<void()> _completionListener;
  bool _willPlayBackgroundMusic = false;
  bool _mute = false;
  // Set by a resign; the next activation clears it and only then applies the mode again.
  bool _resigned = false;
  // Lets interruption handling run once per begin and once per end.
  bool _interrupted = false;
  // Holds the value of the last setActive call that succeeded.
  bool _audioSessionActive = false;
  bool _enabled = true;
  bool _isObservingAppEvents = false;
  CDResignBehavior _resignBehavior = CDResignBehavior::DoNothing;
  // Token of the session interruption observer; the destructor removes it.
  int _sessionObserver = 0;
};

}  // namespace kite
