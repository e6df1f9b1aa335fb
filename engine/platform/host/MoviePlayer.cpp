/*
 * Keeps a movie player's playback state without decoding anything. play logs the source and view
 * frame; every real change of state fires the state-change observer.
 */
#include "platform/host/MoviePlayer.h"

#include "foundation/Log.h"

namespace kite::host {

MoviePlayer::MoviePlayer(const std::string& source, bool streaming) : _source(source), _streaming(streaming) {}

void MoviePlayer::setState(State state) {
  if (state == _state) return;
  _state = state;
  if (onPlaybackStateChange) onPlaybackStateChange();
}

void MoviePlayer::play() {
  KTLOG("movie player: would play %s in (%g, %g, %g, %g)", _source.c_str(), frame.origin.x, frame.origin.y,
        frame.size.width, frame.size.height);
  setState(State::PLAYING);
}

void MoviePlayer::pause() { setState(State::PAUSED); }

void MoviePlayer::stop() {
  // The finished notice fires only when stop leaves a state other than stopped, so repeated stops
  // notify once.
  const bool wasStopped = _state == State::STOPPED;
  setState(State::STOPPED);
  if (!wasStopped && onPlaybackFinished) onPlaybackFinished();
}

void MoviePlayer::finishPlayback() {
  if (onPlaybackFinished) onPlaybackFinished();
}

}  // namespace kite::host
