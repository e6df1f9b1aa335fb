// A sprite showing one picture baked from several: a background made from
// a sprite frame and any sprites laid over it are drawn once into an
// off-screen texture, which the sprite then shows upright.
#pragma once

#include "foundation/Geometry.h"
#include "foundation/Vector.h"
#include "nodes/Sprite.h"

class MultiSprite : public kite::Sprite {
 public:
  static MultiSprite* create();
  static MultiSprite* createWithSpriteFrame(kite::SpriteFrame* frame);

  // Takes the frame's rectangle as the composition area; the sprite part
  // stays without a texture until the first composition.
  bool initWithSpriteFrame(kite::SpriteFrame* frame) override;

  // Scales the area (the calls accumulate) and the background (the last one counts).
  void setBackgroundScale(float scale);
  // Bakes the background and sprites (coordinates of the area, origin at its
  // bottom left) and shows the result.
  void setMultiSprite(const kite::Vector<kite::Sprite*>& sprites);

  const kite::Rect& getFrameRect() const { return _frameRect; }
  float getBackgroundScale() const { return _backgroundScale; }

  MultiSprite() = default;
  ~MultiSprite() override;

 private:
  kite::Rect _frameRect;
  float _backgroundScale = 1.0f;
  kite::Sprite* _background = nullptr;
};
