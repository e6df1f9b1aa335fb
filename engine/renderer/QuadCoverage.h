#pragma once

#include <cstdint>
#include <vector>

#include "foundation/Vec2.h"

namespace kite {

// Which pixels of a viewport opaque quads overwrite, so that quads drawn
// before them and lying wholly beneath can be left out. Quads are convex,
// in window pixels, corners in perimeter order. Pixels are judged by their
// centres, with a margin for the rasteriser's rounding; rows are kept in
// pairs. Outside the viewport nothing is drawn, so nothing there needs cover.
class QuadCoverage {
 public:
  void reset(int width, int height);
  // Whether every pixel the quad may touch is covered already.
  bool covers(const Vec2 quad[4]) const;
  // Marks the pixels the quad certainly covers.
  void add(const Vec2 quad[4]);

 private:
  bool rowCovered(int band, int first, int last) const;
  void coverRow(int band, int first, int last);

  std::vector<uint64_t> _bits;
  int _width = 0;
  int _height = 0;
  int _words = 0;
  int _bands = 0;
};

}  // namespace kite
