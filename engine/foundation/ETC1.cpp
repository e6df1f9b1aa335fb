/*
 * Decodes ETC1 texture blocks to RGB and reads PKM headers. etc1_decode_block builds two base
 * colours, either two 4-bit colours or a 5-bit colour plus a 3-bit signed delta, and picks a
 * modifier row for each half; decodeSubblock then writes each half's eight pixels.
 * etc1_decode_image walks the blocks row by row over sides rounded up to 4, keeps only the pixels
 * inside the image and packs them as RGB or RGB565.
 */
#include "foundation/ETC1.h"

#include <cstring>

#include "foundation/Log.h"

namespace kite {

namespace {

const int kModifiers[8][4] = {
    {2, 8, -2, -8},       {5, 17, -5, -17},     {9, 29, -9, -29},     {13, 42, -13, -42},
    {18, 60, -18, -60},   {24, 80, -24, -80},   {33, 106, -33, -106}, {47, 183, -47, -183},
};

uint8_t clamp255(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }
// Example: widen4 turns 10 into 170 and widen5 turns 16 into 132; the top value becomes 255 in
// both.
int widen4(int v) { return (v << 4) | v; }
int widen5(int v) { return (v << 3) | (v >> 2); }
// Base plus a signed 3-bit delta, kept to 5 bits.
int applyDelta(int base, int delta3) { return (base + ((delta3 ^ 4) - 4)) & 0x1F; }

uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// Writes the pixels of one sub-block; `first` picks the left/top half.
void decodeSubblock(uint8_t* out, int r, int g, int b, const int* table, uint32_t low,
                    bool flipped, bool second) {
  // Unflipped, the halves are 2 columns by 4 rows, left then right; flipped, they are 4 columns by
  // 2 rows, top then bottom.
  const int baseX = (!flipped && second) ? 2 : 0;
  const int baseY = (flipped && second) ? 2 : 0;
  for (int i = 0; i < 8; ++i) {
    int x, y;
    if (flipped) {
      x = baseX + (i >> 1);
      y = baseY + (i & 1);
    } else {
      x = baseX + (i >> 2);
      y = baseY + (i & 3);
    }
    const int k = y + x * 4;
    // Pixel bits run down the columns: k = y + 4x, with the high index bit at k + 16 and the low
    // one at k; for x = 1, y = 2 these are bits 22 and 6. Indices 0 and 1 add the row's two
    // positive modifiers, 2 and 3 its negative ones.
    const int index = ((low >> (k + 15)) & 2) | ((low >> k) & 1);
    const int delta = table[index];
    uint8_t* q = out + 3 * (x + 4 * y);
    q[0] = clamp255(r + delta);
    q[1] = clamp255(g + delta);
    q[2] = clamp255(b + delta);
  }
}

}  // namespace

void etc1_decode_block(const uint8_t* in, uint8_t* out) {
  const uint32_t high = (uint32_t(in[0]) << 24) | (uint32_t(in[1]) << 16) | (uint32_t(in[2]) << 8) | in[3];
  const uint32_t low = (uint32_t(in[4]) << 24) | (uint32_t(in[5]) << 16) | (uint32_t(in[6]) << 8) | in[7];
  int r1, r2, g1, g2, b1, b2;
  // Bit 1 selects differential mode, bit 0 the flip, and bits 5..7 and 2..4 the modifier rows of
  // the two halves.
  if (high & 2) {
    const int rb = (high >> 27) & 0x1F, gb = (high >> 19) & 0x1F, bb = (high >> 11) & 0x1F;
    r1 = widen5(rb);
    g1 = widen5(gb);
    b1 = widen5(bb);
    // The 3-bit delta reads as -4..3 (7 gives -1, 3 gives 3) and the sum wraps to 5 bits, so base
    // 0 with delta -1 becomes 31.
    r2 = widen5(applyDelta(rb, (high >> 24) & 7));
    g2 = widen5(applyDelta(gb, (high >> 16) & 7));
    b2 = widen5(applyDelta(bb, (high >> 8) & 7));
  } else {
    r1 = widen4((high >> 28) & 0xF);
    r2 = widen4((high >> 24) & 0xF);
    g1 = widen4((high >> 20) & 0xF);
    g2 = widen4((high >> 16) & 0xF);
    b1 = widen4((high >> 12) & 0xF);
    b2 = widen4((high >> 8) & 0xF);
  }
  const int* table1 = kModifiers[(high >> 5) & 7];
  const int* table2 = kModifiers[(high >> 2) & 7];
  const bool flipped = (high & 1) != 0;
  decodeSubblock(out, r1, g1, b1, table1, low, flipped, false);
  decodeSubblock(out, r2, g2, b2, table2, low, flipped, true);
}

size_t etc1_get_encoded_data_size(uint32_t width, uint32_t height) {
  // Each block stores 16 pixels in 8 bytes, half a byte per pixel: a 5 x 5 image rounds up to 8 x
  // 8 and needs 32 bytes.
  return (((size_t(width) + 3) & ~size_t(3)) * ((size_t(height) + 3) & ~size_t(3))) >> 1;
}

int etc1_decode_image(const uint8_t* in, size_t inLength, uint8_t* out, uint32_t width,
                      uint32_t height, uint32_t pixelSize, uint32_t stride) {
  if (pixelSize != 2 && pixelSize != 3) return -1;
  if (!in || !out) return -1;
  if (inLength < etc1_get_encoded_data_size(width, height)) {
    log("etc1_decode_image: %zu bytes given, %zu needed for %u x %u", inLength,
        etc1_get_encoded_data_size(width, height), width, height);
    return -1;
  }
  uint8_t block[48];
  const uint32_t encodedWidth = (width + 3) & ~3u;
  const uint32_t encodedHeight = (height + 3) & ~3u;
  for (uint32_t y = 0; y < encodedHeight; y += 4) {
    // Example: height 6 at y = 4 copies 2 rows of the last block row; y stays below height, so the
    // unsigned subtraction cannot wrap.
    const uint32_t yEnd = std::min<uint32_t>(4, height - y);
    for (uint32_t x = 0; x < encodedWidth; x += 4, in += ETC1_ENCODED_BLOCK_SIZE) {
      const uint32_t xEnd = std::min<uint32_t>(4, width - x);
      etc1_decode_block(in, block);
      for (uint32_t cy = 0; cy < yEnd; ++cy) {
        const uint8_t* q = block + cy * 12;
        // stride is the byte distance between output rows.
        uint8_t* p = out + size_t(y + cy) * stride + size_t(x) * pixelSize;
        if (pixelSize == 3) {
          std::memcpy(p, q, xEnd * 3);
        } else {
          for (uint32_t cx = 0; cx < xEnd; ++cx, q += 3) {
            // RGB565 keeps the top 5, 6 and 5 bits of red, green and blue, written low byte first.
            const uint32_t v = ((q[0] >> 3) << 11) | ((q[1] >> 2) << 5) | (q[2] >> 3);
            *p++ = uint8_t(v);
            *p++ = uint8_t(v >> 8);
          }
        }
      }
    }
  }
  return 0;
}

int etc1_pkm_is_valid(const uint8_t* header) {
  if (std::memcmp(header, "PKM 10", 6) != 0) return 0;
  const uint32_t format = be16(header + 6);
  const uint32_t encodedWidth = be16(header + 8), encodedHeight = be16(header + 10);
  const uint32_t width = be16(header + 12), height = be16(header + 14);
  // Bytes 6..7 hold the format, 8..11 the block-aligned size and 12..15 the image size, all
  // big-endian; the aligned size must exceed the image size by less than 4.
  return format == 0 && encodedWidth >= width && encodedWidth - width < 4 &&
         encodedHeight >= height && encodedHeight - height < 4;
}

uint32_t etc1_pkm_get_width(const uint8_t* header) { return be16(header + 12); }
uint32_t etc1_pkm_get_height(const uint8_t* header) { return be16(header + 14); }

}  // namespace kite
