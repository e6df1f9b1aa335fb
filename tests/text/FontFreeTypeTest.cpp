#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/Director.h"
#include "foundation/StringUtils.h"
#include "platform/host/SystemFont.h"
#include "support/LogCapture.h"
#include "text/FontFreeType.h"
#include "text/TestFonts.h"

using namespace kite;
using kite::test::dejaVuSans;

namespace {

struct FontDeleter {
  void operator()(FontFreeType* font) const { font->release(); }
};
using FontPtr = std::unique_ptr<FontFreeType, FontDeleter>;

FontPtr makeFont(int size, int outline = 0, bool distanceField = false) {
  return FontPtr(FontFreeType::create(dejaVuSans(), size, GlyphCollection::DYNAMIC, nullptr, distanceField, outline));
}

class FontFreeTypeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dejaVuSans().empty()) << "fonts-dejavu-core is needed";
    Director::getInstance()->setContentScaleFactor(1.0f);
  }
  void TearDown() override { Director::getInstance()->setContentScaleFactor(1.0f); }
};

}  // namespace

// Glyph metrics come from the slot in whole pixels; the bitmap matches the box.
TEST_F(FontFreeTypeTest, GlyphMetrics) {
  auto font = makeFont(40);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->getFontMaxHeight(), 47);
  EXPECT_EQ(font->getFontAscender(), 38);
  long w = 0, h = 0;
  Rect rect;
  int advance = 0;
  unsigned char* bitmap = font->getGlyphBitmap('A', w, h, rect, advance);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(advance, 27);
  EXPECT_EQ(rect.origin.y, -29);  // the cap height above the baseline
  EXPECT_NEAR(w, rect.size.width, 1);
  EXPECT_NEAR(h, rect.size.height, 1);
  // A space has no pixels but an advance.
  EXPECT_EQ(font->getGlyphBitmap(' ', w, h, rect, advance), nullptr);
  EXPECT_GT(advance, 0);
}

// One point is content-scale pixels: size 20 at scale 2 is the 40-pixel font.
TEST_F(FontFreeTypeTest, ContentScaleSizesTheFace) {
  Director::getInstance()->setContentScaleFactor(2.0f);
  auto scaled = makeFont(20, 2);
  Director::getInstance()->setContentScaleFactor(1.0f);
  auto plain = makeFont(40);
  ASSERT_TRUE(scaled && plain);
  EXPECT_EQ(scaled->getFontMaxHeight(), plain->getFontMaxHeight());
  EXPECT_EQ(scaled->getOutlineSize(), 4.0f);
  // An outline rules out a distance field.
  EXPECT_FALSE(makeFont(20, 1, true)->isDistanceFieldEnabled());
  EXPECT_TRUE(makeFont(20, 0, true)->isDistanceFieldEnabled());
}

// Fonts of one file share one copy of its bytes, freed with the last font.
TEST_F(FontFreeTypeTest, SharedFileData) {
  auto a = makeFont(12);
  auto b = makeFont(30);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(FontFreeType::getSharedDataCount(dejaVuSans()), 2);
  a.reset();
  EXPECT_EQ(FontFreeType::getSharedDataCount(dejaVuSans()), 1);
  b.reset();
  EXPECT_EQ(FontFreeType::getSharedDataCount(dejaVuSans()), 0);
  // Missing and unreadable files give no font, and leave nothing shared.
  EXPECT_EQ(FontFreeType::create("/no/such/font.ttf", 12, GlyphCollection::DYNAMIC, nullptr), nullptr);
  EXPECT_EQ(FontFreeType::getSharedDataCount("/no/such/font.ttf"), 0);
}

// Element i is the adjustment before character i, in whole pixels rounded down.
TEST_F(FontFreeTypeTest, KerningArrays) {
  auto font = makeFont(40);
  ASSERT_TRUE(font);
  struct Case {
    std::u16string text;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {u"AV", {0, -3}},
      {u"AVA", {0, -3, -3}},
      {u"To", {0, -7}},
      {u"HH", {0, 0}},
      {u"A", {0}},
      {u"\u00C0V\u00C0", {0, -3, -3}},  // A grave: past the tabled characters
      {u"T\u00F6", {0, -5}},
  };
  for (const auto& c : cases) {
    int count = -1;
    int* kerning = font->getHorizontalKerningForTextUTF16(c.text, count);
    ASSERT_NE(kerning, nullptr);
    ASSERT_EQ(count, static_cast<int>(c.expected.size()));
    EXPECT_EQ(std::vector<int>(kerning, kerning + count), c.expected);
    delete[] kerning;
  }
  int count = -1;
  EXPECT_EQ(font->getHorizontalKerningForTextUTF16(u"", count), nullptr);
  EXPECT_EQ(count, 0);
  // A character the face lacks has no kerning.
  EXPECT_EQ(font->getHorizontalKerningForChars('A', 0xE000), 0);

  // Each pair is asked of FreeType once: the amounts are a fresh face's, and
  // only the pairs not seen before (V T, o H, H A-grave) are asked.
  const long asked = font->getKerningLookups();
  auto fresh = makeFont(40);
  ASSERT_TRUE(fresh);
  int freshCount = -1;
  int* kept = font->getHorizontalKerningForTextUTF16(u"AVAVAVToHH\u00C0V\u00C0", count);
  int* asFresh = fresh->getHorizontalKerningForTextUTF16(u"AVAVAVToHH\u00C0V\u00C0", freshCount);
  ASSERT_TRUE(kept && asFresh);
  EXPECT_EQ(std::vector<int>(kept, kept + count), std::vector<int>(asFresh, asFresh + freshCount));
  delete[] kept;
  delete[] asFresh;
  EXPECT_EQ(font->getKerningLookups() - asked, 3);
  EXPECT_EQ(fresh->getKerningLookups(), 9);  // A V, V A, V T, T o, o H, H H, H A-grave, A-grave V, V A-grave
}

// An outlined glyph is two bytes per pixel, outline then glyph, and grows by
// the outline on every side.
TEST_F(FontFreeTypeTest, OutlinedGlyph) {
  auto plain = makeFont(40);
  auto outlined = makeFont(40, 2);
  ASSERT_TRUE(plain && outlined);
  long pw = 0, ph = 0, ow = 0, oh = 0;
  Rect prect, orect;
  int padvance = 0, oadvance = 0;
  ASSERT_NE(plain->getGlyphBitmap('O', pw, ph, prect, padvance), nullptr);
  unsigned char* blend = outlined->getGlyphBitmap('O', ow, oh, orect, oadvance);
  ASSERT_NE(blend, nullptr);
  EXPECT_NEAR(ow, pw + 4, 1);
  EXPECT_NEAR(oh, ph + 4, 1);
  EXPECT_EQ(orect.size.width, ow);
  EXPECT_EQ(oadvance, padvance);
  int outlinePixels = 0, glyphPixels = 0;
  for (long i = 0; i < ow * oh; ++i) {
    outlinePixels += blend[2 * i] > 0;
    glyphPixels += blend[2 * i + 1] > 0;
  }
  EXPECT_GT(outlinePixels, glyphPixels);
  EXPECT_GT(glyphPixels, 0);
  // The corner lies outside both the ring and the glyph.
  EXPECT_EQ(blend[0], 0);
  EXPECT_EQ(blend[1], 0);
  free(blend);
}

// A distance-field font renders each glyph three pixels larger on every side.
TEST_F(FontFreeTypeTest, RenderIntoPage) {
  auto field = makeFont(20, 0, true);
  ASSERT_TRUE(field);
  std::vector<unsigned char> page(512 * 512, 0);
  std::vector<unsigned char> glyph(4 * 5, 255);
  field->renderCharAt(page.data(), 10, 20, glyph.data(), 4, 5);
  EXPECT_GT(page[(20 + 2) * 512 + 10 + 4], 128);  // inside
  EXPECT_EQ(page[(20 + 11) * 512 + 10 + 10], 0);   // more than 8 pixels away
  EXPECT_EQ(page[(20 + 12) * 512 + 10 + 10], 0);   // below the map: untouched

  auto plain = makeFont(20);
  std::fill(page.begin(), page.end(), 0);
  plain->renderCharAt(page.data(), 508, 0, glyph.data(), 4, 5);
  EXPECT_EQ(page[4 * 512 + 511], 255);
  EXPECT_EQ(page[5 * 512 + 511], 0);
  // A glyph running past the page is refused.
  test::LogCapture log;
  plain->renderCharAt(page.data(), 509, 0, glyph.data(), 4, 5);
  EXPECT_TRUE(log.contains("runs past the page"));
  EXPECT_EQ(page[0], 0);
}

// A glyph larger than a page is refused as a missing glyph, with a log line.
TEST_F(FontFreeTypeTest, GlyphLargerThanPageIsRefused) {
  EXPECT_TRUE(FontFreeType::glyphFitsPage(512, 512));
  auto huge = makeFont(700);
  ASSERT_TRUE(huge);
  test::LogCapture log;
  EXPECT_FALSE(FontFreeType::glyphFitsPage(513, 10));
  long w = 0, h = 0;
  Rect rect;
  int advance = 1;
  EXPECT_EQ(huge->getGlyphBitmap('W', w, h, rect, advance), nullptr);
  EXPECT_EQ(advance, 0);
  EXPECT_EQ(rect.size.width, 0);
  EXPECT_TRUE(log.contains("does not fit"));
}

// Shutting FreeType down under a live face waits for the last font.
TEST_F(FontFreeTypeTest, ShutdownWaitsForLiveFaces) {
  auto font = makeFont(24, 1);
  ASSERT_TRUE(font);
  FontFreeType::shutdownFreeType();
  EXPECT_TRUE(FontFreeType::isFreeTypeInitialized());
  long w = 0, h = 0;
  Rect rect;
  int advance = 0;
  unsigned char* blend = font->getGlyphBitmap('g', w, h, rect, advance);
  ASSERT_NE(blend, nullptr);
  free(blend);
  font.reset();
  EXPECT_FALSE(FontFreeType::isFreeTypeInitialized());
  // A new font opens the library again.
  auto again = makeFont(24);
  EXPECT_TRUE(again && FontFreeType::isFreeTypeInitialized());
}

// The prepared collections hold the documented characters.
TEST_F(FontFreeTypeTest, GlyphCollections) {
  std::u16string nehe, ascii;
  ASSERT_TRUE(StringUtils::UTF8ToUTF16(FontFreeType::_glyphNEHE, nehe));
  ASSERT_TRUE(StringUtils::UTF8ToUTF16(FontFreeType::_glyphASCII, ascii));
  EXPECT_EQ(nehe.size(), 95u);
  EXPECT_EQ(ascii.size(), 189u);
  EXPECT_EQ(ascii.substr(0, 3), u"\"!#");
  EXPECT_EQ(ascii[ascii.size() - 2], u'\u00FE');
  EXPECT_EQ(ascii.back(), u' ');
}
