// One playing instance: one OpenAL source over one decoded file. A short file
// plays its cache's buffer; a long one queues three buffers from the cache's
// chunks and refills them from a streaming thread of its own, which also
// carries looping, seeking and the play position.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace kite {
namespace experimental {

class AudioCache;
class AudioEngineImpl;

class AudioPlayer {
 public:
  static constexpr int QUEUEBUFFER_NUM = 3;

  AudioPlayer();
  ~AudioPlayer();
  AudioPlayer(const AudioPlayer&) = delete;
  AudioPlayer& operator=(const AudioPlayer&) = delete;

  // Starts the source (under the engine's player-table mutex).
  bool play2d(AudioCache* cache);
  void destroy();

  bool setLoop(bool loop);
  bool setTime(float time);
  float getTime() const { return _currentTime.load(); }

  void setSource(unsigned int source) { _alSource = source; }
  unsigned int getSource() const { return _alSource; }
  void setVolume(float volume) { _volume = volume; }
  float getVolume() const { return _volume.load(); }
  void presetLoop(bool loop) { _loop = loop; }
  bool isLoop() const { return _loop.load(); }
  bool isReady() const { return _ready.load(); }
  bool isStreaming() const { return _streamingSource.load(); }
  bool isRemovedByEngine() const { return _removeByAudioEngine.load(); }
  bool isDestroyRequested() const { return _isDestroyed.load(); }
  AudioCache* getCache() const { return _audioCache; }
  void setFinishCallback(const std::function<void(int, const std::string&)>& callback) {
    _finishCallbak = callback;
  }
  const std::function<void(int, const std::string&)>& getFinishCallback() const {
    return _finishCallbak;
  }

  // Called on the streaming thread with each refill's PCM before it is queued
  // (tests, benchmarks). Set before play2d.
  using RefillHook = std::function<void(const char* data, unsigned int bytes)>;
  void setRefillHook(RefillHook hook) { _refillHook = std::move(hook); }
  // The streaming thread's pause between passes (75 ms; tests lengthen it).
  static void setStreamingWait(std::chrono::milliseconds wait);
  // Passes whose wait ran to its end, over all players (tests).
  static unsigned int timedOutWaits();
  // Refills done by all streaming threads and the time they took (decode,
  // unqueue, fill, queue), for the benchmark.
  static void getRefillTotals(uint64_t* refills, uint64_t* nanoseconds);

 protected:
  friend class AudioEngineImpl;

  void rotateBufferThread(int64_t offsetFrame);

  AudioCache* _audioCache = nullptr;
  std::atomic<float> _volume{1.0f};
  std::atomic<bool> _loop{false};
  std::function<void(int, const std::string&)> _finishCallbak;
  std::atomic<bool> _isDestroyed{false};
  std::atomic<bool> _removeByAudioEngine{false};
  std::atomic<bool> _ready{false};
  unsigned int _alSource = 0;
  std::atomic<float> _currentTime{0.0f};
  std::atomic<bool> _streamingSource{false};
  unsigned int _bufferIds[QUEUEBUFFER_NUM] = {0, 0, 0};
  std::thread _rotateBufferThread;
  std::condition_variable _sleepCondition;
  std::mutex _sleepMutex;
  std::atomic<bool> _timeDirty{false};
  // The source was stopped and detached by destroy.
  bool _detached = false;
  RefillHook _refillHook;
};

}  // namespace experimental
}  // namespace kite
