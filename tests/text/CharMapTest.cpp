// Character maps: the font behind character-map labels, the atlas node and
// the byte-indexed character-map label.
#include <gtest/gtest.h>
#include <png.h>

#include <string>

#include "nodes/AtlasNode.h"
#include "nodes/LabelAtlas.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "support/LogCapture.h"
#include "text/FontAtlas.h"
#include "text/FontCharMap.h"
#include "text/Label.h"
#include "text/LabelFixture.h"

using namespace kite;

namespace {

class CharMapTest : public test::LabelFrameTest {
 protected:
  // A size x height image of opaque white (premultiplied or not as loaded).
  Texture2D* blankTexture(int width, int height) {
    test::Bytes rows(static_cast<size_t>(width * height * 4), 255);
    const std::string path = dir.path() + "blank" + std::to_string(width) + "x" + std::to_string(height) + ".png";
    test::writeFile(path, test::encodePng(width, height, PNG_COLOR_TYPE_RGBA, 8, rows));
    return Director::getInstance()->getTextureCache()->addImage(path);
  }
  static FontLetterDefinition letter(FontAtlas* atlas, char16_t c) {
    FontLetterDefinition definition;
    definition.xAdvance = -1;
    atlas->getLetterDefinitionForChar(c, definition);
    return definition;
  }
};

}  // namespace

// One definition per whole cell, row by row from the first character; at
// scale 2 positions and sizes halve while the line height and advance stay.
TEST_F(CharMapTest, FontAtlasCells) {
  Texture2D* texture = blankTexture(272, 64);  // 8 whole cells per row, a partial ninth
  ASSERT_NE(texture, nullptr);
  for (float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    Director::getInstance()->setContentScaleFactor(scale);
    FontCharMap* font = FontCharMap::create(texture, 32, 32, 48);
    ASSERT_NE(font, nullptr);
    FontAtlas* atlas = font->createFontAtlas();
    ASSERT_NE(atlas, nullptr);
    EXPECT_FLOAT_EQ(atlas->getLineHeight(), 32);
    EXPECT_EQ(atlas->getTexture(0), texture);
    const FontLetterDefinition second = letter(atlas, 56);
    EXPECT_TRUE(second.validDefinition);
    EXPECT_FLOAT_EQ(second.u, 0);
    EXPECT_FLOAT_EQ(second.v, 32 / scale);
    EXPECT_FLOAT_EQ(second.width, 32 / scale);
    EXPECT_EQ(second.xAdvance, 32);
    EXPECT_FLOAT_EQ(letter(atlas, 55).u, 7 * 32 / scale);
    EXPECT_EQ(letter(atlas, 63).xAdvance, 32);
    EXPECT_EQ(letter(atlas, 64).xAdvance, -1);  // 16 cells only
    int count = 0;
    EXPECT_EQ(font->getHorizontalKerningForTextUTF16(u"abc", count), nullptr);
    EXPECT_EQ(count, 3);
    atlas->release();
  }
  // Cells of no width hold no glyphs; a label over them shows nothing.
  test::LogCapture log;
  EXPECT_EQ(FontCharMap::create(texture, 0, 32, 48)->createFontAtlas(), nullptr);
  EXPECT_TRUE(log.contains("cannot hold glyphs"));
  EXPECT_EQ(Label::createWithCharMap(texture, 0, 32, 48), nullptr);
  auto* label = new LabelAtlas();
  EXPECT_TRUE(label->initWithString("01", texture, 0, 0, '0'));
  EXPECT_EQ(label->getQuadsToDraw(), 2);
  EXPECT_FLOAT_EQ(label->getTextureAtlas()->getQuads()[1].tr.vertices.x, 0);
  label->release();
}

// The description list: image beside it, missing first character is 0; an
// image name leaving the folder or an image that does not load gives no font.
TEST_F(CharMapTest, DescriptionList) {
  const std::string list = test::writeCharMapList(dir, "sheet.png", false);
  FontCharMap* font = FontCharMap::create(list);
  ASSERT_NE(font, nullptr);
  FontAtlas* atlas = font->createFontAtlas();
  EXPECT_TRUE(letter(atlas, 0).validDefinition);
  EXPECT_FLOAT_EQ(letter(atlas, 5).u, 16);
  EXPECT_FLOAT_EQ(letter(atlas, 5).v, 16);
  atlas->release();

  test::TempDir outside;
  test::writeGlyphSheet(outside, "outside.png");
  const std::string escape = "../" + outside.path().substr(outside.path().rfind('/', outside.path().size() - 2) + 1) +
                             "outside.png";
  test::LogCapture log;
  EXPECT_EQ(FontCharMap::create(test::writeCharMapList(dir, escape)), nullptr);
  EXPECT_TRUE(log.contains("not inside the list's folder"));
  EXPECT_EQ(Label::createWithCharMap(dir.path() + "map.plist"), nullptr);
  EXPECT_EQ(LabelAtlas::create("0", dir.path() + "map.plist"), nullptr);
  EXPECT_EQ(FontCharMap::create(test::writeCharMapList(dir, "missing.png")), nullptr);
}

// Description files with bad values: first characters and code ranges past
// the 16-bit codes, more cells than codes, negative cell sizes.
TEST_F(CharMapTest, DescriptionListBadValues) {
  test::writeGlyphSheet(dir);  // 64 x 32: 8 cells of 16 x 16
  blankTexture(512, 512);
  auto list = [&](const char* image, int width, int height, int first) {
    namespace plist = test::plist;
    return dir.write("bad.plist", plist::document(plist::dict({{"textureFilename", plist::str(image)},
                                                                {"itemWidth", plist::integer(width)},
                                                                {"itemHeight", plist::integer(height)},
                                                                {"firstChar", plist::integer(first)}})));
  };
  struct Case { const char* name; const char* image; int width, height, first; bool loads; } cases[] = {
      {"first char past 16 bits", "sheet.png", 16, 16, 70000, false},
      {"negative first char", "sheet.png", 16, 16, -1, false},
      {"codes run past 65535", "sheet.png", 16, 16, 65529, false},
      {"last cell on 65535", "sheet.png", 16, 16, 65528, true},
      {"1 x 1 cells on 512 x 512", "blank512x512.png", 1, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::LogCapture log;
    FontCharMap* font = FontCharMap::create(list(c.image, c.width, c.height, c.first));
    ASSERT_NE(font, nullptr);
    FontAtlas* atlas = font->createFontAtlas();
    EXPECT_EQ(atlas != nullptr, c.loads);
    if (atlas) {
      EXPECT_TRUE(letter(atlas, 65535).validDefinition);
      EXPECT_FLOAT_EQ(letter(atlas, 65535).v, 16);
      atlas->release();
    } else {
      EXPECT_TRUE(log.contains("leave the codes 0 to 65535"));
    }
  }
  for (auto size : {std::pair<int, int>{-16, 16}, {16, -2147483647 - 1}}) {
    test::LogCapture log;
    const std::string bad = list("sheet.png", size.first, size.second, '0');
    EXPECT_EQ(FontCharMap::create(bad), nullptr);
    EXPECT_EQ(LabelAtlas::create("0", bad), nullptr);
    EXPECT_TRUE(log.contains("cells of " + std::to_string(size.first) + " x " + std::to_string(size.second) +
                             " pixels refused"));
  }
}

// Atlas keys of the three character-map forms.
TEST_F(CharMapTest, SharedAtlases) {
  const std::string list = test::writeCharMapList(dir);
  FontAtlas* a = FontAtlasCache::getFontAtlasCharMap(list);
  FontAtlas* b = FontAtlasCache::getFontAtlasCharMap(list);
  EXPECT_EQ(a, b);
  const std::string image = dir.path() + "sheet.png";
  FontAtlas* c = FontAtlasCache::getFontAtlasCharMap(image, 16, 16, '0');
  FontAtlas* d = FontAtlasCache::getFontAtlasCharMap(image, 16, 16, 'A');
  EXPECT_NE(c, d);
  Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(image);
  FontAtlas* e = FontAtlasCache::getFontAtlasCharMap(texture, 16, 16, '0');
  EXPECT_EQ(FontAtlasCache::getFontAtlasCharMap(nullptr, 16, 16, '0'), nullptr);
  for (FontAtlas* atlas : {a, b, c, d, e}) EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(atlas));
}

// Cell counts, blend function and colours of an atlas node; a missing texture
// fails the initialisation.
TEST_F(CharMapTest, AtlasNode) {
  Texture2D* texture = blankTexture(256, 64);
  auto* node = new AtlasNode();
  ASSERT_TRUE(node->initWithTexture(texture, 16, 16, 4));
  EXPECT_EQ(node->getQuadsToDraw(), 4);
  EXPECT_EQ(node->getTextureAtlas()->getCapacity(), 4);
  const bool premultiplied = texture->hasPremultipliedAlpha();
  EXPECT_EQ(node->isOpacityModifyRGB(), premultiplied);
  const BlendFunc blend = node->getBlendFunc();
  const BlendFunc want = premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
  EXPECT_EQ(blend.src, want.src);
  EXPECT_EQ(blend.dst, want.dst);
  node->setOpacityModifyRGB(true);
  node->setColor(Color3B(200, 100, 50));
  node->setOpacity(128);
  EXPECT_EQ(node->getColor(), Color3B(200, 100, 50));
  EXPECT_EQ(node->getDisplayedColor(), Color3B(100, 50, 25));
  node->release();

  test::LogCapture log;
  EXPECT_EQ(AtlasNode::create(dir.path() + "missing.png", 16, 16, 4), nullptr);
  EXPECT_EQ(LabelAtlas::create("1", dir.path() + "missing.png", 16, 16, '0'), nullptr);
  auto* bare = new AtlasNode();
  EXPECT_FALSE(bare->initWithTexture(nullptr, 16, 16, 4));
  EXPECT_TRUE(log.contains("AtlasNode: no texture"));
  bare->release();
}

// Bytes index cells from the start character, wrapping modulo 256; the atlas
// grows to the longest text; an empty text is one cell high and draws nothing.
TEST_F(CharMapTest, LabelAtlasQuads) {
  test::writeGlyphSheet(dir);
  Texture2D* texture = blankTexture(256, 64);
  auto* label = new LabelAtlas();
  ASSERT_TRUE(label->initWithString("10", texture, 16, 16, '0'));
  TextureAtlas* atlas = label->getTextureAtlas();
  V3F_C4B_T2F_Quad* quads = atlas->getQuads();
  EXPECT_FLOAT_EQ(quads[0].tl.texCoords.u, 16.0f / 256);
  EXPECT_FLOAT_EQ(quads[1].tl.texCoords.u, 0);
  EXPECT_FLOAT_EQ(quads[0].bl.vertices.x, 0);
  EXPECT_FLOAT_EQ(quads[1].bl.vertices.x, 16);
  EXPECT_FLOAT_EQ(quads[1].tr.vertices.y, 16);
  EXPECT_TRUE(test::sizeIs(label->getContentSize(), 32, 16));

  label->setString("/");  // cell 255: row 15, column 15
  EXPECT_FLOAT_EQ(quads[0].tl.texCoords.u, 15 * 16.0f / 256);
  EXPECT_FLOAT_EQ(quads[0].tl.texCoords.v, 15 * 16.0f / 64);

  label->setString("0123456789");
  EXPECT_GE(atlas->getCapacity(), 10);
  EXPECT_EQ(label->getQuadsToDraw(), 10);
  label->setString("");
  EXPECT_TRUE(test::sizeIs(label->getContentSize(), 0, 16));
  EXPECT_EQ(label->getQuadsToDraw(), 0);

  label->setTag(5);
  label->setString("12");
  EXPECT_EQ(label->getDescription(), "<LabelAtlas | Tag = 5, Label = '12'>");
  label->release();
}

// A character-map label on a frame: "10" shows the green cell, then the red one.
TEST_F(CharMapTest, LabelAtlasOnFrame) {
  const std::string list = test::writeCharMapList(dir);
  LabelAtlas* label = LabelAtlas::create("10", list);
  ASSERT_NE(label, nullptr);
  label->setPosition(10, 10);
  drawFrame(label);
  EXPECT_TRUE(pixelIs(14, 18, {0, 255, 0, 255}));
  EXPECT_TRUE(pixelIs(30, 18, {255, 0, 0, 255}));
  EXPECT_TRUE(pixelIs(44, 18, {0, 0, 0, 255}));
  EXPECT_EQ(drawnBatches(), 1);

  // Colour changes rewrite the quads in place.
  label->setColor(Color3B(0, 0, 0));
  nextFrame();
  EXPECT_TRUE(pixelIs(14, 18, {0, 0, 0, 255}));
}

// A label of more cells than one quad command carries draws them all: the
// last two of 16,386, moved into the frame, show green then red.
TEST_F(CharMapTest, LabelAtlasPastOneCommand) {
  const std::string list = test::writeCharMapList(dir);
  LabelAtlas* label = LabelAtlas::create(std::string(16384, '2') + "10", list);
  ASSERT_NE(label, nullptr);
  label->setPosition(10 - 16384 * 16, 10);
  test::LogCapture log;
  drawFrame(label);
  EXPECT_TRUE(pixelIs(14, 18, {0, 255, 0, 255}));
  EXPECT_TRUE(pixelIs(30, 18, {255, 0, 0, 255}));
  EXPECT_EQ(drawnBatches(), 2);
  EXPECT_TRUE(log.lines().empty());
}
