// Height maps and textures written for terrain tests, and terrains made from them.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "3d/Terrain.h"
#include "foundation/Image.h"
#include "nodes/RenderFixture.h"
#include "support/TempDir.h"

namespace kite::test {

class TerrainFixture : public FrameTest {
 protected:
  using PixelFn = std::function<std::array<uint8_t, 4>(int x, int y)>;

  // A PNG of w x h pixels, RGB unless rgba.
  std::string writeImage(const std::string& name, int w, int h, const PixelFn& pixel, bool rgba = false) {
    std::vector<unsigned char> data;
    data.reserve(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const auto p = pixel(x, y);
        data.insert(data.end(), p.begin(), p.end());
      }
    Image image;
    EXPECT_TRUE(image.initWithRawData(data.data(), ssize_t(data.size()), w, h, 8));
    const std::string path = _dir.path() + name;
    EXPECT_TRUE(image.saveToFile(path, !rgba));
    return path;
  }
  // A height map whose red byte at (x, y) is value(x, y).
  std::string writeMap(const std::string& name, int w, int h, const std::function<int(int, int)>& value) {
    return writeImage(name, w, h, [&](int x, int y) {
      const auto v = uint8_t(value(x, y));
      return std::array<uint8_t, 4>{v, uint8_t(255 - v), uint8_t(v / 2), 255};
    });
  }
  std::string writeSolid(const std::string& name, std::array<uint8_t, 4> colour, bool rgba = false) {
    return writeImage(name, 4, 4, [&](int, int) { return colour; }, rgba);
  }

  // Map height 255 makes a height of pixel value v equal to v - 127.5.
  static Terrain::TerrainData data(const std::string& map, float chunk, float scale = 1.0f,
                                   float mapHeight = 255.0f) {
    Terrain::TerrainData d;
    d._heightMapSrc = map;
    d._chunkSize = Size(chunk, chunk);
    d._mapHeight = mapHeight;
    d._mapScale = scale;
    d._skirtHeightRatio = 1.0f;
    return d;
  }
  static float heightOf(int value, float mapHeight = 255.0f) {
    return float(value / 255.0 * mapHeight - 0.5 * mapHeight);
  }

  TempDir _dir;
};

}  // namespace kite::test
