/*
 * Checks where a Label places each letter of the bitmap cell font and of DejaVu Sans: line
 * breaking, alignment, line height and kerning, clipping in a fixed box, and relayout after the
 * text changes. Tests set text and options, call getContentSize to force the layout, then read the
 * per-letter LetterInfo, the line widths and offsets, and the quads in each batch node's texture
 * atlas. Expected numbers come from the font the fixture writes: advances of 12 for A and B,
 * kerning of -2 from A to B, 16-pixel lines and CJK cells, and a space that advances 6.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "nodes/SpriteBatchNode.h"
#include "renderer/TextureAtlas.h"
#include "text/Label.h"
#include "text/LabelFixture.h"

using namespace kite;

namespace {

class LabelLayoutTest : public test::LabelFrameTest {
 protected:
  // Left-aligned bitmap label; a maxLineWidth of 0 means no wrapping width.
  Label* bitmapLabel(const std::string& text, int maxLineWidth = 0) {
    if (fontFile.empty()) fontFile = test::writeBitmapFont(dir);
    Label* label = Label::createWithBMFont(fontFile, text, TextHAlignment::LEFT, maxLineWidth);
    EXPECT_NE(label, nullptr);
    return label;
  }
  std::string fontFile;
};

// Expected place of one letter by its index in the string. y is not stored because it must be -16
// per line.
struct Placement {
  int index;
  float x;
  int line;
};

// One wrap scenario. The line count and content size the test checks are both derived from
// lineWidths.
struct WrapCase {
  const char* name;
  const char* text;
  int maxLineWidth;
  bool breakWithoutSpace;
  std::vector<Placement> letters;
  std::vector<float> lineWidths;
};

}  // namespace

// Breaking by word and by character with the cell font (advance 12, line
// height 16, kerning A-B -2, space 4 wide advancing 6, CJK 16 wide).
TEST_F(LabelLayoutTest, WrapCases) {
  const std::vector<WrapCase> cases = {
      {"kerning", "AB", 0, false, {{0, 0, 0}, {1, 10, 0}}, {22}},
      {"word moves whole", "AB AB", 30, false, {{0, 0, 0}, {1, 10, 0}, {2, 22, 0}, {3, 0, 1}, {4, 10, 1}}, {26, 22}},
      {"space that does not fit starts the next line", "AA A", 26, false, {{2, 0, 1}, {3, 6, 1}}, {24, 18}},
      {"over-long word at a line start stays", "AAAA", 30, false, {{3, 36, 0}}, {48}},
      {"by character", "AAAA", 30, true, {{1, 12, 0}, {2, 0, 1}, {3, 12, 1}}, {24, 24}},
      {"CJK breaks between characters by word", "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x80\xE4\xBA\x8C", 40, false,
       {{2, 0, 1}, {3, 16, 1}}, {32, 32}},
      {"CJK breaks between characters by character", "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x80", 40, true,
       {{2, 0, 1}}, {32, 16}},
      {"CJK after a word", "A\xE4\xB8\x80\xE4\xBA\x8C", 30, false, {{1, 12, 0}, {2, 0, 1}}, {28, 16}},
      {"line feeds without a width", "A\n\nB", 0, false, {{3, 0, 2}}, {12, 0, 12}},
      {"line feeds by word", "A\nB", 100, false, {{2, 0, 1}}, {12, 12}},
      {"carriage return takes no room", "A\rB", 0, false, {{2, 12, 0}}, {24}},
      {"unknown glyph takes no room", "AZB", 100, false, {{2, 12, 0}}, {24}},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.name);
    // An over-long word stays at its line start (AAAA at width 30 reaches 48), while breaking
    // without space splits it two letters per line. Line feeds add lines, one of them empty with
    // width 0. A carriage return or the unknown Z advances nothing.
    Label* label = bitmapLabel(c.text, c.maxLineWidth);
    label->setLineBreakWithoutSpace(c.breakWithoutSpace);
    label->getContentSize();  // lays the text out
    const auto& infos = label->getLettersInfo();
    for (const Placement& p : c.letters) {
      ASSERT_LT(static_cast<size_t>(p.index), infos.size());
      EXPECT_TRUE(infos[p.index].valid) << "letter " << p.index;
      EXPECT_FLOAT_EQ(infos[p.index].positionX, p.x) << "letter " << p.index;
      EXPECT_EQ(infos[p.index].lineIndex, p.line) << "letter " << p.index;
      // Lines step down from y 0 by the 16-pixel line height.
      EXPECT_FLOAT_EQ(infos[p.index].positionY, -16.0f * p.line) << "letter " << p.index;
    }
    EXPECT_EQ(label->getLinesWidth(), c.lineWidths);
    EXPECT_EQ(label->getStringNumLines(), static_cast<int>(c.lineWidths.size()));
    float longest = 0;
    for (float w : c.lineWidths) longest = std::max(longest, w);
    // The content is as wide as the longest line and 16 high per line.
    EXPECT_TRUE(test::sizeIs(label->getContentSize(), longest, 16.0f * c.lineWidths.size()));
  }
}

// Placeholders: a carriage return, a line feed and an unknown glyph draw nothing.
TEST_F(LabelLayoutTest, PlaceholdersDrawNothing) {
  // Indices: 0 A, 1 carriage return, 2 B, 3 line feed, 4 the unknown Z. Only A and B get quads.
  Label* label = bitmapLabel("A\rB\nZ");
  label->getContentSize();
  const auto& infos = label->getLettersInfo();
  ASSERT_GE(infos.size(), 5u);
  EXPECT_FALSE(infos[1].valid);
  EXPECT_FALSE(infos[3].valid);
  EXPECT_FALSE(infos[4].valid);
  EXPECT_EQ(label->getBatchNodes().at(0)->getTextureAtlas()->getTotalQuads(), 2);
  // A placeholder has no letter sprite.
  EXPECT_EQ(label->getLetter(1), nullptr);
}

// Horizontal offsets per line and the vertical offset of the block.
TEST_F(LabelLayoutTest, Alignments) {
  struct Case {
    TextHAlignment h;
    TextVAlignment v;
    std::vector<float> offsets;
    float offsetY;
  };
  // Lines AB and A measure 22 and 12 in a 50 x 40 box. Centred offsets are (50 - 22) / 2 = 14 and
  // (50 - 12) / 2 = 19; right-aligned ones are 28 and 38. The 32-high block starts at y 40 for
  // top, 40 - 8 / 2 = 36 for centre and 40 - 8 = 32 for bottom.
  const std::vector<Case> cases = {
      {TextHAlignment::LEFT, TextVAlignment::TOP, {0, 0}, 40},
      {TextHAlignment::CENTER, TextVAlignment::CENTER, {14, 19}, 36},
      {TextHAlignment::RIGHT, TextVAlignment::BOTTOM, {28, 38}, 32},
  };
  for (const Case& c : cases) {
    Label* label = bitmapLabel("AB\nA");
    label->setDimensions(50, 40);
    label->setAlignment(c.h, c.v);
    EXPECT_TRUE(test::sizeIs(label->getContentSize(), 50, 40));
    EXPECT_EQ(label->getLinesOffsetX(), c.offsets);
    EXPECT_FLOAT_EQ(label->getLetterOffsetY(), c.offsetY);
    // The desired height stays at two lines of 16, whatever the box.
    EXPECT_FLOAT_EQ(label->getTextDesiredHeight(), 32);
  }
}

// Line height and additional kerning move the letters; setters that change
// nothing leave the content clean.
TEST_F(LabelLayoutTest, LineHeightAndKerning) {
  Label* label = bitmapLabel("AAA\nA");
  EXPECT_FLOAT_EQ(label->getLineHeight(), 16);
  label->setLineHeight(20);
  label->setAdditionalKerning(2);
  label->getContentSize();
  const auto& infos = label->getLettersInfo();
  EXPECT_FLOAT_EQ(infos[1].positionX, 14);
  EXPECT_FLOAT_EQ(infos[2].positionX, 28);
  EXPECT_FLOAT_EQ(infos[4].positionY, -20);
  EXPECT_FLOAT_EQ(label->getTextDesiredHeight(), 40);
  EXPECT_TRUE(test::sizeIs(label->getContentSize(), 40, 40));
}

// A fixed box cuts glyphs at its bottom edge; glyphs wholly outside get no quad.
TEST_F(LabelLayoutTest, FixedHeightClipsAtTheBottom) {
  Label* label = bitmapLabel("A\nA\nA");
  label->setDimensions(30, 24);
  label->getContentSize();
  TextureAtlas* atlas = label->getBatchNodes().at(0)->getTextureAtlas();
  ASSERT_EQ(atlas->getTotalQuads(), 2);
  const V3F_C4B_T2F_Quad& cut = atlas->getQuads()[1];
  EXPECT_FLOAT_EQ(cut.tl.vertices.y, 8);
  EXPECT_FLOAT_EQ(cut.bl.vertices.y, 0);
  // Its texture rectangle loses the bottom half too: v from 0 to 8 / 32.
  EXPECT_FLOAT_EQ(cut.tl.texCoords.v, 0);
  EXPECT_FLOAT_EQ(cut.bl.texCoords.v, 8.0f / 32.0f);
  // A letter of a cut-away line has no quad to move.
  Sprite* hidden = label->getLetter(4);
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(hidden->getTextureAtlas(), nullptr);
}

// An empty text has no size; a max line width is ignored under a fixed width.
TEST_F(LabelLayoutTest, EmptyTextAndWidths) {
  Label* label = bitmapLabel("");
  EXPECT_TRUE(test::sizeIs(label->getContentSize(), 0, 0));
  // A fixed width sets the max line width to match, and a later setMaxLineWidth leaves it
  // unchanged while the width stays fixed.
  label->setDimensions(40, 0);
  EXPECT_FLOAT_EQ(label->getMaxLineWidth(), 40);
  label->setMaxLineWidth(10);
  EXPECT_FLOAT_EQ(label->getMaxLineWidth(), 40);
  label->setString("A");
  // The width is the box's 40, not the glyph's 12; the height is one line.
  EXPECT_TRUE(test::sizeIs(label->getContentSize(), 40, 16));
}

// TrueType: the font's kerning pulls V towards A, and word wrapping keeps every
// line within the width.
TEST_F(LabelLayoutTest, TrueTypeKerningAndWrap) {
  Label* av = Label::createWithTTF("AV", test::dejaVuSans(), 32);
  Label* aa = Label::createWithTTF("AA", test::dejaVuSans(), 32);
  ASSERT_TRUE(av && aa);
  av->getContentSize();
  aa->getContentSize();
  // Both labels start with A, so a smaller x for V can only come from the A-V kerning pair.
  EXPECT_LT(av->getLettersInfo()[1].positionX, aa->getLettersInfo()[1].positionX);

  Label* text = Label::createWithTTF("hello world again", test::dejaVuSans(), 16, Size(70, 0));
  ASSERT_NE(text, nullptr);
  EXPECT_GE(text->getStringNumLines(), 2);
  for (float w : text->getLinesWidth()) EXPECT_LE(w, 70);
  const auto& infos = text->getLettersInfo();
  EXPECT_EQ(infos[6].lineIndex, infos[10].lineIndex);  // "world" stays whole
  EXPECT_GT(infos[6].lineIndex, 0);
  // With a fixed width, the content width is the box width and not the widest line.
  EXPECT_EQ(text->getContentSize().width, 70);
}

// A label given text after text lays out and places its quads as a fresh
// label of the last text does: arrays reused after shorter and longer texts,
// kerning pairs that change, lines that come and go, glyphs new to the atlas.
TEST_F(LabelLayoutTest, ChangedTextMatchesFreshLabel) {
  struct Settings {
    const char* name;
    Size dimensions;
    TextHAlignment h;
    TextVAlignment v;
    float maxLineWidth;
    bool tinted;
  };
  const Settings settings[] = {
      {"plain", Size::ZERO, TextHAlignment::LEFT, TextVAlignment::TOP, 0, false},
      {"clipped in a box", Size(60, 20), TextHAlignment::CENTER, TextVAlignment::CENTER, 0, false},
      {"wrapped, right-aligned", Size::ZERO, TextHAlignment::RIGHT, TextVAlignment::TOP, 50, false},
      {"tinted", Size::ZERO, TextHAlignment::LEFT, TextVAlignment::BOTTOM, 0, true},
  };
  // The sequences cover shorter then longer text, changing kerning pairs, line counts that rise
  // and fall, an empty string, and glyphs not yet in the atlas.
  const std::vector<std::vector<std::string>> sequences = {
      {"Hello world", "Hi", "Hello there, world"},
      {"AVAV", "VAAV", "To AV"},
      {"one\ntwo\nthree", "x", "a\nb"},
      {"abc", "", "abcd"},
      {"abc", "\xCE\xA9\xCE\xBB\xE2\x82\xAC x"},  // Omega, lambda, euro: new to the atlas
  };
  // Builds each label with the same options, so the only difference between the two labels is the
  // text history.
  auto make = [](const Settings& s, const std::string& text) {
    Label* label = Label::createWithTTF(text, test::dejaVuSans(), 20, s.dimensions, s.h, s.v);
    if (!label) return label;
    if (s.maxLineWidth > 0) label->setMaxLineWidth(s.maxLineWidth);
    if (s.tinted) {
      label->setColor(Color3B(200, 100, 50));
      label->setOpacity(150);
      label->setTextColor(Color4B(10, 240, 90, 220));
    }
    return label;
  };
  for (const Settings& s : settings) {
    for (const auto& texts : sequences) {
      SCOPED_TRACE(std::string(s.name) + ", last text \"" + texts.back() + "\"");
      Label* changed = make(s, texts.front());
      ASSERT_NE(changed, nullptr);
      for (const std::string& text : texts) {
        // Each text is laid out before the next one, so leftover state from every step can reach
        // the final layout.
        changed->setString(text);
        changed->getContentSize();
      }
      Label* fresh = make(s, texts.back());
      ASSERT_NE(fresh, nullptr);
      EXPECT_TRUE(test::sizeIs(changed->getContentSize(), fresh->getContentSize().width,
                               fresh->getContentSize().height));
      EXPECT_EQ(changed->getLinesWidth(), fresh->getLinesWidth());
      EXPECT_EQ(changed->getLinesOffsetX(), fresh->getLinesOffsetX());
      const int length = fresh->getStringLength();
      ASSERT_EQ(changed->getStringLength(), length);
      for (int i = 0; i < length; ++i) {
        const Label::LetterInfo& a = changed->getLettersInfo()[i];
        const Label::LetterInfo& b = fresh->getLettersInfo()[i];
        EXPECT_EQ(a.valid, b.valid) << "letter " << i;
        if (!b.valid) continue;  // a placeholder has no place
        EXPECT_EQ(a.positionX, b.positionX) << "letter " << i;
        EXPECT_EQ(a.positionY, b.positionY) << "letter " << i;
        EXPECT_EQ(a.lineIndex, b.lineIndex) << "letter " << i;
        EXPECT_EQ(a.atlasIndex, b.atlasIndex) << "letter " << i;
      }
      ASSERT_EQ(changed->getBatchNodes().size(), fresh->getBatchNodes().size());
      for (ssize_t page = 0; page < fresh->getBatchNodes().size(); ++page) {
        TextureAtlas* a = changed->getBatchNodes().at(page)->getTextureAtlas();
        TextureAtlas* b = fresh->getBatchNodes().at(page)->getTextureAtlas();
        ASSERT_EQ(a->getTotalQuads(), b->getTotalQuads()) << "page " << page;
        // Compares whole quads byte for byte, so vertices, colours and texture coordinates must
        // all match, tint and atlas positions included.
        EXPECT_EQ(memcmp(a->getQuads(), b->getQuads(), sizeof(V3F_C4B_T2F_Quad) * b->getTotalQuads()), 0)
            << "the quads of page " << page;
      }
    }
  }
}
