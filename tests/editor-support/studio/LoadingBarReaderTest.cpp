/*
 * Tests the loading bar reader on three inputs: hand-built LoadingBarOptions tables, JSON and
 * binary dictionaries through withJson and withBinary, and editor XML converted by
 * ConvertedWidget. Each case creates a new bar, runs the reader, then checks image loading,
 * nine-slice, cap insets, size, percent and direction. The fixture's loaded helper treats a
 * virtual renderer wider than 0 as a loaded image. fromBinary sets a starting percent first, so
 * cases without a percent key show what the bar kept. XmlRoundTrip also checks that the reader is
 * the one found for "LoadingBar".
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

#include "editor-support/studio/BinaryDoc.h"
#include "editor-support/studio/ImageReaderFixtures.h"
#include "editor-support/studio/LoadingBarReader.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "ui/LoadingBar.h"

namespace kitestudio {
namespace {

namespace sc = schema;
using kite::ui::LoadingBar;
using kitestudio::test::withBinary;
using kitestudio::test::withJson;
using kitestudio::test::ConvertedWidget;
using kitestudio::test::dims;
using kitestudio::test::rect;
using Direction = LoadingBar::Direction;

class LoadingBarReaderTest : public kitestudio::test::ImageReaderTest {
 protected:
  LoadingBar* fromJson(const char* text) { return withJson(reader, LoadingBar::create(), text); }
  LoadingBar* fromBinary(const char* text, float startPercent) {
    LoadingBar* bar = LoadingBar::create();
    // Set before the pass: a binary dictionary without "percent" leaves this value, so 55.7 reads
    // back as 55 in BinaryPass.
    bar->setPercent(startPercent);
    return withBinary(reader, bar, text);
  }
  // A width of 0 means no texture was loaded, whatever the path said.
  static bool loaded(LoadingBar* bar) { return bar->getVirtualRendererSize().width > 0; }
  LoadingBarReader* reader = LoadingBarReader::getInstance();
};

// The table path: the image only when it is there; direction, percent and
// the common options in any case; absent fields read 0 and 80.
TEST_F(LoadingBarReaderTest, TableImagesAndValues) {
  // Every image case runs twice, once with no percent or direction in the table and once with 40
  // and 1.
  for (bool withValues : {false, true}) {
    for (const ImageCase& c : imageCases()) {
      SCOPED_TRACE(std::string(c.path) + " type " + std::to_string(c.type) + (withValues ? " with values" : ""));
      flatbuffers::FlatBufferBuilder b;
      auto file = resource(b, c);
      sc::WidgetOptionsBuilder widget(b);
      // Tag 5 is checked below to show the common options apply even when no image loads.
      widget.add_tag(5);
      auto widgetOptions = widget.Finish();
      sc::LoadingBarOptionsBuilder options(b);
      options.add_widgetOptions(widgetOptions);
      options.add_textureData(file);
      if (withValues) {
        options.add_percent(40);
        options.add_direction(1);
      }
      b.Finish(options.Finish());
      // The reader builds the bar itself from the table root; the cast gives null if it builds
      // another kind.
      auto* bar = dynamic_cast<LoadingBar*>(
          reader->createNodeWithFlatBuffers(flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer())));
      ASSERT_NE(bar, nullptr);
      EXPECT_EQ(loaded(bar), c.loaded);
      EXPECT_EQ(bar->getTag(), 5);
      // Absent percent reads 80 and absent direction LEFT; direction 1 maps to RIGHT.
      EXPECT_EQ(bar->getPercent(), withValues ? 40 : 80);
      EXPECT_EQ(bar->getDirection(), withValues ? Direction::RIGHT : Direction::LEFT);
    }
  }
}

// JSON: percent 100 and size 0 x 0 when absent, cap insets only with
// nine-slice (the bar keeps insets within its image), the load call made for
// an empty path too.
TEST_F(LoadingBarReaderTest, JsonPass) {
  // Rows: an image alone keeps the defaults; nine-slice with no inset keys gives (0, 0, 1, 1) and
  // the 30 x 6 size; insets without nine-slice are dropped and a percent of 250 reads back as 100;
  // insets (1, 1, 2, 2) on a frame image are kept.
  struct Case {
    const char* json;
    bool loaded, scale9;
    kite::Rect capInsets;
    kite::Size size;
    float percent;
    Direction direction;
  } cases[] = {
      {R"({"ignoreSize": false, "textureData": {"path": "hero.png"}})", true, false, kite::Rect(0, 0, 0, 0),
       kite::Size(0, 0), 100, Direction::LEFT},
      {R"({"ignoreSize": false, "scale9Enable": true, "width": 30, "height": 6, "percent": 40, "direction": 1,
           "textureData": {"path": "hero.png"}})",
       true, true, kite::Rect(0, 0, 1, 1), kite::Size(30, 6), 40, Direction::RIGHT},
      {R"({"ignoreSize": false, "capInsetsX": 2, "capInsetsWidth": 3, "textureData": {"path": ""}, "percent": 250})",
       false, false, kite::Rect(0, 0, 0, 0), kite::Size(0, 0), 100, Direction::LEFT},
      {R"({"textureData": {"path": "arm.png", "resourceType": 1}, "scale9Enable": true, "capInsetsX": 1,
           "capInsetsY": 1, "capInsetsWidth": 2, "capInsetsHeight": 2})",
       true, true, kite::Rect(1, 1, 2, 2), kite::Size(0, 0), 100, Direction::LEFT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    LoadingBar* bar = fromJson(c.json);
    EXPECT_EQ(loaded(bar), c.loaded);
    EXPECT_EQ(bar->isScale9Enabled(), c.scale9);
    EXPECT_EQ(rect(bar->getCapInsets()), rect(c.capInsets));
    EXPECT_EQ(dims(bar->getContentSize()), dims(c.size));
    EXPECT_EQ(bar->getPercent(), c.percent);
    EXPECT_EQ(bar->getDirection(), c.direction);
  }
}

// Binary: the percent is applied at the end of the walk (the bar's own,
// truncated, when absent), the pending cap insets only while nine-slice is
// on, damaged image nodes load nothing.
TEST_F(LoadingBarReaderTest, BinaryPass) {
  // Rows: "percent" 40 is applied; insets X 2 and height 3 held until nine-slice is on give (2, 0,
  // 0, 3); a bare string in place of the image node, and a node without plistFile and
  // resourceType, load nothing; "-5" reads back as 0.
  struct Case {
    const char* json;
    bool loaded, scale9;
    kite::Rect capInsets;
    float percent;
    Direction direction;
  } cases[] = {
      {R"({"percent": "40", "textureData": {"path": "arm.png", "plistFile": "", "resourceType": "1"}})", true, false,
       kite::Rect(0, 0, 0, 0), 40, Direction::LEFT},
      {R"({"scale9Enable": "1", "capInsetsX": "2", "capInsetsHeight": "3", "direction": "1",
           "textureData": {"path": "hero.png", "plistFile": "", "resourceType": "0"}})",
       true, true, kite::Rect(2, 0, 0, 3), 55, Direction::RIGHT},
      {R"({"capInsetsX": "2", "textureData": "arm.png"})", false, false, kite::Rect(0, 0, 0, 0), 55,
       Direction::LEFT},
      {R"({"textureData": {"path": "arm.png"}, "percent": "-5"})", false, false, kite::Rect(0, 0, 0, 0), 0,
       Direction::LEFT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    LoadingBar* bar = fromBinary(c.json, 55.7f);
    EXPECT_EQ(loaded(bar), c.loaded);
    EXPECT_EQ(bar->isScale9Enabled(), c.scale9);
    EXPECT_EQ(rect(bar->getCapInsets()), rect(c.capInsets));
    EXPECT_EQ(bar->getPercent(), c.percent);
    EXPECT_EQ(bar->getDirection(), c.direction);
  }
}

// Converted editor XML: direction 1 for any text but "Left_To_Right", percent
// 80 without "ProgressInfo", a frame image's sheet in the layout's list.
TEST_F(LoadingBarReaderTest, XmlRoundTrip) {
  // The first row has no ProgressType and reads direction 0, the second an empty ProgressType and
  // reads 1; only rows with ProgressInfo get a percent other than 80.
  struct Case {
    const char* body;
    bool simulator;
    int percent, direction, type;
    size_t sheets;
    bool loaded;
  } cases[] = {
      {R"(><ImageFileData Type="Normal" Path="p.png"/>)", false, 80, 0, 0, 0, false},
      {R"(ProgressType="" ProgressInfo="40">)", false, 40, 1, 0, 0, false},
      {R"(ProgressType="Left_To_Right"><ImageFileData Type="PlistSubImage" Path="arm.png" Plist="hero.plist"/>)", false,
       80, 0, 1, 1, true},
      {R"(ProgressType="Right_To_Left"><ImageFileData Type="MarkedSubImage" Path="arm.png" Plist="hero.plist"/>)",
       true, 80, 1, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // The simulator flag is given per case; in the last row it turns a MarkedSubImage into
    // resource type 0 with no sheet listed.
    ConvertedWidget converted("LoadingBarObjectData", c.body, c.simulator);
    ASSERT_NE(converted.options, nullptr);
    const sc::LoadingBarOptions* o = converted.as<sc::LoadingBarOptions>();
    EXPECT_EQ(o->percent(), c.percent);
    EXPECT_EQ(o->direction(), c.direction);
    ASSERT_NE(o->textureData(), nullptr);
    EXPECT_EQ(o->textureData()->resourceType(), c.type);
    // Only the PlistSubImage row without the simulator lists its sheet, and only that row loads an
    // image.
    EXPECT_EQ(converted.sheets().size(), c.sheets);
    auto* bar = dynamic_cast<LoadingBar*>(reader->createNodeWithFlatBuffers(converted.options));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(loaded(bar), c.loaded);
    EXPECT_EQ(bar->getPercent(), c.percent);
  }
  // The lookup by name must return this same reader object.
  EXPECT_EQ(findLayoutReader("LoadingBar"), static_cast<NodeReaderProtocol*>(reader));
}

}  // namespace
}  // namespace kitestudio
