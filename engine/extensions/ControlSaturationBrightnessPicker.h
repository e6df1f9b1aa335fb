// The square of the colour picker: a background tinted with the hue, an
// overlay, a shadow and a marker, all placed into a target node. The marker
// moves within the circle around the square's centre; saturation (left full,
// right none) and brightness (bottom dark, top full) come from its place
// clamped to the picking box, 35 points in from the start position and half
// the background wide. A change by touch broadcasts VALUE_CHANGED.
#pragma once

#include "extensions/Control.h"
#include "extensions/ControlUtils.h"

namespace kite {
class Sprite;
}  // namespace kite

namespace kite::extension {

class ControlSaturationBrightnessPicker : public Control {
 public:
  // Null when an image's frame is missing.
  static ControlSaturationBrightnessPicker* create(Node* target, Vec2 pos);

  ControlSaturationBrightnessPicker();
  ~ControlSaturationBrightnessPicker() override;

  virtual float getSaturation() const { return _saturation; }
  virtual float getBrightness() const { return _brightness; }
  // The sprites live in the target; the picker keeps a reference to each.
  virtual Sprite* getBackground() const { return _background; }
  virtual Sprite* getOverlay() const { return _overlay; }
  virtual Sprite* getShadow() const { return _shadow; }
  virtual Sprite* getSlider() const { return _slider; }
  virtual Vec2 getStartPos() const { return _startPos; }
  // The images' lower-left corner at pos.
  virtual bool initWithTargetAndPos(Node* target, Vec2 pos);
  // Tints the background with the hue at full saturation and value.
  virtual void updateWithHSV(const HSV& hsv);
  // The marker (and the values) at the place of hsv's saturation and value.
  virtual void updateDraggerWithHSV(const HSV& hsv);

  // The marker is half transparent while disabled.
  void setEnabled(bool enabled) override;
  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;

  // The marker at pos (pulled onto the circle when outside it); the values
  // from pos clamped to the box.
  void updateSliderPosition(Vec2 pos);
  // Within the circle: updateSliderPosition, a broadcast and true.
  bool checkSliderPosition(Vec2 location);

 protected:
  float _saturation = 0;
  float _brightness = 0;
  Sprite* _background = nullptr;
  Sprite* _overlay = nullptr;
  Sprite* _shadow = nullptr;
  Sprite* _slider = nullptr;
  Vec2 _startPos;
  int _boxPos = 0;
  int _boxSize = 0;
};

}  // namespace kite::extension
