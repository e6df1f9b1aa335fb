/*
 * Implements the builder's own timeline actions: a sprite-frame setter that holds its frame, a
 * sound effect played through the KiteSound facade, and an ease whose inner action jumps straight
 * to its end. Clones share the held frame, file or inner action. Each reverse is a clone, except
 * the ease's, which reverses the inner action.
 */
#include "editor-support/builder/KTBActions.h"

#include "audio/SimpleAudioEngine.h"
#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "nodes/Sprite.h"
#include "nodes/SpriteFrame.h"

namespace kitebuilder {

KTBSetSpriteFrame* KTBSetSpriteFrame::create(kite::SpriteFrame* frame) {
  auto* action = new KTBSetSpriteFrame();
  action->_spriteFrame = frame;
  // Retained here and released in the destructor; a null frame is passed on to the sprite as it
  // is.
  KT_SAFE_RETAIN(frame);
  return kite::finishCreate(action);
}

KTBSetSpriteFrame::~KTBSetSpriteFrame() { KT_SAFE_RELEASE(_spriteFrame); }

KTBSetSpriteFrame* KTBSetSpriteFrame::clone() const { return create(_spriteFrame); }

KTBSetSpriteFrame* KTBSetSpriteFrame::reverse() const { return clone(); }

void KTBSetSpriteFrame::update(float) {
  // With no target, nothing happens and nothing is logged.
  if (!_target) return;
  auto* sprite = dynamic_cast<kite::Sprite*>(_target);
  if (!sprite) {
    kite::log("KTBSetSpriteFrame: the target is not a sprite");
    return;
  }
  sprite->setSpriteFrame(_spriteFrame);
}

KTBSoundEffect* KTBSoundEffect::actionWithSoundFile(const std::string& file, float pitch, float pan, float gain) {
  auto* action = new KTBSoundEffect();
  action->_soundFile = file;
  action->_pitch = pitch;
  action->_pan = pan;
  action->_gain = gain;
  return kite::finishCreate(action);
}

KTBSoundEffect* KTBSoundEffect::clone() const { return actionWithSoundFile(_soundFile, _pitch, _pan, _gain); }

KTBSoundEffect* KTBSoundEffect::reverse() const { return clone(); }

void KTBSoundEffect::update(float) {
  // The facade resolves the file to a full path; a file that cannot be loaded plays nothing.
  KiteSound::SimpleAudioEngine::getInstance()->playEffect(_soundFile.c_str(), false, 1.0f, 0.0f, 1.0f);
}

KTBEaseInstant* KTBEaseInstant::create(kite::ActionInterval* action) {
  auto* ease = new KTBEaseInstant();
  return kite::finishCreate(ease, ease->initWithAction(action));
}

KTBEaseInstant* KTBEaseInstant::clone() const { return create(_inner); }

KTBEaseInstant* KTBEaseInstant::reverse() const {
  kite::ActionInterval* reversed = _inner ? _inner->reverse() : nullptr;
  return reversed ? create(reversed) : nullptr;
}

void KTBEaseInstant::update(float t) {
  // Any t of 0 or more becomes 1, so at t = 0 the inner action already shows its end; only a
  // negative t gives 0.
  if (_inner) _inner->update(t < 0 ? 0.0f : 1.0f);
}

}  // namespace kitebuilder
