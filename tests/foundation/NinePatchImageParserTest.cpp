#include <gtest/gtest.h>

#include <vector>

#include "foundation/Image.h"
#include "foundation/NinePatchImageParser.h"
#include "foundation/RenderEnvironment.h"
#include "support/LogCapture.h"

using namespace kite;

namespace {
// A w x h RGBA image whose alpha is 255 where mark(x, y) holds.
template <typename F>
void makeImage(Image& image, int w, int h, F mark) {
  std::vector<unsigned char> px(size_t(w) * h * 4, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[(y * w + x) * 4 + 3] = mark(x, y) ? 255 : 0;
  ASSERT_TRUE(image.initWithRawData(px.data(), ssize_t(px.size()), w, h, 8));
}
void expectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_FLOAT_EQ(r.origin.x, x);
  EXPECT_FLOAT_EQ(r.origin.y, y);
  EXPECT_FLOAT_EQ(r.size.width, w);
  EXPECT_FLOAT_EQ(r.size.height, h);
}
}  // namespace

// Only an exact ".9.png" suffix after at least one character counts.
TEST(NinePatch, Names) {
  EXPECT_TRUE(NinePatchImageParser::isNinePatchImage("a.9.png"));
  EXPECT_FALSE(NinePatchImageParser::isNinePatchImage(".9.png"));
  EXPECT_FALSE(NinePatchImageParser::isNinePatchImage("A.9.PNG"));
}

// Markers on the top row and left column give the insets, divided by the scale.
TEST(NinePatch, WholeImageAndScale) {
  Image image;
  makeImage(image, 10, 10, [](int x, int y) {
    return (y == 0 && x >= 3 && x <= 6) || (x == 0 && y >= 2 && y <= 7);
  });
  NinePatchImageParser parser(&image, Rect(0, 0, 10, 10), false);
  expectRect(parser.parseCapInset(), 3, 2, 4, 6);
  setContentScaleFactor(2.0f);
  expectRect(parser.parseCapInset(), 1.5f, 1, 2, 3);
  setContentScaleFactor(1.0f);

  Image blank;
  makeImage(blank, 4, 4, [](int, int) { return false; });
  parser.setSpriteFrameInfo(&blank, Rect(0, 0, 4, 4), false);
  expectRect(parser.parseCapInset(), 0, 0, 0, 0);
}

// A rotated frame reads its markers from the stored region's top row and
// right-most column.
TEST(NinePatch, RotatedFrame) {
  // Sprite 6 wide, 4 high, stored at (2, 1) as 4 wide x 6 high.
  Image image;
  makeImage(image, 8, 8, [](int x, int y) {
    const int sx = x - 2, sy = y - 1;
    if (sx < 0 || sy < 0 || sx >= 4 || sy >= 6) return false;
    return (sy == 0 && sx == 1) || (sx == 3 && sy >= 2 && sy <= 3);
  });
  NinePatchImageParser parser(&image, Rect(2, 1, 6, 4), true);
  EXPECT_EQ(parser.parseHorizontalMargin(), Vec2(1, 2));
  EXPECT_EQ(parser.parseVerticalMargin(), Vec2(2, 4));
  expectRect(parser.parseCapInset(), 2, 2, 2, 1);
}

// Refused without reading outside the image: other pixel formats, frames
// leaving the image, and markers that run to the frame's edge.
TEST(NinePatch, Refusals) {
  test::LogCapture logs;
  Image edge;
  makeImage(edge, 6, 6, [](int x, int y) { return (y == 0 && x >= 2) || (x == 0 && y == 2); });
  NinePatchImageParser parser(&edge, Rect(0, 0, 6, 6), false);
  expectRect(parser.parseCapInset(), 0, 0, 0, 0);
  EXPECT_TRUE(logs.contains("edge"));

  for (Rect frame : {Rect(1, 0, 6, 6), Rect(0, 0, 6, 7), Rect(-1, 0, 2, 2), Rect(0, 0, 0, 3),
                     Rect(5, 5, 6, 6)}) {
    NinePatchImageParser outside(&edge, frame, false);
    expectRect(outside.parseCapInset(), 0, 0, 0, 0);
    EXPECT_EQ(outside.parseHorizontalMargin(), Vec2(0, 0));
  }
  NinePatchImageParser rotatedOutside(&edge, Rect(0, 0, 2, 7), true);
  expectRect(rotatedOutside.parseCapInset(), 0, 0, 0, 0);

  // An 8-bit grey TGA, 4 x 4.
  std::vector<unsigned char> tga(18, 0);
  tga[2] = 3;
  tga[12] = 4;
  tga[14] = 4;
  tga[16] = 8;
  tga.resize(18 + 16, 255);
  Image grey;
  ASSERT_TRUE(grey.initWithImageData(tga.data(), ssize_t(tga.size())));
  NinePatchImageParser notRgba(&grey, Rect(0, 0, 4, 4), false);
  expectRect(notRgba.parseCapInset(), 0, 0, 0, 0);
  EXPECT_TRUE(logs.contains("not RGBA8888"));
  NinePatchImageParser none(nullptr, Rect(0, 0, 4, 4), false);
  expectRect(none.parseCapInset(), 0, 0, 0, 0);
  EXPECT_TRUE(logs.contains("outside"));
}
