/*
 * Places the colour picker's four images into a target node and reads saturation and brightness
 * from where the marker sits. The target keeps the images as children while the picker keeps a
 * reference to each, so the picker can tint, move and fade them. Touches run through
 * checkSliderPosition, which moves the marker and broadcasts. updateWithHSV and
 * updateDraggerWithHSV set the look from a colour without broadcasting. initWithTargetAndPos must
 * succeed first, since the other methods return early while _background or _slider is null.
 */
#include "extensions/ControlSaturationBrightnessPicker.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>

#include "foundation/Log.h"
#include "foundation/Touch.h"
#include "foundation/Utils.h"
#include "nodes/Sprite.h"

namespace kite::extension {

ControlSaturationBrightnessPicker* ControlSaturationBrightnessPicker::create(Node* target, Vec2 pos) {
  auto* picker = new (std::nothrow) ControlSaturationBrightnessPicker();
  return autoreleasedIfInited(picker, picker && picker->initWithTargetAndPos(target, pos));
}

ControlSaturationBrightnessPicker::ControlSaturationBrightnessPicker() = default;

ControlSaturationBrightnessPicker::~ControlSaturationBrightnessPicker() {
  removeAllChildrenWithCleanup(true);
  KT_SAFE_RELEASE(_background);
  KT_SAFE_RELEASE(_overlay);
  KT_SAFE_RELEASE(_shadow);
  KT_SAFE_RELEASE(_slider);
}

bool ControlSaturationBrightnessPicker::initWithTargetAndPos(Node* target, Vec2 pos) {
  if (!Control::init()) return false;
  if (!target) {
    log("ControlSaturationBrightnessPicker: no target for the images");
    return false;
  }
  // The slider is centred on its anchor, so its position is the marker's point; the other three
  // anchor at the lower-left corner, so pos is their corner.
  const struct {
    const char* frame;
    Vec2 anchor;
    Sprite** field;
  } images[] = {
      {"colourPickerBackground.png", Vec2(0, 0), &_background},
      {"colourPickerOverlay.png", Vec2(0, 0), &_overlay},
      {"colourPickerShadow.png", Vec2(0, 0), &_shadow},
      {"colourPicker.png", Vec2(0.5f, 0.5f), &_slider},
  };
  // Zeroed so that a failed entry stays null and the cleanup loop below skips it.
  Sprite* made[std::size(images)] = {};
  bool complete = true;
  // The loop runs on after a failure, so every image is tried and every one that loaded can be
  // taken out again.
  for (size_t i = 0; i < std::size(images); ++i) {
    made[i] = ControlUtils::addSpriteToTargetWithPosAndAnchor(images[i].frame, target, pos, images[i].anchor);
    complete = complete && made[i];
  }
  // A repeated init releases the sprites of the one before; a failed one
  // leaves nothing behind in the target.
  for (size_t i = 0; i < std::size(images); ++i) {
    if (complete)
      replaceRetained(*images[i].field, made[i]);
    else if (made[i])
      made[i]->removeFromParent();
  }
  if (!complete) {
    log("ControlSaturationBrightnessPicker: a frame of the colour picker's sheet is missing");
    return false;
  }
  _startPos = pos;
  _boxPos = 35;
  // Example: a background 200 wide gives a box 100 points across, its lower-left corner 35 points
  // in from the start position.
  _boxSize = utils::truncateToInt32(_background->getContentSize().width * 0.5);
  return true;
}

// Only the hue of hsv shows; saturation and value are forced to 1 before the conversion.
void ControlSaturationBrightnessPicker::updateWithHSV(const HSV& hsv) {
  if (!_background) return;
  HSV hue = hsv;
  hue.s = 1;
  hue.v = 1;
  const RGBA rgb = ControlUtils::RGBfromHSV(hue);
  _background->setColor(ControlUtils::colourBytes(rgb));
}

// Example: start (0,0), box 100, s 0.25, v 0.5 puts the marker at (110,85); updateSliderPosition
// then reads back saturation 0.25 and brightness 0.5. No VALUE_CHANGED is sent.
void ControlSaturationBrightnessPicker::updateDraggerWithHSV(const HSV& hsv) {
  const Vec2 pos(static_cast<float>(_startPos.x + _boxPos + _boxSize * (1 - hsv.s)),
                 static_cast<float>(_startPos.y + _boxPos + _boxSize * hsv.v));
  updateSliderPosition(pos);
}

void ControlSaturationBrightnessPicker::updateSliderPosition(Vec2 pos) {
  // A box size of zero would divide by zero below.
  if (!_background || !_slider || _boxSize <= 0) return;
  const Size size = _background->getBoundingBox().size;
  const Vec2 centre(_startPos.x + size.width * 0.5f, _startPos.y + size.height * 0.5f);
  const float radius = size.width * 0.5f;
  const float dx = pos.x - centre.x;
  const float dy = pos.y - centre.y;
  // A point outside the circle is moved along the same direction from the centre onto its edge.
  if (std::sqrt(dx * dx + dy * dy) > radius) {
    const float angle = std::atan2(dy, dx);
    pos = Vec2(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle));
  }
  _slider->setPosition(pos);

  // x stops one point short of the box's right edge, y does not.
  const float left = _startPos.x + _boxPos;
  const float bottom = _startPos.y + _boxPos;
  const float x = std::clamp(pos.x, left, left + _boxSize - 1);
  const float y = std::clamp(pos.y, bottom, bottom + _boxSize);
  // x is never below left, so fabs gives (x - left) / box. With a box of 100, saturation runs from
  // 1 down to 0.01 and never reaches 0, while brightness runs from 0 to 1.
  _saturation = 1.0f - std::fabs((left - x) / _boxSize);
  _brightness = std::fabs((bottom - y) / _boxSize);
}

bool ControlSaturationBrightnessPicker::checkSliderPosition(Vec2 location) {
  if (!_background) return false;
  const Size size = _background->getBoundingBox().size;
  const Vec2 centre(_startPos.x + size.width * 0.5f, _startPos.y + size.height * 0.5f);
  // The same circle as in updateSliderPosition, so a point accepted here is never pulled onto the
  // edge.
  if (location.distance(centre) <= size.width * 0.5f) {
    updateSliderPosition(location);
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
    return true;
  }
  return false;
}

void ControlSaturationBrightnessPicker::setEnabled(bool enabled) {
  Control::setEnabled(enabled);
  if (_slider) _slider->setOpacity(enabled ? 255 : 128);
}

// The touch is claimed only inside the circle; a later move outside it leaves the marker where it
// was.
bool ControlSaturationBrightnessPicker::onTouchBegan(Touch* touch, Event* /*event*/) {
  if (!isEnabled() || !isVisible()) return false;
  return checkSliderPosition(getTouchLocation(touch));
}

void ControlSaturationBrightnessPicker::onTouchMoved(Touch* touch, Event* /*event*/) {
  checkSliderPosition(getTouchLocation(touch));
}

}  // namespace kite::extension
