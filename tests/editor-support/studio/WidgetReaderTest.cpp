#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cfloat>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editor-support/studio/BinaryDoc.h"
#include "editor-support/studio/ComExtensionData.h"
#include "editor-support/studio/ConvertedOptions.h"
#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/LayoutFixtures.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "editor-support/studio/StudioLoader.h"
#include "editor-support/studio/StudioReaders.h"
#include "editor-support/studio/WidgetReader.h"
#include "foundation/Data.h"
#include "foundation/ObjectFactory.h"
#include "nodes/NodeFixture.h"
#include "support/ClearPool.h"
#include "support/LogCapture.h"
#include "support/TestGLView.h"
#include "ui/LayoutComponent.h"
#include "ui/LayoutParameter.h"
#include "ui/Widget.h"

namespace kitestudio {
namespace {

namespace sc = schema;
using kite::ui::LayoutComponent;
using kite::ui::LinearLayoutParameter;
using kite::ui::RelativeLayoutParameter;
using kite::ui::Widget;
using kitestudio::test::BinaryDoc;
using kitestudio::test::Converted;

// A derived reader's binary walk: the full set of common keys, then its own.
class WidgetReaderTestDerived : public WidgetReader {
 public:
  void setPropsFromBinary(Widget* widget, KiteLoader* loader, stExpKiteNode* node) override {
    beginSetBasicProperties(widget);
    for (int i = 0; i < node->GetChildNum(); ++i) {
      stExpKiteNode* child = node->GetChildArray(loader) + i;
      if (!setBasicPropertyFromBinary(widget, loader, child, true)) ownKeys.push_back(child->GetName(loader));
    }
    endSetBasicProperties(widget);
  }
  std::vector<std::string> ownKeys;
};

class WidgetReaderTest : public kite::test::NodeTest {
 protected:
  void SetUp() override { director()->setOpenGLView(kite::test::TestGLView::create(960, 640)); }
  void TearDown() override {
    GUIReader::destroyInstance();
    kite::test::clearPool();
    NodeTest::TearDown();
  }
  static rapidjson::Document json(const char* text) {
    rapidjson::Document document;
    document.Parse(text);
    EXPECT_FALSE(document.HasParseError()) << text;
    return document;
  }
  static Widget* widget() { return Widget::create(); }
  // A widget that takes the sizes it is given (a new one adapts to its content).
  static Widget* sizedWidget() {
    Widget* w = Widget::create();
    w->ignoreContentAdaptWithSize(false);
    return w;
  }
  WidgetReader* reader = WidgetReader::getInstance();
};

bool widgetReaderSizeIs(const kite::Size& size, float width, float height) {
  return size.width == width && size.height == height;
}

// The common keys as both dictionaries of the pass tests give them.
void widgetReaderExpectCommonKeys(Widget* w) {
  EXPECT_EQ(w->getSizeType(), Widget::SizeType::PERCENT);
  EXPECT_EQ(w->getPositionType(), Widget::PositionType::PERCENT);
  EXPECT_EQ(w->getSizePercent(), kite::Vec2(0.5f, 0.25f));
  EXPECT_EQ(w->getPositionPercent(), kite::Vec2(0.1f, 0.2f));
  EXPECT_TRUE(widgetReaderSizeIs(w->getContentSize(), 30, 40));
  EXPECT_EQ(w->getTag(), 7);
  EXPECT_EQ(w->getActionTag(), 99);
  EXPECT_TRUE(w->isTouchEnabled());
  EXPECT_EQ(w->getName(), "hero");
  EXPECT_EQ(w->getPosition(), kite::Vec2(10, -5));
  EXPECT_FLOAT_EQ(w->getScaleX(), 2);
  EXPECT_FLOAT_EQ(w->getScaleY(), 3);
  EXPECT_FLOAT_EQ(w->getRotation(), 45);
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(w->getLocalZOrder(), 4);
}

// The JSON pass sets every common key; the colour pass then colour, opacity,
// anchor and flips.
TEST_F(WidgetReaderTest, JsonPassesSetCommonKeys) {
  rapidjson::Document options = json(R"({
    "ignoreSize": false, "sizeType": 1, "positionType": 1, "sizePercentX": 0.5, "sizePercentY": 0.25,
    "positionPercentX": 0.1, "positionPercentY": 0.2, "width": 30, "height": 40, "tag": 7, "actiontag": 99,
    "touchAble": true, "name": "hero", "x": 10, "y": -5, "scaleX": 2, "scaleY": 3, "rotation": 45,
    "visible": false, "ZOrder": 4, "opacity": 300, "colorR": 10, "colorG": 20, "colorB": 30,
    "anchorPointX": 0.25, "anchorPointY": 0.75, "flipX": true, "flipY": false})");
  Widget* w = widget();
  reader->setPropsFromJsonDictionary(w, options);
  widgetReaderExpectCommonKeys(w);
  // The JSON pass leaves colour, opacity, anchor and flips to the colour pass.
  EXPECT_EQ(w->getOpacity(), 255);
  EXPECT_FALSE(w->isFlippedX());

  reader->setColorPropsFromJsonDictionary(w, options);
  EXPECT_EQ(w->getOpacity(), 44);  // low 8 bits of 300
  EXPECT_EQ(w->getColor(), kite::Color3B(10, 20, 30));
  EXPECT_EQ(w->getAnchorPoint(), kite::Vec2(0.25f, 0.75f));
  EXPECT_TRUE(w->isFlippedX());
  EXPECT_FALSE(w->isFlippedY());
}

// Missing keys and values of the wrong kind read as the defaults; the colour
// pass always sets a colour, white where a channel is missing.
TEST_F(WidgetReaderTest, JsonDefaultsAndWrongKinds) {
  struct Case {
    const char* json;
    std::function<void(Widget*)> check;
  } cases[] = {
      {"{}",
       [](Widget* w) {
         EXPECT_EQ(w->getName(), "default");
         EXPECT_FLOAT_EQ(w->getScaleX(), 1);
         EXPECT_TRUE(w->isVisible());
         EXPECT_TRUE(widgetReaderSizeIs(w->getContentSize(), 0, 0));
         EXPECT_EQ(w->getColor(), kite::Color3B(255, 255, 255));
         EXPECT_EQ(w->getLayoutParameter(), nullptr);
       }},
      {R"({"name": 5, "width": "big", "tag": "7", "visible": 1, "touchAble": "true", "scaleX": null})",
       [](Widget* w) {
         EXPECT_EQ(w->getName(), "default");
         EXPECT_EQ(w->getContentSize().width, 0);
         EXPECT_EQ(w->getTag(), 0);
         EXPECT_FALSE(w->isVisible());  // present, not true
         EXPECT_FALSE(w->isTouchEnabled());
         EXPECT_FLOAT_EQ(w->getScaleX(), 1);
       }},
      {R"({"colorR": 10})", [](Widget* w) { EXPECT_EQ(w->getColor(), kite::Color3B(10, 255, 255)); }},
      {R"({"colorG": "x", "opacity": -1})",
       [](Widget* w) {
         EXPECT_EQ(w->getColor(), kite::Color3B(255, 0, 255));
         EXPECT_EQ(w->getOpacity(), 255);
       }},
      {R"({"adaptScreen": true, "width": 5, "height": 5})",
       [](Widget* w) { EXPECT_TRUE(widgetReaderSizeIs(w->getContentSize(), 960, 640)); }},
      {R"({"adaptScreen": false, "width": 5, "height": 6})",
       [](Widget* w) { EXPECT_TRUE(widgetReaderSizeIs(w->getContentSize(), 5, 6)); }},
      {R"({"tag": 3e10, "ZOrder": 1.9})",
       [](Widget* w) {
         EXPECT_EQ(w->getTag(), 0);  // outside 32 bits: the default
         EXPECT_EQ(w->getLocalZOrder(), 1);
       }},
      {"[1, 2]", [](Widget* w) { EXPECT_EQ(w->getName(), "default"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    rapidjson::Document options = json(c.json);
    Widget* w = widget();
    w->setColor(kite::Color3B(1, 2, 3));
    reader->setPropsFromJsonDictionary(w, options);
    reader->setColorPropsFromJsonDictionary(w, options);
    c.check(w);
  }
}

// A present anchor key gives its value, a missing one keeps the widget's own
// component; with neither the anchor stays.
TEST_F(WidgetReaderTest, JsonAnchorPerPresentKey) {
  struct Case {
    const char* json;
    kite::Vec2 anchor;
  } cases[] = {{R"({"anchorPointY": 1})", {0.5f, 1}},
               {R"({"anchorPointX": 0})", {0, 0.5f}},
               {R"({"anchorPointX": null, "anchorPointY": 0.25})", {0, 0.25f}},
               {"{}", {0.5f, 0.5f}}};
  for (const Case& c : cases) {
    Widget* w = widget();
    w->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
    reader->setAnchorPointForWidget(w, json(c.json));
    EXPECT_EQ(w->getAnchorPoint(), c.anchor) << c.json;
  }
}

// "layoutParameter" of type 1 or 2 gives that parameter with its margins;
// another type gives none.
TEST_F(WidgetReaderTest, JsonLayoutParameter) {
  Widget* w = widget();
  reader->setPropsFromJsonDictionary(w, json(R"({"layoutParameter": {"type": 1, "gravity": 3,
      "marginLeft": 1, "marginTop": 2, "marginRight": 3, "marginDown": 4}})"));
  auto* linear = dynamic_cast<LinearLayoutParameter*>(w->getLayoutParameter());
  ASSERT_NE(linear, nullptr);
  EXPECT_EQ(linear->getGravity(), LinearLayoutParameter::LinearGravity::RIGHT);
  EXPECT_EQ(linear->getMargin().left, 1);
  EXPECT_EQ(linear->getMargin().top, 2);
  EXPECT_EQ(linear->getMargin().right, 3);
  EXPECT_EQ(linear->getMargin().bottom, 4);

  w = widget();
  reader->setPropsFromJsonDictionary(w, json(R"({"layoutParameter": {"type": 2, "relativeName": "me", "align": 5}})"));
  auto* relative = dynamic_cast<RelativeLayoutParameter*>(w->getLayoutParameter());
  ASSERT_NE(relative, nullptr);
  EXPECT_EQ(relative->getRelativeName(), "me");
  EXPECT_EQ(relative->getRelativeToWidgetName(), "");
  EXPECT_EQ(relative->getAlign(), RelativeLayoutParameter::RelativeAlign::CENTER_IN_PARENT);

  for (const char* none : {R"({"layoutParameter": {"type": 0, "marginLeft": 5}})",
                           R"({"layoutParameter": {"type": 3}})", R"({"layoutParameter": 1})"}) {
    w = widget();
    reader->setPropsFromJsonDictionary(w, json(none));
    EXPECT_EQ(w->getLayoutParameter(), nullptr) << none;
  }
}

// The JSON resource path: a file behind the GUI reader's file path, a frame
// as written, another type or a missing name "".
TEST_F(WidgetReaderTest, JsonResourcePath) {
  GUIReader::getInstance()->setFilePath("ui/");
  rapidjson::Document image = json(R"({"path": "a.png", "empty": "", "number": 5})");
  struct Case {
    const char* key;
    int type;
    const char* path;
  } cases[] = {{"path", 0, "ui/a.png"}, {"path", 1, "a.png"}, {"path", 2, ""},  {"path", -1, ""},
               {"missing", 0, ""},      {"empty", 0, ""},     {"number", 0, ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(reader->getResourcePath(image, c.key, c.type), c.path) << c.key << " " << c.type;
  }
}

// A binary widget node with every key of the widget reader's own pass and a few
// of the derived walks.
const char* const kWidgetReaderBinary = R"({"ignoreSize": "0", "sizeType": "1", "positionType": "1", "sizePercentX": "0.5",
      "sizePercentY": "0.25", "positionPercentX": "0.1", "positionPercentY": "0.2", "width": "30",
      "height": "40", "tag": "7", "actiontag": "99", "touchAble": "1", "name": "hero", "x": "10",
      "y": "-5", "scaleX": "2", "scaleY": "3", "rotation": "45", "visible": "true", "ZOrder": "4",
      "opacity": "10", "colorR": "1", "flipX": "1", "anchorPointX": "1", "unknown": "1",
      "layoutParameter": {"type": "2", "relativeName": "me", "relativeToName": "you", "align": "5",
                          "gravity": "3", "marginLeft": "1", "marginDown": "4"}})";

// The binary pass: the keys of this reader's own table, with "1" the only true.
TEST_F(WidgetReaderTest, BinaryPassOwnKeys) {
  BinaryDoc doc(kWidgetReaderBinary);
  Widget* w = widget();
  w->setOpacity(200);
  w->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
  reader->setPropsFromBinary(w, &doc.loader, doc.root());
  widgetReaderExpectCommonKeys(w);  // "visible" is "true", which is not "1"
  // Opacity, colour, flips and anchor belong to the derived readers' walks.
  EXPECT_EQ(w->getOpacity(), 200);
  EXPECT_EQ(w->getColor(), kite::Color3B(255, 255, 255));
  EXPECT_FALSE(w->isFlippedX());
  EXPECT_EQ(w->getAnchorPoint(), kite::Vec2(0.5f, 0.5f));
  auto* relative = dynamic_cast<RelativeLayoutParameter*>(w->getLayoutParameter());
  ASSERT_NE(relative, nullptr);
  EXPECT_EQ(relative->getRelativeName(), "me");
  EXPECT_EQ(relative->getRelativeToWidgetName(), "you");
  EXPECT_EQ(relative->getAlign(), RelativeLayoutParameter::RelativeAlign::CENTER_IN_PARENT);
  EXPECT_EQ(relative->getMargin().left, 1);
  EXPECT_EQ(relative->getMargin().bottom, 4);
}

// Binary layout parameters: type 1 linear, 2 relative, otherwise none.
TEST_F(WidgetReaderTest, BinaryLayoutParameterType) {
  struct Case {
    const char* json;
    kite::ui::LayoutParameter::Type type;
  } cases[] = {{R"({"layoutParameter": {"type": "1", "gravity": "3"}})", kite::ui::LayoutParameter::Type::LINEAR},
               {R"({"layoutParameter": {"type": "2"}})", kite::ui::LayoutParameter::Type::RELATIVE},
               {R"({"layoutParameter": {"gravity": "3"}})", kite::ui::LayoutParameter::Type::NONE},
               {R"({"layoutParameter": "1"})", kite::ui::LayoutParameter::Type::NONE}};
  for (const Case& c : cases) {
    BinaryDoc doc(c.json);
    Widget* w = widget();
    reader->setPropsFromBinary(w, &doc.loader, doc.root());
    kite::ui::LayoutParameter* parameter = w->getLayoutParameter();
    EXPECT_EQ(parameter ? parameter->getLayoutType() : kite::ui::LayoutParameter::Type::NONE, c.type) << c.json;
  }
}

// A node without children still begins and ends: white, opacity, position and
// anchor kept, the record's sizes applied unless the widget ignores its size.
TEST_F(WidgetReaderTest, BinaryEmptyNodeStillBeginsAndEnds) {
  BinaryDoc doc("{}");
  Widget* w = sizedWidget();
  w->setColor(kite::Color3B(1, 2, 3));
  w->setOpacity(100);
  w->setPosition(kite::Vec2(4, 5));
  w->setAnchorPoint(kite::Vec2(0.25f, 1));
  w->setContentSize(kite::Size(8, 9));
  reader->setPropsFromBinary(w, &doc.loader, doc.root());
  EXPECT_EQ(w->getColor(), kite::Color3B(255, 255, 255));
  EXPECT_EQ(w->getOpacity(), 100);
  EXPECT_EQ(w->getPosition(), kite::Vec2(4, 5));
  EXPECT_EQ(w->getAnchorPoint(), kite::Vec2(0.25f, 1));
  EXPECT_TRUE(widgetReaderSizeIs(w->getContentSize(), 0, 0));

  Widget* ignoring = widget();
  ignoring->setContentSize(kite::Size(8, 9));
  ignoring->ignoreContentAdaptWithSize(true);
  reader->setPropsFromBinary(ignoring, &doc.loader, doc.root());
  EXPECT_TRUE(widgetReaderSizeIs(ignoring->getContentSize(), 8, 9));
}

// Each binary pass starts from the constructor's sizes: a second widget without
// size keys does not take the first one's size or percents.
TEST_F(WidgetReaderTest, BinaryRecordDoesNotCarryOver) {
  BinaryDoc first(R"({"width": "30", "height": "40", "sizePercentX": "0.5", "positionPercentY": "0.5"})");
  BinaryDoc second(R"({"name": "second"})");
  Widget* a = sizedWidget();
  reader->setPropsFromBinary(a, &first.loader, first.root());
  EXPECT_TRUE(widgetReaderSizeIs(a->getContentSize(), 30, 40));
  Widget* b = sizedWidget();
  reader->setPropsFromBinary(b, &second.loader, second.root());
  EXPECT_TRUE(widgetReaderSizeIs(b->getContentSize(), 0, 0));
  EXPECT_EQ(b->getSizePercent(), kite::Vec2(0, 0));
  EXPECT_EQ(b->getPositionPercent(), kite::Vec2(0, 0));
  // The same keys read again give the same widget.
  Widget* c = sizedWidget();
  reader->setPropsFromBinary(c, &first.loader, first.root());
  EXPECT_TRUE(widgetReaderSizeIs(c->getContentSize(), 30, 40));
}

// A derived walk tests the full set: opacity, colour (low 8 bits), flips and
// anchor reach the widget; other keys are left to the derived reader.
TEST_F(WidgetReaderTest, BinaryFullKeySetForDerivedWalks) {
  BinaryDoc doc(R"({"opacity": "300", "colorR": "10", "colorG": "276", "colorB": "30", "flipX": "1",
      "flipY": "true", "anchorPointX": "0.25", "anchorPointY": "1", "width": "3", "text": "hi",
      "fontSize": "12"})");
  WidgetReaderTestDerived derived;
  Widget* w = sizedWidget();
  derived.setPropsFromBinary(w, &doc.loader, doc.root());
  EXPECT_EQ(w->getOpacity(), 44);
  EXPECT_EQ(w->getColor(), kite::Color3B(10, 20, 30));
  EXPECT_TRUE(w->isFlippedX());
  EXPECT_FALSE(w->isFlippedY());
  EXPECT_EQ(w->getAnchorPoint(), kite::Vec2(0.25f, 1));
  EXPECT_EQ(w->getContentSize().width, 3);
  EXPECT_EQ(derived.ownKeys, (std::vector<std::string>{"text", "fontSize"}));
}

// The binary resource path: the image node's first child behind the GUI
// reader's file path for files, as written for frames; short or absent "".
TEST_F(WidgetReaderTest, BinaryResourcePath) {
  GUIReader::getInstance()->setFilePath("ui/");
  BinaryDoc doc(R"({"image": {"path": "a.png", "plistFile": "", "resourceType": "0"},
                    "short": {"path": "ab"}, "empty": {}, "scalar": "a.png"})");
  struct Case {
    const char* member;
    int type;
    const char* path;
  } cases[] = {{"image", 0, "ui/a.png"}, {"image", 1, "a.png"}, {"image", 3, ""},
               {"short", 1, ""},         {"empty", 0, ""},      {"scalar", 0, ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(reader->getResourcePath(&doc.loader, doc.member(c.member), c.type), c.path) << c.member;
  }
}

// The editor XML element reaches WidgetOptions with the callback kind and
// name; "Visible" and an anchor given as X/Y are not read.
TEST_F(WidgetReaderTest, XmlToWidgetOptions) {
  Converted<sc::WidgetOptions> converted(reader, R"(
      <AbstractNodeData Name="btn" ActionTag="99999999999" Visible="False" Tag="3" Alpha="-1"
          CallBackType="Click" CallBackName="onTap" TouchEnable="True" HorizontalEdge="LeftEdge">
        <AnchorPoint X="0.5" Y="0.5"/><Scale ScaleX="2" ScaleY="1e300"/><Size X="20" Y="10"/>
      </AbstractNodeData>)");
  const sc::WidgetOptions* o = converted.table;
  EXPECT_EQ(field::text(o->name()), "btn");
  EXPECT_EQ(o->actionTag(), INT32_MAX);  // saturated
  EXPECT_TRUE(o->visible());
  EXPECT_EQ(o->alpha(), 255);  // low 8 bits of -1
  EXPECT_EQ(field::text(o->callBackType()), "Click");
  EXPECT_EQ(field::text(o->callBackName()), "onTap");
  EXPECT_TRUE(o->touchEnabled());
  EXPECT_EQ(field::anchorPoint(o->anchorPoint()), kite::Vec2(0, 0));
  EXPECT_FLOAT_EQ(o->scale()->y(), FLT_MAX);
  EXPECT_EQ(field::text(o->layoutComponent()->horizontalEdge()), "LeftEdge");

  // Without callbacks in the element both strings are written, empty.
  Converted<sc::WidgetOptions> plain(reader, "<AbstractNodeData/>");
  ASSERT_NE(plain.table->callBackType(), nullptr);
  EXPECT_EQ(field::text(plain.table->callBackName()), "");
  EXPECT_NE(plain.table->layoutComponent(), nullptr);

  kite::test::LogCapture log;
  flatbuffers::FlatBufferBuilder builder;
  EXPECT_TRUE(reader->createOptionsWithFlatBuffers(nullptr, &builder).IsNull());
  EXPECT_EQ(log.lines().size(), 1u);
}

const flatbuffers::Table* widgetReaderTable(const void* options) { return reinterpret_cast<const flatbuffers::Table*>(options); }

struct WidgetReaderOptions {
  explicit WidgetReaderOptions(const kitestudio::test::NodeSettings& settings) {
    builder.Finish(kitestudio::test::widgetOptions(builder, settings));
    table = widgetReaderTable(flatbuffers::GetRoot<sc::WidgetOptions>(builder.GetBufferPointer()));
  }
  flatbuffers::FlatBufferBuilder builder;
  const flatbuffers::Table* table = nullptr;
};

// A WidgetOptions table applied to a widget: every field in its place, the
// size as written whatever the ignore flag, layout-component mode on.
TEST_F(WidgetReaderTest, TableToWidget) {
  kitestudio::test::NodeSettings s;
  s.name = "panel";
  s.actionTag = 12;
  s.zOrder = 3;
  s.tag = 8;
  s.visible = false;
  s.alpha = 128;
  s.position = sc::Position(10, 20);
  s.scale = sc::Scale(2, 0.5f);
  s.skew = sc::RotationSkew(15, 30);
  s.anchor = sc::AnchorPoint(0.5f, 1);
  s.color = sc::Color(255, 1, 2, 3);
  s.size = sc::FlatSize(50, 60);
  s.customProperty = "custom";
  s.callBackType = "Click";
  s.callBackName = "onAnything";
  WidgetReaderOptions built(s);
  auto* w = dynamic_cast<Widget*>(reader->createNodeWithFlatBuffers(built.table));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->getName(), "panel");
  EXPECT_EQ(w->getActionTag(), 12);
  EXPECT_EQ(w->getLocalZOrder(), 3);
  EXPECT_EQ(w->getTag(), 8);
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(w->getOpacity(), 128);
  EXPECT_EQ(w->getPosition(), kite::Vec2(10, 20));
  EXPECT_FLOAT_EQ(w->getScaleX(), 2);
  EXPECT_FLOAT_EQ(w->getScaleY(), 0.5f);
  EXPECT_FLOAT_EQ(w->getRotationSkewX(), 15);
  EXPECT_FLOAT_EQ(w->getRotationSkewY(), 30);
  EXPECT_EQ(w->getAnchorPoint(), kite::Vec2(0.5f, 1));
  EXPECT_EQ(w->getColor(), kite::Color3B(1, 2, 3));
  EXPECT_TRUE(widgetReaderSizeIs(w->getContentSize(), 50, 60));
  EXPECT_EQ(w->getCallbackType(), "Click");
  EXPECT_EQ(w->getCallbackName(), "onAnything");
  EXPECT_TRUE(w->isCascadeColorEnabled());
  EXPECT_TRUE(w->isLayoutComponentEnabled());
  EXPECT_FALSE(w->isUnifySizeEnabled());
  EXPECT_FALSE(w->isIgnoreContentAdaptWithSize());
  auto* data = dynamic_cast<ComExtensionData*>(w->getComponent(ComExtensionData::COMPONENT_NAME));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->getCustomProperty(), "custom");
  EXPECT_EQ(data->getActionTag(), 12);
  EXPECT_EQ(w->getComponent(LayoutComponent::NAME), nullptr);  // no layout table

  // Applied again, the widget keeps exactly one extension data, the new one.
  flatbuffers::FlatBufferBuilder again;
  auto custom = again.CreateString("second");
  sc::FlatSize size(50, 60);
  sc::WidgetOptionsBuilder options(again);
  options.add_customProperty(custom);
  options.add_size(&size);
  options.add_ignoreSize(true);
  again.Finish(options.Finish());
  reader->setPropsWithFlatBuffers(w, widgetReaderTable(flatbuffers::GetRoot<sc::WidgetOptions>(again.GetBufferPointer())));
  EXPECT_TRUE(widgetReaderSizeIs(w->getContentSize(), 50, 60));  // ignoreSize true changes nothing
  auto* second = dynamic_cast<ComExtensionData*>(w->getComponent(ComExtensionData::COMPONENT_NAME));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->getCustomProperty(), "second");
  w->removeComponent(ComExtensionData::COMPONENT_NAME);
  EXPECT_EQ(w->getComponent(ComExtensionData::COMPONENT_NAME), nullptr);
}

// Absent structs and strings read as the converter's start values.
TEST_F(WidgetReaderTest, TableWithoutStructs) {
  kitestudio::test::NodeSettings s;
  s.structs = false;
  WidgetReaderOptions built(s);
  Widget* w = widget();
  w->setScale(3);
  w->setColor(kite::Color3B(1, 2, 3));
  reader->setPropsWithFlatBuffers(w, built.table);
  EXPECT_FLOAT_EQ(w->getScaleX(), 1);
  EXPECT_EQ(w->getColor(), kite::Color3B(255, 255, 255));
  EXPECT_EQ(w->getAnchorPoint(), kite::Vec2(0, 0));
  EXPECT_TRUE(widgetReaderSizeIs(w->getContentSize(), 0, 0));
  EXPECT_EQ(w->getCallbackType(), "");
}

// The layout component's exclusive settings: an edge switches off its axis's
// percent position, stretch its axis's percent size.
TEST_F(WidgetReaderTest, TableLayoutComponentOrder) {
  struct Case {
    const char* horizontal;
    const char* vertical;
    bool percentX;
    LayoutComponent::HorizontalEdge hEdge;
    LayoutComponent::VerticalEdge vEdge;
  } cases[] = {
      {"LeftEdge", "TopEdge", false, LayoutComponent::HorizontalEdge::Left, LayoutComponent::VerticalEdge::Top},
      {"RightEdge", "BottomEdge", false, LayoutComponent::HorizontalEdge::Right, LayoutComponent::VerticalEdge::Bottom},
      {"BothEdge", "BothEdge", false, LayoutComponent::HorizontalEdge::Center, LayoutComponent::VerticalEdge::Center},
      {"Left", "", true, LayoutComponent::HorizontalEdge::None, LayoutComponent::VerticalEdge::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.horizontal);
    kitestudio::test::NodeSettings s;
    s.layoutComponent = true;  // percent X on, percent width on, stretch height on
    s.horizontalEdge = c.horizontal;
    s.verticalEdge = c.vertical;
    WidgetReaderOptions built(s);
    Widget* w = widget();
    reader->setPropsWithFlatBuffers(w, built.table);
    auto* layout = dynamic_cast<LayoutComponent*>(w->getComponent(LayoutComponent::NAME));
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->isPositionPercentXEnabled(), c.percentX);
    EXPECT_EQ(layout->getHorizontalEdge(), c.hEdge);
    EXPECT_EQ(layout->getVerticalEdge(), c.vEdge);
    EXPECT_TRUE(layout->isPercentWidthEnabled());
    EXPECT_TRUE(layout->isStretchHeightEnabled());
    EXPECT_FALSE(layout->isPercentHeightEnabled());
  }
}

// Options meant for a widget, given a plain node or nothing, are refused with a
// line and change nothing.
TEST_F(WidgetReaderTest, TableRefusesNonWidgets) {
  kitestudio::test::NodeSettings s;
  s.name = "w";
  WidgetReaderOptions built(s);
  kite::test::LogCapture log;
  kite::Node* node = kite::Node::create();
  reader->setPropsWithFlatBuffers(node, built.table);
  EXPECT_EQ(node->getName(), "");
  reader->setPropsWithFlatBuffers(widget(), nullptr);
  reader->setPropsFromBinary(nullptr, nullptr, nullptr);
  reader->setPropsFromJsonDictionary(nullptr, rapidjson::Value());
  EXPECT_EQ(log.lines().size(), 4u);
}

// A layout's "Widget" nodes load through this reader as bare widgets.
TEST_F(WidgetReaderTest, LayoutWidgetNodes) {
  flatbuffers::FlatBufferBuilder b;
  kitestudio::test::NodeSettings child;
  child.name = "child";
  child.size = sc::FlatSize(5, 6);
  child.layoutComponent = true;
  child.horizontalEdge = "RightEdge";
  auto childNode = kitestudio::test::nodeTree(b, "Widget", kitestudio::test::widgetOptions(b, child));
  kitestudio::test::NodeSettings root;
  root.name = "root";
  root.actionTag = 3;
  auto rootNode = kitestudio::test::nodeTree(b, "Widget", kitestudio::test::widgetOptions(b, root), {childNode});
  const std::string bytes = kitestudio::test::finishLayout(b, rootNode);
  kite::Data data;
  data.copy(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int64_t>(bytes.size()));
  auto* loaded = dynamic_cast<Widget*>(kite::StudioLoader::createNode(data, [](kite::Ref*) {}));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->getName(), "root");
  EXPECT_EQ(loaded->getActionTag(), 3);
  auto* inner = dynamic_cast<Widget*>(loaded->getChildByName("child"));
  ASSERT_NE(inner, nullptr);
  EXPECT_TRUE(widgetReaderSizeIs(inner->getContentSize(), 5, 6));
  auto* layout = dynamic_cast<LayoutComponent*>(inner->getComponent(LayoutComponent::NAME));
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->getHorizontalEdge(), LayoutComponent::HorizontalEdge::Right);
}

// Writes the widget seed of the binary JSON fuzz target (run by hand from the
// source root).
TEST(WidgetReaderSeeds, DISABLED_WriteFuzzSeeds) {
  ASSERT_TRUE(kite::test::writeFile("tests/fuzz/corpus/studio_loader/bjson_widget.ksb",
                                    kite::test::binaryJson(kWidgetReaderBinary).file()));
}

// "WidgetReader" is registered and found as a node reader.
TEST_F(WidgetReaderTest, RegisteredByName) {
  registerStudioReaders();
  kite::Ref* object = kite::ObjectFactory::getInstance()->createObject("WidgetReader");
  EXPECT_EQ(object, reader);
  EXPECT_NE(dynamic_cast<NodeReaderProtocol*>(object), nullptr);
  EXPECT_NE(dynamic_cast<WidgetReaderProtocol*>(object), nullptr);
}

}  // namespace
}  // namespace kitestudio
