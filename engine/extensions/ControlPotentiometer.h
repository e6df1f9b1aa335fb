// The rotary knob of the extension controls: a track, a radial progress timer
// filling with the value and a thumb turning with it. A drag around the centre
// adds the angle swept since its previous step; one clockwise turn adds the
// whole range. Every setting of the value broadcasts VALUE_CHANGED.
#pragma once

#include <string>

#include "extensions/Control.h"

namespace kite {
class ProgressTimer;
class Sprite;
}  // namespace kite

namespace kite::extension {

class ControlPotentiometer : public Control {
 public:
  // Null when an image did not load.
  static ControlPotentiometer* create(const std::string& backgroundFile, const std::string& progressFile,
                                      const std::string& thumbFile);

  ControlPotentiometer();
  ~ControlPotentiometer() override;

  // The knob's centre is the progress timer's position.
  bool initWithTrackSprite_ProgressTimer_ThumbSprite(Sprite* trackSprite, ProgressTimer* progressTimer,
                                                     Sprite* thumbSprite);

  // Clamped to the range (the maximum wins when the two cross).
  void setValue(float value);
  float getValue() const { return _value; }
  // A minimum at or above the maximum moves the maximum to one above it; the
  // value jumps to the maximum.
  void setMinimumValue(float minimumValue);
  float getMinimumValue() const { return _minimumValue; }
  // A maximum at or below the minimum moves the minimum to one below it; the
  // value jumps to the minimum.
  void setMaximumValue(float maximumValue);
  float getMaximumValue() const { return _maximumValue; }

  void setEnabled(bool enabled) override;
  // Inside the circle of half the smaller side around the centre.
  bool isTouchInside(Touch* touch) override;
  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;
  // Ends like a release that keeps the value.
  void onTouchCancelled(Touch* touch, Event* event) override;

  float distanceBetweenPointAndPoint(Vec2 point1, Vec2 point2);
  // In degrees, positive when line A lies clockwise of line B.
  float angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(Vec2 beginLineA, Vec2 endLineA,
                                                                           Vec2 beginLineB, Vec2 endLineB);

  void potentiometerBegan(Vec2 location);
  void potentiometerMoved(Vec2 location);
  void potentiometerEnded(Vec2 location);

  // These replace the references only; the children stay as they are.
  virtual Sprite* getThumbSprite() const { return _thumbSprite; }
  virtual void setThumbSprite(Sprite* sprite);
  virtual ProgressTimer* getProgressTimer() const { return _progressTimer; }
  virtual void setProgressTimer(ProgressTimer* timer);
  virtual Vec2 getPreviousLocation() const { return _previousLocation; }
  virtual void setPreviousLocation(Vec2 location) { _previousLocation = location; }

 protected:
  float _value = 0;
  float _minimumValue = 0;
  float _maximumValue = 0;
  Sprite* _thumbSprite = nullptr;
  ProgressTimer* _progressTimer = nullptr;
  Vec2 _previousLocation;
};

}  // namespace kite::extension
