/*
 * Plays the movements of one armature. play looks a movement up in the animation data, sets the
 * whole-movement timing through ProcessBase, and hands each bone's track to that bone's tween;
 * bones without a track are hidden and stopped unless they ignore movement data. Each update steps
 * the process, then the listed tweens, then deliverEvents drains the frame and movement events
 * queued during that step, so listeners run only after every tween has moved. updateHandler turns
 * blending passes into plain ones and ends or wraps the movement, and a movement list chains plays
 * through its COMPLETE case.
 */
#include "editor-support/studio/ArmatureAnimation.h"

#include <algorithm>
#include <cmath>

#include "editor-support/studio/Armature.h"
#include "editor-support/studio/ArmatureDatas.h"
#include "editor-support/studio/Bone.h"
#include "editor-support/studio/Tween.h"
#include "foundation/KeepAlive.h"
#include "foundation/Log.h"

namespace kitestudio {

ArmatureAnimation* ArmatureAnimation::create(Armature* armature) {
  auto* animation = new ArmatureAnimation();
  // init always returns true here, so its result is not checked.
  animation->init(armature);
  animation->autorelease();
  return animation;
}

ArmatureAnimation::~ArmatureAnimation() {
  // Only events from the head onward still hold the retain taken in frameEvent; deliverEvents has
  // already released the ones before it.
  for (size_t i = _frameHead; i < _frameEvents.size(); ++i) _frameEvents[i].bone->release();
  _tweenList.clear();
  if (_userObject) _userObject->release();
  if (_animationData) _animationData->release();
}

bool ArmatureAnimation::init(Armature* armature) {
  _armature = armature;
  _tweenList.clear();
  return true;
}

void ArmatureAnimation::pause() {
  for (Tween* tween : _tweenList) tween->pause();
  ProcessBase::pause();
}

void ArmatureAnimation::resume() {
  for (Tween* tween : _tweenList) tween->resume();
  ProcessBase::resume();
}

void ArmatureAnimation::stop() {
  for (Tween* tween : _tweenList) tween->stop();
  _tweenList.clear();
  ProcessBase::stop();
}

void ArmatureAnimation::setSpeedScale(float speedScale) {
  // An unchanged value returns early, so tweens and child armatures are not touched again.
  if (speedScale == _speedScale) return;
  _speedScale = speedScale;
  // The tweens run at speed times the movement's own scale: speed 2 with a movement scale of 0.5
  // gives a process scale of 1.
  _processScale = _movementData ? speedScale * _movementData->scale : speedScale;
  if (!_armature) return;
  for (auto& entry : _armature->getBoneDic()) {
    Bone* bone = entry.second;
    bone->getTween()->setProcessScale(_processScale);
    // A child armature's animation takes the process scale as its own speed, so its own movement
    // scale multiplies in again.
    if (Armature* child = bone->getChildArmature())
      if (child->getAnimation()) child->getAnimation()->setSpeedScale(_processScale);
  }
}

void ArmatureAnimation::setAnimationData(AnimationData* data) {
  if (data == _animationData) return;
  if (data) data->retain();
  if (_animationData) _animationData->release();
  _animationData = data;
}

void ArmatureAnimation::setUserObject(kite::Ref* userObject) {
  // There is no equality check; retaining before releasing keeps the object alive when the current
  // one is passed again.
  if (userObject) userObject->retain();
  if (_userObject) _userObject->release();
  _userObject = userObject;
}

void ArmatureAnimation::setMovementEventCallFunc(const MovementListener& listener) {
  // deliverEvents copies this shared pointer before calling, so a listener that replaces itself
  // finishes on the old function.
  _movementListener = listener ? std::make_shared<MovementListener>(listener) : nullptr;
}

void ArmatureAnimation::setFrameEventCallFunc(const FrameListener& listener) {
  _frameListener = listener ? std::make_shared<FrameListener>(listener) : nullptr;
}

ssize_t ArmatureAnimation::getMovementCount() const {
  return _animationData ? _animationData->getMovementCount() : 0;
}

std::string ArmatureAnimation::getCurrentMovementID() const { return _isComplete ? std::string() : _movementID; }

void ArmatureAnimation::play(const std::string& animationName, int durationTo, int loop) {
  // An empty name is ignored without a log.
  if (animationName.empty()) return;
  if (!_animationData || !_armature) {
    kite::log("ArmatureAnimation: no %s to play %s", _armature ? "animation data" : "armature",
              animationName.c_str());
    return;
  }
  _movementData = _animationData->getMovement(animationName);
  if (!_movementData) {
    kite::log("ArmatureAnimation: %s has no movement %s", _animationData->name.c_str(), animationName.c_str());
    return;
  }
  MovementData* movement = _movementData;
  _rawDuration = movement->duration;
  _movementID = animationName;
  _processScale = _speedScale * movement->scale;
  // durationTo -1 takes the movement's value; a negative loop takes the movement's loop flag as 1
  // or 0.
  if (durationTo == -1) durationTo = movement->durationTo;
  // A durationTween of 0 falls back to the movement's length: a 30-frame movement with
  // durationTween 0 tweens over 30 frames.
  const int durationTween = movement->durationTween == 0 ? _rawDuration : movement->durationTween;
  const int tweenEasing = movement->tweenEasing;
  if (loop < 0) loop = movement->loop ? 1 : 0;
  // A direct play leaves list mode; updateMovementList sets the flag back after its own play.
  _onMovementList = false;

  ProcessBase::play(durationTo, durationTween, loop, tweenEasing);
  // A zero-length movement is one frame. Otherwise the first pass blends from the previous pose,
  // and updateHandler later turns it into KT_LOOP_LOOPING or KT_LOOP_ONCE.
  if (_rawDuration == 0) {
    _loopType = KT_LOOP_SINGLE_FRAME;
  } else {
    _loopType = loop ? KT_LOOP_LOOP_BLENDING : KT_LOOP_ONCE_BLENDING;
    _durationTween = durationTween;
  }

  // The list is rebuilt from bones whose track has frames; only these tweens are paused, resumed,
  // stopped and stepped.
  _tweenList.clear();
  for (auto& entry : _armature->getBoneDic()) {
    Bone* bone = entry.second;
    MovementBoneData* track = movement->getMovementBoneData(entry.first);
    Tween* tween = bone->getTween();
    if (track && !track->frameList.empty()) {
      _tweenList.pushBack(tween);
      // Every track is given the movement's length so all tweens share one duration.
      track->duration = static_cast<float>(movement->duration);
      tween->play(track, durationTo, durationTween, loop, tweenEasing);
      tween->setProcessScale(_processScale);
      if (Armature* child = bone->getChildArmature())
        if (child->getAnimation()) child->getAnimation()->setSpeedScale(_processScale);
    } else if (!bone->isIgnoreMovementBoneData()) {
      // Display index -1 hides the bone; bones set to ignore movement data keep their display and
      // tween running.
      bone->changeDisplayWithIndex(-1, false);
      tween->stop();
    }
  }
  // A listener reached from this update may take the animation from the armature.
  kite::KeepAlive hold(this);
  // update(0) applies the first frame at once instead of waiting for the next tick.
  _armature->update(0);
}

void ArmatureAnimation::playWithIndex(int animationIndex, int durationTo, int loop) {
  if (!_animationData || animationIndex < 0 ||
      animationIndex >= static_cast<int>(_animationData->movementNames.size())) {
    kite::log("ArmatureAnimation: no movement at index %d", animationIndex);
    return;
  }
  play(_animationData->movementNames[animationIndex], durationTo, loop);
}

void ArmatureAnimation::playByIndex(int animationIndex, int durationTo, int loop) {
  playWithIndex(animationIndex, durationTo, loop);
}

void ArmatureAnimation::playWithNames(const std::vector<std::string>& movementNames, int durationTo, bool loop) {
  _movementList = movementNames;
  _movementListLoop = loop;
  _movementListDurationTo = durationTo;
  _onMovementList = true;
  _movementIndex = 0;
  updateMovementList();
}

void ArmatureAnimation::playWithIndexes(const std::vector<int>& movementIndexes, int durationTo, bool loop) {
  std::vector<std::string> names;
  // Without animation data every index is out of range; bad indexes are logged and dropped, and an
  // empty result plays nothing.
  const int count = _animationData ? static_cast<int>(_animationData->movementNames.size()) : 0;
  for (int index : movementIndexes) {
    if (index >= 0 && index < count)
      names.push_back(_animationData->movementNames[index]);
    else
      kite::log("ArmatureAnimation: no movement at index %d", index);
  }
  playWithNames(names, durationTo, loop);
}

void ArmatureAnimation::updateMovementList() {
  // Only list mode advances; a direct play has cleared the flag.
  if (!_onMovementList || _movementList.empty()) return;
  const unsigned int count = static_cast<unsigned int>(_movementList.size());
  if (_movementListLoop) {
    // Looping wraps the index: with 3 names and index 2, name 2 plays and the index becomes 0.
    const std::string name = _movementList[_movementIndex % count];
    _movementIndex = (_movementIndex + 1) % count;
    // Each name plays once (loop 0), so its COMPLETE in updateHandler calls back here for the next
    // one.
    play(name, _movementListDurationTo, 0);
  } else if (_movementIndex < count) {
    const std::string name = _movementList[_movementIndex++];
    play(name, _movementListDurationTo, 0);
  }
  // play cleared the flag, so it is set again to keep the list going.
  _onMovementList = true;
}

void ArmatureAnimation::gotoAndPlay(int frameIndex) {
  if (!_movementData || frameIndex < 0 || frameIndex >= _movementData->duration) {
    kite::log("ArmatureAnimation: frame %d is outside the movement", frameIndex);
    return;
  }
  // The flag is held true over the jump and update(0), then restored, so isIgnoreFrameEvent
  // reports the jump only.
  const bool ignoreFrameEvent = _ignoreFrameEvent;
  _ignoreFrameEvent = true;
  _isPlaying = true;
  _isComplete = _isPause = false;
  ProcessBase::gotoFrame(frameIndex);
  // A movement of one frame has no span to divide: it stays at its start.
  const int span = _movementData->duration - 1;
  // With duration 31 and _curFrameIndex 15 after the jump, span is 30 and the percent 0.5.
  _currentPercent = span > 0 ? static_cast<float>(_curFrameIndex) / span : 0;
  _currentFrame = _nextFrameIndex * _currentPercent;
  for (Tween* tween : _tweenList) tween->gotoAndPlay(frameIndex);
  kite::KeepAlive hold(this);
  if (_armature) _armature->update(0);
  _ignoreFrameEvent = ignoreFrameEvent;
}

void ArmatureAnimation::gotoAndPause(int frameIndex) {
  // pause also pauses every listed tween, so the pose from the jump stays.
  gotoAndPlay(frameIndex);
  pause();
}

void ArmatureAnimation::update(float dt) {
  // The process steps first, since updateHandler may queue movement events and change the loop
  // type before the tweens run.
  ProcessBase::update(dt);
  for (ssize_t i = 0; i < _tweenList.size(); ++i) _tweenList.at(i)->update(dt);
  deliverEvents();
}

void ArmatureAnimation::deliverEvents() {
  // Nothing queued: no retains and no keep-alive are taken.
  if (_frameHead == _frameEvents.size() && _movementHead == _movementEvents.size()) return;
  // A listener may also take this animation from the armature.
  kite::KeepAlive hold(this);
  if (_armature) {
    // A listener may release the armature: it lives to the end of the frame.
    _armature->retain();
    _armature->autorelease();
  }
  // Listeners may play again, which delivers what is still queued first.
  while (_frameHead < _frameEvents.size()) {
    // The event is moved out and the head advanced before the call, so a nested delivery from a
    // listener's play does not repeat it; a drained queue is cleared so it does not grow.
    FrameEvent event = std::move(_frameEvents[_frameHead++]);
    if (_frameHead == _frameEvents.size()) {
      _frameEvents.clear();
      _frameHead = 0;
    }
    _ignoreFrameEvent = true;
    // Copying the shared pointer keeps the running listener alive if it is replaced during the
    // call.
    if (auto listener = _frameListener)
      (*listener)(event.bone, event.name, event.originFrameIndex, event.currentFrameIndex);
    _ignoreFrameEvent = false;
    // This drops the retain taken when the event was queued.
    event.bone->release();
  }
  // Movement events go out only after every queued frame event.
  while (_movementHead < _movementEvents.size()) {
    MovementEvent event = std::move(_movementEvents[_movementHead++]);
    if (_movementHead == _movementEvents.size()) {
      _movementEvents.clear();
      _movementHead = 0;
    }
    if (auto listener = _movementListener) (*listener)(event.armature, event.type, event.movementID);
  }
}

void ArmatureAnimation::frameEvent(Bone* bone, const std::string& frameEventName, int originFrameIndex,
                                   int currentFrameIndex) {
  // Without a listener, or with a null bone, the event is dropped; setting a listener later does
  // not bring it back.
  if (!_frameListener || !bone) return;
  bone->retain();
  _frameEvents.push_back({bone, frameEventName, originFrameIndex, currentFrameIndex});
}

void ArmatureAnimation::movementEvent(Armature* armature, MovementEventType type, const std::string& movementID) {
  if (!_movementListener) return;
  _movementEvents.push_back({armature, type, movementID});
}

void ArmatureAnimation::updateHandler() {
  // Nothing happens until the movement reaches or passes its end.
  if (_currentPercent < 1) return;
  switch (_loopType) {
    case KT_LOOP_ONCE:
    case KT_LOOP_SINGLE_FRAME:
      _currentPercent = 1;
      _isComplete = true;
      _isPlaying = false;
      movementEvent(_armature, COMPLETE, _movementID);
      updateMovementList();
      break;
    case KT_LOOP_ONCE_BLENDING:
      // The blend's overshoot carries into the movement: percent 1.2 over 10 frames gives frame 2,
      // and with durationTween 30 the percent becomes 2/30. If the overshoot already covers the
      // tween, no START is queued and the next call completes it as KT_LOOP_ONCE.
      _loopType = KT_LOOP_ONCE;
      _currentFrame = (_currentPercent - 1) * _nextFrameIndex;
      _currentPercent = _durationTween > 0 ? _currentFrame / _durationTween : 1;
      if (_currentPercent < 1) {
        _nextFrameIndex = _durationTween;
        movementEvent(_armature, START, _movementID);
      }
      break;
    case KT_LOOP_LOOP_BLENDING:
      _loopType = KT_LOOP_LOOPING;
      // The percent wraps: 1.25 becomes 0.25; the next frame index is kept at least 1.
      _currentPercent = std::fmod(_currentPercent, 1.0f);
      _currentFrame = _nextFrameIndex > 0 ? std::fmod(_currentFrame, static_cast<float>(_nextFrameIndex)) : 0;
      _nextFrameIndex = std::max(_durationTween, 1);
      movementEvent(_armature, START, _movementID);
      break;
    default:
      // Plain looping wraps the frame back into the loop and queues LOOP_COMPLETE each time round.
      if (_nextFrameIndex > 0) _currentFrame = std::fmod(_currentFrame, static_cast<float>(_nextFrameIndex));
      _toIndex = 0;
      movementEvent(_armature, LOOP_COMPLETE, _movementID);
      break;
  }
}

}  // namespace kitestudio
