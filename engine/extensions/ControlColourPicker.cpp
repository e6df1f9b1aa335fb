/*
 * Builds the colour panel from one sprite sheet. init loads the sheet's frames, puts a batch node
 * under the panel, and draws the background, hue ring and saturation/brightness square into that
 * batch. The current colour lives in _hsv. The sub-controls' VALUE_CHANGED actions update it from
 * the markers, write the node colour through applyHSV and rebroadcast. setColor goes the other
 * way, converting the colour to hsv and moving the markers. The three parts are retained through
 * their setters and released in the destructor, and the handlers return early while a picker is
 * null.
 */
#include "extensions/ControlColourPicker.h"

#include <new>

#include "extensions/ControlHuePicker.h"
#include "extensions/ControlSaturationBrightnessPicker.h"
#include "foundation/KeepAlive.h"
#include "foundation/Log.h"
#include "nodes/Sprite.h"
#include "nodes/SpriteBatchNode.h"
#include "nodes/SpriteFrameCache.h"

namespace kite::extension {

ControlColourPicker* ControlColourPicker::create() {
  auto* picker = new (std::nothrow) ControlColourPicker();
  return autoreleasedIfInited(picker, picker && picker->init());
}

ControlColourPicker::ControlColourPicker() = default;

ControlColourPicker::~ControlColourPicker() {
  KT_SAFE_RELEASE(_background);
  KT_SAFE_RELEASE(_huePicker);
  KT_SAFE_RELEASE(_colourPicker);
}

bool ControlColourPicker::init() {
  if (!Control::init()) return false;
  // The frames must be in the cache before addSpriteToTargetWithPosAndAnchor looks them up by name
  // below; the null check on the background is where a missing frame is caught.
  SpriteFrameCache::getInstance()->addSpriteFramesWithFile(KT_SHEET_PLIST);
  SpriteBatchNode* sheet = SpriteBatchNode::create(KT_SHEET_IMAGE, 29);
  if (!sheet) {
    log("ControlColourPicker: the sheet %s did not load", KT_SHEET_IMAGE);
    return false;
  }
  addChild(sheet);
  _hsv = HSV();

  Sprite* background = ControlUtils::addSpriteToTargetWithPosAndAnchor("menuColourPanelBackground.png", sheet,
                                                                       Vec2(0, 0), Vec2(0.5f, 0.5f));
  if (!background) {
    log("ControlColourPicker: the panel's frame is missing (%s not loaded)", KT_SHEET_PLIST);
    return false;
  }
  setBackground(background);
  const Size size = background->getContentSize();
  // The background is centred on (0, 0), so corner is its lower-left corner; the hue ring sits 8
  // points in from it and the square 28.
  const Vec2 corner = background->getPosition() - Vec2(size.width / 2, size.height / 2);

  // Held through the setters, which release what a repeated init left.
  auto* hue = new (std::nothrow) ControlHuePicker();
  auto* square = new (std::nothrow) ControlSaturationBrightnessPicker();
  const bool made = hue && hue->initWithTargetAndPos(sheet, corner + Vec2(8, 8)) && square &&
                    square->initWithTargetAndPos(sheet, corner + Vec2(28, 28));
  // On failure both setters get null, which also drops parts left from an earlier init; the
  // releases below then balance the new, so only the setters' retains remain.
  setHuePicker(made ? hue : nullptr);
  setcolourPicker(made ? square : nullptr);
  KT_SAFE_RELEASE(hue);
  KT_SAFE_RELEASE(square);
  if (!made) return false;
  _huePicker->addTargetWithActionForControlEvents(
      this, KT_CONTROL_SELECTOR(ControlColourPicker::hueSliderValueChanged), EventType::VALUE_CHANGED);
  _colourPicker->addTargetWithActionForControlEvents(
      this, KT_CONTROL_SELECTOR(ControlColourPicker::colourSliderValueChanged), EventType::VALUE_CHANGED);
  // Places both markers at the default hsv before the pickers join the node tree.
  updateHueAndControlPicker();
  addChild(_huePicker);
  addChild(_colourPicker);
  setContentSize(background->getContentSize());
  return true;
}

void ControlColourPicker::setcolourPicker(ControlSaturationBrightnessPicker* picker) {
  replaceRetained(_colourPicker, picker);
}
void ControlColourPicker::setHuePicker(ControlHuePicker* picker) { replaceRetained(_huePicker, picker); }
void ControlColourPicker::setBackground(Sprite* sprite) { replaceRetained(_background, sprite); }

void ControlColourPicker::setColor(const Color3B& colour) {
  Control::setColor(colour);
  // Bytes are scaled to 0..1 before conversion; e.g. (255, 128, 0) becomes about (1, 0.502, 0).
  _hsv = ControlUtils::HSVfromRGB(RGBA{colour.r / 255.0, colour.g / 255.0, colour.b / 255.0, 1.0});
  updateHueAndControlPicker();
}

void ControlColourPicker::setEnabled(bool enabled) {
  Control::setEnabled(enabled);
  if (_huePicker) _huePicker->setEnabled(enabled);
  if (_colourPicker) _colourPicker->setEnabled(enabled);
}

void ControlColourPicker::applyHSV() {
  const RGBA rgb = ControlUtils::RGBfromHSV(_hsv);
  // Calls the base setColor, not the override, so the colour is not converted back into _hsv and
  // the markers stay where the user put them.
  Control::setColor(ControlUtils::colourBytes(rgb));
}

void ControlColourPicker::hueSliderValueChanged(Ref* /*sender*/, EventType /*controlEvent*/) {
  if (!_huePicker || !_colourPicker) return;
  // A handler may drop the last other reference to the picker or its parts;
  // the markers are set after it.
  KeepAlive hold(this, _huePicker, _colourPicker);
  // Only the hue changes; saturation and brightness keep the values last taken from the square.
  _hsv.h = _huePicker->getHue();
  applyHSV();
  sendActionsForControlEvents(EventType::VALUE_CHANGED);
  // After the broadcast the ring marker and the square's tint are set again from _hsv; the
  // square's own marker is left in place.
  _huePicker->setHue(static_cast<float>(_hsv.h));
  _colourPicker->updateWithHSV(_hsv);
}

void ControlColourPicker::colourSliderValueChanged(Ref* /*sender*/, EventType /*controlEvent*/) {
  if (!_colourPicker) return;
  // Hue is kept; the square's two values replace s and v, and the ring marker is not touched.
  _hsv.s = _colourPicker->getSaturation();
  _hsv.v = _colourPicker->getBrightness();
  applyHSV();
  sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

void ControlColourPicker::updateHueAndControlPicker() {
  if (!_huePicker || !_colourPicker) return;
  _huePicker->setHue(static_cast<float>(_hsv.h));
  _colourPicker->updateWithHSV(_hsv);
  // This also moves the square's marker, which the slider handlers leave alone.
  _colourPicker->updateDraggerWithHSV(_hsv);
}

}  // namespace kite::extension
