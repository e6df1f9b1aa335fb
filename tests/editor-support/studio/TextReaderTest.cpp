/*
 * Tests how TextReader puts properties onto a ui::Text from four sources: a JSON dictionary, a
 * binary document, a flatbuffers TextOptions table, and editor XML that the reader first converts
 * into that table. The fixture's fromJson and fromBinary each build a fresh Text and run one
 * reader path on it. textReaderTable writes a TextOptions table from a TextTable, and
 * textReaderLoad runs those bytes through createNodeWithFlatBuffers. Every test shares the one
 * reader that TextReader::getInstance returns. FontDirectoryRule sets the file path of the
 * GUIReader singleton, and the JSON and binary paths use that path to find font names.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

#include "editor-support/studio/BinaryDoc.h"
#include "editor-support/studio/ConvertedOptions.h"
#include "editor-support/studio/ReaderTest.h"
#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/LayoutFixtures.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "editor-support/studio/StudioReaders.h"
#include "editor-support/studio/TextReader.h"
#include "foundation/ObjectFactory.h"
#include "nodes/NodeFixture.h"
#include "support/ClearPool.h"
#include "support/LogCapture.h"
#include "support/TestGLView.h"
#include "text/Label.h"
#include "text/TestFonts.h"
#include "ui/Text.h"

namespace kitestudio {
namespace {

namespace sc = schema;
using kite::ui::Text;
using kitestudio::test::BinaryDoc;
using kitestudio::test::Converted;

// Compares all four channels at once, so a single EXPECT_TRUE covers a whole Color4B, including
// alpha.
bool textReaderColorIs(const kite::Color4B& c, int r, int g, int b, int a) {
  return c.r == r && c.g == g && c.b == b && c.a == a;
}

// Each helper creates a new Text, so no case sees properties left over from another case.
class TextReaderTest : public kitestudio::test::ReaderTest {
 protected:
  Text* fromJson(const std::string& text) {
    Text* label = Text::create();
    reader->setPropsFromJsonDictionary(label, json(text));
    return label;
  }
  Text* fromBinary(const std::string& text) {
    // The binary document is built from the same JSON-style text and lives only for the length of
    // this call.
    BinaryDoc doc(text);
    Text* label = Text::create();
    reader->setPropsFromBinary(label, &doc.loader, doc.root());
    return label;
  }
  // dynamic_cast yields null if the virtual renderer is not a kite::Label, and the callers
  // dereference the result directly.
  static kite::Label* renderer(Text* label) { return dynamic_cast<kite::Label*>(label->getVirtualRenderer()); }
  // The singleton instance, and RegisteredByName checks that the object factory hands back this
  // same pointer.
  TextReader* reader = TextReader::getInstance();
};

// A font name is tried under the folder of the file being read in the JSON and
// binary forms; a name found nowhere reaches the label unchanged.
TEST_F(TextReaderTest, FontDirectoryRule) {
  // An empty path means the font is not installed, and the test is skipped rather than failed.
  const std::string& font = kite::test::dejaVuSans();
  if (font.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
  // The folder is the directory part of the font path and file is what follows it, so the two
  // joined give the font path back.
  const std::string folder = GUIReader::directoryOf(font);
  const std::string file = font.substr(folder.size());
  // Makes the bare file name resolvable, because the reader tries it under this folder.
  GUIReader::getInstance()->setFilePath(folder);
  struct Case {
    std::string name, expected;
  } cases[] = {{file, font}, {"Nowhere Sans", "Nowhere Sans"}, {"", ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(fromJson(R"({"fontName": ")" + c.name + R"("})")->getFontName(), c.expected) << "JSON " << c.name;
    EXPECT_EQ(fromBinary(R"({"fontName": ")" + c.name + R"("})")->getFontName(), c.expected) << "binary " << c.name;
  }
}

// JSON: defaults, the area only with both keys, alignments only when present,
// font sizes only within 1 to 1,024 points.
TEST_F(TextReaderTest, JsonCases) {
  // The cases are: empty input gives the defaults ("Text Label", 20 points, no area, LEFT/TOP);
  // areaWidth without areaHeight leaves the area at 0 x 0; hAlignment 2 maps to RIGHT and
  // vAlignment 1 to CENTER; fontSize 0 and 5000 fall outside 1 to 1,024 and leave the label at 10,
  // not at the default of 20.
  struct Case {
    const char* json;
    const char* text;
    float fontSize, areaWidth, areaHeight;
    kite::TextHAlignment h;
    kite::TextVAlignment v;
  } cases[] = {
      {"{}", "Text Label", 20, 0, 0, kite::TextHAlignment::LEFT, kite::TextVAlignment::TOP},
      {R"({"areaWidth": 100})", "Text Label", 20, 0, 0, kite::TextHAlignment::LEFT, kite::TextVAlignment::TOP},
      {R"({"text": "hi", "fontSize": 30, "areaWidth": 100, "areaHeight": 40, "hAlignment": 2, "vAlignment": 1})",
       "hi", 30, 100, 40, kite::TextHAlignment::RIGHT, kite::TextVAlignment::CENTER},
      {R"({"fontSize": 0})", "Text Label", 10, 0, 0, kite::TextHAlignment::LEFT, kite::TextVAlignment::TOP},
      {R"({"fontSize": 5000})", "Text Label", 10, 0, 0, kite::TextHAlignment::LEFT, kite::TextVAlignment::TOP},
  };
  for (const auto& c : cases) {
    Text* label = fromJson(c.json);
    EXPECT_EQ(label->getString(), c.text) << c.json;
    EXPECT_EQ(label->getFontSize(), c.fontSize) << c.json;
    EXPECT_EQ(label->getTextAreaSize().width, c.areaWidth) << c.json;
    EXPECT_EQ(label->getTextAreaSize().height, c.areaHeight) << c.json;
    EXPECT_EQ(label->getTextHorizontalAlignment(), c.h) << c.json;
    EXPECT_EQ(label->getTextVerticalAlignment(), c.v) << c.json;
  }
  // LogCapture collects log output while it is alive, so only lines from the call below are
  // checked.
  kite::test::LogCapture log;
  fromJson(R"({"fontSize": -3})");
  EXPECT_TRUE(log.contains("TextReader fontSize")) << "a refused size is logged";
}

// Binary: each area key keeps the other dimension; the common colour keys are
// read by this walk; unknown keys are ignored.
TEST_F(TextReaderTest, BinaryCases) {
  // Binary values are strings. Here areaWidth alone sets width 100 and keeps height 0, unlike the
  // JSON form. hAlignment "1" maps to CENTER, and colorR 10 changes only red.
  Text* label = fromBinary(R"({"areaWidth": "100", "text": "bin", "fontSize": "5000", "hAlignment": "1",
      "touchScaleEnable": "1", "colorR": "10", "opacity": "20", "other": "x"})");
  EXPECT_EQ(label->getTextAreaSize().width, 100);
  EXPECT_EQ(label->getTextAreaSize().height, 0);
  EXPECT_EQ(label->getString(), "bin");
  EXPECT_EQ(label->getFontSize(), 10) << "5000 points is refused";
  EXPECT_EQ(label->getTextHorizontalAlignment(), kite::TextHAlignment::CENTER);
  EXPECT_TRUE(label->isTouchScaleChangeEnabled());
  EXPECT_EQ(label->getColor(), kite::Color3B(10, 255, 255));
  EXPECT_EQ(label->getOpacity(), 20);

  // areaHeight comes before areaWidth, which shows the result does not depend on key order;
  // vAlignment "2" maps to BOTTOM.
  Text* both = fromBinary(R"({"areaHeight": "30", "areaWidth": "50", "fontSize": "12", "vAlignment": "2"})");
  EXPECT_EQ(both->getTextAreaSize().width, 50);
  EXPECT_EQ(both->getTextAreaSize().height, 30);
  EXPECT_EQ(both->getFontSize(), 12);
  EXPECT_EQ(both->getTextVerticalAlignment(), kite::TextVAlignment::BOTTOM);
}

// Editor XML to TextOptions: defaults, alignment names, colours opaque black
// unless given.
TEST_F(TextReaderTest, XmlToOptions) {
  // A node with little more than one attribute shows the conversion defaults: text "Text Label",
  // size 20, outline size 1, shadow offset Y -2, opaque black outline and shadow colours, and a
  // font resource of type 0.
  Converted<sc::TextOptions> plain(reader, "<AbstractNodeData HorizontalAlignmentType=\"HT_Middle\"/>");
  const sc::TextOptions* o = plain.table;
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(field::text(o->text()), "Text Label");
  EXPECT_EQ(o->fontSize(), 20);
  EXPECT_EQ(o->hAlignment(), 0);
  EXPECT_EQ(o->outlineSize(), 1);
  EXPECT_FLOAT_EQ(o->shadowOffsetY(), -2);
  ASSERT_NE(o->outlineColor(), nullptr);
  EXPECT_TRUE(textReaderColorIs(field::color(o->outlineColor()), 0, 0, 0, 255));
  EXPECT_TRUE(textReaderColorIs(field::color(o->shadowColor()), 0, 0, 0, 255));
  ASSERT_NE(o->widgetOptions(), nullptr);
  ASSERT_NE(o->fontResource(), nullptr);
  EXPECT_EQ(o->fontResource()->resourceType(), 0);

  // Each attribute lands in its own field: HT_Right becomes 2 and VT_Center becomes 1. A colour
  // element sets only the channels it names; missing ones become 0 and a missing A becomes 255. So
  // A=128 R=255 gives (255, 0, 0, 128) and G=9 gives (0, 9, 0, 255).
  Converted<sc::TextOptions> full(reader, R"(<AbstractNodeData LabelText="go" FontSize="14" FontName="Serif"
      AreaWidth="80" AreaHeight="20" HorizontalAlignmentType="HT_Right" VerticalAlignmentType="VT_Center"
      TouchScaleChangeAble="True" IsCustomSize="True" OutlineEnabled="True" OutlineSize="3" ShadowEnabled="True"
      ShadowOffsetX="4" ShadowOffsetY="-6" ShadowBlurRadius="2">
      <FontResource Type="Normal" Path="fonts/a.ttf" Plist="p"/>
      <OutlineColor A="128" R="255"/><ShadowColor G="9"/></AbstractNodeData>)");
  o = full.table;
  EXPECT_EQ(field::text(o->text()), "go");
  EXPECT_EQ(o->fontSize(), 14);
  EXPECT_EQ(field::text(o->fontName()), "Serif");
  EXPECT_EQ(o->areaWidth(), 80);
  EXPECT_EQ(o->areaHeight(), 20);
  EXPECT_EQ(o->hAlignment(), 2);
  EXPECT_EQ(o->vAlignment(), 1);
  EXPECT_TRUE(o->touchScaleEnable());
  EXPECT_TRUE(o->isCustomSize());
  EXPECT_TRUE(o->outlineEnabled());
  EXPECT_EQ(o->outlineSize(), 3);
  EXPECT_TRUE(o->shadowEnabled());
  EXPECT_FLOAT_EQ(o->shadowOffsetX(), 4);
  EXPECT_EQ(o->shadowBlurRadius(), 2);
  EXPECT_TRUE(textReaderColorIs(field::color(o->outlineColor()), 255, 0, 0, 128));
  EXPECT_TRUE(textReaderColorIs(field::color(o->shadowColor()), 0, 9, 0, 255));
  EXPECT_EQ(field::text(o->fontResource()->path()), "fonts/a.ttf");
  EXPECT_EQ(field::text(o->fontResource()->plistFile()), "p");
  EXPECT_EQ(o->fontResource()->resourceType(), 0);
}

// One TextOptions table as a test writes it.
struct TextTable {
  // Cases fill these fields by position: area width, area height, font size, custom size, outline,
  // outline colour, shadow, shadow colour, font path, font name. The default name is not a file,
  // so it passes through as a name.
  int areaWidth = 0, areaHeight = 0, fontSize = 16;
  bool customSize = false, outline = false, outlineColor = false, shadow = false, shadowColor = false;
  std::string fontPath{}, fontName = "Nowhere Sans";
  sc::Color widgetColor{255, 255, 255, 255};
};

// Builds a finished TextOptions buffer with a 70 x 30 widget size and text "abc". As TableCases
// checks, it also gives centre/bottom alignment. The outline and shadow colours are written only
// when their flags are set, and are left absent otherwise.
std::string textReaderTable(const TextTable& t) {
  flatbuffers::FlatBufferBuilder b;
  kitestudio::test::NodeSettings settings;
  settings.color = t.widgetColor;
  settings.size = sc::FlatSize(70, 30);
  auto widget = kitestudio::test::widgetOptions(b, settings);
  auto resource = sc::CreateResourceData(b, b.CreateString(t.fontPath), b.CreateString(""), 0);
  // As TableColourGoesToText shows, the first component of sc::Color is alpha, so both colours are
  // opaque.
  const sc::Color outline(255, 1, 2, 3), shadow(255, 4, 5, 6);
  b.Finish(sc::CreateTextOptions(b, widget, resource, b.CreateString(t.fontName), t.fontSize, b.CreateString("abc"),
                                 t.areaWidth, t.areaHeight, 1, 2, false, t.customSize, t.outline,
                                 t.outlineColor ? &outline : nullptr, 2, t.shadow,
                                 t.shadowColor ? &shadow : nullptr, 2, -2, 0));
  return kitestudio::test::bytesOf(b);
}

// The node is created while the local bytes are still alive. EXPECT_NE records a null result but
// still returns it, so callers assert again before using it.
Text* textReaderLoad(TextReader* reader, const TextTable& t) {
  const std::string bytes = textReaderTable(t);
  auto* label = dynamic_cast<Text*>(
      reader->createNodeWithFlatBuffers(flatbuffers::GetRoot<flatbuffers::Table>(bytes.data())));
  EXPECT_NE(label, nullptr);
  return label;
}

// TextOptions to a label: the area unless 0 x 0, the font file only when it
// exists, outline and shadow only with their colour, the size only with
// field 10, and font sizes within bounds.
TEST_F(TextReaderTest, TableCases) {
  const std::string& font = kite::test::dejaVuSans();
  // Expected results per case. An area of 100 x 0 is kept because it is not 0 x 0. A font path
  // that does not exist keeps the font name. Outline and shadow flags without colours give neither
  // effect. Custom size turns off content adaptation. Sizes 0 and 2000 leave 10.
  struct Case {
    const char* what;
    TextTable table;
    float areaWidth, areaHeight;
    std::string fontName;
    bool outlined, shadowed, adapts;
    float fontSize;
  } cases[] = {
      {"plain", {}, 0, 0, "Nowhere Sans", false, false, true, 16},
      {"area 100 x 0", {100, 0}, 100, 0, "Nowhere Sans", false, false, true, 16},
      {"missing font file", {0, 0, 16, false, false, false, false, false, "/nowhere/font.ttf"}, 0, 0, "Nowhere Sans",
       false, false, true, 16},
      {"font file", {0, 0, 16, false, false, false, false, false, font}, 0, 0, font.empty() ? "Nowhere Sans" : font,
       false, false, true, 16},
      {"flags without colours", {0, 0, 16, true, true, false, true, false}, 0, 0, "Nowhere Sans", false, false,
       false, 16},
      {"outline and shadow", {0, 0, 16, true, true, true, true, true}, 0, 0, "Nowhere Sans", true, true, false, 16},
      {"size 0", {0, 0, 0}, 0, 0, "Nowhere Sans", false, false, true, 10},
      {"size 2000", {0, 0, 2000}, 0, 0, "Nowhere Sans", false, false, true, 10},
  };
  for (const Case& c : cases) {
    Text* label = textReaderLoad(reader, c.table);
    ASSERT_NE(label, nullptr) << c.what;
    EXPECT_EQ(label->getTextAreaSize().width, c.areaWidth) << c.what;
    EXPECT_EQ(label->getTextAreaSize().height, c.areaHeight) << c.what;
    EXPECT_EQ(label->getFontName(), c.fontName) << c.what;
    EXPECT_EQ(label->getFontSize(), c.fontSize) << c.what;
    // The outline shows up only as the effect type of the renderer Label, not on the Text itself.
    EXPECT_EQ(renderer(label)->getLabelEffectType() == kite::LabelEffect::OUTLINE, c.outlined) << c.what;
    EXPECT_EQ(renderer(label)->isShadowEnabled(), c.shadowed) << c.what;
    EXPECT_EQ(label->isIgnoreContentAdaptWithSize(), c.adapts) << c.what;
    // With custom size on, the content size takes the widget's 70 x 30.
    if (!c.adapts) {
      EXPECT_TRUE(sizeIs(label->getContentSize(), 70, 30)) << c.what;
    }
    EXPECT_EQ(label->getString(), "abc") << c.what;
    EXPECT_EQ(label->getTextHorizontalAlignment(), kite::TextHAlignment::CENTER) << c.what;
    EXPECT_EQ(label->getTextVerticalAlignment(), kite::TextVAlignment::BOTTOM) << c.what;
  }
}

// The widget colour of the options goes to the text colour; the node keeps
// the colour it had before the common options.
TEST_F(TextReaderTest, TableColourGoesToText) {
  TextTable t;
  // Worked example: (200, 10, 20, 30) is alpha 200 with RGB 10, 20, 30, and that is what the text
  // colour check below expects.
  t.widgetColor = sc::Color(200, 10, 20, 30);
  const std::string bytes = textReaderTable(t);
  Text* label = Text::create();
  // A colour that differs from the options shows whether the common options overwrite the node
  // colour.
  label->setColor(kite::Color3B(1, 2, 3));
  reader->setPropsWithFlatBuffers(label, flatbuffers::GetRoot<flatbuffers::Table>(bytes.data()));
  EXPECT_TRUE(textReaderColorIs(label->getTextColor(), 10, 20, 30, 200));
  EXPECT_EQ(label->getColor(), kite::Color3B(1, 2, 3));
}

// XML written by the converter reads back through the table path.
TEST_F(TextReaderTest, XmlRoundTrip) {
  // AreaWidth 90 without AreaHeight still yields width 90 on this path, because 90 x 0 is not 0 x
  // 0. IsCustomSize with Size 40 x 12 fixes the content size.
  Converted<sc::TextOptions> converted(reader, R"(<AbstractNodeData LabelText="round" FontSize="18"
      AreaWidth="90" IsCustomSize="True" OutlineEnabled="True"><Size X="40" Y="12"/>
      <OutlineColor A="255" R="255"/></AbstractNodeData>)");
  auto* label = dynamic_cast<Text*>(
      reader->createNodeWithFlatBuffers(reinterpret_cast<const flatbuffers::Table*>(converted.table)));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getString(), "round");
  EXPECT_EQ(label->getFontSize(), 18);
  EXPECT_EQ(label->getTextAreaSize().width, 90);
  EXPECT_EQ(renderer(label)->getLabelEffectType(), kite::LabelEffect::OUTLINE);
  EXPECT_FALSE(label->isIgnoreContentAdaptWithSize());
  EXPECT_TRUE(sizeIs(label->getContentSize(), 40, 12));
}

// Wrong nodes are refused with a log line, never dereferenced.
TEST_F(TextReaderTest, RefusesOtherWidgets) {
  // A plain Widget is not a Text, and each of the four calls (JSON, binary, null options, null
  // node) must be refused. Only the presence of some "TextReader" log line is checked, not how
  // many there are.
  kite::test::LogCapture log;
  kite::ui::Widget* plain = kite::ui::Widget::create();
  reader->setPropsFromJsonDictionary(plain, json(R"({"text": "x"})"));
  BinaryDoc doc(R"({"text": "x"})");
  reader->setPropsFromBinary(plain, &doc.loader, doc.root());
  reader->setPropsWithFlatBuffers(plain, nullptr);
  reader->setPropsFromBinary(nullptr, &doc.loader, doc.root());
  EXPECT_TRUE(log.contains("TextReader"));
}

TEST_F(TextReaderTest, RegisteredByName) {
  // Registration makes the factory name "TextReader" give back the same singleton.
  registerStudioReaders();
  EXPECT_EQ(kite::ObjectFactory::getInstance()->createObject("TextReader"), reader);
}

}  // namespace
}  // namespace kitestudio
