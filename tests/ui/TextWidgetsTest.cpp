#include <functional>
#include <string>
#include <vector>

#include "foundation/ObjectFactory.h"
#include "text/Label.h"
#include "text/LabelFixture.h"
#include "ui/TextAtlas.h"
#include "ui/TextBMFont.h"
#include "ui/Text.h"
#include "ui/TouchFixture.h"

namespace kite::ui {
namespace {

class TextWidgetsTest : public test::TouchFrameTest {
 protected:
  void SetUp() override {
    test::TouchFrameTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_FALSE(test::dejaVuSans().empty()) << "fonts-dejavu-core is needed";
  }
  void TearDown() override {
    FontFNT::purgeCachedData();
    test::TouchFrameTest::TearDown();
  }
  test::TempDir dir;
};

// Each widget class is made by name and answers its description; the group
// is not registered.
TEST_F(TextWidgetsTest, FactoryMakesEachClassByName) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Text", "Label"},         {"TextBMFont", "TextBMFont"}, {"TextAtlas", "TextAtlas"},
      {"ImageView", "ImageView"}, {"Button", "Button"},         {"CheckBox", "CheckBox"},
      {"RadioButton", "RadioButton"}, {"Slider", "Slider"},     {"LoadingBar", "LoadingBar"}};
  for (const auto& [name, description] : cases) {
    Ref* made = ObjectFactory::getInstance()->createObject(name);
    auto* widget = dynamic_cast<Widget*>(made);
    ASSERT_NE(widget, nullptr) << name;
    EXPECT_EQ(widget->getDescription(), description) << name;
  }
  EXPECT_EQ(ObjectFactory::getInstance()->createObject("RadioButtonGroup"), nullptr);
}

// A font name that is a file selects TrueType; any other name a system font,
// and switching back draws with the system font again.
TEST_F(TextWidgetsTest, FontNameChoosesTheKind) {
  Text* text = Text::create("Kite", "DejaVu Sans", 16);
  const Size systemSize = text->getContentSize();
  EXPECT_EQ(text->getType(), Text::Type::SYSTEM);
  EXPECT_GT(systemSize.width, 0);

  text->setFontName(test::dejaVuSans());
  EXPECT_EQ(text->getType(), Text::Type::TTF);
  EXPECT_EQ(text->getLabelRenderer()->getTTFConfig().fontFilePath, test::dejaVuSans());
  EXPECT_EQ(text->getLabelRenderer()->getTTFConfig().fontSize, 16);

  text->setFontName("DejaVu Sans");
  EXPECT_EQ(text->getType(), Text::Type::SYSTEM);
  EXPECT_EQ(text->getLabelRenderer()->getSystemFontName(), "DejaVu Sans");
  EXPECT_TRUE(text->getContentSize().equals(systemSize));
  EXPECT_EQ(text->getDescription(), "Label");
}

// The same string again does not mark the label for refitting; another does.
TEST_F(TextWidgetsTest, SameStringMarksNothing) {
  Text* text = Text::create("Kite", "DejaVu Sans", 16);
  drawFrame(text);
  text->getLabelRenderer()->setScale(3.0f);
  text->setString("Kite");
  nextFrame();
  EXPECT_EQ(text->getLabelRenderer()->getScaleX(), 3.0f);
  text->setString("Kites");
  nextFrame();
  EXPECT_EQ(text->getLabelRenderer()->getScaleX(), 1.0f);
}

// Glow needs TrueType; removing the outline resizes the widget, removing the
// shadow or the glow does not.
TEST_F(TextWidgetsTest, EffectsAndSize) {
  Text* system = Text::create("Kite", "DejaVu Sans", 16);
  system->enableGlow(Color4B::RED);
  EXPECT_EQ(system->getLabelRenderer()->getLabelEffectType(), LabelEffect::NORMAL);

  Text* text = Text::create("Kite", test::dejaVuSans(), 16);
  const Size plain = text->getContentSize();
  text->enableOutline(Color4B::RED, 3);
  const Size outlined = text->getContentSize();
  EXPECT_GT(outlined.width, plain.width);
  text->disableEffect(LabelEffect::OUTLINE);
  EXPECT_TRUE(text->getContentSize().equals(plain));

  text->enableGlow(Color4B::RED);
  EXPECT_EQ(text->getLabelRenderer()->getLabelEffectType(), LabelEffect::GLOW);
  const Size glowing = text->getContentSize();
  text->disableEffect(LabelEffect::GLOW);
  EXPECT_TRUE(text->getContentSize().equals(glowing));
  text->enableShadow(Color4B::BLACK, Size(4, -4), 0);
  const Size shadowed = text->getContentSize();
  text->disableEffect(LabelEffect::SHADOW);
  EXPECT_TRUE(text->getContentSize().equals(shadowed));
}

// With touch scale on, a pressed text draws at 1.5 and returns to 1.
TEST_F(TextWidgetsTest, PressedTextGrows) {
  Text* text = Text::create("Kite", "DejaVu Sans", 12);
  text->setTouchEnabled(true);
  text->setTouchScaleChangeEnabled(true);
  text->setPosition(Vec2(32, 32));
  drawFrame(text);
  touch("begin", 32, 32);
  EXPECT_EQ(text->getLabelRenderer()->getScaleX(), 1.5f);
  EXPECT_EQ(text->getLabelRenderer()->getScaleY(), 1.5f);
  touch("end", 32, 32);
  EXPECT_EQ(text->getLabelRenderer()->getScaleX(), 1.0f);
  EXPECT_EQ(text->getLabelRenderer()->getScaleY(), 1.0f);
}

// A bitmap text set before its font keeps its size until the font comes.
TEST_F(TextWidgetsTest, BitmapTextSizedWhenTheFontComes) {
  TextBMFont* text = TextBMFont::create();
  text->setString("AB");
  EXPECT_EQ(text->getString(), "AB");
  EXPECT_TRUE(text->getContentSize().equals(Size::ZERO));
  text->setFntFile(test::writeBitmapFont(dir));
  EXPECT_GT(text->getContentSize().width, 0);
  EXPECT_TRUE(text->getContentSize().equals(text->getLabelRenderer()->getContentSize()));
  const Size size = text->getContentSize();
  text->setFntFile("");
  EXPECT_TRUE(text->getContentSize().equals(size));
  EXPECT_EQ(text->getStringLength(), 2);
}

// An empty start character map gives code 0: the byte 1 shows the second
// (green) cell; with start "0", "1" shows it too.
TEST_F(TextWidgetsTest, AtlasStartCharacter) {
  const std::string sheet = test::writeGlyphSheet(dir);
  for (const auto& [start, string] : {std::pair<std::string, std::string>{"", "\x01"}, {"0", "1"}}) {
    TextAtlas* atlas = TextAtlas::create(string, sheet, 16, 16, start);
    ASSERT_NE(atlas, nullptr);
    EXPECT_TRUE(test::sizeIs(atlas->getContentSize(), 16, 16));
    atlas->setPosition(Vec2(32, 32));
    drawFrame(atlas);
    // The glyph's centre: the green cell.
    EXPECT_TRUE(pixelIs(32, 32, {0, 255, 0, 255})) << "start \"" << start << "\"";
  }
}

// With size not ignored, an empty string keeps the label at scale 1 and in its
// old place, for each text widget.
TEST_F(TextWidgetsTest, EmptyStringKeepsScaleAndPlace) {
  const std::string font = test::writeBitmapFont(dir);
  const std::string sheet = test::writeGlyphSheet(dir);
  const std::vector<std::function<Widget*()>> makers = {
      [&] { return TextBMFont::create("", font); },
      [&] { return TextAtlas::create("", sheet, 16, 16, "0"); },
      [] { return Text::create("", "DejaVu Sans", 12); }};
  for (const auto& make : makers) {
    Widget* widget = make();
    widget->ignoreContentAdaptWithSize(false);
    widget->setContentSize(Size(40, 20));
    Node* label = widget->getVirtualRenderer();
    label->setPosition(Vec2(3, 4));
    drawFrame(widget);
    EXPECT_EQ(label->getScaleX(), 1.0f) << widget->getDescription();
    EXPECT_EQ(label->getScaleY(), 1.0f) << widget->getDescription();
    EXPECT_EQ(label->getPosition(), Vec2(3, 4)) << widget->getDescription();
  }
}

}  // namespace
}  // namespace kite::ui
