/*
 * Tests the texture decoders on hand-built inputs: S3TC and ATITC blocks, ETC1 blocks and PKM
 * headers, PVRTC data and TGA buffers. Small helpers build 8-byte colour parts and alpha parts
 * that repeat one index over all 16 pixels, so a whole block decodes to one colour and any pixel
 * can stand for it. Output buffers are filled with 0xCD first, so bytes a decoder skips stay
 * recognisable and refused calls can be shown to write nothing. Log capture is active wherever a
 * call is expected to fail and report why.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/BlockDecoders.h"
#include "foundation/ETC1.h"
#include "foundation/PVRTC.h"
#include "foundation/TGAlib.h"
#include "support/ImageFixtures.h"
#include "support/LogCapture.h"

using namespace kite;
using Bytes = std::vector<uint8_t>;

namespace {
// A colour part: endpoints c0, c1 (RGB565) and one index for all 16 pixels.
Bytes colourPart(uint16_t c0, uint16_t c1, int index) {
  // Repeats the 2-bit index in all 16 fields, so index 2 gives 0xAAAAAAAA and index 3 gives
  // 0xFFFFFFFF.
  uint32_t indices = 0;
  for (int i = 0; i < 16; ++i) indices |= uint32_t(index) << (2 * i);
  // Both endpoints and the index word are written low byte first, making the 8-byte colour part.
  return {uint8_t(c0), uint8_t(c0 >> 8), uint8_t(c1), uint8_t(c1 >> 8), uint8_t(indices),
          uint8_t(indices >> 8), uint8_t(indices >> 16), uint8_t(indices >> 24)};
}
// Appends b to a copy of a, used to put an alpha part in front of a colour part.
Bytes cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// DXT5 alpha part with one 3-bit index for all pixels.
Bytes alphaPart(uint8_t a0, uint8_t a1, int index) {
  // Sixteen 3-bit fields fill the low 48 bits, so index 7 sets all 48.
  uint64_t bits = 0;
  for (int i = 0; i < 16; ++i) bits |= uint64_t(index) << (3 * i);
  Bytes b = {a0, a1};
  // Only the six low bytes are kept, making the part 2 + 6 = 8 bytes.
  for (int i = 0; i < 6; ++i) b.push_back(uint8_t(bits >> (8 * i)));
  return b;
}
// Copies the four bytes of pixel i from an RGBA buffer, where i counts pixels row by row.
Bytes px(const std::vector<uint8_t>& out, int i) { return Bytes(out.begin() + 4 * i, out.begin() + 4 * i + 4); }
}  // namespace

// S3TC palettes and alpha parts: the documented values.
TEST(S3TC, PaletteAndAlphaTable) {
  // Red sets only the top five bits, the red field, and the cases expect it as 248 in the red
  // byte.
  const uint16_t white = 0xFFFF, red = 0xF800;
  struct Case { const char* name; Bytes block; S3TCDecodeFlag flag; Bytes pixel; } cases[] = {
      {"dxt1 c0 = c1 index 3 transparent", colourPart(red, red, 3), S3TCDecodeFlag::DXT1, {0, 0, 0, 0}},
      {"dxt1 c0 <= c1 index 2 average", colourPart(0, white, 2), S3TCDecodeFlag::DXT1, {124, 127, 124, 255}},
      {"dxt1 c0 > c1 two thirds", colourPart(white, 0, 2), S3TCDecodeFlag::DXT1, {162, 167, 162, 255}},
      {"dxt1 c0 = c1 index 2 average", colourPart(red, red, 2), S3TCDecodeFlag::DXT1, {248, 0, 0, 255}},
      {"dxt3 248 + 248 thirds 244", cat(Bytes(8, 0xFF), colourPart(red, red, 2)), S3TCDecodeFlag::DXT3, {244, 0, 0, 255}},
      {"dxt3 nibble f", cat(Bytes(8, 0xFF), colourPart(red, 0, 0)), S3TCDecodeFlag::DXT3, {248, 0, 0, 255}},
      {"dxt3 nibble 8", cat(Bytes(8, 0x88), colourPart(red, 0, 0)), S3TCDecodeFlag::DXT3, {248, 0, 0, 136}},
      {"dxt5 index 2 of 200,100", cat(alphaPart(200, 100, 2), colourPart(red, 0, 0)), S3TCDecodeFlag::DXT5, {248, 0, 0, 185}},
      {"dxt5 index 3 of 200,100", cat(alphaPart(200, 100, 3), colourPart(red, 0, 0)), S3TCDecodeFlag::DXT5, {248, 0, 0, 171}},
      {"dxt5 index 7 a0 < a1", cat(alphaPart(100, 200, 7), colourPart(red, 0, 0)), S3TCDecodeFlag::DXT5, {248, 0, 0, 255}},
      {"dxt5 index 6 a0 < a1", cat(alphaPart(100, 200, 6), colourPart(red, 0, 0)), S3TCDecodeFlag::DXT5, {248, 0, 0, 0}},
      {"dxt5 index 7 a0 > a1", cat(alphaPart(200, 100, 7), colourPart(red, 0, 0)), S3TCDecodeFlag::DXT5, {248, 0, 0, 114}},
  };
  for (auto& c : cases) {
    std::vector<uint8_t> out(16 * 4, 0xCD);
    // A 4 x 4 image is exactly one block, so the whole block is consumed.
    ASSERT_TRUE(s3tc_decode(c.block.data(), c.block.size(), out.data(), 4, 4, c.flag)) << c.name;
    // Every pixel shares one index, so the first and the last pixel must both match.
    EXPECT_EQ(px(out, 0), c.pixel) << c.name;
    EXPECT_EQ(px(out, 15), c.pixel) << c.name;
  }
}

// Only whole blocks inside the image are written; short input is refused.
TEST(S3TC, BlockWalkAndLengthCheck) {
  Bytes block = colourPart(0xF800, 0xF800, 0);
  // A 2 x 2 image holds no whole 4 x 4 block, so the call succeeds but writes nothing.
  std::vector<uint8_t> small(2 * 2 * 4, 0xCD);
  EXPECT_TRUE(s3tc_decode(block.data(), block.size(), small.data(), 2, 2, S3TCDecodeFlag::DXT1));
  EXPECT_EQ(small, std::vector<uint8_t>(16, 0xCD));

  Bytes two = cat(block, block);
  // A 6 x 8 image fits one whole block across and two down, which the two blocks fill, and columns
  // 4 and 5 stay unwritten.
  std::vector<uint8_t> wide(6 * 8 * 4, 0xCD);
  ASSERT_TRUE(s3tc_decode(two.data(), two.size(), wide.data(), 6, 8, S3TCDecodeFlag::DXT1));
  for (int y = 0; y < 8; ++y) {
    // x = 3 is the last column of the block and x = 4 the first column outside it.
    EXPECT_EQ(px(wide, y * 6 + 3), (Bytes{248, 0, 0, 255})) << y;
    EXPECT_EQ(px(wide, y * 6 + 4), (Bytes{0xCD, 0xCD, 0xCD, 0xCD})) << y;
  }

  test::LogCapture logs;
  std::vector<uint8_t> out(8 * 8 * 4, 0xCD);
  // 8 x 8 in DXT1 needs four 8-byte blocks, 32 bytes, but only 16 are given.
  EXPECT_FALSE(s3tc_decode(two.data(), two.size() + 0, out.data(), 8, 8, S3TCDecodeFlag::DXT1));
  // 8 x 4 with explicit alpha needs two 16-byte blocks, 32 bytes, against 16 given.
  EXPECT_FALSE(atitc_decode(two.data(), two.size(), out.data(), 8, 4, ATITCDecodeFlag::ATC_EXPLICIT_ALPHA));
  // Both refusals happen before any pixel is written.
  EXPECT_EQ(out, std::vector<uint8_t>(8 * 8 * 4, 0xCD));
  EXPECT_TRUE(logs.contains("needed"));
}

// ATITC palettes in both modes.
TEST(ATITC, Palettes) {
  // c0 = 0x7C00 (bits 10-14), c1 = 0x001F (bits 0-4).
  struct Case { const char* name; Bytes block; ATITCDecodeFlag flag; Bytes pixel; } cases[] = {
      {"mode 0 entry 0", colourPart(0x7C00, 0x001F, 0), ATITCDecodeFlag::ATC_RGB, {0, 0, 248, 255}},
      {"mode 0 entry 3", colourPart(0x7C00, 0x001F, 3), ATITCDecodeFlag::ATC_RGB, {248, 0, 0, 255}},
      {"mode 0 entry 1", colourPart(0x7C00, 0x001F, 1), ATITCDecodeFlag::ATC_RGB, {81, 0, 162, 255}},
      {"mode 1 entry 0 rgb", colourPart(0xFC00, 0x001F, 0), ATITCDecodeFlag::ATC_RGB, {0, 0, 0, 0}},
      {"mode 1 entry 2", colourPart(0xFC00, 0x001F, 2), ATITCDecodeFlag::ATC_RGB, {0, 0, 248, 255}},
      {"mode 1 entry 1 borrow", colourPart(0xFC00, 0x001F, 1), ATITCDecodeFlag::ATC_RGB, {194, 0, 247, 255}},
      {"mode 1 entry 0 explicit", cat(Bytes(8, 0x88), colourPart(0xFC00, 0x001F, 0)),
       ATITCDecodeFlag::ATC_EXPLICIT_ALPHA, {0, 0, 0, 136}},
      {"interpolated alpha", cat(alphaPart(200, 100, 2), colourPart(0x7C00, 0x001F, 3)),
       ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA, {248, 0, 0, 185}},
  };
  // Endpoint 0x7C00 and endpoint 0xFC00 differ only in the top bit, which picks mode 0 or mode 1
  // per the case names. Pixel 5, at x = 1 and y = 1, stands for the whole block.
  for (auto& c : cases) {
    std::vector<uint8_t> out(16 * 4, 0xCD);
    ASSERT_TRUE(atitc_decode(c.block.data(), c.block.size(), out.data(), 4, 4, c.flag)) << c.name;
    EXPECT_EQ(px(out, 5), c.pixel) << c.name;
  }
}

// ETC1 individual and differential blocks; partial images; pixel sizes.
TEST(ETC1, BlocksAndImages) {
  // Individual mode with 0x88 in every base colour byte and all indices zero.
  uint8_t individual[8] = {0x88, 0x88, 0x88, 0x00, 0, 0, 0, 0};
  uint8_t block[48];
  // The output is 16 pixels of 3 bytes, 48 bytes in all.
  etc1_decode_block(individual, block);
  for (int i = 0; i < 48; ++i) ASSERT_EQ(block[i], 138) << i;  // 0x88 + 2

  // Differential, base red 16 (-> 132), delta -1 for the second half; the
  // top-left pixel takes index 3 (-8), the rest index 0 (+2).
  uint8_t differential[8] = {uint8_t(16 << 3 | 7), 0, 0, 0x02, 0x00, 0x01, 0x00, 0x01};
  etc1_decode_block(differential, block);
  EXPECT_EQ(block[0], 124);
  // block[3] is the red byte of pixel x = 1, still in the first sub-block: 132 + 2 = 134.
  EXPECT_EQ(block[3], 134);
  EXPECT_EQ(block[3 * 3], 125);  // x = 3: second sub-block, base 15 -> 123, + 2

  // Two copies of the individual block, one for each block column that a width of 5 needs.
  std::vector<uint8_t> blocks(2 * 8);
  std::memcpy(blocks.data(), individual, 8);
  std::memcpy(blocks.data() + 8, individual, 8);
  // 5 x 3 RGB is 45 bytes, and one extra sentinel byte catches any overrun.
  std::vector<uint8_t> out(5 * 3 * 3 + 1, 0xCD);
  // Pixel size 3 with a 15-byte stride, where 0 means success. A height of 3 still uses one block
  // row, of which only the first three rows are written.
  ASSERT_EQ(etc1_decode_image(blocks.data(), blocks.size(), out.data(), 5, 3, 3, 5 * 3), 0);
  for (int i = 0; i < 45; ++i) ASSERT_EQ(out[i], 138) << i;
  EXPECT_EQ(out[45], 0xCD);  // exactly 5 x 3 pixels written

  std::vector<uint8_t> rgb565(4 * 4 * 2);
  // Pixel size 2 stores RGB565 low byte first, with stride 8 for 4 pixels, and 8 bytes is one
  // block.
  ASSERT_EQ(etc1_decode_image(blocks.data(), 8, rgb565.data(), 4, 4, 2, 8), 0);
  const uint16_t v = uint16_t(rgb565[0] | (rgb565[1] << 8));
  // 138 packs as 17 << 11 | 34 << 5 | 17.
  EXPECT_EQ(v, ((138 >> 3) << 11) | ((138 >> 2) << 5) | (138 >> 3));
  // Pixel size 4 is refused with -1, even with a matching 20-byte stride.
  EXPECT_EQ(etc1_decode_image(blocks.data(), blocks.size(), out.data(), 5, 3, 4, 20), -1);
  test::LogCapture logs;
  // 15 bytes is one short of the two blocks a 5 x 3 image needs.
  EXPECT_EQ(etc1_decode_image(blocks.data(), 15, out.data(), 5, 3, 3, 15), -1);
}

// PKM headers: the encoded size must round the size up by less than 4.
TEST(ETC1, PkmHeader) {
  // Bytes 8-9 hold the encoded width and bytes 12-13 the width, both high byte first, and both
  // heights are 4.
  auto header = [](int ew, int w) {
    std::vector<uint8_t> h = {'P', 'K', 'M', ' ', '1', '0', 0, 0, 0, uint8_t(ew), 0, 4, 0, uint8_t(w), 0, 4};
    return h;
  };
  // An encoded width of 8 over a width of 4 rounds up by 4, which is not less than 4.
  EXPECT_FALSE(etc1_pkm_is_valid(header(8, 4).data()));
  // 7 over 4 is a round-up of 3 and passes.
  EXPECT_TRUE(etc1_pkm_is_valid(header(7, 4).data()));
  // An encoded width below the width fails.
  EXPECT_FALSE(etc1_pkm_is_valid(header(3, 4).data()));
  auto h = header(8, 5);
  EXPECT_EQ(etc1_pkm_get_width(h.data()), 5u);
  h[7] = 1;  // format
  EXPECT_FALSE(etc1_pkm_is_valid(h.data()));
}

// Solid PVRTC data decodes to its colour in both modes; short data is refused.
TEST(PVRTC, SolidColourAndLengthCheck) {
  // Colour A and B opaque pure red, modulation 0.
  const uint32_t colour = 0xFC00u | (0xFC00u << 16);
  for (bool twoBit : {false, true}) {
    // 4-bit mode uses 4 x 4 blocks and 2-bit mode uses 8 x 4, so 8 x 8 and 16 x 8 are each 2 x 2
    // blocks of 8 bytes, 32 bytes.
    const int w = twoBit ? 16 : 8, h = 8;
    const size_t size = PVRTCompressedSize(w, h, twoBit);
    EXPECT_EQ(size, 32u);
    std::vector<uint8_t> data(size);
    // Each 8-byte block is a zero modulation word followed by the colour word, low byte first.
    for (size_t b = 0; b < size; b += 8) {
      std::memset(&data[b], 0, 4);
      for (int k = 0; k < 4; ++k) data[b + 4 + k] = uint8_t(colour >> (8 * k));
    }
    std::vector<uint8_t> out(size_t(w) * h * 4);
    // The return value is the number of bytes consumed, here the whole input.
    ASSERT_EQ(PVRTDecompressPVRTC(data.data(), data.size(), w, h, out.data(), twoBit), size);
    for (int i = 0; i < w * h; ++i) ASSERT_EQ(px(out, i), (Bytes{255, 0, 0, 255})) << twoBit << " " << i;
    test::LogCapture logs;
    // Data one byte short returns 0.
    EXPECT_EQ(PVRTDecompressPVRTC(data.data(), data.size() - 1, w, h, out.data(), twoBit), 0u);
  }
  // Tiny and odd sizes stay inside the 2 x 2 block minimum.
  std::vector<uint8_t> data(32, 0x5A), out(20 * 5 * 4);
  // A 1 x 1 image still reads 2 x 2 blocks, 32 bytes.
  EXPECT_EQ(PVRTDecompressPVRTC(data.data(), data.size(), 1, 1, out.data(), false), 32u);
  std::vector<uint8_t> odd(PVRTCompressedSize(20, 5, false), 0xA5);
  // Only a nonzero result is asked for at 20 x 5, which is not a multiple of the block size.
  EXPECT_NE(PVRTDecompressPVRTC(odd.data(), odd.size(), 20, 5, out.data(), false), 0u);
}

// TGA reader statuses for short, indexed, unsupported and flipped files.
TEST(TGA, Statuses) {
  // Builds an 18-byte header with the type at byte 2, width and height low byte first at bytes
  // 12-15, bits per pixel at byte 16 and the descriptor at byte 17.
  auto header = [](int type, int w, int h, int bpp, int descriptor) {
    std::vector<uint8_t> b(18, 0);
    b[2] = uint8_t(type);
    b[12] = uint8_t(w);
    b[13] = uint8_t(w >> 8);
    b[14] = uint8_t(h);
    b[15] = uint8_t(h >> 8);
    b[16] = uint8_t(bpp);
    b[17] = uint8_t(descriptor);
    return b;
  };
  // Only the first length bytes are passed, so a header can be cut short. Height 0x8000 is
  // negative when read as a signed 16-bit value, and the run-length case with no pixel data still
  // reports TGA_OK.
  struct Case { const char* name; std::vector<uint8_t> data; size_t length; int status; } cases[] = {
      {"2 bytes", header(2, 1, 1, 8, 0), 2, TGA_ERROR_MEMORY},
      {"17 bytes", header(2, 1, 1, 8, 0), 17, TGA_ERROR_MEMORY},
      {"indexed", header(1, 1, 1, 8, 0), 18, TGA_ERROR_INDEXED_COLOR},
      {"type 9", header(9, 1, 1, 8, 0), 18, TGA_ERROR_COMPRESSED_FILE},
      {"no pixels", header(2, 1, 1, 8, 0), 18, TGA_ERROR_READING_FILE},
      {"zero width", header(2, 0, 1, 8, 0), 18, TGA_ERROR_MEMORY},
      {"negative height", header(3, 1, 0x8000, 8, 0), 18, TGA_ERROR_MEMORY},
      {"rle no data", header(10, 2, 2, 32, 0), 18, TGA_OK},
  };
  for (auto& c : cases) {
    test::LogCapture logs;
    // A failure in the header still returns an object that carries the status, which has to be
    // freed with tgaDestroy.
    sImageTGA* t = tgaLoadBuffer(c.data.data(), long(c.length));
    ASSERT_NE(t, nullptr) << c.name;
    EXPECT_EQ(t->status, c.status) << c.name;
    tgaDestroy(t);
  }
  // A null buffer gives no object at all.
  EXPECT_EQ(tgaLoadBuffer(nullptr, 10), nullptr);

  {
    // 29 bytes declaring 3515 x 6922 run-length pixels of 99 bits: refused
    // before anything is allocated.
    const Bytes big = test::readFile(test::fixturePath("images/rle-oversized.tga"));
    // Guards the fixture, since the case depends on this exact file.
    ASSERT_EQ(big.size(), 29u);
    test::LogCapture logs;
    sImageTGA* t = tgaLoadBuffer(big.data(), long(big.size()));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->status, TGA_ERROR_READING_FILE);
    // No pixel buffer exists after the refusal.
    EXPECT_EQ(t->imageData, nullptr);
    EXPECT_TRUE(logs.contains("cannot hold"));
    tgaDestroy(t);
  }

  // Run-length pixels wider than 32 bits stay inside the reader's scratch value.
  std::vector<uint8_t> wide = header(10, 2, 1, 255, 0);
  // 0x81 is a run packet: the high bit is set and the count is 1 + 1 = 2 pixels.
  wide.push_back(0x81);
  // 255 bits per pixel read as 31 bytes, all 0x7F, for the single run value.
  wide.resize(wide.size() + 31, 0x7F);
  sImageTGA* w = tgaLoadBuffer(wide.data(), long(wide.size()));
  EXPECT_EQ(w->status, TGA_OK);
  // Two pixels of 31 bytes make 62, so byte 61 is the last byte of the second copy.
  EXPECT_EQ(w->imageData[61], 0x7F);
  tgaDestroy(w);

  // Type 3 at 8 bits per pixel, 2 x 3, with descriptor bit 0x20 set.
  std::vector<uint8_t> rows = header(3, 2, 3, 8, 0x20);
  for (uint8_t v : {1, 2, 3, 4, 5, 6}) rows.push_back(v);
  sImageTGA* t = tgaLoadBuffer(rows.data(), long(rows.size()));
  ASSERT_EQ(t->status, TGA_OK);
  EXPECT_EQ(t->flipped, 0);
  // The rows {1,2}, {3,4} and {5,6} come out in reverse order while flipped stays 0.
  EXPECT_EQ(Bytes(t->imageData, t->imageData + 6), (Bytes{5, 6, 3, 4, 1, 2}));
  tgaDestroy(t);
}
