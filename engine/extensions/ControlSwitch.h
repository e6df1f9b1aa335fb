// The on/off switch of the extension controls: a strip of an "on" image, a
// thumb and an "off" image sliding behind a mask. A tap toggles it, a drag
// settles on the side where it is released. Every setting of the state
// broadcasts VALUE_CHANGED.
#pragma once

#include <string>

#include "actions/ActionTween.h"
#include "extensions/Control.h"
#include "nodes/Sprite.h"

namespace kite {
class ClippingNode;
class Label;
class Texture2D;
}  // namespace kite

namespace kite::extension {

class ControlSwitchSprite : public Sprite, public ActionTweenDelegate {
 public:
  // Null when a sprite is missing or the mask has no texture.
  static ControlSwitchSprite* create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite,
                                     Sprite* thumbSprite, Label* onLabel, Label* offLabel);

  ControlSwitchSprite();
  ~ControlSwitchSprite() override;

  bool initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                          Label* onLabel, Label* offLabel);
  // Places the strip at the slider x position.
  void needsLayout();

  // Held between the off and the on position; lays the strip out.
  void setSliderXPosition(float sliderXPosition);
  float getSliderXPosition() const { return _sliderXPosition; }

  // The key is ignored: it sets the slider x position.
  void updateTweenAction(float value, const std::string& key) override;

  virtual float getOnPosition() const { return _onPosition; }
  virtual void setOnPosition(float position) { _onPosition = position; }
  virtual float getOffPosition() const { return _offPosition; }
  virtual void setOffPosition(float position) { _offPosition = position; }
  virtual Texture2D* getMaskTexture() const { return _maskTexture; }
  virtual void setMaskTexture(Texture2D* texture);
  virtual unsigned int getTextureLocation() const { return _textureLocation; }
  virtual void setTextureLocation(unsigned int location) { _textureLocation = location; }
  virtual unsigned int getMaskLocation() const { return _maskLocation; }
  virtual void setMaskLocation(unsigned int location) { _maskLocation = location; }
  virtual Sprite* getOnSprite() const { return _onSprite; }
  virtual void setOnSprite(Sprite* sprite);
  virtual Sprite* getOffSprite() const { return _offSprite; }
  virtual void setOffSprite(Sprite* sprite);
  virtual Sprite* getThumbSprite() const { return _thumbSprite; }
  virtual void setThumbSprite(Sprite* sprite);
  virtual Label* getOnLabel() const { return _onLabel; }
  virtual void setOnLabel(Label* label);
  virtual Label* getOffLabel() const { return _offLabel; }
  virtual void setOffLabel(Label* label);

  // The sprite of the mask texture clipping the strip.
  Sprite* getClipperStencil() const { return _clipperStencil; }

 protected:
  float _sliderXPosition = 0;
  float _onPosition = 0;
  float _offPosition = 0;
  Texture2D* _maskTexture = nullptr;
  unsigned int _textureLocation = 0;
  unsigned int _maskLocation = 0;
  Sprite* _onSprite = nullptr;
  Sprite* _offSprite = nullptr;
  Sprite* _thumbSprite = nullptr;
  Label* _onLabel = nullptr;
  Label* _offLabel = nullptr;
  Sprite* _clipperStencil = nullptr;
};

class ControlSwitch : public Control {
 public:
  // Null when initialisation fails (a missing sprite).
  static ControlSwitch* create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite);
  static ControlSwitch* create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                               Label* onLabel, Label* offLabel);

  ControlSwitch();
  ~ControlSwitch() override;

  bool initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite);
  bool initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                          Label* onLabel, Label* offLabel);

  void setOn(bool isOn);
  // Animated, the strip tweens to its side over 0.2 s. Broadcasts even when
  // the state does not change.
  void setOn(bool isOn, bool animated);
  bool isOn() const { return _on; }
  bool hasMoved() const { return _moved; }

  // Stores the flag and dims the strip; the control state is left alone.
  void setEnabled(bool enabled) override;

  ControlSwitchSprite* getSwitchSprite() const { return _switchSprite; }
  // The touch in the switch's node space.
  Vec2 locationFromTouch(Touch* touch);

  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;
  // Ends like a release.
  void onTouchCancelled(Touch* touch, Event* event) override;

 protected:
  ControlSwitchSprite* _switchSprite = nullptr;
  float _initialTouchXPosition = 0;
  bool _moved = false;
  bool _on = false;
};

}  // namespace kite::extension
