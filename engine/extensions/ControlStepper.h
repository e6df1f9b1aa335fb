// A minus/plus pair that steps a value between a minimum and a maximum: a
// release on a half steps once, holding it repeats (slowly, then faster),
// and the value may wrap at the ends.
#pragma once

#include "extensions/Control.h"

namespace kite {
class Label;
class Sprite;
}  // namespace kite

namespace kite::extension {

class ControlStepper : public Control {
 public:
  enum class Part { MINUS = 0, PLUS = 1, NONE = 2 };

  // Null when a sprite is missing.
  static ControlStepper* create(Sprite* minusSprite, Sprite* plusSprite);

  ControlStepper();
  ~ControlStepper() override;

  virtual bool initWithMinusSpriteAndPlusSprite(Sprite* minusSprite, Sprite* plusSprite);

  virtual void setWraps(bool wraps);
  virtual void setMinimumValue(double minimumValue);
  virtual void setMaximumValue(double maximumValue);
  virtual void setValue(double value);
  virtual double getValue() const { return _value; }
  virtual void setStepValue(double stepValue) { _stepValue = stepValue; }
  // Past an end the value goes to that end, or to the other one when wrapping.
  virtual void setValueWithSendingEvent(double value, bool send);
  virtual bool isContinuous() const { return _continuous; }
  void setContinuous(bool continuous) { _continuous = continuous; }

  virtual Sprite* getMinusSprite() const { return _minusSprite; }
  virtual void setMinusSprite(Sprite* sprite);
  virtual Sprite* getPlusSprite() const { return _plusSprite; }
  virtual void setPlusSprite(Sprite* sprite);
  virtual Label* getMinusLabel() const { return _minusLabel; }
  virtual void setMinusLabel(Label* label);
  virtual Label* getPlusLabel() const { return _plusLabel; }
  virtual void setPlusLabel(Label* label);
  Part getTouchedPart() const { return _touchedPart; }

  // The auto-repeat tick.
  void update(float dt) override;

  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;
  // Ends like a release outside: the repeat stops and nothing steps.
  void onTouchCancelled(Touch* touch, Event* event) override;

  static const Color3B kLabelColorEnabled;
  static const Color3B kLabelColorDisabled;

 protected:
  void startAutorepeat();
  void stopAutorepeat();
  // Highlights the half under the location, unless its end is reached.
  void updateLayoutUsingTouchLocation(Vec2 location);
  void clearHighlight();
  // The minus half's width, 0 without its sprite.
  float minusWidth() const;
  // Colours the sprites that are there.
  void tintParts(const Color3B& minus, const Color3B& plus);

  double _value = 0;
  bool _continuous = false;
  bool _autorepeat = false;
  bool _wraps = false;
  double _minimumValue = 0;
  double _maximumValue = 0;
  double _stepValue = 0;
  bool _touchInsideFlag = false;
  Part _touchedPart = Part::NONE;
  int _autorepeatCount = 0;
  Sprite* _minusSprite = nullptr;
  Sprite* _plusSprite = nullptr;
  Label* _minusLabel = nullptr;
  Label* _plusLabel = nullptr;
};

}  // namespace kite::extension
