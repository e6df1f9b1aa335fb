/*
 * Plays one bone's animation track. play sets the loop type and, through setBetween, the start
 * pose (_from) and the difference to the end pose (_between). updateHandler then turns the current
 * percent into either a blend from the previous pose or, through updateFrameData, a point between
 * two key frames. tweenNodeTo writes the interpolated pose into the bone's tween data and marks
 * its transform dirty. The span cached in _totalDuration and _betweenDuration spares the key-frame
 * search while playback stays inside it, and resetRange forces the next search. Reaching a key
 * frame also switches the display, z-order, blend function and child armature movement.
 */
#include "editor-support/studio/Tween.h"

#include <algorithm>
#include <cmath>

#include "actions/TweenFunction.h"
#include "editor-support/studio/Armature.h"
#include "editor-support/studio/ArmatureAnimation.h"
#include "editor-support/studio/ArmatureDatas.h"
#include "editor-support/studio/Bone.h"
#include "editor-support/studio/DisplayManager.h"
#include "editor-support/studio/TransformHelp.h"
#include "foundation/Log.h"

namespace kitestudio {

namespace {
constexpr float kBlendQuarterTurn = 1.5707964f;
// The custom curve reads this many parameters.
constexpr int kCustomEaseParams = 8;
}  // namespace

Tween* Tween::create(Bone* bone) {
  auto* tween = new Tween();
  // On success the tween is autoreleased; if init fails it is deleted.
  if (tween->init(bone)) {
    tween->autorelease();
    return tween;
  }
  delete tween;
  return nullptr;
}

Tween::~Tween() {
  if (_from) _from->release();
  if (_between) _between->release();
}

bool Tween::init(Bone* bone) {
  if (!bone || !bone->getTweenData()) {
    kite::log("Tween: no bone to play");
    return false;
  }
  // The frame buffers are allocated once, so a second init keeps the same ones.
  if (!_from) _from = new FrameData();
  if (!_between) _between = new FrameData();
  _bone = bone;
  _tweenData = bone->getTweenData();
  // No display is chosen until play sets the one from the first key frame.
  _tweenData->displayIndex = -1;
  _animation = bone->getArmature() ? bone->getArmature()->getAnimation() : nullptr;
  return true;
}

void Tween::resetRange() {
  _totalDuration = 0;
  _betweenDuration = 0;
  _fromIndex = 0;
  _toIndex = 0;
}

void Tween::play(MovementBoneData* movementBoneData, int durationTo, int durationTween, int loop,
                 int tweenEasing) {
  if (!movementBoneData || movementBoneData->frameList.empty()) {
    kite::log("Tween: bone %s given a track without key frames", _bone->getName().c_str());
    return;
  }
  ProcessBase::play(durationTo, durationTween, loop, tweenEasing);
  // Playback starts in a blending phase, which updateHandler later turns into plain once or
  // looping play.
  _loopType = loop ? KT_LOOP_LOOP_BLENDING : KT_LOOP_ONCE_BLENDING;
  resetRange();

  // This comparison runs before setMovementBoneData replaces the track.
  const bool sameTrack = movementBoneData == _movementBoneData;
  setMovementBoneData(movementBoneData);
  _rawDuration = static_cast<int>(movementBoneData->duration);

  FrameData* first = movementBoneData->getFrameData(0);
  _tweenData->displayIndex = first->displayIndex;

  // From data version 0.3 poses are relative to the rest pose, which the bone adds back.
  Armature* armature = _bone->getArmature();
  if (armature && armature->getArmatureData() && armature->getArmatureData()->dataVersion >= 0.3f) {
    TransformHelp::nodeSub(*_tweenData, *_bone->getBoneData());
    // Positions and skews become plain differences, while scales become the difference plus 1; for
    // example, scale 1.5 over a rest scale of 1 stays 1.5.
    _tweenData->scaleX += 1;
    _tweenData->scaleY += 1;
  }

  // A zero-length track shows its first frame, blended from the current pose when durationTo is
  // nonzero.
  if (_rawDuration == 0) {
    _loopType = KT_LOOP_SINGLE_FRAME;
    if (durationTo == 0)
      setBetween(first, first);
    else
      setBetween(_tweenData, first);
    _frameTweenEasing = KT_TWEEN_LINEAR;
  } else if (movementBoneData->frameList.size() > 1) {
    // The blend length scales with the track and is truncated: 10 at scale 1.5 gives 15, and at
    // scale 0.25 gives 2.
    _durationTween = static_cast<int>(durationTween * movementBoneData->scale);
    // A looping track with a delay blends from the current pose toward the pose at point 1 - delay
    // of the track.
    if (loop && movementBoneData->delay != 0)
      setBetween(_tweenData, tweenNodeTo(updateFrameData(1 - movementBoneData->delay), _between));
    else if (sameTrack || durationTo == 0)
      setBetween(first, first);
    else
      setBetween(_tweenData, first);
  }
  // Puts the bone at the start pose.
  tweenNodeTo(0);
}

void Tween::gotoAndPlay(int frameIndex) {
  ProcessBase::gotoFrame(frameIndex);
  resetRange();
  _isPlaying = true;
  _isPause = false;
  _isComplete = false;
  // A track of one frame has no span to divide: it stays at its start.
  _currentPercent = _rawDuration > 1 ? static_cast<float>(_curFrameIndex) / (_rawDuration - 1) : 0;
  // Frame 5 of an 11-frame track gives percent 5/10 = 0.5, and the frame counter is derived from
  // that percent.
  _currentFrame = _nextFrameIndex * _currentPercent;
}

void Tween::gotoAndPause(int frameIndex) {
  gotoAndPlay(frameIndex);
  pause();
}

void Tween::updateHandler() {
  if (_currentPercent >= 1) {
    switch (_loopType) {
      case KT_LOOP_SINGLE_FRAME:
      case KT_LOOP_ONCE:
        _currentPercent = 1;
        _isComplete = true;
        _isPlaying = false;
        break;
      case KT_LOOP_ONCE_BLENDING:
        _loopType = KT_LOOP_ONCE;
        // The overshoot carries into the track: percent 1.2 with _nextFrameIndex 10 and
        // _durationTween 40 gives 0.05. A non-positive _durationTween completes at once.
        _currentPercent = _durationTween <= 0
                              ? 1
                              : (_currentPercent - 1) * _nextFrameIndex / _durationTween;
        if (_currentPercent >= 1) {
          _currentPercent = 1;
          _isComplete = true;
          _isPlaying = false;
          break;
        }
        _nextFrameIndex = _durationTween;
        _currentFrame = _currentPercent * _nextFrameIndex;
        resetRange();
        break;
      case KT_LOOP_LOOP_BLENDING: {
        _loopType = KT_LOOP_LOOPING;
        // Kept at least 1 so that later divisions by it stay defined. A delay of 0.25 with 20
        // frames starts at frame 15, percent 0.75.
        _nextFrameIndex = std::max(_durationTween, 1);
        const float delay = _movementBoneData->delay;
        if (delay != 0) {
          _currentFrame = (1 - delay) * _nextFrameIndex;
          _currentPercent = _currentFrame / _nextFrameIndex;
        } else {
          _currentPercent = 0;
          _currentFrame = 0;
        }
        resetRange();
        break;
      }
      default:
        if (_nextFrameIndex > 0)
          _currentFrame = std::fmod(_currentFrame, static_cast<float>(_nextFrameIndex));
        break;
    }
  }

  // For loop types below zero, the percent is eased by a quarter sine, so 0.5 becomes about 0.707.
  if (_currentPercent < 1 && _loopType < 0) _currentPercent = std::sin(_currentPercent * kBlendQuarterTurn);

  float percent = _currentPercent;
  // Loop types from zero up map the percent through key frames; the others use the blend set up in
  // play. A hold easing leaves the pose untouched.
  if (_loopType >= 0) percent = updateFrameData(_currentPercent);
  if (_frameTweenEasing != KT_TWEEN_HOLD) tweenNodeTo(percent);
}

float Tween::updateFrameData(float currentPercent) {
  // With a delay the percent can pass 1, so it is wrapped back.
  if (currentPercent > 1 && _movementBoneData->delay != 0)
    currentPercent = std::fmod(currentPercent, 1.0f);
  // For example, 31 frames at percent 0.5 give a played time of 15.
  const float playedTime = (static_cast<float>(_rawDuration) - 1) * currentPercent;

  // Inside the cached span no search is needed. After resetRange both values are 0, so this test
  // fails and the search runs.
  if (!(playedTime >= _totalDuration && playedTime < _totalDuration + _betweenDuration)) {
    auto& frames = _movementBoneData->frameList;
    const int length = static_cast<int>(frames.size());
    FrameData* first = frames.at(0);
    FrameData* last = frames.at(length - 1);

    // Before the first key frame, and after the last one once it has been reached, the pose holds
    // on that frame.
    if (playedTime < first->frameIndex) {
      setBetween(first, first);
      return currentPercent;
    }
    if (playedTime >= last->frameIndex) {
      if (_passLastFrame) {
        setBetween(last, last);
        return currentPercent;
      }
      // The first pass at or beyond the last frame still searches, so that frame's event fires
      // once.
      _passLastFrame = true;
    } else {
      _passLastFrame = false;
    }

    FrameData* from = nullptr;
    FrameData* to = nullptr;
    // Key frames out of order could leave no range holding the played time.
    for (int steps = 0;; ++steps) {
      if (steps > 2 * length) {
        kite::log("Tween: track %s has key frames out of order", _movementBoneData->name.c_str());
        break;
      }
      // The search resumes from the last target and wraps to 0, firing each passed frame's event
      // unless the animation ignores frame events. It stops on an exact hit, on the last frame
      // once passed, or when the played time lies in [from, to).
      _fromIndex = _toIndex;
      from = frames.at(_fromIndex);
      _totalDuration = from->frameIndex;
      _toIndex = _fromIndex + 1;
      if (_toIndex >= length) _toIndex = 0;
      to = frames.at(_toIndex);
      if (!from->eventName.empty() && _animation && !_animation->isIgnoreFrameEvent())
        _animation->frameEvent(_bone, from->eventName, from->frameIndex, static_cast<int>(playedTime));
      if (playedTime == from->frameIndex || (_passLastFrame && _fromIndex == length - 1)) break;
      if (!(playedTime < from->frameIndex || playedTime >= to->frameIndex)) break;
    }

    _betweenDuration = to->frameIndex - from->frameIndex;
    _frameTweenEasing = from->tweenEasing;
    setBetween(from, to, false);
  }

  // For example, frames 10 and 20 with played time 15 give 0.5; a zero-length span gives 0.
  float progress =
      _betweenDuration != 0 ? (playedTime - _totalDuration) / _betweenDuration : 0.0f;

  // The key frame's easing wins unless it is linear, in which case the tween's own easing is used.
  const int tweenType = _frameTweenEasing != KT_TWEEN_LINEAR ? _frameTweenEasing : _tweenEasing;
  // No easing is applied after the last frame.
  if (tweenType != KT_TWEEN_LINEAR && tweenType != KT_TWEEN_HOLD && !_passLastFrame) {
    // The custom curve needs its full parameter set; short of that it stays linear.
    const bool shortCustom = tweenType == kite::tweenfunc::CustomEase &&
                             (!_from->easingParams || _from->easingParamCount < kCustomEaseParams);
    if (!shortCustom)
      progress = kite::tweenfunc::tweenTo(
          progress, static_cast<kite::tweenfunc::TweenType>(tweenType), _from->easingParams);
  }
  return progress;
}

void Tween::setBetween(FrameData* from, FrameData* to, bool limit) {
  // When one end is hidden, both ends come from the visible frame and the difference is zero, so
  // the pose holds there instead of moving toward a hidden frame.
  if (from->displayIndex < 0 && to->displayIndex >= 0) {
    _from->copy(to);
    _between->subtract(to, to, limit);
  } else if (to->displayIndex < 0 && from->displayIndex >= 0) {
    _from->copy(from);
    _between->subtract(to, to, limit);
  } else {
    _from->copy(from);
    _between->subtract(from, to, limit);
  }
  // The tween data takes the key frame's values once and marks itself a tween frame; this is
  // skipped when the key frame is the tween data itself.
  if (!from->tweenFrame && from != _tweenData) {
    _tweenData->copy(from);
    _tweenData->tweenFrame = true;
  }
  arriveKeyFrame(from);
}

void Tween::arriveKeyFrame(FrameData* keyFrame) {
  if (!keyFrame) return;
  DisplayManager* displays = _bone->getDisplayManager();
  // The display follows the key frame unless a forced display change is set.
  if (displays && !displays->isForceChangeDisplay()) displays->changeDisplayWithIndex(keyFrame->displayIndex, false);
  _tweenData->zOrder = keyFrame->zOrder;
  _bone->updateZOrder();
  _bone->setBlendFunc(keyFrame->blendFunc);
  Armature* child = _bone->getChildArmature();
  // A nested armature starts the key frame's movement when the key frame names one.
  if (child && child->getAnimation() && !keyFrame->movementName.empty())
    child->getAnimation()->play(keyFrame->movementName, -1, -1);
}

FrameData* Tween::tweenNodeTo(float percent, FrameData* node) {
  if (!node) node = _tweenData;
  // Without the tween-frame flag the node snaps to _from. Otherwise x 10 with difference 20 at
  // percent 0.25 gives 15.
  if (!_from->tweenFrame) percent = 0;
  node->x = _from->x + percent * _between->x;
  node->y = _from->y + percent * _between->y;
  node->scaleX = _from->scaleX + percent * _between->scaleX;
  node->scaleY = _from->scaleY + percent * _between->scaleY;
  node->skewX = _from->skewX + percent * _between->skewX;
  node->skewY = _from->skewY + percent * _between->skewY;
  _bone->setTransformDirty(true);
  // Color is interpolated only when the difference carries color information.
  if (_between->useColorInfo) tweenColorTo(percent, node);
  return node;
}

void Tween::tweenColorTo(float percent, FrameData* node) {
  // Channels are cast to int, which drops the fraction: 255 with difference -100 at 0.5 gives 205.
  node->a = static_cast<int>(_from->a + _between->a * percent);
  node->r = static_cast<int>(_from->r + _between->r * percent);
  node->g = static_cast<int>(_from->g + _between->g * percent);
  node->b = static_cast<int>(_from->b + _between->b * percent);
  _bone->updateColor();
}

}  // namespace kitestudio
