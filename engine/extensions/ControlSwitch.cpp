/*
 * Builds the switch from two layers: ControlSwitchSprite holds a sliding strip (on image, thumb,
 * off image and optional labels) inside a clipping node cut to the mask texture, and ControlSwitch
 * owns that sprite and turns touches into an on/off state. The strip's offset is the slider x
 * position, held between the off and on positions; every change goes through setSliderXPosition,
 * which re-runs needsLayout. The state changes only through setOn, which sets or tweens the
 * slider. A drag relies on touch began running first, since that is where the drag offset and the
 * moved flag are reset.
 */
#include "extensions/ControlSwitch.h"

#include <new>

#include "foundation/Log.h"
#include "foundation/Touch.h"
#include "nodes/ClippingNode.h"
#include "renderer/Texture2D.h"
#include "text/Label.h"

namespace kite::extension {

namespace {
// Alpha threshold given to the clipping node that cuts the strip to the mask stencil.
constexpr float kMaskAlphaThreshold = 0.1f;
// Seconds the strip takes to slide to its side when setOn is animated.
constexpr float kSettleDuration = 0.2f;
}  // namespace

ControlSwitchSprite* ControlSwitchSprite::create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite,
                                                 Sprite* thumbSprite, Label* onLabel, Label* offLabel) {
  auto* sprite = new (std::nothrow) ControlSwitchSprite();
  return autoreleasedIfInited(
      sprite, sprite && sprite->initWithMaskSprite(maskSprite, onSprite, offSprite, thumbSprite, onLabel, offLabel));
}

ControlSwitchSprite::ControlSwitchSprite() = default;

// Releases each reference taken through the setters and through replaceRetained for the stencil.
ControlSwitchSprite::~ControlSwitchSprite() {
  KT_SAFE_RELEASE(_onSprite);
  KT_SAFE_RELEASE(_offSprite);
  KT_SAFE_RELEASE(_thumbSprite);
  KT_SAFE_RELEASE(_onLabel);
  KT_SAFE_RELEASE(_offLabel);
  KT_SAFE_RELEASE(_maskTexture);
  KT_SAFE_RELEASE(_clipperStencil);
}

bool ControlSwitchSprite::initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite,
                                             Sprite* thumbSprite, Label* onLabel, Label* offLabel) {
  if (!maskSprite || !maskSprite->getTexture() || !onSprite || !offSprite || !thumbSprite) {
    log("ControlSwitch: the mask (with its texture), on, off and thumb sprites are needed");
    return false;
  }
  Texture2D* mask = maskSprite->getTexture();
  // The switch sprite's own texture is the mask, so its content size is the mask's size.
  if (!Sprite::initWithTexture(mask)) return false;

  _onPosition = 0;
  // At this offset the thumb's left edge meets the mask's left edge: with an on image 100 wide and
  // a thumb 40 wide, off is -80 and the thumb's centre lands at 20.
  _offPosition = -onSprite->getContentSize().width + thumbSprite->getContentSize().width / 2;
  _sliderXPosition = _onPosition;
  setOnSprite(onSprite);
  setOffSprite(offSprite);
  setThumbSprite(thumbSprite);
  setOnLabel(onLabel);
  setOffLabel(offLabel);

  // A second sprite over the same mask texture serves as the stencil; it is kept retained so
  // needsLayout can centre it on the mask.
  Sprite* stencil = Sprite::createWithTexture(mask);
  ClippingNode* clipper = stencil ? ClippingNode::create(stencil) : nullptr;
  // Failing here returns false with the sprites already retained; the destructor releases them.
  if (!clipper) return false;
  replaceRetained(_clipperStencil, stencil);
  clipper->setAlphaThreshold(kMaskAlphaThreshold);
  clipper->addChild(onSprite);
  clipper->addChild(offSprite);
  if (onLabel) clipper->addChild(onLabel);
  if (offLabel) clipper->addChild(offLabel);
  // The thumb is added last, so it draws above both images and the labels.
  clipper->addChild(thumbSprite);
  addChild(clipper);

  setMaskTexture(mask);
  setContentSize(mask->getContentSize());
  needsLayout();
  return true;
}

// Dereferences the strip sprites, the mask texture and the stencil unchecked, so it may only run
// after a successful init.
void ControlSwitchSprite::needsLayout() {
  const Size on = _onSprite->getContentSize();
  const Size off = _offSprite->getContentSize();
  const float thumbWidth = _thumbSprite->getContentSize().width;
  const Size mask = _maskTexture->getContentSize();
  const float s = _sliderXPosition;
  // The on image ends and the off image starts at on.width + s, and the thumb is centred on that
  // seam, so the three move together.
  _onSprite->setPosition(Vec2(on.width / 2 + s, on.height / 2));
  _offSprite->setPosition(Vec2(on.width + off.width / 2 + s, off.height / 2));
  _thumbSprite->setPosition(Vec2(on.width + s, mask.height / 2));
  _clipperStencil->setPosition(Vec2(mask.width / 2, mask.height / 2));
  if (_onLabel) {
    _onLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Each label sits a sixth of the thumb's width further from the thumb than its image's centre.
    _onLabel->setPosition(Vec2(_onSprite->getPositionX() - thumbWidth / 6, on.height / 2));
  }
  if (_offLabel) {
    _offLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    _offLabel->setPosition(Vec2(_offSprite->getPositionX() + thumbWidth / 6, off.height / 2));
  }
  setFlippedY(true);
}

void ControlSwitchSprite::setSliderXPosition(float sliderXPosition) {
  // Clamps to the range: with off at -80 and on at 0, a request of -120 gives -80 and 15 gives 0.
  if (sliderXPosition <= _offPosition)
    sliderXPosition = _offPosition;
  else if (sliderXPosition >= _onPosition)
    sliderXPosition = _onPosition;
  _sliderXPosition = sliderXPosition;
  needsLayout();
}

void ControlSwitchSprite::updateTweenAction(float value, const std::string& /*key*/) {
  setSliderXPosition(value);
}

void ControlSwitchSprite::setMaskTexture(Texture2D* texture) { replaceRetained(_maskTexture, texture); }
void ControlSwitchSprite::setOnSprite(Sprite* sprite) { replaceRetained(_onSprite, sprite); }
void ControlSwitchSprite::setOffSprite(Sprite* sprite) { replaceRetained(_offSprite, sprite); }
void ControlSwitchSprite::setThumbSprite(Sprite* sprite) { replaceRetained(_thumbSprite, sprite); }
void ControlSwitchSprite::setOnLabel(Label* label) { replaceRetained(_onLabel, label); }
void ControlSwitchSprite::setOffLabel(Label* label) { replaceRetained(_offLabel, label); }

ControlSwitch* ControlSwitch::create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite) {
  return create(maskSprite, onSprite, offSprite, thumbSprite, nullptr, nullptr);
}

ControlSwitch* ControlSwitch::create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                                     Label* onLabel, Label* offLabel) {
  auto* control = new (std::nothrow) ControlSwitch();
  return autoreleasedIfInited(control, control && control->initWithMaskSprite(maskSprite, onSprite, offSprite,
                                                                              thumbSprite, onLabel, offLabel));
}

ControlSwitch::ControlSwitch() = default;

ControlSwitch::~ControlSwitch() { KT_SAFE_RELEASE(_switchSprite); }

bool ControlSwitch::initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite,
                                       Sprite* thumbSprite) {
  return initWithMaskSprite(maskSprite, onSprite, offSprite, thumbSprite, nullptr, nullptr);
}

bool ControlSwitch::initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite,
                                       Sprite* thumbSprite, Label* onLabel, Label* offLabel) {
  if (!Control::init()) return false;
  // A new switch is on, matching the sprite, whose slider starts at its on position.
  _on = true;
  auto* sprite = ControlSwitchSprite::create(maskSprite, onSprite, offSprite, thumbSprite, onLabel, offLabel);
  if (!sprite) return false;
  replaceRetained(_switchSprite, sprite);
  const Size size = sprite->getContentSize();
  // The sprite is centred in the control, which takes the mask's size; with the centred anchor the
  // control's position is its middle.
  sprite->setPosition(Vec2(size.width / 2, size.height / 2));
  addChild(sprite);
  ignoreAnchorPointForPosition(false);
  setAnchorPoint(Vec2(0.5f, 0.5f));
  setContentSize(size);
  return true;
}

void ControlSwitch::setOn(bool isOn) { setOn(isOn, false); }

void ControlSwitch::setOn(bool isOn, bool animated) {
  _on = isOn;
  // A switch from new has no strip to move.
  if (_switchSprite) {
    // Reads the positions from the sprite, so values set through setOnPosition or setOffPosition
    // are the targets.
    const float to = isOn ? _switchSprite->getOnPosition() : _switchSprite->getOffPosition();
    if (animated)
      _switchSprite->runAction(
          ActionTween::create(kSettleDuration, "sliderXPosition", _switchSprite->getSliderXPosition(), to));
    else
      _switchSprite->setSliderXPosition(to);
  }
  sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

void ControlSwitch::setEnabled(bool enabled) {
  _enabled = enabled;
  // A disabled switch draws at half opacity.
  if (_switchSprite) _switchSprite->setOpacity(enabled ? 255 : 128);
}

Vec2 ControlSwitch::locationFromTouch(Touch* touch) { return getTouchLocation(touch); }

bool ControlSwitch::onTouchBegan(Touch* touch, Event* /*event*/) {
  // Declines the touch when there is no sprite, it lands outside, or the switch is disabled or
  // hidden.
  if (!_switchSprite || !isTouchInside(touch) || !isEnabled() || !isVisible()) return false;
  _moved = false;
  // Keeps the gap between finger and strip so a drag does not jump: touching at x 70 with the
  // slider at -20 stores 90, and moving to 50 puts the slider at -40.
  _initialTouchXPosition = locationFromTouch(touch).x - _switchSprite->getSliderXPosition();
  // The thumb stays grey while held; onTouchEnded turns it white again.
  _switchSprite->getThumbSprite()->setColor(Color3B::GRAY);
  _switchSprite->needsLayout();
  return true;
}

void ControlSwitch::onTouchMoved(Touch* touch, Event* /*event*/) {
  if (!_switchSprite) return;
  _moved = true;
  // Positions past either end are clamped by setSliderXPosition.
  _switchSprite->setSliderXPosition(locationFromTouch(touch).x - _initialTouchXPosition);
}

void ControlSwitch::onTouchEnded(Touch* touch, Event* /*event*/) {
  if (!_switchSprite) return;
  _switchSprite->getThumbSprite()->setColor(Color3B::WHITE);
  // A drag settles by where it is released: on a mask 60 wide, a release at x 35 turns the switch
  // on and one at 20 turns it off; a tap just flips the state.
  if (_moved)
    setOn(locationFromTouch(touch).x >= _switchSprite->getContentSize().width / 2, true);
  else
    setOn(!_on, true);
}

// A cancelled drag therefore still settles on a side and broadcasts VALUE_CHANGED.
void ControlSwitch::onTouchCancelled(Touch* touch, Event* event) { onTouchEnded(touch, event); }

}  // namespace kite::extension
