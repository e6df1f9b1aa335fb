/*
 * Builds byte images of small sfnt fonts for tests. FtfBytes appends big-endian integers; the
 * record helpers and FtfHeaderSpec encode compact-outline contents; FtfTestFont::build gathers
 * head, hhea, maxp, hmtx, cmap, loca and the glyph tables into a directory ordered by tag. The
 * glyph count is the longer of glyphs and glyf, and hhea, maxp, hmtx, loca and the default header
 * all use it.
 */
#include "FtfFontBuilder.h"

#include <algorithm>
#include <map>

namespace kite {
namespace test {

FtfBytes& FtfBytes::u8(uint32_t v) {
  bytes.push_back(static_cast<uint8_t>(v));
  return *this;
}
// u8 keeps only the low 8 bits, so u16(0x1234) writes 0x12 then 0x34, and any higher bits are
// dropped.
FtfBytes& FtfBytes::u16(uint32_t v) { return u8(v >> 8).u8(v); }
FtfBytes& FtfBytes::u32(uint32_t v) { return u16(v >> 16).u16(v); }
FtfBytes& FtfBytes::value(int size, int64_t v) {
  // Writes the low size bytes, most significant first. Shifting the unsigned value keeps two's
  // complement, so value(2, -5) writes 0xFF, 0xFB. A size of 0 writes nothing.
  for (int i = size - 1; i >= 0; --i) u8(static_cast<uint32_t>(static_cast<uint64_t>(v) >> (8 * i)));
  return *this;
}
FtfBytes& FtfBytes::append(const std::vector<uint8_t>& more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
  return *this;
}

std::vector<uint8_t> FtfHeaderSpec::bytes(uint32_t fontGlyphs) const {
  FtfBytes b;
  // A glyphCount of 0 falls back to the count the font passes in.
  b.u32(version).u32(glyphCount ? glyphCount : fontGlyphs).u16(gridSize).u8(shift).u8(valueSizes);
  b.u16(static_cast<uint16_t>(xOrigin)).u16(static_cast<uint16_t>(yOrigin)).u8(lo).u8(hi).append(modes);
  b.u32(static_cast<uint32_t>(overrides.size()));
  // firstOverride is written only when there are override bytes.
  if (!overrides.empty()) b.u32(firstOverride).append(overrides);
  return b.bytes;
}

std::vector<uint8_t> ftfPart(bool more, uint8_t anchors, const std::vector<std::pair<int, int>>& points,
                             const std::vector<uint8_t>& flags, const std::vector<uint8_t>& anchorIndexes, int cs) {
  FtfBytes b;
  // 0x80 marks a part record and 0x40 says more records follow. The 16-bit count covers only the
  // points after the anchors.
  b.u8(0x80 | (more ? 0x40 : 0)).u8(anchors).u16(static_cast<uint32_t>(points.size() - anchors));
  for (const auto& p : points) b.value(cs, p.first).value(cs, p.second);
  b.append(flags).append(anchorIndexes);
  return b.bytes;
}

std::vector<uint8_t> ftfReference(bool more, uint32_t glyph, int k, uint8_t mask, const std::vector<int64_t>& values,
                                  const std::vector<uint8_t>& mods, int ms, int cs) {
  FtfBytes b;
  // The first byte carries the more bit and k in its low three bits; 0x80 is never set here. The
  // glyph id takes k bytes, so k = 0 writes no id.
  b.u8((more ? 0x40 : 0) | (k & 7)).value(k, glyph).u8(mask);
  size_t next = 0;
  for (int slot = 0; slot < 7; ++slot)
    if (mask & (1 << slot)) b.value(slot == 4 || slot == 5 ? cs : ms, values.at(next++));
  return b.append(mods).bytes;
}

std::vector<uint8_t> glyfSquare(int x0, int y0, int x1, int y1) {
  FtfBytes b;
  // Writes one contour, the bounding box, end point 3 and no instructions.
  b.u16(1).u16(x0).u16(y0).u16(x1).u16(y1).u16(3).u16(0);
  // Plain on-curve flags with no short or repeat bits, so every coordinate is a 16-bit delta.
  for (int i = 0; i < 4; ++i) b.u8(0x01);
  const int xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
  int last = 0;
  // Deltas run from the previous point, starting at 0. For (0,0)-(512,512) the x deltas are 0,
  // 512, 0 and -512.
  for (int x : xs) b.u16(static_cast<uint16_t>(x - last)), last = x;
  last = 0;
  for (int y : ys) b.u16(static_cast<uint16_t>(y - last)), last = y;
  return b.bytes;
}

namespace {

uint32_t tag(const std::string& t) {
  return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 | uint8_t(t[3]);
}

std::vector<uint8_t> cmapTable(std::vector<std::pair<uint16_t, uint16_t>> map) {
  std::sort(map.begin(), map.end());
  // Each mapping is a one-code segment, and one more segment is the 0xFFFF terminator.
  const uint16_t segments = static_cast<uint16_t>(map.size() + 1);
  FtfBytes sub;
  const uint32_t length = 16 + 8u * segments;
  uint16_t range = 1, selector = 0;
  while (range * 2 <= segments) range *= 2, ++selector;
  sub.u16(4).u16(length).u16(0).u16(segments * 2).u16(range * 2).u16(selector).u16(segments * 2 - range * 2);
  for (const auto& m : map) sub.u16(m.first);
  sub.u16(0xFFFF).u16(0);
  for (const auto& m : map) sub.u16(m.first);
  sub.u16(0xFFFF);
  // A delta of glyph minus code, taken mod 65536, maps the single code. The terminator's delta of
  // 1 maps 0xFFFF to glyph 0.
  for (const auto& m : map) sub.u16(static_cast<uint16_t>(m.second - m.first));
  sub.u16(1);
  for (size_t i = 0; i < segments; ++i) sub.u16(0);
  FtfBytes table;
  table.u16(0).u16(1).u16(3).u16(1).u32(12).append(sub.bytes);
  return table.bytes;
}

}  // namespace

std::vector<uint8_t> FtfTestFont::build() const {
  const uint32_t count = static_cast<uint32_t>(std::max(glyphs.size(), glyf.size()));
  std::map<uint32_t, std::vector<uint8_t>> tables;

  FtfBytes head;
  head.u32(0x00010000).u32(0x00010000).u32(0).u32(0x5F0F3CF5).u16(0x000B).u16(unitsPerEm);
  head.u32(0).u32(0).u32(0).u32(0);
  head.u16(0).u16(static_cast<uint16_t>(descender)).u16(unitsPerEm).u16(static_cast<uint16_t>(ascender));
  head.u16(0).u16(8).u16(2).u16(static_cast<uint16_t>(indexToLocFormat)).u16(glyphDataFormat);
  tables[tag("head")] = head.bytes;

  FtfBytes hhea;
  hhea.u32(0x00010000).u16(static_cast<uint16_t>(ascender)).u16(static_cast<uint16_t>(descender)).u16(0);
  hhea.u16(advance).u16(0).u16(0).u16(advance).u16(1).u16(0).u16(0);
  for (int i = 0; i < 5; ++i) hhea.u16(0);
  hhea.u16(static_cast<uint16_t>(count));
  tables[tag("hhea")] = hhea.bytes;

  FtfBytes maxp;
  maxp.u32(0x00005000).u16(count);
  tables[tag("maxp")] = maxp.bytes;

  FtfBytes hmtx;
  // One full metric per glyph, which matches numberOfHMetrics = count in hhea.
  for (uint32_t i = 0; i < count; ++i) hmtx.u16(advance).u16(0);
  tables[tag("hmtx")] = hmtx.bytes;

  tables[tag("cmap")] = cmapTable(cmap);

  // 'loca' indexes 'glyf' when the font has one, else "FTFG".
  auto pack = [&](const std::vector<std::vector<uint8_t>>& records, FtfBytes* loca) {
    FtfBytes data;
    // Writes count + 1 offsets. Indexes past records.size() add no data, so those glyphs are
    // empty.
    for (uint32_t i = 0; i <= count; ++i) {
      const uint32_t offset = static_cast<uint32_t>(data.bytes.size());
      if (loca && indexToLocFormat) loca->u32(offset);
      else if (loca) loca->u16(offset / 2);
      if (i < records.size()) {
        data.append(records[i]);
        if (!indexToLocFormat && data.bytes.size() % 2) data.u8(0);  // short offsets are even
      }
    }
    return data.bytes;
  };
  FtfBytes loca;
  if (!glyf.empty()) tables[tag("glyf")] = pack(glyf, &loca);
  // When glyf is present, loca indexes glyf and FTFG is packed without an index.
  const std::vector<uint8_t> glyphData = pack(glyphs, glyf.empty() ? &loca : nullptr);
  if (!glyphs.empty() && writeGlyphTable) tables[tag("FTFG")] = glyphData;
  tables[tag("loca")] = loca.bytes;
  if (writeHeader) tables[tag("FTFH")] = rawHeader.empty() ? header.bytes(count) : rawHeader;
  for (const auto& extra : extraTables) tables[tag(extra.first)] = extra.second;

  FtfBytes file;
  const uint16_t n = static_cast<uint16_t>(tables.size());
  uint16_t range = 1, selector = 0;
  while (range * 2 <= n) range *= 2, ++selector;
  // With 8 tables: searchRange 128, selector 3, rangeShift 0.
  file.u32(0x00010000).u16(n).u16(range * 16).u16(selector).u16(n * 16 - range * 16);
  uint32_t offset = 12 + 16u * n;
  for (const auto& t : tables) {
    file.u32(t.first).u32(0).u32(offset).u32(static_cast<uint32_t>(t.second.size()));
    // Checksums stay 0. Offsets are rounded up to 4, matching the padding written in the next
    // loop.
    offset += (static_cast<uint32_t>(t.second.size()) + 3) & ~3u;
  }
  for (const auto& t : tables) {
    file.append(t.second);
    while (file.bytes.size() % 4) file.u8(0);
  }
  return file.bytes;
}

}  // namespace test
}  // namespace kite
