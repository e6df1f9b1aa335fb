/*
 * Plays an Animation's frames on a Sprite target, optionally over several loops. initWithAnimation
 * sets the total duration and records where each frame starts within one loop. update turns the
 * action's progress into a position in the current loop and shows every frame whose start has been
 * reached since the last call. It posts a custom event for frames that carry user info.
 * startWithTarget resets the counters and may keep the sprite's frame so that stop can restore it.
 */
#include "actions/Animate.h"

#include <algorithm>
#include <cmath>

#include "app/Director.h"
#include "foundation/EventCustom.h"
#include "foundation/EventDispatcher.h"
#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "foundation/Utils.h"
#include "nodes/Animation.h"
#include "nodes/Sprite.h"
#include "nodes/SpriteFrame.h"

namespace kite {

Animate* Animate::create(Animation* animation) {
  auto* ret = new Animate();
  if (ret->initWithAnimation(animation)) {
    ret->autorelease();
    return ret;
  }
  delete ret;
  return nullptr;
}

bool Animate::initWithAnimation(Animation* animation) {
  if (!animation) {
    log("Animate: the animation is null");
    return false;
  }
  float single = animation->getDuration();
  // The duration covers every loop, so a 0.5 s animation with 3 loops runs for 1.5 s.
  ActionInterval::initWithDuration(single * static_cast<float>(animation->getLoops()));
  _nextFrame = 0;
  setAnimation(animation);
  KT_SAFE_RELEASE_NULL(_origFrame);
  _executedLoops = 0;

  const auto& frames = animation->getFrames();
  _splitTimes.clear();
  _splitTimes.reserve(frames.size());
  float accumulated = 0.0f;
  float unit = single / animation->getTotalDelayUnits();
  for (AnimationFrame* frame : frames) {
    // Each split is the frame's start as a fraction of one loop. With delay units 1, 2 and 1 (4 in
    // total), the splits are 0, 0.25 and 0.75.
    _splitTimes.push_back(accumulated * unit / single);
    accumulated += frame->getDelayUnits();
  }
  return true;
}

void Animate::setAnimation(Animation* animation) {
  if (_animation == animation) return;
  KT_SAFE_RETAIN(animation);
  KT_SAFE_RELEASE(_animation);
  _animation = animation;
}

Animate::~Animate() {
  KT_SAFE_RELEASE(_animation);
  KT_SAFE_RELEASE(_origFrame);
  delete _frameDisplayedEvent;
}

// An animate with no animation (made bare, never initialised) has no copy
// and shows nothing.
Animate* Animate::clone() const { return _animation ? Animate::create(_animation->clone()) : nullptr; }

Animate* Animate::reverse() const {
  if (!_animation) return nullptr;
  const auto& frames = _animation->getFrames();
  Vector<AnimationFrame*> reversed(static_cast<ssize_t>(frames.size()));
  for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
    if (!*it) break;
    reversed.pushBack((*it)->clone());
  }
  Animation* animation =
      Animation::create(reversed, _animation->getDelayPerUnit(), _animation->getLoops());
  animation->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
  return Animate::create(animation);
}

void Animate::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  _sprite = dynamic_cast<Sprite*>(target);
  if (!_sprite) log("Animate: the target is not a sprite");
  // Drops any frame kept by an earlier start before this start may keep a new one.
  KT_SAFE_RELEASE_NULL(_origFrame);
  if (_sprite && _animation && _animation->getRestoreOriginalFrame()) {
    _origFrame = _sprite->getSpriteFrame();
    KT_SAFE_RETAIN(_origFrame);
  }
  _nextFrame = 0;
  _executedLoops = 0;
}

void Animate::stop() {
  if (_animation && _animation->getRestoreOriginalFrame() && _target && _sprite)
    _sprite->setSpriteFrame(_origFrame);
  ActionInterval::stop();
}

void Animate::update(float t) {
  if (!_animation) return;
  if (t < 1.0f) {
    // Scales progress into loops. With 3 loops and t=0.5, t becomes 1.5, loop 1 begins with frame
    // 0 again, and the in-loop position is 0.5. At t=1 there is no scaling, so every remaining
    // frame of the last loop is shown.
    t *= static_cast<float>(_animation->getLoops());
    const uint32_t loopNumber = utils::truncateToUInt32(t);
    if (loopNumber > _executedLoops) {
      _nextFrame = 0;
      ++_executedLoops;
    }
    t = std::fmod(t, 1.0f);
  }

  const auto& frames = _animation->getFrames();
  // Bounded by both lists, so a frame list that changed after init cannot index past the split
  // times.
  const int count = std::min(static_cast<int>(frames.size()), static_cast<int>(_splitTimes.size()));
  for (int i = _nextFrame; i < count; ++i) {
    // A listener may have stopped the action during the last dispatch.
    if (!_target || !_sprite) break;
    float split = _splitTimes[static_cast<size_t>(i)];
    // Splits rise with the index, so the first frame not yet due ends the scan.
    if (!(split <= t)) break;

    AnimationFrame* frame = frames.at(static_cast<size_t>(i));
    _currentFrameIndex = i;
    _sprite->setSpriteFrame(frame->getSpriteFrame());
    // Set before the dispatch so a listener that restarts the action is not undone.
    _nextFrame = i + 1;

    const ValueMap& info = frame->getUserInfo();
    if (!info.empty()) {
      // Made once and reused for later frames, and deleted in the destructor.
      if (!_frameDisplayedEvent) _frameDisplayedEvent = new EventCustom(kFrameDisplayedEvent);
      _frameDisplayedEventInfo.target = _target;
      _frameDisplayedEventInfo.userInfo = &info;
      _frameDisplayedEvent->setUserData(&_frameDisplayedEventInfo);
      Director::getInstance()->getEventDispatcher()->dispatchEvent(_frameDisplayedEvent);
    }
  }
}

}  // namespace kite
