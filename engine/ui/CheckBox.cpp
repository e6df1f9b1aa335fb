/*
 * Check box widget that flips its selection when a touch it claimed ends and reports the new state
 * to two optional callbacks: the typed one set by addEventListener, then the generic widget one.
 * Clones take both callbacks along with the base class's properties.
 */
#include "ui/CheckBox.h"

#include "foundation/ObjectFactory.h"
#include "ui/WidgetRenderers.h"

namespace kite::ui {

namespace {
const ObjectFactory::TInfo kCheckBoxType("CheckBox", &CheckBox::createInstance);
}

CheckBox* CheckBox::create() { return createInitialised<CheckBox>(); }

CheckBox* CheckBox::create(const std::string& backGround, const std::string& backGroundSelected,
                           const std::string& cross, const std::string& backGroundDisabled,
                           const std::string& frontCrossDisabled, TextureResType texType) {
  return createInitialised<CheckBox>(backGround, backGroundSelected, cross, backGroundDisabled,
                                     frontCrossDisabled, texType);
}

CheckBox* CheckBox::create(const std::string& backGround, const std::string& cross, TextureResType texType) {
  return create(backGround, "", cross, "", "", texType);
}

Ref* CheckBox::createInstance() { return create(); }

void CheckBox::onTouchEnded(Touch* touch, Event* event) {
  KeepAlive hold(this);
  // The selection flips before the base handler runs, and the event is dispatched after it.
  setSelected(!_isSelected);
  AbstractCheckButton::onTouchEnded(touch, event);
  dispatchSelectChangedEvent(_isSelected);
}

void CheckBox::dispatchSelectChangedEvent(bool selected) {
  KeepAlive hold(this);
  const EventType type = selected ? EventType::SELECTED : EventType::UNSELECTED;
  // The typed callback runs first, then the generic one with the enum's integer value (0 selected,
  // 1 unselected).
  if (_checkBoxEventCallback) _checkBoxEventCallback(this, type);
  if (_eventCallback) _eventCallback(this, static_cast<int>(type));
}

Widget* CheckBox::createCloneInstance() { return create(); }

void CheckBox::copySpecialProperties(Widget* model) {
  auto* source = dynamic_cast<CheckBox*>(model);
  if (!source) return;
  // The base properties are copied only once the model is known to be a CheckBox.
  AbstractCheckButton::copySpecialProperties(model);
  _checkBoxEventCallback = source->_checkBoxEventCallback;
  _eventCallback = source->_eventCallback;
}

}  // namespace kite::ui
