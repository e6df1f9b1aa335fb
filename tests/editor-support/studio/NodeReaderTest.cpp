/*
 * Checks how the studio node readers turn XML elements into flatbuffer option tables and how those
 * tables are used afterwards. The Converted helper feeds an element to NodeReader,
 * SingleNodeReader, ProjectNodeReader or ComAudioReader, and the tests read the resulting table
 * back field by field. The tables then go one of two ways: setPropsWithFlatBuffers applies them to
 * a node, adding a ComExtensionData component and, when a layout table is present, a
 * LayoutComponent; createComAudioWithFlatBuffers builds an audio component from them. Every test
 * runs on the node fixture and drains the pool at teardown.
 */
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>

#include "editor-support/studio/ComAudio.h"
#include "editor-support/studio/ComAudioReader.h"
#include "editor-support/studio/ComExtensionData.h"
#include "editor-support/studio/ConvertedOptions.h"
#include "editor-support/studio/LayoutFixtures.h"
#include "editor-support/studio/NodeReader.h"
#include "editor-support/studio/ProjectNodeReader.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "nodes/NodeFixture.h"
#include "support/ClearPool.h"
#include "ui/LayoutComponent.h"

namespace kitestudio {
namespace {

namespace sc = schema;
using kite::ui::LayoutComponent;

using kitestudio::test::Converted;

class NodeReaderTest : public kite::test::NodeTest {
 protected:
  // Pooled objects made during a test are drained before the base fixture's own teardown runs.
  void TearDown() override {
    kite::test::clearPool();
    NodeTest::TearDown();
  }
  // The reader entry points take an untyped flatbuffers table, so the generated option pointers
  // are passed through this cast.
  static const flatbuffers::Table* asTable(const void* options) {
    return reinterpret_cast<const flatbuffers::Table*>(options);
  }
};

// The element's attributes and children reach the common settings; absent ones
// take the converter's start values.
TEST_F(NodeReaderTest, XmlToWidgetOptions) {
  // The element mixes valid, malformed and unknown input: RotationSkewY="x" reads as 0, the
  // Unknown child is ignored, and no Scale or AnchorPoint child is given, so those fields fall
  // back to start values.
  Converted<sc::WidgetOptions> full(
      NodeReader::getInstance(),
      R"(<AbstractNodeData Name="hero" ActionTag="-12" RotationSkewX="5.5" RotationSkewY="x" ZOrder="4" Tag="9"
           Alpha="256" VisibleForFrame="True" TouchEnable="True" FlipX="True" UserData="u" FrameEvent="ev"
           HorizontalEdge="Left" VerticalEdge="BothEdge" LeftMargin="1.5" BottomMargin="4" Rotation="90"
           PercentWidthEnabled="True" StretchHeightEnable="True" CallBackType="Click" CallBackName="tap">
         <Position X="10" Y="-2"/><Size X="30" Y="40"/><CColor A="300" R="1" B="3"/>
         <PrePosition X="0.25" Y="0.5"/><PreSize X="0.1" Y="0.2"/><Unknown X="1"/>
       </AbstractNodeData>)");
  const sc::WidgetOptions* o = full.table;
  EXPECT_EQ(field::text(o->name()), "hero");
  EXPECT_EQ(o->actionTag(), -12);
  EXPECT_FLOAT_EQ(o->rotationSkew()->x(), 5.5f);
  EXPECT_FLOAT_EQ(o->rotationSkew()->y(), 0);
  EXPECT_EQ(o->zOrder(), 4);
  EXPECT_EQ(o->tag(), 9);
  EXPECT_EQ(o->alpha(), 0);  // low 8 bits of 256
  EXPECT_TRUE(o->visible());
  EXPECT_TRUE(o->touchEnabled());
  EXPECT_TRUE(o->flipX());
  EXPECT_FALSE(o->ignoreSize());
  EXPECT_EQ(field::text(o->customProperty()), "u");
  EXPECT_EQ(field::text(o->frameEvent()), "ev");
  // CallBackType and CallBackName appear on the element, yet the converted table is expected to
  // hold neither field.
  EXPECT_EQ(o->callBackType(), nullptr);
  EXPECT_EQ(o->callBackName(), nullptr);
  EXPECT_EQ(field::position(o->position()), kite::Vec2(10, -2));
  EXPECT_EQ(field::size(o->size()).width, 30);
  EXPECT_EQ(field::scale(o->scale()), kite::Vec2(1, 1));        // no "Scale" child
  EXPECT_EQ(field::anchorPoint(o->anchorPoint()), kite::Vec2(0, 0));  // no "AnchorPoint" child
  // CColor A="300" keeps only its low byte, 300 - 256 = 44; the missing G attribute leaves green
  // at 255.
  EXPECT_EQ(o->color()->a(), 44);
  EXPECT_EQ(o->color()->r(), 1);
  EXPECT_EQ(o->color()->g(), 255);
  EXPECT_EQ(o->color()->b(), 3);
  // The layout table is filled from the edge and margin attributes and from the PrePosition and
  // PreSize children.
  const sc::LayoutComponentTable* l = o->layoutComponent();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(field::text(l->horizontalEdge()), "Left");
  EXPECT_EQ(field::text(l->verticalEdge()), "BothEdge");
  EXPECT_FALSE(l->positionPercentXEnabled());  // percentages stored, flag absent
  EXPECT_FLOAT_EQ(l->positionPercentX(), 0.25f);
  EXPECT_FLOAT_EQ(l->positionPercentY(), 0.5f);
  EXPECT_TRUE(l->percentWidthEnabled());
  // PreSize Y="0.2" becomes the height percentage, even though only StretchHeightEnable and
  // PercentWidthEnabled are set as flags.
  EXPECT_FLOAT_EQ(l->percentHeight(), 0.2f);
  EXPECT_TRUE(l->stretchHeightEnabled());
  EXPECT_FLOAT_EQ(l->leftMargin(), 1.5f);
  EXPECT_FLOAT_EQ(l->bottomMargin(), 4);

  // Minimal elements show the start values. Lower-case "true" for VisibleForFrame turns visible
  // off: an absent attribute gives true, and only the exact text "True" keeps it on. Alpha="300"
  // wraps to 44, while the colour alpha stays 255 because no CColor child is present.
  struct Case {
    const char* xml;
    bool visible;
    uint8_t alpha;
  } cases[] = {{"<N/>", true, 255}, {R"(<N VisibleForFrame="true"/>)", false, 255}, {R"(<N Alpha="300"/>)", true, 44}};
  for (const Case& c : cases) {
    Converted<sc::WidgetOptions> bare(NodeReader::getInstance(), c.xml);
    EXPECT_EQ(bare.table->visible(), c.visible) << c.xml;
    EXPECT_EQ(bare.table->alpha(), c.alpha) << c.xml;
    EXPECT_EQ(bare.table->color()->a(), 255) << c.xml;
    EXPECT_EQ(field::text(bare.table->name()), "") << c.xml;
  }

  // SingleNodeReader nests the common settings under nodeOptions instead of writing them at the
  // top level.
  Converted<sc::SingleNodeOptions> single(SingleNodeReader::getInstance(), R"(<N Name="one" Tag="3"/>)");
  ASSERT_NE(single.table->nodeOptions(), nullptr);
  EXPECT_EQ(field::text(single.table->nodeOptions()->name()), "one");
  EXPECT_EQ(single.table->nodeOptions()->tag(), 3);
}

// Project node file names end in ".ksb" after the last dot of the path; the
// speed defaults to 1 and a written 0 is left out.
TEST_F(NodeReaderTest, ProjectAndAudioXml) {
  // speedWritten records whether the speed field is physically present in the table, not only what
  // its accessor returns.
  struct Case {
    const char* xml;
    const char* fileName;
    float speed;
    bool speedWritten;
  } cases[] = {
      {R"(<N><FileData Path="scenes/hero.ui"/></N>)", "scenes/hero.ksb", 1, true},
      {R"(<N InnerActionSpeed="2.5"><FileData Path="scenes/hero"/></N>)", "scenes/hero.ksb", 2.5f, true},
      {R"(<N InnerActionSpeed="0"><FileData Path="a.ui"/><FileData Path="my.dir/hero"/></N>)", "my.ksb", 0, false},
      {"<N/>", "", 1, true},
  };
  for (const Case& c : cases) {
    Converted<sc::ProjectNodeOptions> project(ProjectNodeReader::getInstance(), c.xml);
    EXPECT_EQ(field::text(project.table->fileName()), c.fileName) << c.xml;
    EXPECT_FLOAT_EQ(project.table->innerActionSpeed(), c.speed) << c.xml;
    // CheckField tests the vtable entry, which tells a stored value apart from a default returned
    // by the accessor.
    EXPECT_EQ(reinterpret_cast<const flatbuffers::Table*>(project.table)->CheckField(sc::ProjectNodeOptions::VT_INNERACTIONSPEED), c.speedWritten) << c.xml;
    EXPECT_NE(project.table->nodeOptions(), nullptr);
  }

  // Volume="0.8" is expected to read as 0, a whole number. The PlistSubImage type is expected to
  // give resourceType 0, and enabled stays false.
  Converted<sc::ComAudioOptions> audio(
      ComAudioReader::getInstance(),
      R"(<N Name="sfx" Loop="True" Volume="0.8"><FileData Type="PlistSubImage" Path="a.wav" Plist="p.plist"/></N>)");
  EXPECT_EQ(field::text(audio.table->name()), "sfx");
  EXPECT_EQ(field::text(audio.table->nodeOptions()->name()), "sfx");
  EXPECT_TRUE(audio.table->loop());
  EXPECT_FALSE(audio.table->enabled());
  EXPECT_EQ(audio.table->volume(), 0);
  EXPECT_EQ(field::text(audio.table->fileNameData()->path()), "a.wav");
  EXPECT_EQ(field::text(audio.table->fileNameData()->plistFile()), "p.plist");
  EXPECT_EQ(audio.table->fileNameData()->resourceType(), 0);

  // Volumes of any size saturate to whole numbers.
  const struct {
    const char* text;
    int volume;
  } volumes[] = {{"1e99", 2147483647}, {"-inf", -2147483647 - 1}, {"nan", 0}, {"-7.9", -7}};
  // Each volume text is expected to saturate to a whole number: 1e99 gives INT32_MAX, -inf gives
  // INT32_MIN, nan gives 0, and -7.9 truncates toward zero to -7.
  for (const auto& v : volumes) {
    Converted<sc::ComAudioOptions> loud(ComAudioReader::getInstance(),
                                        std::string("<N Volume=\"") + v.text + "\"/>");
    EXPECT_EQ(loud.table->volume(), v.volume) << v.text;
  }

  // The component takes file, loop and name; another resource type gives no file.
  ComAudio* component = ComAudioReader::getInstance()->createComAudioWithFlatBuffers(asTable(audio.table));
  ASSERT_NE(component, nullptr);
  EXPECT_STREQ(component->getFile(), "a.wav");
  EXPECT_TRUE(component->isLoop());
  EXPECT_EQ(component->getName(), "sfx");
  // A hand-built table with resource type 1 (the last argument of CreateResourceData) gives a
  // component whose file is "".
  flatbuffers::FlatBufferBuilder b;
  auto sheet = sc::CreateResourceData(b, b.CreateString("x.wav"), 0, 1);
  b.Finish(sc::CreateComAudioOptions(b, 0, 0, false, false, 0, sheet));
  ComAudio* sheetSound = ComAudioReader::getInstance()->createComAudioWithFlatBuffers(
      asTable(flatbuffers::GetRoot<sc::ComAudioOptions>(b.GetBufferPointer())));
  EXPECT_STREQ(sheetSound->getFile(), "");
  // A null table yields no node from either reader.
  EXPECT_EQ(ProjectNodeReader::getInstance()->createNodeWithFlatBuffers(nullptr), nullptr);
  EXPECT_EQ(ComAudioReader::getInstance()->createNodeWithFlatBuffers(nullptr), nullptr);
}

// Applying options twice keeps one extension-data component, the second; the
// layout component follows the edge mapping.
TEST_F(NodeReaderTest, SettingsExtensionDataAndEdges) {
  // The finished buffer is copied into a string so its bytes outlive the builder.
  auto build = [](const test::NodeSettings& s) {
    flatbuffers::FlatBufferBuilder b;
    b.Finish(test::widgetOptions(b, s));
    return std::string(reinterpret_cast<const char*>(b.GetBufferPointer()), b.GetSize());
  };
  // The table points into the bytes string, so it is valid only while that string lives. A
  // temporary from build() lasts until the call returns.
  auto apply = [](kite::Node* node, const std::string& bytes) {
    NodeReader::getInstance()->setPropsWithFlatBuffers(
        node, asTable(flatbuffers::GetRoot<sc::WidgetOptions>(reinterpret_cast<const uint8_t*>(bytes.data()))));
  };
  test::NodeSettings first;
  first.actionTag = 5;
  first.customProperty = "one";
  test::NodeSettings second = first;
  second.actionTag = 6;
  second.customProperty = "two";
  kite::Node* node = kite::Node::create();
  apply(node, build(first));
  auto* firstData = dynamic_cast<ComExtensionData*>(node->getComponent(ComExtensionData::COMPONENT_NAME));
  ASSERT_NE(firstData, nullptr);
  EXPECT_EQ(firstData->getActionTag(), 5);  // before the node ever entered the stage
  // Applying the second table replaces the first extension-data component. The first pointer is
  // only compared for identity afterwards, never dereferenced.
  apply(node, build(second));
  auto* data = dynamic_cast<ComExtensionData*>(node->getComponent(ComExtensionData::COMPONENT_NAME));
  ASSERT_NE(data, nullptr);
  EXPECT_NE(data, firstData);
  EXPECT_EQ(data->getActionTag(), 6);
  EXPECT_EQ(data->getCustomProperty(), "two");
  EXPECT_EQ(node->getComponent(LayoutComponent::NAME), nullptr);  // no layout table, no component

  // Edge names must match exactly: "LeftEdge" maps to Left, "BothEdge" maps to Center, and the
  // plain "Left" or the lower-case "topEdge" maps to None.
  struct Edge {
    const char* horizontal;
    const char* vertical;
    LayoutComponent::HorizontalEdge h;
    LayoutComponent::VerticalEdge v;
  } edges[] = {
      {"LeftEdge", "TopEdge", LayoutComponent::HorizontalEdge::Left, LayoutComponent::VerticalEdge::Top},
      {"RightEdge", "BottomEdge", LayoutComponent::HorizontalEdge::Right, LayoutComponent::VerticalEdge::Bottom},
      {"BothEdge", "BothEdge", LayoutComponent::HorizontalEdge::Center, LayoutComponent::VerticalEdge::Center},
      {"Left", "topEdge", LayoutComponent::HorizontalEdge::None, LayoutComponent::VerticalEdge::None},
  };
  for (const Edge& e : edges) {
    test::NodeSettings s;
    s.layoutComponent = true;
    s.horizontalEdge = e.horizontal;
    s.verticalEdge = e.vertical;
    kite::Node* laidOut = kite::Node::create();
    apply(laidOut, build(s));
    auto* layout = dynamic_cast<LayoutComponent*>(laidOut->getComponent(LayoutComponent::NAME));
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getHorizontalEdge(), e.h) << e.horizontal;
    EXPECT_EQ(layout->getVerticalEdge(), e.v) << e.vertical;
    // The loop sets no margins, so the values 1 to 4 come from the fixture's NodeSettings.
    EXPECT_FLOAT_EQ(layout->getLeftMargin(), 1);
    EXPECT_FLOAT_EQ(layout->getRightMargin(), 2);
    EXPECT_FLOAT_EQ(layout->getTopMargin(), 3);
    EXPECT_FLOAT_EQ(layout->getBottomMargin(), 4);
  }
}

// The extension data outlives the owner's leaving the stage, so a node that
// enters again keeps its action tag; it goes with the component.
TEST_F(NodeReaderTest, ExtensionDataSurvivesStageExit) {
  kite::Node* parent = kite::Node::create();
  kite::Node* node = kite::Node::create();
  ComExtensionData* data = ComExtensionData::create();
  data->setActionTag(9);
  node->addComponent(data);
  parent->onEnter();
  parent->addChild(node);
  // Passing false for cleanup removes the node from the stage while keeping its components, so the
  // action tag survives.
  parent->removeChild(node, false);
  EXPECT_EQ(data->getActionTag(), 9);
  parent->addChild(node);
  EXPECT_EQ(data->getActionTag(), 9);
  parent->onExit();
  // The extra retain keeps data alive after removeComponent, so its tag can still be read; the
  // release at the end balances it.
  data->retain();
  node->removeComponent(ComExtensionData::COMPONENT_NAME);
  // Once the component is detached, its action tag reads 0.
  EXPECT_EQ(data->getActionTag(), 0);
  data->release();
}

}  // namespace
}  // namespace kitestudio
