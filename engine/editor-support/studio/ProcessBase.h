// The frame clock of an armature animation and of each bone's tween: elapsed
// seconds to a frame position and a percentage of the current pass.
#pragma once

#include "foundation/Ref.h"

namespace kitestudio {

// Loop types, stored and compared as these integers.
constexpr int KT_LOOP_SINGLE_FRAME = -4;  // no length: shows its first key frame
constexpr int KT_LOOP_ONCE_BLENDING = -3;  // blend pass of a once movement, then 2
constexpr int KT_LOOP_LOOP_BLENDING = -2;  // blend pass of a looping movement, then 0
constexpr int KT_LOOP_LOOPING = 0;
constexpr int KT_LOOP_INITIAL = 1;  // handled like 0
constexpr int KT_LOOP_ONCE = 2;

// Tween easing: 0 is linear, 10000 holds the key frame without interpolation.
constexpr int KT_TWEEN_LINEAR = 0;
constexpr int KT_TWEEN_HOLD = 10000;

class ProcessBase : public kite::Ref {
 public:
  ProcessBase() = default;
  ~ProcessBase() override = default;

  virtual void play(int durationTo, int durationTween, int loop, int tweenEasing);
  virtual void pause();
  virtual void resume();
  virtual void stop();
  // Skipped when complete, paused, shorter than a frame, or dt above 1 s.
  virtual void update(float dt);
  virtual int getCurrentFrameIndex();

  virtual void setProcessScale(float processScale) { _processScale = processScale; }
  virtual float getProcessScale() const { return _processScale; }
  virtual void setIsPause(bool pause) { _isPause = pause; }
  virtual bool isPause() const { return _isPause; }
  virtual void setIsComplete(bool complete) { _isComplete = complete; }
  virtual bool isComplete() const { return _isComplete; }
  virtual void setIsPlaying(bool playing) { _isPlaying = playing; }
  virtual bool isPlaying() const { return _isPlaying; }
  virtual float getCurrentPercent() const { return _currentPercent; }
  virtual int getRawDuration() const { return _rawDuration; }

  // Jumps to a frame; a blend pass in progress is skipped.
  virtual void gotoFrame(int frameIndex);

 protected:
  virtual void updateHandler() {}

  float _processScale = 1;
  bool _isPause = true;
  bool _isComplete = true;
  bool _isPlaying = false;
  float _currentPercent = 0;
  int _rawDuration = 0;
  int _loopType = KT_LOOP_INITIAL;
  int _tweenEasing = 0;
  float _animationInternal = 1.0f / 60.0f;
  int _durationTween = 0;
  float _currentFrame = 0;
  int _curFrameIndex = 0;
  int _nextFrameIndex = 0;
  bool _isLoopBack = false;
};

}  // namespace kitestudio
