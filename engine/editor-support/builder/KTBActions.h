// The actions a builder timeline is made of besides the engine's own: the
// display-frame and sound key frames, the three rotations that turn the
// whole difference (no shortest way round), and the jump of easing 0.
#pragma once

#include <string>

#include "actions/ActionEase.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "nodes/Node.h"

namespace kite {
class SpriteFrame;
}

namespace kitebuilder {

class KTBSetSpriteFrame : public kite::ActionInstant {
 public:
  // Holds the frame (null allowed) while alive.
  static KTBSetSpriteFrame* create(kite::SpriteFrame* frame);

  ~KTBSetSpriteFrame() override;
  KTBSetSpriteFrame* clone() const override;
  KTBSetSpriteFrame* reverse() const override;
  // Sets the frame on a sprite target; any other target is left alone.
  void update(float t) override;

 protected:
  KTBSetSpriteFrame() = default;

  kite::SpriteFrame* _spriteFrame = nullptr;
};

class KTBSoundEffect : public kite::ActionInstant {
 public:
  static KTBSoundEffect* actionWithSoundFile(const std::string& file, float pitch, float pan, float gain);

  ~KTBSoundEffect() override = default;
  KTBSoundEffect* clone() const override;
  KTBSoundEffect* reverse() const override;
  // Plays the file once at pitch 1, pan 0, gain 1; the stored three are kept only.
  void update(float t) override;

  const std::string& getSoundFile() const { return _soundFile; }
  float getPitch() const { return _pitch; }
  float getPan() const { return _pan; }
  float getGain() const { return _gain; }

 protected:
  KTBSoundEffect() = default;

  std::string _soundFile;
  float _pitch = 1.0f;
  float _pan = 0.0f;
  float _gain = 1.0f;
};

// Turns one angle property of the target from its value at start to the
// destination, through the whole difference. No reverse.
template <class Derived, float (kite::Node::*Get)() const, void (kite::Node::*Set)(float)>
class KTBRotateAction : public kite::ActionInterval {
 public:
  static Derived* create(float duration, float angle) {
    auto* action = new Derived();
    action->initWithDuration(duration);
    action->_dstAngle = angle;
    return kite::finishCreate(action);
  }

  kite::ActionInterval* clone() const override { return create(_duration, _dstAngle); }
  kite::ActionInterval* reverse() const override { return nullptr; }
  void startWithTarget(kite::Node* target) override {
    kite::ActionInterval::startWithTarget(target);
    _startAngle = target ? (target->*Get)() : 0.0f;
    _diffAngle = _dstAngle - _startAngle;
  }
  void update(float t) override {
    if (_target) (_target->*Set)(_startAngle + _diffAngle * t);
  }

 protected:
  float _dstAngle = 0.0f;
  float _startAngle = 0.0f;
  float _diffAngle = 0.0f;
};

class KTBRotateTo : public KTBRotateAction<KTBRotateTo, &kite::Node::getRotation, &kite::Node::setRotation> {};
class KTBRotateXTo
    : public KTBRotateAction<KTBRotateXTo, &kite::Node::getRotationSkewX, &kite::Node::setRotationSkewX> {};
class KTBRotateYTo
    : public KTBRotateAction<KTBRotateYTo, &kite::Node::getRotationSkewY, &kite::Node::setRotationSkewY> {};

// The inner action shows its end state from the first tick on.
class KTBEaseInstant : public kite::ActionEase {
 public:
  static KTBEaseInstant* create(kite::ActionInterval* action);

  // Shares the inner action.
  KTBEaseInstant* clone() const override;
  // Null when the inner action has no reverse.
  KTBEaseInstant* reverse() const override;
  void update(float t) override;

 protected:
  KTBEaseInstant() = default;
};

}  // namespace kitebuilder
