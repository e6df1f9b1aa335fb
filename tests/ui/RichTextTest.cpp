#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/AutoreleasePool.h"
#include "support/LogCapture.h"
#include "text/Label.h"
#include "text/LabelFixture.h"
#include "ui/RichText.h"
#include "ui/TouchFixture.h"

namespace kite::ui {
namespace {

class RichTextTest : public test::TouchFrameTest {
 protected:
  void SetUp() override {
    test::TouchFrameTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_FALSE(test::dejaVuSans().empty()) << "fonts-dejavu-core is needed";
  }
  static Node* box(float w, float h) {
    Node* node = Node::create();
    node->setContentSize(Size(w, h));
    return node;
  }
  static RichElementCustomNode* custom(Node* node) {
    return RichElementCustomNode::create(0, Color3B::WHITE, 255, node);
  }
  static RichElementText* text(const std::string& s) {
    return RichElementText::create(0, Color3B::WHITE, 255, s, test::dejaVuSans(), 20);
  }
  static float textWidth(const std::string& s) {
    return Label::createWithTTF(s, test::dejaVuSans(), 20)->getContentSize().width;
  }
  static RichText* wrapping(float w, float h) {
    RichText* rich = RichText::create();
    rich->ignoreContentAdaptWithSize(false);
    rich->setContentSize(Size(w, h));
    return rich;
  }
  // The placed nodes' texts, "" for a node that is not a label.
  static std::vector<std::string> strings(RichText* rich) {
    std::vector<std::string> out;
    for (Node* node : rich->getProtectedChildren()) {
      auto* label = dynamic_cast<Label*>(node);
      out.push_back(label ? label->getString() : "");
    }
    return out;
  }
  test::TempDir dir;
};

// Ignored size: one line of the runs side by side, as wide as their sum and
// as high as the highest; custom nodes also take the element's colour.
TEST_F(RichTextTest, SingleLineTakesTheLineSize) {
  RichText* rich = RichText::create();
  Node* a = box(30, 20);
  Node* b = box(40, 24);
  Node* c = box(50, 18);
  rich->pushBackElement(custom(a));
  rich->pushBackElement(RichElementCustomNode::create(1, Color3B(255, 0, 0), 128, b));
  rich->pushBackElement(custom(c));
  rich->formatText();
  EXPECT_TRUE(test::sizeIs(rich->getContentSize(), 120, 24));
  EXPECT_EQ(a->getPosition(), Vec2(0, 0));
  EXPECT_EQ(b->getPosition(), Vec2(30, 0));
  EXPECT_EQ(c->getPosition(), Vec2(70, 0));
  EXPECT_EQ(b->getColor(), Color3B(255, 0, 0));
  EXPECT_EQ(b->getOpacity(), 128);
  EXPECT_EQ(rich->getDescription(), "RichText");
}

// An overflowing run keeps the share of its characters that fits:
// trunc(10 x (1 - 0.35)) = 6 on the line, the other 4 on the next.
TEST_F(RichTextTest, WrappingCutsARunByItsShareOfCharacters) {
  const std::string run = "abcdefghij";
  RichText* rich = wrapping(std::floor(textWidth(run) * 0.65f), 100);
  rich->pushBackElement(text(run));
  rich->formatText();
  EXPECT_EQ(strings(rich), (std::vector<std::string>{"abcdef", "ghij"}));
  const auto& placed = rich->getProtectedChildren();
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed.at(1)->getPositionX(), 0);
  EXPECT_LT(placed.at(1)->getPositionY(), placed.at(0)->getPositionY());
  EXPECT_TRUE(test::sizeIs(rich->getContentSize(), rich->getCustomSize().width, 100));
}

// An image wider than the line opens a new line (the first stays empty); the
// run after it gets a negative left length and is carried whole.
TEST_F(RichTextTest, ImageThenRunCarriesTheRunWhole) {
  const std::string run = "abcdefghij";
  const float width = textWidth(run);
  const std::string image =
      test::writeSolidImage(dir, "wide.png", static_cast<int>(std::ceil(width * 1.5f)), 10, {0, 0, 255, 255});
  RichText* rich = wrapping(width, 100);
  rich->pushBackElement(RichElementImage::create(0, Color3B::WHITE, 255, image));
  rich->pushBackElement(text(run));
  rich->formatText();
  EXPECT_EQ(strings(rich), (std::vector<std::string>{"", run}));
  const auto& placed = rich->getProtectedChildren();
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed.at(0)->getPositionY(), 100 - 10);  // empty first line, no space
  EXPECT_EQ(placed.at(1)->getPositionX(), 0);
  EXPECT_LT(placed.at(1)->getPositionY(), 90);
}

// Lines stack from the top with the vertical space above each; a vertical
// space set afterwards waits for the next rebuild.
TEST_F(RichTextTest, VerticalSpaceSeparatesLines) {
  RichText* rich = wrapping(100, 100);
  rich->setVerticalSpace(5);
  Node* first = box(60, 20);
  Node* second = box(60, 30);
  rich->pushBackElement(custom(first));
  rich->pushBackElement(custom(second));
  rich->formatText();
  EXPECT_EQ(first->getPosition(), Vec2(0, 75));
  EXPECT_EQ(second->getPosition(), Vec2(0, 40));

  rich->setVerticalSpace(0);
  rich->formatText();
  EXPECT_EQ(first->getPositionY(), 75);
  rich->pushBackElement(custom(box(1, 1)));
  rich->formatText();
  EXPECT_EQ(first->getPositionY(), 80);
}

// A missing image is left out and the rest laid out as usual.
TEST_F(RichTextTest, MissingImageIsLeftOut) {
  RichText* rich = RichText::create();
  Node* a = box(30, 20);
  Node* b = box(40, 10);
  rich->pushBackElement(custom(a));
  rich->pushBackElement(RichElementImage::create(0, Color3B::WHITE, 255, dir.path() + "missing.png"));
  rich->pushBackElement(custom(b));
  rich->formatText();
  EXPECT_EQ(rich->getProtectedChildren().size(), 2u);
  EXPECT_EQ(b->getPositionX(), 30);
  EXPECT_TRUE(test::sizeIs(rich->getContentSize(), 70, 20));
}

// Indexes outside the list are refused with a log line; removing an element
// not held changes nothing.
TEST_F(RichTextTest, OutOfRangeIndexesAreRefused) {
  RichText* rich = RichText::create();
  RichElement* held = custom(box(10, 10));
  rich->pushBackElement(held);
  test::LogCapture log;
  rich->insertElement(custom(box(1, 1)), -1);
  rich->insertElement(custom(box(1, 1)), 2);
  rich->removeElement(1);
  rich->removeElement(-1);
  rich->removeElement(custom(box(1, 1)));
  EXPECT_EQ(rich->getElements().size(), 1u);
  EXPECT_TRUE(log.contains("RichText::insertElement"));
  EXPECT_TRUE(log.contains("RichText::removeElement"));
  rich->insertElement(custom(box(1, 1)), 1);
  rich->removeElement(0);
  EXPECT_EQ(rich->getElements().size(), 1u);
  EXPECT_NE(rich->getElements().at(0), held);
}

// Runs that cannot shrink to fit still end: an empty run on an over-full
// line goes to the next line, and in a rich text of width 0 every character
// takes a line of its own.
TEST_F(RichTextTest, ZeroWidthsNeitherDivideNorLoop) {
  RichText* full = wrapping(100, 100);
  full->pushBackElement(custom(box(150, 10)));
  full->pushBackElement(text(""));
  full->formatText();
  const auto& placed = full->getProtectedChildren();
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed.at(1)->getPositionX(), 0);  // not after the wide node

  RichText* narrow = wrapping(0, 100);
  narrow->pushBackElement(text("abc"));
  narrow->formatText();
  EXPECT_EQ(strings(narrow), (std::vector<std::string>{"a", "b", "c", ""}));
}

// A long run in a rich text narrower than a glyph takes a line per
// character, each made once: no label of the whole remaining text per line.
TEST_F(RichTextTest, LongRunLabelsEachCharacterOnce) {
  const std::string run(1000, 'a');
  RichText* narrow = wrapping(0, 100);
  narrow->pushBackElement(text(run));
  textWidth("a");  // the font's first label
  size_t perLabel = 0, made = 0;
  {
    AutoreleasePool pool("one label");
    textWidth("a");
    perLabel = pool.getObjectCount();
  }
  {
    AutoreleasePool pool("rich text labels");
    narrow->formatText();
    made = pool.getObjectCount();
  }
  const std::vector<std::string> placed = strings(narrow);
  ASSERT_EQ(placed.size(), run.size() + 1);
  EXPECT_EQ(placed.front(), "a");
  EXPECT_EQ(placed.back(), "");
  // About one label made per line (two per line would remake the rest).
  EXPECT_LE(made, perLabel * (placed.size() + placed.size() / 10)) << perLabel;
}

// Cuts fall between characters of any length; a run that is not UTF-8 is
// placed uncut.
TEST_F(RichTextTest, CutsKeepCharactersWhole) {
  struct Case {
    std::string run;
    std::vector<std::string> placed;
  };
  const Case cases[] = {
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", ""}},
      {"ab\xFF", {"ab\xFF"}},
  };
  for (const Case& c : cases) {
    RichText* narrow = wrapping(0, 100);
    narrow->pushBackElement(text(c.run));
    narrow->formatText();
    EXPECT_EQ(strings(narrow), c.placed);
  }
}

// Rich texts drawn into a 128 x 64 frame.
class RichTextFrameTest : public test::LabelFrameTest {};

// A run's trailing space keeps its room: "SHOP" after "the " starts where it
// does in "the SHOP" (the content width of "the " is that of "the"), in both
// modes, and the frame shows the gap.
TEST_F(RichTextFrameTest, NextRunStartsAfterTrailingSpaces) {
  const float size = 24;
  Label* whole = Label::createWithTTF("the SHOP", test::dejaVuSans(), size);
  Label* shop = Label::createWithTTF("SHOP", test::dejaVuSans(), size);
  whole->getContentSize();  // lays the letters out
  shop->getContentSize();
  const float shopX = whole->getLettersInfo().at(4).positionX - shop->getLettersInfo().at(0).positionX;
  // The labels go with the first frame.
  const float shopRight = std::max(shop->getTextAdvanceWidth(), shop->getContentSize().width);
  const float glyphsWidth = Label::createWithTTF("the ", test::dejaVuSans(), size)->getContentSize().width;
  ASSERT_GT(shopX, glyphsWidth + 3) << "the space's room, which the content width leaves out";
  for (bool wrap : {false, true}) {
    SCOPED_TRACE(wrap ? "wrapping" : "one line");
    RichText* rich = RichText::create();
    if (wrap) {
      rich->ignoreContentAdaptWithSize(false);
      rich->setContentSize(Size(kWidth, kHeight));
    }
    rich->pushBackElement(RichElementText::create(0, Color3B(255, 0, 0), 255, "the ", test::dejaVuSans(), size));
    rich->pushBackElement(RichElementText::create(0, Color3B(0, 255, 0), 255, "SHOP", test::dejaVuSans(), size));
    rich->setAnchorPoint(Vec2::ZERO);
    rich->setPosition(Vec2(2, 10));
    drawFrame(rich);
    const auto& placed = rich->getProtectedChildren();
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_NEAR(placed.at(1)->getPositionX(), shopX, 0.01f);
    EXPECT_EQ(placed.at(1)->getPositionY(), placed.at(0)->getPositionY());
    if (!wrap) EXPECT_NEAR(rich->getContentSize().width, shopX + shopRight, 0.01f);
    // The last red column and the first green one lie a space apart.
    int lastRed = -1, firstGreen = kWidth;
    for (int x = 0; x < kWidth; ++x)
      for (int y = 0; y < kHeight; ++y) {
        const test::Pixel p = pixel(x, y);
        if (p[0] > 128 && p[1] < 64) lastRed = std::max(lastRed, x);
        if (p[1] > 128 && p[0] < 64) firstGreen = std::min(firstGreen, x);
      }
    ASSERT_GE(lastRed, 0);
    ASSERT_LT(firstGreen, kWidth);
    EXPECT_GE(firstGreen - lastRed - 1, 8) << "red ends at " << lastRed << ", green starts at " << firstGreen;
  }
}

}  // namespace
}  // namespace kite::ui
