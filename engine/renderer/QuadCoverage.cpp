#include "renderer/QuadCoverage.h"

#include <algorithm>
#include <cmath>

namespace kite {

namespace {

// Beyond the rasteriser's rounding of vertex positions (a fraction of a
// sub-pixel step) and the float sums here.
constexpr float kMargin = 0.125f;

// The x extent of the convex quad on the line at y; false when the line misses it.
bool spanAt(const Vec2 q[4], float y, float* lo, float* hi) {
  bool hit = false;
  float l = 0, h = 0;
  for (int e = 0; e < 4; ++e) {
    const Vec2& a = q[e];
    const Vec2& b = q[(e + 1) & 3];
    if (y < std::min(a.y, b.y) || y > std::max(a.y, b.y)) continue;
    float x0, x1;
    if (a.y == b.y) {
      x0 = std::min(a.x, b.x);
      x1 = std::max(a.x, b.x);
    } else {
      x0 = x1 = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
    }
    l = hit ? std::min(l, x0) : x0;
    h = hit ? std::max(h, x1) : x1;
    hit = true;
  }
  *lo = l;
  *hi = h;
  return hit;
}

// v, clamped to [-1, limit + 1] so that it converts to int safely (NaN to -1).
float clampIndex(float v, int limit) {
  return v >= -1.0f ? std::min(v, static_cast<float>(limit) + 1.0f) : -1.0f;
}

// The indices (columns or rows) whose pixel centres lie in [lo, hi].
void centresIn(float lo, float hi, int count, int* first, int* last) {
  *first = std::max(0, static_cast<int>(std::ceil(clampIndex(lo - 0.5f, count))));
  *last = std::min(count - 1, static_cast<int>(std::floor(clampIndex(hi - 0.5f, count))));
}

bool finite(const Vec2 q[4]) {
  for (int k = 0; k < 4; ++k) {
    if (!std::isfinite(q[k].x) || !std::isfinite(q[k].y)) return false;
  }
  return true;
}

uint64_t bitsFrom(int first, int last) {
  // Bits first..last of one word, both in 0..63.
  const uint64_t upTo = last == 63 ? ~0ull : (1ull << (last + 1)) - 1;
  return upTo & ~((1ull << first) - 1);
}

}  // namespace

void QuadCoverage::reset(int width, int height) {
  _width = std::max(width, 0);
  _height = std::max(height, 0);
  _words = (_width + 63) / 64;
  _bands = (_height + 1) / 2;
  _bits.assign(static_cast<size_t>(_words) * static_cast<size_t>(_bands), 0);
}

bool QuadCoverage::rowCovered(int band, int first, int last) const {
  const uint64_t* row = _bits.data() + static_cast<size_t>(band) * _words;
  for (int w = first / 64; w <= last / 64; ++w) {
    const uint64_t want = bitsFrom(w == first / 64 ? first % 64 : 0, w == last / 64 ? last % 64 : 63);
    if ((row[w] & want) != want) return false;
  }
  return true;
}

void QuadCoverage::coverRow(int band, int first, int last) {
  uint64_t* row = _bits.data() + static_cast<size_t>(band) * _words;
  for (int w = first / 64; w <= last / 64; ++w) {
    row[w] |= bitsFrom(w == first / 64 ? first % 64 : 0, w == last / 64 ? last % 64 : 63);
  }
}

bool QuadCoverage::covers(const Vec2 q[4]) const {
  if (!finite(q)) return false;
  float top = q[0].y, bottom = q[0].y;
  for (int k = 1; k < 4; ++k) {
    top = std::max(top, q[k].y);
    bottom = std::min(bottom, q[k].y);
  }
  // Rows whose centres lie within the margin of the quad.
  int firstRow, lastRow;
  centresIn(bottom - kMargin, top + kMargin, _height, &firstRow, &lastRow);
  for (int band = firstRow / 2; band <= lastRow / 2 && firstRow <= lastRow; ++band) {
    // The band's extent: at its two ends and at any corner within it.
    const float y0 = band * 2 + 0.5f - kMargin, y1 = band * 2 + 1.5f + kMargin;
    bool hit = false;
    float lo = 0, hi = 0, l, h;
    for (float y : {y0, y1}) {
      if (spanAt(q, std::min(std::max(y, bottom), top), &l, &h)) {
        lo = hit ? std::min(lo, l) : l;
        hi = hit ? std::max(hi, h) : h;
        hit = true;
      }
    }
    for (int k = 0; k < 4; ++k) {
      if (q[k].y >= y0 && q[k].y <= y1) {
        lo = hit ? std::min(lo, q[k].x) : q[k].x;
        hi = hit ? std::max(hi, q[k].x) : q[k].x;
        hit = true;
      }
    }
    if (!hit) continue;
    int first, last;
    centresIn(lo - kMargin, hi + kMargin, _width, &first, &last);
    if (first <= last && !rowCovered(band, first, last)) return false;
  }
  return true;
}

void QuadCoverage::add(const Vec2 q[4]) {
  if (!finite(q)) return;
  float top = q[0].y, bottom = q[0].y;
  for (int k = 1; k < 4; ++k) {
    top = std::max(top, q[k].y);
    bottom = std::min(bottom, q[k].y);
  }
  // Bands whose both rows of centres lie inside, clear of the edges.
  const int firstBand =
      std::max(0, static_cast<int>(std::ceil(clampIndex((bottom + kMargin - 0.5f) / 2, _bands))));
  const int lastBand = std::min(
      _bands - 1, static_cast<int>(std::floor(clampIndex((top - kMargin - 1.5f) / 2, _bands))));
  for (int band = firstBand; band <= lastBand; ++band) {
    // Both rows of the band, when it has two.
    if (band * 2 + 1 >= _height) break;
    float l0, h0, l1, h1;
    if (!spanAt(q, band * 2 + 0.5f - kMargin, &l0, &h0) ||
        !spanAt(q, band * 2 + 1.5f + kMargin, &l1, &h1)) {
      continue;
    }
    int first, last;
    centresIn(std::max(l0, l1) + kMargin, std::min(h0, h1) - kMargin, _width, &first, &last);
    if (first <= last) coverRow(band, first, last);
  }
}

}  // namespace kite
