#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

#include "editor-support/studio/BinaryDoc.h"
#include "editor-support/studio/ConvertedOptions.h"
#include "editor-support/studio/FlatBuffersSerialize.h"
#include "editor-support/studio/ReaderTest.h"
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

class LayoutReaderTest : public kitestudio::test::ReaderTest {
 protected:
  static void binary(WidgetReaderProtocol* reader, kite::ui::Widget* widget, const std::string& text) {
    BinaryDoc doc(text);
    reader->setPropsFromBinary(widget, &doc.loader, doc.root());
  }
  template <class T>
  static T* fromTable(NodeReaderProtocol* reader, const std::string& xml) {
    Converted<flatbuffers::Table> converted(reader, xml);
    auto* node = dynamic_cast<T*>(reader->createNodeWithFlatBuffers(converted.table));
    EXPECT_NE(node, nullptr) << xml;
    return node;
  }
};

// JSON colour defaults follow the run-time type, tested page view, list view,
// scroll view, then plain panel.
TEST_F(LayoutReaderTest, JsonColourDefaultsByType) {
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
    LayoutReader::getInstance()->setPropsFromJsonDictionary(c.widget, json("{}"));
    EXPECT_EQ(c.widget->getBackGroundColor(), c.single) << c.what;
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
  LayoutReader::getInstance()->setPropsFromJsonDictionary(
      panel, json(R"({"adaptScreen": true, "width": 10, "height": 10, "backGroundScale9Enable": true,
                      "bgColorR": 256, "bgColorOpacity": 40, "colorType": 2, "clipAble": true,
                      "colorR": 9, "opacity": 30})"));
  EXPECT_TRUE(sizeIs(panel->getContentSize(), 960, 640));
  EXPECT_EQ(panel->getBackGroundImageCapInsets().size.width, 1);
  EXPECT_EQ(panel->getBackGroundImageCapInsets().size.height, 1);
  EXPECT_EQ(panel->getLayoutType(), Layout::Type::RELATIVE) << "no \"layoutType\" leaves it";
  EXPECT_EQ(panel->getBackGroundColor().r, 0) << "256 keeps its low 8 bits";
  EXPECT_EQ(panel->getBackGroundColorOpacity(), 40);
  EXPECT_EQ(panel->getBackGroundColorType(), Layout::BackGroundColorType::GRADIENT);
  EXPECT_TRUE(panel->isClippingEnabled());
  EXPECT_EQ(panel->getBackGroundImageColor(), Color3B(9, 255, 255));
  EXPECT_EQ(panel->getBackGroundImageOpacity(), 30);

  Layout* sized = Layout::create();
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
  panel->setLayoutType(Layout::Type::HORIZONTAL);
  panel->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
  panel->setBackGroundColorOpacity(77);
  binary(reader, panel, R"({"capInsetsX": "2", "capInsetsWidth": "5", "backGroundScale9Enable": "1",
                            "bgStartColorG": "300", "colorR": "7", "opacity": "50", "clipAble": "1"})");
  EXPECT_EQ(panel->getBackGroundColor(), Color3B(0, 0, 0));
  EXPECT_EQ(panel->getBackGroundStartColor(), Color3B(0, 44, 0));
  EXPECT_EQ(panel->getBackGroundColorType(), Layout::BackGroundColorType::GRADIENT);
  EXPECT_EQ(panel->getBackGroundColorOpacity(), 77);
  EXPECT_EQ(panel->getBackGroundColorVector(), kite::Vec2(0, 0));
  EXPECT_EQ(panel->getBackGroundImageCapInsets().origin.x, 2);
  EXPECT_EQ(panel->getBackGroundImageCapInsets().size.width, 5);
  EXPECT_EQ(panel->getBackGroundImageCapInsets().size.height, 0);
  EXPECT_EQ(panel->getLayoutType(), Layout::Type::ABSOLUTE);
  EXPECT_EQ(panel->getBackGroundImageColor(), Color3B(7, 255, 255));
  EXPECT_EQ(panel->getBackGroundImageOpacity(), 50);
  EXPECT_EQ(panel->getColor(), Color3B(7, 255, 255));
  EXPECT_TRUE(panel->isClippingEnabled());

  Layout* wide = Layout::create();
  wide->ignoreContentAdaptWithSize(false);
  binary(reader, wide, R"({"adaptScreen": "1", "width": "5", "height": "5"})");
  EXPECT_TRUE(sizeIs(wide->getContentSize(), 960, 640));
  Layout* next = Layout::create();
  next->ignoreContentAdaptWithSize(false);
  binary(reader, next, R"({"width": "40", "height": "30"})");
  EXPECT_TRUE(sizeIs(next->getContentSize(), 40, 30)) << "the record starts clean";
}

// An image node with fewer than three children reads as type 0 and a path
// too short to load; the panel keeps no image and nothing crashes.
TEST_F(LayoutReaderTest, BinaryShortImageNode) {
  Layout* panel = Layout::create();
  binary(LayoutReader::getInstance(), panel, R"({"backGroundImageData": {"path": "nowhere.png"}})");
  EXPECT_TRUE(sizeIs(panel->getBackGroundImageTextureSize(), 0, 0));
}

// Editor XML through the table: struct defaults, 255 opacity and type 0 when
// absent, the nine-slice size from "Size" only with "Scale9Enable".
TEST_F(LayoutReaderTest, TableCases) {
  LayoutReader* reader = LayoutReader::getInstance();
  Layout* plain = fromTable<Layout>(reader, R"(<AbstractNodeData><Size X="50" Y="60"/></AbstractNodeData>)");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->getBackGroundColorOpacity(), 255);
  EXPECT_EQ(plain->getBackGroundColorType(), Layout::BackGroundColorType::NONE);
  EXPECT_EQ(plain->getBackGroundColor(), Color3B(0, 0, 0));
  EXPECT_EQ(plain->getBackGroundColorVector(), kite::Vec2(0, -0.5f));
  EXPECT_TRUE(sizeIs(plain->getContentSize(), 50, 60));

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
  const bool simulator = converter->isSimulator();
  converter->setSimulator(true);
  Converted<sc::PanelOptions> simulated(reader, R"(<AbstractNodeData>
      <FileData Type="MarkedSubImage" Path="a.png" Plist="a.plist"/></AbstractNodeData>)");
  EXPECT_EQ(simulated.table->backGroundImageData()->resourceType(), 0) << "while converting for the simulator";
  converter->setSimulator(false);
  Converted<sc::PanelOptions> unscaled(reader, R"(<AbstractNodeData><Size X="50" Y="60"/>
      <FileData Type="MarkedSubImage" Path="a.png" Plist="a.plist"/></AbstractNodeData>)");
  EXPECT_TRUE(sizeIs(field::size(unscaled.table->scale9Size()), 0, 0));
  EXPECT_EQ(unscaled.table->backGroundImageData()->resourceType(), 1);
  EXPECT_EQ(reader->getResourceType("Normal"), 0);
  EXPECT_EQ(reader->getResourceType("Default"), 0);
  EXPECT_EQ(reader->getResourceType("Other"), 1);
  converter->setSimulator(simulator);

  Layout* missingFrame = fromTable<Layout>(reader, R"(<AbstractNodeData>
      <FileData Type="MarkedSubImage" Path="absent-frame.png" Plist="a.plist"/></AbstractNodeData>)");
  ASSERT_NE(missingFrame, nullptr);
  EXPECT_TRUE(sizeIs(missingFrame->getBackGroundImageTextureSize(), 0, 0));
}

// Scroll views: inner size 200 x 200 (JSON, binary) or 200 x 300 (XML), never
// below the view, and the direction truncated.
TEST_F(LayoutReaderTest, ScrollViewCases) {
  ScrollViewReader* reader = ScrollViewReader::getInstance();
  struct JsonCase {
    const char* json;
    ScrollView::Direction direction;
    float innerWidth, innerHeight;
  } cases[] = {
      {R"({"width": 100, "height": 100})", ScrollView::Direction::VERTICAL, 200, 200},
      {R"({"width": 100, "height": 100, "direction": 2.7})", ScrollView::Direction::HORIZONTAL, 200, 200},
      {R"({"width": 300, "height": 200, "innerWidth": 100, "innerHeight": 100})", ScrollView::Direction::VERTICAL,
       300, 200},
  };
  for (const JsonCase& c : cases) {
    ScrollView* view = ScrollView::create();
    view->ignoreContentAdaptWithSize(false);
    reader->setPropsFromJsonDictionary(view, json(c.json));
    EXPECT_EQ(view->getDirection(), c.direction) << c.json;
    EXPECT_TRUE(sizeIs(view->getInnerContainerSize(), c.innerWidth, c.innerHeight)) << c.json;
  }
  ScrollView* binaryView = ScrollView::create();
  binaryView->ignoreContentAdaptWithSize(false);
  binary(reader, binaryView, R"({"width": "50", "height": "50", "direction": "2", "bounceEnable": "1"})");
  EXPECT_TRUE(sizeIs(binaryView->getInnerContainerSize(), 200, 200));
  EXPECT_EQ(binaryView->getDirection(), ScrollView::Direction::HORIZONTAL);
  EXPECT_TRUE(binaryView->isBounceEnabled());

  Converted<sc::ScrollViewOptions> plain(reader, R"(<AbstractNodeData ScrollDirectionType="Sideways"/>)");
  EXPECT_TRUE(sizeIs(field::size(plain.table->innerSize()), 200, 300));
  EXPECT_EQ(plain.table->direction(), 0);
  Converted<sc::ScrollViewOptions> wide(reader, R"(<AbstractNodeData ScrollDirectionType="Vertical_Horizontal"
      IsBounceEnabled="True"><InnerNodeSize Width="400"/></AbstractNodeData>)");
  EXPECT_TRUE(sizeIs(field::size(wide.table->innerSize()), 400, 300));
  EXPECT_EQ(wide.table->direction(), 3);
  ScrollView* loaded = fromTable<ScrollView>(reader, R"(<AbstractNodeData ScrollDirectionType="Horizontal"
      IsBounceEnabled="True"><Size X="100" Y="100"/><InnerNodeSize Width="400" Height="50"/></AbstractNodeData>)");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->getDirection(), ScrollView::Direction::HORIZONTAL);
  EXPECT_TRUE(loaded->isBounceEnabled());
  EXPECT_TRUE(sizeIs(loaded->getInnerContainerSize(), 400, 100));
}

// List views: JSON direction default 2 and gravity 3; binary keys only when
// present; the table's direction and gravity from the strings.
TEST_F(LayoutReaderTest, ListViewCases) {
  ListViewReader* reader = ListViewReader::getInstance();
  ListView* plain = ListView::create();
  reader->setPropsFromJsonDictionary(plain, json("{}"));
  EXPECT_EQ(plain->getDirection(), ScrollView::Direction::HORIZONTAL);
  EXPECT_EQ(plain->getGravity(), ListView::Gravity::TOP);
  ListView* vertical = ListView::create();
  reader->setPropsFromJsonDictionary(vertical, json(R"({"direction": 1, "gravity": 2, "itemMargin": 4.5})"));
  EXPECT_EQ(vertical->getDirection(), ScrollView::Direction::VERTICAL);
  EXPECT_EQ(vertical->getGravity(), ListView::Gravity::CENTER_HORIZONTAL);
  EXPECT_EQ(vertical->getItemsMargin(), 4.5f);

  ListView* binaryView = ListView::create();
  const ListView::Gravity created = binaryView->getGravity();
  binary(reader, binaryView, R"({"direction": "1", "itemMargin": "3"})");
  EXPECT_EQ(binaryView->getGravity(), created);
  EXPECT_EQ(binaryView->getDirection(), ScrollView::Direction::VERTICAL);
  EXPECT_EQ(binaryView->getItemsMargin(), 3);

  struct TableCase {
    const char* attributes;
    ScrollView::Direction direction;
    ListView::Gravity gravity;
  } cases[] = {
      {"", ScrollView::Direction::HORIZONTAL, ListView::Gravity::TOP},
      {R"(VerticalType="Align_Bottom")", ScrollView::Direction::HORIZONTAL, ListView::Gravity::BOTTOM},
      {R"(VerticalType="Align_VerticalCenter")", ScrollView::Direction::HORIZONTAL, ListView::Gravity::CENTER_VERTICAL},
      {R"(DirectionType="Vertical")", ScrollView::Direction::VERTICAL, ListView::Gravity::LEFT},
      {R"(DirectionType="Vertical" HorizontalType="Align_Right")", ScrollView::Direction::VERTICAL,
       ListView::Gravity::RIGHT},
      {R"(DirectionType="Vertical" HorizontalType="Align_HorizontalCenter")", ScrollView::Direction::VERTICAL,
       ListView::Gravity::CENTER_HORIZONTAL},
  };
  for (const TableCase& c : cases) {
    ListView* view = fromTable<ListView>(reader, std::string("<AbstractNodeData ItemMargin=\"7.9\" ") +
                                                     c.attributes + "/>");
    ASSERT_NE(view, nullptr) << c.attributes;
    EXPECT_EQ(view->getDirection(), c.direction) << c.attributes;
    EXPECT_EQ(view->getGravity(), c.gravity) << c.attributes;
    EXPECT_EQ(view->getItemsMargin(), 7) << c.attributes;
  }
  ListView* other = fromTable<ListView>(reader, R"(<AbstractNodeData DirectionType="Diagonal"/>)");
  ListView* fresh = ListView::create();
  EXPECT_EQ(other->getDirection(), fresh->getDirection());
  EXPECT_EQ(other->getGravity(), fresh->getGravity());
}

// Page views: the panel block, colour defaults of their own, a layout type
// that does nothing, the nine-slice size from the table.
TEST_F(LayoutReaderTest, PageViewCases) {
  PageViewReader* reader = PageViewReader::getInstance();
  PageView* view = PageView::create();
  const Layout::Type created = view->getLayoutType();
  reader->setPropsFromJsonDictionary(view, json(R"({"layoutType": 3})"));
  EXPECT_EQ(view->getBackGroundColor(), Color3B(150, 150, 100));
  EXPECT_EQ(view->getLayoutType(), created);
  PageView* nine = fromTable<PageView>(reader, R"(<AbstractNodeData Scale9Enable="True"><Size X="70" Y="80"/>
      </AbstractNodeData>)");
  ASSERT_NE(nine, nullptr);
  EXPECT_TRUE(sizeIs(nine->getContentSize(), 70, 80));
}

// Each reader answers to its name and refuses widgets of another kind.
TEST_F(LayoutReaderTest, RegisteredAndRefusing) {
  registerStudioReaders();
  struct Case {
    const char* name;
    kite::Ref* reader;
  } cases[] = {{"LayoutReader", LayoutReader::getInstance()},
               {"ScrollViewReader", ScrollViewReader::getInstance()},
               {"ListViewReader", ListViewReader::getInstance()},
               {"PageViewReader", PageViewReader::getInstance()}};
  for (const Case& c : cases) {
    EXPECT_EQ(kite::ObjectFactory::getInstance()->createObject(c.name), c.reader) << c.name;
    auto* protocol = dynamic_cast<WidgetReaderProtocol*>(c.reader);
    kite::ui::Widget* plain = kite::ui::Widget::create();
    protocol->setPropsFromJsonDictionary(plain, json("{}"));
    binary(protocol, plain, R"({"direction": "1"})");
    dynamic_cast<NodeReaderProtocol*>(c.reader)->setPropsWithFlatBuffers(plain, nullptr);
  }
}

}  // namespace
}  // namespace kitestudio
