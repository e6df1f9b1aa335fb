/*
 * Implements the timeline keyframes. When playback reaches a frame, onEnter sets the frame's value
 * on the target node and, for tweened frames, stores the difference to the next frame. The frame
 * is then applied with a progress value, which apply runs through the easing curve before the
 * subclass's onApply interpolates. Each frame type clones by copying its own value and then the
 * shared index, tween and easing settings through cloneProperty. Frames reach their action through
 * their timeline, so a timeline must be set before anything that looks the action up.
 */
#include "editor-support/studio/timeline/Frame.h"

#include <algorithm>
#include <new>

#include "editor-support/studio/timeline/ActionTimeline.h"
#include "editor-support/studio/timeline/Timeline.h"
#include "nodes/BlendProtocol.h"
#include "nodes/Node.h"
#include "nodes/Sprite.h"
#include "nodes/SpriteFrameCache.h"

namespace kitestudio {
namespace timeline {

using kite::Node;

namespace {

template <class T>
T* makeFrame() {
  // Allocation uses nothrow and the result is autoreleased; no init is run, and a failed
  // allocation returns null.
  auto* frame = new (std::nothrow) T();
  if (frame) frame->autorelease();
  return frame;
}

// Eased values can overshoot; a channel saturates rather than wrapping.
uint8_t toByte(float value) {
  // Truncates toward zero and then clamps, so 262.4 gives 255 and -3.2 gives 0.
  int v = static_cast<int>(value);
  return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

}  // namespace

// Sentinel name that selects the whole inner timeline, from 0 to its duration.
const std::string InnerActionFrame::AnimationAllName = "-- ALL --";

void Frame::setFrameIndex(unsigned int frameIndex) {
  _frameIndex = frameIndex;
  // A frame that is not on a timeline just stores the index.
  if (_timeline) _timeline->frameIndicesChanged();
}

void Frame::apply(float percent) {
  // An untweened frame ignores progress entirely; Linear and TWEEN_EASING_MAX skip the easing
  // call.
  if (!_tween) return;
  if (_tweenType != kite::tweenfunc::Linear && _tweenType != kite::tweenfunc::TWEEN_EASING_MAX)
    percent = tweenPercent(percent);
  onApply(percent);
}

float Frame::tweenPercent(float percent) {
  // The custom curve needs four control points; with fewer it runs linear.
  if (_tweenType == kite::tweenfunc::CustomEase && _easingParams.size() < 8) return percent;
  // Other curves get the parameter array, or null when there are no parameters.
  return kite::tweenfunc::tweenTo(percent, _tweenType, _easingParams.empty() ? nullptr : _easingParams.data());
}

void Frame::emitEvent() {
  // Nothing happens for a frame without a timeline or whose timeline has no action.
  if (_timeline && _timeline->getActionTimeline()) _timeline->getActionTimeline()->emitFrameEvent(this);
}

void Frame::setTimeline(Timeline* timeline) { _timeline = timeline; }

void Frame::setNode(kite::Node* node) { _node = node; }

void Frame::cloneProperty(Frame* frame) {
  // Run on a fresh clone with no timeline yet, so setFrameIndex only stores the index.
  setFrameIndex(frame->getFrameIndex());
  setTween(frame->isTween());
  setTweenType(frame->getTweenType());
  setEasingParams(frame->getEasingParams());
}

// Visibility

VisibleFrame* VisibleFrame::create() { return makeFrame<VisibleFrame>(); }

void VisibleFrame::onEnter(Frame*, int) {
  if (_node) _node->setVisible(_visible);
}

Frame* VisibleFrame::clone() {
  auto* frame = VisibleFrame::create();
  frame->setVisible(_visible);
  frame->cloneProperty(this);
  return frame;
}

// Texture

TextureFrame* TextureFrame::create() { return makeFrame<TextureFrame>(); }

void TextureFrame::setNode(Node* node) {
  Frame::setNode(node);
  _sprite = dynamic_cast<kite::Sprite*>(node);
}

void TextureFrame::onEnter(Frame*, int) {
  if (!_sprite) return;
  // The blend function in place before the swap is saved and restored if the frame or texture
  // change altered it.
  const kite::BlendFunc blend = _sprite->getBlendFunc();
  // A sprite-frame name is tried first, and otherwise the name is loaded as a texture.
  kite::SpriteFrame* spriteFrame = kite::SpriteFrameCache::getInstance()->getSpriteFrameByName(_textureName);
  if (spriteFrame)
    _sprite->setSpriteFrame(spriteFrame);
  else
    _sprite->setTexture(_textureName);
  const kite::BlendFunc& now = _sprite->getBlendFunc();
  if (now.src != blend.src || now.dst != blend.dst) _sprite->setBlendFunc(blend);
}

Frame* TextureFrame::clone() {
  auto* frame = TextureFrame::create();
  frame->setTextureName(_textureName);
  frame->cloneProperty(this);
  return frame;
}

// Rotation

RotationFrame* RotationFrame::create() { return makeFrame<RotationFrame>(); }

void RotationFrame::onEnter(Frame* nextFrame, int) {
  if (!_node) return;
  _node->setRotation(_rotation);
  // The next frame must be a RotationFrame when tweening. Example: 30 to 90 stores 60, and onApply
  // at 0.5 sets 60.
  if (_tween) _betweenRotation = static_cast<RotationFrame*>(nextFrame)->_rotation - _rotation;
}

void RotationFrame::onApply(float percent) {
  // A zero difference skips the call, leaving the value set on entry.
  if (_node && _betweenRotation != 0) _node->setRotation(_rotation + _betweenRotation * percent);
}

Frame* RotationFrame::clone() {
  auto* frame = RotationFrame::create();
  frame->setRotation(_rotation);
  frame->cloneProperty(this);
  return frame;
}

// Skew

SkewFrame* SkewFrame::create() { return makeFrame<SkewFrame>(); }

void SkewFrame::onEnter(Frame* nextFrame, int) {
  if (!_node) return;
  _node->setSkewX(_skewX);
  _node->setSkewY(_skewY);
  // The next frame must be a SkewFrame when tweening; each axis stores its own difference.
  if (_tween) {
    auto* next = static_cast<SkewFrame*>(nextFrame);
    _betweenSkewX = next->_skewX - _skewX;
    _betweenSkewY = next->_skewY - _skewY;
  }
}

void SkewFrame::onApply(float percent) {
  if (!_node || (_betweenSkewX == 0 && _betweenSkewY == 0)) return;
  _node->setSkewX(_skewX + _betweenSkewX * percent);
  _node->setSkewY(_skewY + _betweenSkewY * percent);
}

Frame* SkewFrame::clone() {
  auto* frame = SkewFrame::create();
  frame->setSkewX(_skewX);
  frame->setSkewY(_skewY);
  frame->cloneProperty(this);
  return frame;
}

RotationSkewFrame* RotationSkewFrame::create() { return makeFrame<RotationSkewFrame>(); }

// Same scheme as SkewFrame, but it drives the node's rotation skew pair.
void RotationSkewFrame::onEnter(Frame* nextFrame, int) {
  if (!_node) return;
  _node->setRotationSkewX(_skewX);
  _node->setRotationSkewY(_skewY);
  if (_tween) {
    auto* next = static_cast<RotationSkewFrame*>(nextFrame);
    _betweenSkewX = next->_skewX - _skewX;
    _betweenSkewY = next->_skewY - _skewY;
  }
}

void RotationSkewFrame::onApply(float percent) {
  if (!_node || (_betweenSkewX == 0 && _betweenSkewY == 0)) return;
  _node->setRotationSkewX(_skewX + _betweenSkewX * percent);
  _node->setRotationSkewY(_skewY + _betweenSkewY * percent);
}

Frame* RotationSkewFrame::clone() {
  auto* frame = RotationSkewFrame::create();
  frame->setSkewX(_skewX);
  frame->setSkewY(_skewY);
  frame->cloneProperty(this);
  return frame;
}

// Position

PositionFrame* PositionFrame::create() { return makeFrame<PositionFrame>(); }

void PositionFrame::onEnter(Frame* nextFrame, int) {
  if (!_node) return;
  _node->setPosition(_position);
  // Example: (0,0) to (100,40) stores 100 and 40, and onApply at 0.25 places the node at (25,10).
  if (_tween) {
    auto* next = static_cast<PositionFrame*>(nextFrame);
    _betweenX = next->_position.x - _position.x;
    _betweenY = next->_position.y - _position.y;
  }
}

void PositionFrame::onApply(float percent) {
  if (!_node || (_betweenX == 0 && _betweenY == 0)) return;
  _node->setPosition(kite::Vec2(_position.x + _betweenX * percent, _position.y + _betweenY * percent));
}

Frame* PositionFrame::clone() {
  auto* frame = PositionFrame::create();
  frame->setPosition(_position);
  frame->cloneProperty(this);
  return frame;
}

// Scale

ScaleFrame* ScaleFrame::create() { return makeFrame<ScaleFrame>(); }

void ScaleFrame::onEnter(Frame* nextFrame, int) {
  if (!_node) return;
  _node->setScaleX(_scaleX);
  _node->setScaleY(_scaleY);
  // Each axis tweens on its own, so a uniform scale stays uniform only if both axes start and end
  // alike.
  if (_tween) {
    auto* next = static_cast<ScaleFrame*>(nextFrame);
    _betweenScaleX = next->_scaleX - _scaleX;
    _betweenScaleY = next->_scaleY - _scaleY;
  }
}

void ScaleFrame::onApply(float percent) {
  if (!_node || (_betweenScaleX == 0 && _betweenScaleY == 0)) return;
  _node->setScaleX(_scaleX + _betweenScaleX * percent);
  _node->setScaleY(_scaleY + _betweenScaleY * percent);
}

Frame* ScaleFrame::clone() {
  auto* frame = ScaleFrame::create();
  frame->setScaleX(_scaleX);
  frame->setScaleY(_scaleY);
  frame->cloneProperty(this);
  return frame;
}

// Anchor point

AnchorPointFrame* AnchorPointFrame::create() { return makeFrame<AnchorPointFrame>(); }

void AnchorPointFrame::onEnter(Frame*, int) {
  // Not tweened: the anchor changes only on entry.
  if (_node) _node->setAnchorPoint(_anchorPoint);
}

Frame* AnchorPointFrame::clone() {
  auto* frame = AnchorPointFrame::create();
  frame->setAnchorPoint(_anchorPoint);
  frame->cloneProperty(this);
  return frame;
}

// Nested timeline action

InnerActionFrame* InnerActionFrame::create() { return makeFrame<InnerActionFrame>(); }

void InnerActionFrame::onEnter(Frame*, int) {
  if (!_node) return;
  // Only a timeline action run under the node's tag is driven; a plain action
  // of that tag is left alone.
  auto* inner = dynamic_cast<ActionTimeline*>(_node->getActionByTag(_node->getTag()));
  if (!inner) return;
  // Type 2 pauses on the single frame index, type 0 plays looping, type 1 plays once, and any
  // other type does nothing.
  if (_innerActionType == 2) {
    inner->gotoFrameAndPause(_singleFrameIndex);
    return;
  }
  int start = _startFrameIndex;
  int end = _endFrameIndex;
  // An unknown animation name keeps the start and end indices.
  if (_enterWithName) {
    if (_animationName == AnimationAllName) {
      start = 0;
      end = inner->getDuration();
    } else if (inner->IsAnimationInfoExists(_animationName)) {
      AnimationInfo info = inner->getAnimationInfo(_animationName);
      start = info.startIndex;
      end = info.endIndex;
    }
  }
  ActionTimeline* outer = _timeline ? _timeline->getActionTimeline() : nullptr;
  if (outer) {
    // The inner range is clipped to the frames left in the outer action. Example: outer duration
    // 60 and this frame at 40 leave 20, so a range of 10 to 50 becomes 10 to 30.
    int remaining = outer->getDuration() - static_cast<int>(_frameIndex);
    if (start + remaining < end) end = start + remaining;
  }
  if (_innerActionType == 0)
    inner->gotoFrameAndPlay(start, end, true);
  else if (_innerActionType == 1)
    inner->gotoFrameAndPlay(start, end, false);
}

Frame* InnerActionFrame::clone() {
  auto* frame = InnerActionFrame::create();
  frame->setInnerActionType(_innerActionType);
  frame->setSingleFrameIndex(_singleFrameIndex);
  // A named frame copies the name but not the start and end indices.
  if (_enterWithName) {
    frame->setEnterWithName(true);
    frame->setAnimationName(_animationName);
  } else {
    frame->setStartFrameIndex(_startFrameIndex);
    frame->setEndFrameIndex(_endFrameIndex);
  }
  frame->cloneProperty(this);
  return frame;
}

// Colour

ColorFrame* ColorFrame::create() { return makeFrame<ColorFrame>(); }

void ColorFrame::onEnter(Frame* nextFrame, int) {
  if (!_node) return;
  _node->setColor(_color);
  if (_tween) {
    const kite::Color3B& next = static_cast<ColorFrame*>(nextFrame)->_color;
    // The differences are signed ints after promotion, so red going from 200 to 100 stores -100.
    _betweenRed = next.r - _color.r;
    _betweenGreen = next.g - _color.g;
    _betweenBlue = next.b - _color.b;
  }
}

void ColorFrame::onApply(float percent) {
  if (!_node || (_betweenRed == 0 && _betweenGreen == 0 && _betweenBlue == 0)) return;
  // Example: red 200 rising by 100 at an eased 1.2 gives 320, which toByte caps at 255.
  kite::Color3B color(toByte(_color.r + _betweenRed * percent), toByte(_color.g + _betweenGreen * percent),
                      toByte(_color.b + _betweenBlue * percent));
  _node->setColor(color);
}

Frame* ColorFrame::clone() {
  auto* frame = ColorFrame::create();
  frame->setColor(_color);
  frame->cloneProperty(this);
  return frame;
}

// Opacity

AlphaFrame* AlphaFrame::create() { return makeFrame<AlphaFrame>(); }

void AlphaFrame::onEnter(Frame* nextFrame, int) {
  if (!_node) return;
  _node->setOpacity(_alpha);
  // The next frame must be an AlphaFrame when tweening.
  if (_tween) _betweenAlpha = static_cast<AlphaFrame*>(nextFrame)->_alpha - _alpha;
}

void AlphaFrame::onApply(float percent) {
  // Unlike the other tweens, this runs even with a zero difference and re-sets the same opacity.
  if (_node) _node->setOpacity(toByte(_alpha + _betweenAlpha * percent));
}

Frame* AlphaFrame::clone() {
  auto* frame = AlphaFrame::create();
  frame->setAlpha(_alpha);
  frame->cloneProperty(this);
  return frame;
}

// Event

EventFrame* EventFrame::create() {
  // Unlike makeFrame, this runs init; a failed allocation returns null.
  auto* frame = new (std::nothrow) EventFrame();
  if (!frame) return nullptr;
  frame->init();
  frame->autorelease();
  return frame;
}

bool EventFrame::init() {
  // In this file only EventFrame sets _enterWhenPassed.
  _enterWhenPassed = true;
  return true;
}

void EventFrame::setNode(Node* node) {
  Frame::setNode(node);
  // The action is looked up when the node is set, so the frame must already be on a timeline that
  // has an action; otherwise _action stays null and the frame never emits.
  _action = _timeline ? _timeline->getActionTimeline() : nullptr;
}

void EventFrame::onEnter(Frame*, int currentFrameIndex) {
  if (!_action) return;
  const int index = static_cast<int>(_frameIndex);
  // Example: with an action range of 0 to 100 and the frame at 30, a current index of 35 emits and
  // 25 does not.
  if (index < _action->getStartFrame() || index > _action->getEndFrame()) return;
  if (index <= currentFrameIndex) emitEvent();
}

Frame* EventFrame::clone() {
  auto* frame = EventFrame::create();
  frame->setEvent(_event);
  frame->cloneProperty(this);
  return frame;
}

// Local z order

ZOrderFrame* ZOrderFrame::create() { return makeFrame<ZOrderFrame>(); }

void ZOrderFrame::onEnter(Frame*, int) {
  // Not tweened: the z order changes only on entry.
  if (_node) _node->setLocalZOrder(_zOrder);
}

Frame* ZOrderFrame::clone() {
  auto* frame = ZOrderFrame::create();
  frame->setZOrder(_zOrder);
  frame->cloneProperty(this);
  return frame;
}

// Blend function

BlendFuncFrame* BlendFuncFrame::create() { return makeFrame<BlendFuncFrame>(); }

void BlendFuncFrame::onEnter(Frame*, int) {
  // A node without BlendProtocol is left unchanged.
  if (auto* blend = dynamic_cast<kite::BlendProtocol*>(_node.get())) blend->setBlendFunc(_blendFunc);
}

Frame* BlendFuncFrame::clone() {
  auto* frame = BlendFuncFrame::create();
  frame->setBlendFunc(_blendFunc);
  frame->cloneProperty(this);
  return frame;
}

}  // namespace timeline
}  // namespace kitestudio
