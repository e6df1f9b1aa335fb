#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

#include "editor-support/studio/BinaryDoc.h"
#include "editor-support/studio/ImageReaderFixtures.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "editor-support/studio/TextBMFontReader.h"
#include "foundation/Vec2.h"
#include "support/ClearPool.h"
#include "text/FontAtlas.h"
#include "text/FontAtlasCache.h"
#include "text/Label.h"
#include "text/LabelFixture.h"
#include "ui/TextBMFont.h"

namespace kitestudio {
namespace {

namespace sc = schema;
using kite::ui::TextBMFont;
using kitestudio::test::BinaryDoc;
using kitestudio::test::ConvertedWidget;

class TextBMFontReaderTest : public kitestudio::test::ImageReaderTest {
 protected:
  void SetUp() override {
    ImageReaderTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    font = kite::test::writeBitmapFont(dir, "cells.fnt");
    broken = dir.write("broken.fnt", "not a font\n");
  }
  void TearDown() override {
    kite::FontFNT::purgeCachedData();
    ImageReaderTest::TearDown();
  }
  static std::string fontOf(TextBMFont* label) { return label->getLabelRenderer()->getBMFontFilePath(); }
  // A table label: the font path, the text and a widget options tag.
  TextBMFont* fromTable(const std::string& path, bool customSize = false) {
    flatbuffers::FlatBufferBuilder b;
    auto file = sc::CreateResourceData(b, b.CreateString(path), b.CreateString(""), 0);
    auto text = b.CreateString("AB");
    sc::FlatSize size(90, 40);
    sc::WidgetOptionsBuilder widget(b);
    widget.add_tag(6);
    widget.add_size(&size);
    widget.add_ignoreSize(!customSize);
    auto widgetOptions = widget.Finish();
    b.Finish(sc::CreateTextBMFontOptions(b, widgetOptions, file, text));
    return dynamic_cast<TextBMFont*>(
        reader->createNodeWithFlatBuffers(flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer())));
  }
  std::string font, broken;
  TextBMFontReader* reader = TextBMFontReader::getInstance();
};

// JSON and binary: the font of type 0 under the file's folder (checked access
// for a damaged binary node), "Text Label" without "text" in JSON.
TEST_F(TextBMFontReaderTest, JsonAndBinary) {
  struct Case {
    const char* json;
    bool binary;
    std::string font, text;
  } cases[] = {
      {R"({"fileNameData": {"path": "cells.fnt"}})", false, font, "Text Label"},
      {R"({"fileNameData": {"path": "cells.fnt", "resourceType": 1}, "text": "AB"})", false, "", "AB"},
      {R"({"fileNameData": {"resourceType": 0}})", false, "", "Text Label"},
      {R"({"text": "AB", "fileNameData": {"path": "cells.fnt", "plistFile": "", "resourceType": "0"}})", true, font,
       "AB"},
      {R"({"fileNameData": "cells.fnt", "text": "A"})", true, "", "A"},
      {R"({"fileNameData": {"path": "cells.fnt", "plistFile": "", "resourceType": "1"}})", true, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    TextBMFont* label = TextBMFont::create();
    if (c.binary) {
      BinaryDoc doc(c.json);
      reader->setPropsFromBinary(label, &doc.loader, doc.root());
    } else {
      rapidjson::Document document;
      document.Parse(c.json);
      reader->setPropsFromJsonDictionary(label, document);
    }
    EXPECT_EQ(fontOf(label), c.font);
    EXPECT_EQ(label->getString(), c.text);
  }
}

// The table path: the font only when the file exists and builds an atlas; the
// text and common options in any case; the size always follows the text.
TEST_F(TextBMFontReaderTest, TableFonts) {
  struct Case {
    std::string path;
    bool customSize;
    std::string font;
  } cases[] = {
      {font, false, font},
      {font, true, font},
      {broken, false, ""},
      {dir.path() + "gone.fnt", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    TextBMFont* label = fromTable(c.path, c.customSize);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(fontOf(label), c.font);
    EXPECT_EQ(label->getString(), "AB");
    EXPECT_EQ(label->getTag(), 6);
    EXPECT_TRUE(label->isIgnoreContentAdaptWithSize());
  }
}

// Loading checks the font through the atlas cache and gives that reference
// back: once the labels are gone, only the test's own reference is left.
TEST_F(TextBMFontReaderTest, LabelsDoNotPinTheirAtlas) {
  kite::FontAtlas* atlas = kite::FontAtlasCache::getFontAtlasFNT(font, kite::Vec2::ZERO);
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(fontOf(fromTable(font)), font);
  EXPECT_EQ(fontOf(fromTable(font)), font);
  kite::test::clearPool();
  EXPECT_EQ(atlas->getReferenceCount(), 1u);
  EXPECT_TRUE(kite::FontAtlasCache::releaseFontAtlas(atlas));
}

// Converted editor XML: "Fnt Text Label" without "LabelText"; the font's
// "Type" is never read.
TEST_F(TextBMFontReaderTest, XmlRoundTrip) {
  ConvertedWidget bare("TextBMFontObjectData", ">");
  ASSERT_NE(bare.options, nullptr);
  EXPECT_EQ(field::text(bare.as<sc::TextBMFontOptions>()->text()), "Fnt Text Label");

  ConvertedWidget full("TextBMFontObjectData", R"(LabelText="BA"><LabelBMFontFile_CNB Type="PlistSubImage" Path=")" +
                                                   font + R"(" Plist="cells.plist"/>)");
  ASSERT_NE(full.options, nullptr);
  const sc::TextBMFontOptions* o = full.as<sc::TextBMFontOptions>();
  EXPECT_EQ(o->fileNameData()->resourceType(), 0);
  EXPECT_EQ(field::text(o->fileNameData()->plistFile()), "cells.plist");
  EXPECT_TRUE(full.sheets().empty());
  auto* label = dynamic_cast<TextBMFont*>(reader->createNodeWithFlatBuffers(full.options));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(fontOf(label), font);
  EXPECT_EQ(label->getString(), "BA");
  EXPECT_EQ(findLayoutReader("TextBMFont"), static_cast<NodeReaderProtocol*>(reader));
  EXPECT_EQ(findLayoutReader("LabelBMFont"), static_cast<NodeReaderProtocol*>(reader));
}

}  // namespace
}  // namespace kitestudio
