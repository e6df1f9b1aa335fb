// The check box: every touch it claimed toggles it and reports the new state.
#pragma once

#include <functional>
#include <string>

#include "ui/AbstractCheckButton.h"

namespace kite::ui {

class CheckBox : public AbstractCheckButton {
 public:
  enum class EventType : int32_t { SELECTED = 0, UNSELECTED = 1 };
  using ccCheckBoxCallback = std::function<void(Ref*, EventType)>;

  static CheckBox* create();
  static CheckBox* create(const std::string& backGround, const std::string& backGroundSelected,
                          const std::string& cross, const std::string& backGroundDisabled,
                          const std::string& frontCrossDisabled, TextureResType texType = TextureResType::LOCAL);
  static CheckBox* create(const std::string& backGround, const std::string& cross,
                          TextureResType texType = TextureResType::LOCAL);
  static Ref* createInstance();

  std::string getDescription() const override { return "CheckBox"; }
  void addEventListener(const ccCheckBoxCallback& callback) { _checkBoxEventCallback = callback; }
  // Toggles, ends the touch as a widget, then reports the new state.
  void onTouchEnded(Touch* touch, Event* event) override;

 protected:
  Widget* createCloneInstance() override;
  void copySpecialProperties(Widget* model) override;
  void dispatchSelectChangedEvent(bool selected) override;

  ccCheckBoxCallback _checkBoxEventCallback;
};

}  // namespace kite::ui
