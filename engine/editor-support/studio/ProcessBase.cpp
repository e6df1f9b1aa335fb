/*
 * Runs frame-based playback: play, pause, resume and stop only set state flags. update advances
 * the frame by _processScale times dt over _animationInternal, derives the percent and then calls
 * updateHandler.
 */
#include "editor-support/studio/ProcessBase.h"

#include <cmath>

namespace kitestudio {

void ProcessBase::play(int durationTo, int /*durationTween*/, int /*loop*/, int tweenEasing) {
  _isComplete = false;
  _isPause = false;
  _isPlaying = true;
  _currentFrame = 0;
  _nextFrameIndex = durationTo;
  _tweenEasing = tweenEasing;
}

void ProcessBase::pause() {
  _isPause = true;
  _isPlaying = false;
}

void ProcessBase::resume() {
  _isPause = false;
  _isPlaying = true;
}

void ProcessBase::stop() {
  _isComplete = true;
  _isPlaying = false;
}

void ProcessBase::update(float dt) {
  // Skipped when complete, paused, raw duration under 1, or dt above 1.0.
  if (_isComplete || _isPause || _rawDuration < 1 || dt > 1.0f) return;
  if (_nextFrameIndex <= 0) {
    _currentPercent = 1;
    _currentFrame = 0;
  } else {
    _currentFrame += _processScale * (dt / _animationInternal);
    // The percent is taken before wrapping: frame 11 against 10 gives 1.1, then the frame wraps to
    // 1.
    _currentPercent = _currentFrame / _nextFrameIndex;
    _currentFrame = std::fmod(_currentFrame, static_cast<float>(_nextFrameIndex));
  }
  updateHandler();
}

int ProcessBase::getCurrentFrameIndex() {
  // A percent of 0.5 with a raw duration of 11 gives index 5.
  _curFrameIndex = static_cast<int>(_currentPercent * (_rawDuration - 1));
  return _curFrameIndex;
}

void ProcessBase::gotoFrame(int frameIndex) {
  if (_loopType == KT_LOOP_LOOP_BLENDING)
    _loopType = KT_LOOP_LOOPING;
  else if (_loopType == KT_LOOP_ONCE_BLENDING)
    _loopType = KT_LOOP_ONCE;
  _curFrameIndex = frameIndex;
  _nextFrameIndex = _durationTween;
}

}  // namespace kitestudio
