#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <array>
#include <string>

#include "editor-support/studio/BinaryDoc.h"
#include "editor-support/studio/ImageReaderFixtures.h"
#include "editor-support/studio/SliderReader.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "nodes/Sprite.h"
#include "ui/Slider.h"

namespace kitestudio {
namespace {

namespace sc = schema;
using kite::ui::Slider;
using kitestudio::test::createProbe;
using kitestudio::test::withBinary;
using kitestudio::test::withJson;
using kitestudio::test::ConvertedWidget;
using kitestudio::test::dims;

// A slider that tells which of its five images were loaded, in table order:
// bar, ball normal, pressed, disabled, progress bar.
class SliderReaderProbe : public Slider {
 public:
  std::array<bool, 5> loaded() const {
    return {_barTextureSize.width > 0, _slidBallNormalRenderer->getContentSize().width > 0,
            _slidBallPressedRenderer->getContentSize().width > 0, _slidBallDisabledRenderer->getContentSize().width > 0,
            _progressBarTextureSize.width > 0};
  }
};

using Images = std::array<bool, 5>;

class SliderReaderTest : public kitestudio::test::ImageReaderTest {
 protected:
  SliderReaderProbe* fromJson(const char* text) { return withJson(reader, createProbe<SliderReaderProbe>(), text); }
  SliderReaderProbe* fromBinary(const char* text, int startPercent) {
    SliderReaderProbe* slider = createProbe<SliderReaderProbe>();
    slider->setPercent(startPercent);
    return withBinary(reader, slider, text);
  }
  SliderReader* reader = SliderReader::getInstance();
};

// The table path: each image stands alone (one missing case at a time among
// four present ones); percent 50 when absent and applied after the common
// options; the display state off leaves the slider dim and disabled.
TEST_F(SliderReaderTest, TableImagesStandAlone) {
  const ImageCase present{"arm.png", 1, true};
  for (int slot = 0; slot < 5; ++slot) {
    for (const ImageCase& c : imageCases()) {
      SCOPED_TRACE("image " + std::to_string(slot) + ": " + c.path + " type " + std::to_string(c.type));
      flatbuffers::FlatBufferBuilder b;
      flatbuffers::Offset<sc::ResourceData> images[5];
      for (int i = 0; i < 5; ++i) images[i] = resource(b, i == slot ? c : present);
      sc::WidgetOptionsBuilder widget(b);
      widget.add_tag(9);
      auto widgetOptions = widget.Finish();
      const bool display = slot % 2 == 0;
      sc::SliderOptionsBuilder options(b);
      options.add_widgetOptions(widgetOptions);
      options.add_barFileNameData(images[0]);
      options.add_ballNormalData(images[1]);
      options.add_ballPressedData(images[2]);
      options.add_ballDisabledData(images[3]);
      options.add_progressBarData(images[4]);
      options.add_displaystate(display);
      b.Finish(options.Finish());
      SliderReaderProbe* slider = createProbe<SliderReaderProbe>();
      reader->setPropsWithFlatBuffers(slider, flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer()));
      Images want = {true, true, true, true, true};
      want[slot] = c.loaded;
      EXPECT_EQ(slider->loaded(), want);
      EXPECT_EQ(slider->getPercent(), 50);
      EXPECT_EQ(slider->getTag(), 9);
      EXPECT_EQ(slider->isBright(), display);
      EXPECT_EQ(slider->isEnabled(), display);
    }
  }
}

// JSON: percent 0 when absent; with nine-slice the width becomes "length"
// (290 when absent) and the height stays; the load calls are made for empty
// paths too.
TEST_F(SliderReaderTest, JsonPass) {
  struct Case {
    const char* json;
    int percent;
    kite::Size size;
    Images images;
  } cases[] = {
      {R"({"ignoreSize": false, "width": 100, "height": 12})", 0, kite::Size(100, 12), {}},
      {R"({"ignoreSize": false, "width": 100, "height": 12, "scale9Enable": true, "percent": 70})", 70,
       kite::Size(290, 12), {}},
      {R"({"ignoreSize": false, "width": 100, "height": 12, "scale9Enable": true, "length": 60,
           "barFileNameData": {"path": "hero.png"}, "ballNormalData": {"path": ""},
           "ballPressedData": {"path": "arm.png", "resourceType": 1}, "progressBarData": {"path": "hero.png"}})",
       0, kite::Size(60, 12), {true, false, true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    SliderReaderProbe* slider = fromJson(c.json);
    EXPECT_EQ(slider->getPercent(), c.percent);
    EXPECT_EQ(dims(slider->getContentSize()), dims(c.size));
    EXPECT_EQ(slider->loaded(), c.images);
  }
}

// Binary: the length only when nine-slice is on after the walk, and then the
// record's size, applied last, wins over it (nine-slice makes the slider take
// its size); the slider's own percent when absent; damaged image nodes load
// nothing; a second slider without "width" keeps its own size.
TEST_F(SliderReaderTest, BinaryPass) {
  struct Case {
    const char* json;
    int percent;
    kite::Size size;
    Images images;
  } cases[] = {
      {R"({"length": "40", "percent": "70"})", 70, kite::Size(0, 0), {}},
      {R"({"length": "40", "scale9Enable": "1"})", 33, kite::Size(0, 0), {}},
      {R"({"ignoreSize": "0", "width": "80", "height": "10", "length": "40", "scale9Enable": "1"})", 33,
       kite::Size(80, 10), {}},
      {R"({"ignoreSize": "0", "height": "10", "ballNormalData": "arm.png",
           "ballDisabledData": {"path": "arm.png", "plistFile": "", "resourceType": "1"}})",
       33, kite::Size(0, 10), {false, false, false, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    SliderReaderProbe* slider = fromBinary(c.json, 33);
    EXPECT_EQ(slider->getPercent(), c.percent);
    EXPECT_EQ(dims(slider->getCustomSize()), dims(c.size));
    EXPECT_EQ(slider->loaded(), c.images);
  }
}

// Converted editor XML: percent 0 written without "PercentInfo" (the table
// default is 50), the display state only "True", each frame image's sheet in
// the layout's list.
TEST_F(SliderReaderTest, XmlRoundTrip) {
  struct Case {
    const char* body;
    int percent;
    bool display;
    size_t sheets;
    Images images;
  } cases[] = {
      {R"(>)", 0, true, 0, {}},
      {R"(PercentInfo="70" DisplayState="False"><BackGroundData Type="Normal" Path="bar.png"/>)"
       R"(<BallPressedData Type="PlistSubImage" Path="arm.png" Plist="hero.plist"/>)"
       R"(<ProgressBarData Type="PlistSubImage" Path="leg.png" Plist="hero.plist"/>)",
       70, false, 2, {false, false, true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    ConvertedWidget converted("SliderObjectData", c.body);
    ASSERT_NE(converted.options, nullptr);
    const sc::SliderOptions* o = converted.as<sc::SliderOptions>();
    EXPECT_EQ(o->percent(), c.percent);
    EXPECT_EQ(o->displaystate(), c.display);
    EXPECT_EQ(converted.sheets().size(), c.sheets);
    SliderReaderProbe* slider = createProbe<SliderReaderProbe>();
    reader->setPropsWithFlatBuffers(slider, converted.options);
    EXPECT_EQ(slider->loaded(), c.images);
    EXPECT_EQ(slider->getPercent(), c.percent);
    EXPECT_EQ(slider->isBright(), c.display);
    EXPECT_EQ(slider->isEnabled(), c.display);
  }
  EXPECT_EQ(findLayoutReader("Slider"), static_cast<NodeReaderProtocol*>(reader));
  EXPECT_NE(dynamic_cast<Slider*>(reader->createNodeWithFlatBuffers(ConvertedWidget("SliderObjectData", ">").options)),
            nullptr);
}

}  // namespace
}  // namespace kitestudio
