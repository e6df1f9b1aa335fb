/*
 * Decodes S3TC and ATITC compressed textures into RGBA bytes. Each public decoder maps its flag to
 * an alpha layout and a palette function. decodeBlocks then checks the input length and walks the
 * 4x4 blocks row by row: it expands the alpha half of a 16-byte block, builds the four-colour
 * palette from the colour half, and writeBlock scatters the sixteen 2-bit indices into the output.
 * Pixels in a last partial row or column of blocks are never written.
 */
#include "foundation/BlockDecoders.h"

#include <cstring>

#include "foundation/ByteOrder.h"
#include "foundation/Log.h"

namespace kite {

namespace {

using Pixel = uint8_t[4];  // R, G, B, A

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint64_t le48(const uint8_t* p) {
  uint64_t v = 0;
  // Byte 5 ends up highest, so the six bytes read as a little-endian 48-bit value.
  for (int i = 5; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

void setPixel(Pixel& p, int r, int g, int b, int a) {
  p[0] = uint8_t(r);
  p[1] = uint8_t(g);
  p[2] = uint8_t(b);
  p[3] = uint8_t(a);
}

// Entry = (2a + b) * 21 >> 6 per colour channel: 21/64 stands in for 1/3.
void third(Pixel& out, const Pixel& a, const Pixel& b, int alpha) {
  // Example: a = 255, b = 0 gives 510 * 21 >> 6 = 167, near two thirds of 255 (170).
  setPixel(out, ((2 * a[0] + b[0]) * 21) >> 6, ((2 * a[1] + b[1]) * 21) >> 6,
           ((2 * a[2] + b[2]) * 21) >> 6, alpha);
}

// Alpha of the 16 pixels of a block from its 8-byte alpha part.
void explicitAlpha(const uint8_t* part, uint8_t alpha[16]) {
  uint64_t bits = uint64_t(le32(part)) | (uint64_t(le32(part + 4)) << 32);
  // Each pixel takes 4 bits, lowest first; multiplying by 17 maps 0..15 onto 0..255, so 15 becomes
  // 255.
  for (int i = 0; i < 16; ++i, bits >>= 4) alpha[i] = uint8_t((bits & 0xF) * 17);
}

void interpolatedAlpha(const uint8_t* part, uint8_t alpha[16]) {
  const int a0 = part[0], a1 = part[1];
  int table[8] = {a0, a1, 0, 0, 0, 0, 0, 0};
  // With a0 >= a1 the six entries between the endpoints are interpolated; otherwise four are, and
  // entries 6 and 7 are fixed at 0 and 255. Example: a0 = 200, a1 = 60 gives table[2] = (6 * 200 +
  // 60) / 7 = 180.
  if (a0 >= a1) {
    for (int i = 1; i <= 6; ++i) table[i + 1] = ((7 - i) * a0 + i * a1) / 7;
  } else {
    for (int i = 1; i <= 4; ++i) table[i + 1] = ((5 - i) * a0 + i * a1) / 5;
    table[6] = 0;
    table[7] = 255;
  }
  uint64_t bits = le48(part + 2);
  for (int i = 0; i < 16; ++i, bits >>= 3) alpha[i] = uint8_t(table[bits & 7]);
}

void writeBlock(uint8_t* output, int width, int bx, int by, const Pixel palette[4],
                uint32_t indices, const uint8_t* alpha) {
  // Pixel i sits at column i & 3 and row i >> 2 of the block and takes two index bits, lowest
  // first. The block alpha is added to the palette alpha, which is 0 in every layout that passes
  // alpha, so the result is the block alpha itself.
  for (int i = 0; i < 16; ++i, indices >>= 2) {
    const int x = bx * 4 + (i & 3), y = by * 4 + (i >> 2);
    uint8_t* dst = output + (static_cast<size_t>(y) * width + x) * 4;
    std::memcpy(dst, palette[indices & 3], 4);
    if (alpha) dst[3] = uint8_t(dst[3] + alpha[i]);
  }
}

void s3tcPalette(const uint8_t* part, bool dxt1, Pixel palette[4]) {
  const uint16_t c0 = le16(part), c1 = le16(part + 2);
  const int baseAlpha = dxt1 ? 255 : 0;
  for (int i = 0; i < 2; ++i) {
    const uint16_t c = i == 0 ? c0 : c1;
    const int g6 = (c >> 5) & 0x3F;
    // Red and blue shift up 3 bits (31 becomes 248) while green repeats its top bits (63 becomes
    // 255).
    setPixel(palette[i], ((c >> 11) & 0x1F) << 3, (g6 << 2) | (g6 >> 4), (c & 0x1F) << 3,
             baseAlpha);
  }
  // DXT3 and DXT5 always use the four-colour palette; DXT1 switches to three colours plus
  // transparent black when c0 <= c1.
  if (c0 > c1 || !dxt1) {
    third(palette[2], palette[0], palette[1], baseAlpha);
    third(palette[3], palette[1], palette[0], baseAlpha);
  } else {
    setPixel(palette[2], (palette[0][0] + palette[1][0]) >> 1, (palette[0][1] + palette[1][1]) >> 1,
             (palette[0][2] + palette[1][2]) >> 1, baseAlpha);
    setPixel(palette[3], 0, 0, 0, 0);
  }
}

// Rounds toward negative infinity: -5 gives -2, where plain division gives -1.
int floorDiv4(int v) { return v >= 0 ? v / 4 : -((-v + 3) / 4); }

void atitcPalette(const uint8_t* part, int baseAlpha, Pixel palette[4]) {
  const uint16_t c0 = le16(part), c1 = le16(part + 2);
  Pixel e0, e1;
  setPixel(e0, (c0 & 0x1F) << 3, (((c0 >> 4) & 0x3F) << 2) | ((c0 >> 8) & 3),
           ((c0 >> 10) & 0x1F) << 3, baseAlpha);
  setPixel(e1, (c1 & 0x1F) << 3, (((c1 >> 5) & 0x3F) << 2) | ((c1 >> 9) & 3),
           ((c1 >> 11) & 0x1F) << 3, baseAlpha);
  // With bit 15 of c0 clear, the palette is the two endpoints with two thirds-points between them.
  // With it set, the palette is transparent black, a colour derived from both endpoints with each
  // channel wrapped to 8 bits, and then the two endpoints.
  if ((c0 & 0x8000) == 0) {
    std::memcpy(palette[0], e0, 4);
    third(palette[1], e0, e1, baseAlpha);
    third(palette[2], e1, e0, baseAlpha);
    std::memcpy(palette[3], e1, 4);
  } else {
    setPixel(palette[0], 0, 0, 0, 0);
    const int red = e0[0] - e1[0] / 4;
    const int borrow = red < 0 ? 1 : 0;
    setPixel(palette[1], red & 0xFF, floorDiv4(4 * e0[1] - e1[1]) & 0xFF,
             (e0[2] - e1[2] / 4 - borrow) & 0xFF, baseAlpha);
    std::memcpy(palette[2], e0, 4);
    std::memcpy(palette[3], e1, 4);
  }
}

enum class AlphaKind { None, Explicit, Interpolated };

template <typename PaletteFn>
bool decodeBlocks(const char* what, const uint8_t* encoded, size_t encodedLength, uint8_t* output,
                  int width, int height, AlphaKind alphaKind, PaletteFn palette) {
  // Blocks with alpha take 16 bytes, alpha half first and colour half second.
  const int blockBytes = alphaKind == AlphaKind::None ? 8 : 16;
  if (!encoded || !output || width < 0 || height < 0) return false;
  // Example: a 10 x 6 DXT1 image needs 2 * 1 * 8 = 16 bytes, and its rightmost two columns and
  // bottom two rows stay unwritten.
  const size_t needed = wholeBlockBytes(width, height, blockBytes);
  if (encodedLength < needed) {
    log("%s: %zu bytes given, %zu needed for %d x %d", what, encodedLength, needed, width, height);
    return false;
  }
  // Fewer than four rows hold no whole block, so wholeBlockBytes was 0 and this returns success
  // with nothing written.
  if (height < 4) return true;
  const uint8_t* block = encoded;
  for (int by = 0; by < height / 4; ++by) {
    for (int bx = 0; bx < width / 4; ++bx, block += blockBytes) {
      uint8_t alpha[16];
      const uint8_t* colour = block;
      if (alphaKind == AlphaKind::Explicit) explicitAlpha(block, alpha);
      if (alphaKind == AlphaKind::Interpolated) interpolatedAlpha(block, alpha);
      if (alphaKind != AlphaKind::None) colour = block + 8;
      Pixel pal[4];
      palette(colour, pal);
      writeBlock(output, width, bx, by, pal, le32(colour + 4),
                 alphaKind == AlphaKind::None ? nullptr : alpha);
    }
  }
  return true;
}

}  // namespace

size_t wholeBlockBytes(int width, int height, int blockBytes) {
  if (width < 4 || height < 4) return 0;
  return static_cast<size_t>(width / 4) * static_cast<size_t>(height / 4) * blockBytes;
}

bool s3tc_decode(const uint8_t* encoded, size_t encodedLength, uint8_t* output, int width,
                 int height, S3TCDecodeFlag flag) {
  AlphaKind kind;
  switch (flag) {
    case S3TCDecodeFlag::DXT1: kind = AlphaKind::None; break;
    case S3TCDecodeFlag::DXT3: kind = AlphaKind::Explicit; break;
    case S3TCDecodeFlag::DXT5: kind = AlphaKind::Interpolated; break;
    default: return true;  // unknown flags decode nothing
  }
  const bool dxt1 = flag == S3TCDecodeFlag::DXT1;
  return decodeBlocks("s3tc_decode", encoded, encodedLength, output, width, height, kind,
                      [dxt1](const uint8_t* part, Pixel* pal) { s3tcPalette(part, dxt1, pal); });
}

bool atitc_decode(const uint8_t* encoded, size_t encodedLength, uint8_t* output, int width,
                  int height, ATITCDecodeFlag flag) {
  AlphaKind kind;
  switch (flag) {
    case ATITCDecodeFlag::ATC_RGB: kind = AlphaKind::None; break;
    case ATITCDecodeFlag::ATC_EXPLICIT_ALPHA: kind = AlphaKind::Explicit; break;
    case ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA: kind = AlphaKind::Interpolated; break;
    default: return true;
  }
  // ATC_RGB is opaque; the alpha layouts start from 0 so that the alpha writeBlock adds is the
  // block's own.
  const int baseAlpha = kind == AlphaKind::None ? 255 : 0;
  return decodeBlocks(
      "atitc_decode", encoded, encodedLength, output, width, height, kind,
      [baseAlpha](const uint8_t* part, Pixel* pal) { atitcPalette(part, baseAlpha, pal); });
}

}  // namespace kite
