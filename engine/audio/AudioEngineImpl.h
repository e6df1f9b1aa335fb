// The id-based engine over OpenAL: the device and context, 24 sources, one
// decoded cache per path and one player per instance id. Players start from
// their cache's play callback; a 0.05 s update on the main thread reclaims
// the ended and dropped ones.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

#include "audio/AudioCache.h"
#include "foundation/Ref.h"

namespace kite {
class Scheduler;
namespace experimental {

class AudioPlayer;

class AudioEngineImpl : public Ref {
 public:
  static constexpr int MAX_AUDIOINSTANCES = 24;

  AudioEngineImpl();
  ~AudioEngineImpl() override;

  bool init();
  AudioCache* preload(const std::string& filePath, std::function<void(bool)> callback);
  int play2d(const std::string& filePath, bool loop, float volume);
  void setVolume(int audioID, float volume);
  void setLoop(int audioID, bool loop);
  bool pause(int audioID);
  bool resume(int audioID);
  void stop(int audioID);
  void stopAll();
  float getDuration(int audioID);
  float getCurrentTime(int audioID);
  bool setCurrentTime(int audioID, float time);
  void setFinishCallback(int audioID, const std::function<void(int, const std::string&)>& callback);
  void uncache(const std::string& filePath);
  void uncacheAll();
  void update(float dt);

  // Tests and benchmarks look at these.
  AudioPlayer* getPlayer(int audioID) const;
  size_t getPlayerCount() const { return _audioPlayers.size(); }
  int getSourcesInUse() const;
  bool isUpdateScheduled() const { return !_lazyInitLoop; }
  AudioCache* getCache(const std::string& filePath);

  // The process-wide OpenAL context (the session handler restores it), shared
  // with the simple audio engine.
  static void* getContext();

 private:
  void _play2d(AudioCache* cache, int audioID);
  // Pause or play on the id's source; false (and a line) on an OpenAL error.
  bool sourceCall(int audioID, void (*call)(unsigned int), const char* signature);

  unsigned int _alSources[MAX_AUDIOINSTANCES] = {};
  std::unordered_map<unsigned int, bool> _alSourceUsed;
  std::unordered_map<std::string, AudioCache> _audioCaches;
  std::unordered_map<int, AudioPlayer*> _audioPlayers;
  std::mutex _threadMutex;
  bool _holdsOutput = false;  // one hold on the shared audio output
  bool _sourcesMade = false;
  bool _lazyInitLoop = true;
  int _currentAudioID = 0;
  Scheduler* _scheduler = nullptr;
};

}  // namespace experimental
}  // namespace kite
