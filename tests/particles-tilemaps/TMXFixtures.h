// Builders of TMX text, tile data and tileset images for the map tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/Director.h"
#include "foundation/Mat4.h"
#include "nodes/RenderFixture.h"
#include "renderer/TextureCache.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"

namespace kite::test {

inline std::string base64Encode(const std::vector<unsigned char>& bytes) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
    for (int k = 3; k >= 0; --k) out += alphabet[(v >> (6 * k)) & 63];
  }
  if (i + 1 == bytes.size()) {
    const uint32_t v = uint32_t(bytes[i]) << 16;
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    const uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8);
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += alphabet[(v >> 6) & 63];
    out += "=";
  }
  return out;
}

// The tiles as little-endian 32-bit values.
inline std::vector<unsigned char> tileBytes(const std::vector<uint32_t>& tiles) {
  std::vector<unsigned char> bytes;
  for (uint32_t t : tiles) {
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<unsigned char>(t >> (8 * k)));
  }
  return bytes;
}

// A data element: "xml" (tile children), "csv" (four ids a line), "base64",
// "zlib" or "gzip".
inline std::string dataElement(const std::vector<uint32_t>& tiles, const std::string& form = "base64") {
  if (form == "xml") {
    std::string out = "<data>";
    for (uint32_t t : tiles) out += "<tile gid=\"" + std::to_string(t) + "\"/>";
    return out + "</data>";
  }
  if (form == "csv") {
    std::string out = "<data encoding=\"csv\">\n";
    for (size_t i = 0; i < tiles.size(); ++i)
      out += std::to_string(tiles[i]) + (i + 1 == tiles.size() ? "\n" : i % 4 == 3 ? ",\n" : ",");
    return out + "</data>";
  }
  std::vector<unsigned char> bytes = tileBytes(tiles);
  std::string compression;
  if (form == "zlib") {
    bytes = zlibCompress(bytes);
    compression = " compression=\"zlib\"";
  } else if (form == "gzip") {
    bytes = gzipCompress(bytes);
    compression = " compression=\"gzip\"";
  }
  return "<data encoding=\"base64\"" + compression + ">" + base64Encode(bytes) + "</data>";
}

inline std::string layerElement(const std::string& name, int w, int h, const std::vector<uint32_t>& tiles,
                                const std::string& extra = "", const std::string& form = "base64",
                                const std::string& inner = "") {
  return "<layer name=\"" + name + "\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\"" +
         extra + ">" + inner + dataElement(tiles, form) + "</layer>";
}

inline std::string mapText(const std::string& body, int w, int h, int tw, int th,
                           const std::string& orientation = "orthogonal") {
  return "<?xml version=\"1.0\"?><map version=\"1.0\" orientation=\"" + orientation + "\" width=\"" +
         std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" tilewidth=\"" + std::to_string(tw) +
         "\" tileheight=\"" + std::to_string(th) + "\">" + body + "</map>";
}

inline std::string tilesetElement(const std::string& name, int firstGid, int tw, int th, const std::string& image,
                                  const std::string& extra = "") {
  return "<tileset name=\"" + name + "\" firstgid=\"" + std::to_string(firstGid) + "\" tilewidth=\"" +
         std::to_string(tw) + "\" tileheight=\"" + std::to_string(th) + "\"" + extra + "><image source=\"" + image +
         "\"/></tileset>";
}

// A row of solid tiles tw x th, one colour (RGBA) per tile, as a PNG.
inline Bytes tilesetPng(int tw, int th, const std::vector<std::vector<unsigned char>>& colours) {
  const int width = tw * int(colours.size());
  Bytes rows;
  for (int y = 0; y < th; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto& c = colours[size_t(x / tw)];
      rows.insert(rows.end(), c.begin(), c.end());
    }
  }
  return encodePng(width, th, 6 /* RGBA */, 8, rows);
}

// A frame test whose folder holds "tiles.png": four tiles of 32 x 16, red,
// green, blue and white.
class TilesetFrameTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    if (IsSkipped()) return;
    writeFile(dir.path() + "tiles.png",
              tilesetPng(32, 16, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}}));
  }
  void TearDown() override {
    Director::getInstance()->getTextureCache()->removeAllTextures();
    FrameTest::TearDown();
  }
  // The colour tiles.png shows for a GID: 1 red, 2 green, 3 blue, 4 white;
  // anything else black.
  static Pixel tileColour(uint32_t gid) {
    static const Pixel colours[] = {kBlack, kRed, kGreen, kBlue, kWhite};
    return gid < 5 ? colours[gid] : kBlack;
  }
  // Samples of the frame, every 4 pixels, that differ from what an
  // orthogonal layer of w x h cells of 32 x 16 (GIDs row by row from the top)
  // shows, screenToNode taking a pixel's centre into the layer's space.
  // Samples within 1.5 pixels of a cell's edge are skipped.
  int mismatchedSamples(const Mat4& screenToNode, int w, int h, const std::vector<uint32_t>& gids,
                        std::string* first = nullptr) const {
    int wrong = 0;
    for (int y = 2; y < kSize; y += 4) {
      for (int x = 2; x < kSize; x += 4) {
        Vec3 node;
        screenToNode.transformVector(float(x) + 0.5f, float(y) + 0.5f, 0, 1, &node);
        const float cx = node.x / 32, cy = node.y / 16;
        const float ex = (cx - std::floor(cx)) * 32, ey = (cy - std::floor(cy)) * 16;
        if (ex < 1.5f || ex > 30.5f || ey < 1.5f || ey > 14.5f) continue;
        const int col = int(std::floor(cx)), row = h - 1 - int(std::floor(cy));
        const bool inside = col >= 0 && col < w && row >= 0 && row < h;
        const Pixel want = tileColour(inside ? gids[size_t(row * w + col)] : 0);
        if (pixelIs(x, y, want)) continue;
        if (wrong++ == 0 && first) *first = std::string(pixelIs(x, y, want).message());
      }
    }
    return wrong;
  }

  TempDir dir;
};

}  // namespace kite::test
