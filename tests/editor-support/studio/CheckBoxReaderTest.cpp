#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <array>
#include <string>

#include "editor-support/studio/BinaryDoc.h"
#include "editor-support/studio/CheckBoxReader.h"
#include "editor-support/studio/ImageReaderFixtures.h"
#include "nodes/Sprite.h"
#include "ui/CheckBox.h"

namespace kitestudio {
namespace {

namespace sc = schema;
using kite::ui::CheckBox;
using kitestudio::test::BinaryDoc;
using kitestudio::test::ConvertedWidget;

class CheckBoxReaderTest : public kitestudio::test::ImageReaderTest {
 protected:
  CheckBoxReader* reader = CheckBoxReader::getInstance();
};

// Converted editor XML: unselected without "CheckedState", a table without
// field 6 selected; display state off leaves the box dim and disabled; every
// frame image's sheet joins the layout's list.
TEST_F(CheckBoxReaderTest, XmlAndTableStates) {
  struct Case {
    const char* body;
    bool selected;
    bool display;
    size_t sheets;
  } cases[] = {
      {R"(><NormalBackFileData Type="Normal" Path="hero.png"/>)", false, true, 0},
      {R"(CheckedState="True" DisplayState="False"><NodeNormalFileData Type="PlistSubImage" Path="arm.png" )"
       R"(Plist="hero.plist"/><NodeDisableFileData Type="PlistSubImage" Path="leg.png" Plist="hero.plist"/>)",
       true, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    ConvertedWidget converted("CheckBoxObjectData", c.body);
    ASSERT_NE(converted.options, nullptr);
    EXPECT_EQ(converted.sheets().size(), c.sheets);
    auto* box = dynamic_cast<CheckBox*>(reader->createNodeWithFlatBuffers(converted.options));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->isSelected(), c.selected);
    EXPECT_EQ(box->isBright(), c.display);
    EXPECT_EQ(box->isEnabled(), c.display);
  }

  flatbuffers::FlatBufferBuilder b;
  sc::CheckBoxOptionsBuilder bare(b);
  b.Finish(bare.Finish());
  auto* box = dynamic_cast<CheckBox*>(
      reader->createNodeWithFlatBuffers(flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer())));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isSelected());  // absent field 6
  EXPECT_EQ(findLayoutReader("CheckBox"), static_cast<NodeReaderProtocol*>(reader));
}

// The images a box has loaded, in table order.
std::array<bool, 5> checkBoxReaderLoaded(CheckBox* box) {
  kite::Sprite* renderers[5] = {box->getRendererBackground(), box->getRendererBackgroundSelected(),
                                box->getRendererFrontCross(), box->getRendererBackgroundDisabled(),
                                box->getRendererFrontCrossDisabled()};
  std::array<bool, 5> loaded{};
  for (int i = 0; i < 5; ++i) loaded[i] = renderers[i] && renderers[i]->getContentSize().width > 0;
  return loaded;
}

// JSON: each image by its key, files behind the file's folder and frames as
// named, an empty or missing path loads nothing; no selected state; the
// colour pass runs last.
TEST_F(CheckBoxReaderTest, JsonPass) {
  struct Case {
    const char* json;
    std::array<bool, 5> loaded;
    int opacity;
  } cases[] = {
      {"{}", {}, 255},
      {R"({"backGroundBoxData": {"path": "hero.png"}, "frontCrossData": {"path": "arm.png", "resourceType": 1},
           "backGroundBoxSelectedData": {"path": ""}, "frontCrossDisabledData": {"path": "leg.png", "resourceType": 1},
           "backGroundBoxDisabledData": {"path": "arm.png"}, "opacity": 100})",
       {true, false, true, false, true}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    rapidjson::Document document;
    document.Parse(c.json);
    CheckBox* box = CheckBox::create();
    reader->setPropsFromJsonDictionary(box, document);
    EXPECT_EQ(checkBoxReaderLoaded(box), c.loaded);
    EXPECT_FALSE(box->isSelected());
    EXPECT_EQ(box->getOpacity(), c.opacity);
  }
}

// Binary: no own pass of the base reader, damaged image nodes load nothing
// and never stop the walk.
TEST_F(CheckBoxReaderTest, BinaryPass) {
  BinaryDoc doc(R"({"frontCrossData": "x", "backGroundBoxData": {}, "tag": "7",
                    "frontCrossDisabledData": {"path": "arm.png", "plistFile": "", "resourceType": "1"}})");
  CheckBox* box = CheckBox::create();
  reader->setPropsFromBinary(box, &doc.loader, doc.root());
  EXPECT_EQ(box->getTag(), 7);
  EXPECT_FALSE(box->isSelected());
}

}  // namespace
}  // namespace kitestudio
