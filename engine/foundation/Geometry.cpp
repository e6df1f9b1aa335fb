/*
 * Implements the comparisons, hit tests and text parsing for sizes and rectangles. The string
 * readers share two helpers: splitWithForm checks for one brace pair holding exactly two non-empty
 * comma-separated pieces, and readNumber converts each piece. RectFromString isolates the outer
 * braces, then splits at the first comma after the point's closing brace. Any failed check yields
 * the type's zero value, never a partial result.
 */
#include "foundation/Geometry.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/MathUtil.h"

namespace kite {

const Size Size::ZERO(0.0f, 0.0f);
const Rect Rect::ZERO(0.0f, 0.0f, 0.0f, 0.0f);

bool Size::equals(const Size& s) const {
  return std::fabs(width - s.width) < KT_FLOAT_EPSILON &&
         std::fabs(height - s.height) < KT_FLOAT_EPSILON;
}

bool Rect::equals(const Rect& r) const { return origin.equals(r.origin) && size.equals(r.size); }

bool Rect::containsPoint(const Vec2& p) const {
  return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
}

bool Rect::intersectsRect(const Rect& r) const {
  return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
           r.getMaxY() < getMinY());
}

namespace {

// Reads a number the way data files expect: at most the first 256 bytes, at
// most seven digits after the decimal point, then the C library's reader.
double readNumber(const std::string& text) {
  constexpr size_t kMax = 256;
  char buf[kMax + 1];
  const size_t n = text.size() < kMax ? text.size() : kMax;
  std::memcpy(buf, text.data(), n);
  buf[n] = '\0';
  // Example: "1.123456789" has its dot at 1, so buf[9] is cut and atof reads "1.1234567"; the p +
  // 8 < kMax test keeps that write inside the buffer.
  if (const char* dot = std::strchr(buf, '.')) {
    const size_t p = static_cast<size_t>(dot - buf);
    if (p + 8 < kMax) buf[p + 8] = '\0';
  }
  return std::atof(buf);
}

// Splits "{a,b}" into its two pieces; false (pieces emptied) when the text
// does not have the form.
bool splitWithForm(const std::string& text, std::vector<std::string>* parts) {
  parts->clear();
  if (text.empty()) return false;
  const size_t open = text.find('{');
  const size_t close = text.find('}');
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  const std::string inner = text.substr(open + 1, close - open - 1);
  // Only the first '{' and first '}' count, so text outside them is ignored ("a{1,2}b" passes) and
  // a nested '{' inside is refused.
  if (inner.empty() || inner.find_first_of("{}") != std::string::npos) return false;

  size_t start = 0;
  for (;;) {
    const size_t comma = inner.find(',', start);
    parts->push_back(inner.substr(start, comma == std::string::npos ? std::string::npos
                                                                   : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Every comma splits, so "{1,,2}" gives three pieces and "{1,}" an empty one; both fail.
  if (parts->size() != 2 || (*parts)[0].empty() || (*parts)[1].empty()) {
    parts->clear();
    return false;
  }
  return true;
}

}  // namespace

Vec2 PointFromString(const std::string& text) {
  std::vector<std::string> parts;
  if (!splitWithForm(text, &parts)) return Vec2::ZERO;
  return Vec2(static_cast<float>(readNumber(parts[0])), static_cast<float>(readNumber(parts[1])));
}

Size SizeFromString(const std::string& text) {
  std::vector<std::string> parts;
  if (!splitWithForm(text, &parts)) return Size::ZERO;
  return Size(static_cast<float>(readNumber(parts[0])), static_cast<float>(readNumber(parts[1])));
}

Rect RectFromString(const std::string& text) {
  if (text.empty()) return Rect::ZERO;
  const size_t open = text.find('{');
  size_t close = text.find('}');
  // The third '}' closes the whole rect: in "{{1,2},{3,4}}" the search moves from 5 to 11 to 12.
  for (int i = 1; i < 3 && close != std::string::npos; ++i) close = text.find('}', close + 1);
  if (open == std::string::npos || close == std::string::npos || close < open) return Rect::ZERO;

  const std::string content = text.substr(open + 1, close - open - 1);
  const size_t pointEnd = content.find('}');
  if (pointEnd == std::string::npos) return Rect::ZERO;
  // For content "{1,2},{3,4}", pointEnd is 4 and this comma is 5, giving the halves "{1,2}" and
  // "{3,4}".
  const size_t comma = content.find(',', pointEnd);
  if (comma == std::string::npos) return Rect::ZERO;

  std::vector<std::string> point, size;
  if (!splitWithForm(content.substr(0, comma), &point) ||
      !splitWithForm(content.substr(comma + 1), &size))
    return Rect::ZERO;
  return Rect(static_cast<float>(readNumber(point[0])), static_cast<float>(readNumber(point[1])),
              static_cast<float>(readNumber(size[0])), static_cast<float>(readNumber(size[1])));
}

}  // namespace kite
