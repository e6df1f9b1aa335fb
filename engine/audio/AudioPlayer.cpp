/*
 * Plays one instance on one OpenAL source. play2d sets gain and looping, then either attaches the
 * cache's whole buffer or, for a streaming cache, fills three new buffers from the cache's first
 * chunks, queues them and starts rotateBufferThread at the frame after them. That thread polls the
 * source, refills each processed buffer from the file and sleeps on _sleepCondition between
 * passes. destroy and the destructor set _isDestroyed under _sleepMutex and wake it. File-wide
 * atomics count refills, their time, and waits that timed out.
 */
#include "audio/AudioPlayer.h"

#include <AL/al.h>

#include <vector>

#include "audio/AudioCache.h"
#include "platform/host/AudioFile.h"
#include "audio/AudioPrint.h"

namespace kite {
namespace experimental {

namespace {
// Read again before every wait, so a change applies from the next pass of each streaming thread.
std::atomic<int64_t> s_waitMillis{75};
std::atomic<unsigned int> s_timedOutWaits{0};
std::atomic<uint64_t> s_refills{0};
std::atomic<uint64_t> s_refillNanos{0};
}  // namespace

void AudioPlayer::getRefillTotals(uint64_t* refills, uint64_t* nanoseconds) {
  *refills = s_refills.load();
  *nanoseconds = s_refillNanos.load();
}

void AudioPlayer::setStreamingWait(std::chrono::milliseconds wait) { s_waitMillis = wait.count(); }
unsigned int AudioPlayer::timedOutWaits() { return s_timedOutWaits.load(); }

AudioPlayer::AudioPlayer() = default;

AudioPlayer::~AudioPlayer() {
  // Only a streaming player has a thread; the flag is set and notified under the mutex, so the
  // thread either sees it before waiting or is woken.
  if (_streamingSource) {
    {
      std::lock_guard<std::mutex> lock(_sleepMutex);
      _isDestroyed = true;
      _sleepCondition.notify_one();
    }
    if (_rotateBufferThread.joinable()) _rotateBufferThread.join();
  }
  // Unless destroy let it go, the source is still this player's: free its
  // queue so the buffers can be deleted.
  if (!_detached && _audioCache) {
    alSourceStop(_alSource);
    alSourcei(_alSource, AL_BUFFER, 0);
  }
  // Runs after the source has been cleared of its buffers, here or in destroy.
  if (_streamingSource) alDeleteBuffers(QUEUEBUFFER_NUM, _bufferIds);
}

bool AudioPlayer::play2d(AudioCache* cache) {
  // Not ready: the start fails and the flag lets the engine's next update reclaim the player.
  if (!cache->isReady()) {
    _removeByAudioEngine = true;
    return false;
  }
  // Held over the whole start, so a destroy either comes first (and the
  // source is not touched) or after the source plays.
  std::lock_guard<std::mutex> lock(_sleepMutex);
  if (_isDestroyed) {
    _removeByAudioEngine = true;
    return false;
  }
  _audioCache = cache;
  // Drops any buffer left on the source before it is set up again.
  alSourcei(_alSource, AL_BUFFER, 0);
  alSourcef(_alSource, AL_PITCH, 1.0f);
  alSourcef(_alSource, AL_GAIN, _volume.load());
  alSourcei(_alSource, AL_LOOPING, AL_FALSE);

  if (cache->isStreaming()) {
    // Clears any pending error, so the check below reflects only alGenBuffers.
    alGetError();
    alGenBuffers(QUEUEBUFFER_NUM, _bufferIds);
    ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
      audioPrint("%s:alGenBuffers error code:%x", __PRETTY_FUNCTION__, error);
      _removeByAudioEngine = true;
      return false;
    }
    for (int i = 0; i < QUEUEBUFFER_NUM; ++i) {
      alBufferData(_bufferIds[i], cache->getFormat(), cache->getChunk(i),
                   static_cast<ALsizei>(cache->getChunkSize(i)), cache->getSampleRate());
    }
    _streamingSource = true;
  } else if (_loop) {
    // Only a non-streaming source uses AL_LOOPING; a streaming one loops by having its thread
    // rewind the file.
    alSourcei(_alSource, AL_LOOPING, AL_TRUE);
  }

  if (_streamingSource) {
    alSourceQueueBuffers(_alSource, QUEUEBUFFER_NUM, _bufferIds);
    // The thread starts reading just past what is queued, e.g. 3 chunks of 22050 frames start it
    // at frame 66150.
    int64_t startFrame = int64_t{QUEUEBUFFER_NUM} * cache->getChunkFrames();
    // Started before alSourcePlay; until the source reports AL_PLAYING, each pass just waits.
    _rotateBufferThread = std::thread(&AudioPlayer::rotateBufferThread, this, startFrame);
  } else {
    alSourcei(_alSource, AL_BUFFER, static_cast<ALint>(cache->getBuffer()));
  }

  alGetError();
  alSourcePlay(_alSource);
  ALenum error = alGetError();
  if (error != AL_NO_ERROR) {
    audioPrint("%s:alSourcePlay error code:%x\n", __PRETTY_FUNCTION__, error);
    _removeByAudioEngine = true;
    return false;
  }
  // Set only after alSourcePlay reports no error.
  _ready = true;
  return true;
}

void AudioPlayer::rotateBufferThread(int64_t offsetFrame) {
  // Cache values are copied once, but the cache pointer is still used for each refill, so the
  // cache must outlive this thread.
  AudioCache* cache = _audioCache;
  host::AudioFile file;
  std::vector<char> scratch(cache->getChunkBytes());
  const unsigned int chunkFrames = cache->getChunkFrames();
  const unsigned int bytesPerFrame = cache->getBytesPerFrame();
  const float duration = cache->getDuration();
  const int rate = cache->getSampleRate();
  int16_t* samples = reinterpret_cast<int16_t*>(scratch.data());

  if (!file.open(cache->getFullPath())) {
    audioPrint("%s: ExtAudioFileOpenURL FAILED, Error = %ld\n", __PRETTY_FUNCTION__, file.error());
    return;
  }
  if (offsetFrame != 0) file.seek(offsetFrame);

  bool needToExitThread = false;
  // Ends when destroy or the destructor sets _isDestroyed, or when a non-looping file runs out.
  while (!_isDestroyed) {
    ALint state = 0;
    alGetSourcei(_alSource, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) {
      ALint processed = 0;
      alGetSourcei(_alSource, AL_BUFFERS_PROCESSED, &processed);
      while (processed-- > 0) {
        auto refillStart = std::chrono::steady_clock::now();
        // A pending seek moves the file to time times rate frames, e.g. 2.5 s at 44100 Hz is frame
        // 110250. Otherwise the time advances one chunk, wrapping to 0 when looping or clamping at
        // the duration.
        if (_timeDirty.exchange(false)) {
          file.seek(static_cast<int64_t>(_currentTime.load() * rate));
        } else {
          float time = _currentTime.load() + AudioCache::CHUNK_SECONDS;
          if (time > duration) time = _loop ? 0.0f : duration;
          _currentTime = time;
        }
        int64_t frames = file.readFrames(samples, chunkFrames);
        // At the end of the file, a non-looping player stops refilling; a looping one rewinds and
        // reads the first chunk again.
        if (frames <= 0) {
          if (!_loop) {
            needToExitThread = true;
            break;
          }
          file.seek(0);
          frames = file.readFrames(samples, chunkFrames);
        }
        // A short final read gives a shorter buffer, e.g. 1000 frames at 4 bytes per frame fills
        // 4000 bytes.
        unsigned int bytes = static_cast<unsigned int>(frames) * bytesPerFrame;
        if (_refillHook) _refillHook(scratch.data(), bytes);
        ALuint buffer = 0;
        // The oldest processed buffer is refilled and queued again at the tail, so the three
        // buffers rotate.
        alSourceUnqueueBuffers(_alSource, 1, &buffer);
        alBufferData(buffer, cache->getFormat(), scratch.data(), static_cast<ALsizei>(bytes), rate);
        alSourceQueueBuffers(_alSource, 1, &buffer);
        ++s_refills;
        s_refillNanos += static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                   std::chrono::steady_clock::now() - refillStart)
                                                   .count());
      }
    }
    if (needToExitThread) {
      std::lock_guard<std::mutex> lock(_sleepMutex);
      // Marking the player destroyed here also makes setLoop and setTime refuse.
      _isDestroyed = true;
      break;
    }
    std::unique_lock<std::mutex> lock(_sleepMutex);
    // Checked under the lock just before waiting, so a notify sent first is not missed.
    if (_isDestroyed) break;
    auto wait = std::chrono::milliseconds(s_waitMillis.load());
    // Only waits that ran their full time are counted; a notify wakes without counting.
    if (_sleepCondition.wait_for(lock, wait) == std::cv_status::timeout) ++s_timedOutWaits;
  }
}

void AudioPlayer::destroy() {
  {
    std::lock_guard<std::mutex> lock(_sleepMutex);
    if (_detached) return;  // its source may be another player's by now
    _isDestroyed = true;
    // Done under the same lock play2d holds for its whole start, so the stop never lands midway
    // through it.
    alSourceStop(_alSource);
    alSourcei(_alSource, AL_BUFFER, 0);
    _detached = true;
    if (_streamingSource) _sleepCondition.notify_one();
    // Also before the start: the next update reclaims it either way.
    _removeByAudioEngine = true;
    _ready = false;
  }
  // Joined after the lock is released, because the thread takes _sleepMutex before each wait.
  if (_streamingSource && _rotateBufferThread.joinable()) _rotateBufferThread.join();
}

bool AudioPlayer::setLoop(bool loop) {
  // Refused after destroy or after a non-looping stream has ended.
  if (_isDestroyed) return false;
  _loop = loop;
  return true;
}

bool AudioPlayer::setTime(float time) {
  // The time must lie in [0, duration); e.g. 10.0 on a 10 s cache is refused.
  if (_isDestroyed || time < 0.0f || !_audioCache || time >= _audioCache->getDuration())
    return false;
  _currentTime = time;
  // A streaming thread applies the seek on its next refill; a non-streaming player only stores the
  // time.
  _timeDirty = true;
  return true;
}

}  // namespace experimental
}  // namespace kite
