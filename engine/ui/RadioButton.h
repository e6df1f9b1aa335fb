// The radio button (a touch selects it, never deselects it) and the group
// that keeps at most one of its buttons selected.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/Vector.h"
#include "ui/AbstractCheckButton.h"

namespace kite::ui {

class RadioButtonGroup;

class RadioButton : public AbstractCheckButton {
 public:
  enum class EventType : int32_t { SELECTED = 0, UNSELECTED = 1 };
  using ccRadioButtonCallback = std::function<void(RadioButton*, EventType)>;

  static RadioButton* create();
  static RadioButton* create(const std::string& backGround, const std::string& backGroundSelected,
                             const std::string& cross, const std::string& backGroundDisabled,
                             const std::string& frontCrossDisabled, TextureResType texType = TextureResType::LOCAL);
  static RadioButton* create(const std::string& backGround, const std::string& cross,
                             TextureResType texType = TextureResType::LOCAL);
  static Ref* createInstance();

  ~RadioButton() override;

  std::string getDescription() const override { return "RadioButton"; }
  void addEventListener(const ccRadioButtonCallback& callback) { _radioButtonEventCallback = callback; }
  // The group the button was last added to; cleared when that group goes.
  RadioButtonGroup* getGroup() const { return _group; }

 protected:
  void releaseUpEvent() override;
  Widget* createCloneInstance() override;
  void copySpecialProperties(Widget* model) override;
  void dispatchSelectChangedEvent(bool selected) override;

 private:
  friend class RadioButtonGroup;
  void setGroup(RadioButtonGroup* group);

  ccRadioButtonCallback _radioButtonEventCallback;
  RadioButtonGroup* _group = nullptr;  // not owned
};

class RadioButtonGroup : public Widget {
 public:
  enum class EventType : int32_t { SELECT_CHANGED = 0 };
  using ccRadioButtonGroupCallback = std::function<void(RadioButton*, int, EventType)>;

  KT_CREATE_FUNC(RadioButtonGroup)
  ~RadioButtonGroup() override;

  std::string getDescription() const override { return "RadioButtonGroup"; }
  void addEventListener(const ccRadioButtonGroupCallback& callback) { _radioButtonGroupEventCallback = callback; }

  // -1 when nothing is selected.
  virtual int getSelectedButtonIndex() const;
  // Raise the group event even when the selection does not change. An index
  // outside the list is ignored with a log line.
  virtual void setSelectedButton(int index);
  virtual void setSelectedButton(RadioButton* radioButton);
  virtual void setSelectedButtonWithoutEvent(int index);
  virtual void setSelectedButtonWithoutEvent(RadioButton* radioButton);
  virtual void addRadioButton(RadioButton* radioButton);
  virtual void removeRadioButton(RadioButton* radioButton);
  virtual void removeAllRadioButtons();

  ssize_t getNumberOfRadioButtons() const { return _radioButtons.size(); }
  // Null outside the list.
  RadioButton* getRadioButtonByIndex(int index) const;
  void setAllowedNoSelection(bool allowedNoSelection);
  bool isAllowedNoSelection() const { return _allowedNoSelection; }

 protected:
  Widget* createCloneInstance() override;
  void copySpecialProperties(Widget* model) override;

 private:
  friend class RadioButton;
  void onChangedRadioButtonSelect(RadioButton* radioButton);
  void deselect();
  bool indexInRange(int index, const char* operation) const;

  Vector<RadioButton*> _radioButtons;
  ccRadioButtonGroupCallback _radioButtonGroupEventCallback;
  RadioButton* _selectedRadioButton = nullptr;  // not owned
  bool _allowedNoSelection = false;
  // Every button whose group pointer names this group, listed or not.
  std::vector<RadioButton*> _members;
};

}  // namespace kite::ui
