// The horizontal slider of the extension controls: a background, a progress
// sprite cropped at the thumb, a thumb and a selected thumb shown while
// dragging. Every setting of the value broadcasts VALUE_CHANGED.
#pragma once

#include <string>

#include "extensions/Control.h"

namespace kite {
class Sprite;
}

namespace kite::extension {

class ControlSlider : public Control {
 public:
  // Each null when a sprite is missing (an image that did not load).
  static ControlSlider* create(const std::string& bgFile, const std::string& progressFile,
                               const std::string& thumbFile);
  static ControlSlider* create(const std::string& bgFile, const std::string& progressFile,
                               const std::string& thumbFile, const std::string& selectedThumbFile);
  static ControlSlider* create(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite);
  static ControlSlider* create(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite,
                               Sprite* selectedThumbSprite);

  ControlSlider();
  ~ControlSlider() override;

  // The selected thumb is the thumb's image in grey.
  virtual bool initWithSprites(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite);
  virtual bool initWithSprites(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite,
                               Sprite* selectedThumbSprite);

  // A new maximum at or below the minimum moves the minimum to one below it.
  virtual void setMaximumValue(float maximumValue);
  // Clamped to the range (the maximum wins when the two cross).
  virtual void setValue(float value);
  // A new minimum at or above the maximum moves the maximum to one above it.
  virtual void setMinimumValue(float minimumValue);
  virtual float getValue() const { return _value; }
  virtual float getMinimumValue() const { return _minimumValue; }
  virtual float getMaximumValue() const { return _maximumValue; }
  // The range a drag may reach; stored only.
  virtual float getMinimumAllowedValue() const { return _minimumAllowedValue; }
  virtual void setMinimumAllowedValue(float value) { _minimumAllowedValue = value; }
  virtual float getMaximumAllowedValue() const { return _maximumAllowedValue; }
  virtual void setMaximumAllowedValue(float value) { _maximumAllowedValue = value; }

  // These replace the references only; the children stay as they are.
  virtual Sprite* getThumbSprite() const { return _thumbSprite; }
  virtual void setThumbSprite(Sprite* sprite);
  virtual Sprite* getSelectedThumbSprite() const { return _selectedThumbSprite; }
  virtual void setSelectedThumbSprite(Sprite* sprite);
  virtual Sprite* getProgressSprite() const { return _progressSprite; }
  virtual void setProgressSprite(Sprite* sprite);
  virtual Sprite* getBackgroundSprite() const { return _backgroundSprite; }
  virtual void setBackgroundSprite(Sprite* sprite);

  void setEnabled(bool enabled) override;
  // Places the thumbs at the value and crops the progress sprite to them.
  void needsLayout() override;
  // The bounding box with half a thumb of slack at each end.
  bool isTouchInside(Touch* touch) override;

  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;
  // Ends like a release that keeps the value.
  void onTouchCancelled(Touch* touch, Event* event) override;

  // The touch in node space, x held to the background's width.
  Vec2 locationFromTouch(Touch* touch);

 protected:
  void sliderBegan(Vec2 location);
  void sliderEnded(Vec2 location);
  // Clears the drag look.
  void endDrag();
  // The selected thumb or the thumb, each when it is there.
  void showThumb(bool selected);
  float valueForLocation(Vec2 location) const;

  float _value = 0;
  float _minimumValue = 0;
  float _maximumValue = 0;
  float _minimumAllowedValue = 0;
  float _maximumAllowedValue = 0;
  Sprite* _thumbSprite = nullptr;
  Sprite* _selectedThumbSprite = nullptr;
  Sprite* _progressSprite = nullptr;
  Sprite* _backgroundSprite = nullptr;
};

}  // namespace kite::extension
