#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "platform/FontDefinition.h"
#include "platform/host/SystemFont.h"
#include "platform/ios/Device.h"

using namespace kite;

namespace {

struct Bitmap {
  Data data;
  int width = -1;
  int height = -1;
  bool premultiplied = false;

  const unsigned char* pixel(int x, int y) const { return data.getBytes() + (y * width + x) * 4; }
  int firstInkedRow() const {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (pixel(x, y)[3]) return y;
    return -1;
  }
  int firstInkedColumn() const {
    for (int x = 0; x < width; ++x)
      for (int y = 0; y < height; ++y)
        if (pixel(x, y)[3]) return x;
    return -1;
  }
};

FontDefinition definition(float boxWidth = 0, float boxHeight = 0) {
  FontDefinition def;
  def._fontName = "DejaVu Sans";
  def._fontSize = 20;
  def._dimensions = Size(boxWidth, boxHeight);
  def._fontFillColor = Color3B(255, 0, 0);
  return def;
}

Bitmap render(const char* text, const FontDefinition& def, Device::TextAlign align = Device::TextAlign::TOP_LEFT) {
  Bitmap b;
  b.data = Device::getTextureDataForText(text, def, align, b.width, b.height, b.premultiplied);
  return b;
}

}  // namespace

// Unbounded text gives a bitmap of the measured size, premultiplied RGBA.
TEST(DeviceText, MeasuredSizeAndPremultipliedPixels) {
  Bitmap b = render("Hello", definition());
  ASSERT_FALSE(b.data.isNull());
  EXPECT_TRUE(b.premultiplied);
  EXPECT_EQ(b.height, 23);  // one line of DejaVu Sans at 20 pixels
  EXPECT_GT(b.width, 40);
  EXPECT_LT(b.width, 60);
  EXPECT_EQ(b.data.getSize(), static_cast<int64_t>(b.width) * b.height * 4);
  int inked = 0, opaque = 0;
  for (int i = 0; i < b.width * b.height; ++i) {
    const unsigned char* p = b.data.getBytes() + i * 4;
    ASSERT_EQ(p[0], p[3]) << i;  // red at full strength equals alpha
    ASSERT_EQ(p[1], 0);
    ASSERT_EQ(p[2], 0);
    inked += p[3] > 0;
    opaque += p[3] == 255;
  }
  EXPECT_GT(opaque, 0);
  EXPECT_LT(inked, b.width * b.height);

  // Half fill alpha halves every channel.
  FontDefinition half = definition();
  half._fontAlpha = 128;
  Bitmap h = render("Hello", half);
  ASSERT_EQ(h.data.getSize(), b.data.getSize());
  for (int i = 0; i < b.width * b.height * 4; ++i) ASSERT_NEAR(h.data.getBytes()[i], b.data.getBytes()[i] / 2, 1);
}

// A stroke widens the box by twice the rounded-up stroke size on each axis.
TEST(DeviceText, StrokeMargin) {
  Bitmap plain = render("Ab", definition());
  FontDefinition def = definition();
  def._stroke._strokeEnabled = true;
  def._stroke._strokeSize = 1.5f;
  def._stroke._strokeColor = Color3B(0, 0, 255);
  Bitmap stroked = render("Ab", def);
  EXPECT_EQ(stroked.width, plain.width + 4);
  EXPECT_EQ(stroked.height, plain.height + 4);
  bool blue = false;
  for (int i = 0; i < stroked.width * stroked.height && !blue; ++i) blue = stroked.data.getBytes()[i * 4 + 2] > 0;
  EXPECT_TRUE(blue);
  // An undefined stroke size strokes nothing.
  def._stroke._strokeSize = std::numeric_limits<float>::quiet_NaN();
  Bitmap undefined = render("Ab", def);
  EXPECT_EQ(undefined.width, plain.width);
}

// In a taller box the text starts at the top, half the gap down, or the whole gap down.
TEST(DeviceText, VerticalAlignment) {
  Bitmap measured = render("Hi", definition());
  const int gap = 100 - measured.height;
  Bitmap top = render("Hi", definition(0, 100), Device::TextAlign::TOP);
  Bitmap centre = render("Hi", definition(0, 100), Device::TextAlign::CENTER);
  Bitmap bottom = render("Hi", definition(0, 100), Device::TextAlign::BOTTOM);
  ASSERT_EQ(top.height, 100);
  EXPECT_EQ(centre.firstInkedRow() - top.firstInkedRow(), gap / 2);
  EXPECT_EQ(bottom.firstInkedRow() - top.firstInkedRow(), gap);
  EXPECT_EQ(top.firstInkedRow(), measured.firstInkedRow());
}

// In a wider box the text sits left, centred or right.
TEST(DeviceText, HorizontalAlignment) {
  Bitmap measured = render("Hi", definition());
  const int gap = 200 - measured.width;
  Bitmap left = render("Hi", definition(200, 0), Device::TextAlign::TOP_LEFT);
  Bitmap centre = render("Hi", definition(200, 0), Device::TextAlign::TOP);
  Bitmap right = render("Hi", definition(200, 0), Device::TextAlign::TOP_RIGHT);
  ASSERT_EQ(left.width, 200);
  EXPECT_NEAR(centre.firstInkedColumn() - left.firstInkedColumn(), gap / 2.0, 1);
  EXPECT_NEAR(right.firstInkedColumn() - left.firstInkedColumn(), gap, 1);
}

// Text wraps at spaces within the box width; a line feed starts a line.
TEST(DeviceText, Wrapping) {
  Bitmap one = render("aaa", definition());
  Bitmap wrapped = render("aaa bbb ccc", definition(60, 0));
  EXPECT_EQ(wrapped.width, 60);
  EXPECT_EQ(wrapped.height, 3 * one.height);
  EXPECT_EQ(render("a\nb", definition()).height, 2 * one.height);
}

// A font path names the font by its bare name; unknown names fall back to the system font.
TEST(DeviceText, FontLookup) {
  Bitmap byFamily = render("Kite", definition());
  FontDefinition path = definition();
  path._fontName = "fonts/DejaVu Sans.ttf";
  FontDefinition unknown = definition();
  unknown._fontName = "NoSuchFamilyAnywhere";
  for (const auto& def : {path, unknown}) {
    Bitmap b = render("Kite", def);
    ASSERT_EQ(b.data.getSize(), byFamily.data.getSize()) << def._fontName;
    EXPECT_EQ(0, memcmp(b.data.getBytes(), byFamily.data.getBytes(), b.data.getSize())) << def._fontName;
  }
}

// The kept faces are bounded and shared: a font opened before twenty other
// sizes pushed its face out of the cache still measures and draws with it,
// and a later text of its size comes out as the first did.
TEST(DeviceText, CachedFacesOutliveTheCache) {
  host::SystemFont::forgetCachedFonts();
  const Bitmap first = render("Kite", definition());
  host::SystemFont held;
  ASSERT_TRUE(held.open("DejaVu Sans", 20));
  for (int size = 21; size < 41; ++size) {
    FontDefinition other = definition();
    other._fontSize = size;
    ASSERT_GT(render("Kite", other).width, 0) << size;
  }
  const Size measured = held.measure("Kite", Size());
  EXPECT_EQ(measured.width, first.width);
  EXPECT_EQ(measured.height, first.height);
  std::vector<unsigned char> rgba(static_cast<size_t>(first.width) * first.height * 4, 0);
  const float red[4] = {1, 0, 0, 1};
  held.draw(rgba.data(), first.width, first.height, "Kite", Rect(0, 0, measured.width, measured.height),
            host::TextAlignment::LEFT, red, 0);
  EXPECT_GT(std::count_if(rgba.begin(), rgba.end(), [](unsigned char c) { return c > 128; }), 100);
  const Bitmap again = render("Kite", definition());
  ASSERT_EQ(again.data.getSize(), first.data.getSize());
  EXPECT_EQ(0, memcmp(again.data.getBytes(), first.data.getBytes(), first.data.getSize()));
}

// Negative sides are unconstrained, and a box too large for 16-bit sides is refused.
TEST(DeviceText, UnusableBoxes) {
  Bitmap plain = render("Hi", definition());
  Bitmap negative = render("Hi", definition(-50, -1e30f));
  EXPECT_EQ(negative.width, plain.width);
  EXPECT_EQ(negative.height, plain.height);
  Bitmap huge = render("Hi", definition(1e9f, 10));
  EXPECT_TRUE(huge.data.isNull());
  EXPECT_EQ(huge.width, -1);
}

// A null or empty text fails and leaves the out-arguments alone.
TEST(DeviceText, Failures) {
  for (const char* text : {static_cast<const char*>(nullptr), ""}) {
    int width = -7, height = -7;
    bool premultiplied = false;
    Data data = Device::getTextureDataForText(text, definition(), Device::TextAlign::CENTER, width, height,
                                              premultiplied);
    EXPECT_TRUE(data.isNull());
    EXPECT_EQ(width, -7);
    EXPECT_EQ(height, -7);
    EXPECT_FALSE(premultiplied);
  }
}

namespace {

// A text drawn by the system font: its box width (centred in it), stroke and colour.
struct TextCase {
  const char* text;
  float boxWidth;
  float stroke;
  Color3B fill;
};

std::vector<TextCase> glyphCases() {
  std::vector<TextCase> cases;
  // Centred in boxes one pixel apart, the glyphs land half a pixel apart.
  for (const char* text : {"A", "Ag", "AV", "LV", "Wo", "To", "gA"})
    for (float box : {0.0f, 41.0f, 42.0f})
      for (float stroke : {0.0f, 1.5f, 2.0f})
        for (const Color3B& fill : {Color3B(255, 0, 0), Color3B(40, 200, 90)}) cases.push_back({text, box, stroke, fill});
  return cases;
}

Bitmap renderCase(const TextCase& c) {
  FontDefinition def = definition(c.boxWidth, 0);
  def._fontFillColor = c.fill;
  if (c.stroke > 0) {
    def._stroke._strokeEnabled = true;
    def._stroke._strokeSize = c.stroke;
    def._stroke._strokeColor = Color3B(0, 0, 255);
  }
  return render(c.text, def, Device::TextAlign::TOP);
}

}  // namespace

// A face draws a text from the glyphs it kept as a face opened for that text
// alone draws it: each glyph kept for its offset within the pixel and its
// stroke, whatever was drawn before.
TEST(DeviceText, KeptGlyphsDrawAsNewOnes) {
  const std::vector<TextCase> cases = glyphCases();
  std::vector<Bitmap> alone;
  for (const TextCase& c : cases) {
    host::SystemFont::forgetCachedFonts();
    alone.push_back(renderCase(c));
    ASSERT_FALSE(alone.back().data.isNull()) << c.text;
  }
  host::SystemFont::forgetCachedFonts();
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t n = 0; n < cases.size(); ++n) {
      const size_t i = pass ? cases.size() - 1 - n : n;
      const Bitmap b = renderCase(cases[i]);
      SCOPED_TRACE(std::string(cases[i].text) + " box " + std::to_string(cases[i].boxWidth) + " stroke " +
                   std::to_string(cases[i].stroke));
      ASSERT_EQ(b.data.getSize(), alone[i].data.getSize());
      EXPECT_EQ(0, memcmp(b.data.getBytes(), alone[i].data.getBytes(), b.data.getSize()));
    }
  }
}

// A text of more characters than the face keeps advances for, and of more
// glyph pixels than it keeps rendered, draws as it did with the face new.
TEST(DeviceText, KeptGlyphsAreBounded) {
  std::string text;
  for (unsigned int ch = 0xA0; ch < 0xA0 + 5000; ++ch) {
    if (ch < 0x800) {
      text += static_cast<char>(0xC0 | (ch >> 6));
    } else {
      text += static_cast<char>(0xE0 | (ch >> 12));
      text += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    }
    text += static_cast<char>(0x80 | (ch & 0x3F));
    if ((ch & 63) == 63) text += '\n';
  }
  text += "\nKite";
  host::SystemFont::forgetCachedFonts();
  const Bitmap first = render(text.c_str(), definition());
  ASSERT_FALSE(first.data.isNull());
  const Bitmap again = render(text.c_str(), definition());
  ASSERT_EQ(again.data.getSize(), first.data.getSize());
  EXPECT_EQ(0, memcmp(again.data.getBytes(), first.data.getBytes(), first.data.getSize()));
}

// Fonts of one face measure and draw on two threads at once, each as it
// would alone, while faces of other sizes are made and dropped beside them.
TEST(DeviceText, SharedFaceAcrossThreads) {
  host::SystemFont::forgetCachedFonts();
  const char* const texts[2] = {"Kite threads", "AV Wo gA 0123"};
  Bitmap alone[2];
  for (int i = 0; i < 2; ++i) alone[i] = render(texts[i], definition(0, 0));
  // Opened here, the two share the face the renders above used.
  host::SystemFont fonts[2];
  for (auto& font : fonts) ASSERT_TRUE(font.open("DejaVu Sans", 20));
  std::atomic<int> mismatches{0};
  auto work = [&](int which) {
    host::SystemFont& font = fonts[which];
    for (int n = 0; n < 150; ++n) {
      const Size size = font.measure(texts[which], Size());
      if (size.width != alone[which].width || size.height != alone[which].height) ++mismatches;
      std::vector<unsigned char> rgba(static_cast<size_t>(alone[which].width) * alone[which].height * 4, 0);
      const float red[4] = {1, 0, 0, 1};
      font.draw(rgba.data(), alone[which].width, alone[which].height, texts[which],
                Rect(0, 0, size.width, size.height), host::TextAlignment::LEFT, red, 0);
      if (memcmp(rgba.data(), alone[which].data.getBytes(), rgba.size()) != 0) ++mismatches;
      if (n % 16 == 0) {
        host::SystemFont other;
        if (!other.open("DejaVu Sans", static_cast<float>(21 + which + n / 16))) ++mismatches;
        if (n % 32 == 0) host::SystemFont::forgetCachedFonts();
      }
    }
  };
  std::thread a(work, 0), b(work, 1);
  a.join();
  b.join();
  EXPECT_EQ(mismatches.load(), 0);
}

namespace {

// Source-over of a colour at a coverage onto a premultiplied pixel, one
// channel at a time in floats.
void sourceOver(unsigned char* pixel, const float color[4], unsigned char coverage) {
  const float alpha = color[3] * (coverage / 255.0f);
  if (alpha <= 0.0f) return;
  const float source[4] = {color[0] * alpha, color[1] * alpha, color[2] * alpha, alpha};
  for (int c = 0; c < 4; ++c) {
    const float value = source[c] * 255.0f + pixel[c] * (1.0f - alpha);
    pixel[c] = static_cast<unsigned char>(std::min(255.0f, value + 0.5f));
  }
}

}  // namespace

// A glyph's pixels are blended source-over onto what the target holds, empty
// pixels and others, each as that pixel's own source-over gives.
TEST(DeviceText, GlyphPixelsBlendSourceOver) {
  host::SystemFont font;
  ASSERT_TRUE(font.open("DejaVu Sans", 40));
  const Size size = font.measure("W", Size());
  const int width = static_cast<int>(size.width), height = static_cast<int>(size.height);
  const size_t pixels = static_cast<size_t>(width) * height;
  // White over nothing leaves the coverage in every channel.
  std::vector<unsigned char> coverage(pixels * 4, 0);
  const float white[4] = {1, 1, 1, 1};
  font.draw(coverage.data(), width, height, "W", Rect(0, 0, size.width, size.height), host::TextAlignment::LEFT, white,
            0);
  int partial = 0;
  for (size_t i = 0; i < pixels; ++i) partial += coverage[i * 4 + 3] > 0 && coverage[i * 4 + 3] < 255;
  ASSERT_GT(partial, 20);
  // Each colour twice, more colours than a face keeps the blends of.
  const float alphas[] = {1.0f, 0.8f, 0.0f, 0.5f, 0.25f, 0.8f, 1.0f, 0.8f, 0.0f, 0.5f, 0.25f, 0.8f};
  for (size_t round = 0; round < sizeof(alphas) / sizeof(alphas[0]); ++round) {
    const float alpha = alphas[round];
    SCOPED_TRACE(round);
    const float color[4] = {0.3f, 0.6f, 0.9f, alpha};
    // Every other pixel empty, the others premultiplied colours of all sorts.
    std::vector<unsigned char> target(pixels * 4, 0);
    for (size_t i = round % 2; i < pixels; i += 2) {
      const unsigned char a = static_cast<unsigned char>(40 + (i * 53) % 216);
      target[i * 4 + 0] = static_cast<unsigned char>((i * 31) % (a + 1));
      target[i * 4 + 1] = static_cast<unsigned char>((i * 17) % (a + 1));
      target[i * 4 + 2] = static_cast<unsigned char>(a / 2);
      target[i * 4 + 3] = a;
    }
    std::vector<unsigned char> expected = target;
    for (size_t i = 0; i < pixels; ++i) sourceOver(&expected[i * 4], color, coverage[i * 4 + 3]);
    font.draw(target.data(), width, height, "W", Rect(0, 0, size.width, size.height), host::TextAlignment::LEFT,
              color, 0);
    EXPECT_TRUE(target == expected);
  }
}
