/*
 * Checks that the atlas-label reader applies its properties from JSON, binary and converted editor
 * XML tables, and registers under both layout names. A probe subclass copies the label's protected
 * fields into a comparable Properties value, and each case compares a freshly loaded probe against
 * its expected value. The fixture writes the glyph sheet "cells.png" into the test folder, and
 * relative paths in the inputs resolve to that file. The `none` value is what a case expects when
 * the reader sets nothing.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

#include "editor-support/studio/BinaryDoc.h"
#include "editor-support/studio/ImageReaderFixtures.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "editor-support/studio/TextAtlasReader.h"
#include "support/LogCapture.h"
#include "text/LabelFixture.h"
#include "ui/TextAtlas.h"

namespace kitestudio {
namespace {

namespace sc = schema;
using kite::ui::TextAtlas;
using kitestudio::test::createProbe;
using kitestudio::test::withBinary;
using kitestudio::test::withJson;
using kitestudio::test::ConvertedWidget;
using kitestudio::test::dims;

// An atlas label that shows the properties it was given.
class TextAtlasReaderProbe : public TextAtlas {
 public:
  // The five values the reader can set: the shown text, the map file path, the cell width and
  // height, and the start character. Equality compares all five.
  struct Properties {
    std::string text, charMap;
    int width, height;
    std::string start;
    bool operator==(const Properties& o) const {
      return text == o.text && charMap == o.charMap && width == o.width && height == o.height && start == o.start;
    }
  };
  Properties properties() const { return {_stringValue, _charMapFileName, _itemWidth, _itemHeight, _startCharMap}; }
};
using Properties = TextAtlasReaderProbe::Properties;

// Lets gtest print a mismatch as `"text" map WxH "start"` instead of raw bytes.
void PrintTo(const Properties& p, std::ostream* os) {
  *os << "\"" << p.text << "\" " << p.charMap << " " << p.width << "x" << p.height << " \"" << p.start << "\"";
}

class TextAtlasReaderTest : public kitestudio::test::ImageReaderTest {
 protected:
  void SetUp() override {
    ImageReaderTest::SetUp();
    // The base SetUp can fail an assertion, for example when it cannot write its files; writing
    // the glyph sheet afterwards would be pointless.
    if (IsSkipped() || HasFatalFailure()) return;
    charMap = kite::test::writeGlyphSheet(dir, "cells.png");
  }
  TextAtlasReaderProbe* fromJson(const std::string& text) {
    return withJson(reader, createProbe<TextAtlasReaderProbe>(), text);
  }
  TextAtlasReaderProbe* fromBinary(const std::string& text) {
    return withBinary(reader, createProbe<TextAtlasReaderProbe>(), text);
  }
  // A probe the reader has not touched: empty strings and zero cell sizes.
  const Properties none{"", "", 0, 0, ""};
  std::string charMap;
  TextAtlasReader* reader = TextAtlasReader::getInstance();
};

// JSON: "12345678" in cells of 24 x 32 by default, the map under the file's
// folder; a frame map or a cell below one pixel sets nothing.
TEST_F(TextAtlasReaderTest, JsonPass) {
  struct Case {
    const char* json;
    Properties want;
  } cases[] = {
      {R"({"charMapFileData": {"path": "cells.png"}})", {"12345678", charMap, 24, 32, ""}},
      {R"({"stringValue": "12", "itemWidth": 16, "itemHeight": 16, "startCharMap": "0",
           "charMapFileData": {"path": "cells.png"}})",
       {"12", charMap, 16, 16, "0"}},
      {R"({"charMapFileData": {"path": "cells.png", "resourceType": 1}})", none},
      {R"({"itemWidth": 0, "charMapFileData": {"path": "cells.png"}})", none},
  };
  // Each case gets a new probe, so values from an earlier case cannot leak into the next; on a
  // failure the input JSON is printed.
  for (const Case& c : cases) {
    EXPECT_EQ(fromJson(c.json)->properties(), c.want) << c.json;
  }
}

// Binary: properties only after a "charMapFileData" of type 0 with a path
// (checked access for a damaged one); the JSON cell when sizes are absent.
TEST_F(TextAtlasReaderTest, BinaryPass) {
  // The expected values show that "16.9" is read as a cell width of 16. "1e30" ends at 65536, with
  // the height left at the default 32 and no text.
  struct Case {
    const char* json;
    Properties want;
  } cases[] = {
      {R"({"stringValue": "34", "charMapFileData": {"path": "cells.png", "plistFile": "", "resourceType": "0"}})",
       {"34", charMap, 24, 32, ""}},
      {R"({"charMapFileData": {"path": "cells.png", "plistFile": "", "resourceType": "0"}, "itemWidth": "16.9",
           "itemHeight": "16", "startCharMap": "0", "stringValue": "5"})",
       {"5", charMap, 16, 16, "0"}},
      {R"({"stringValue": "34", "itemWidth": "16", "itemHeight": "16"})", none},
      {R"({"stringValue": "34", "charMapFileData": "cells.png"})", none},
      {R"({"charMapFileData": {"path": "cells.png", "plistFile": "", "resourceType": "1"}})", none},
      {R"({"charMapFileData": {"path": "cells.png", "plistFile": "", "resourceType": "0"}, "itemHeight": "0"})",
       none},
      {R"({"charMapFileData": {"path": "cells.png", "plistFile": "", "resourceType": "0"}, "itemWidth": "1e30"})",
       {"", charMap, 65536, 32, ""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fromBinary(c.json)->properties(), c.want) << c.json;
  }
}

// Converted editor XML: "0123456789" and no cell sizes by default (refused
// when loaded, logged); the map's "Type" is never read; the table path sets
// the map only when the file exists and always sizes the label to its text.
TEST_F(TextAtlasReaderTest, XmlRoundTrip) {
  // A widget with only a tag and a map file, and no LabelText or CharWidth/CharHeight attributes,
  // to see the converter's defaults.
  ConvertedWidget bare("TextAtlasObjectData", R"(Tag="3"><LabelAtlasFileImage_CNB Type="Normal" Path=")" + charMap +
                                                  R"("/>)");
  ASSERT_NE(bare.options, nullptr);
  const sc::TextAtlasOptions* o = bare.as<sc::TextAtlasOptions>();
  EXPECT_EQ(field::text(o->stringValue()), "0123456789");
  EXPECT_EQ(o->itemWidth(), 0);
  EXPECT_EQ(o->itemHeight(), 0);
  {
    // Captures log output only for this block, so the refused 0 x 0 cell message can be looked
    // for.
    kite::test::LogCapture log;
    TextAtlasReaderProbe* label = createProbe<TextAtlasReaderProbe>();
    reader->setPropsWithFlatBuffers(label, bare.options);
    EXPECT_EQ(label->properties(), none);
    EXPECT_EQ(label->getTag(), 3);
    EXPECT_TRUE(log.contains("TextAtlasReader: character cell 0 x 0"));
  }

  struct Case {
    std::string path;
    Properties want;
  } cases[] = {
      {charMap, {"12", charMap, 16, 16, "0"}},
      {dir.path() + "gone.png", none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ConvertedWidget converted("TextAtlasObjectData",
                              R"(Tag="4" LabelText="12" CharWidth="16" CharHeight="16" StartChar="0">)"
                              R"(<Size X="100" Y="50"/><LabelAtlasFileImage_CNB Type="PlistSubImage" Path=")" +
                                  c.path + R"(" Plist="cells.plist"/>)");
    ASSERT_NE(converted.options, nullptr);
    // The XML says "PlistSubImage", yet the table holds type 0 and no sheet is collected.
    EXPECT_EQ(converted.as<sc::TextAtlasOptions>()->charMapFileData()->resourceType(), 0);
    EXPECT_TRUE(converted.sheets().empty());
    TextAtlasReaderProbe* label = createProbe<TextAtlasReaderProbe>();
    reader->setPropsWithFlatBuffers(label, converted.options);
    EXPECT_EQ(label->properties(), c.want);
    EXPECT_EQ(label->getTag(), 4);
    EXPECT_TRUE(label->isIgnoreContentAdaptWithSize());
    if (!c.want.text.empty()) {
      // The label sizes to its text and not to the editor Size of 100x50: "12" is two 16-wide
      // cells, 16 high, so the result is 32 x 16.
      EXPECT_EQ(dims(label->getContentSize()), dims(kite::Size(32, 16)));
    }
  }
  // Both the current and the older widget name must resolve to this same reader instance.
  EXPECT_EQ(findLayoutReader("TextAtlas"), static_cast<NodeReaderProtocol*>(reader));
  EXPECT_EQ(findLayoutReader("LabelAtlas"), static_cast<NodeReaderProtocol*>(reader));
}

}  // namespace
}  // namespace kitestudio
