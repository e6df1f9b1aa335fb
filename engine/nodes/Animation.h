// A flip-book animation: frames shown for a number of delay units each.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/Clonable.h"
#include "foundation/Geometry.h"
#include "foundation/Ref.h"
#include "foundation/Value.h"
#include "foundation/Vector.h"

namespace kite {

class SpriteFrame;
class Texture2D;

// One frame of a flip-book: a retained sprite frame, how many delay units it is shown, and a user
// info map.
class AnimationFrame : public Ref, public Clonable {
 public:
  // Autoreleased; null only when allocation fails.
  static AnimationFrame* create(SpriteFrame* spriteFrame, float delayUnits,
                                const ValueMap& userInfo);

  AnimationFrame() = default;
  ~AnimationFrame() override;
  bool initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo);

  SpriteFrame* getSpriteFrame() const { return _spriteFrame; }
  void setSpriteFrame(SpriteFrame* frame);
  // Delay units are scaled by the owning animation's delay per unit.
  float getDelayUnits() const { return _delayUnits; }
  // The animation's total delay units are not updated by this, so a frame already in an animation
  // changes only its own value.
  void setDelayUnits(float delayUnits) { _delayUnits = delayUnits; }
  // Version-2 animation files fill this from a frame's "notification" dictionary.
  const ValueMap& getUserInfo() const { return _userInfo; }
  ValueMap& getUserInfo() { return _userInfo; }
  void setUserInfo(const ValueMap& userInfo) { _userInfo = userInfo; }

  // Clones the sprite frame too.
  AnimationFrame* clone() const override;

 protected:
  SpriteFrame* _spriteFrame = nullptr;
  float _delayUnits = 0;
  ValueMap _userInfo;
};

// An ordered list of frames with a delay per unit, a loop count and whether the original frame is
// restored at the end.
class Animation : public Ref, public Clonable {
 public:
  static Animation* create();
  static Animation* createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay = 0.0f,
                                           unsigned int loops = 1);
  static Animation* create(const Vector<AnimationFrame*>& arrayOfAnimationFrameNames,
                           float delayPerUnit, unsigned int loops = 1);

  Animation() = default;
  ~Animation() override = default;
  bool init();
  bool initWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay = 0.0f,
                            unsigned int loops = 1);
  bool initWithAnimationFrames(const Vector<AnimationFrame*>& arrayOfAnimationFrameNames,
                               float delayPerUnit, unsigned int loops);

  // Each adds a frame of one delay unit.
  void addSpriteFrame(SpriteFrame* frame);
  void addSpriteFrameWithFile(const std::string& filename);
  void addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect);

  // The running sum kept by the add functions and initWithAnimationFrames.
  float getTotalDelayUnits() const { return _totalDelayUnits; }
  void setDelayPerUnit(float delayPerUnit) { _delayPerUnit = delayPerUnit; }
  float getDelayPerUnit() const { return _delayPerUnit; }
  // Seconds: total delay units times the delay per unit.
  float getDuration() const;
  const Vector<AnimationFrame*>& getFrames() const { return _frames; }
  // The total delay units are left as they were.
  void setFrames(const Vector<AnimationFrame*>& frames) { _frames = frames; }
  bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }
  void setRestoreOriginalFrame(bool restore) { _restoreOriginalFrame = restore; }
  unsigned int getLoops() const { return _loops; }
  void setLoops(unsigned int loops) { _loops = loops; }

  // Shares the frames with this animation.
  Animation* clone() const override;

 protected:
  // Grows only through addSpriteFrame and initWithAnimationFrames.
  float _totalDelayUnits = 0;
  float _delayPerUnit = 0;
  Vector<AnimationFrame*> _frames;
  bool _restoreOriginalFrame = false;
  // 0 on a constructed animation until one of the init functions sets it.
  unsigned int _loops = 0;
};

}  // namespace kite
