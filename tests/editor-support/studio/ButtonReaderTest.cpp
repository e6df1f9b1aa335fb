/*
 * Tests ButtonReader's four ways of filling a button: option tables built in place, editor XML
 * converted to a table and read back, rapidjson documents, and binary JSON opened through
 * BinaryDoc. It also covers how the reader logs failures and the class names it is registered
 * under. A probe subclass exposes the button's per-state texture flags, so a case can tell which
 * images were actually loaded. Each test loops over a case table under SCOPED_TRACE and builds
 * fresh input and a fresh probe for every case. Image cases, resource tables and the temporary
 * directory come from the shared image-reader fixture.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <new>
#include <string>

#include "editor-support/studio/BinaryDoc.h"
#include "editor-support/studio/ButtonReader.h"
#include "editor-support/studio/ImageReaderFixtures.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "foundation/ObjectFactory.h"
#include "support/LogCapture.h"
#include "text/Label.h"
#include "ui/Button.h"

namespace kitestudio {
namespace {

namespace sc = schema;
using kite::ui::Button;
using kitestudio::test::BinaryDoc;
using kitestudio::test::ConvertedWidget;
using kitestudio::test::dims;
using kitestudio::test::rect;
using kitestudio::test::rgba;

// A button that shows which of its state images were loaded.
class ButtonReaderProbe : public Button {
 public:
  // Nothrow allocation, then init, then autorelease, so the pool owns the probe and the tests
  // never release it.
  static ButtonReaderProbe* make() {
    auto* button = new (std::nothrow) ButtonReaderProbe();
    button->init();
    button->autorelease();
    return button;
  }
  // These read Button's protected flags, which are set only when a texture for that state was
  // loaded, so a failed or skipped load reads false.
  bool normal() const { return _normalTextureLoaded; }
  bool pressed() const { return _pressedTextureLoaded; }
  bool disabled() const { return _disabledTextureLoaded; }
};

class ButtonReaderTest : public kitestudio::test::ImageReaderTest {
 protected:
  // One reader singleton serves every test.
  ButtonReader* reader = ButtonReader::getInstance();
};

struct ButtonReaderTable {
  flatbuffers::FlatBufferBuilder b;
  const flatbuffers::Table* table = nullptr;
};

// The table path loads only images that are there and applies every other
// option whatever happened to the images.
TEST_F(ButtonReaderTest, TableImagesOnlyWhenAvailable) {
  for (const ImageCase& c : imageCases()) {
    flatbuffers::FlatBufferBuilder b;
    // Normal and pressed use the same case resource, and disabledData is never added, so the
    // disabled image stays unloaded in every case.
    auto normal = resource(b, c);
    auto pressed = resource(b, c);
    auto text = b.CreateString("Go");
    // This 40 by 20 size is the only size in the table and is what getContentSize must report at
    // the end.
    sc::FlatSize size(40, 20);
    sc::WidgetOptionsBuilder widget(b);
    widget.add_size(&size);
    auto widgetOptions = widget.Finish();
    sc::ButtonOptionsBuilder options(b);
    options.add_widgetOptions(widgetOptions);
    options.add_normalData(normal);
    options.add_pressedData(pressed);
    options.add_text(text);
    options.add_fontSize(20);
    b.Finish(options.Finish());
    ButtonReaderProbe* button = ButtonReaderProbe::make();
    // GetRoot<Table> hands the reader the untyped root table it takes, not ButtonOptions.
    reader->setPropsWithFlatBuffers(button, flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer()));
    SCOPED_TRACE(std::string(c.path) + " type " + std::to_string(c.type));
    EXPECT_EQ(button->normal(), c.loaded);
    EXPECT_EQ(button->pressed(), c.loaded);
    EXPECT_FALSE(button->disabled());  // absent ResourceData: no image
    EXPECT_EQ(button->getTitleText(), "Go");
    EXPECT_FLOAT_EQ(button->getTitleFontSize(), 20);
    EXPECT_EQ(dims(button->getContentSize()), dims(kite::Size(40, 20)));
    EXPECT_TRUE(button->isBright());  // displaystate absent: true
    EXPECT_TRUE(button->isEnabled());
  }
}

// Converted editor XML: the converter's start values and the size rule.
TEST_F(ButtonReaderTest, XmlRoundTrip) {
  // The body is the text after the element name (attributes, then children); scale9 and bright are
  // the expected results.
  struct Case {
    const char* body;
    bool scale9;
    kite::Size size;
    bool bright;
  } cases[] = {
      // No "Scale9Enable": the "Size" child is the widget size only.
      {R"(Name="b"><Size X="30" Y="12"/>)", false, kite::Size(30, 12), true},
      {R"(Scale9Enable="True" Scale9OriginX="2" Scale9Width="4" DisplayState="False"><Size X="70" Y="24"/>)",
       true, kite::Size(70, 24), false},
      {R"(Scale9Enable="true" DisplayState="True"><Size X="9" Y="8"/>)", false, kite::Size(9, 8), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // The case body is converted as a ButtonObjectData element, and the resulting options table is
    // then read twice: once as a table, once through the reader.
    ConvertedWidget converted("ButtonObjectData", c.body);
    ASSERT_NE(converted.options, nullptr);
    const sc::ButtonOptions* o = converted.as<sc::ButtonOptions>();
    // The body never gives a font size, so 14 is the converter's own start value.
    EXPECT_EQ(o->fontSize(), 14);
    ASSERT_NE(o->normalData(), nullptr);
    ASSERT_NE(o->fontResource(), nullptr);
    ASSERT_NE(o->outlineColor(), nullptr);
    EXPECT_EQ(rgba(field::color(o->outlineColor())), rgba(kite::Color4B(0, 0, 0, 255)));
    EXPECT_EQ(rgba(field::color(o->textColor())), rgba(kite::Color4B(255, 255, 255, 255)));
    // With nine-slice on, the nine-slice width copies the Size child (70 in the second case);
    // without it, the width is 0. Lowercase "true" in the third case counts as off.
    EXPECT_EQ(o->scale9Size()->width(), c.scale9 ? c.size.width : 0);
    auto* button = dynamic_cast<Button*>(reader->createNodeWithFlatBuffers(converted.options));
    ASSERT_NE(button, nullptr);
    EXPECT_FLOAT_EQ(button->getTitleFontSize(), 14);
    EXPECT_EQ(button->isScale9Enabled(), c.scale9);
    EXPECT_EQ(dims(button->getContentSize()), dims(c.size));
    EXPECT_EQ(button->isBright(), c.bright);
    EXPECT_EQ(button->isEnabled(), c.bright);
    // Insets come from Scale9OriginX and Scale9Width; the missing Y and Height give 0, so the
    // second case reads (2, 0, 4, 0).
    EXPECT_EQ(rect(field::capInsets(o->capInsets())), rect(c.scale9 ? kite::Rect(2, 0, 4, 0) : kite::Rect(0, 0, 0, 0)));
  }
}

// "Normal" and "Default" are files, "MarkedSubImage" only for the simulator,
// any other text a frame whose sheet joins the layout's list; the font
// resource never adds its sheet.
TEST_F(ButtonReaderTest, XmlResourceTypes) {
  // expected is both the resourceType written for the normal image and whether its sheet "n.plist"
  // joins the list (1) or not (0).
  struct Case {
    const char* type;
    bool simulator;
    int expected;
  } cases[] = {{"Normal", false, 0},         {"Default", false, 0},       {"MarkedSubImage", true, 0},
               {"MarkedSubImage", false, 1}, {"PlistSubImage", false, 1}, {"anything", true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + (c.simulator ? " simulator" : ""));
    // The font resource is always PlistSubImage with its own sheet, so a sheets list holding only
    // "n.plist" shows the font sheet never joins.
    const std::string body = std::string("><NormalFileData Type=\"") + c.type +
                             R"(" Path="arm.png" Plist="n.plist"/><FontResource Type="PlistSubImage" Path="f.ttf" )"
                             R"(Plist="font.plist"/>)";
    ConvertedWidget converted("ButtonObjectData", body, c.simulator);
    ASSERT_NE(converted.options, nullptr);
    const sc::ButtonOptions* o = converted.as<sc::ButtonOptions>();
    EXPECT_EQ(o->normalData()->resourceType(), c.expected);
    EXPECT_EQ(field::text(o->normalData()->path()), "arm.png");
    EXPECT_EQ(o->fontResource()->resourceType(), 1);
    EXPECT_EQ(converted.sheets(), c.expected == 1 ? std::vector<std::string>{"n.plist"} : std::vector<std::string>{});
  }
  // The reader maps a type string straight to the number without a layout.
  EXPECT_EQ(reader->getResourceType("Default"), 0);
  EXPECT_EQ(reader->getResourceType("PlistSubImage"), 1);
}

// Outline and shadow reach the title only with the flag on and the colour
// present; a font file that is not there leaves the font name.
TEST_F(ButtonReaderTest, TableTitleEffectsAndFont) {
  // flag sets both outline and shadow enabled; color decides whether both colours are written;
  // applied is the expected effect on the title.
  struct Case {
    bool flag;
    bool color;
    bool applied;
  } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
  for (const Case& c : cases) {
    flatbuffers::FlatBufferBuilder b;
    // The font path points into the temp directory, where nothing is written, so the file is
    // absent and the name "Sans" must survive.
    auto font = sc::CreateResourceData(b, b.CreateString(dir.path() + "missing.ttf"), b.CreateString(""), 0);
    auto text = b.CreateString("Hi");
    auto fontName = b.CreateString("Sans");
    sc::Color color(255, 10, 20, 30);
    sc::ButtonOptionsBuilder options(b);
    options.add_fontResource(font);
    options.add_text(text);
    options.add_fontName(fontName);
    options.add_outlineEnabled(c.flag);
    options.add_shadowEnabled(c.flag);
    // Without this block the colour fields are absent from the table, even though the enable flags
    // are set.
    if (c.color) {
      options.add_outlineColor(&color);
      options.add_shadowColor(&color);
    }
    options.add_outlineSize(3);
    b.Finish(options.Finish());
    ButtonReaderProbe* button = ButtonReaderProbe::make();
    reader->setPropsWithFlatBuffers(button, flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer()));
    SCOPED_TRACE(std::to_string(c.flag) + std::to_string(c.color));
    ASSERT_NE(button->getTitleRenderer(), nullptr);
    EXPECT_EQ(button->getTitleRenderer()->getLabelEffectType() == kite::LabelEffect::OUTLINE, c.applied);
    EXPECT_EQ(button->getTitleRenderer()->isShadowEnabled(), c.applied);
    EXPECT_EQ(button->getTitleFontName(), "Sans");
  }
}

// JSON: loads are made even for empty paths, nine-slice size only with both
// keys, title defaults.
TEST_F(ButtonReaderTest, JsonPass) {
  // Case 1 has scale9Width alone, so the size stays 10 by 5. Case 3 has both keys, so it becomes
  // 50 by 30. Case 4's empty path loads nothing. fontSize is 14 when absent and the button's own
  // 10 when the value is refused.
  struct Case {
    const char* json;
    bool normal;
    kite::Size size;
    float fontSize;
  } cases[] = {
      {R"({"width": 10, "height": 5, "ignoreSize": false, "scale9Enable": true, "capInsetsX": 1,
          "scale9Width": 50})",
       false, kite::Size(10, 5), 14},
      // A refused font size keeps the button's own (10).
      {R"({"normalData": {"path": "hero.png", "resourceType": 0}, "fontSize": 5000})", true, kite::Size(8, 8), 10},
      {R"({"width": 10, "height": 5, "ignoreSize": false, "scale9Enable": true, "scale9Width": 50,
          "scale9Height": 30, "fontSize": 22, "normalData": {"path": "arm.png", "resourceType": 1}})",
       true, kite::Size(50, 30), 22},
      {R"({"width": 10, "height": 5, "ignoreSize": false, "normalData": {"path": "", "resourceType": 0}})", false,
       kite::Size(10, 5), 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    rapidjson::Document document;
    document.Parse(c.json);
    ASSERT_FALSE(document.HasParseError());
    ButtonReaderProbe* button = ButtonReaderProbe::make();
    reader->setPropsFromJsonDictionary(button, document);
    EXPECT_EQ(button->normal(), c.normal);
    EXPECT_EQ(dims(button->getContentSize()), dims(c.size));
    EXPECT_FLOAT_EQ(button->getTitleFontSize(), c.fontSize);
    // Neither the title colour nor the node colour is set in any case, so both stay white.
    EXPECT_EQ(button->getTitleColor(), kite::Color3B(255, 255, 255));
    EXPECT_EQ(button->getColor(), kite::Color3B(255, 255, 255));
  }
}

// Binary: the nine-slice size after the walk (also without size keys), the
// title colour always, images through checked access.
TEST_F(ButtonReaderTest, BinaryPass) {
  // Every value is a string here, because the binary reader parses them. Case 1 turns nine-slice
  // on with no nine-slice size and ends at 0 by 0. Case 2 has scale9Width without scale9Enable, so
  // it keeps 10 by 5.
  struct Case {
    const char* json;
    bool normal;
    kite::Size size;
    kite::Color3B title;
  } cases[] = {
      {R"({"ignoreSize": "0", "width": "10", "height": "5", "scale9Enable": "1",
          "normalData": {"path": "hero.png", "plistFile": "", "resourceType": "0"}})",
       true, kite::Size(0, 0), kite::Color3B(255, 255, 255)},
      {R"({"ignoreSize": "0", "width": "10", "height": "5", "scale9Width": "60", "textColorR": "300",
          "normalData": {"path": "arm.png", "plistFile": "", "resourceType": "1"}})",
       true, kite::Size(10, 5), kite::Color3B(44, 255, 255)},
      // An image node without children, or a scalar: no path, type 0.
      {R"({"ignoreSize": "0", "width": "10", "height": "5", "normalData": {}})", false,
       kite::Size(10, 5), kite::Color3B(255, 255, 255)},
      {R"({"ignoreSize": "0", "width": "10", "height": "5", "normalData": "hero.png"})", false,
       kite::Size(10, 5), kite::Color3B(255, 255, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // BinaryDoc writes the JSON as a binary file and expects its loader to read it; the reader is
    // given that loader and the root node.
    BinaryDoc doc(c.json);
    ButtonReaderProbe* button = ButtonReaderProbe::make();
    reader->setPropsFromBinary(button, &doc.loader, doc.root());
    EXPECT_EQ(button->normal(), c.normal);
    EXPECT_EQ(dims(button->getContentSize()), dims(c.size));
    EXPECT_EQ(button->getTitleColor(), c.title);
  }
}

// A failed pass logs and leaves the node alone; the reader is found by both
// class names.
TEST_F(ButtonReaderTest, WrongNodesAndRegistration) {
  // The capture collects log lines, so each of the two failing calls below must log exactly one.
  kite::test::LogCapture log;
  kite::Node* node = kite::Node::create();
  // A null table and, next, a null node with an empty value are the failing passes.
  reader->setPropsWithFlatBuffers(node, nullptr);
  reader->setPropsFromJsonDictionary(nullptr, rapidjson::Value());
  EXPECT_EQ(log.lines().size(), 2u);
  // Both class names must resolve to this same singleton.
  EXPECT_EQ(findLayoutReader("Button"), static_cast<NodeReaderProtocol*>(reader));
  EXPECT_EQ(findLayoutReader("TextButton"), static_cast<NodeReaderProtocol*>(reader));
}

}  // namespace
}  // namespace kitestudio
