/*
 * Tests the image loader and saver by building small files of each container in memory, passing
 * them to initWithImageData, and checking file type, render format, premultiplied flag, size,
 * mipmap table and sometimes pixel bytes. The builder helpers write only the header fields the
 * decoder reads and then append the caller's payload. That lets a test make a header's declared
 * sizes disagree with its data on purpose. Each decode case runs three times: plain,
 * gzip-compressed and KTZ-wrapped, and all three must give the same bytes. Texture capabilities
 * and the PVR premultiplied setting are changed through calls not tied to one Image, so the tests
 * that change them set them back.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <functional>

#include "support/ImageFixtures.h"
#include "foundation/Image.h"
#include "foundation/RenderEnvironment.h"
#include "foundation/TGAlib.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using namespace kite;
using test::Bytes;

namespace {

// Fills n bytes with a fixed, non-constant sequence so payloads differ byte to byte but repeat
// between runs; e.g. with seed 1, byte 0 is 17 and byte 1 is 48.
Bytes pattern(size_t n, unsigned seed = 1) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>((i * 31 + seed * 17) ^ (i >> 3));
  return b;
}

// Appends in place; used by every builder to put the payload after a fixed-size header.
void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// Builds a 52-byte PVR v2 header: header length at 0, height at 4, width at 8, type at 16, data
// length at 20 and the "PVR!" tag at 44. A negative dataLength writes the real payload size; any
// other value lets the header lie about it.
Bytes pvr2(uint32_t w, uint32_t h, uint32_t type, const Bytes& payload, int64_t dataLength = -1) {
  Bytes b(52, 0);
  test::putLE32(b, 0, 52);
  test::putLE32(b, 4, h);
  test::putLE32(b, 8, w);
  test::putLE32(b, 16, type);
  test::putLE32(b, 20, dataLength < 0 ? uint32_t(payload.size()) : uint32_t(dataLength));
  std::memcpy(b.data() + 44, "PVR!", 4);
  append(b, payload);
  return b;
}

// Packs up to four channel-name characters into the low 32 bits, one per byte, and the four bit
// widths into bytes 4 to 7. For example, "rgb" with 5, 6, 5, 0 puts 'r', 'g', 'b', 0 low and 5, 6,
// 5, 0 high; a name shorter than four stops at its terminator, leaving zero bytes.
uint64_t pvr3Channels(const char* names, int w0, int w1, int w2, int w3) {
  uint64_t v = 0;
  for (int i = 0; i < 4 && names[i]; ++i) v |= uint64_t(uint8_t(names[i])) << (8 * i);
  return v | (uint64_t(w0) << 32) | (uint64_t(w1) << 40) | (uint64_t(w2) << 48) | (uint64_t(w3) << 56);
}

// Builds a PVR v3 file: magic, flags at 4, the 64-bit format split into low and high words at 8
// and 12, height at 24, width at 28, three count fields at 32 to 40 set to 1, and mipmap count at
// 44. The metadata length is at 48, followed by that many 0xEE bytes and then the payload.
// declaredMetadata overrides only the header field, so it can claim more metadata than the file
// holds.
Bytes pvr3(uint32_t flags, uint64_t format, uint32_t w, uint32_t h, uint32_t mipmaps,
           const Bytes& payload, uint32_t metadataLength = 0, int64_t declaredMetadata = -1) {
  Bytes b(52, 0);
  std::memcpy(b.data(), "PVR\x03", 4);
  test::putLE32(b, 4, flags);
  test::putLE32(b, 8, uint32_t(format));
  test::putLE32(b, 12, uint32_t(format >> 32));
  test::putLE32(b, 24, h);
  test::putLE32(b, 28, w);
  test::putLE32(b, 32, 1);
  test::putLE32(b, 36, 1);
  test::putLE32(b, 40, 1);
  test::putLE32(b, 44, mipmaps);
  test::putLE32(b, 48, declaredMetadata < 0 ? metadataLength : uint32_t(declaredMetadata));
  append(b, Bytes(metadataLength, 0xEE));
  append(b, payload);
  return b;
}

// Builds a 128-byte DDS header with the "DDS " magic, height at 12, width at 16, mipmap count at
// 28 and the four-character code at 84, then appends the payload.
Bytes dds(uint32_t w, uint32_t h, uint32_t mipmaps, const char* fourCC, const Bytes& payload) {
  Bytes b(128, 0);
  std::memcpy(b.data(), "DDS ", 4);
  test::putLE32(b, 12, h);
  test::putLE32(b, 16, w);
  test::putLE32(b, 28, mipmaps);
  std::memcpy(b.data() + 84, fourCC, 4);
  append(b, payload);
  return b;
}

// Builds a KTX 1.1 file: a 64-byte header with internal format at 28, width at 36, height at 40,
// mipmap count at 56 and key-value length at 60. Then come that many zero key-value bytes, and
// then each level as a 4-byte little-endian size followed by its bytes. declaredMipmaps and
// declaredKV override only the header counts.
Bytes ktx(uint32_t internalFormat, uint32_t w, uint32_t h, const std::vector<Bytes>& levels,
          uint32_t keyValueLength = 8, int64_t declaredMipmaps = -1, int64_t declaredKV = -1) {
  Bytes b(64, 0);
  const unsigned char id[12] = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
  std::memcpy(b.data(), id, 12);
  test::putLE32(b, 28, internalFormat);
  test::putLE32(b, 36, w);
  test::putLE32(b, 40, h);
  test::putLE32(b, 56, declaredMipmaps < 0 ? uint32_t(levels.size()) : uint32_t(declaredMipmaps));
  test::putLE32(b, 60, declaredKV < 0 ? keyValueLength : uint32_t(declaredKV));
  append(b, Bytes(keyValueLength, 0));
  for (const Bytes& level : levels) {
    Bytes count(4);
    test::putLE32(count, 0, uint32_t(level.size()));
    append(b, count);
    append(b, level);
  }
  return b;
}

Bytes pkm(uint16_t w, uint16_t h, const Bytes& blocks) {
  Bytes b(16, 0);
  std::memcpy(b.data(), "PKM 10", 6);
  // The padded sides are rounded up to a multiple of 4 and stored big-endian, while the real sides
  // follow at 12 and 14; e.g. width 5 gives (5 + 3) & ~3 = 8.
  test::putBE16(b, 8, (w + 3) & ~3);
  test::putBE16(b, 10, (h + 3) & ~3);
  test::putBE16(b, 12, w);
  test::putBE16(b, 14, h);
  append(b, blocks);
  return b;
}

// A 4 x 3 RGBA picture whose every pixel differs.
Bytes rgbaPicture(int w, int h, bool opaque) {
  // Channel values come from the pixel index, e.g. pixel 2 is {40, 235, 17, 255} when opaque or
  // alpha 130 otherwise. Red stays below 256 for up to 13 pixels, so a 4 x 3 picture never wraps.
  Bytes p(size_t(w) * h * 4);
  for (int i = 0; i < w * h; ++i) {
    p[i * 4] = uint8_t(20 * i);
    p[i * 4 + 1] = uint8_t(255 - 10 * i);
    p[i * 4 + 2] = uint8_t(7 * i + 3);
    p[i * 4 + 3] = opaque ? 255 : uint8_t(128 + i);
  }
  return p;
}

// One decode expectation. levelLengths is compared entry by entry against the mipmap table, so an
// empty list skips that check. unpacked means the decoder expanded the data, and check is an
// optional extra test on the pixels.
struct Expect {
  const char* name;
  Bytes data;
  Image::Format fileType;
  PixelFormat renderFormat;
  bool premultiplied;
  int width, height;
  int mipmaps;
  std::vector<int> levelLengths;
  bool unpacked;
  std::function<void(const Image&)> check;
};

std::vector<Expect> decodeCases() {
  std::vector<Expect> cases;
  using F = Image::Format;
  using P = PixelFormat;

  Bytes grey = {0, 50, 100, 150, 200, 250};
  cases.push_back({"png grey", test::encodePng(3, 2, PNG_COLOR_TYPE_GRAY, 8, grey), F::PNG, P::I8,
                   false, 3, 2, 0, {}, false,
                   [grey](const Image& i) { EXPECT_EQ(Bytes(i.getData(), i.getData() + 6), grey); }});
  // 0xA5 is bits 10100101, so the first pixel expands to 255 and the second to 0, and the 8 pixels
  // become 8 bytes.
  cases.push_back({"png grey 1 bit", test::encodePng(8, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA5}), F::PNG,
                   P::I8, false, 8, 1, 0, {}, false, [](const Image& i) {
                     EXPECT_EQ(i.getDataLen(), 8);
                     EXPECT_EQ(i.getData()[0], 255);
                     EXPECT_EQ(i.getData()[1], 0);
                   }});
  cases.push_back({"png grey alpha", test::encodePng(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {9, 8, 7, 6}),
                   F::PNG, P::AI88, false, 2, 1, 0, {}, false, nullptr});
  // Only the high byte of each 16-bit sample is kept: 0x1234, 0x5678, 0x9ABC become 0x12, 0x56,
  // 0x9A.
  cases.push_back({"png rgb 16 bit",
                   test::encodePng(1, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}),
                   F::PNG, P::RGB888, false, 1, 1, 0, {}, false, [](const Image& i) {
                     EXPECT_EQ(Bytes(i.getData(), i.getData() + 3), (Bytes{0x12, 0x56, 0x9A}));
                   }});
  // Premultiplying with c * (a + 1) >> 8 and a = 128: 200 * 129 = 25800, and >> 8 gives 100;
  // likewise 100 gives 50 and 50 gives 25.
  cases.push_back({"png rgba premultiplies",
                   test::encodePng(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {200, 100, 50, 128}), F::PNG,
                   P::RGBA8888, true, 1, 1, 0, {}, false, [](const Image& i) {
                     EXPECT_EQ(Bytes(i.getData(), i.getData() + 4), (Bytes{100, 50, 25, 128}));
                   }});
  // Indices {1, 0} look up palette entries {4, 5, 6} and {1, 2, 3} in that order.
  cases.push_back({"png palette", test::encodePng(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {1, 0}, {1, 2, 3, 4, 5, 6}),
                   F::PNG, P::RGB888, false, 2, 1, 0, {}, false, [](const Image& i) {
                     EXPECT_EQ(Bytes(i.getData(), i.getData() + 6), (Bytes{4, 5, 6, 1, 2, 3}));
                   }});
  // The tRNS alphas {0, 255} give index 0 alpha 0, which premultiplies to all zeros, and index 1
  // full alpha, whose colour is unchanged.
  cases.push_back({"png palette trns",
                   test::encodePng(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, {10, 20, 30, 40, 50, 60}, {0, 255}),
                   F::PNG, P::RGBA8888, true, 2, 1, 0, {}, false, [](const Image& i) {
                     EXPECT_EQ(Bytes(i.getData(), i.getData() + 8), (Bytes{0, 0, 0, 0, 40, 50, 60, 255}));
                   }});

  Bytes rgb(8 * 8 * 3, 128);
  // JPEG is lossy, so a flat 128 field is only required to come back within 2.
  cases.push_back({"jpeg rgb", test::encodeJpeg(8, 8, 3, rgb), F::JPG, P::RGB888, false, 8, 8, 0, {},
                   false, [](const Image& i) { EXPECT_NEAR(i.getData()[0], 128, 2); }});
  cases.push_back({"jpeg grey", test::encodeJpeg(8, 8, 1, Bytes(64, 77)), F::JPG, P::I8, false, 8, 8,
                   0, {}, false, [](const Image& i) { EXPECT_EQ(i.getDataLen(), 64); }});

  Bytes picture = rgbaPicture(4, 3, true);
  // Marked premultiplied, but every pixel is opaque, so the bytes must equal the input exactly.
  cases.push_back({"tiff", test::encodeTiff(4, 3, picture), F::TIFF, P::RGBA8888, true, 4, 3, 0, {},
                   false, [picture](const Image& i) {
                     EXPECT_EQ(Bytes(i.getData(), i.getData() + i.getDataLen()), picture);
                   }});
  cases.push_back({"webp", test::encodeWebp(4, 3, picture), F::WEBP, P::RGBA8888, false, 4, 3, 0, {},
                   false, [picture](const Image& i) {
                     EXPECT_EQ(Bytes(i.getData(), i.getData() + i.getDataLen()), picture);
                   }});

  // PVR v2 RGBA8888 4x4 with levels 64, 16 (2x2 -> raised 2x2 blocks) and a
  // final 1x1 level cut to its 4 bytes.
  cases.push_back({"pvr2 rgba8888 levels", pvr2(4, 4, 0x12, pattern(64 + 16 + 4)), F::PVR,
                   P::RGBA8888, false, 4, 4, 3, {64, 16, 4}, false, nullptr});
  // PVRTC 4 bpp without GPU support: decoded per level; a 4x4 level still takes 32 bytes.
  cases.push_back({"pvr2 pvrtc4 decoded", pvr2(8, 8, 0x19, pattern(32 + 32 + 32 + 32)), F::PVR,
                   P::RGBA8888, false, 8, 8, 4, {256, 64, 16, 4}, true, nullptr});
  // The 12 metadata bytes must be skipped, so the single level still reads as 2 x 2 x 4 = 16
  // bytes.
  cases.push_back({"pvr3 rgba8888 premultiplied flag stays true",
                   pvr3(0, pvr3Channels("rgba", 8, 8, 8, 8), 2, 2, 1, pattern(16), 12), F::PVR,
                   P::RGBA8888, true, 2, 2, 1, {16}, false, nullptr});
  cases.push_back({"pvr3 rgb565", pvr3(2, pvr3Channels("rgb", 5, 6, 5, 0), 2, 2, 1, pattern(8)),
                   F::PVR, P::RGB565, true, 2, 2, 1, {8}, false, nullptr});
  // At 2 bits per pixel, 16 x 8 is 32 bytes, and the 8 x 4 level takes another 32. Decoded RGBA
  // levels are 512 and 128 bytes.
  cases.push_back({"pvr3 pvrtc2 decoded", pvr3(0, 1, 16, 8, 2, pattern(32 + 32)), F::PVR,
                   P::RGBA8888, true, 16, 8, 2, {16 * 8 * 4, 8 * 4 * 4}, true, nullptr});
  cases.push_back({"pvr3 etc decoded", pvr3(0, 6, 8, 8, 2, pattern(32 + 8 * 4)), F::PVR,
                   P::RGB888, true, 8, 8, 2, {8 * 8 * 3, 4 * 4 * 3}, true, nullptr});

  // Padded to 8 x 4, the file holds two 8-byte blocks, yet the decoded data covers only the real 5
  // x 3 pixels: 5 * 3 * 3 = 45 bytes.
  cases.push_back({"pkm 5x3", pkm(5, 3, pattern(16)), F::ETC, P::RGB888, true, 5, 3, 0, {}, false,
                   [](const Image& i) { EXPECT_EQ(i.getDataLen(), 5 * 3 * 3); }});

  // DDS: 8x8 DXT1 with 3 levels (32 + 8 + 8 bytes); count 0 is one level.
  cases.push_back({"dds dxt1 levels", dds(8, 8, 3, "DXT1", pattern(48)), F::S3TC, P::RGBA8888, true,
                   8, 8, 3, {256, 64, 16}, false, nullptr});
  // A 4 x 4 DXT3 block is 16 bytes and decodes to 4 * 4 * 4 = 64; the header's mipmap count of 0
  // must read as one level.
  cases.push_back({"dds dxt3 one level", dds(4, 4, 0, "DXT3", pattern(16)), F::S3TC, P::RGBA8888,
                   true, 4, 4, 1, {64}, false, nullptr});
  // A 1 x 1 image still needs one whole 16-byte block; the decoded level is 4 bytes.
  cases.push_back({"dds dxt5 1x1 level", dds(1, 1, 1, "DXT5", pattern(16)), F::S3TC, P::RGBA8888,
                   true, 1, 1, 1, {4}, false, nullptr});

  // An 8 x 4 image is two 8-byte blocks (16 bytes), and its 4 x 2 level one block. Decoded, that
  // is 8 * 4 * 4 = 128 and 4 * 2 * 4 = 32.
  cases.push_back({"ktx atc rgb", ktx(0x8C92, 8, 4, {pattern(16), pattern(8)}), F::ATITC,
                   P::RGBA8888, true, 8, 4, 2, {128, 32}, false, nullptr});
  cases.push_back({"ktx atc explicit", ktx(0x8C93, 4, 4, {pattern(16)}), F::ATITC, P::RGBA8888,
                   true, 4, 4, 1, {64}, false, nullptr});
  // Key-value length 0 checks that level data starting right after the header is still found.
  cases.push_back({"ktx atc interpolated", ktx(0x87EE, 4, 4, {pattern(16)}, 0), F::ATITC,
                   P::RGBA8888, true, 4, 4, 1, {64}, false, nullptr});

  // TGA stores BGR(A); rows come out reversed when the top-left bit is set.
  cases.push_back({"tga 24", test::encodeTga(2, 1, 2, 24, false, {1, 2, 3, 4, 5, 6}), F::TGA, P::RGB888, false,
                   1, 2, 0, {}, false, [](const Image& i) {
                     EXPECT_EQ(Bytes(i.getData(), i.getData() + 6), (Bytes{3, 2, 1, 6, 5, 4}));
                   }});
  cases.push_back({"tga 24 flipped", test::encodeTga(2, 1, 2, 24, true, {1, 2, 3, 4, 5, 6}), F::TGA, P::RGB888,
                   false, 1, 2, 0, {}, false, [](const Image& i) {
                     EXPECT_EQ(Bytes(i.getData(), i.getData() + 6), (Bytes{6, 5, 4, 3, 2, 1}));
                   }});
  cases.push_back({"tga 32", test::encodeTga(2, 1, 1, 32, false, {1, 2, 3, 4}), F::TGA, P::RGBA8888, false, 1,
                   1, 0, {}, false, nullptr});
  cases.push_back({"tga 16", test::encodeTga(2, 1, 1, 16, false, {1, 2}), F::TGA, P::RGB5A1, false, 1, 1, 0, {},
                   false, nullptr});
  cases.push_back({"tga grey", test::encodeTga(3, 2, 1, 8, false, {9, 8}), F::TGA, P::I8, false, 2, 1, 0, {},
                   false, nullptr});
  // Run of 3 then a raw packet of 1; the data of the fifth pixel is missing.
  cases.push_back({"tga rle short", test::encodeTga(10, 5, 1, 24, false, {0x82, 1, 2, 3, 0x00, 4, 5, 6}),
                   F::TGA, P::RGB888, false, 5, 1, 0, {}, false, [](const Image& i) {
                     EXPECT_EQ(Bytes(i.getData(), i.getData() + 15),
                               (Bytes{3, 2, 1, 3, 2, 1, 3, 2, 1, 6, 5, 4, 0, 0, 0}));
                   }});
  return cases;
}

}  // namespace

// Resets texture capabilities to the defaults before and after each test, so a test that enables
// GPU formats cannot change how later ones decode.
class ImageDecode : public ::testing::Test {
 protected:
  void SetUp() override { setTextureCapabilities(TextureCapabilities{}); }
  void TearDown() override { setTextureCapabilities(TextureCapabilities{}); }
};

// Every container decodes to its stated format, flags and mipmap table, and
// decodes identically when wrapped in gzip or KTZ.
TEST_F(ImageDecode, ContainersAndWrappers) {
  // Each case is decoded three times: wrap 0 is the plain bytes, 1 is gzip-compressed and 2 is
  // KTZ-wrapped.
  for (const Expect& c : decodeCases()) {
    ASSERT_FALSE(c.data.empty()) << c.name;
    Bytes plain;
    for (int wrap = 0; wrap < 3; ++wrap) {
      const Bytes data = wrap == 0 ? c.data : wrap == 1 ? test::gzipCompress(c.data) : test::ktzWrap(c.data);
      SCOPED_TRACE(std::string(c.name) + (wrap == 0 ? "" : wrap == 1 ? " (gzip)" : " (ktz)"));
      Image image;
      ASSERT_TRUE(image.initWithImageData(data.data(), ssize_t(data.size())));
      EXPECT_EQ(image.getFileType(), c.fileType);
      EXPECT_EQ(image.getRenderFormat(), c.renderFormat);
      EXPECT_EQ(image.hasPremultipliedAlpha(), c.premultiplied);
      EXPECT_EQ(image.getWidth(), c.width);
      EXPECT_EQ(image.getHeight(), c.height);
      EXPECT_EQ(image.getNumberOfMipmaps(), c.mipmaps);
      EXPECT_EQ(image.isUnpacked(), c.unpacked);
      for (size_t l = 0; l < c.levelLengths.size(); ++l) {
        EXPECT_EQ(image.getMipmaps()[l].len, c.levelLengths[l]) << "level " << l;
        EXPECT_NE(image.getMipmaps()[l].address, nullptr);
      }
      // Decoded data lives in level 0, so the image's data pointer and length must be that
      // level's.
      if (c.unpacked) {
        EXPECT_EQ(image.getData(), image.getMipmaps()[0].address);
        EXPECT_EQ(image.getDataLen(), image.getMipmaps()[0].len);
      }
      if (c.check) c.check(image);
      // The first, unwrapped pass records the bytes, and the wrapped passes must reproduce them
      // exactly.
      Bytes bytes(image.getData(), image.getData() + image.getDataLen());
      if (wrap == 0)
        plain = bytes;
      else
        EXPECT_EQ(bytes, plain);
    }
  }
}

// With the GPU formats supported the data stays compressed.
TEST_F(ImageDecode, CompressedKeptWhenSupported) {
  // With all three compressed families marked supported, the decoder must keep the blocks as
  // stored instead of expanding them.
  TextureCapabilities caps;
  caps.pvrtc = caps.s3tc = caps.atitc = true;
  setTextureCapabilities(caps);
  // len0 is the stored block size of level 0, e.g. 8 x 8 DXT5 is 4 blocks of 16 = 64 bytes, not a
  // decoded RGBA size.
  struct Case { const char* name; Bytes data; PixelFormat format; int levels; int len0; } cases[] = {
      {"pvrtc4", pvr2(8, 8, 0x19, pattern(32 * 4)), PixelFormat::PVRTC4A, 4, 32},
      {"pvr3 pvrtc2", pvr3(0, 0, 16, 8, 1, pattern(32)), PixelFormat::PVRTC2, 1, 32},
      {"dxt5", dds(8, 8, 2, "DXT5", pattern(64 + 16)), PixelFormat::S3TC_DXT5, 2, 64},
      {"atc", ktx(0x87EE, 4, 4, {pattern(16)}), PixelFormat::ATC_INTERPOLATED_ALPHA, 1, 16},
  };
  for (auto& c : cases) {
    Image image;
    ASSERT_TRUE(image.initWithImageData(c.data.data(), ssize_t(c.data.size()))) << c.name;
    EXPECT_EQ(image.getRenderFormat(), c.format) << c.name;
    EXPECT_EQ(image.getNumberOfMipmaps(), c.levels) << c.name;
    EXPECT_EQ(image.getMipmaps()[0].len, c.len0) << c.name;
    EXPECT_FALSE(image.isUnpacked()) << c.name;
  }
  // Checks the derived properties of a kept PVRTC 4 bpp image: compressed, 4 bits per pixel and
  // reported alpha.
  Image pvr;
  Bytes p = pvr2(8, 8, 0x19, pattern(128));
  ASSERT_TRUE(pvr.initWithImageData(p.data(), ssize_t(p.size())));
  EXPECT_TRUE(pvr.isCompressed());
  EXPECT_EQ(pvr.getBitPerPixel(), 4);
  EXPECT_TRUE(pvr.hasAlpha());
}

// Declared sizes that do not fit the data are refused with a log line.
TEST_F(ImageDecode, BadInputRefused) {
  // An 8 x 8 DXT1 image with two levels needs 32 + 8 = 40 bytes; 39 leaves the second level one
  // byte short.
  Bytes longDxt1 = dds(8, 8, 2, "DXT1", pattern(32 + 7));
  // Declares 17 mipmaps of a 1 x 1 RGBA image and supplies 17 * 16 bytes for them.
  Bytes twentyLevels = pvr3(0, pvr3Channels("rgba", 8, 8, 8, 8), 1, 1, 17, pattern(17 * 16));
  Bytes gz = test::gzipCompress(test::encodePng(2, 2, PNG_COLOR_TYPE_GRAY, 8, {1, 2, 3, 4}));
  // Cutting 12 bytes removes the 8-byte gzip trailer and part of the compressed stream.
  Bytes truncatedGz(gz.begin(), gz.end() - 12);
  Bytes png = test::encodePng(4, 4, PNG_COLOR_TYPE_RGB, 8, pattern(48));
  Bytes truncatedPng(png.begin(), png.begin() + png.size() / 2);
  Bytes hugePng = png;  // IHDR patched: 100000 x 100000
  // Width and height are the big-endian words at offsets 16 and 20 of the PNG, inside the IHDR
  // chunk.
  for (int at : {16, 20}) {
    hugePng[at] = 0; hugePng[at + 1] = 1; hugePng[at + 2] = 0x86; hugePng[at + 3] = 0xA0;
  }
  // The CRC covers the chunk type and its 13 data bytes (17 bytes from offset 12) and is stored
  // big-endian at 29, so the patched header passes the CRC check and only its size is wrong.
  const uLong crc = crc32(0, hugePng.data() + 12, 17);
  for (int i = 0; i < 4; ++i) hugePng[29 + i] = uint8_t(crc >> (24 - 8 * i));
  // Each entry breaks one rule: declared lengths past the data or wrapping 32 bits, more than 16
  // levels, short levels, unknown or unsupported formats, sizes too large, KTZ variants it
  // rejects, and signatures with no valid body after them.
  struct Case { const char* name; Bytes data; } cases[] = {
      {"pvr3 metadata too long", pvr3(0, pvr3Channels("rgba", 8, 8, 8, 8), 1, 1, 1, pattern(4), 0, 1000)},
      {"pvr3 metadata wraps", pvr3(0, pvr3Channels("rgba", 8, 8, 8, 8), 1, 1, 1, pattern(4), 0, 0xFFFFFFF0u)},
      {"pvr3 more than 16 levels", twentyLevels},
      {"pvr3 level short", pvr3(0, pvr3Channels("rgba", 8, 8, 8, 8), 4, 4, 2, pattern(64 + 3))},
      {"pvr3 pvrtc level short", pvr3(0, 3, 8, 8, 1, pattern(31))},
      {"pvr3 unknown format", pvr3(0, 99, 4, 4, 1, pattern(64))},
      {"pvr3 bgra unsupported", pvr3(0, pvr3Channels("bgra", 8, 8, 8, 8), 1, 1, 1, pattern(4))},
      {"pvr3 huge", pvr3(0, pvr3Channels("rgba", 8, 8, 8, 8), 0x10000, 0x10000, 1, pattern(4))},
      {"pvr2 17 levels of data", pvr2(1, 1, 0x12, pattern(17 * 16))},
      {"pvr2 level short", pvr2(4, 4, 0x12, pattern(60))},
      {"pvr2 no data", pvr2(4, 4, 0x12, {})},
      {"pvr2 npot without support", pvr2(3, 4, 0x12, pattern(48))},
      {"pvr2 unknown type", pvr2(4, 4, 0x14, pattern(64))},
      {"dds level past end", longDxt1},
      {"dds 17 levels", dds(1, 1, 17, "DXT1", pattern(17 * 8))},
      {"dds unknown code", dds(4, 4, 1, "DXT2", pattern(16))},
      {"dds huge", dds(0x7FFFFFFF, 0x7FFFFFFF, 1, "DXT1", pattern(16))},
      {"ktx kv too long", ktx(0x8C92, 4, 4, {pattern(8)}, 8, -1, 1000)},
      {"ktx kv wraps", ktx(0x8C92, 4, 4, {pattern(8)}, 8, -1, 0xFFFFFFFEu)},
      {"ktx level past end", ktx(0x8C93, 8, 8, {pattern(64), pattern(3)}, 8, 2)},
      {"ktx 17 levels", ktx(0x8C92, 1, 1, std::vector<Bytes>(17, pattern(8)))},
      {"ktx unknown format", ktx(0x1234, 4, 4, {pattern(8)})},
      {"pkm blocks short", pkm(8, 8, pattern(31))},
      {"pkm huge", pkm(65535, 65535, pattern(8))},
      {"tga negative width", test::encodeTga(2, 0xFFFF, 1, 24, false, pattern(3))},
      {"tga huge", test::encodeTga(10, 32767, 32767, 32, false, {0xFF, 1, 2, 3, 4})},
      {"tga short data", test::encodeTga(2, 2, 2, 24, false, pattern(11))},
      {"tga depth 8 of type 2", test::encodeTga(2, 1, 1, 8, false, {1})},
      {"tga indexed", test::encodeTga(1, 1, 1, 8, false, {1})},
      {"truncated gzip", truncatedGz},
      {"ktz declares more", test::ktzWrap(png, 2, 0, int64_t(png.size()) + 100)},
      {"ktz enciphered", test::ktzWrap(png, 0, 0, -1, "KTZp")},
      {"truncated png", truncatedPng},
      {"huge png", hugePng},
      {"jpeg header only", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 16}},
      {"riff not webp data", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'E', 'B', 'P', 0}},
      {"tiff header only", Bytes{'I', 'I', 42, 0, 8, 0, 0, 0, 0}},
      {"four jpeg bytes tried as tga", Bytes{0xFF, 0xD8, 0xFF, 0xE0}},
  };
  // Every refusal must return false and log at least one line. The failed image must not report
  // alpha.
  for (auto& c : cases) {
    test::LogCapture logs;
    Image image;
    EXPECT_FALSE(image.initWithImageData(c.data.data(), ssize_t(c.data.size()))) << c.name;
    EXPECT_FALSE(logs.lines().empty()) << c.name;
    EXPECT_FALSE(image.hasAlpha()) << c.name;
  }
  Image empty;
  // A null buffer with a nonzero length and a real buffer with length 0 are both refused.
  EXPECT_FALSE(empty.initWithImageData(nullptr, 10));
  EXPECT_FALSE(empty.initWithImageData(longDxt1.data(), 0));
}

// Sizes the data cannot hold are refused before their pixels are allocated
// (the check's own log line shows it came first); so are sides beyond the
// GL's largest texture once that is known.
TEST_F(ImageDecode, SizesBeyondTheDataRefusedFirst) {
  // Rewrites both IHDR sides of a valid 4 x 4 PNG and recomputes its CRC, so the file claims a
  // large size while holding only a few dozen bytes.
  auto patchedPng = [](uint32_t side) {
    Bytes png = test::encodePng(4, 4, PNG_COLOR_TYPE_RGB, 8, pattern(48));
    auto put32 = [&png](size_t at, uint32_t v) {
      for (int i = 0; i < 4; ++i) png[at + i] = uint8_t(v >> (24 - 8 * i));
    };
    put32(16, side);
    put32(20, side);
    put32(29, uint32_t(crc32(0, png.data() + 12, 17)));
    return png;
  };
  struct Case { const char* name; Bytes data; } cases[] = {
      {"png 8000 x 8000 in 80 bytes", patchedPng(8000)},
      {"pkm 4096 x 4096 of one block", pkm(4096, 4096, pattern(8))},
      {"dds 4096 x 4096 of one block", dds(4096, 4096, 1, "DXT1", pattern(8))},
      {"ktx 4096 x 4096 of one block", ktx(0x8C92, 4096, 4096, {pattern(8)})},
      {"tga raw 4096 x 4096", test::encodeTga(2, 4096, 4096, 32, false, pattern(64))},
      {"tga rle beyond its packets", test::encodeTga(10, 4096, 4096, 32, false, {0xFF, 1, 2, 3, 4})},
  };
  for (auto& c : cases) {
    test::LogCapture logs;
    Image image;
    EXPECT_FALSE(image.initWithImageData(c.data.data(), ssize_t(c.data.size()))) << c.name;
    // The "cannot hold" line shows the size-against-data check refused the file, not a failed
    // allocation or a later decode step.
    EXPECT_TRUE(logs.contains("cannot hold")) << c.name;
  }

  // With the largest texture side set to 64, a 65-pixel-wide image is refused while 64 x 64 still
  // loads.
  TextureCapabilities caps;
  caps.maxTextureSize = 64;
  setTextureCapabilities(caps);
  const Bytes wide = test::encodePng(65, 1, PNG_COLOR_TYPE_GRAY, 8, pattern(65));
  const Bytes fits = test::encodePng(64, 64, PNG_COLOR_TYPE_GRAY, 8, pattern(64 * 64));
  Image refused, loaded;
  EXPECT_FALSE(refused.initWithImageData(wide.data(), ssize_t(wide.size())));
  EXPECT_TRUE(loaded.initWithImageData(fits.data(), ssize_t(fits.size())));
}

// Format detection needs each header whole.
TEST(ImageDetect, Table) {
  // Detection is given the signature plus one byte. Each format is recognised at its minimum
  // length and read as unknown at one byte less.
  const unsigned char pngSig[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0};
  EXPECT_EQ(Image::detectFormat(pngSig, 9), Image::Format::PNG);
  EXPECT_EQ(Image::detectFormat(pngSig, 8), Image::Format::UNKNOWN);
  const unsigned char jpg[] = {0xFF, 0xD8, 0xFF, 0xE0, 0};
  EXPECT_EQ(Image::detectFormat(jpg, 5), Image::Format::JPG);
  EXPECT_EQ(Image::detectFormat(jpg, 4), Image::Format::UNKNOWN);
  // "MM" followed by big-endian 42 is the big-endian TIFF header.
  const unsigned char mm[] = {'M', 'M', 0, 42, 0};
  EXPECT_TRUE(Image::isTiff(mm, 5));
  // The KTX file holds a 64-byte header and 8 key-value bytes. Detection accepts 68 bytes but not
  // 67.
  Bytes k = ktx(0x8C92, 4, 4, {});
  EXPECT_EQ(Image::detectFormat(k.data(), 68), Image::Format::ATITC);
  EXPECT_EQ(Image::detectFormat(k.data(), 67), Image::Format::UNKNOWN);
  Bytes d = dds(4, 4, 1, "DXT1", {});
  EXPECT_EQ(Image::detectFormat(d.data(), 128), Image::Format::S3TC);
  EXPECT_EQ(Image::detectFormat(d.data(), 127), Image::Format::UNKNOWN);
}

// Raw data is copied only when the buffer covers width x height x 4.
TEST(ImageRaw, LengthChecked) {
  test::LogCapture logs;
  // A 2 x 3 RGBA image at 8 bits per channel needs 2 * 3 * 4 = 24 bytes.
  Bytes raw = pattern(2 * 3 * 4);
  Image ok;
  ASSERT_TRUE(ok.initWithRawData(raw.data(), ssize_t(raw.size()), 2, 3, 8, true));
  EXPECT_EQ(ok.getRenderFormat(), PixelFormat::RGBA8888);
  EXPECT_TRUE(ok.hasPremultipliedAlpha());
  EXPECT_EQ(Bytes(ok.getData(), ok.getData() + ok.getDataLen()), raw);
  Image shortBuffer, zero, negative;
  // One byte short (23), zero width and negative sides are all refused, and the short buffer logs
  // a line containing "shorter".
  EXPECT_FALSE(shortBuffer.initWithRawData(raw.data(), ssize_t(raw.size()) - 1, 2, 3, 8));
  EXPECT_FALSE(zero.initWithRawData(raw.data(), ssize_t(raw.size()), 0, 3, 8));
  EXPECT_FALSE(negative.initWithRawData(raw.data(), ssize_t(raw.size()), -2, -3, 8));
  EXPECT_TRUE(logs.contains("shorter"));
}

// Saving chooses PNG by a ".png" anywhere in the lower-cased name and reads
// back upright; the RGB flag drops alpha; other names save JPEG.
TEST(ImageSave, PngAndJpegRoundTrip) {
  const std::string dir = test::makeTempDir();
  Bytes picture = rgbaPicture(4, 3, true);
  Image image;
  ASSERT_TRUE(image.initWithRawData(picture.data(), ssize_t(picture.size()), 4, 3, 8, true));

  // "/A.PNG" checks that the name is lower-cased first, and "/c.png.bak" that ".png" may sit
  // anywhere. Only "/d.jpg" falls through to JPEG.
  struct Case { const char* file; bool toRGB; Image::Format type; PixelFormat format; } cases[] = {
      {"/A.PNG", false, Image::Format::PNG, PixelFormat::RGBA8888},
      {"/b.png", true, Image::Format::PNG, PixelFormat::RGB888},
      {"/c.png.bak", false, Image::Format::PNG, PixelFormat::RGBA8888},
      {"/d.jpg", false, Image::Format::JPG, PixelFormat::RGB888},
  };
  for (auto& c : cases) {
    const std::string path = dir + c.file;
    ASSERT_TRUE(image.saveToFile(path, c.toRGB)) << c.file;
    Bytes saved = test::readFile(path);
    Image back;
    ASSERT_TRUE(back.initWithImageData(saved.data(), ssize_t(saved.size()))) << c.file;
    EXPECT_EQ(back.getFileType(), c.type) << c.file;
    EXPECT_EQ(back.getRenderFormat(), c.format) << c.file;
    ASSERT_EQ(back.getWidth(), 4);
    ASSERT_EQ(back.getHeight(), 3);
    // Pixel stride in the read-back image: 4 when alpha was kept, 3 when saved as RGB or JPEG.
    const int channels = c.format == PixelFormat::RGBA8888 ? 4 : 3;
    // JPEG is lossy, so its channels may differ by up to 24; PNG must match exactly.
    const int tolerance = c.type == Image::Format::JPG ? 24 : 0;
    // Indices 0, 3, 8 and 11 are the four corners of the 4 x 3 grid, so a flipped or mirrored save
    // moves a corner's colour elsewhere.
    for (int px : {0, 3, 8, 11})  // corners: upright, not mirrored
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(back.getData()[px * channels + k], picture[px * 4 + k], tolerance)
            << c.file << " pixel " << px;
    std::remove(path.c_str());
  }

  // Premultiplied pixels are stored straight and premultiply back alike.
  Bytes translucent = rgbaPicture(4, 3, false);
  Image source;
  ASSERT_TRUE(source.initWithRawData(translucent.data(), ssize_t(translucent.size()), 4, 3, 8));
  source.premultipliedAlpha();
  ASSERT_TRUE(source.saveToFile(dir + "/t.png", false));
  Bytes saved = test::readFile(dir + "/t.png");
  Image back;
  ASSERT_TRUE(back.initWithImageData(saved.data(), ssize_t(saved.size())));
  for (ssize_t i = 0; i < back.getDataLen(); ++i) EXPECT_NEAR(back.getData()[i], source.getData()[i], 1);
  std::remove((dir + "/t.png").c_str());

  // Failures report false: an unwritable place and a format that cannot be saved.
  test::LogCapture logs;
  // The directory does not exist, so the file cannot be opened for writing.
  EXPECT_FALSE(image.saveToFile(dir + "/missing/dir/x.png", false));
  Bytes grey = test::encodePng(2, 1, PNG_COLOR_TYPE_GRAY, 8, {1, 2});
  Image greyImage;
  ASSERT_TRUE(greyImage.initWithImageData(grey.data(), ssize_t(grey.size())));
  // A greyscale PNG loads as I8, and saving that format must fail instead of writing a file.
  EXPECT_FALSE(greyImage.saveToFile(dir + "/g.png"));
  Image emptyImage;
  // An Image that was never initialised has no data and must not save.
  EXPECT_FALSE(emptyImage.saveToFile(dir + "/e.png"));
  EXPECT_FALSE(logs.lines().empty());
  std::remove(dir.c_str());
}

// Premultiplying: c * (a + 1) >> 8.
TEST(ImagePremultiply, Rule) {
  // Three pixels: alpha 128 halves the colours, alpha 255 keeps them (c * 256 >> 8 = c), and alpha
  // 0 zeroes them.
  Bytes px = {200, 100, 50, 128, 10, 20, 30, 255, 90, 80, 70, 0};
  Image image;
  ASSERT_TRUE(image.initWithRawData(px.data(), ssize_t(px.size()), 3, 1, 8));
  EXPECT_FALSE(image.hasPremultipliedAlpha());
  image.premultipliedAlpha();
  EXPECT_TRUE(image.hasPremultipliedAlpha());
  EXPECT_EQ(Bytes(image.getData(), image.getData() + 12),
            (Bytes{100, 50, 25, 128, 10, 20, 30, 255, 0, 0, 0, 0}));
}

// The PVR v2 premultiplied setting applies to images loaded afterwards.
TEST(ImagePVR, PremultipliedSetting) {
  // A 2 x 2 PVR v2 image whose 16 bytes are one level; by default PVR v2 loads as not
  // premultiplied.
  Bytes p = pvr2(2, 2, 0x12, pattern(16));
  Image before;
  ASSERT_TRUE(before.initWithImageData(p.data(), ssize_t(p.size())));
  EXPECT_FALSE(before.hasPremultipliedAlpha());
  // The setting is read at load time, so only images loaded after it is switched on report
  // premultiplied alpha. It is switched off again right after the load so later tests see the
  // default.
  Image::setPVRImagesHavePremultipliedAlpha(true);
  Image after;
  ASSERT_TRUE(after.initWithImageData(p.data(), ssize_t(p.size())));
  Image::setPVRImagesHavePremultipliedAlpha(false);
  EXPECT_TRUE(after.hasPremultipliedAlpha());
}

// Files are read through the file utilities; the path is kept; missing files fail.
TEST(ImageFile, LoadsThroughFileUtils) {
  // The temporary directory is removed by TempDir when it goes out of scope.
  test::TempDir dir;
  Bytes png = test::encodePng(2, 1, PNG_COLOR_TYPE_GRAY, 8, {5, 6});
  const std::string path = dir.path() + "g.png";
  ASSERT_TRUE(test::writeFile(path, png));
  Image image;
  ASSERT_TRUE(image.initWithImageFile(path));
  // The path passed in must be stored on the image unchanged, through both the normal and the
  // thread-safe loader.
  EXPECT_EQ(image.getFilePath(), path);
  EXPECT_EQ(image.getRenderFormat(), PixelFormat::I8);
  Image threadSafe;
  ASSERT_TRUE(threadSafe.initWithImageFileThreadSafe(path));
  EXPECT_EQ(threadSafe.getFilePath(), path);

  test::LogCapture logs;
  Image missing;
  // A missing file makes both loaders return false.
  EXPECT_FALSE(missing.initWithImageFile(dir.path() + "none.png"));
  EXPECT_FALSE(missing.initWithImageFileThreadSafe(dir.path() + "none.png"));

  const std::string tgaPath = dir.path() + "t.tga";
  ASSERT_TRUE(test::writeFile(tgaPath, test::encodeTga(3, 1, 1, 8, false, {7})));
  // tgaLoad returns a heap record that tgaDestroy must free. A grey 1 x 1 file reads with status
  // TGA_OK, and a missing file gives nullptr.
  sImageTGA* record = tgaLoad(tgaPath.c_str());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->status, TGA_OK);
  tgaDestroy(record);
  EXPECT_EQ(tgaLoad((dir.path() + "none.tga").c_str()), nullptr);
}
