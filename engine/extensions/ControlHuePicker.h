// The hue ring of the colour picker: a marker dragged around a ring image
// chooses the hue. The images go into a target node (the picker's sprite
// batch); a touch counts only on the panel's ring, 59 to 80 points from
// (-10, 0) in the picker's node space. A change by touch broadcasts
// VALUE_CHANGED; the setters broadcast nothing.
#pragma once

#include "extensions/Control.h"

namespace kite {
class Sprite;
}  // namespace kite

namespace kite::extension {

class ControlHuePicker : public Control {
 public:
  // Null when an image's frame is missing.
  static ControlHuePicker* create(Node* target, Vec2 pos);

  ControlHuePicker();
  ~ControlHuePicker() override;

  // The ring's lower-left corner at pos, the marker on the ring's left.
  virtual bool initWithTargetAndPos(Node* target, Vec2 pos);
  virtual float getHue() const { return _hue; }
  // Degrees; moves the marker.
  virtual void setHue(float hueValue);
  virtual float getHuePercentage() const { return _huePercentage; }
  // A fraction of the whole turn; moves the marker.
  virtual void setHuePercentage(float hueValueInPercent);
  virtual Sprite* getBackground() const { return _background; }
  virtual void setBackground(Sprite* sprite);
  virtual Sprite* getSlider() const { return _slider; }
  virtual void setSlider(Sprite* sprite);
  virtual Vec2 getStartPos() const { return _startPos; }

  // The marker is half transparent while disabled.
  void setEnabled(bool enabled) override;
  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;

  // The hue in the direction of location from the ring's centre; broadcasts.
  void updateSliderPosition(Vec2 location);
  // On the ring: updateSliderPosition and true.
  bool checkSliderPosition(Vec2 location);

 protected:
  float _hue = 0;
  float _huePercentage = 0;
  Sprite* _background = nullptr;
  Sprite* _slider = nullptr;
  Vec2 _startPos;
};

}  // namespace kite::extension
