/*
 * Radio buttons that select themselves on release, and a group that records one selected button
 * and reports changes through callbacks. The group's _radioButtons is the indexed list it selects
 * from. _members holds every button that names the group, so a dying button can leave the group
 * and a dying group can clear its buttons' pointers. A touch runs releaseUpEvent, setSelected,
 * dispatchSelectChangedEvent and then onChangedRadioButtonSelect, which deselects the previous
 * button.
 */
#include "ui/RadioButton.h"

#include <algorithm>

#include "foundation/Log.h"
#include "foundation/ObjectFactory.h"
#include "ui/WidgetRenderers.h"

namespace kite::ui {

namespace {
// Registers the name with the object factory, which builds the type through createInstance.
const ObjectFactory::TInfo kRadioButtonType("RadioButton", &RadioButton::createInstance);
}

// ------------------------------------------------------------ radio button

RadioButton* RadioButton::create() { return createInitialised<RadioButton>(); }

RadioButton* RadioButton::create(const std::string& backGround, const std::string& backGroundSelected,
                                 const std::string& cross, const std::string& backGroundDisabled,
                                 const std::string& frontCrossDisabled, TextureResType texType) {
  return createInitialised<RadioButton>(backGround, backGroundSelected, cross, backGroundDisabled,
                                        frontCrossDisabled, texType);
}

RadioButton* RadioButton::create(const std::string& backGround, const std::string& cross, TextureResType texType) {
  return create(backGround, "", cross, "", "", texType);
}

Ref* RadioButton::createInstance() { return create(); }

RadioButton::~RadioButton() {
  // Clearing the group's selection first keeps it from pointing at a destroyed button; setGroup
  // then drops the member entry.
  if (_group && _group->_selectedRadioButton == this) _group->_selectedRadioButton = nullptr;
  setGroup(nullptr);
}

void RadioButton::setGroup(RadioButtonGroup* group) {
  if (_group) {
    auto& members = _group->_members;
    // Removing before adding keeps one member entry per button when the same group is set again.
    members.erase(std::remove(members.begin(), members.end(), this), members.end());
  }
  _group = group;
  if (_group) _group->_members.push_back(this);
}

void RadioButton::releaseUpEvent() {
  KeepAlive hold(this);
  Widget::releaseUpEvent();
  // A touch never deselects: a selected button changes only when the group picks another.
  if (_isSelected) return;
  setSelected(true);
  dispatchSelectChangedEvent(true);
}

void RadioButton::dispatchSelectChangedEvent(bool selected) {
  KeepAlive hold(this);
  const EventType type = selected ? EventType::SELECTED : EventType::UNSELECTED;
  if (_radioButtonEventCallback) _radioButtonEventCallback(this, type);
  if (_eventCallback) _eventCallback(this, static_cast<int>(type));
  // Only a selection is passed to the group. deselect dispatches false for the old button, which
  // therefore raises no group event of its own.
  if (selected && _group) _group->onChangedRadioButtonSelect(this);
}

Widget* RadioButton::createCloneInstance() { return create(); }

void RadioButton::copySpecialProperties(Widget* model) {
  auto* source = dynamic_cast<RadioButton*>(model);
  if (!source) return;
  AbstractCheckButton::copySpecialProperties(model);
  _radioButtonEventCallback = source->_radioButtonEventCallback;
  _eventCallback = source->_eventCallback;
  // The clone becomes a member of the model's group but not one of its listed buttons.
  setGroup(source->_group);
}

// ------------------------------------------------------------------- group

RadioButtonGroup::~RadioButtonGroup() {
  // Clearing the members' pointers stops a button destroyed later from reaching into this freed
  // group.
  for (RadioButton* member : _members) member->_group = nullptr;
  _members.clear();
  _radioButtonGroupEventCallback = nullptr;
  _selectedRadioButton = nullptr;
}

int RadioButtonGroup::getSelectedButtonIndex() const {
  return static_cast<int>(_radioButtons.getIndex(_selectedRadioButton));
}

bool RadioButtonGroup::indexInRange(int index, const char* operation) const {
  if (index >= 0 && index < _radioButtons.size()) return true;
  KTLOG("RadioButtonGroup::%s: index %d is outside 0 .. %d", operation, index,
        static_cast<int>(_radioButtons.size()) - 1);
  return false;
}

void RadioButtonGroup::setSelectedButton(int index) {
  if (!indexInRange(index, "setSelectedButton")) return;
  setSelectedButton(_radioButtons.at(index));
}

void RadioButtonGroup::setSelectedButton(RadioButton* radioButton) {
  setSelectedButtonWithoutEvent(radioButton);
  // The event names _selectedRadioButton, so a refused button (unlisted, or null while a selection
  // is required) still fires it for the unchanged selection.
  onChangedRadioButtonSelect(_selectedRadioButton);
}

void RadioButtonGroup::setSelectedButtonWithoutEvent(int index) {
  if (!indexInRange(index, "setSelectedButtonWithoutEvent")) return;
  setSelectedButtonWithoutEvent(_radioButtons.at(index));
}

void RadioButtonGroup::setSelectedButtonWithoutEvent(RadioButton* radioButton) {
  if (!radioButton && !_allowedNoSelection) return;
  if (radioButton == _selectedRadioButton) return;
  if (radioButton && !_radioButtons.contains(radioButton)) return;
  // Only group events are skipped: deselect still runs the old button's UNSELECTED callbacks.
  deselect();
  _selectedRadioButton = radioButton;
  if (radioButton) radioButton->setSelected(true);
}

void RadioButtonGroup::addRadioButton(RadioButton* radioButton) {
  if (!radioButton) return;
  radioButton->setGroup(this);
  _radioButtons.pushBack(radioButton);
  // When a selection is required, the first button added becomes selected without an event.
  if (!_allowedNoSelection && !_selectedRadioButton) setSelectedButtonWithoutEvent(radioButton);
}

void RadioButtonGroup::removeRadioButton(RadioButton* radioButton) {
  if (!radioButton || !_radioButtons.contains(radioButton)) return;
  radioButton->setGroup(nullptr);
  if (radioButton == _selectedRadioButton) deselect();
  _radioButtons.eraseObject(radioButton);
  // Keeps a required selection: removing the selected one of three buttons selects whichever is
  // now first, index 0, without a group event.
  if (!_allowedNoSelection && !_selectedRadioButton && !_radioButtons.empty()) setSelectedButtonWithoutEvent(0);
}

void RadioButtonGroup::removeAllRadioButtons() {
  while (!_radioButtons.empty()) removeRadioButton(_radioButtons.front());
}

RadioButton* RadioButtonGroup::getRadioButtonByIndex(int index) const {
  if (index < 0 || index >= _radioButtons.size()) return nullptr;
  return _radioButtons.at(index);
}

void RadioButtonGroup::setAllowedNoSelection(bool allowedNoSelection) {
  _allowedNoSelection = allowedNoSelection;
  if (!allowedNoSelection && !_selectedRadioButton && !_radioButtons.empty())
    setSelectedButton(_radioButtons.front());
}

void RadioButtonGroup::deselect() {
  // The record is cleared only after the callbacks, so they still see the old button as the
  // group's selection.
  RadioButton* old = _selectedRadioButton;
  if (!old) return;
  old->setSelected(false);
  old->dispatchSelectChangedEvent(false);
  _selectedRadioButton = nullptr;
}

void RadioButtonGroup::onChangedRadioButtonSelect(RadioButton* radioButton) {
  // A touched button arrives already selected; when it is already the recorded one, only the
  // events fire.
  if (radioButton != _selectedRadioButton) {
    deselect();
    _selectedRadioButton = radioButton;
  }
  KeepAlive hold(this);
  if (_radioButtonGroupEventCallback)
    _radioButtonGroupEventCallback(_selectedRadioButton, static_cast<int>(_radioButtons.getIndex(radioButton)),
                                   EventType::SELECT_CHANGED);
  if (_eventCallback) _eventCallback(this, static_cast<int>(EventType::SELECT_CHANGED));
}

Widget* RadioButtonGroup::createCloneInstance() { return create(); }

void RadioButtonGroup::copySpecialProperties(Widget* model) {
  auto* source = dynamic_cast<RadioButtonGroup*>(model);
  if (!source) return;
  _radioButtonGroupEventCallback = source->_radioButtonGroupEventCallback;
  _eventCallback = source->_eventCallback;
  _selectedRadioButton = source->_selectedRadioButton;
  _allowedNoSelection = source->_allowedNoSelection;
  // Copies the selection and the listed buttons; those buttons still name the model as their
  // group.
  _radioButtons = source->_radioButtons;
}

}  // namespace kite::ui
