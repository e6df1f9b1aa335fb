// Key frames of a legacy UI action: an index on the frame timeline, an
// easing (the engine's tween types -1 to 30) and a target value. Each kind
// makes the engine action that takes a widget from the previous key frame
// to its own value.
#pragma once

#include <vector>

#include "foundation/Ref.h"
#include "foundation/Types.h"
#include "foundation/Vec2.h"

namespace kite {
class ActionInterval;
}

namespace kitestudio {

enum FrameType { kKeyframeMove = 0, kKeyframeScale, kKeyframeRotate, kKeyframeTint, kKeyframeFade, kKeyframeMax };

class ActionFrame : public kite::Ref {
 public:
  ActionFrame() = default;
  ~ActionFrame() override = default;

  void setFrameIndex(int index) { _frameIndex = index; }
  int getFrameIndex() const { return _frameIndex; }
  void setFrameTime(float time) { _time = time; }
  float getFrameTime() const { return _time; }
  void setFrameType(int type) { _frameType = type; }
  int getFrameType() const { return _frameType; }
  void setEasingType(int type) { _easingType = type; }
  int getEasingType() const { return _easingType; }

  // The kind's action for the duration, eased; null on the base class (logged).
  virtual kite::ActionInterval* getAction(float duration);
  // The same as getAction(duration) unless a kind needs the source frame.
  virtual kite::ActionInterval* getAction(float duration, ActionFrame* srcFrame);
  virtual void setEasingParameter(std::vector<float>& parameters);
  // Wraps the action in this frame's easing; null stays null.
  virtual kite::ActionInterval* getEasingAction(kite::ActionInterval* action);

 protected:
  int _frameType = 0;
  int _frameIndex = 0;
  float _time = 0;
  int _easingType = 0;
  std::vector<float> _parameters;
};

class ActionMoveFrame : public ActionFrame {
 public:
  ActionMoveFrame() { _frameType = kKeyframeMove; }
  void setPosition(kite::Vec2 position) { _position = position; }
  kite::Vec2 getPosition() const { return _position; }
  kite::ActionInterval* getAction(float duration) override;

 private:
  kite::Vec2 _position;
};

class ActionScaleFrame : public ActionFrame {
 public:
  ActionScaleFrame() { _frameType = kKeyframeScale; }
  void setScaleX(float scaleX) { _scaleX = scaleX; }
  float getScaleX() const { return _scaleX; }
  void setScaleY(float scaleY) { _scaleY = scaleY; }
  float getScaleY() const { return _scaleY; }
  kite::ActionInterval* getAction(float duration) override;

 private:
  float _scaleX = 1.0f;
  float _scaleY = 1.0f;
};

class ActionRotationFrame : public ActionFrame {
 public:
  ActionRotationFrame() { _frameType = kKeyframeRotate; }
  void setRotation(float rotation) { _rotation = rotation; }
  float getRotation() const { return _rotation; }
  kite::ActionInterval* getAction(float duration) override;
  // With a source frame (a rotation frame), a turn by the difference.
  kite::ActionInterval* getAction(float duration, ActionFrame* srcFrame) override;

 private:
  float _rotation = 0;
};

class ActionTintFrame : public ActionFrame {
 public:
  ActionTintFrame() { _frameType = kKeyframeTint; }
  void setColor(kite::Color3B color) { _color = color; }
  kite::Color3B getColor() const { return _color; }
  kite::ActionInterval* getAction(float duration) override;

 private:
  kite::Color3B _color = kite::Color3B(255, 255, 255);
};

class ActionFadeFrame : public ActionFrame {
 public:
  ActionFadeFrame() { _frameType = kKeyframeFade; }
  void setOpacity(int opacity) { _opacity = float(opacity); }
  int getOpacity() const { return int(_opacity); }
  kite::ActionInterval* getAction(float duration) override;

 private:
  float _opacity = 255;
};

}  // namespace kitestudio
