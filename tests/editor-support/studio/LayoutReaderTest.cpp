/*
 * Checks how the layout readers set panel, page view, list view and scroll view properties from
 * three inputs: a JSON dictionary, the binary key tree that binary() builds from JSON text, and
 * flat-buffer options converted from editor XML by fromTable or Converted. Each test creates a
 * widget, runs one reader pass, then reads the results back through the widget's getters. Each
 * expectation therefore names the value a reader leaves for a key that is present, absent or out
 * of range. The readers come from getInstance and are shared across tests. The
 * FlatBuffersSerialize simulator flag is also shared state, so TableCases saves it and puts it
 * back.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

#include "editor-support/studio/BinaryDoc.h"
#include "editor-support/studio/ConvertedOptions.h"
#include "editor-support/studio/FlatBuffersSerialize.h"
#include "editor-support/studio/ContainerReaderTest.h"
#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/LayoutReader.h"
#include "editor-support/studio/ListViewReader.h"
#include "editor-support/studio/PageViewReader.h"
#include "editor-support/studio/ScrollViewReader.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "editor-support/studio/StudioReaders.h"
#include "foundation/ObjectFactory.h"
#include "nodes/NodeFixture.h"
#include "support/ClearPool.h"
#include "support/TestGLView.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/PageView.h"
#include "ui/ScrollView.h"

namespace kitestudio {
namespace {

namespace sc = schema;
using kite::Color3B;
using kite::ui::Layout;
using kite::ui::ListView;
using kite::ui::PageView;
using kite::ui::ScrollView;
using kitestudio::test::BinaryDoc;
using kitestudio::test::Converted;

// Adds nothing to the container reader fixture; json, binary, sizeIs and fromTable are the helpers
// the tests lean on.
class LayoutReaderTest : public test::ContainerReaderTest {};

// JSON colour defaults follow the run-time type, tested page view, list view,
// scroll view, then plain panel.
TEST_F(LayoutReaderTest, JsonColourDefaultsByType) {
  // One row per widget type, with the colours an empty dictionary should give for the single
  // colour and for the gradient end; start colour, opacity and colour type are the same for every
  // row and are checked directly.
  struct Case {
    const char* what;
    Layout* widget;
    Color3B single, end;
  } cases[] = {
      {"page view", PageView::create(), {150, 150, 100}, {255, 150, 100}},
      {"list view", ListView::create(), {150, 150, 255}, {150, 150, 255}},
      {"scroll view", ScrollView::create(), {255, 150, 100}, {255, 150, 100}},
      {"panel", Layout::create(), {150, 200, 255}, {150, 200, 255}},
  };
  for (const Case& c : cases) {
    // The empty object leaves every key absent, so each value checked below is one the JSON pass
    // sets for a missing key.
    LayoutReader::getInstance()->setPropsFromJsonDictionary(c.widget, json("{}"));
    EXPECT_EQ(c.widget->getBackGroundColor(), c.single) << c.what;
    // The gradient start is white in every row, while the end colour varies with the type.
    EXPECT_EQ(c.widget->getBackGroundStartColor(), Color3B(255, 255, 255)) << c.what;
    EXPECT_EQ(c.widget->getBackGroundEndColor(), c.end) << c.what;
    EXPECT_EQ(c.widget->getBackGroundColorOpacity(), 100) << c.what;
    EXPECT_EQ(c.widget->getBackGroundColorType(), Layout::BackGroundColorType::SOLID) << c.what;
  }
}

// JSON panel keys: the window size with "adaptScreen", cap insets (0, 0, 1, 1)
// only with nine-slice, the layout type only when present, 8-bit channels.
TEST_F(LayoutReaderTest, JsonPanelKeys) {
  Layout* panel = Layout::create();
  panel->setLayoutType(Layout::Type::RELATIVE);
  // "adaptScreen" overrides the 10 x 10 size, "backGroundScale9Enable" with no cap-inset keys
  // gives insets (0, 0, 1, 1), "colorType" 2 maps to GRADIENT, and "colorR" and "opacity" tint the
  // background image rather than the background colour.
  LayoutReader::getInstance()->setPropsFromJsonDictionary(
      panel, json(R"({"adaptScreen": true, "width": 10, "height": 10, "backGroundScale9Enable": true,
                      "bgColorR": 256, "bgColorOpacity": 40, "colorType": 2, "clipAble": true,
                      "colorR": 9, "opacity": 30})"));
  // Expects the window size, 960 x 640, in place of the 10 x 10 from the keys.
  EXPECT_TRUE(sizeIs(panel->getContentSize(), 960, 640));
  EXPECT_EQ(panel->getBackGroundImageCapInsets().size.width, 1);
  EXPECT_EQ(panel->getBackGroundImageCapInsets().size.height, 1);
  EXPECT_EQ(panel->getLayoutType(), Layout::Type::RELATIVE) << "no \"layoutType\" leaves it";
  EXPECT_EQ(panel->getBackGroundColor().r, 0) << "256 keeps its low 8 bits";
  EXPECT_EQ(panel->getBackGroundColorOpacity(), 40);
  EXPECT_EQ(panel->getBackGroundColorType(), Layout::BackGroundColorType::GRADIENT);
  EXPECT_TRUE(panel->isClippingEnabled());
  // Only red is given, so green and blue come out as 255.
  EXPECT_EQ(panel->getBackGroundImageColor(), Color3B(9, 255, 255));
  EXPECT_EQ(panel->getBackGroundImageOpacity(), 30);

  Layout* sized = Layout::create();
  // Without "adaptScreen" the width and height keys set the size directly, and "layoutType" 1 maps
  // to VERTICAL.
  LayoutReader::getInstance()->setPropsFromJsonDictionary(sized, json(R"({"width": 30, "height": 20, "layoutType": 1})"));
  EXPECT_TRUE(sizeIs(sized->getContentSize(), 30, 20));
  EXPECT_EQ(sized->getLayoutType(), Layout::Type::VERTICAL);
}

// Binary: colours default to 0, the colour type stays, cap insets apply when
// the panel ends nine-slice whatever the key order, the layout type always
// ends the pass, and one panel's adapt-screen flag never reaches the next.
TEST_F(LayoutReaderTest, BinaryPanelKeys) {
  LayoutReader* reader = LayoutReader::getInstance();
  Layout* panel = Layout::create();
  // HORIZONTAL, GRADIENT and 77 are set first so the checks below can tell what the binary pass
  // overwrites (the layout type) from what it leaves (colour type and colour opacity).
  panel->setLayoutType(Layout::Type::HORIZONTAL);
  panel->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
  panel->setBackGroundColorOpacity(77);
  // Binary values are strings. Worked wrap: "bgStartColorG" 300 keeps its low 8 bits, 300 - 256 =
  // 44, hence Color3B(0, 44, 0) below.
  binary(reader, panel, R"({"capInsetsX": "2", "capInsetsWidth": "5", "backGroundScale9Enable": "1",
                            "bgStartColorG": "300", "colorR": "7", "opacity": "50", "clipAble": "1"})");
  EXPECT_EQ(panel->getBackGroundColor(), Color3B(0, 0, 0));
  EXPECT_EQ(panel->getBackGroundStartColor(), Color3B(0, 44, 0));
  EXPECT_EQ(panel->getBackGroundColorType(), Layout::BackGroundColorType::GRADIENT);
  EXPECT_EQ(panel->getBackGroundColorOpacity(), 77);
  // The binary pass leaves the colour vector at (0, 0), unlike the table path's (0, -0.5) in
  // TableCases.
  EXPECT_EQ(panel->getBackGroundColorVector(), kite::Vec2(0, 0));
  EXPECT_EQ(panel->getBackGroundImageCapInsets().origin.x, 2);
  EXPECT_EQ(panel->getBackGroundImageCapInsets().size.width, 5);
  // No "capInsetsHeight" key, so the height stays 0 instead of taking the JSON pass's default of
  // 1.
  EXPECT_EQ(panel->getBackGroundImageCapInsets().size.height, 0);
  EXPECT_EQ(panel->getLayoutType(), Layout::Type::ABSOLUTE);
  EXPECT_EQ(panel->getBackGroundImageColor(), Color3B(7, 255, 255));
  EXPECT_EQ(panel->getBackGroundImageOpacity(), 50);
  // The node's own colour carries the same tint as the background image.
  EXPECT_EQ(panel->getColor(), Color3B(7, 255, 255));
  EXPECT_TRUE(panel->isClippingEnabled());

  Layout* wide = Layout::create();
  // Size adaptation is off so the content size the reader sets is the one read back.
  wide->ignoreContentAdaptWithSize(false);
  binary(reader, wide, R"({"adaptScreen": "1", "width": "5", "height": "5"})");
  EXPECT_TRUE(sizeIs(wide->getContentSize(), 960, 640));
  Layout* next = Layout::create();
  next->ignoreContentAdaptWithSize(false);
  // A second pass through the same reader without "adaptScreen"; 40 x 30 rather than 960 x 640
  // shows nothing from the wide panel's pass carries over.
  binary(reader, next, R"({"width": "40", "height": "30"})");
  EXPECT_TRUE(sizeIs(next->getContentSize(), 40, 30)) << "the record starts clean";
}

// An image node with fewer than three children reads as type 0 and a path
// too short to load; the panel keeps no image and nothing crashes.
TEST_F(LayoutReaderTest, BinaryShortImageNode) {
  Layout* panel = Layout::create();
  binary(LayoutReader::getInstance(), panel, R"({"backGroundImageData": {"path": "nowhere.png"}})");
  // A 0 x 0 texture size is how the test sees that no background image was loaded.
  EXPECT_TRUE(sizeIs(panel->getBackGroundImageTextureSize(), 0, 0));
}

// Editor XML through the table: struct defaults, 255 opacity and type 0 when
// absent, the nine-slice size from "Size" only with "Scale9Enable".
TEST_F(LayoutReaderTest, TableCases) {
  LayoutReader* reader = LayoutReader::getInstance();
  // Only Size is given, so opacity, colour type, colour and colour vector below all come from
  // defaults of the table path.
  Layout* plain = fromTable<Layout>(reader, R"(<AbstractNodeData><Size X="50" Y="60"/></AbstractNodeData>)");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->getBackGroundColorOpacity(), 255);
  EXPECT_EQ(plain->getBackGroundColorType(), Layout::BackGroundColorType::NONE);
  EXPECT_EQ(plain->getBackGroundColor(), Color3B(0, 0, 0));
  // The table default vector is (0, -0.5), while the binary pass leaves (0, 0).
  EXPECT_EQ(plain->getBackGroundColorVector(), kite::Vec2(0, -0.5f));
  EXPECT_TRUE(sizeIs(plain->getContentSize(), 50, 60));

  // ComboBoxIndex 2 becomes GRADIENT, BackColorAlpha sets the colour opacity, and FirstColor and
  // EndColor each give one channel, the other channels reading 0.
  Layout* nine = fromTable<Layout>(reader, R"(<AbstractNodeData Scale9Enable="True" Scale9OriginX="3"
      Scale9Width="4" ComboBoxIndex="2" BackColorAlpha="128" ClipAble="True"><Size X="50" Y="60"/>
      <SingleColor R="1" G="2" B="3"/><FirstColor R="4"/><EndColor B="6"/><ColorVector ScaleX="1" ScaleY="0"/>
      </AbstractNodeData>)");
  ASSERT_NE(nine, nullptr);
  EXPECT_TRUE(nine->isBackGroundImageScale9Enabled());
  EXPECT_EQ(nine->getBackGroundImageCapInsets().origin.x, 3);
  EXPECT_EQ(nine->getBackGroundImageCapInsets().size.width, 4);
  EXPECT_EQ(nine->getBackGroundColorType(), Layout::BackGroundColorType::GRADIENT);
  EXPECT_EQ(nine->getBackGroundColorOpacity(), 128);
  EXPECT_EQ(nine->getBackGroundColor(), Color3B(1, 2, 3));
  EXPECT_EQ(nine->getBackGroundStartColor(), Color3B(4, 0, 0));
  EXPECT_EQ(nine->getBackGroundEndColor(), Color3B(0, 0, 6));
  EXPECT_EQ(nine->getBackGroundColorVector(), kite::Vec2(1, 0));
  EXPECT_TRUE(nine->isClippingEnabled());
  EXPECT_TRUE(sizeIs(nine->getContentSize(), 50, 60));

  FlatBuffersSerialize* converter = FlatBuffersSerialize::getInstance();
  // The converter's simulator flag is global, so it is saved here and restored at the end of the
  // test to leave other tests as they were.
  const bool simulator = converter->isSimulator();
  converter->setSimulator(true);
  // With the simulator flag on, a MarkedSubImage file is written with resource type 0.
  Converted<sc::PanelOptions> simulated(reader, R"(<AbstractNodeData>
      <FileData Type="MarkedSubImage" Path="a.png" Plist="a.plist"/></AbstractNodeData>)");
  EXPECT_EQ(simulated.table->backGroundImageData()->resourceType(), 0) << "while converting for the simulator";
  converter->setSimulator(false);
  // Size is present but Scale9Enable is not, so scale9Size stays 0 x 0; with the flag off the same
  // MarkedSubImage is written with resource type 1.
  Converted<sc::PanelOptions> unscaled(reader, R"(<AbstractNodeData><Size X="50" Y="60"/>
      <FileData Type="MarkedSubImage" Path="a.png" Plist="a.plist"/></AbstractNodeData>)");
  EXPECT_TRUE(sizeIs(field::size(unscaled.table->scale9Size()), 0, 0));
  EXPECT_EQ(unscaled.table->backGroundImageData()->resourceType(), 1);
  // getResourceType maps "Normal" and "Default" to 0 and any other text, such as "Other", to 1.
  EXPECT_EQ(reader->getResourceType("Normal"), 0);
  EXPECT_EQ(reader->getResourceType("Default"), 0);
  EXPECT_EQ(reader->getResourceType("Other"), 1);
  converter->setSimulator(simulator);

  // A frame that cannot be found still yields a panel, just with no background texture.
  Layout* missingFrame = fromTable<Layout>(reader, R"(<AbstractNodeData>
      <FileData Type="MarkedSubImage" Path="absent-frame.png" Plist="a.plist"/></AbstractNodeData>)");
  ASSERT_NE(missingFrame, nullptr);
  EXPECT_TRUE(sizeIs(missingFrame->getBackGroundImageTextureSize(), 0, 0));
}

// Page views: the panel block, colour defaults of their own, a layout type
// that does nothing, the nine-slice size from the table.
TEST_F(LayoutReaderTest, PageViewCases) {
  PageViewReader* reader = PageViewReader::getInstance();
  PageView* view = PageView::create();
  // Records the type PageView::create leaves, to show that "layoutType" 3 changes nothing for a
  // page view.
  const Layout::Type created = view->getLayoutType();
  reader->setPropsFromJsonDictionary(view, json(R"({"layoutType": 3})"));
  // The page view's own default, the same as the first row of JsonColourDefaultsByType.
  EXPECT_EQ(view->getBackGroundColor(), Color3B(150, 150, 100));
  EXPECT_EQ(view->getLayoutType(), created);
  // With Scale9Enable on, the Size attribute still sets the content size, 70 x 80.
  PageView* nine = fromTable<PageView>(reader, R"(<AbstractNodeData Scale9Enable="True"><Size X="70" Y="80"/>
      </AbstractNodeData>)");
  ASSERT_NE(nine, nullptr);
  EXPECT_TRUE(sizeIs(nine->getContentSize(), 70, 80));
}

// Each reader answers to its name and refuses widgets of another kind.
TEST_F(LayoutReaderTest, RegisteredAndRefusing) {
  // Registration comes first so the object factory can resolve each name below.
  registerStudioReaders();
  struct Case {
    const char* name;
    kite::Ref* reader;
  } cases[] = {{"LayoutReader", LayoutReader::getInstance()},
               {"ScrollViewReader", ScrollViewReader::getInstance()},
               {"ListViewReader", ListViewReader::getInstance()},
               {"PageViewReader", PageViewReader::getInstance()}};
  for (const Case& c : cases) {
    // The factory hands back the same object that getInstance returns, not a new reader.
    EXPECT_EQ(kite::ObjectFactory::getInstance()->createObject(c.name), c.reader) << c.name;
    auto* protocol = dynamic_cast<WidgetReaderProtocol*>(c.reader);
    // A plain Widget is none of the container types; the loop has no checks after this, so the
    // test passes when all three calls return, including the flat-buffers call given null options.
    kite::ui::Widget* plain = kite::ui::Widget::create();
    protocol->setPropsFromJsonDictionary(plain, json("{}"));
    binary(protocol, plain, R"({"direction": "1"})");
    dynamic_cast<NodeReaderProtocol*>(c.reader)->setPropsWithFlatBuffers(plain, nullptr);
  }
}

}  // namespace
}  // namespace kitestudio
