/*
 * Exercises the image view reader along four routes: a hand-built options table, a JSON
 * dictionary, a binary JSON document, and editor XML converted into a layout and read back. The
 * inherited fixture puts the sheet in the frame cache and sets the reader's file path, so files
 * and frames named by each case resolve. Every test builds views through the one reader and checks
 * nine-slice state, content size, cap insets and whether an image was loaded.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

#include "editor-support/studio/BinaryDoc.h"
#include "editor-support/studio/ImageReaderFixtures.h"
#include "editor-support/studio/ImageViewReader.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "nodes/Sprite.h"
#include "ui/ImageView.h"
#include "ui/Scale9Sprite.h"

namespace kitestudio {
namespace {

namespace sc = schema;
using kite::ui::ImageView;
using kitestudio::test::BinaryDoc;
using kitestudio::test::ConvertedWidget;
using kitestudio::test::dims;
using kitestudio::test::rect;

// Taken once per test from the singleton, so every route below drives the same reader object.
class ImageViewReaderTest : public kitestudio::test::ImageReaderTest {
 protected:
  ImageViewReader* reader = ImageViewReader::getInstance();
};

// A view shows a loaded image by its renderer's sprite having a texture.
bool imageViewReaderLoaded(ImageView* view) {
  // Each link is tested in turn, so a view whose renderer or sprite is absent counts as not loaded
  // instead of being dereferenced.
  return view->getImageRenderer() && view->getImageRenderer()->getSprite() &&
         view->getImageRenderer()->getSprite()->getTexture();
}

// The table path: the image only when it is there, the rest in any case;
// the size from the nine-slice size or from the widget options.
TEST_F(ImageViewReaderTest, TableImagesAndSizes) {
  // Every image case runs with nine-slice off and on, so image loading is checked apart from the
  // sizing rules.
  for (bool scale9 : {false, true}) {
    for (const ImageCase& c : imageCases()) {
      flatbuffers::FlatBufferBuilder b;
      auto file = resource(b, c);
      // The two sizes differ so the content size shows its source: 70 x 30 with nine-slice, 40 x
      // 20 without.
      sc::FlatSize widgetSize(40, 20), nineSize(70, 30);
      sc::CapInsets insets(1, 2, 3, 4);
      sc::WidgetOptionsBuilder widget(b);
      widget.add_size(&widgetSize);
      widget.add_tag(5);
      auto widgetOptions = widget.Finish();
      // The widget options are nested in the image view options, and the finished root table is
      // what the reader receives.
      b.Finish(sc::CreateImageViewOptions(b, widgetOptions, file, &insets, &nineSize, scale9));
      auto* view = dynamic_cast<ImageView*>(
          reader->createNodeWithFlatBuffers(flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer())));
      ASSERT_NE(view, nullptr);
      // Labels each iteration, for example "arm.png type 2 scale9", since one loop covers ten
      // combinations.
      SCOPED_TRACE(std::string(c.path) + " type " + std::to_string(c.type) + (scale9 ? " scale9" : ""));
      EXPECT_EQ(imageViewReaderLoaded(view), c.loaded);
      EXPECT_EQ(view->getTag(), 5);
      EXPECT_EQ(view->isScale9Enabled(), scale9);
      EXPECT_EQ(dims(view->getContentSize()), scale9 ? dims(kite::Size(70, 30)) : dims(kite::Size(40, 20)));
    }
  }
}

// JSON: nine-slice defaults 80 x 80 and (0, 0, 1, 1); sizes untouched when off.
TEST_F(ImageViewReaderTest, JsonPass) {
  struct Case {
    const char* json;
    bool scale9;
    kite::Size size;
    bool loaded;
  } cases[] = {
      {R"({"ignoreSize": false, "width": 10, "height": 5, "scale9Enable": true, "fileNameData": {"path": "hero.png"}})",
       true, kite::Size(80, 80), true},
      {R"({"ignoreSize": false, "width": 10, "height": 5, "scale9Width": 50, "scale9Height": 30})", false,
       kite::Size(10, 5), false},
      {R"({"ignoreSize": false, "width": 10, "height": 5, "fileNameData": {"path": ""}})", false, kite::Size(10, 5),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    rapidjson::Document document;
    // Every case is valid JSON, so no parse error check is made here.
    document.Parse(c.json);
    ImageView* view = ImageView::create();
    reader->setPropsFromJsonDictionary(view, document);
    EXPECT_EQ(view->isScale9Enabled(), c.scale9);
    EXPECT_EQ(dims(view->getContentSize()), dims(c.size));
    EXPECT_EQ(imageViewReaderLoaded(view), c.loaded);
    // Insets are checked only with nine-slice on, where the reader's defaults apply.
    if (c.scale9) {
      EXPECT_EQ(rect(view->getCapInsets()), rect(kite::Rect(0, 0, 1, 1)));
    }
  }
}

// Binary: the nine-slice sizes at once, each against the other dimension as
// it is; pending insets only while nine-slice is on after the walk; images
// through checked access.
TEST_F(ImageViewReaderTest, BinaryPass) {
  // Values are strings in this format; resource type 1 names a frame, and arm.png is in the cache,
  // so it loads. Missing inset keys stay 0, giving (2, 0, 3, 0).
  BinaryDoc sized(R"({"ignoreSize": "0", "scale9Enable": "1", "scale9Width": "50", "scale9Height": "30",
                      "capInsetsX": "2", "capInsetsWidth": "3",
                      "fileNameData": {"path": "arm.png", "plistFile": "", "resourceType": "1"}})");
  ImageView* view = ImageView::create();
  reader->setPropsFromBinary(view, &sized.loader, sized.root());
  EXPECT_TRUE(imageViewReaderLoaded(view));
  EXPECT_TRUE(view->isScale9Enabled());
  EXPECT_EQ(rect(view->getCapInsets()), rect(kite::Rect(2, 0, 3, 0)));

  // The image entry is a string rather than an object, so no image loads; with nine-slice never
  // enabled the pending inset X is dropped and the insets stay all zero.
  BinaryDoc damaged(R"({"fileNameData": "arm.png", "capInsetsX": "2"})");
  ImageView* plain = ImageView::create();
  reader->setPropsFromBinary(plain, &damaged.loader, damaged.root());
  EXPECT_FALSE(imageViewReaderLoaded(plain));
  EXPECT_EQ(rect(plain->getCapInsets()), rect(kite::Rect(0, 0, 0, 0)));
}

// Converted editor XML: the nine-slice size only with "Scale9Enable", the
// sheet of a frame image in the layout's list.
TEST_F(ImageViewReaderTest, XmlRoundTrip) {
  // A size is given but without "Scale9Enable" the stored nine-slice size stays 0 x 0; a Normal
  // file adds no sheet.
  ConvertedWidget off("ImageViewObjectData", R"(><Size X="30" Y="12"/><FileData Type="Normal" Path="p.png"/>)");
  ASSERT_NE(off.options, nullptr);
  EXPECT_EQ(dims(field::size(off.as<sc::ImageViewOptions>()->scale9Size())), dims(kite::Size(0, 0)));
  EXPECT_TRUE(off.sheets().empty());

  // A MarkedSubImage file becomes resource type 1 and its plist enters the layout's sheet list.
  ConvertedWidget on("ImageViewObjectData",
                     R"(Scale9Enable="True" Scale9OriginY="4"><Size X="30" Y="12"/>)"
                     R"(<FileData Type="MarkedSubImage" Path="arm.png" Plist="hero.plist"/>)");
  ASSERT_NE(on.options, nullptr);
  const sc::ImageViewOptions* o = on.as<sc::ImageViewOptions>();
  EXPECT_EQ(o->fileNameData()->resourceType(), 1);
  EXPECT_EQ(on.sheets(), std::vector<std::string>{"hero.plist"});
  auto* view = dynamic_cast<ImageView*>(reader->createNodeWithFlatBuffers(on.options));
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(imageViewReaderLoaded(view));
  EXPECT_EQ(dims(view->getContentSize()), dims(kite::Size(30, 12)));
  // The layout registry's entry for "ImageView" must be this same reader, so both lookups share
  // its behaviour.
  EXPECT_EQ(findLayoutReader("ImageView"), static_cast<NodeReaderProtocol*>(reader));
}

}  // namespace
}  // namespace kitestudio
