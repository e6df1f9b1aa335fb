// The long-sound player: one OpenAL source fed from a file by its own thread,
// with a loop count (-1 for ever), volume, pause, current time, and a finished
// call on the main thread. Plays through the shared audio output.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/host/AudioFile.h"

namespace kite {
class Scheduler;
namespace host {

class LongAudioPlayer {
 public:
  using FinishedCallback = std::function<void(bool successfully)>;

  // Null when the file cannot be read or no source can be made.
  static std::unique_ptr<LongAudioPlayer> create(const std::string& path);
  ~LongAudioPlayer();

  bool prepareToPlay();
  bool play();
  void pause();
  // Stops playback and keeps the current time.
  void stop();
  bool isPlaying() const;

  void setVolume(float volume);
  float volume() const;
  void setNumberOfLoops(int64_t loops);
  int64_t numberOfLoops() const;
  double currentTime() const;
  void setCurrentTime(double seconds);
  double duration() const;

  void setFinishedCallback(FinishedCallback callback);

 private:
  LongAudioPlayer() = default;
  struct Shared;
  void run();
  // Under the lock.
  bool fill(uint32_t buffer);
  void rewindQueue(int64_t frame);

  AudioFile _file;
  bool _holdsOutput = false;
  uint32_t _source = 0;
  uint32_t _buffers[3] = {0, 0, 0};
  mutable std::mutex _mutex;
  std::condition_variable _wake;
  std::thread _thread;
  bool _quit = false;
  bool _playing = false;
  bool _ended = false;  // the file's last frame is queued
  float _volume = 1.0f;
  int64_t _loops = 0;
  int64_t _loopsLeft = 0;
  int64_t _readFrame = 0;
  std::deque<int64_t> _queuedStarts;  // first frame of each queued buffer
  std::shared_ptr<Shared> _shared;
  Scheduler* _scheduler = nullptr;  // taken on the main thread
};

}  // namespace host
}  // namespace kite
