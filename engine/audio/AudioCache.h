// The decoded form of one audio file: a short file (at most 1 MiB of PCM) in
// one OpenAL buffer, a long one as its first three 0.1 s chunks, the rest
// streamed by its players. Play callbacks (players waiting to start) and load
// callbacks (preload callers) learn when it is ready.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kite {
class Scheduler;
namespace experimental {

class AudioCache {
 public:
  static constexpr int64_t STREAMING_THRESHOLD = 1048576;
  static constexpr float CHUNK_SECONDS = 0.1f;
  static constexpr int QUEUE_BUFFER_COUNT = 3;

  // Load callbacks run through the scheduler's main-thread queue.
  explicit AudioCache(Scheduler* scheduler = nullptr);
  // Waits for a running read task; a queued one or a posted load-callback
  // call finds the cache gone and does nothing.
  ~AudioCache();
  AudioCache(const AudioCache&) = delete;
  AudioCache& operator=(const AudioCache&) = delete;

  void setFullPath(const std::string& path) { _fullPath = path; }
  const std::string& getFullPath() const { return _fullPath; }

  // Decodes the file (worker thread), holding the read mutex throughout.
  void readDataTask();
  // readDataTask for the pool: safe to run after the cache is released.
  std::function<void()> makeReadTask();

  void addPlayCallback(const std::function<void()>& callback);
  void addLoadCallback(const std::function<void(bool)>& callback);

  bool isReady() const { return _ready.load(); }
  bool isFailed() const { return _failed.load(); }
  bool isStreaming() const { return _queBufferFrames != 0; }

  int64_t getDataSize() const { return _dataSize; }
  int getFormat() const { return _format; }
  int getSampleRate() const { return _sampleRate; }
  int getChannels() const { return _channels; }
  float getDuration() const { return _duration; }
  unsigned int getBytesPerFrame() const { return _bytesPerFrame; }
  unsigned int getBuffer() const { return _alBufferId; }
  int64_t getBytesRead() const { return _bytesRead.load(); }
  unsigned int getChunkFrames() const { return _queBufferFrames; }
  unsigned int getChunkBytes() const { return _queBufferBytes; }
  const char* getChunk(int i) const { return _queBuffers[i].data(); }
  unsigned int getChunkSize(int i) const { return _queBufferSize[i]; }

 protected:
  void invokingPlayCallbacks();
  void invokingLoadCallbacks();
  // The body of readDataTask; the read mutex is held.
  void readData();

  // State that outlives the cache: queued work checks `cache` under the read
  // mutex (worker) or on the main thread (posted calls).
  struct Shared {
    std::mutex readMutex;
    std::atomic<AudioCache*> cache{nullptr};
  };

  Scheduler* _scheduler;
  int64_t _dataSize = 0;
  int _format = 0;
  int _sampleRate = 0;
  int _channels = 0;
  float _duration = 0.0f;
  unsigned int _bytesPerFrame = 0;
  unsigned int _alBufferId = 0;
  std::atomic<int64_t> _bytesRead{0};
  std::vector<char> _queBuffers[QUEUE_BUFFER_COUNT];
  unsigned int _queBufferSize[QUEUE_BUFFER_COUNT] = {0, 0, 0};
  unsigned int _queBufferFrames = 0;
  unsigned int _queBufferBytes = 0;
  std::atomic<bool> _ready{false};
  std::atomic<bool> _failed{false};
  std::mutex _callbackMutex;
  std::vector<std::function<void()>> _callbacks;
  std::vector<std::function<void(bool)>> _loadCallbacks;
  std::atomic<bool> _exitReadThread{false};
  std::string _fullPath;
  std::shared_ptr<Shared> _shared;
};

}  // namespace experimental
}  // namespace kite
