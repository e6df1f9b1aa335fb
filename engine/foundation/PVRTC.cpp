/*
 * Decodes PVRTC version 1 data into RGBA8888 pixels. Each 8-byte block holds a little-endian
 * modulation word, then a colour word, and blocks are stored in twiddled order. For every pixel
 * the decoder finds the 2 x 2 blocks whose centres surround it. It unpacks their two colours and
 * their modulation values into shared tables, reusing them while that neighbourhood stays the
 * same. It then interpolates colours A and B bilinearly and blends them by the pixel's modulation
 * weight out of 8.
 */
#include "foundation/PVRTC.h"

#include <algorithm>
#include <cstring>

#include "foundation/ByteOrder.h"
#include "foundation/Log.h"

namespace kite {

namespace {

constexpr int kBlockY = 4;
constexpr int kBlockX4bpp = 4;
constexpr int kBlockX2bpp = 8;
constexpr int kPunchThroughIndex = 2;

struct Block {
  uint32_t modulation;
  uint32_t colour;
};

// Interleaves the bits of the block position (Morton order); for rectangular
// images the extra bits of the longer side are prepended.
uint32_t twiddleUV(uint32_t ySize, uint32_t xSize, uint32_t yPos, uint32_t xPos) {
  // Square case, 4 x 4 blocks, yPos 1, xPos 2: bit 0 of y sets 1 and bit 1 of x sets 8, giving 9.
  // With 2 x 8 blocks, xPos 5 and yPos 1, one loop pass gives 3, and the leftover 5 >> 1 = 2 is
  // shifted by 2 for 11.
  uint32_t minDimension, maxValue;
  if (ySize < xSize) {
    minDimension = ySize;
    maxValue = xPos;
  } else {
    minDimension = xSize;
    maxValue = yPos;
  }
  uint32_t src = 1, dst = 1, twiddled = 0;
  int shift = 0;
  while (src < minDimension) {
    if (yPos & src) twiddled |= dst;
    if (xPos & src) twiddled |= dst << 1;
    src <<= 1;
    dst <<= 2;
    ++shift;
  }
  maxValue >>= shift;
  return twiddled | (maxValue << (2 * shift));
}

// Colours A and B of a block as 5-5-5-4 bit values.
void unpackColours(const Block& block, int colours[2][4]) {
  // Bit 0 of the colour word is masked off colour A because unpackModulations reads it as the mode
  // bit.
  const uint32_t raw[2] = {block.colour & 0xFFFE, block.colour >> 16};
  for (int i = 0; i < 2; ++i) {
    int* c = colours[i];
    // Bit 15 of each half picks the layout: set gives three 5-bit channels and full alpha; clear
    // gives 4-bit channels widened to 5 bits by repeating their top bit, and a 3-bit alpha placed
    // in a 4-bit field.
    if (raw[i] & 0x8000) {
      c[0] = (raw[i] >> 10) & 0x1F;
      c[1] = (raw[i] >> 5) & 0x1F;
      c[2] = raw[i] & 0x1F;
      // Colour A's blue lost its lowest stored bit to the mode bit, so its low bits are refilled
      // from its top bits.
      if (i == 0) c[2] |= c[2] >> 4;
      c[3] = 0xF;
    } else {
      c[0] = (raw[i] >> 7) & 0x1E;
      c[1] = (raw[i] >> 3) & 0x1E;
      c[0] |= c[0] >> 4;
      c[1] |= c[1] >> 4;
      c[2] = (raw[i] & 0xF) << 1;
      c[2] |= c[2] >> (i == 0 ? 3 : 4);
      c[3] = (raw[i] >> 11) & 0xE;
    }
  }
}

// Spreads a block's modulation values into the 2x2-block neighbourhood
// tables at (startX, startY).
void unpackModulations(const Block& block, bool do2bit, int values[8][16], int modes[8][16],
                       int startX, int startY) {
  // The 2-bit neighbourhood tables are 8 rows by 16 columns, so block (j, i) of the neighbourhood
  // fills columns j * blockX and rows i * 4 onward.
  int mode = block.colour & 1;
  uint32_t bits = block.modulation;
  if (do2bit) {
    if (mode) {
      if (bits & 1) {
        // The centre texel's low bit tells vertical-only from horizontal-only.
        mode = (bits & (1u << 20)) ? 3 : 2;
        if (bits & (1u << 21))
          bits |= (1u << 20);
        else
          bits &= ~(1u << 20);
      }
      // Bit 0 was spent as the flag above, so the first stored value takes its low bit from bit 1.
      if (bits & 2)
        bits |= 1;
      else
        bits &= ~1u;
      for (int y = 0; y < kBlockY; ++y)
        for (int x = 0; x < kBlockX2bpp; ++x) {
          modes[y + startY][x + startX] = mode;
          // In this mode only checkerboard positions, where x + y is even, get a stored value.
          // modulationValue fills the others from their neighbours.
          if (((x ^ y) & 1) == 0) {
            values[y + startY][x + startX] = bits & 3;
            bits >>= 2;
          }
        }
    } else {
      for (int y = 0; y < kBlockY; ++y)
        for (int x = 0; x < kBlockX2bpp; ++x) {
          modes[y + startY][x + startX] = 0;
          // Mode 0 stores one bit per texel, which maps to the extreme values 0 or 3.
          values[y + startY][x + startX] = (bits & 1) ? 3 : 0;
          bits >>= 1;
        }
    }
  } else {
    for (int y = 0; y < kBlockY; ++y)
      for (int x = 0; x < kBlockX4bpp; ++x) {
        modes[y + startY][x + startX] = mode;
        values[y + startY][x + startX] = bits & 3;
        bits >>= 2;
      }
  }
}

// Maps a pixel coordinate to its column in the neighbourhood table. The neighbourhood begins half
// a block to the left, so for 4 bpp, x = 5 maps to 5, column 1 of the right block, and x = 2 maps
// to 2 in the left block.
int localX(int x, bool do2bit) {
  return do2bit ? ((x & 0x7) | ((~x & 0x4) << 1)) : ((x & 0x3) | ((~x & 0x2) << 1));
}
// The result is always 2..5. Columns are 2..5 for 4 bpp and 4..11 for 2 bpp, so neighbour reads at
// plus or minus one stay inside the 8 x 16 tables.
int localY(int y) { return (y & 0x3) | ((~y & 0x2) << 1); }

// Bilinear upscale of one colour across the four neighbouring blocks, to 8 bits.
void interpolateColours(const int p[4], const int q[4], const int r[4], const int s[4],
                        bool do2bit, int x, int y, int result[4]) {
  const int v = localY(y) - kBlockY / 2;
  const int uScale = do2bit ? kBlockX2bpp : kBlockX4bpp;
  const int u = localX(x, do2bit) - uScale / 2;
  for (int k = 0; k < 4; ++k) {
    // The weights sum to uScale * 4. The shifts below bring 5-bit colour and 4-bit alpha to 8
    // bits, then copy their top bits into the low bits. For 4 bpp with all corners 31: 31 * 16 =
    // 496, then 496 >> 1 = 248, then 248 + 7 = 255.
    const int top = p[k] * (uScale - u) + q[k] * u;
    const int bottom = r[k] * (uScale - u) + s[k] * u;
    result[k] = top * (4 - v) + bottom * v;
  }
  if (do2bit) {
    for (int k = 0; k < 3; ++k) result[k] >>= 2;
    result[3] >>= 1;
  } else {
    for (int k = 0; k < 3; ++k) result[k] >>= 1;
  }
  for (int k = 0; k < 3; ++k) result[k] += result[k] >> 5;
  result[3] += result[3] >> 4;
}

// Gives the weight of colour B, out of 8, for the pixel. In 4 bpp mode 1, index kPunchThroughIndex
// also marks the pixel transparent.
void modulationValue(int x, int y, bool do2bit, const int values[8][16], const int modes[8][16],
                     int* mod, bool* punchThrough) {
  static const int kRepVals0[4] = {0, 3, 5, 8};
  static const int kRepVals1[4] = {0, 4, 4, 8};
  y = localY(y);
  x = localX(x, do2bit);
  *punchThrough = false;
  if (modes[y][x] == 0) {
    *mod = kRepVals0[values[y][x]];
  } else if (do2bit) {
    // Unstored 2-bit positions take the rounded mean of four neighbours in mode 1, of the left and
    // right ones in mode 2, and of the ones above and below otherwise.
    if (((x ^ y) & 1) == 0) {
      *mod = kRepVals0[values[y][x]];
    } else if (modes[y][x] == 1) {
      *mod = (kRepVals0[values[y - 1][x]] + kRepVals0[values[y + 1][x]] +
              kRepVals0[values[y][x - 1]] + kRepVals0[values[y][x + 1]] + 2) / 4;
    } else if (modes[y][x] == 2) {
      *mod = (kRepVals0[values[y][x - 1]] + kRepVals0[values[y][x + 1]] + 1) / 2;
    } else {
      *mod = (kRepVals0[values[y - 1][x]] + kRepVals0[values[y + 1][x]] + 1) / 2;
    }
  } else {
    *mod = kRepVals1[values[y][x]];
    *punchThrough = values[y][x] == kPunchThroughIndex;
  }
}

// Texture coordinates wrap at the edges (power-of-two sides assumed; other
// sides still stay inside the image).
int wrap(int value, int size) { return value & (size - 1); }

}  // namespace

// At least 2 blocks per side, 8 bytes each: 16 x 8 at 4 bpp gives 4 * 2 * 8 = 64 bytes; 8 x 8 at 2
// bpp gives 2 * 2 * 8 = 32.
size_t PVRTCompressedSize(int width, int height, bool do2bitMode) {
  if (width <= 0 || height <= 0) return 0;
  const int blockX = do2bitMode ? kBlockX2bpp : kBlockX4bpp;
  return size_t(std::max(2, width / blockX)) * size_t(std::max(2, height / kBlockY)) * 8;
}

size_t PVRTDecompressPVRTC(const void* compressedData, size_t compressedLength, int width,
                           int height, uint8_t* output, bool do2bitMode) {
  const size_t needed = PVRTCompressedSize(width, height, do2bitMode);
  if (!compressedData || !output || needed == 0) return 0;
  if (compressedLength < needed) {
    log("PVRTDecompressPVRTC: %zu bytes given, %zu needed for %d x %d", compressedLength, needed,
        width, height);
    return 0;
  }
  const auto* data = static_cast<const uint8_t*>(compressedData);
  const int blockXSize = do2bitMode ? kBlockX2bpp : kBlockX4bpp;
  const int blocksX = std::max(2, width / blockXSize);
  const int blocksY = std::max(2, height / kBlockY);
  const uint32_t blockCount = uint32_t(blocksX) * uint32_t(blocksY);

  auto blockAt = [&](int bx, int by) {
    // Clamping keeps twiddled indices of rectangular or clamped layouts inside the data.
    const uint32_t index = std::min(twiddleUV(blocksY, blocksX, by, bx), blockCount - 1);
    const uint8_t* p = data + size_t(index) * 8;
    return Block{le32(p), le32(p + 4)};
  };

  int values[8][16] = {};
  int modes[8][16] = {};
  int colours[2][2][2][4] = {};
  int previous[4] = {-1, -1, -1, -1};

  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Shifting by half a block picks the block whose centre lies up and left of the pixel.
      // Pixels near the top or left wrap to the far side.
      int bx = wrap(x - blockXSize / 2, width) / blockXSize;
      int by = wrap(y - kBlockY / 2, height) / kBlockY;
      // Clamping matters when a side is not a whole number of blocks, or is smaller than two
      // blocks.
      bx = std::min(bx, blocksX - 1);
      by = std::min(by, blocksY - 1);
      // At the last block the right or lower neighbour wraps to block 0.
      const int bx1 = wrap(bx + 1, blocksX) % blocksX;
      const int by1 = wrap(by + 1, blocksY) % blocksY;

      const int key[4] = {bx, by, bx1, by1};
      // Neighbouring pixels usually share the same four blocks, so unpacking is skipped until the
      // key changes.
      if (std::memcmp(key, previous, sizeof(key)) != 0) {
        const int xs[2] = {bx, bx1}, ys[2] = {by, by1};
        for (int i = 0; i < 2; ++i)
          for (int j = 0; j < 2; ++j) {
            const Block block = blockAt(xs[j], ys[i]);
            unpackColours(block, colours[i][j]);
            unpackModulations(block, do2bitMode, values, modes, j * blockXSize, i * kBlockY);
          }
        std::memcpy(previous, key, sizeof(key));
      }

      int a[4], b[4];
      interpolateColours(colours[0][0][0], colours[0][1][0], colours[1][0][0], colours[1][1][0],
                         do2bitMode, x, y, a);
      interpolateColours(colours[0][0][1], colours[0][1][1], colours[1][0][1], colours[1][1][1],
                         do2bitMode, x, y, b);
      int mod;
      bool punchThrough;
      modulationValue(x, y, do2bitMode, values, modes, &mod, &punchThrough);

      uint8_t* out = output + (size_t(y) * width + x) * 4;
      // Blends a toward b by mod eighths: a = 0, b = 255, mod = 3 gives 765 >> 3 = 95.
      for (int k = 0; k < 4; ++k) out[k] = uint8_t((a[k] * 8 + mod * (b[k] - a[k])) >> 3);
      if (punchThrough) out[3] = 0;
    }
  }
  // Reports the bytes actually needed, even when more were given.
  return needed;
}

}  // namespace kite
