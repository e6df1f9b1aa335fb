// Plays an animation's frames on a sprite, loop by loop.
#pragma once

#include <vector>

#include "actions/ActionInterval.h"
#include "foundation/Value.h"

namespace kite {

class Animation;
class EventCustom;
class Sprite;
class SpriteFrame;

class Animate : public ActionInterval {
 public:
  // Posted for each displayed frame that carries user info.
  static constexpr const char* kFrameDisplayedEvent = "KTAnimationFrameDisplayedNotification";

  // The event's user data.
  struct FrameDisplayedInfo {
    Node* target;
    const ValueMap* userInfo;
  };

  static Animate* create(Animation* animation);

  bool initWithAnimation(Animation* animation);
  void setAnimation(Animation* animation);
  Animation* getAnimation() const { return _animation; }
  int getCurrentFrameIndex() const { return _currentFrameIndex; }

  Animate* clone() const override;
  Animate* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 protected:
  Animate() = default;
  ~Animate() override;

  std::vector<float> _splitTimes;
  int _nextFrame = 0;
  SpriteFrame* _origFrame = nullptr;
  int _currentFrameIndex = 0;
  unsigned int _executedLoops = 0;
  Animation* _animation = nullptr;
  EventCustom* _frameDisplayedEvent = nullptr;
  FrameDisplayedInfo _frameDisplayedEventInfo{nullptr, nullptr};
  // The target as a sprite; null when the target is not one.
  Sprite* _sprite = nullptr;
};

}  // namespace kite
