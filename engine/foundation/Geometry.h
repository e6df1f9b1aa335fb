// 2D sizes and rectangles, and their text forms in data files.
#pragma once

#include <string>

#include "foundation/Vec2.h"

namespace kite {

class Size {
 public:
  float width = 0.0f;
  float height = 0.0f;

  constexpr Size() = default;
  constexpr Size(float w, float h) : width(w), height(h) {}

  void setSize(float w, float h) { width = w; height = h; }

  Size operator+(const Size& s) const { return Size(width + s.width, height + s.height); }
  Size operator-(const Size& s) const { return Size(width - s.width, height - s.height); }
  Size operator*(float a) const { return Size(width * a, height * a); }
  Size operator/(float a) const { return Size(width / a, height / a); }

  // Component-wise comparison within the float machine epsilon.
  bool equals(const Size& s) const;

  static const Size ZERO;
};

// origin is the corner with the smallest coordinates when the size is positive.
class Rect {
 public:
  Vec2 origin;
  Size size;

  constexpr Rect() = default;
  constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
  constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

  void setRect(float x, float y, float w, float h) {
    origin.set(x, y);
    size.setSize(w, h);
  }

  float getMinX() const { return origin.x; }
  float getMaxX() const { return origin.x + size.width; }
  float getMinY() const { return origin.y; }
  float getMaxY() const { return origin.y + size.height; }

  bool equals(const Rect& r) const;
  // Edges count as inside.
  bool containsPoint(const Vec2& p) const;
  // Rectangles that only touch intersect.
  bool intersectsRect(const Rect& r) const;

  static const Rect ZERO;
};

// "{x,y}"; (0, 0) when the text does not have the form.
Vec2 PointFromString(const std::string& text);
// "{w,h}"; Size::ZERO when the text does not have the form.
Size SizeFromString(const std::string& text);
// "{{x,y},{w,h}}"; Rect::ZERO when the text does not have the form.
Rect RectFromString(const std::string& text);

}  // namespace kite
