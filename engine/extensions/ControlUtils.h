// What the extension controls share: a sprite placed from a sprite frame,
// RGB/HSV conversions and the union of two rectangles.
#pragma once

#include "foundation/Geometry.h"
#include "foundation/Types.h"

namespace kite {
class Node;
class Sprite;
}  // namespace kite

namespace kite::extension {

// Channels from 0 to 1.
struct RGBA {
  double r = 0, g = 0, b = 0, a = 0;
};

// Hue in degrees (0 up to below 360; -1 or NaN when there is none),
// saturation and value from 0 to 1.
struct HSV {
  double h = 0, s = 0, v = 0;
};

class ControlUtils {
 public:
  // A sprite from the named frame, placed and added to target; null (and
  // nothing added) when there is no such frame.
  static Sprite* addSpriteToTargetWithPosAndAnchor(const char* spriteFrameName, Node* target, Vec2 pos,
                                                   Vec2 anchor);
  // Alpha is ignored; black has hue -1, a grey a NaN hue.
  static HSV HSVfromRGB(RGBA value);
  // Alpha is always 1.
  static RGBA RGBfromHSV(HSV value);
  // Each channel x 255, truncated and held to 0 to 255 (a negative hue gives
  // channels outside 0 to 1).
  static Color3B colourBytes(const RGBA& value);
  // Empty rectangles count too: a zero rectangle pulls the union to the origin.
  static Rect RectUnion(const Rect& src1, const Rect& src2);
};

}  // namespace kite::extension
