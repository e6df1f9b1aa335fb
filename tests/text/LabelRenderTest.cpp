#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "nodes/SpriteBatchNode.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "text/BinaryFnt.h"
#include "text/FontAtlas.h"
#include "text/Label.h"
#include "text/LabelFixture.h"
#include "support/Pixels.h"

using namespace kite;

namespace {

using kite::test::kBlack;
using kite::test::kRed;
using kite::test::kGreen;
using kite::test::kBlue;
using kite::test::kWhite;

class LabelRenderTest : public test::LabelFrameTest {
 protected:
  // The label with its bottom-left corner at (x, y).
  static Label* placed(Label* label, float x = 10, float y = 10) {
    if (!label) return nullptr;
    label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    label->setPosition(x, y);
    return label;
  }
  Label* bitmapLabel(const std::string& text) {
    if (fontFile.empty()) fontFile = test::writeBitmapFont(dir);
    return placed(Label::createWithBMFont(fontFile, text));
  }
  // The binary form of the cell font's A and B.
  std::string writeBinaryFont() {
    test::writeGlyphSheet(dir);
    test::BinaryFnt fnt;
    std::string common;
    test::BinaryFnt::u16(common, 16);
    common += std::string(13, '\0');
    fnt.block(2, common);
    fnt.block(3, std::string("sheet.png\0", 10));
    fnt.block(4, test::BinaryFnt::charRecord(65, 0, 0, 12, 16, 0, 0, 12) +
                     test::BinaryFnt::charRecord(66, 16, 0, 12, 16, 0, 0, 12));
    return dir.write("binary.fnt", fnt.bytes);
  }
  std::string fontFile;
};

}  // namespace

// Bitmap-font text, in the text and the binary form of the control file:
// red A from x 10, green B from x 20, one quad command.
TEST_F(LabelRenderTest, BitmapFontLabels) {
  const std::string textForm = test::writeBitmapFont(dir);
  const std::string binaryForm = writeBinaryFont();
  for (const std::string& file : {textForm, binaryForm}) {
    SCOPED_TRACE(file);
    Label* label = placed(Label::createWithBMFont(file, "AB"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::BMFONT);
    drawFrame(label);
    EXPECT_EQ(drawnBatches(), 1);
    EXPECT_TRUE(pixelIs(14, 18, kRed));
    EXPECT_TRUE(pixelIs(28, 18, kGreen));
    EXPECT_TRUE(pixelIs(5, 18, kBlack));
    EXPECT_TRUE(pixelIs(14, 28, kBlack));
    EXPECT_TRUE(pixelIs(14, 8, kBlack));
  }
}

// A node colour tints bitmap-font quads; the text colour does not.
TEST_F(LabelRenderTest, BitmapFontTint) {
  Label* label = bitmapLabel("C");
  label->setTextColor(Color4B::RED);
  label->setColor(Color3B(0, 255, 0));
  drawFrame(label);
  EXPECT_TRUE(pixelIs(18, 18, kGreen));
}

// Character-map labels from a list, an image and a texture: "0123" shows cells
// 0 to 3 side by side.
TEST_F(LabelRenderTest, CharMapLabels) {
  const std::string list = test::writeCharMapList(dir);
  const std::string image = dir.path() + "sheet.png";
  Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(image);
  ASSERT_NE(texture, nullptr);
  for (int form = 0; form < 3; ++form) {
    SCOPED_TRACE(form);
    Label* label = form == 0   ? Label::createWithCharMap(list)
                   : form == 1 ? Label::createWithCharMap(image, 16, 16, '0')
                               : Label::createWithCharMap(texture, 16, 16, '0');
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::CHARMAP);
    label->setString("0123");
    drawFrame(placed(label));
    EXPECT_TRUE(pixelIs(12, 18, kRed));
    EXPECT_TRUE(pixelIs(34, 18, kGreen));
    EXPECT_TRUE(pixelIs(50, 18, kBlue));
    EXPECT_TRUE(pixelIs(80, 18, kBlack));
    EXPECT_TRUE(test::sizeIs(label->getContentSize(), 64, 16));
  }
}

// TrueType text: glyphs in the text colour inside the label's box.
TEST_F(LabelRenderTest, TrueTypeLabel) {
  Label* label = placed(Label::createWithTTF("Hi", test::dejaVuSans(), 32));
  ASSERT_NE(label, nullptr);
  label->setTextColor(Color4B::RED);
  drawFrame(label);
  readFrame();
  EXPECT_GT(countAll(0), 150);
  EXPECT_EQ(countAll(1), 0);
  const auto box = inkBox();
  const Size size = label->getContentSize();
  EXPECT_GE(box[0], 10);
  EXPECT_GE(box[1], 10);
  EXPECT_LE(box[2], 10 + static_cast<int>(size.width) + 1);
  EXPECT_LE(box[3], 10 + static_cast<int>(size.height) + 1);
}

// A TrueType text of more glyphs than one draw addresses draws its last
// line: 16,384 dots on lines far above the frame, then "HH" in it.
TEST_F(LabelRenderTest, TrueTypeTextPastOneDrawDrawsItsEnd) {
  std::string text;
  for (int line = 0; line < 128; ++line) text += std::string(128, '.') + "\n";
  text += std::string(12, '\n') + "HH";
  Label* label = placed(Label::createWithTTF(text, test::dejaVuSans(), 16));
  ASSERT_NE(label, nullptr);
  label->setTextColor(Color4B::RED);
  drawFrame(label);
  readFrame();
  EXPECT_GT(countAll(0), 50) << "the last line's glyphs";
  EXPECT_EQ(count(0, 40, kWidth, kHeight), 0) << "the dots stay above the frame";
}

// A character-map text of more cells than one quad command carries draws
// its end: 16,384 cells on lines far above the frame, then "12".
TEST_F(LabelRenderTest, CharMapTextPastOneCommandDrawsItsEnd) {
  std::string text;
  for (int line = 0; line < 128; ++line) text += std::string(128, '0') + "\n";
  text += std::string(6, '\n') + "12";
  Label* label = Label::createWithCharMap(test::writeCharMapList(dir));
  ASSERT_NE(label, nullptr);
  label->setString(text);
  drawFrame(placed(label));
  EXPECT_TRUE(pixelIs(18, 18, kGreen));
  EXPECT_TRUE(pixelIs(34, 18, kBlue));
}

// System-font text is one texture on a child sprite.
TEST_F(LabelRenderTest, SystemFontLabel) {
  Label* label = placed(Label::createWithSystemFont("Hi", "DejaVu Sans", 24));
  ASSERT_NE(label, nullptr);
  drawFrame(label);
  EXPECT_NE(label->getTextSprite(), nullptr);
  EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
  EXPECT_FLOAT_EQ(label->getLineHeight(), 0);
  EXPECT_EQ(label->getLetter(0), nullptr);
  readFrame();
  EXPECT_GT(countAll(0), 80);
  EXPECT_GE(inkBox()[0], 10);

  // A stroke draws only the border in the outline colour.
  label->setTextColor(Color4B(0, 0, 0, 0));
  label->enableOutline(Color4B::GREEN, 2);
  nextFrame();
  readFrame();
  EXPECT_GT(countAll(1), 40);
  EXPECT_EQ(countAll(0), 0);
}

// The line count of a system-font label ignores a final line feed.
TEST_F(LabelRenderTest, SystemFontLineCount) {
  Label* label = Label::createWithSystemFont("a\nb", "DejaVu Sans", 12);
  EXPECT_EQ(label->getStringNumLines(), 2);
  label->setString("a\nb\n");
  EXPECT_EQ(label->getStringNumLines(), 2);
  label->setString("");
  EXPECT_EQ(label->getStringNumLines(), 0);
}

// An outlined TrueType label draws its batch twice, a shadow adds one more
// pass; a bitmap font with a shadow leaves the quad command for the custom one.
TEST_F(LabelRenderTest, DrawPassesPerEffect) {
  Label* normal = placed(Label::createWithTTF("Hi", test::dejaVuSans(), 24));
  drawFrame(normal);
  EXPECT_EQ(drawnBatches(), 1);

  TTFConfig outlined(test::dejaVuSans(), 24, GlyphCollection::DYNAMIC, nullptr, false, 2);
  Label* outline = placed(Label::createWithTTF(outlined, "Hi"));
  ASSERT_NE(outline, nullptr);
  drawFrame(outline);
  EXPECT_EQ(drawnBatches(), 2);
  outline->enableShadow();
  nextFrame();
  EXPECT_EQ(drawnBatches(), 3);

  Label* bitmap = bitmapLabel("C");
  bitmap->enableShadow(Color4B(0, 0, 255, 255), Size(4, -4));
  drawFrame(bitmap);
  EXPECT_EQ(drawnBatches(), 2);
}

// Plain TrueType labels of one glyph page draw in one batch, overlapping in
// their order, with the pixels the text-colour program gives: the same
// labels with a shadow far outside the frame take that program's path.
TEST_F(LabelRenderTest, PlainTrueTypeLabelsDrawInOneBatch) {
  struct Look {
    Color4B text;
    Color3B tint;
    uint8_t opacity;
  };
  const Look looks[] = {{Color4B(255, 255, 255, 255), Color3B(255, 255, 255), 255},
                        {Color4B(255, 80, 40, 255), Color3B(255, 255, 255), 255},
                        {Color4B(40, 200, 255, 160), Color3B(200, 255, 120), 255},
                        {Color4B(255, 255, 0, 255), Color3B(255, 255, 255), 128}};
  auto labels = [&](bool shadowed) {
    auto* root = Node::create();
    int i = 0;
    for (const Look& look : looks) {
      Label* label = placed(Label::createWithTTF("Wg" + std::to_string(i), test::dejaVuSans(), 28), 4 + 22 * i,
                            6 + 8 * i);
      label->setTextColor(look.text);
      label->setColor(look.tint);
      label->setOpacity(look.opacity);
      if (shadowed) label->enableShadow(Color4B(0, 0, 0, 255), Size(1000, 1000));
      root->addChild(label);
      ++i;
    }
    return root;
  };
  drawFrame(labels(true));
  EXPECT_EQ(drawnBatches(), 8);  // each label and its shadow
  readFrame();
  const std::vector<uint8_t> apart = frame;
  Node* batched = labels(false);
  drawFrame(batched);
  EXPECT_EQ(drawnBatches(), 1);
  readFrame();
  int differ = 0, lit = 0;
  for (size_t i = 0; i < frame.size(); ++i) {
    differ += std::abs(int(frame[i]) - int(apart[i])) > 1 ? 1 : 0;
    lit += i % 4 == 0 && frame[i] > 64 ? 1 : 0;
  }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(lit, 200);
  // A new text colour reaches the quads.
  for (Node* child : batched->getChildren()) static_cast<Label*>(child)->setTextColor(Color4B(0, 0, 255, 255));
  nextFrame();
  readFrame();
  EXPECT_EQ(countAll(0, 64), 0);
  EXPECT_GT(countAll(2, 64), 200);
}

// The bitmap-font shadow is the glyph again, tinted with the shadow colour,
// shifted by the offset and under the glyph.
TEST_F(LabelRenderTest, BitmapFontShadow) {
  Label* label = bitmapLabel("C");
  label->enableShadow(Color4B(0, 0, 255, 255), Size(4, -4));
  drawFrame(label);
  EXPECT_TRUE(pixelIs(18, 18, kWhite));
  EXPECT_TRUE(pixelIs(28, 8, kBlue));   // shadow only
  EXPECT_TRUE(pixelIs(12, 24, kWhite));  // glyph only
  EXPECT_TRUE(pixelIs(12, 8, kBlack));
  // The quads keep the label's own colour after the shadow pass.
  const V3F_C4B_T2F_Quad& quad = label->getBatchNodes().at(0)->getTextureAtlas()->getQuads()[0];
  EXPECT_EQ(quad.tl.colors.b, 255);
  EXPECT_EQ(quad.tl.colors.r, 255);
}

// The outline shows in its colour around white glyphs; without it there is none.
TEST_F(LabelRenderTest, TrueTypeOutline) {
  Label* label = placed(Label::createWithTTF("Hi", test::dejaVuSans(), 32));
  drawFrame(label);
  readFrame();
  EXPECT_EQ(count(0, 0, kWidth, kHeight, 2, 128) - count(0, 0, kWidth, kHeight, 0, 128), 0);

  label->enableOutline(Color4B::BLUE, 3);
  nextFrame();
  readFrame();
  int blueOnly = 0, white = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (at(x, y, 2) > 200 && at(x, y, 0) < 60) ++blueOnly;
      if (at(x, y, 0) > 200 && at(x, y, 2) > 200) ++white;
    }
  EXPECT_GT(blueOnly, 60);
  EXPECT_GT(white, 60);
}

// Distance-field text draws about the same glyphs as coverage text; a glow
// adds its colour around them.
TEST_F(LabelRenderTest, DistanceFieldAndGlow) {
  Label* plain = placed(Label::createWithTTF("Hi", test::dejaVuSans(), 32));
  drawFrame(plain);
  readFrame();
  const int plainInk = countAll(0);

  TTFConfig config(test::dejaVuSans(), 32, GlyphCollection::DYNAMIC, nullptr, true);
  Label* field = placed(Label::createWithTTF(config, "Hi"));
  ASSERT_NE(field, nullptr);
  drawFrame(field);
  readFrame();
  const int fieldInk = countAll(0);
  EXPECT_GT(fieldInk, plainInk * 7 / 10);
  EXPECT_LT(fieldInk, plainInk * 13 / 10);

  field->setTextColor(Color4B::RED);
  field->enableGlow(Color4B::GREEN);
  nextFrame();
  readFrame();
  EXPECT_GT(countAll(1, 40), 40);
  EXPECT_GT(countAll(0), plainInk / 2);
}

// Moving letter 0 moves only its glyph's quad; the other glyph stays.
TEST_F(LabelRenderTest, LetterMovesOneQuad) {
  Label* label = bitmapLabel("AB");
  Sprite* letter = label->getLetter(0);
  ASSERT_NE(letter, nullptr);
  EXPECT_EQ(letter->getPosition(), Vec2(6, 8));
  letter->setPosition(letter->getPosition() + Vec2(20, 0));
  drawFrame(label);
  TextureAtlas* atlas = label->getBatchNodes().at(0)->getTextureAtlas();
  EXPECT_FLOAT_EQ(atlas->getQuads()[0].bl.vertices.x, 20);
  EXPECT_FLOAT_EQ(atlas->getQuads()[1].bl.vertices.x, 10);
  EXPECT_TRUE(pixelIs(14, 18, kBlack));
  EXPECT_TRUE(pixelIs(24, 18, kGreen));
  EXPECT_TRUE(pixelIs(35, 18, kRed));

  // A tinted label keeps its tint on the moved glyph.
  label->setColor(Color3B(0, 0, 0));
  letter->setPosition(letter->getPosition() + Vec2(1, 0));
  nextFrame();
  EXPECT_TRUE(pixelIs(36, 18, kBlack));
}

// Letters: none past the end or for a placeholder; a space has no quad to
// move; a shorter text takes away the letters beyond it at the next update.
TEST_F(LabelRenderTest, LetterLookups) {
  Label* label = placed(Label::createWithTTF("a b\ncd", test::dejaVuSans(), 24));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getLetter(6), nullptr);
  EXPECT_EQ(label->getLetter(-1), nullptr);
  EXPECT_EQ(label->getLetter(3), nullptr);  // the line feed
  Sprite* space = label->getLetter(1);
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(space->getTextureAtlas(), nullptr);
  Sprite* last = label->getLetter(5);
  ASSERT_NE(last, nullptr);
  EXPECT_NE(last->getTextureAtlas(), nullptr);
  EXPECT_EQ(label->getLetter(5), last);
  EXPECT_EQ(last->getParent(), label);

  drawFrame(label);
  readFrame();
  const int before = countAll();
  space->setPosition(space->getPosition() + Vec2(30, 0));
  nextFrame();
  readFrame();
  EXPECT_EQ(countAll(), before);

  last->retain();
  label->setString("ab");
  nextFrame();
  EXPECT_EQ(last->getParent(), nullptr);
  last->release();
}

// A label whose pages are purged is rebuilt from a fresh atlas by the reset
// event, its letters given their glyphs again.
TEST_F(LabelRenderTest, AtlasPurgeAndReset) {
  std::string text;
  for (char c = 'A'; c <= 'Z'; ++c) text += c;
  for (char c = 'a'; c <= 'z'; ++c) text += c;
  for (char c = '0'; c <= '9'; ++c) text += c;
  Label* big = placed(Label::createWithTTF(text, test::dejaVuSans(), 90), 0, 0);
  ASSERT_NE(big, nullptr);
  Label* small = placed(Label::createWithTTF("Hi", test::dejaVuSans(), 20));
  ASSERT_NE(small, nullptr);
  auto* root = Node::create();
  root->addChild(big);
  root->addChild(small);
  big->getContentSize();
  ASSERT_GT(big->getFontAtlas()->getTextureCount(), 1u);
  Sprite* letter = big->getLetter(0);
  ASSERT_NE(letter, nullptr);
  FontAtlas* smallAtlas = small->getFontAtlas();

  FontAtlasCache::purgeCachedData();
  FontAtlas* fresh = big->getFontAtlas();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(small->getFontAtlas(), smallAtlas);  // one page: untouched
  EXPECT_EQ(big->getLetter(0), letter);
  FontLetterDefinition definition;
  ASSERT_TRUE(fresh->getLetterDefinitionForChar(u'A', definition));
  EXPECT_EQ(letter->getTexture(), fresh->getTexture(definition.textureID));
  EXPECT_NE(letter->getTextureAtlas(), nullptr);

  small->setVisible(false);
  big->setString("H");
  big->setPosition(10, 0);
  drawFrame(root);
  readFrame();
  EXPECT_GT(countAll(), 200);
}

// Changing the system font name turns a TrueType label into a system-font one
// at its next update, giving the atlas back.
TEST_F(LabelRenderTest, SystemFontTakesOver) {
  Label* label = placed(Label::createWithTTF("Hi", test::dejaVuSans(), 24));
  FontAtlas* atlas = label->getFontAtlas();
  const unsigned int references = atlas->getReferenceCount();
  atlas->retain();
  label->setSystemFontName("DejaVu Sans");
  drawFrame(label);
  EXPECT_EQ(label->getFontAtlas(), nullptr);
  EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
  EXPECT_EQ(atlas->getReferenceCount(), references);
  readFrame();
  EXPECT_GT(countAll(), 15);  // at the system font's own size, 12
  FontAtlasCache::releaseFontAtlas(atlas);
}

// A label whose glyphs lie on two pages draws a batch per page.
TEST_F(LabelRenderTest, GlyphsOnTwoPages) {
  std::string text;
  for (char c = 'A'; c <= 'Z'; ++c) text += c;
  for (char c = 'a'; c <= 'z'; ++c) text += c;
  for (char c = '0'; c <= '9'; ++c) text += c;
  Label* all = Label::createWithTTF(text, test::dejaVuSans(), 90);
  ASSERT_NE(all, nullptr);
  all->getContentSize();
  FontAtlas* atlas = all->getFontAtlas();
  ASSERT_GT(atlas->getTextureCount(), 1u);
  char onFirst = 0, onSecond = 0;
  for (char c : text) {
    FontLetterDefinition definition;
    if (!atlas->getLetterDefinitionForChar(static_cast<char16_t>(c), definition)) continue;
    if (definition.textureID == 0 && !onFirst) onFirst = c;
    if (definition.textureID == 1 && !onSecond) onSecond = c;
  }
  ASSERT_TRUE(onFirst && onSecond);

  // The same atlas from the cache, already holding both glyphs.
  Label* pair = placed(Label::createWithTTF(std::string{onFirst, ' ', onSecond}, test::dejaVuSans(), 90), 0, 0);
  ASSERT_EQ(pair->getFontAtlas(), atlas);
  drawFrame(pair);
  EXPECT_EQ(drawnBatches(), 2);
  ASSERT_EQ(pair->getBatchNodes().size(), atlas->getTextureCount());
  EXPECT_EQ(pair->getBatchNodes().at(1)->getTextureAtlas()->getTotalQuads(), 1);
  readFrame();
  const float split = pair->getLettersInfo()[2].positionX;
  EXPECT_GT(count(0, 0, static_cast<int>(split), kHeight), 50);
  EXPECT_GT(count(static_cast<int>(split), 0, kWidth, kHeight), 50);
}

// Wrapped lines on a frame: by word, right-aligned in a box, and CJK text.
TEST_F(LabelRenderTest, WrappedLinesOnFrame) {
  if (fontFile.empty()) fontFile = test::writeBitmapFont(dir);
  Label* label = placed(Label::createWithBMFont(fontFile, "AB AB", TextHAlignment::LEFT, 30));
  drawFrame(label);
  EXPECT_TRUE(pixelIs(14, 34, kRed));  // first line, on top
  EXPECT_TRUE(pixelIs(28, 34, kGreen));
  EXPECT_TRUE(pixelIs(14, 18, kRed));  // second line
  EXPECT_TRUE(pixelIs(28, 18, kGreen));
  EXPECT_TRUE(pixelIs(38, 34, kBlack));

  label->setDimensions(40, 32);
  label->setAlignment(TextHAlignment::RIGHT, TextVAlignment::TOP);
  nextFrame();
  // Lines 26 (with its space) and 22 wide move right by 14 and 18.
  EXPECT_TRUE(pixelIs(14, 18, kBlack));
  EXPECT_TRUE(pixelIs(31, 18, kRed));
  EXPECT_TRUE(pixelIs(48, 18, kGreen));
  EXPECT_TRUE(pixelIs(44, 34, kGreen));
  EXPECT_TRUE(pixelIs(48, 34, kBlack));

  Label* cjk = placed(Label::createWithBMFont(fontFile, "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x80", TextHAlignment::LEFT, 40));
  drawFrame(cjk);
  EXPECT_TRUE(pixelIs(14, 34, kBlue));
  EXPECT_TRUE(pixelIs(30, 34, {255, 255, 0, 255}));
  EXPECT_TRUE(pixelIs(14, 18, kBlue));
  EXPECT_TRUE(pixelIs(30, 18, kBlack));
}
