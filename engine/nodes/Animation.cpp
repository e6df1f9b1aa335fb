/*
 * Builds animation frames and animations through create functions that allocate without throwing,
 * run the matching initialiser and autorelease the result. An AnimationFrame retains its sprite
 * frame and carries delay units and user info; an Animation holds its frames in a Vector and keeps
 * a running sum of their delay units, which multiplied by the delay per unit gives its length in
 * seconds.
 */
#include "nodes/Animation.h"

#include <new>

#include "app/Director.h"
#include "foundation/Macros.h"
#include "nodes/SpriteFrame.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace kite {

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame, float delayUnits,
                                       const ValueMap& userInfo) {
  auto* frame = new (std::nothrow) AnimationFrame();
  if (!frame) return nullptr;
  // initWithSpriteFrame always returns true, so the only null result comes from a failed
  // allocation.
  frame->initWithSpriteFrame(spriteFrame, delayUnits, userInfo);
  frame->autorelease();
  return frame;
}

AnimationFrame::~AnimationFrame() { KT_SAFE_RELEASE(_spriteFrame); }

bool AnimationFrame::initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits,
                                         const ValueMap& userInfo) {
  setSpriteFrame(spriteFrame);
  _delayUnits = delayUnits;
  _userInfo = userInfo;
  return true;
}

void AnimationFrame::setSpriteFrame(SpriteFrame* frame) {
  // Setting the same frame returns early; otherwise the new one is retained before the old is
  // released.
  if (frame == _spriteFrame) return;
  if (frame) frame->retain();
  KT_SAFE_RELEASE(_spriteFrame);
  _spriteFrame = frame;
}

AnimationFrame* AnimationFrame::clone() const {
  auto* frame = new (std::nothrow) AnimationFrame();
  if (!frame) return nullptr;
  // The sprite frame is cloned as well, so the copy retains its own sprite frame rather than
  // sharing one.
  frame->initWithSpriteFrame(_spriteFrame ? _spriteFrame->clone() : nullptr, _delayUnits,
                             _userInfo);
  frame->autorelease();
  return frame;
}

Animation* Animation::create() {
  auto* animation = new (std::nothrow) Animation();
  if (!animation) return nullptr;
  animation->init();
  animation->autorelease();
  return animation;
}

Animation* Animation::createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay,
                                             unsigned int loops) {
  auto* animation = new (std::nothrow) Animation();
  if (!animation) return nullptr;
  animation->initWithSpriteFrames(frames, delay, loops);
  animation->autorelease();
  return animation;
}

Animation* Animation::create(const Vector<AnimationFrame*>& arrayOfAnimationFrameNames,
                             float delayPerUnit, unsigned int loops) {
  auto* animation = new (std::nothrow) Animation();
  if (!animation) return nullptr;
  animation->initWithAnimationFrames(arrayOfAnimationFrameNames, delayPerUnit, loops);
  animation->autorelease();
  return animation;
}

bool Animation::init() {
  // One loop and no delay; _totalDelayUnits keeps its initial 0.
  _loops = 1;
  _delayPerUnit = 0;
  return true;
}

bool Animation::initWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay,
                                     unsigned int loops) {
  _delayPerUnit = delay;
  _loops = loops;
  for (SpriteFrame* spriteFrame : frames) addSpriteFrame(spriteFrame);
  return true;
}

bool Animation::initWithAnimationFrames(const Vector<AnimationFrame*>& arrayOfAnimationFrameNames,
                                        float delayPerUnit, unsigned int loops) {
  _delayPerUnit = delayPerUnit;
  _loops = loops;
  setFrames(arrayOfAnimationFrameNames);
  // The units add onto whatever total is already held; on a fresh animation, frames of 1, 2 and 1
  // units give 4.
  for (AnimationFrame* frame : _frames) _totalDelayUnits += frame->getDelayUnits();
  return true;
}

void Animation::addSpriteFrame(SpriteFrame* spriteFrame) {
  // Each sprite frame becomes an AnimationFrame of one delay unit with empty user info.
  _frames.pushBack(AnimationFrame::create(spriteFrame, 1.0f, ValueMap()));
  _totalDelayUnits += 1;
}

void Animation::addSpriteFrameWithFile(const std::string& filename) {
  Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
  // A file that yields no texture adds no frame.
  if (!texture) return;
  // The frame spans the whole texture from its origin.
  Rect rect(Vec2::ZERO, texture->getContentSize());
  addSpriteFrame(SpriteFrame::createWithTexture(texture, rect));
}

void Animation::addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect) {
  addSpriteFrame(SpriteFrame::createWithTexture(texture, rect));
}

// For example, 8 units at 0.1 seconds per unit last 0.8 seconds.
float Animation::getDuration() const { return _totalDelayUnits * _delayPerUnit; }

Animation* Animation::clone() const {
  auto* animation = new (std::nothrow) Animation();
  if (!animation) return nullptr;
  // The frame objects are shared, not cloned; the copy sums their delay units afresh.
  animation->initWithAnimationFrames(_frames, _delayPerUnit, _loops);
  animation->setRestoreOriginalFrame(_restoreOriginalFrame);
  animation->autorelease();
  return animation;
}

}  // namespace kite
