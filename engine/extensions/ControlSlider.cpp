/*
 * Builds a horizontal slider from four sprites and maps between its value and the thumb's x across
 * the background's width. setValue clamps the value, lays out the sprites through needsLayout and
 * broadcasts. A touch outside a widened bounding box is refused. A drag maps the touch x to a
 * value held to the allowed range, and the selected thumb shows until the release or a cancel. The
 * ranges start at 0 to 1 in initWithSprites, which must succeed before the touch handlers are of
 * use.
 */
#include "extensions/ControlSlider.h"

#include <new>

#include "extensions/ControlUtils.h"
#include "foundation/Log.h"
#include "foundation/Touch.h"
#include "nodes/Sprite.h"

namespace kite::extension {

// A file that fails to load gives a null sprite, which makes the init fail and the result null.
ControlSlider* ControlSlider::create(const std::string& bgFile, const std::string& progressFile,
                                     const std::string& thumbFile) {
  return create(Sprite::create(bgFile), Sprite::create(progressFile), Sprite::create(thumbFile));
}

ControlSlider* ControlSlider::create(const std::string& bgFile, const std::string& progressFile,
                                     const std::string& thumbFile, const std::string& selectedThumbFile) {
  return create(Sprite::create(bgFile), Sprite::create(progressFile), Sprite::create(thumbFile),
                Sprite::create(selectedThumbFile));
}

ControlSlider* ControlSlider::create(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite) {
  auto* slider = new (std::nothrow) ControlSlider();
  return autoreleasedIfInited(
      slider, slider && slider->initWithSprites(backgroundSprite, progressSprite, thumbSprite));
}

ControlSlider* ControlSlider::create(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite,
                                     Sprite* selectedThumbSprite) {
  auto* slider = new (std::nothrow) ControlSlider();
  return autoreleasedIfInited(slider, slider && slider->initWithSprites(backgroundSprite, progressSprite,
                                                                        thumbSprite, selectedThumbSprite));
}

ControlSlider::ControlSlider() = default;

ControlSlider::~ControlSlider() {
  KT_SAFE_RELEASE(_thumbSprite);
  KT_SAFE_RELEASE(_selectedThumbSprite);
  KT_SAFE_RELEASE(_progressSprite);
  KT_SAFE_RELEASE(_backgroundSprite);
}

// The selected thumb is a new sprite on the thumb's texture and rect. If it cannot be made, the
// four-sprite init fails on the null.
bool ControlSlider::initWithSprites(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite) {
  Sprite* selected = nullptr;
  if (thumbSprite) {
    selected = Sprite::createWithTexture(thumbSprite->getTexture(), thumbSprite->getTextureRect(), false);
    if (selected) selected->setColor(Color3B::GRAY);
  }
  return initWithSprites(backgroundSprite, progressSprite, thumbSprite, selected);
}

bool ControlSlider::initWithSprites(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite,
                                    Sprite* selectedThumbSprite) {
  // Checked before Control::init, so a missing sprite fails without initialising the control.
  if (!backgroundSprite || !progressSprite || !thumbSprite || !selectedThumbSprite) {
    log("ControlSlider: a sprite is missing");
    return false;
  }
  if (!Control::init()) return false;
  ignoreAnchorPointForPosition(false);
  setBackgroundSprite(backgroundSprite);
  setProgressSprite(progressSprite);
  setThumbSprite(thumbSprite);
  setSelectedThumbSprite(selectedThumbSprite);

  // The size comes from the sprites' bounding boxes as passed in, before they are re-anchored and
  // moved below.
  const Rect box = ControlUtils::RectUnion(backgroundSprite->getBoundingBox(), thumbSprite->getBoundingBox());
  setContentSize(box.size);
  const float midY = getContentSize().height / 2;
  backgroundSprite->setAnchorPoint(Vec2(0.5f, 0.5f));
  backgroundSprite->setPosition(Vec2(getContentSize().width / 2, midY));
  addChild(backgroundSprite);
  // Anchored at its left edge, the progress sprite grows to the right as needsLayout widens its
  // texture rect.
  progressSprite->setAnchorPoint(Vec2(0.0f, 0.5f));
  progressSprite->setPosition(Vec2(0, midY));
  addChild(progressSprite);
  thumbSprite->setPosition(Vec2(0, midY));
  addChild(thumbSprite);
  selectedThumbSprite->setPosition(Vec2(0, midY));
  selectedThumbSprite->setVisible(false);
  addChild(selectedThumbSprite);

  // setValue lays out the thumb at x 0 and already broadcasts VALUE_CHANGED during init.
  _minimumValue = 0;
  _maximumValue = 1;
  _minimumAllowedValue = 0;
  _maximumAllowedValue = 1;
  setValue(_minimumValue);
  return true;
}

void ControlSlider::setThumbSprite(Sprite* sprite) { replaceRetained(_thumbSprite, sprite); }
void ControlSlider::setSelectedThumbSprite(Sprite* sprite) { replaceRetained(_selectedThumbSprite, sprite); }
void ControlSlider::setProgressSprite(Sprite* sprite) { replaceRetained(_progressSprite, sprite); }
void ControlSlider::setBackgroundSprite(Sprite* sprite) { replaceRetained(_backgroundSprite, sprite); }

void ControlSlider::setEnabled(bool enabled) {
  Control::setEnabled(enabled);
  if (_thumbSprite) _thumbSprite->setOpacity(enabled ? 255 : 128);
}

// The value is clamped to the minimum first and then to the maximum. Layout and the broadcast run
// on every call, even when the value does not change.
void ControlSlider::setValue(float value) {
  if (value < _minimumValue) value = _minimumValue;
  if (value > _maximumValue) value = _maximumValue;
  _value = value;
  needsLayout();
  sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

// The allowed minimum follows the minimum. Example: min 5 while the max is 1 raises the max to 6,
// and the value 0 is clamped up to 5.
void ControlSlider::setMinimumValue(float minimumValue) {
  _minimumValue = minimumValue;
  _minimumAllowedValue = minimumValue;
  if (_minimumValue >= _maximumValue) _maximumValue = _minimumValue + 1.0f;
  setValue(_value);
}

void ControlSlider::setMaximumValue(float maximumValue) {
  _maximumValue = maximumValue;
  _maximumAllowedValue = maximumValue;
  if (_maximumValue <= _minimumValue) _minimumValue = _maximumValue - 1.0f;
  setValue(_value);
}

// Example: range 0 to 10, value 2.5, background 200 wide: percent 0.25, both thumbs at x 50 and
// the progress rect 50 wide. The thumbs keep their y.
void ControlSlider::needsLayout() {
  if (!_thumbSprite || !_selectedThumbSprite || !_progressSprite || !_backgroundSprite) return;
  const float percent = (_value - _minimumValue) / (_maximumValue - _minimumValue);
  Vec2 pos = _thumbSprite->getPosition();
  pos.x = percent * _backgroundSprite->getContentSize().width;
  _thumbSprite->setPosition(pos);
  _selectedThumbSprite->setPosition(pos);
  Rect rect = _progressSprite->getTextureRect();
  rect.size.width = pos.x;
  _progressSprite->setTextureRect(rect, _progressSprite->isTextureRectRotated(), rect.size);
}

// The bounding box lies in the parent's space, so the touch is converted there first. Example: a
// box from x 0 to 200 and a thumb 20 wide accept x from -10 to 210.
bool ControlSlider::isTouchInside(Touch* touch) {
  if (!hasTouch(touch, "isTouchInside")) return false;
  Vec2 location = touch->getLocation();
  if (getParent()) location = getParent()->convertToNodeSpace(location);
  Rect box = getBoundingBox();
  const float thumbWidth = _thumbSprite ? _thumbSprite->getContentSize().width : 0.0f;
  box.size.width += thumbWidth;
  box.origin.x -= thumbWidth / 2;
  return box.containsPoint(location);
}

Vec2 ControlSlider::locationFromTouch(Touch* touch) {
  Vec2 location = getTouchLocation(touch);
  const float width = _backgroundSprite ? _backgroundSprite->getContentSize().width : 0.0f;
  if (location.x < 0)
    location.x = 0;
  else if (location.x > width)
    location.x = width;
  return location;
}

// A background of zero width gives percent 0 and so the minimum. The allowed minimum is applied
// last and wins when the allowed bounds cross. Example: range 0 to 1, allowed 0.2 to 0.8, width
// 200, x 180 gives 0.9, which becomes 0.8.
float ControlSlider::valueForLocation(Vec2 location) const {
  const float width = _backgroundSprite ? _backgroundSprite->getContentSize().width : 0.0f;
  const float percent = width > 0 ? location.x / width : 0.0f;
  float value = _minimumValue + percent * (_maximumValue - _minimumValue);
  if (value > _maximumAllowedValue) value = _maximumAllowedValue;
  if (value < _minimumAllowedValue) value = _minimumAllowedValue;
  return value;
}

bool ControlSlider::onTouchBegan(Touch* touch, Event* /*event*/) {
  if (!isTouchInside(touch) || !isEnabled() || !isVisible()) return false;
  sliderBegan(locationFromTouch(touch));
  return true;
}

// Each move sets the value and broadcasts, whether or not the drag began on the slider's own
// handler.
void ControlSlider::onTouchMoved(Touch* touch, Event* /*event*/) {
  setValue(valueForLocation(locationFromTouch(touch)));
}

void ControlSlider::onTouchEnded(Touch* touch, Event* /*event*/) { sliderEnded(locationFromTouch(touch)); }

void ControlSlider::onTouchCancelled(Touch* /*touch*/, Event* /*event*/) { endDrag(); }

void ControlSlider::sliderBegan(Vec2 location) {
  setSelected(true);
  showThumb(true);
  setValue(valueForLocation(location));
}

// The value is read again from the thumb's x rather than the touch, so it snaps to where the thumb
// was drawn and is broadcast once more.
void ControlSlider::sliderEnded(Vec2 /*location*/) {
  if (isSelected() && _thumbSprite) setValue(valueForLocation(_thumbSprite->getPosition()));
  endDrag();
}

void ControlSlider::endDrag() {
  showThumb(false);
  setSelected(false);
}

void ControlSlider::showThumb(bool selected) {
  if (_thumbSprite) _thumbSprite->setVisible(!selected);
  if (_selectedThumbSprite) _selectedThumbSprite->setVisible(selected);
}

}  // namespace kite::extension
