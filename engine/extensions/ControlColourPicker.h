// A colour panel: a hue ring and a saturation/brightness square over a panel
// background, all drawn from one sprite sheet by one sprite batch. The picked
// colour is the node colour; each change made by the user broadcasts
// VALUE_CHANGED, setColor does not.
#pragma once

#include "extensions/Control.h"
#include "extensions/ControlUtils.h"

namespace kite {
class Sprite;
}  // namespace kite

namespace kite::extension {

class ControlHuePicker;
class ControlSaturationBrightnessPicker;

class ControlColourPicker : public Control {
 public:
  static constexpr const char* KT_SHEET_PLIST = "extensions/KTControlColourPickerSpriteSheet.plist";
  static constexpr const char* KT_SHEET_IMAGE = "extensions/KTControlColourPickerSpriteSheet.png";

  // Null when the sheet or one of its frames is missing.
  static ControlColourPicker* create();

  ControlColourPicker();
  ~ControlColourPicker() override;

  bool init() override;
  // The node colour; the markers follow. Broadcasts nothing.
  void setColor(const Color3B& colour) override;
  // Both sub-controls follow.
  void setEnabled(bool enabled) override;
  // The panel itself claims no touch: the sub-controls have listeners of their own.
  bool onTouchBegan(Touch*, Event*) override { return false; }

  virtual ControlSaturationBrightnessPicker* getcolourPicker() const { return _colourPicker; }
  virtual void setcolourPicker(ControlSaturationBrightnessPicker* picker);
  virtual ControlHuePicker* getHuePicker() const { return _huePicker; }
  virtual void setHuePicker(ControlHuePicker* picker);
  virtual Sprite* getBackground() const { return _background; }
  virtual void setBackground(Sprite* sprite);

  // The actions registered on the sub-controls.
  void hueSliderValueChanged(Ref* sender, EventType controlEvent);
  void colourSliderValueChanged(Ref* sender, EventType controlEvent);

 protected:
  // Both markers and the square's tint from the current hsv.
  void updateHueAndControlPicker();
  // The node colour from the current hsv.
  void applyHSV();

  HSV _hsv;
  ControlSaturationBrightnessPicker* _colourPicker = nullptr;
  ControlHuePicker* _huePicker = nullptr;
  Sprite* _background = nullptr;
};

}  // namespace kite::extension
