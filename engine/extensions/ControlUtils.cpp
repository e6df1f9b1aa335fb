/*
 * Helpers for the extension controls: placing a sprite from a cached frame, converting between RGB
 * and HSV in doubles, turning channels into bytes, and taking the bounding box of two rectangles.
 * The colour functions are pure and keep no state.
 */
#include "extensions/ControlUtils.h"

#include <algorithm>
#include <cmath>

#include "foundation/Utils.h"
#include "nodes/Sprite.h"
#include "nodes/SpriteFrameCache.h"

namespace kite::extension {

Sprite* ControlUtils::addSpriteToTargetWithPosAndAnchor(const char* spriteFrameName, Node* target, Vec2 pos,
                                                        Vec2 anchor) {
  // The frame is looked up first, so a missing name returns null before any sprite is made.
  if (!spriteFrameName || !target || !SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName))
    return nullptr;
  Sprite* sprite = Sprite::createWithSpriteFrameName(spriteFrameName);
  if (!sprite) return nullptr;
  sprite->setPosition(pos);
  sprite->setAnchorPoint(anchor);
  target->addChild(sprite);
  return sprite;
}

HSV ControlUtils::HSVfromRGB(RGBA value) {
  HSV out;
  const double max = std::max({value.r, value.g, value.b});
  const double min = std::min({value.r, value.g, value.b});
  const double delta = max - min;
  out.v = max;
  // The negated test also sends a NaN maximum to the no-hue case.
  if (!(max > 0.0)) {
    out.h = -1;
    out.s = 0;
    return out;
  }
  out.s = delta / max;
  // The hue sector follows the largest channel: r 1, g 0.5, b 0 gives max 1, delta 1, h 0.5, then
  // 30 degrees; a grey has delta 0 and so divides 0 by 0.
  if (value.r == max)
    out.h = (value.g - value.b) / delta;
  else if (value.g == max)
    out.h = 2.0 + (value.b - value.r) / delta;
  else
    out.h = 4.0 + (value.r - value.g) / delta;
  out.h *= 60.0;
  // A red-dominant colour with more blue than green gives a negative hue, wrapped into 0 to 360.
  if (out.h < 0.0) out.h += 360.0;
  return out;
}

RGBA ControlUtils::RGBfromHSV(HSV value) {
  RGBA out;
  out.a = 1;
  if (value.s <= 0.0) {
    const double c = std::isnan(value.h) ? value.v : 0.0;
    out.r = out.g = out.b = c;
    return out;
  }
  double hh = value.h;
  // A hue of 360 or more, or NaN, is read as 0.
  if (hh >= 360.0 || std::isnan(hh)) hh = 0.0;
  hh /= 60.0;
  // The sector number picks the case below; hue 30 gives hh 0.5, i 0, f 0.5, p 0, t 0.5, so r 1, g
  // 0.5, b 0.
  const long i = utils::truncateTo<long>(hh);
  const double f = hh - static_cast<double>(i);
  const double p = value.v * (1.0 - value.s);
  const double q = value.v * (1.0 - value.s * f);
  const double t = value.v * (1.0 - value.s * (1.0 - f));
  switch (i) {
    case 0:
      out.r = value.v, out.g = t, out.b = p;
      break;
    case 1:
      out.r = q, out.g = value.v, out.b = p;
      break;
    case 2:
      out.r = p, out.g = value.v, out.b = t;
      break;
    case 3:
      out.r = p, out.g = q, out.b = value.v;
      break;
    case 4:
      out.r = t, out.g = p, out.b = value.v;
      break;
    default:
      out.r = value.v, out.g = p, out.b = q;
      break;
  }
  return out;
}

Color3B ControlUtils::colourBytes(const RGBA& value) {
  // A channel of 0.5 gives 127.5, truncated to 127.
  const auto byte = [](double channel) { return static_cast<uint8_t>(utils::truncateToRange(channel * 255, 0, 255)); };
  return Color3B(byte(value.r), byte(value.g), byte(value.b));
}

// Bounding box of the two rectangles: (0,0,10,10) and (5,5,10,10) give (0,0,15,15).
Rect ControlUtils::RectUnion(const Rect& src1, const Rect& src2) {
  const float x0 = std::min(src1.getMinX(), src2.getMinX());
  const float y0 = std::min(src1.getMinY(), src2.getMinY());
  const float x1 = std::max(src1.getMaxX(), src2.getMaxX());
  const float y1 = std::max(src1.getMaxY(), src2.getMaxY());
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace kite::extension
