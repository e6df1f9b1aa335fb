#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "text/DistanceMap.h"

using namespace kite;

// An empty glyph has no edge: every cell is clamped to 0, and the map is 3
// pixels larger on every side.
TEST(DistanceMap, EmptyGlyphIsAllZero) {
  std::vector<unsigned char> glyph(10 * 12, 0);
  unsigned char* map = makeDistanceMap(glyph.data(), 10, 12);
  for (int i = 0; i < 16 * 18; ++i) ASSERT_EQ(map[i], 0) << i;
  free(map);
}

// A vertical edge through half-covered pixels lies at 128; each pixel of
// distance moves the value by 16 levels, inside up and outside down.
TEST(DistanceMap, StraightEdgeProfile) {
  const int w = 8, h = 8;
  std::vector<unsigned char> glyph(w * h, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < 4; ++x) glyph[y * w + x] = 255;
    glyph[y * w + 4] = 128;
  }
  unsigned char* map = makeDistanceMap(glyph.data(), w, h);
  const int mapWidth = w + 6;
  const int row = 4;  // away from the glyph's top and bottom
  const int expected[] = {160, 144, 128, 112, 96};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(map[row * mapWidth + 3 + 2 + i], expected[i]) << "column " << 2 + i;
  // The glyph sits at the top: the spare rows are all below it.
  EXPECT_GT(map[0 * mapWidth + 3], 128);
  EXPECT_LT(map[(h + 5) * mapWidth + 3], 128);
  free(map);
}

// The transform leaves cells with zero distance alone and points the others
// at their nearest edge cell.
TEST(DistanceMap, OffsetsPointAtTheEdge) {
  const int w = 7, h = 3;
  std::vector<double> img(w * h, 0.0), gx(w * h, 0.0), gy(w * h, 0.0), dist(w * h, 0.0);
  std::vector<short> dx(w * h, 0), dy(w * h, 0);
  for (int y = 0; y < h; ++y) img[y * w] = 1.0;
  computegradient(img.data(), w, h, gx.data(), gy.data());
  edtaa3(img.data(), gx.data(), gy.data(), w, h, dx.data(), dy.data(), dist.data());
  const int cell = 1 * w + 5;
  EXPECT_EQ(dist[1 * w], 0.0);
  EXPECT_NEAR(dist[cell], 4.5, 1e-9);  // 5 pixels to the full column, minus its half
  EXPECT_EQ(cell - dx[cell] - dy[cell] * w, 1 * w);
  EXPECT_EQ(edgedf(0.0, 1.0, 0.25), 0.25);
}
