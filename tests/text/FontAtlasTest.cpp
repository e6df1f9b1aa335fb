#include "text/FontAtlas.h"

#include <png.h>

#include <algorithm>

#include <string>
#include <utility>
#include <vector>

#include "app/Director.h"
#include "foundation/EventCustom.h"
#include "foundation/EventDispatcher.h"
#include "foundation/EventListenerCustom.h"
#include "platform/host/SystemFont.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/GLTestContext.h"
#include "support/ImageFixtures.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "text/FontAtlasCache.h"
#include "text/FontFNT.h"
#include "text/TTFConfig.h"
#include "text/TestFonts.h"

using namespace kite;
using kite::test::dejaVuSans;

namespace {

// Every atlas a test obtains is given back through the cache.
class FontAtlasTest : public test::GLRenderTest {
 protected:
  void SetUp() override {
    test::GLRenderTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_FALSE(dejaVuSans().empty()) << "fonts-dejavu-core is needed";
    Director::getInstance()->setContentScaleFactor(1.0f);
  }
  void TearDown() override {
    for (FontAtlas* atlas : _held) FontAtlasCache::releaseFontAtlas(atlas);
    FontFNT::purgeCachedData();
    Director::getInstance()->setContentScaleFactor(1.0f);
  }
  FontAtlas* ttf(int size, int outline = 0, bool distanceField = false,
                 GlyphCollection glyphs = GlyphCollection::DYNAMIC) {
    TTFConfig config(dejaVuSans(), size, glyphs, nullptr, distanceField, outline);
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(&config);
    if (atlas) _held.push_back(atlas);
    return atlas;
  }
  void checkPages(FontAtlas* atlas);
  std::vector<FontAtlas*> _held;
};

// Enough large glyphs to fill more than one page at 90 pixels.
std::u16string alphanumerics() {
  std::u16string text;
  for (char16_t c = u'A'; c <= u'Z'; ++c) text += c;
  for (char16_t c = u'a'; c <= u'z'; ++c) text += c;
  for (char16_t c = u'0'; c <= u'9'; ++c) text += c;
  return text;
}

FontLetterDefinition letter(FontAtlas* atlas, char16_t c) {
  FontLetterDefinition definition;
  definition.xAdvance = -1;
  atlas->getLetterDefinitionForChar(c, definition);
  return definition;
}

}  // namespace

// Keys: distance field only without an outline, outline always appended.
TEST(FontAtlasCacheKeys, GenerateFontName) {
  EXPECT_EQ(FontAtlasCache::generateFontName("fonts/a.ttf", 24, false), "fonts/a.ttf24");
  EXPECT_EQ(FontAtlasCache::generateFontName("fonts/a.ttf", 24, true), "fonts/a.ttfdf24");
  EXPECT_EQ(FontAtlasCache::generateFontName("a.fnt", 0, false), "a.fnt0");
}

// Glyphs get cells with the edge extend, a space is valid without a cell, and
// known characters render nothing more.
TEST_F(FontAtlasTest, GlyphsInsertedWithDefinitions) {
  FontAtlas* atlas = ttf(40);
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas->getTextureCount(), 1u);
  EXPECT_FLOAT_EQ(atlas->getLineHeight(), 47);
  ASSERT_TRUE(atlas->prepareLetterDefinitions(u"A A"));

  FontLetterDefinition a = letter(atlas, u'A');
  EXPECT_TRUE(a.validDefinition);
  EXPECT_EQ(a.xAdvance, 27);
  EXPECT_EQ(a.textureID, 0);
  EXPECT_GT(a.width, 2);
  EXPECT_FLOAT_EQ(a.offsetY, 38 - 29 - 1);  // ascender + glyph top - half the edge extend

  FontLetterDefinition space = letter(atlas, u' ');
  EXPECT_TRUE(space.validDefinition);
  EXPECT_GT(space.xAdvance, 0);
  EXPECT_EQ(space.width, 0);
  EXPECT_EQ(space.height, 0);

  EXPECT_FALSE(atlas->prepareLetterDefinitions(u"AA "));
  FontLetterDefinition untouched;
  untouched.xAdvance = 99;
  EXPECT_FALSE(atlas->getLetterDefinitionForChar(u'Z', untouched));
  EXPECT_EQ(untouched.xAdvance, 99);

  // Only the new character is added; the content scale turns cells into points.
  Director::getInstance()->setContentScaleFactor(2.0f);
  EXPECT_TRUE(atlas->prepareLetterDefinitions(u"AB"));
  FontLetterDefinition b = letter(atlas, u'B');
  EXPECT_TRUE(b.validDefinition);
  EXPECT_EQ(letter(atlas, u'A').u, a.u);
  EXPECT_FLOAT_EQ(b.u * 2, a.width + 2);  // after the cell of A, its gap and the space's pixel
  EXPECT_FLOAT_EQ(b.v, 0);
}

// Definitions are found by character across the whole UTF-16 range: each
// stands for its own character only, a later one replaces it, and one not
// valid is found but not given out.
TEST_F(FontAtlasTest, DefinitionsByCharacter) {
  FontAtlas* atlas = ttf(13);
  ASSERT_NE(atlas, nullptr);
  const char16_t defined[] = {0x0000, 0x00FF, 0x0100, 0x7F80, 0xFFFF};
  for (char16_t c : defined) {
    FontLetterDefinition definition;
    definition.validDefinition = true;
    definition.xAdvance = 1000 + c;
    atlas->addLetterDefinition(c, definition);
  }
  for (char16_t c : defined) {
    SCOPED_TRACE(static_cast<int>(c));
    EXPECT_EQ(letter(atlas, c).xAdvance, 1000 + c);
    for (char16_t neighbour : {static_cast<char16_t>(c - 1), static_cast<char16_t>(c + 1)}) {
      if (std::find(std::begin(defined), std::end(defined), neighbour) != std::end(defined)) continue;
      EXPECT_EQ(atlas->findLetterDefinition(neighbour), nullptr) << static_cast<int>(neighbour);
    }
  }
  FontLetterDefinition invalid;
  invalid.xAdvance = 5;
  atlas->addLetterDefinition(0x0100, invalid);
  ASSERT_NE(atlas->findLetterDefinition(0x0100), nullptr);
  EXPECT_EQ(atlas->findLetterDefinition(0x0100)->xAdvance, 5);
  FontLetterDefinition out;
  EXPECT_FALSE(atlas->getLetterDefinitionForChar(0x0100, out));
}

// A full page moves on to a second one; cells stay inside their page and never
// overlap, with the padding of a distance field or an outline as well.
TEST_F(FontAtlasTest, SecondPageWhenFirstIsFull) {
  struct Case {
    int size, outline;
    bool distanceField;
  };
  for (const Case& c : {Case{90, 0, false}, Case{80, 0, true}, Case{80, 3, false}}) {
    SCOPED_TRACE(c.size);
    FontAtlas* atlas = ttf(c.size, c.outline, c.distanceField);
    ASSERT_NE(atlas, nullptr);
    checkPages(atlas);
  }
}

void FontAtlasTest::checkPages(FontAtlas* atlas) {
  const std::u16string text = alphanumerics();
  test::LogCapture log;
  ASSERT_TRUE(atlas->prepareLetterDefinitions(text));
  EXPECT_FALSE(log.contains("runs past"));
  ASSERT_EQ(atlas->getTextureCount(), 2u);
  ASSERT_NE(atlas->getTexture(1), nullptr);

  std::vector<FontLetterDefinition> cells;
  bool cornerOfSecondPage = false;
  for (char16_t c : text) {
    FontLetterDefinition d = letter(atlas, c);
    ASSERT_TRUE(d.validDefinition) << static_cast<int>(c);
    EXPECT_LE(d.u + d.width, 512);
    EXPECT_LE(d.v + d.height, 512);
    if (d.textureID == 1 && d.u == 0 && d.v == 0) cornerOfSecondPage = true;
    for (const FontLetterDefinition& o : cells) {
      if (o.textureID != d.textureID) continue;
      const bool apart = d.u >= o.u + o.width || o.u >= d.u + d.width || d.v >= o.v + o.height ||
                         o.v >= d.v + d.height;
      EXPECT_TRUE(apart) << static_cast<int>(c) << " " << d.u << "," << d.v << " " << d.width << "x" << d.height
                         << " vs " << o.u << "," << o.v << " " << o.width << "x" << o.height << " page " << d.textureID;
    }
    cells.push_back(d);
  }
  EXPECT_TRUE(cornerOfSecondPage);
}

// A glyph larger than a page is refused with a log line, not written past it.
TEST_F(FontAtlasTest, GlyphLargerThanPageRefused) {
  FontAtlas* atlas = ttf(700);
  ASSERT_NE(atlas, nullptr);
  test::LogCapture log;
  atlas->prepareLetterDefinitions(u"W");
  EXPECT_FALSE(letter(atlas, u'W').validDefinition);
  EXPECT_TRUE(log.contains("does not fit"));
  EXPECT_EQ(atlas->getTextureCount(), 1u);
}

// Users of one key share an atlas and its reference count; the entry goes with
// the last of them, and the shared face data with the last font.
TEST_F(FontAtlasTest, CacheReferenceCounts) {
  FontAtlas* first = ttf(24);
  FontAtlas* second = ttf(24);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->getReferenceCount(), 2u);

  FontAtlas* outlined = ttf(24, 1);
  FontAtlas* outlinedField = ttf(24, 1, true);
  ASSERT_NE(outlined, nullptr);
  EXPECT_NE(outlined, first);
  EXPECT_EQ(outlinedField, outlined);  // an outline wins over the distance field
  EXPECT_FALSE(static_cast<FontFreeType*>(outlined->getFont())->isDistanceFieldEnabled());
  EXPECT_EQ(outlined->getTexture(0)->getPixelFormat(), PixelFormat::AI88);
  EXPECT_EQ(first->getTexture(0)->getPixelFormat(), PixelFormat::A8);
  EXPECT_EQ(FontFreeType::getSharedDataCount(dejaVuSans()), 2);

  EXPECT_FALSE(FontAtlasCache::releaseFontAtlas(nullptr));
  EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(first));
  EXPECT_EQ(first->getReferenceCount(), 1u);
  EXPECT_EQ(ttf(24), first);  // still cached
  EXPECT_EQ(first->getReferenceCount(), 2u);

  for (FontAtlas* atlas : _held) FontAtlasCache::releaseFontAtlas(atlas);
  _held.clear();
  EXPECT_EQ(FontFreeType::getSharedDataCount(dejaVuSans()), 0);

  TTFConfig missing("no/such/font.ttf", 24);
  EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(&missing), nullptr);
}

// The ASCII collection is rendered when the atlas is made; dynamic renders nothing.
TEST_F(FontAtlasTest, GlyphCollectionAtCreation) {
  FontAtlas* ascii = ttf(12, 0, false, GlyphCollection::ASCII);
  ASSERT_NE(ascii, nullptr);
  EXPECT_TRUE(letter(ascii, u'q').validDefinition);
  EXPECT_TRUE(letter(ascii, u'\u00e9').validDefinition);
  FontAtlas* dynamic = ttf(13);
  ASSERT_NE(dynamic, nullptr);
  EXPECT_EQ(letter(dynamic, u'q').xAdvance, -1);
}

// A purge leaves one-page atlases alone and sends purge then reset for larger
// ones, even when the purge handler gives the atlas back.
TEST_F(FontAtlasTest, PurgeAndResetEvents) {
  FontAtlas* small = ttf(20);
  FontAtlas* large = ttf(90);
  ASSERT_NE(small, nullptr);
  ASSERT_NE(large, nullptr);
  large->prepareLetterDefinitions(alphanumerics());
  ASSERT_GE(large->getTextureCount(), 2u);

  std::vector<std::pair<std::string, void*>> seen;
  EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
  const bool wasEnabled = dispatcher->isEnabled();
  dispatcher->setEnabled(true);
  auto record = [&](EventCustom* event) { seen.emplace_back(event->getEventName(), event->getUserData()); };
  auto* purge = EventListenerCustom::create(FontAtlas::CMD_PURGE_FONTATLAS, [&](EventCustom* event) {
    record(event);
    if (event->getUserData() == large) {
      FontAtlasCache::releaseFontAtlas(large);
      _held.erase(std::find(_held.begin(), _held.end(), large));
    }
  });
  auto* reset = EventListenerCustom::create(FontAtlas::CMD_RESET_FONTATLAS, record);
  dispatcher->addEventListenerWithFixedPriority(purge, 1);
  dispatcher->addEventListenerWithFixedPriority(reset, 1);

  void* identity = large;
  FontAtlasCache::purgeCachedData();
  dispatcher->removeEventListener(purge);
  dispatcher->removeEventListener(reset);
  dispatcher->setEnabled(wasEnabled);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], std::make_pair(std::string("__kt_PURGE_FONTATLAS"), identity));
  EXPECT_EQ(seen[1], std::make_pair(std::string("__kt_RESET_FONTATLAS"), identity));
}

namespace {

class FontAtlasFNTTest : public FontAtlasTest {
 protected:
  void TearDown() override {
    FontAtlasTest::TearDown();
    Director::getInstance()->getTextureCache()->removeAllTextures();
  }
  std::string writePage() {
    const test::Bytes rgba(8 * 8 * 4, 0xFF);
    const std::string path = dir.path() + "page.png";
    test::writeFile(path, test::encodePng(8, 8, PNG_COLOR_TYPE_RGBA, 8, rgba));
    return path;
  }
  test::TempDir dir;
};

}  // namespace

// A bitmap-font atlas: definitions in points plus the image offset, offsets and
// advance in pixels, the page from the texture cache; the offset is not keyed.
TEST_F(FontAtlasFNTTest, AtlasFromControlFile) {
  const std::string fnt = dir.write(
      "f.fnt",
      "common lineHeight=32 base=26\n"
      "page id=0 file=\"page.png\"\n"
      "char id=65 x=10 y=20 width=12 height=14 xoffset=-1 yoffset=3 xadvance=11\n");
  EXPECT_EQ(FontAtlasCache::getFontAtlasFNT(fnt, Vec2::ZERO), nullptr);  // no page image yet
  const std::string page = writePage();
  Director::getInstance()->setContentScaleFactor(2.0f);
  FontAtlas* atlas = FontAtlasCache::getFontAtlasFNT(fnt, Vec2(4, 6));
  ASSERT_NE(atlas, nullptr);
  _held.push_back(atlas);
  EXPECT_FLOAT_EQ(atlas->getLineHeight(), 32);
  EXPECT_EQ(atlas->getTexture(0), Director::getInstance()->getTextureCache()->addImage(page));
  FontLetterDefinition a = letter(atlas, u'A');
  EXPECT_TRUE(a.validDefinition);
  EXPECT_FLOAT_EQ(a.u, 5 + 2);
  EXPECT_FLOAT_EQ(a.v, 10 + 3);
  EXPECT_FLOAT_EQ(a.width, 6);
  EXPECT_FLOAT_EQ(a.height, 7);
  EXPECT_FLOAT_EQ(a.offsetX, -1);
  EXPECT_FLOAT_EQ(a.offsetY, 3);
  EXPECT_EQ(a.xAdvance, 11);
  EXPECT_FALSE(atlas->prepareLetterDefinitions(u"B"));

  FontAtlas* again = FontAtlasCache::getFontAtlasFNT(fnt, Vec2(100, 100));
  _held.push_back(again);
  EXPECT_EQ(again, atlas);

  // No definitions or no line height: no atlas, nothing cached.
  const std::string empty = dir.write("e.fnt", "common lineHeight=0\npage id=0 file=\"page.png\"\n");
  EXPECT_EQ(FontAtlasCache::getFontAtlasFNT(empty, Vec2::ZERO), nullptr);
  EXPECT_EQ(FontAtlasCache::getFontAtlasFNT(empty, Vec2::ZERO), nullptr);
}
