/*
 * Makes a stepper of a minus sprite and a plus sprite side by side, each with a sign label, that
 * changes a value by a step. A press picks the half under the touch and highlights it; while
 * autorepeat is on, a scheduled update steps the value, slowly at first and then every tick.
 * Releasing inside steps once more by the side under the touch. setValueWithSendingEvent clamps or
 * wraps the value, greys a sign at its bound when not wrapping and broadcasts VALUE_CHANGED when
 * asked. The range starts at 0 to 100 in steps of 1.
 */
#include "extensions/ControlStepper.h"

#include <new>

#include "extensions/ControlUtils.h"
#include "foundation/Log.h"
#include "foundation/Scheduler.h"
#include "foundation/Touch.h"
#include "nodes/Sprite.h"
#include "text/Label.h"

namespace kite::extension {

const Color3B ControlStepper::kLabelColorEnabled(55, 55, 55);
const Color3B ControlStepper::kLabelColorDisabled(147, 147, 147);

namespace {

// The first tick comes after 0.45 s and the next ones every 0.15 s. With the third-tick rule,
// steps come at counts 0, 3, 6 and 9, then at every count from 12.
constexpr float kAutorepeatDelay = 0.45f;
constexpr float kAutorepeatInterval = 0.15f;
// Below this count only every third tick steps.
constexpr int kAutorepeatIncreaseTimeIncrement = 12;

// The label is added as a child of the sprite and centred on it. On failure null is returned and
// the stepper keeps no label.
Label* signLabel(const char* sign, Sprite* onto, const Color3B& color) {
  Label* label = Label::createWithSystemFont(sign, "CourierNewPSMT", 40);
  if (!label) return nullptr;
  label->setColor(color);
  label->setAnchorPoint(Vec2(0.5f, 0.5f));
  label->setPosition(Vec2(onto->getContentSize().width / 2, onto->getContentSize().height / 2));
  onto->addChild(label);
  return label;
}

}  // namespace

ControlStepper* ControlStepper::create(Sprite* minusSprite, Sprite* plusSprite) {
  auto* stepper = new (std::nothrow) ControlStepper();
  return autoreleasedIfInited(stepper,
                              stepper && stepper->initWithMinusSpriteAndPlusSprite(minusSprite, plusSprite));
}

ControlStepper::ControlStepper() = default;

ControlStepper::~ControlStepper() {
  // Keeps a pending autorepeat tick from calling update on a destroyed stepper.
  unscheduleAllCallbacks();
  KT_SAFE_RELEASE(_minusSprite);
  KT_SAFE_RELEASE(_plusSprite);
  KT_SAFE_RELEASE(_minusLabel);
  KT_SAFE_RELEASE(_plusLabel);
}

bool ControlStepper::initWithMinusSpriteAndPlusSprite(Sprite* minusSprite, Sprite* plusSprite) {
  if (!minusSprite || !plusSprite) {
    log("ControlStepper: a sprite is missing");
    return false;
  }
  if (!Control::init()) return false;
  _autorepeat = true;
  _continuous = true;
  _minimumValue = 0;
  _maximumValue = 100;
  _value = 0;
  _stepValue = 1;
  _wraps = false;
  ignoreAnchorPointForPosition(false);

  setMinusSprite(minusSprite);
  const Size minus = minusSprite->getContentSize();
  minusSprite->setPosition(Vec2(minus.width / 2, minus.height / 2));
  addChild(minusSprite);
  // The value starts at the minimum, so minus starts grey and plus starts in the enabled colour.
  setMinusLabel(signLabel("-", minusSprite, kLabelColorDisabled));

  setPlusSprite(plusSprite);
  const Size plus = plusSprite->getContentSize();
  // Plus sits right after minus at minus's half height, so both sprites share one centre line.
  plusSprite->setPosition(Vec2(minus.width + plus.width / 2, minus.height / 2));
  addChild(plusSprite);
  setPlusLabel(signLabel("+", plusSprite, kLabelColorEnabled));

  const Rect box = ControlUtils::RectUnion(minusSprite->getBoundingBox(), plusSprite->getBoundingBox());
  setContentSize(Size(minus.width + plus.width, box.size.height));
  return true;
}

void ControlStepper::setMinusSprite(Sprite* sprite) { replaceRetained(_minusSprite, sprite); }
void ControlStepper::setPlusSprite(Sprite* sprite) { replaceRetained(_plusSprite, sprite); }
void ControlStepper::setMinusLabel(Label* label) { replaceRetained(_minusLabel, label); }
void ControlStepper::setPlusLabel(Label* label) { replaceRetained(_plusLabel, label); }

// While wrapping, no sign is greyed. setValue recolours the labels by bound when wrapping is
// turned off, and it always broadcasts.
void ControlStepper::setWraps(bool wraps) {
  _wraps = wraps;
  if (_wraps) {
    if (_minusLabel) _minusLabel->setColor(kLabelColorEnabled);
    if (_plusLabel) _plusLabel->setColor(kLabelColorEnabled);
  }
  setValue(_value);
}

// The bounds are not checked against each other; setValue only re-clamps the value to them.
void ControlStepper::setMinimumValue(double minimumValue) {
  _minimumValue = minimumValue;
  setValue(_value);
}

void ControlStepper::setMaximumValue(double maximumValue) {
  _maximumValue = maximumValue;
  setValue(_value);
}

void ControlStepper::setValue(double value) { setValueWithSendingEvent(value, true); }

void ControlStepper::setValueWithSendingEvent(double value, bool send) {
  // Wrapping jumps to the far bound rather than carrying the rest over. Example: 0 to 100, value
  // 0, minus step 1 gives -1, which becomes 100 when wrapping and 0 otherwise.
  if (value < _minimumValue)
    value = _wraps ? _maximumValue : _minimumValue;
  else if (value > _maximumValue)
    value = _wraps ? _minimumValue : _maximumValue;
  _value = value;
  if (!_wraps) {
    // Exact equality with the bound decides the grey sign.
    if (_minusLabel) _minusLabel->setColor(value == _minimumValue ? kLabelColorDisabled : kLabelColorEnabled);
    if (_plusLabel) _plusLabel->setColor(value == _maximumValue ? kLabelColorDisabled : kLabelColorEnabled);
  }
  if (send) sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

void ControlStepper::startAutorepeat() {
  // Starts at -1 so the first tick raises it to 0, which passes the third-tick test and steps at
  // once.
  _autorepeatCount = -1;
  schedule(KT_SCHEDULE_SELECTOR(ControlStepper::update), kAutorepeatInterval, KT_REPEAT_FOREVER,
           kAutorepeatDelay);
}

void ControlStepper::stopAutorepeat() { unschedule(KT_SCHEDULE_SELECTOR(ControlStepper::update)); }

void ControlStepper::update(float /*dt*/) {
  ++_autorepeatCount;
  if (_autorepeatCount < kAutorepeatIncreaseTimeIncrement && _autorepeatCount % 3 != 0) return;
  // With _continuous off, autorepeat changes the value without broadcasting.
  if (_touchedPart == Part::MINUS)
    setValueWithSendingEvent(_value - _stepValue, _continuous);
  else if (_touchedPart == Part::PLUS)
    setValueWithSendingEvent(_value + _stepValue, _continuous);
}

float ControlStepper::minusWidth() const { return _minusSprite ? _minusSprite->getContentSize().width : 0.0f; }

void ControlStepper::tintParts(const Color3B& minus, const Color3B& plus) {
  if (_minusSprite) _minusSprite->setColor(minus);
  if (_plusSprite) _plusSprite->setColor(plus);
}

void ControlStepper::updateLayoutUsingTouchLocation(Vec2 location) {
  if (!_minusSprite || !_plusSprite) {
    // From new, or a sprite set to nil: nothing to highlight.
    log("ControlStepper: updateLayoutUsingTouchLocation without its minus and plus sprites");
    _touchedPart = Part::NONE;
    return;
  }
  const float split = minusWidth();
  // A half at its bound is never chosen, so autorepeat does not step or wrap past a bound even
  // while wrapping.
  if (location.x < split && _value > _minimumValue) {
    _touchedPart = Part::MINUS;
    tintParts(Color3B::GRAY, Color3B::WHITE);
  } else if (location.x >= split && _value < _maximumValue) {
    _touchedPart = Part::PLUS;
    tintParts(Color3B::WHITE, Color3B::GRAY);
  } else {
    _touchedPart = Part::NONE;
    clearHighlight();
  }
}

void ControlStepper::clearHighlight() { tintParts(Color3B::WHITE, Color3B::WHITE); }

bool ControlStepper::onTouchBegan(Touch* touch, Event* /*event*/) {
  if (!isTouchInside(touch) || !isEnabled() || !isVisible()) return false;
  updateLayoutUsingTouchLocation(getTouchLocation(touch));
  _touchInsideFlag = true;
  // Autorepeat starts even when no part is chosen; its ticks then change nothing.
  if (_autorepeat) startAutorepeat();
  return true;
}

void ControlStepper::onTouchMoved(Touch* touch, Event* /*event*/) {
  if (isTouchInside(touch)) {
    updateLayoutUsingTouchLocation(getTouchLocation(touch));
    if (!_touchInsideFlag) {
      _touchInsideFlag = true;
      // Coming back inside restarts autorepeat with a fresh count, so stepping begins slowly
      // again.
      if (_autorepeat) startAutorepeat();
    }
  } else {
    _touchInsideFlag = false;
    _touchedPart = Part::NONE;
    clearHighlight();
    if (_autorepeat) stopAutorepeat();
  }
}

void ControlStepper::onTouchEnded(Touch* touch, Event* /*event*/) {
  clearHighlight();
  if (_autorepeat) stopAutorepeat();
  if (isTouchInside(touch)) {
    const Vec2 location = getTouchLocation(touch);
    // The release steps by the side under the touch whatever part was chosen, so it can wrap at a
    // bound. Example: value 100 of 100 with wrapping, released on plus, becomes 0.
    setValue(_value + (location.x < minusWidth() ? -_stepValue : _stepValue));
  }
}

// A cancel makes no step and stops autorepeat even when autorepeat is off.
void ControlStepper::onTouchCancelled(Touch* /*touch*/, Event* /*event*/) {
  _touchInsideFlag = false;
  _touchedPart = Part::NONE;
  clearHighlight();
  stopAutorepeat();
}

}  // namespace kite::extension
