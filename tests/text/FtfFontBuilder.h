// Writes small sfnt files with compact outline tables for the glyph module's tests.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kite {
namespace test {

// Big-endian byte writer.
struct FtfBytes {
  std::vector<uint8_t> bytes;
  FtfBytes& u8(uint32_t v);
  FtfBytes& u16(uint32_t v);
  FtfBytes& u32(uint32_t v);
  // A signed value of size bytes.
  FtfBytes& value(int size, int64_t v);
  FtfBytes& append(const std::vector<uint8_t>& more);
};

// The "FTFH" table.
struct FtfHeaderSpec {
  uint32_t version = 0x00010000;
  uint32_t glyphCount = 0;  // 0: the font's glyph count
  uint16_t gridSize = 1024;
  uint8_t shift = 10;
  uint8_t valueSizes = 0x22;  // ms, cs
  int16_t xOrigin = 0;
  int16_t yOrigin = 0;
  uint8_t lo = 8;
  uint8_t hi = 8;
  std::vector<uint8_t> modes = {0};
  uint32_t firstOverride = 0;
  std::vector<uint8_t> overrides;
  std::vector<uint8_t> bytes(uint32_t fontGlyphs) const;
};

// An outline part record: points anchors first, one flag each, the anchor
// index of each outline point when anchors > 0.
std::vector<uint8_t> ftfPart(bool more, uint8_t anchors, const std::vector<std::pair<int, int>>& points,
                             const std::vector<uint8_t>& flags, const std::vector<uint8_t>& anchorIndexes = {},
                             int cs = 2);
// A reference record: glyph id in k bytes, mask, the values of the set mask
// bits (slot order), then raw modification bytes.
std::vector<uint8_t> ftfReference(bool more, uint32_t glyph, int k, uint8_t mask,
                                  const std::vector<int64_t>& values = {}, const std::vector<uint8_t>& mods = {},
                                  int ms = 2, int cs = 2);

struct FtfTestFont {
  uint16_t unitsPerEm = 1024;
  int16_t ascender = 800;
  int16_t descender = -224;
  uint16_t glyphDataFormat = 0x4654;
  int16_t indexToLocFormat = 1;
  uint16_t advance = 600;                      // every glyph's advance
  std::vector<std::pair<uint16_t, uint16_t>> cmap;  // code -> glyph
  std::vector<std::vector<uint8_t>> glyphs;    // "FTFG" records of each glyph
  FtfHeaderSpec header;
  bool writeHeader = true;
  bool writeGlyphTable = true;
  std::vector<uint8_t> rawHeader;              // written instead of header when not empty
  std::vector<std::vector<uint8_t>> glyf;      // plain 'glyf' glyphs, written when not empty
  std::vector<std::pair<std::string, std::vector<uint8_t>>> extraTables;

  std::vector<uint8_t> build() const;
};

// A plain 'glyf' square glyph from (x0, y0) to (x1, y1), font units.
std::vector<uint8_t> glyfSquare(int x0, int y0, int x1, int y1);

}  // namespace test
}  // namespace kite
