/*
 * Maps between a hue and a marker's position on a ring image. The hue is stored both in degrees
 * and as a fraction of a turn, and setHue and setHuePercentage each recompute the other before
 * placing the marker on a circle about the ring's centre. Touches are tested against fixed ring
 * radii around a fixed point. A touch on the ring goes through updateSliderPosition, which turns
 * its direction into a hue and broadcasts. The images are added to the target node; the picker
 * only retains them.
 */
#include "extensions/ControlHuePicker.h"

#include <cmath>
#include <new>

#include "extensions/ControlUtils.h"
#include "foundation/Log.h"
#include "foundation/Touch.h"
#include "nodes/Sprite.h"

namespace kite::extension {

namespace {

// The ring of the panel art, in the picker's node space.
constexpr double kRingCentreX = -10.0;
constexpr double kRingInner = 59.0;
constexpr double kRingOuter = 80.0;
// The marker runs this far inside the ring image's edge.
constexpr float kMarkerInset = 15.0f;

}  // namespace

ControlHuePicker* ControlHuePicker::create(Node* target, Vec2 pos) {
  auto* picker = new (std::nothrow) ControlHuePicker();
  return autoreleasedIfInited(picker, picker && picker->initWithTargetAndPos(target, pos));
}

ControlHuePicker::ControlHuePicker() = default;

ControlHuePicker::~ControlHuePicker() {
  removeAllChildrenWithCleanup(true);
  KT_SAFE_RELEASE(_background);
  KT_SAFE_RELEASE(_slider);
}

bool ControlHuePicker::initWithTargetAndPos(Node* target, Vec2 pos) {
  if (!Control::init()) return false;
  if (!target) {
    log("ControlHuePicker: no target for the images");
    return false;
  }
  Sprite* ring = ControlUtils::addSpriteToTargetWithPosAndAnchor("huePickerBackground.png", target, pos, Vec2(0, 0));
  Sprite* marker = ControlUtils::addSpriteToTargetWithPosAndAnchor("colourPicker.png", target, pos, Vec2(0.5f, 0.5f));
  // Either frame may be missing alone; the one that was added is taken off the target so a failed
  // init leaves nothing drawn.
  if (!ring || !marker) {
    log("ControlHuePicker: a frame of the colour picker's sheet is missing");
    if (ring) ring->removeFromParent();
    if (marker) marker->removeFromParent();
    return false;
  }
  setBackground(ring);
  setSlider(marker);
  // The marker starts at the ring's left edge, halfway up, the side that hue 0 points to.
  marker->setPosition(Vec2(pos.x, pos.y + ring->getBoundingBox().size.height / 2));
  _startPos = pos;
  _hue = 0;
  _huePercentage = 0;
  return true;
}

void ControlHuePicker::setBackground(Sprite* sprite) { replaceRetained(_background, sprite); }
void ControlHuePicker::setSlider(Sprite* sprite) { replaceRetained(_slider, sprite); }

void ControlHuePicker::setHue(float hueValue) {
  _hue = hueValue;
  setHuePercentage(_hue / 360.0f);
}

void ControlHuePicker::setHuePercentage(float hueValueInPercent) {
  _huePercentage = hueValueInPercent;
  // Recomputed from the fraction, so setHue(90) leaves _hue 90 and _huePercentage 0.25.
  _hue = _huePercentage * 360.0f;
  if (!_background || !_slider) return;
  const Size ring = _background->getBoundingBox().size;
  const Vec2 centre(_startPos.x + ring.width * 0.5f, _startPos.y + ring.height * 0.5f);
  const float radius = ring.width * 0.5f - kMarkerInset;
  // The degrees are converted to radians for cos and sin. Hue 0 points left (-180 degrees) and
  // rising hues turn anticlockwise: 0.25 gives -90 degrees, the marker straight below the centre
  // at (centre.x, centre.y - radius); 0.5 puts it on the right.
  const float angle = (_huePercentage * 360.0f - 180.0f) * 0.017453292f;
  _slider->setPosition(Vec2(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)));
}

void ControlHuePicker::setEnabled(bool enabled) {
  Control::setEnabled(enabled);
  if (_slider) _slider->setOpacity(enabled ? 255 : 128);
}

void ControlHuePicker::updateSliderPosition(Vec2 location) {
  if (!_background) return;
  const Size ring = _background->getBoundingBox().size;
  const Vec2 centre(_startPos.x + ring.width * 0.5f, _startPos.y + ring.height * 0.5f);
  // atan2 gives -180..180 degrees, shifted here to 0..360: a touch straight right of the centre
  // gives hue 180, straight below gives 90, and setHuePercentage then puts the marker back in that
  // direction.
  const float angle = std::atan2(location.y - centre.y, location.x - centre.x) * 57.29578f + 180.0f;
  setHue(angle);
  sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

bool ControlHuePicker::checkSliderPosition(Vec2 location) {
  // The ring is tested about the fixed point (-10, 0); e.g. (60, 0) is 70 away and counts, (-10,
  // 30) is 30 away and does not.
  const double dx = static_cast<double>(location.x) - kRingCentreX;
  const double dy = static_cast<double>(location.y);
  const double distance = std::sqrt(dx * dx + dy * dy);
  // Both bounds are strict, so a touch exactly 59 or 80 away is off the ring.
  if (distance > kRingInner && distance < kRingOuter) {
    updateSliderPosition(location);
    return true;
  }
  return false;
}

bool ControlHuePicker::onTouchBegan(Touch* touch, Event* /*event*/) {
  if (!isEnabled() || !isVisible()) return false;
  // The touch is claimed only when it starts on the ring.
  return checkSliderPosition(getTouchLocation(touch));
}

// Moves off the ring are ignored while the touch stays claimed, so the marker resumes when the
// finger comes back.
void ControlHuePicker::onTouchMoved(Touch* touch, Event* /*event*/) { checkSliderPosition(getTouchLocation(touch)); }

}  // namespace kite::extension
