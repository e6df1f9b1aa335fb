// Key frames of a timeline: each sets one property of one node and can tween
// it toward the next key frame while it is current.
#pragma once

#include <string>
#include <vector>

#include "actions/TweenFunction.h"
#include "foundation/Ref.h"
#include "foundation/Types.h"
#include "foundation/Vec2.h"

namespace kite {
class Node;
class Sprite;
}  // namespace kite

namespace kitestudio {
namespace timeline {

class Timeline;
class ActionTimeline;

// Base of every key frame, reference counted through kite::Ref and built only by a subclass, since
// the constructor is protected. Timeline::binarySearchKeyFrame and updateCurrentKeyFrame call
// onEnter when a frame becomes current, then Timeline::apply calls apply with the fraction of the
// span to the next key frame.
class Frame : public kite::Ref {
 public:
  ~Frame() override = default;

  // The key frame's index on the timeline. Timeline copies every frame's index into a cached list
  // after its frame list changes, and uses its faster block search only while that list is in
  // ascending order.
  virtual void setFrameIndex(unsigned int frameIndex);
  virtual unsigned int getFrameIndex() const { return _frameIndex; }
  virtual void setTimeline(Timeline* timeline);
  virtual Timeline* getTimeline() const { return _timeline; }
  virtual void setNode(kite::Node* node);
  virtual kite::Node* getNode() const { return _node; }
  virtual void setTween(bool tween) { _tween = tween; }
  virtual bool isTween() const { return _tween; }
  virtual void setTweenType(const kite::tweenfunc::TweenType& tweenType) { _tweenType = tweenType; }
  virtual kite::tweenfunc::TweenType getTweenType() const { return _tweenType; }
  virtual void setEasingParams(const std::vector<float>& params) { _easingParams = params; }
  virtual const std::vector<float>& getEasingParams() const { return _easingParams; }
  // There is no setter in this class. When true, Timeline::updateCurrentKeyFrame also enters this
  // frame when a step jumps over it, passing the frame's own key index as the current frame.
  virtual bool isEnterWhenPassed() const { return _enterWhenPassed; }

  // nextFrame is the frame to tween toward. Timeline passes the frame itself when it stands before
  // the first or at the last key frame. currentFrameIndex is the requested timeline frame, or the
  // passed frame's own key index during a step walk.
  virtual void onEnter(Frame* nextFrame, int currentFrameIndex) = 0;
  // Timeline::apply passes the elapsed part of the span. For example, key 10 with the next key at
  // 30 gives 0.25 at frame 15. Before the first key at 12, frame 3 gives 3 / 12 = 0.25. At or
  // after the last key the span is zero, so it passes 0.
  virtual void apply(float percent);
  // Timeline::clone adds each returned frame to the new timeline through addFrame.
  virtual Frame* clone() = 0;

 protected:
  Frame() = default;

  // It does nothing here. Only the rotation, skew, rotation-skew, position, scale, color and alpha
  // frames override it; the other kinds get no per-tick effect from it.
  virtual void onApply(float /*percent*/) {}
  virtual float tweenPercent(float percent);
  virtual void emitEvent();
  virtual void cloneProperty(Frame* frame);

  unsigned int _frameIndex = 0;
  // A new frame tweens unless setTween(false) is called.
  bool _tween = true;
  bool _enterWhenPassed = false;
  // Linear until set; _easingParams starts empty.
  kite::tweenfunc::TweenType _tweenType = kite::tweenfunc::Linear;
  std::vector<float> _easingParams;
  // Not retained: both read null once their object is being destroyed.
  kite::WeakRef<Timeline> _timeline;
  kite::WeakRef<kite::Node> _node;
};

class VisibleFrame : public Frame {
 public:
  static VisibleFrame* create();
  void onEnter(Frame* nextFrame, int currentFrameIndex) override;
  Frame* clone() override;
  bool isVisible() const { return _visible; }
  void setVisible(bool visible) { _visible = visible; }

 protected:
  bool _visible = true;
};

class TextureFrame : public Frame {
 public:
  static TextureFrame* create();
  void setNode(kite::Node* node) override;
  void onEnter(Frame* nextFrame, int currentFrameIndex) override;
  Frame* clone() override;
  const std::string& getTextureName() const { return _textureName; }
  void setTextureName(const std::string& name) { _textureName = name; }

 protected:
  // Kept beside the base _node, as a weak reference that does not keep the sprite alive; this
  // class also overrides setNode.
  kite::WeakRef<kite::Sprite> _sprite;
  std::string _textureName;
};

class RotationFrame : public Frame {
 public:
  static RotationFrame* create();
  void onEnter(Frame* nextFrame, int currentFrameIndex) override;
  Frame* clone() override;
  float getRotation() const { return _rotation; }
  void setRotation(float rotation) { _rotation = rotation; }

 protected:
  void onApply(float percent) override;
  float _rotation = 0;
  float _betweenRotation = 0;
};

class SkewFrame : public Frame {
 public:
  static SkewFrame* create();
  void onEnter(Frame* nextFrame, int currentFrameIndex) override;
  Frame* clone() override;
  float getSkewX() const { return _skewX; }
  void setSkewX(float skewX) { _skewX = skewX; }
  float getSkewY() const { return _skewY; }
  void setSkewY(float skewY) { _skewY = skewY; }

 protected:
  void onApply(float percent) override;
  float _skewX = 0;
  float _skewY = 0;
  float _betweenSkewX = 0;
  float _betweenSkewY = 0;
};

// Adds no fields: it works on SkewFrame's four skew values and overrides onEnter, clone and
// onApply.
class RotationSkewFrame : public SkewFrame {
 public:
  static RotationSkewFrame* create();
  void onEnter(Frame* nextFrame, int currentFrameIndex) override;
  Frame* clone() override;

 protected:
  void onApply(float percent) override;
};

class PositionFrame : public Frame {
 public:
  static PositionFrame* create();
  void onEnter(Frame* nextFrame, int currentFrameIndex) override;
  Frame* clone() override;
  const kite::Vec2& getPosition() const { return _position; }
  void setPosition(const kite::Vec2& position) { _position = position; }
  float getX() const { return _position.x; }
  float getY() const { return _position.y; }
  void setX(float x) { _position.x = x; }
  void setY(float y) { _position.y = y; }

 protected:
  void onApply(float percent) override;
  kite::Vec2 _position;
  float _betweenX = 0;
  float _betweenY = 0;
};

class ScaleFrame : public Frame {
 public:
  static ScaleFrame* create();
  void onEnter(Frame* nextFrame, int currentFrameIndex) override;
  Frame* clone() override;
  // Writes one value to both axes: setScale(2) gives 2 on x and 2 on y.
  void setScale(float scale) { _scaleX = _scaleY = scale; }
  float getScaleX() const { return _scaleX; }
  void setScaleX(float scaleX) { _scaleX = scaleX; }
  float getScaleY() const { return _scaleY; }
  void setScaleY(float scaleY) { _scaleY = scaleY; }

 protected:
  void onApply(float percent) override;
  float _scaleX = 1;
  float _scaleY = 1;
  float _betweenScaleX = 0;
  float _betweenScaleY = 0;
};

class AnchorPointFrame : public Frame {
 public:
  static AnchorPointFrame* create();
  void onEnter(Frame* nextFrame, int currentFrameIndex) override;
  Frame* clone() override;
  const kite::Vec2& getAnchorPoint() const { return _anchorPoint; }
  void setAnchorPoint(const kite::Vec2& point) { _anchorPoint = point; }

 protected:
  // Starts at the centre of the node, (0.5, 0.5).
  kite::Vec2 _anchorPoint{0.5f, 0.5f};
};

class InnerActionFrame : public Frame {
 public:
  // Stands for the whole nested timeline.
  static const std::string AnimationAllName;

  static InnerActionFrame* create();
  void onEnter(Frame* nextFrame, int currentFrameIndex) override;
  Frame* clone() override;
  int getInnerActionType() const { return _innerActionType; }
  void setInnerActionType(int type) { _innerActionType = type; }
  int getStartFrameIndex() const { return _startFrameIndex; }
  void setStartFrameIndex(int index) { _startFrameIndex = index; }
  int getEndFrameIndex() const { return _endFrameIndex; }
  void setEndFrameIndex(int index) { _endFrameIndex = index; }
  int getSingleFrameIndex() const { return _singleFrameIndex; }
  void setSingleFrameIndex(int index) { _singleFrameIndex = index; }
  const std::string& getAnimationName() const { return _animationName; }
  void setAnimationName(const std::string& name) { _animationName = name; }
  bool isEnterWithName() const { return _enterWithName; }
  void setEnterWithName(bool enterWithName) { _enterWithName = enterWithName; }

 protected:
  int _innerActionType = 2;
  int _startFrameIndex = 0;
  int _endFrameIndex = 0;
  int _singleFrameIndex = 0;
  std::string _animationName;
  bool _enterWithName = false;
};

class ColorFrame : public Frame {
 public:
  static ColorFrame* create();
  void onEnter(Frame* nextFrame, int currentFrameIndex) override;
  Frame* clone() override;
  const kite::Color3B& getColor() const { return _color; }
  void setColor(const kite::Color3B& color) { _color = color; }

 protected:
  void onApply(float percent) override;
  kite::Color3B _color{255, 255, 255};
  // These are int rather than the 8-bit channel type of Color3B, so they can hold negative values
  // such as -255.
  int _betweenRed = 0;
  int _betweenGreen = 0;
  int _betweenBlue = 0;
};

class AlphaFrame : public Frame {
 public:
  static AlphaFrame* create();
  void onEnter(Frame* nextFrame, int currentFrameIndex) override;
  Frame* clone() override;
  uint8_t getAlpha() const { return _alpha; }
  void setAlpha(uint8_t alpha) { _alpha = alpha; }

 protected:
  void onApply(float percent) override;
  uint8_t _alpha = 255;
  // An int beside the uint8_t _alpha, so it can go below zero, down to -255.
  int _betweenAlpha = 0;
};

class EventFrame : public Frame {
 public:
  static EventFrame* create();
  // EventFrame is the only frame kind with a public init beside create.
  bool init();
  void setNode(kite::Node* node) override;
  void onEnter(Frame* nextFrame, int currentFrameIndex) override;
  Frame* clone() override;
  const std::string& getEvent() const { return _event; }
  void setEvent(const std::string& event) { _event = event; }

 protected:
  std::string _event;
  // A weak reference, so the frame never keeps that action timeline alive.
  kite::WeakRef<ActionTimeline> _action;
};

class ZOrderFrame : public Frame {
 public:
  static ZOrderFrame* create();
  void onEnter(Frame* nextFrame, int currentFrameIndex) override;
  Frame* clone() override;
  int getZOrder() const { return _zOrder; }
  void setZOrder(int zOrder) { _zOrder = zOrder; }

 protected:
  int _zOrder = 0;
};

class BlendFuncFrame : public Frame {
 public:
  static BlendFuncFrame* create();
  void onEnter(Frame* nextFrame, int currentFrameIndex) override;
  Frame* clone() override;
  const kite::BlendFunc& getBlendFunc() const { return _blendFunc; }
  void setBlendFunc(const kite::BlendFunc& blendFunc) { _blendFunc = blendFunc; }

 protected:
  kite::BlendFunc _blendFunc{1, 0x0303};
};

}  // namespace timeline
}  // namespace kitestudio
