/*
 * Decodes an audio file on a worker thread. Larger data fills a fixed set of queue buffers for
 * streaming; other data is decoded whole into one OpenAL buffer. The Shared block, reached through
 * a shared pointer, outlives the cache: read tasks and scheduled callbacks find a null cache after
 * the destructor clears it under readMutex. Play callbacks run on the decoding thread under
 * _callbackMutex. Load callbacks are posted to the scheduler's thread.
 */
#include "audio/AudioCache.h"

#include <AL/al.h>

#include <cstring>

#include "platform/host/AudioFile.h"
#include "audio/AudioPrint.h"
#include "foundation/Scheduler.h"

namespace kite {
namespace experimental {

namespace {
constexpr int kMaxSampleRate = 384000;
}

AudioCache::AudioCache(Scheduler* scheduler)
    : _scheduler(scheduler), _shared(std::make_shared<Shared>()) {
  _shared->cache = this;
}

AudioCache::~AudioCache() {
  // Set before taking the lock so a running decode loop stops early and the wait on readMutex
  // stays short.
  _exitReadThread = true;
  {
    // Waits for a running read task; later ones find no cache.
    std::lock_guard<std::mutex> lock(_shared->readMutex);
    _shared->cache = nullptr;
  }
  // Only a whole-file buffer is deleted here, never while streaming or after a failed load.
  if (_ready && _alBufferId && !isStreaming()) alDeleteBuffers(1, &_alBufferId);
}

std::function<void()> AudioCache::makeReadTask() {
  std::shared_ptr<Shared> shared = _shared;
  return [shared] {
    std::lock_guard<std::mutex> lock(shared->readMutex);
    // A task that starts after the destructor finds null and does nothing.
    if (AudioCache* cache = shared->cache.load()) cache->readData();
  };
}

void AudioCache::readDataTask() {
  std::lock_guard<std::mutex> lock(_shared->readMutex);
  readData();
}

void AudioCache::readData() {
  host::AudioFile file;
  do {
    if (!file.open(_fullPath)) {
      audioPrint("%s: ExtAudioFileOpenURL FAILED, Error = %ld\n", __PRETTY_FUNCTION__,
                 file.error());
      break;
    }
    int channels = file.getChannels();
    int rate = file.getSampleRate();
    if (channels > 2) {
      audioPrint("%s: Unsupported Format, channel count is greater than stereo\n",
                 __PRETTY_FUNCTION__);
      break;
    }
    // Accepts one or two channels at 1 to 384000 Hz.
    if (channels < 1 || rate < 1 || rate > kMaxSampleRate) {
      audioPrint(
          "%s: ExtAudioFileGetProperty(kExtAudioFileProperty_FileDataFormat) FAILED, Error = "
          "%ld\n",
          __PRETTY_FUNCTION__, -1L);
      break;
    }
    int64_t frames = file.getFrames();
    if (frames < 0) {
      audioPrint(
          "%s: ExtAudioFileGetProperty(kExtAudioFileProperty_FileLengthFrames) FAILED, Error = "
          "%ld\n",
          __PRETTY_FUNCTION__, -1L);
      break;
    }
    _channels = channels;
    // Samples are 16-bit, so stereo gives 4 bytes per frame; e.g. 441000 stereo frames make
    // 1,764,000 bytes and, at 44100 Hz, a 10-second duration.
    _bytesPerFrame = 2u * static_cast<unsigned>(channels);
    _dataSize = frames * static_cast<int64_t>(_bytesPerFrame);
    _format = channels > 1 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    _sampleRate = rate;
    _duration = static_cast<float>(static_cast<double>(static_cast<float>(frames)) / rate);

    if (_dataSize > STREAMING_THRESHOLD) {
      _queBufferFrames = static_cast<unsigned int>(rate * CHUNK_SECONDS);
      if (_queBufferFrames == 0) _queBufferFrames = 1;
      _queBufferBytes = _queBufferFrames * _bytesPerFrame;
      for (int i = 0; i < QUEUE_BUFFER_COUNT; ++i) {
        _queBuffers[i].assign(_queBufferBytes, 0);
        int64_t got = file.readFrames(reinterpret_cast<int16_t*>(_queBuffers[i].data()),
                                      _queBufferFrames);
        // A short read leaves a smaller filled size for that buffer.
        _queBufferSize[i] = static_cast<unsigned int>(got * _bytesPerFrame);
      }
      break;
    }

    // No in-place buffers here: decode whole into the worker's block (kept,
    // at most 1 MiB: fresh pages cost more than the decoding), copy into OpenAL.
    static thread_local std::vector<char> s_pcm;
    // The block is thread_local and only grows, so each worker thread reuses it across loads.
    if (s_pcm.size() < static_cast<size_t>(_dataSize) + 1) s_pcm.resize(static_cast<size_t>(_dataSize) + 1);
    char* pcm = s_pcm.data();
    int64_t got = 0;
    // Reads in steps of three chunks' worth of frames, updating _bytesRead so progress is visible
    // while decoding.
    while (!_exitReadThread && got < frames) {
      int64_t part = frames - got;
      int64_t step = static_cast<int64_t>(rate * static_cast<double>(CHUNK_SECONDS) * 3);
      if (step > 0 && part > step) part = step;
      int64_t n = file.readFrames(reinterpret_cast<int16_t*>(pcm) + got * channels, part);
      if (n <= 0) break;
      got += n;
      _bytesRead = got * _bytesPerFrame;
    }
    // A load cut short by the destructor makes no buffer, so it ends as failed.
    if (_exitReadThread) break;
    // A file shorter than its header says keeps its full size, silent at the end.
    memset(pcm + got * _bytesPerFrame, 0, static_cast<size_t>(_dataSize - got * _bytesPerFrame));
    alGetError();
    alGenBuffers(1, &_alBufferId);
    ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
      audioPrint("%s: attaching audio to buffer fail: %x\n", __PRETTY_FUNCTION__, error);
      _alBufferId = 0;
      break;
    }
    alBufferData(_alBufferId, _format, pcm, static_cast<ALsizei>(_dataSize), _sampleRate);
    error = alGetError();
    if (error != AL_NO_ERROR) {
      audioPrint("%s: attaching audio to buffer fail: %x\n", __PRETTY_FUNCTION__, error);
      alDeleteBuffers(1, &_alBufferId);
      _alBufferId = 0;
      break;
    }
    _bytesRead = _dataSize;
    _ready = true;
  } while (false);

  file.close();
  // The streaming branch breaks before setting _ready, so it becomes ready here even when its
  // reads returned nothing.
  if (_queBufferFrames > 0)
    _ready = true;
  else if (!_ready)
    _failed = true;
  invokingPlayCallbacks();
  invokingLoadCallbacks();
}

void AudioCache::addPlayCallback(const std::function<void()>& callback) {
  std::lock_guard<std::mutex> lock(_callbackMutex);
  // A callback runs at once when ready, waits while loading, and is dropped after a failure.
  if (_ready)
    callback();
  else if (!_failed)
    _callbacks.push_back(callback);
}

void AudioCache::invokingPlayCallbacks() {
  std::lock_guard<std::mutex> lock(_callbackMutex);
  for (auto& callback : _callbacks) callback();
  _callbacks.clear();
}

void AudioCache::addLoadCallback(const std::function<void(bool)>& callback) {
  if (_ready)
    callback(true);
  else if (_failed)
    callback(false);
  else
    _loadCallbacks.push_back(callback);
}

void AudioCache::invokingLoadCallbacks() {
  // Without a scheduler, queued load callbacks are never invoked.
  if (!_scheduler) return;
  std::shared_ptr<Shared> shared = _shared;
  _scheduler->performFunctionInKiteThread([shared] {
    AudioCache* cache = shared->cache.load();
    if (!cache) return;  // released meanwhile
    // A callback may release the cache: run from a copy.
    auto callbacks = std::move(cache->_loadCallbacks);
    cache->_loadCallbacks.clear();
    // Read after the move, so every callback gets the same result even if one of them changes the
    // cache.
    bool ready = cache->_ready;
    for (auto& callback : callbacks) callback(ready);
  });
}

}  // namespace experimental
}  // namespace kite
