// The phone's movie player: a state object with the playback states, the
// state-changed and finished notices, a view frame and scaling mode. Nothing
// is decoded; the end of a movie is a call a test makes.
#pragma once

#include <functional>
#include <string>

#include "foundation/Geometry.h"

namespace kite::host {

class MoviePlayer {
 public:
  enum class State { STOPPED = 0, PLAYING = 1, PAUSED = 2, INTERRUPTED = 3, SEEKING_FORWARD = 4,
                     SEEKING_BACKWARD = 5 };
  enum class Scaling { ASPECT_FIT = 1, FILL = 3 };

  // A streamed URL, or a file path.
  MoviePlayer(const std::string& source, bool streaming);
  MoviePlayer(const MoviePlayer&) = delete;
  MoviePlayer& operator=(const MoviePlayer&) = delete;

  const std::string& source() const { return _source; }
  bool isStreaming() const { return _streaming; }
  State playbackState() const { return _state; }
  void play();
  void pause();
  void stop();
  float currentPlaybackTime = 0.0f;
  Scaling scalingMode = Scaling::FILL;
  bool fullscreen = false;

  // The player's view.
  Rect frame;
  bool hidden = false;
  bool inView = false;

  // Observers of the two notices (one each); empty stops observing.
  std::function<void()> onPlaybackStateChange;
  std::function<void()> onPlaybackFinished;
  // The movie reached its end; an interruption or a seek changes the state only.
  void finishPlayback();
  void setState(State state);

 private:
  std::string _source;
  bool _streaming;
  State _state = State::STOPPED;
};

}  // namespace kite::host
