/*
 * Tests Texture2D's pixel-format conversion, its uploads and their effects on GL state. The plain
 * TEST cases call the static conversion and format-table functions directly. The TextureTest
 * fixture resets the default alpha pixel format to AUTO before and after each case, builds solid
 * RGBA images with rgbaImage(), and reads back what a texture draws with drawn(). drawn() renders
 * the texture over an 8 x 8 target with blending off and returns the centre pixel. Other cases
 * query GL directly after an upload: unpack alignment, filters, opaque marks, and whether a GL
 * name was created or deleted.
 */
#include "platform/GLDraw.h"
#include "renderer/Texture2D.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/Director.h"
#include "foundation/Image.h"
#include "platform/GL.h"
#include "renderer/Configuration.h"
#include "nodes/Grabber.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "support/GLCallRecorder.h"
#include "support/GLTestContext.h"
#include "support/LogCapture.h"

namespace kite {
namespace {

using PF = Texture2D::PixelFormat;
using Bytes = std::vector<uint8_t>;

class TextureTest : public test::GLRenderTest {
 protected:
  void SetUp() override {
    test::GLRenderTest::SetUp();
    if (IsSkipped()) return;
    // The default alpha format is static state shared by every texture; resetting it here and in
    // TearDown keeps ImageFormatChoice's RGBA4444 default from reaching other cases.
    Texture2D::setDefaultAlphaPixelFormat(PF::AUTO);
  }
  void TearDown() override { Texture2D::setDefaultAlphaPixelFormat(PF::AUTO); }

  // Repeats one pixel's bytes w x h times into a raw 8-bit image; the image is autoreleased, so
  // callers do not release it.
  static Image* rgbaImage(int w, int h, const Bytes& pixel, bool premultiplied = false) {
    Bytes data;
    for (int i = 0; i < w * h; ++i) data.insert(data.end(), pixel.begin(), pixel.end());
    auto* image = new Image();
    image->autorelease();
    EXPECT_TRUE(image->initWithRawData(data.data(), ssize_t(data.size()), w, h, 8, premultiplied));
    return image;
  }

  // Draws the texture over the whole target and reads the pixel in the middle.
  static std::array<uint8_t, 4> drawn(Texture2D* texture) {
    test::OffscreenTarget target(8, 8);
    glDisable(GL_BLEND);
    // Clearing to transparent black means a texture that draws nothing reads (0, 0, 0, 0) instead
    // of earlier pixels.
    glClearColor(0, 0, 0, 0);
    GL::clear(GL_COLOR_BUFFER_BIT);
    texture->drawInRect(Rect(-1, -1, 2, 2));
    return target.pixel(4, 4);
  }
};

// Copies the 16-bit value in the machine's own byte order, the layout a converter writing 16-bit
// pixels produces.
Bytes shortBytes(uint16_t v) {
  Bytes out(2);
  std::memcpy(out.data(), &v, 2);
  return out;
}

// One conversion: input bytes in format from, the requested format to, and the exact bytes and
// format convertDataToFormat must return.
struct ConversionCase {
  PF from;
  PF to;
  Bytes in;
  Bytes out;
  PF result;
};

// Every conversion pair the formats offer, with the exact bytes each makes;
// pairs not offered give the input back in its own format.
TEST(TextureConversion, TableOfFormats) {
  // Worked values: RGBA4444 keeps each channel's top four bits, so alpha 128 becomes 8 in 0xFFF8.
  // RGB5A1 sets its alpha bit only from 128 up, giving 0xFFFF for 128 and 0xFFFE for 127. RGB565
  // of (0x12, 0x34, 0x56) is (0x12 >> 3) << 11 | (0x34 >> 2) << 5 | (0x56 >> 3) = 0x1000 | 0x1A0 |
  // 0x0A = 0x11AA. I8 weights red 0.299, green 0.587 and blue 0.114, so 255 red gives 76, 255
  // green 150 and 255 blue 29.
  const ConversionCase cases[] = {
      {PF::RGBA8888, PF::RGBA4444, {255, 255, 255, 128}, shortBytes(0xFFF8), PF::RGBA4444},
      {PF::RGBA8888, PF::RGB5A1, {255, 255, 255, 128}, shortBytes(0xFFFF), PF::RGB5A1},
      {PF::RGBA8888, PF::RGB5A1, {255, 255, 255, 127}, shortBytes(0xFFFE), PF::RGB5A1},
      {PF::RGBA8888, PF::RGB565, {0x12, 0x34, 0x56, 9}, shortBytes(0x11AA), PF::RGB565},
      {PF::RGBA8888, PF::RGB888, {1, 2, 3, 4}, {1, 2, 3}, PF::RGB888},
      {PF::RGBA8888, PF::A8, {1, 2, 3, 4}, {4}, PF::A8},
      {PF::RGBA8888, PF::I8, {255, 0, 0, 4}, {76}, PF::I8},
      {PF::RGBA8888, PF::AI88, {0, 255, 0, 7}, {150, 7}, PF::AI88},
      {PF::RGB888, PF::RGB565, {255, 0, 0}, shortBytes(0xF800), PF::RGB565},
      {PF::RGB888, PF::I8, {255, 0, 0}, {76}, PF::I8},
      {PF::RGB888, PF::RGBA8888, {1, 2, 3}, {1, 2, 3, 255}, PF::RGBA8888},
      {PF::RGB888, PF::AI88, {0, 0, 255}, {29, 255}, PF::AI88},
      {PF::RGB888, PF::RGBA4444, {0x10, 0x20, 0x30}, shortBytes(0x123F), PF::RGBA4444},
      {PF::RGB888, PF::RGB5A1, {0, 0, 0}, shortBytes(0x0001), PF::RGB5A1},
      {PF::I8, PF::RGBA8888, {9}, {9, 9, 9, 255}, PF::RGBA8888},
      {PF::I8, PF::RGB888, {9}, {9, 9, 9}, PF::RGB888},
      {PF::I8, PF::RGB565, {255}, shortBytes(0xFFFF), PF::RGB565},
      {PF::I8, PF::AI88, {9}, {9, 255}, PF::AI88},
      {PF::I8, PF::RGBA4444, {0x80}, shortBytes(0x888F), PF::RGBA4444},
      {PF::AI88, PF::RGBA8888, {9, 8}, {9, 9, 9, 8}, PF::RGBA8888},
      {PF::AI88, PF::RGB888, {9, 8}, {9, 9, 9}, PF::RGB888},
      {PF::AI88, PF::A8, {9, 8}, {8}, PF::A8},
      {PF::AI88, PF::I8, {9, 8}, {9}, PF::I8},
      {PF::AI88, PF::RGB5A1, {255, 0}, shortBytes(0xFFFE), PF::RGB5A1},
      {PF::AI88, PF::RGBA4444, {0xF0, 0x80}, shortBytes(0xFFF8), PF::RGBA4444},
      // Not offered: A8 from sources without alpha, 16-bit sources, AUTO.
      {PF::RGB888, PF::A8, {1, 2, 3}, {1, 2, 3}, PF::RGB888},
      {PF::I8, PF::A8, {1}, {1}, PF::I8},
      {PF::RGB565, PF::RGBA8888, {1, 2}, {1, 2}, PF::RGB565},
      {PF::RGBA8888, PF::AUTO, {1, 2, 3, 4}, {1, 2, 3, 4}, PF::RGBA8888},
      {PF::RGBA8888, PF::BGRA8888, {1, 2, 3, 4}, {1, 2, 3, 4}, PF::RGBA8888},
      // A trailing partial pixel is dropped.
      {PF::RGB888, PF::I8, {255, 0, 0, 7, 7}, {76}, PF::I8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.from) << " -> " << int(c.to));
    unsigned char* out = nullptr;
    ssize_t outLen = 0;
    const PF result =
        Texture2D::convertDataToFormat(c.in.data(), ssize_t(c.in.size()), c.from, c.to, &out, &outLen);
    EXPECT_EQ(result, c.result);
    // Comparing exactly outLen bytes means the 5-byte RGB888 input must give a single I8 byte,
    // with its partial second pixel dropped.
    EXPECT_EQ(Bytes(out, out + outLen), c.out);
    // For pairs that are not offered the returned buffer is the input itself, so only a separate
    // output buffer is freed.
    if (out != c.in.data()) free(out);
  }
}

// The format table, the names and the bits agree with the formats' layouts.
TEST(TextureConversion, FormatNamesAndBits) {
  EXPECT_EQ(Texture2D::getPixelFormatInfoMap().size(), 13u);
  EXPECT_FALSE(Texture2D::getPixelFormatInfoMap().at(PF::A8).alpha);
  EXPECT_EQ(Texture2D::getBitsPerPixelForFormat(PF::RGB888), 24u);
  // PVRTC2A counts 2 bits per pixel, while AUTO and ETC report 0 from this function.
  EXPECT_EQ(Texture2D::getBitsPerPixelForFormat(PF::PVRTC2A), 2u);
  EXPECT_EQ(Texture2D::getBitsPerPixelForFormat(PF::AUTO), 0u);
  EXPECT_EQ(Texture2D::getBitsPerPixelForFormat(PF::ETC), 0u);
  Texture2D texture;
  // A default-constructed texture is in AUTO, which has no name string.
  EXPECT_EQ(texture.getStringForFormat(), nullptr);  // AUTO
}

// The unpack alignment follows the bytes per row of a single level.
TEST_F(TextureTest, UnpackAlignmentFromRowBytes) {
  struct Case {
    PF format;
    int width;
    int bytesPerPixel;
    int alignment;
  };
  // The alignment is the largest of 8, 4, 2 and 1 that divides the row bytes. For example, 3-wide
  // RGB888 rows are 9 bytes, giving 1; 4-wide RGBA8888 rows are 16, giving 8; 2-wide RGB565 rows
  // are 4, giving 4.
  const Case cases[] = {{PF::RGB888, 3, 3, 1}, {PF::RGBA8888, 4, 4, 8}, {PF::RGB565, 2, 2, 4},
                        {PF::A8, 2, 1, 2},     {PF::AI88, 1, 2, 2},     {PF::I8, 8, 1, 8}};
  for (const auto& c : cases) {
    // Two tightly packed rows of width x bytesPerPixel bytes, so the length matches the level
    // exactly.
    Bytes data(size_t(c.width) * 2 * c.bytesPerPixel, 0x40);
    Texture2D texture;
    ASSERT_TRUE(texture.initWithData(data.data(), ssize_t(data.size()), c.format, c.width, 2,
                                     Size(float(c.width), 2)));
    GLint alignment = 0;
    // Read back from GL, so the value checked is what the upload left set.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, c.alignment) << int(c.format);
    EXPECT_EQ(texture.getPixelFormat(), c.format);
    EXPECT_NE(texture.getName(), 0u);
  }
}

// An RGBA image uploaded in each target format shows the converted colour
// when drawn (tolerance for the 4- and 5-bit channels).
TEST_F(TextureTest, EveryFormatFromImageDraws) {
  struct Case {
    PF format;
    std::array<int, 4> expected;
    int tolerance;
  };
  // I8 and AI88 expect the luminance 0.299 x 200 + 0.587 x 100 + 0.114 x 50 = 124. A8 keeps only
  // alpha 255, so its colour draws as 0. The tolerances cover one 4-bit step (17) or about one
  // 5-bit step.
  const Case cases[] = {
      {PF::RGBA8888, {200, 100, 50, 255}, 1}, {PF::RGB888, {200, 100, 50, 255}, 1},
      {PF::RGB565, {200, 100, 50, 255}, 9},   {PF::RGBA4444, {200, 100, 50, 255}, 17},
      {PF::RGB5A1, {200, 100, 50, 255}, 9},   {PF::A8, {0, 0, 0, 255}, 1},
      {PF::I8, {124, 124, 124, 255}, 1},      {PF::AI88, {124, 124, 124, 255}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.format));
    Texture2D texture;
    ASSERT_TRUE(texture.initWithImage(rgbaImage(2, 2, {200, 100, 50, 255}), c.format));
    EXPECT_EQ(texture.getPixelFormat(), c.format);
    // drawn() needs the texture to carry a shader program for its format.
    ASSERT_NE(texture.getGLProgram(), nullptr);
    const auto rgba = drawn(&texture);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(rgba[i], c.expected[i], c.tolerance) << "channel " << i;
  }
}

// Targets an image's format cannot reach keep that format; AUTO keeps it too;
// the premultiplied mark comes from the image.
TEST_F(TextureTest, ImageFormatChoice) {
  Texture2D autoTexture;
  // The true argument marks the image premultiplied; under AUTO the image's RGBA8888 is kept and
  // the mark passes to the texture.
  ASSERT_TRUE(autoTexture.initWithImage(rgbaImage(2, 2, {1, 2, 3, 4}, true)));
  EXPECT_EQ(autoTexture.getPixelFormat(), PF::RGBA8888);
  EXPECT_TRUE(autoTexture.hasPremultipliedAlpha());
  EXPECT_STREQ(autoTexture.getStringForFormat(), "RGBA8888");
  EXPECT_FLOAT_EQ(autoTexture.getMaxS(), 1.0f);

  // An RGBA image passed without a format is converted to whatever default alpha format is set.
  Texture2D::setDefaultAlphaPixelFormat(PF::RGBA4444);
  Texture2D fromDefault;
  ASSERT_TRUE(fromDefault.initWithImage(rgbaImage(2, 2, {1, 2, 3, 4})));
  EXPECT_EQ(fromDefault.getPixelFormat(), PF::RGBA4444);

  Texture2D nothing;
  EXPECT_FALSE(nothing.initWithImage(nullptr));
  Image tooLarge;
  const int max = Configuration::getInstance()->getMaxTextureSize();
  Bytes row(size_t(max + 1) * 4, 0);
  ASSERT_TRUE(tooLarge.initWithRawData(row.data(), ssize_t(row.size()), max + 1, 1, 8));
  // An image one pixel wider than the maximum texture size is refused like a null image, and no GL
  // name is made.
  EXPECT_FALSE(nothing.initWithImage(&tooLarge));
  EXPECT_EQ(nothing.getName(), 0u);
}

// Several levels get mipmap filtering; a 5 x 3 base takes 2 x 1 and 1 x 1 levels.
TEST_F(TextureTest, MipmapsAndFilters) {
  Bytes base(5 * 3 * 4, 1), second(2 * 1 * 4, 2), third(4, 3);
  // Level lengths are 5 x 3 x 4 = 60, 2 x 1 x 4 = 8 and 1 x 1 x 4 = 4 bytes, each level half the
  // one before, rounded down.
  MipmapInfo levels[3];
  levels[0].address = base.data(), levels[0].len = int(base.size());
  levels[1].address = second.data(), levels[1].len = int(second.size());
  levels[2].address = third.data(), levels[2].len = int(third.size());
  Texture2D texture;
  ASSERT_TRUE(texture.initWithMipmaps(levels, 3, PF::RGBA8888, 5, 3));
  EXPECT_TRUE(texture.hasMipmaps());
  GLint filter = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  EXPECT_EQ(filter, GL_LINEAR_MIPMAP_NEAREST);

  texture.setAliasTexParameters();
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  // Alias parameters switch the filter to nearest sampling but keep the mipmap form.
  EXPECT_EQ(filter, GL_NEAREST_MIPMAP_NEAREST);

  // Without a GL name only the flag changes; the next upload filters nearest.
  Texture2D empty;
  test::GLCallRecorder calls;
  empty.setAliasTexParameters();
  EXPECT_EQ(calls.total(), 0);
  // The flag set while the texture had no name is applied at this upload, so its single level
  // filters GL_NEAREST.
  ASSERT_TRUE(empty.initWithData(base.data(), ssize_t(base.size()), PF::RGBA8888, 5, 3, Size()));
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  EXPECT_EQ(filter, GL_NEAREST);

  Texture2D generated;
  Bytes square(4 * 4 * 4, 9);
  ASSERT_TRUE(generated.initWithData(square.data(), ssize_t(square.size()), PF::RGBA8888, 4, 4, Size()));
  EXPECT_FALSE(generated.hasMipmaps());
  generated.generateMipmap();
  EXPECT_TRUE(generated.hasMipmaps());
}

// A level shorter than GL would read is refused before any GL call is made.
TEST_F(TextureTest, ShortLevelRefused) {
  test::LogCapture log;
  // 3 x 2 RGB888 rows are 9 bytes at alignment 1, so 18 bytes are needed; 17 is one short.
  Bytes data(3 * 2 * 3 - 1, 0);
  Texture2D texture;
  test::GLCallRecorder calls;
  EXPECT_FALSE(texture.initWithData(data.data(), ssize_t(data.size()), PF::RGB888, 3, 2, Size()));
  EXPECT_EQ(calls.count("glTexImage2D"), 0);
  EXPECT_EQ(texture.getName(), 0u);
  EXPECT_TRUE(log.contains("needs"));
}

// A level GL refuses fails the upload and deletes the GL name it made.
TEST_F(TextureTest, FailedUploadDeletesItsName) {
  test::LogCapture log;
  Texture2D texture;
  // Twice the maximum size makes GL reject the upload itself, the failure path under test.
  const int tooWide = Configuration::getInstance()->getMaxTextureSize() * 2;
  test::GLCallRecorder calls;
  // Null data with length 0 passes the length check, so the failure comes from GL rather than from
  // the data size.
  EXPECT_FALSE(texture.initWithData(nullptr, 0, PF::RGBA8888, tooWide, 1, Size()));
  EXPECT_EQ(calls.count("glDeleteTextures"), 1);
  EXPECT_EQ(texture.getName(), 0u);
  EXPECT_EQ(texture.getPixelsWide(), 0);
  EXPECT_TRUE(log.contains("failed to upload"));
  // The error from the failed upload must have been consumed, so nothing stays pending for later
  // GL calls.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Sub-rectangle updates need a GL name and land in the texture.
TEST_F(TextureTest, UpdateWithData) {
  Texture2D texture;
  const uint8_t red[4] = {255, 0, 0, 255};
  // With no GL name yet, the update is refused.
  EXPECT_FALSE(texture.updateWithData(red, 0, 0, 1, 1));
  ASSERT_TRUE(texture.initWithImage(rgbaImage(1, 1, {0, 0, 255, 255})));
  EXPECT_TRUE(texture.updateWithData(red, 0, 0, 1, 1));
  const auto rgba = drawn(&texture);
  EXPECT_EQ(rgba[0], 255);
  EXPECT_EQ(rgba[2], 0);
}

// An update sets the alignment its packed rows need, whatever another
// upload or a script left: 3 x 2 RGB rows of 9 bytes read at alignment 8
// would take the second row from byte 16, past the data.
TEST_F(TextureTest, UpdateSetsItsOwnAlignment) {
  Texture2D texture;
  Bytes zero(18, 0);
  ASSERT_TRUE(texture.initWithData(zero.data(), ssize_t(zero.size()), PF::RGB888, 3, 2, Size(3, 2)));
  const Bytes rows = {255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0};
  // An alignment of 8 left behind elsewhere; updateWithData must set its own for 9-byte rows.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
  ASSERT_TRUE(texture.updateWithData(rows.data(), 0, 0, 3, 2));
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  // Attaching the texture to a framebuffer lets glReadPixels read its texels back, and pack
  // alignment 1 keeps the 12-byte RGBA rows tight in texels.
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.getName(), 0);
  Bytes texels(3 * 2 * 4, 7);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, 3, 2, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  // Texels 0 to 2 are row 0, built from the first 9 bytes (red); texels 3 to 5 are row 1, built
  // from the next 9 (green).
  for (int i = 0; i < 6; ++i) {
    const bool top = i >= 3;
    EXPECT_EQ(texels[size_t(i) * 4 + 0], top ? 0 : 255) << i;
    EXPECT_EQ(texels[size_t(i) * 4 + 1], top ? 255 : 0) << i;
  }
}

// The opaque mark: formats without alpha and 32-bit texels all at alpha 255;
// a partial upload with a translucent texel, a render-target use and a
// deleted name clear it.
TEST_F(TextureTest, OpaqueMarks) {
  struct Row {
    const char* what;
    Texture2D::PixelFormat format;
    std::vector<uint8_t> texels;  // 2 x 1
    bool opaque;
  };
  // Per the table, only RGBA8888 and BGRA8888 with every alpha at 255, and RGB888, get the mark;
  // A8 and AI88 stay unmarked even at alpha 255, and an upload with no data is unmarked.
  const Row rows[] = {
      {"rgba all 255", Texture2D::PixelFormat::RGBA8888, {1, 2, 3, 255, 4, 5, 6, 255}, true},
      {"rgba one 254", Texture2D::PixelFormat::RGBA8888, {1, 2, 3, 255, 4, 5, 6, 254}, false},
      {"bgra all 255", Texture2D::PixelFormat::BGRA8888, {1, 2, 3, 255, 4, 5, 6, 255}, true},
      {"rgb", Texture2D::PixelFormat::RGB888, {1, 2, 3, 4, 5, 6, 0, 0}, true},
      {"alpha only", Texture2D::PixelFormat::A8, {255, 255, 0, 0, 0, 0, 0, 0}, false},
      {"luminance-alpha", Texture2D::PixelFormat::AI88, {9, 255, 9, 255, 0, 0, 0, 0}, false},
      {"rgba, no data", Texture2D::PixelFormat::RGBA8888, {}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Texture2D texture;
    ASSERT_TRUE(texture.initWithData(row.texels.empty() ? nullptr : row.texels.data(),
                                     static_cast<ssize_t>(row.texels.size()), row.format, 2, 1,
                                     Size(2, 1)));
    EXPECT_EQ(GL::isTextureOpaque(texture.getName()), row.opaque);
  }

  Texture2D texture;
  const uint8_t opaque[8] = {1, 2, 3, 255, 4, 5, 6, 255};
  ASSERT_TRUE(texture.initWithData(opaque, 8, Texture2D::PixelFormat::RGBA8888, 2, 1, Size(2, 1)));
  const uint32_t name = texture.getName();
  ASSERT_TRUE(texture.updateWithData(opaque, 0, 0, 2, 1));
  EXPECT_TRUE(GL::isTextureOpaque(name));
  const uint8_t translucent[4] = {1, 2, 3, 128};
  // A one-texel update at x = 1 with alpha 128 clears the mark set by the full opaque upload.
  ASSERT_TRUE(texture.updateWithData(translucent, 1, 0, 1, 1));
  EXPECT_FALSE(GL::isTextureOpaque(name));
  // Re-initialising with opaque data marks the texture again before the grab.
  ASSERT_TRUE(texture.initWithData(opaque, 8, Texture2D::PixelFormat::RGBA8888, 2, 1, Size(2, 1)));
  ASSERT_TRUE(GL::isTextureOpaque(texture.getName()));
  Grabber grabber;
  grabber.grab(&texture);
  EXPECT_FALSE(GL::isTextureOpaque(texture.getName()));
  // Marked by hand so that the release below shows that deleting the name clears the mark.
  GL::setTextureOpaque(texture.getName(), true);
  // The name is kept because the check after the release needs it.
  const uint32_t last = texture.getName();
  texture.releaseGLTexture();
  EXPECT_FALSE(GL::isTextureOpaque(last));
}

// Frame insets fall back to the texture-wide insets; none recorded is no crash.
TEST_F(TextureTest, NinePatchInsets) {
  Texture2D texture;
  auto* frame = reinterpret_cast<SpriteFrame*>(0x10);
  EXPECT_FALSE(texture.isContain9PatchInfo());
  // With no insets recorded, the lookup returns an empty rect.
  EXPECT_EQ(texture.getSpriteFrameCapInset(frame).size.width, 0.0f);
  // A null frame records the texture-wide inset that any frame falls back to.
  texture.addSpriteFrameCapInset(nullptr, Rect(1, 1, 2, 2));
  texture.addSpriteFrameCapInset(frame, Rect(3, 3, 4, 4));
  EXPECT_EQ(texture.getSpriteFrameCapInset(frame).origin.x, 3.0f);
  texture.removeSpriteFrameCapInset(frame);
  // Once the frame's own inset is removed, the lookup falls back to the texture-wide one at origin
  // 1.
  EXPECT_EQ(texture.getSpriteFrameCapInset(frame).origin.x, 1.0f);
  EXPECT_EQ(texture.getDescription(),
            "<Texture2D | Name = 0 | Dimensions = 0 x 0 | Coordinates = (0.00, 0.00)>");
}

}  // namespace
}  // namespace kite

namespace kite {
namespace {

// System-font text becomes a premultiplied RGBA texture; empty text and an
// unknown vertical alignment fail.
TEST_F(TextureTest, InitWithString) {
  auto* texture = new Texture2D();
  ASSERT_TRUE(texture->initWithString("Hello", "DejaVu Sans", 20));
  // Glyph sizes vary with the font renderer, so the size is only bounded from below.
  EXPECT_GT(texture->getPixelsWide(), 20);
  EXPECT_GT(texture->getPixelsHigh(), 10);
  EXPECT_NE(texture->getName(), 0u);
  EXPECT_TRUE(texture->hasPremultipliedAlpha());
  EXPECT_EQ(texture->getPixelFormat(), PF::RGBA8888);
  texture->release();

  auto* empty = new Texture2D();
  // Empty text gives no texture.
  EXPECT_FALSE(empty->initWithString("", "DejaVu Sans", 20));
  FontDefinition definition;
  definition._fontName = "DejaVu Sans";
  definition._fontSize = 12;
  // A value cast into TextVAlignment that initWithString does not recognise, so it must refuse the
  // text and log the vertical alignment.
  definition._vertAlignment = static_cast<TextVAlignment>(7);
  test::LogCapture log;
  EXPECT_FALSE(empty->initWithString("x", definition));
  EXPECT_TRUE(log.contains("vertical alignment"));
  empty->release();
}

}  // namespace
}  // namespace kite
