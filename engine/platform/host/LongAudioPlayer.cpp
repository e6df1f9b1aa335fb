/*
 * Streams a sound file through one OpenAL source fed by three buffers, each holding a tenth of a
 * second. The caller's thread starts, pauses and seeks under _mutex, while run, on the player's
 * own thread, wakes every 10 ms to unqueue played buffers, refill them through fill and restart
 * the source after an underrun. _queuedStarts mirrors the source's queue so currentTime can turn
 * the source offset into a file position, and rewindQueue empties both together. At the end run
 * rewinds to the start and posts the finished call through the scheduler, reaching the callback
 * only through a weak pointer to Shared.
 */
#include "platform/host/LongAudioPlayer.h"

#include <AL/al.h>

#include <vector>

#include "app/Director.h"
#include "foundation/Scheduler.h"
#include "platform/host/AudioOutput.h"

namespace kite {
namespace host {

// What a posted finished call needs: cleared when the player goes.
struct LongAudioPlayer::Shared {
  // Guards callback between setFinishedCallback, the destructor and the posted finished call.
  std::mutex mutex;
  FinishedCallback callback;
};

std::unique_ptr<LongAudioPlayer> LongAudioPlayer::create(const std::string& path) {
  std::unique_ptr<LongAudioPlayer> player(new LongAudioPlayer());
  AudioFile& f = player->_file;
  // Only mono or stereo are accepted, because fill can only pick MONO16 or STEREO16.
  if (!f.open(path) || f.getChannels() < 1 || f.getChannels() > 2 || f.getSampleRate() <= 0 ||
      f.getSampleRate() > 384000)
    return nullptr;
  // Its source and buffers live in the shared output, held until they go.
  if (!acquireAudioContext()) return nullptr;
  // The flag is set right after acquiring the context, so the destructor of any player returned as
  // null below still releases it.
  player->_holdsOutput = true;
  // This clears a stale error, so the check that follows sees only alGenSources' own.
  alGetError();
  alGenSources(1, &player->_source);
  if (alGetError() != AL_NO_ERROR) return nullptr;
  alGenBuffers(3, player->_buffers);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteSources(1, &player->_source);
    return nullptr;
  }
  player->_shared = std::make_shared<Shared>();
  player->_scheduler = Director::getInstance()->getScheduler();
  // The thread is started last, once everything run touches exists.
  player->_thread = std::thread([p = player.get()] { p->run(); });
  return player;
}

LongAudioPlayer::~LongAudioPlayer() {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _quit = true;
  }
  _wake.notify_all();
  // The thread is joined before the source and buffers are deleted, so run no longer touches them.
  if (_thread.joinable()) _thread.join();
  if (_shared) {
    std::lock_guard<std::mutex> lock(_shared->mutex);
    _shared->callback = nullptr;
  }
  if (_source) {
    alSourceStop(_source);
    alSourcei(_source, AL_BUFFER, 0);
    alDeleteSources(1, &_source);
    alDeleteBuffers(3, _buffers);
    alGetError();
  }
  if (_holdsOutput) releaseAudioContext();
}

bool LongAudioPlayer::fill(uint32_t buffer) {
  const int channels = _file.getChannels();
  // At 44100 Hz a chunk is 4410 frames. In stereo that is 8820 samples, and alBufferData receives
  // 17640 bytes.
  const int64_t chunk = _file.getSampleRate() / 10;
  std::vector<int16_t> pcm(static_cast<size_t>(chunk * channels));
  int64_t got = 0;
  const int64_t start = _readFrame;
  while (got < chunk && !_ended) {
    int64_t n = _file.readFrames(pcm.data() + got * channels, chunk - got);
    got += n;
    _readFrame += n;
    if (got < chunk && n == 0) {
      // Requiring _readFrame > 0 keeps an empty file from seeking forever. A negative count loops
      // without end, and a positive one counts down.
      if (_loopsLeft != 0 && _readFrame > 0) {
        if (_loopsLeft > 0) --_loopsLeft;
        _file.seek(0);
        _readFrame = 0;
      } else {
        _ended = true;
      }
    }
  }
  // When nothing was read the buffer stays out of the queue, so the source plays fewer buffers as
  // the end approaches.
  if (got == 0) return false;
  alBufferData(buffer, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
               static_cast<ALsizei>(got * channels * 2), _file.getSampleRate());
  alSourceQueueBuffers(_source, 1, &buffer);
  _queuedStarts.push_back(start);
  return true;
}

void LongAudioPlayer::rewindQueue(int64_t frame) {
  alSourceStop(_source);
  alSourcei(_source, AL_BUFFER, 0);
  alGetError();
  _queuedStarts.clear();
  _file.seek(frame);
  _readFrame = frame;
  _ended = false;
  _loopsLeft = _loops;
}

bool LongAudioPlayer::prepareToPlay() {
  std::lock_guard<std::mutex> lock(_mutex);
  // The queue is refilled only when it is empty, so play after pause resumes from the audio
  // already queued.
  if (_queuedStarts.empty()) {
    rewindQueue(_readFrame);
    for (uint32_t b : _buffers)
      if (!fill(b)) break;
  }
  return !_queuedStarts.empty();
}

bool LongAudioPlayer::play() {
  if (!prepareToPlay()) return false;
  std::lock_guard<std::mutex> lock(_mutex);
  alSourcef(_source, AL_GAIN, _volume);
  alSourcePlay(_source);
  _playing = alGetError() == AL_NO_ERROR;
  _wake.notify_all();
  return _playing;
}

void LongAudioPlayer::pause() {
  std::lock_guard<std::mutex> lock(_mutex);
  alSourcePause(_source);
  alGetError();
  _playing = false;
}

void LongAudioPlayer::stop() { pause(); }

bool LongAudioPlayer::isPlaying() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _playing;
}

void LongAudioPlayer::setVolume(float volume) {
  std::lock_guard<std::mutex> lock(_mutex);
  _volume = volume;
  alSourcef(_source, AL_GAIN, volume);
  alGetError();
}

float LongAudioPlayer::volume() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _volume;
}

void LongAudioPlayer::setNumberOfLoops(int64_t loops) {
  std::lock_guard<std::mutex> lock(_mutex);
  _loops = _loopsLeft = loops;
}

int64_t LongAudioPlayer::numberOfLoops() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _loops;
}

double LongAudioPlayer::currentTime() const {
  std::lock_guard<std::mutex> lock(_mutex);
  if (_queuedStarts.empty()) return static_cast<double>(_readFrame) / _file.getSampleRate();
  ALint offset = 0;
  alGetSourcei(_source, AL_SAMPLE_OFFSET, &offset);
  alGetError();
  // The result is the first frame of the oldest queued buffer plus the source's sample offset into
  // its queue, divided by the rate.
  return static_cast<double>(_queuedStarts.front() + offset) / _file.getSampleRate();
}

void LongAudioPlayer::setCurrentTime(double seconds) {
  std::lock_guard<std::mutex> lock(_mutex);
  // For example, 2.5 s at 44100 Hz gives frame 110250, which is then clamped to the file's length.
  int64_t frame = static_cast<int64_t>(seconds * _file.getSampleRate());
  if (frame < 0) frame = 0;
  if (frame > _file.getFrames()) frame = _file.getFrames();
  rewindQueue(frame);
  // When not playing, the queue stays empty, so the next prepareToPlay fills it from this frame.
  if (!_playing) return;
  for (uint32_t b : _buffers)
    if (!fill(b)) break;
  alSourcePlay(_source);
  alGetError();
}

double LongAudioPlayer::duration() const {
  return static_cast<double>(_file.getFrames()) / _file.getSampleRate();
}

void LongAudioPlayer::setFinishedCallback(FinishedCallback callback) {
  std::lock_guard<std::mutex> lock(_shared->mutex);
  _shared->callback = std::move(callback);
}

void LongAudioPlayer::run() {
  std::unique_lock<std::mutex> lock(_mutex);
  while (!_quit) {
    // Waiting releases _mutex, which lets the other methods run between passes; play's notify cuts
    // the wait short.
    _wake.wait_for(lock, std::chrono::milliseconds(10));
    if (_quit || !_playing) continue;
    ALint processed = 0;
    alGetSourcei(_source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
      ALuint buffer = 0;
      alSourceUnqueueBuffers(_source, 1, &buffer);
      if (!_queuedStarts.empty()) _queuedStarts.pop_front();
      fill(buffer);
    }
    ALint state = 0;
    alGetSourcei(_source, AL_SOURCE_STATE, &state);
    alGetError();
    // A source that is not playing while _playing is set has either been starved or reached the
    // end.
    if (state == AL_PLAYING) continue;
    // An underrun: play what is still queued.
    ALint queued = 0, done = 0;
    alGetSourcei(_source, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(_source, AL_BUFFERS_PROCESSED, &done);
    alGetError();
    // Buffers remain that have not been played, so the source was starved and is restarted.
    if (queued > done) {
      alSourcePlay(_source);
      alGetError();
      continue;
    }
    // When the end has not been reached, the next pass retries.
    if (!_ended) continue;
    // The end: back to the start, the finished call on the main thread.
    _playing = false;
    rewindQueue(0);
    std::weak_ptr<Shared> weak = _shared;
    // If the player is gone before the call runs, lock fails and nothing is called. The callback
    // is copied under the lock and called after the lock is released.
    _scheduler->performFunctionInKiteThread([weak] {
      auto shared = weak.lock();
      if (!shared) return;
      FinishedCallback cb;
      {
        std::lock_guard<std::mutex> l(shared->mutex);
        cb = shared->callback;
      }
      if (cb) cb(true);
    });
  }
}

}  // namespace host
}  // namespace kite
