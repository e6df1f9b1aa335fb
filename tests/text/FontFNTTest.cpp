#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/Director.h"
#include "renderer/TextureCache.h"
#include "support/GLTestContext.h"
#include "support/ImageFixtures.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "text/BinaryFnt.h"
#include "text/FontFNT.h"

using namespace kite;

namespace {

using test::BinaryFnt;

const char* kTextFnt =
    "info face=\"Test\" size=32 bold=0 padding=1,2,3,4 spacing=1,1\n"
    "common lineHeight=32 base=26 scaleW=256 scaleH=256 pages=1 packed=0\r\n"
    "page id=0 file=\"page.png\"\n"
    "chars count=4\n"
    "char id=65   x=10  y=20  width=12  height=14  xoffset=-1  yoffset=3  xadvance=11 page=0 chnl=15\n"
    "char id=86 y=5 width=9 height=14 xoffset=0 yoffset=3 xadvance=10\n"
    "char x=1 y=1 width=1 height=1\n"
    "char id=70000 x=1 y=2 width=3 height=4 xoffset=0 yoffset=0 xadvance=5\n"
    "kerning first=65 second=86 amount=-2\n"
    "kerning first=86 second=65 amount=-1";  // no line feed: not read

class FontFNTTest : public ::testing::Test {
 protected:
  void TearDown() override {
    FontFNT::purgeCachedData();
    Director::getInstance()->setContentScaleFactor(1.0f);
  }
  test::TempDir dir;
};

}  // namespace

// The text form: padding order, keys in order with missing ones at 0, a char
// line without an id skipped, and the unterminated last line lost.
TEST_F(FontFNTTest, TextForm) {
  auto* config = BMFontConfiguration::create(dir.write("a.fnt", kTextFnt));
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->_padding.top, 1);
  EXPECT_EQ(config->_padding.right, 2);
  EXPECT_EQ(config->_padding.bottom, 3);
  EXPECT_EQ(config->_padding.left, 4);
  EXPECT_EQ(config->_commonHeight, 32);
  EXPECT_EQ(config->getAtlasName(), dir.path() + "page.png");
  EXPECT_EQ(*config->getCharacterSet(), (std::set<unsigned int>{65, 86, 70000}));

  const _BMFontDef* a = config->getFontDefinition(65);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->rect.origin.x, 10);
  EXPECT_EQ(a->rect.origin.y, 20);
  EXPECT_EQ(a->rect.size.width, 12);
  EXPECT_EQ(a->rect.size.height, 14);
  EXPECT_EQ(a->xOffset, -1);
  EXPECT_EQ(a->yOffset, 3);
  EXPECT_EQ(a->xAdvance, 11);
  const _BMFontDef* v = config->getFontDefinition(86);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->rect.origin.x, 0);
  EXPECT_EQ(v->rect.origin.y, 5);
  EXPECT_EQ(v->xAdvance, 10);
  ASSERT_EQ(config->getFontDefinitions().size(), 3u);
  EXPECT_EQ(config->getFontDefinitions()[0]->charID, 65u);

  EXPECT_EQ(config->_kerningDictionary.size(), 1u);
  EXPECT_EQ(config->_kerningDictionary.at((65 << 16) | 86), -2);
}

// Files that are missing, empty, or start with a zero byte give no configuration.
TEST_F(FontFNTTest, UnreadableFiles) {
  EXPECT_EQ(BMFontConfiguration::create(dir.path() + "missing.fnt"), nullptr);
  EXPECT_EQ(BMFontConfiguration::create(dir.write("empty.fnt", "")), nullptr);
  EXPECT_EQ(BMFontConfiguration::create(dir.write("zero.fnt", std::string("\0char id=1\n", 11))), nullptr);
  EXPECT_EQ(FNTConfigLoadFile(dir.path() + "missing.fnt"), nullptr);
}

// A page name may not lead out of the control file's folder.
TEST_F(FontFNTTest, PageNameStaysInFolder) {
  struct Case {
    const char* name;
    bool accepted;
  };
  const Case cases[] = {
      {"sub/page.png", true}, {"../page.png", false}, {"sub/../../page.png", false},
      {"/etc/page.png", false}, {"..", false}, {"a..b.png", true},
  };
  for (const auto& c : cases) {
    test::LogCapture log;
    const std::string text = std::string("page id=0 file=\"") + c.name + "\"\n";
    auto* config = BMFontConfiguration::create(dir.write("p.fnt", text));
    ASSERT_NE(config, nullptr) << c.name;
    EXPECT_EQ(config->getAtlasName(), c.accepted ? dir.path() + c.name : "") << c.name;
    EXPECT_EQ(log.contains("refused"), !c.accepted) << c.name;
  }
  // An unterminated quote takes the rest of the line, bounded by it.
  auto* config = BMFontConfiguration::create(dir.write("q.fnt", "page id=0 file=\"open.png\n"));
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->getAtlasName(), dir.path() + "open.png");
}

// The binary form: padding, height, page, char records, 10-byte kerning pairs
// keyed on the low 16 bits of the second id.
TEST_F(FontFNTTest, BinaryForm) {
  BinaryFnt fnt;
  fnt.block(1, std::string("\x20\x00\x00\x00\x64\x00\x01\x05\x06\x07\x08", 11) + "Name" + std::string(1, '\0'));
  std::string common;
  BinaryFnt::u16(common, 40);
  common += std::string(13, '\0');
  fnt.block(2, common);
  fnt.block(3, std::string("page.png\0", 9));
  fnt.block(4, BinaryFnt::charRecord(65, 1, 2, 3, 4, -5, 6, 7) + BinaryFnt::charRecord(0x10041, 8, 9, 10, 11, 0, 0, 12));
  fnt.block(5, BinaryFnt::kerningRecord(65, 86, -2) + BinaryFnt::kerningRecord(65, 0x10041, -3) +
                   BinaryFnt::kerningRecord(86, 65, 4));
  fnt.block(9, "skipped");
  auto* config = BMFontConfiguration::create(dir.write("b.fnt", fnt.bytes));
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->_padding.top, 5);
  EXPECT_EQ(config->_padding.right, 6);
  EXPECT_EQ(config->_padding.bottom, 7);
  EXPECT_EQ(config->_padding.left, 8);
  EXPECT_EQ(config->_commonHeight, 40);
  EXPECT_EQ(config->getAtlasName(), dir.path() + "page.png");
  const _BMFontDef* a = config->getFontDefinition(65);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->rect.size.height, 4);
  EXPECT_EQ(a->xOffset, -5);
  EXPECT_EQ(a->xAdvance, 7);
  EXPECT_NE(config->getFontDefinition(0x10041), nullptr);
  EXPECT_EQ(config->_kerningDictionary.size(), 3u);
  EXPECT_EQ(config->_kerningDictionary.at((65 << 16) | 0x41), -3);
}

// Malformed binary files: a block running past the end stops reading (what
// came before stays); a pages block without a terminator is refused.
TEST_F(FontFNTTest, MalformedBinary) {
  BinaryFnt truncated;
  truncated.block(4, BinaryFnt::charRecord(65, 1, 2, 3, 4, 0, 0, 7));
  truncated.bytes += '\x04';
  BinaryFnt::u32(truncated.bytes, 1000);
  truncated.bytes += "short";
  auto* config = BMFontConfiguration::create(dir.write("t.fnt", truncated.bytes));
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->getCharacterSet()->size(), 1u);

  // Too short for an info or common field: those fields are not read.
  BinaryFnt tiny;
  tiny.block(1, "ab");
  tiny.block(2, "a");
  config = BMFontConfiguration::create(dir.write("s.fnt", tiny.bytes));
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->_commonHeight, 0);
  EXPECT_TRUE(config->getCharacterSet()->empty());

  test::LogCapture log;
  BinaryFnt pages;
  pages.block(3, "page.png");
  EXPECT_EQ(BMFontConfiguration::create(dir.write("u.fnt", pages.bytes)), nullptr);
  EXPECT_TRUE(log.contains("no terminated name"));
  EXPECT_NE(BMFontConfiguration::create(dir.write("h.fnt", "BMF")), nullptr);
}

// The cache answers a second request without reading the file again, until purged.
TEST_F(FontFNTTest, ConfigurationCache) {
  const std::string path = dir.write("c.fnt", "common lineHeight=10\n");
  BMFontConfiguration* first = FNTConfigLoadFile(path);
  ASSERT_NE(first, nullptr);
  dir.write("c.fnt", "common lineHeight=20\n");
  EXPECT_EQ(FNTConfigLoadFile(path), first);
  EXPECT_EQ(first->_commonHeight, 10);
  FontFNT::purgeCachedData();
  EXPECT_EQ(FNTConfigLoadFile(path)->_commonHeight, 20);
}

namespace {

// The font loads its page through the texture cache, which needs GL.
class FontFNTPageTest : public test::GLRenderTest {
 protected:
  void TearDown() override {
    FontFNT::purgeCachedData();
    Director::getInstance()->getTextureCache()->removeAllTextures();
    Director::getInstance()->setContentScaleFactor(1.0f);
  }
  test::TempDir dir;
};

}  // namespace

// The font needs a page image the texture cache can load; it keeps the offset
// in points and answers kerning.
TEST_F(FontFNTPageTest, FontFromConfiguration) {
  const std::string path = dir.write("k.fnt", kTextFnt);
  EXPECT_EQ(FontFNT::create(path), nullptr);  // page.png missing
  dir.write("page.png", "");
  EXPECT_EQ(FontFNT::create(path), nullptr);  // not an image
  test::writeFile(dir.path() + "page.png", test::encodePng(4, 4, PNG_COLOR_TYPE_GRAY, 8, test::Bytes(16, 0x80)));
  Director::getInstance()->setContentScaleFactor(2.0f);
  FontFNT* font = FontFNT::create(path, Vec2(10, 20));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->getImageOffset(), Vec2(5, 10));
  int count = 0;
  int* kerning = font->getHorizontalKerningForTextUTF16(u"AVA", count);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(std::vector<int>(kerning, kerning + 3), (std::vector<int>{0, -2, 0}));
  delete[] kerning;
  EXPECT_EQ(font->getHorizontalKerningForTextUTF16(u"", count), nullptr);
  EXPECT_EQ(font->getFontMaxHeight(), 0);
}
