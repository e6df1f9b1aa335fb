/*
 * Tests the conversion of editor XML layout documents into verified flatbuffer layouts through the
 * FlatBuffersSerialize singleton, then loads those layouts into live nodes and actions through
 * StudioLoader and ActionTimelineCache. ConvertedEditorLayout runs one conversion and releases its
 * builder when it ends, and convertedNodeOptions reaches each node's WidgetOptions whatever its
 * kind. The simulator flag, the builder count and the remembered version all live on the shared
 * converter, so one conversion can affect the next. Each fixture's TearDown checks that no builder
 * is left, so every test must end its layouts before it returns. The simulator tests also share a
 * probe reader and a handler node whose static record lists are cleared in SetUp.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "editor-support/studio/ComAudio.h"
#include "editor-support/studio/ComExtensionData.h"
#include "editor-support/studio/FlatBuffersSerialize.h"
#include "editor-support/studio/NodeReader.h"
#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/StudioLayoutBuffer.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "editor-support/studio/StudioLoader.h"
#include "editor-support/studio/StudioSheetTest.h"
#include "editor-support/studio/WidgetCallBackHandlerProtocol.h"
#include "editor-support/studio/timeline/ActionTimelineCache.h"
#include "foundation/FileNesting.h"
#include "foundation/FileUtils.h"
#include "foundation/ObjectFactory.h"
#include "nodes/ActionManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "ui/Widget.h"

namespace kitestudio {
namespace {

namespace sc = schema;
using kite::Node;
using kite::StudioLoader;

// Resolves a name inside the "studio/" folder of the test fixtures, for example "editor_scene.xml"
// or "" for the folder itself.
std::string editorFixture(const std::string& name) { return kite::test::fixturePath("studio/" + name); }

// An editor document around one content body.
std::string editorDocument(const std::string& content, const std::string& version = "") {
  // With no version the document has no "PropertyGroup" element at all; "3.1" gives <PropertyGroup
  // Version="3.1"/> before the content.
  const std::string group = version.empty() ? "" : "<PropertyGroup Version=\"" + version + "\"/>";
  // The outer "Content" carries a ctype attribute and the inner one has none, so the walk must
  // pass over the outer to find the body; editorDocument("<ObjectData/>") puts the ObjectData
  // inside the inner "Content".
  return "<GameFile>" + group + "<Content ctype=\"GameProjectContent\"><Content>" + content +
         "</Content></Content></GameFile>";
}

// ConvertedEditorLayout for the length of the test object; the buffer passes the verifier.
struct ConvertedEditorLayout {
  // The simulator flag is set on the shared converter before converting and stays set afterwards,
  // so a later conversion or getResourceType call sees it unless it sets its own.
  explicit ConvertedEditorLayout(const std::string& text, const std::string& source = "test", bool simulator = true) {
    auto* converter = FlatBuffersSerialize::getInstance();
    converter->setSimulator(simulator);
    // A null builder means the conversion failed; root then stays null and the tests check root
    // rather than builder.
    builder = converter->createFlatBuffersWithXMLContentForSimulator(text.data(), text.size(), source);
    if (builder) root = verifiedLayout(builder->GetBufferPointer(), builder->GetSize(), source);
  }
  // deleteFlatBufferBuilder takes no builder; the nested test relies on it releasing the innermost
  // one, so layouts must end in the reverse order of their creation.
  ~ConvertedEditorLayout() {
    if (builder) FlatBuffersSerialize::getInstance()->deleteFlatBufferBuilder();
  }
  // Copies the sheet names in buffer order, duplicates included; gives an empty list when there is
  // no root or no texture list.
  std::vector<std::string> textures() const {
    std::vector<std::string> names;
    if (root && root->textures())
      for (const flatbuffers::String* s : *root->textures()) names.push_back(s->str());
    return names;
  }
  // No checks are made here: the caller must know that root, its action and timeline i all exist.
  const sc::TimeLine* timeline(size_t i) const { return root->action()->timelines()->Get(static_cast<unsigned>(i)); }

  // Owned by the converter singleton; released in the destructor, never deleted here.
  flatbuffers::FlatBufferBuilder* builder = nullptr;
  // Points into the builder's buffer, so it is valid only while the builder lives.
  const sc::StudioParseBinary* root = nullptr;
};

// The options table's layout depends on the class name: "SingleNode", "ProjectNode" and
// "SimpleAudio" wrap the WidgetOptions in nodeOptions, and every other name, such as "Node" or
// "Widget", is read as WidgetOptions directly; a node written without options, like "Mystery",
// gives null.
const sc::WidgetOptions* convertedNodeOptions(const sc::NodeTree* tree) {
  if (!tree->options()) return nullptr;
  const void* data = tree->options()->data();
  const std::string name = field::text(tree->classname());
  if (name == "SingleNode") return reinterpret_cast<const sc::SingleNodeOptions*>(data)->nodeOptions();
  if (name == "ProjectNode") return reinterpret_cast<const sc::ProjectNodeOptions*>(data)->nodeOptions();
  if (name == "SimpleAudio") return reinterpret_cast<const sc::ComAudioOptions*>(data)->nodeOptions();
  return reinterpret_cast<const sc::WidgetOptions*>(data);
}

class FlatBuffersSerializeTest : public ::testing::Test {
 protected:
  // Every test must have released all the builders it started.
  void TearDown() override { EXPECT_EQ(FlatBuffersSerialize::getInstance()->getBuilderCount(), 0u); }
  static std::string readFixture(const std::string& name) {
    return kite::FileUtils::getInstance()->getStringFromFile(editorFixture(name));
  }
};

// The document frame, the tree with each kind's options, the renamed root
// type, the first "Children" only, the action with its animation list and the
// sheets of the sprite-frame textures (duplicates kept).
TEST_F(FlatBuffersSerializeTest, ConvertsEditorDocument) {
  // The source name is what log messages carry when the conversion fails.
  ConvertedEditorLayout c(readFixture("editor_scene.xml"), "editor_scene.xml");
  ASSERT_NE(c.root, nullptr);
  EXPECT_EQ(field::text(c.root->version()), "2.5.0.0");
  // Two sprite-frame resources both name "hero.plist", and both entries are kept.
  EXPECT_EQ(c.textures(), (std::vector<std::string>{"hero.plist", "hero.plist"}));
  ASSERT_NE(c.root->texturesPng(), nullptr);
  // The PNG list is written even when it holds nothing.
  EXPECT_EQ(c.root->texturesPng()->size(), 0u);

  const sc::NodeTree* tree = c.root->nodeTree();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(field::text(tree->classname()), "Node");  // "GameLayerObjectData"
  ASSERT_NE(convertedNodeOptions(tree), nullptr);
  EXPECT_EQ(field::text(convertedNodeOptions(tree)->name()), "scene");
  EXPECT_EQ(field::size(convertedNodeOptions(tree)->size()).width, 64);

  struct Child {
    const char* className;
    const char* name;  // null: no options written
    const char* customClassName;
  } expected[] = {{"SingleNode", "single", ""},
                  {"Node", "plain", "Custom"},  // no "ctype"
                  {"ProjectNode", "nested", ""},
                  {"SimpleAudio", "sound", ""},
                  {"Widget", "button", ""},
                  {"Mystery", nullptr, ""}};
  ASSERT_NE(tree->children(), nullptr);
  // Only the six children of the first "Children" list are expected, in document order.
  ASSERT_EQ(tree->children()->size(), std::size(expected));  // the second "Children" is ignored
  for (size_t i = 0; i < std::size(expected); ++i) {
    const sc::NodeTree* child = tree->children()->Get(static_cast<unsigned>(i));
    EXPECT_EQ(field::text(child->classname()), expected[i].className) << i;
    EXPECT_EQ(field::text(child->customClassName()), expected[i].customClassName) << i;
    const sc::WidgetOptions* options = convertedNodeOptions(child);
    // Whether options were written must agree with whether a name is expected.
    EXPECT_EQ(options != nullptr, expected[i].name != nullptr) << i;
    if (options && expected[i].name) {
      EXPECT_EQ(field::text(options->name()), expected[i].name) << i;
    }
  }
  // The project node's own fields sit in the outer ProjectNodeOptions, which convertedNodeOptions
  // skips, so child 2 is cast directly.
  const auto* project = reinterpret_cast<const sc::ProjectNodeOptions*>(tree->children()->Get(2)->options()->data());
  EXPECT_EQ(field::text(project->fileName()), "editor_inner.xml");  // kept as written
  EXPECT_FLOAT_EQ(project->innerActionSpeed(), 2);
  const auto* audio = reinterpret_cast<const sc::ComAudioOptions*>(tree->children()->Get(3)->options()->data());
  EXPECT_TRUE(audio->loop());
  // "Widget" nodes are written by the widget reader, callbacks included.
  const sc::WidgetOptions* widget = convertedNodeOptions(tree->children()->Get(4));
  EXPECT_EQ(field::text(widget->callBackType()), "Click");
  EXPECT_EQ(field::text(widget->callBackName()), "tap");
  EXPECT_EQ(field::size(widget->size()).height, 9);

  const sc::NodeAction* action = c.root->action();
  ASSERT_NE(action, nullptr);
  // The action's duration, speed and current animation come from the document's "Animation"
  // element.
  EXPECT_EQ(action->duration(), 40);
  EXPECT_FLOAT_EQ(action->speed(), 0.5f);
  EXPECT_EQ(field::text(action->currentAnimationName()), "walk");
  ASSERT_NE(c.root->animationList(), nullptr);
  // Animation entries keep document order; the second, "run", spans frames 21 to 40.
  ASSERT_EQ(c.root->animationList()->size(), 2u);
  EXPECT_EQ(field::text(c.root->animationList()->Get(1)->name()), "run");
  EXPECT_EQ(c.root->animationList()->Get(1)->startIndex(), 21);
  EXPECT_EQ(c.root->animationList()->Get(1)->endIndex(), 40);
}

// Each of the twelve properties selects its frame writer; any other property
// writes no frames.
TEST_F(FlatBuffersSerializeTest, TimelineFrames) {
  ConvertedEditorLayout c(readFixture("editor_scene.xml"));
  ASSERT_NE(c.root, nullptr);
  using Has = bool (*)(const sc::Frame*);
  // Each case names the property timeline i must carry, its frame count and which frame union
  // member must be set.
  struct Case {
    const char* property;
    size_t frames;
    Has has;
  } cases[] = {
      {"VisibleForFrame", 2, [](const sc::Frame* f) { return f->boolFrame() != nullptr; }},
      {"Position", 2, [](const sc::Frame* f) { return f->pointFrame() != nullptr; }},
      {"Scale", 1, [](const sc::Frame* f) { return f->scaleFrame() != nullptr; }},
      {"RotationSkew", 1, [](const sc::Frame* f) { return f->scaleFrame() != nullptr; }},
      {"AnchorPoint", 1, [](const sc::Frame* f) { return f->scaleFrame() != nullptr; }},
      {"CColor", 1, [](const sc::Frame* f) { return f->colorFrame() != nullptr; }},
      {"FileData", 3, [](const sc::Frame* f) { return f->textureFrame() != nullptr; }},
      {"FrameEvent", 1, [](const sc::Frame* f) { return f->eventFrame() != nullptr; }},
      {"Alpha", 1, [](const sc::Frame* f) { return f->intFrame() != nullptr; }},
      {"ZOrder", 1, [](const sc::Frame* f) { return f->intFrame() != nullptr; }},
      {"ActionValue", 2, [](const sc::Frame* f) { return f->innerActionFrame() != nullptr; }},
      {"BlendFunc", 2, [](const sc::Frame* f) { return f->blendFrame() != nullptr; }},
      {"Rotation", 0, nullptr},
  };
  // The fixture holds exactly one timeline per case, in the same order as the cases.
  ASSERT_EQ(c.root->action()->timelines()->size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const sc::TimeLine* t = c.timeline(i);
    EXPECT_EQ(field::text(t->property()), cases[i].property);
    ASSERT_NE(t->frames(), nullptr) << cases[i].property;
    ASSERT_EQ(t->frames()->size(), cases[i].frames) << cases[i].property;
    // The "Rotation" case has zero frames, so its null predicate is never called.
    for (const sc::Frame* f : *t->frames()) EXPECT_TRUE(cases[i].has(f)) << cases[i].property;
  }
  // Timeline 10 is the "ActionValue" timeline, and its tag is copied from the document.
  EXPECT_EQ(c.timeline(10)->actionTag(), 13);

  // Shorthand for frame i of timeline t; Get does no bounds check, so indices must match the
  // counts checked above.
  auto frame = [&](size_t t, unsigned i) { return c.timeline(t)->frames()->Get(i); };
  // "Value" and "Tween" are true unless another text is given.
  EXPECT_FALSE(frame(0, 0)->boolFrame()->value());
  // The first frame gives "Value" false but no "Tween", so the tween falls back to true.
  EXPECT_TRUE(frame(0, 0)->boolFrame()->tween());
  EXPECT_TRUE(frame(0, 1)->boolFrame()->value());
  EXPECT_FALSE(frame(0, 1)->boolFrame()->tween());
  EXPECT_EQ(frame(0, 1)->boolFrame()->frameIndex(), 5);

  const sc::PointFrame* point = frame(1, 0)->pointFrame();
  EXPECT_EQ(field::position(point->position()), kite::Vec2(1, 2));
  ASSERT_NE(point->easingData(), nullptr);
  // The easing element's points are copied one by one; the second is (0.3, 0).
  EXPECT_EQ(point->easingData()->type(), -1);
  ASSERT_EQ(point->easingData()->points()->size(), 2u);
  EXPECT_FLOAT_EQ(point->easingData()->points()->Get(1)->x(), 0.3f);
  EXPECT_FLOAT_EQ(point->easingData()->points()->Get(1)->y(), 0);
  EXPECT_EQ(frame(1, 1)->pointFrame()->easingData(), nullptr);  // no child element
  EXPECT_EQ(field::scale(frame(2, 0)->scaleFrame()->scale()), kite::Vec2(2, 3));
  // "RotationSkew" frames reuse the scale frame, so the skew pair (10, 20) is read through
  // scale().
  EXPECT_EQ(field::scale(frame(3, 0)->scaleFrame()->scale()), kite::Vec2(10, 20));

  // R 300 keeps its low 8 bits; alpha is always opaque.
  const sc::ColorFrame* color = frame(5, 0)->colorFrame();
  const kite::Color4B rgba = field::color(color->color());
  // 300 = 256 + 44, so the red channel reads 44 while green and blue keep 20 and 30.
  EXPECT_EQ((std::vector<int>{rgba.r, rgba.g, rgba.b, rgba.a}), (std::vector<int>{44, 20, 30, 255}));
  EXPECT_EQ(color->easingData()->type(), 1);

  struct Texture {
    const char* path;
    int type;
  } textures[] = {{"arm.png", 1}, {"leg.png", 0}, {"leg.png", 1}};  // "MarkedSubImage" is a file here
  for (unsigned i = 0; i < std::size(textures); ++i) {
    const sc::ResourceData* file = frame(6, i)->textureFrame()->textureFile();
    EXPECT_EQ(field::text(file->path()), textures[i].path);
    EXPECT_EQ(file->resourceType(), textures[i].type) << i;
    // Each texture frame keeps the plist text as written, whatever its resource type.
    EXPECT_EQ(field::text(file->plistFile()), "hero.plist");
  }
  EXPECT_EQ(frame(6, 0)->textureFrame()->easingData()->type(), -1);  // an easing element without "Type"

  EXPECT_EQ(field::text(frame(7, 0)->eventFrame()->value()), "boom");
  // The "Alpha" and "ZOrder" frames both write int frames; 128 and -3 are kept as given.
  EXPECT_EQ(frame(8, 0)->intFrame()->value(), 128);
  EXPECT_EQ(frame(9, 0)->intFrame()->value(), -3);
  const sc::InnerActionFrame* inner = frame(10, 0)->innerActionFrame();
  EXPECT_EQ(inner->innerActionType(), 1);
  EXPECT_EQ(field::text(inner->currentAnimationName()), "walk");
  EXPECT_EQ(inner->singleFrameIndex(), 7);
  EXPECT_EQ(frame(10, 1)->innerActionFrame()->innerActionType(), 0);  // "Loop" is none of the three
  // Blend factors are copied as written, first source then destination.
  EXPECT_EQ(frame(11, 0)->blendFrame()->blendFunc()->src(), 1);
  EXPECT_EQ(frame(11, 0)->blendFrame()->blendFunc()->dst(), 771);
  EXPECT_EQ(frame(11, 1)->blendFrame()->blendFunc()->src(), 770);
  EXPECT_EQ(frame(11, 1)->blendFrame()->blendFunc()->dst(), 1);
}

// Only an attribute-free "Content" found going down first children and then
// along siblings holds a layout; anything else gives no buffer, logged.
TEST_F(FlatBuffersSerializeTest, DocumentWalk) {
  // Builds 120 nested elements under the ObjectData, more than the XML parser accepts, so the
  // document cannot be parsed.
  std::string deep = "<ObjectData ctype=\"NodeObjectData\">";
  for (int i = 0; i < 60; ++i) deep += "<Children><N>";
  for (int i = 0; i < 60; ++i) deep += "</N></Children>";
  deep += "</ObjectData>";
  struct Case {
    const char* what;
    std::string text;
    bool converts;
  } cases[] = {
      {"editor frame", editorDocument("<ObjectData/>"), true},
      {"content deeper down", "<R><A><B><Content><ObjectData/></Content></B></A></R>", true},
      {"content with attributes only", "<R><Content ctype=\"x\"><ObjectData/></Content></R>", false},
      {"no content", "<R><ObjectData/></R>", false},
      {"root content", "<Content><ObjectData/></Content>", false},  // the walk starts below the root
      {"no root element", "<?xml version=\"1.0\"?>", false},
      {"not XML", "<R><Content>", false},
      {"empty", "", false},
      {"nested past the parser's limit", editorDocument(deep), false},
  };
  // Each case captures its own log; since the case name is passed as the source, a failed
  // conversion must log that name and a good one must not.
  for (const Case& c : cases) {
    kite::test::LogCapture log;
    ConvertedEditorLayout converted(c.text, c.what);
    EXPECT_EQ(converted.root != nullptr, c.converts) << c.what;
    EXPECT_EQ(log.contains(c.what), !c.converts) << c.what;
  }
  // A content without "ObjectData" or "Animation" still makes a layout, with neither.
  ConvertedEditorLayout bare(editorDocument(""));
  ASSERT_NE(bare.root, nullptr);
  EXPECT_EQ(bare.root->nodeTree(), nullptr);
  EXPECT_EQ(bare.root->action(), nullptr);
}

// The version is kept from the conversion before when a file has no
// "PropertyGroup"; a later "ObjectData" or "Animation" replaces an earlier one;
// numbers that are not numbers read as 0, huge ones saturate.
TEST_F(FlatBuffersSerializeTest, VersionAndReplacedParts) {
  { ConvertedEditorLayout first(editorDocument("<ObjectData/>", "3.1")); }
  // Two "Animation" and two "ObjectData" elements, so the later of each is used: "x9" and "abc"
  // read as 0, and the start and end indices are beyond 32 bits.
  ConvertedEditorLayout c(editorDocument(R"(<Animation Duration="7"/><Animation Duration="x9" Speed="abc"/>)"
                             R"(<ObjectData Name="a" ctype="SingleNodeObjectData"/><ObjectData Name="b"/>)"
                             R"(<AnimationList><I Name="n" StartIndex="99999999999" EndIndex="-99999999999"/></AnimationList>)"));
  ASSERT_NE(c.root, nullptr);
  EXPECT_EQ(field::text(c.root->version()), "3.1");
  EXPECT_EQ(c.root->action()->duration(), 0);
  EXPECT_EQ(c.root->action()->speed(), 0);
  // The second "ObjectData" keeps the root type of the first.
  EXPECT_EQ(field::text(c.root->nodeTree()->classname()), "SingleNode");
  const sc::AnimationInfo* info = c.root->animationList()->Get(0);
  // 99999999999 is above 2147483647, so it clamps to INT32_MAX; the negative value clamps to
  // INT32_MIN.
  EXPECT_EQ(info->startIndex(), INT32_MAX);
  EXPECT_EQ(info->endIndex(), INT32_MIN);
}

// The resource rule: plain files by name, "MarkedSubImage" only for the
// simulator, every other text a sprite frame; a frame whose first child (its
// easing) carries "Type" = "0" lists its plist text so far, even empty.
TEST_F(FlatBuffersSerializeTest, ResourceRule) {
  auto* converter = FlatBuffersSerialize::getInstance();
  // Each case gives a resource text, the simulator flag and the type expected: 0 for a plain file
  // and 1 for a sprite frame.
  struct Case {
    const char* text;
    bool simulator;
    int type;
  } cases[] = {{"Normal", false, 0},        {"Default", true, 0},        {"MarkedSubImage", true, 0},
               {"MarkedSubImage", false, 1}, {"PlistSubImage", true, 1}, {"0", true, 1},
               {"", true, 1}};
  for (const Case& c : cases) {
    // The flag is set directly on the converter; no conversion runs in this loop.
    converter->setSimulator(c.simulator);
    EXPECT_EQ(converter->getResourceType(c.text), c.type) << c.text << " " << c.simulator;
  }
  // The easing "E" comes first and carries Type "0", so the frame's plist text, here empty, is
  // listed even though the file itself is "Normal" and so has type 0.
  ConvertedEditorLayout c(editorDocument(R"(<Animation><T Property="FileData"><F><E Type="0"/><File Type="Normal" Path="p.png"/></F>)"
                             R"(</T></Animation>)"));
  ASSERT_NE(c.root, nullptr);
  EXPECT_EQ(c.textures(), std::vector<std::string>{""});
  EXPECT_EQ(c.timeline(0)->frames()->Get(0)->textureFrame()->textureFile()->resourceType(), 0);
}

// Sheets of frame resources in node elements join the texture list: a
// "MarkedSubImage" sprite's only outside the simulator, a sky-box face's, and
// never a 3D model's.
TEST_F(FlatBuffersSerializeTest, NodeSheetsJoinTextureList) {
  // Three nodes with frame resources: a sprite with a "MarkedSubImage" file, a camera with a
  // sky-box face and a 3D model.
  const std::string nodes = editorDocument(
      R"(<ObjectData Name="root"><Children>
           <AbstractNodeData Name="s" ctype="SpriteObjectData">
             <FileData Type="MarkedSubImage" Path="a.png" Plist="marked.plist"/></AbstractNodeData>
           <AbstractNodeData Name="c" ctype="UserCameraObjectData">
             <LeftImage Type="PlistSubImage" Path="l.png" Plist="sky.plist"/></AbstractNodeData>
           <AbstractNodeData Name="m" ctype="Sprite3DObjectData">
             <FileData Type="PlistSubImage" Path="m.k3b" Plist="model.plist"/></AbstractNodeData>
         </Children></ObjectData>)");
  // With the simulator on, "MarkedSubImage" is a plain file and its sheet is not listed; only the
  // sky-box sheet is always listed.
  for (bool simulator : {false, true}) {
    ConvertedEditorLayout c(nodes, "nodes", simulator);
    ASSERT_NE(c.root, nullptr);
    const std::vector<std::string> sheets =
        simulator ? std::vector<std::string>{"sky.plist"} : std::vector<std::string>{"marked.plist", "sky.plist"};
    EXPECT_EQ(c.textures(), sheets);
  }
}

// A conversion started while an earlier buffer is still read has a builder
// and texture list of its own; releasing it leaves the outer buffer intact.
TEST_F(FlatBuffersSerializeTest, NestedConversionsKeepTheirBuffers) {
  auto* converter = FlatBuffersSerialize::getInstance();
  // Builds a body with one FileData frame naming the given plist and a node named "outer", so each
  // conversion lists exactly one sheet.
  const auto textureFrame = [](const char* plist) {
    return std::string(R"(<Animation><T Property="FileData"><F><File Type="PlistSubImage" Path="a.png" Plist=")") +
           plist + R"("/></F></T></Animation><ObjectData Name="outer"/>)";
  };
  auto outer = std::make_unique<ConvertedEditorLayout>(editorDocument(textureFrame("outer.plist")));
  ASSERT_NE(outer->root, nullptr);
  // The outer buffer's bytes are copied now so that they can be compared after the inner
  // conversion ends.
  const std::vector<uint8_t> before(outer->builder->GetBufferPointer(),
                                    outer->builder->GetBufferPointer() + outer->builder->GetSize());
  {
    ConvertedEditorLayout inner(editorDocument(textureFrame("inner.plist")));
    ASSERT_NE(inner.root, nullptr);
    // The inner conversion gets its own builder, and both are counted while they are alive.
    EXPECT_NE(inner.builder, outer->builder);
    EXPECT_EQ(converter->getBuilderCount(), 2u);
    EXPECT_EQ(inner.textures(), std::vector<std::string>{"inner.plist"});
    // Readers outside a conversion in progress write nothing.
    EXPECT_TRUE(converter->createNodeAction(nullptr).IsNull());
    // Adding a sheet to the outer builder, which is not the conversion in progress, leaves its
    // bytes and texture list unchanged, as the checks below show.
    converter->addTexture(outer->builder, "late.plist");
  }
  // Ending the inner layout released only its own builder.
  EXPECT_EQ(converter->getBuilderCount(), 1u);
  EXPECT_EQ(std::vector<uint8_t>(outer->builder->GetBufferPointer(),
                                 outer->builder->GetBufferPointer() + outer->builder->GetSize()),
            before);
  EXPECT_EQ(outer->textures(), std::vector<std::string>{"outer.plist"});
  EXPECT_EQ(field::text(convertedNodeOptions(outer->root->nodeTree())->name()), "outer");
  outer.reset();
  // Called with no builder left, it changes nothing and the count stays zero.
  converter->deleteFlatBufferBuilder();  // nothing left: no effect
  EXPECT_EQ(converter->getBuilderCount(), 0u);
}

// A handler that records the callbacks it is asked for and has a click callback of every name.
class SimulatorHandlerNode : public Node, public WidgetCallBackHandlerProtocol {
 public:
  // Provides the create function the probe reader uses to build these nodes.
  KT_CREATE_FUNC(SimulatorHandlerNode)
  kite::ui::Widget::TouchCallback findTouchCallback(const std::string& name) override {
    // Records "<node>.touch.<name>" and resolves no touch callback.
    asked.push_back(getName() + ".touch." + name);
    return nullptr;
  }
  kite::ui::Widget::ClickCallback findClickCallback(const std::string& name) override {
    // Resolves every click name to a callback that does nothing, so any click binding succeeds.
    asked.push_back(getName() + ".click." + name);
    return [](kite::Ref*) {};
  }
  kite::ui::Widget::EventCallback findEventCallback(const std::string& name) override {
    asked.push_back(getName() + ".event." + name);
    return nullptr;
  }
  // Shared by all instances so the test reads one list in call order; cleared in SetUp.
  static std::vector<std::string> asked;
};
std::vector<std::string> SimulatorHandlerNode::asked;

// Builds handler nodes and records the loader's current handler at each.
class SimulatorProbeReader : public kite::Ref, public NodeReaderProtocol {
 public:
  // Returns one function-local instance for every request, so every node this reader builds goes
  // through the same object.
  static kite::Ref* createInstance() {
    static SimulatorProbeReader reader;
    return &reader;
  }
  flatbuffers::Offset<flatbuffers::Table> createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                                                       flatbuffers::FlatBufferBuilder* builder) override {
    // Options are written and applied by the plain node reader, so probe nodes carry the usual
    // node fields.
    return NodeReader::getInstance()->createOptionsWithFlatBuffers(element, builder);
  }
  void setPropsWithFlatBuffers(Node* node, const flatbuffers::Table* options) override {
    NodeReader::getInstance()->setPropsWithFlatBuffers(node, options);
  }
  Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override {
    // The handler is read before the new node exists, so it shows what earlier nodes set; the
    // empty string stands for none.
    Node* handler = StudioLoader::getInstance()->getCurrentCallbackHandler();
    handlers.push_back(handler ? handler->getName() : "");
    SimulatorHandlerNode* node = SimulatorHandlerNode::create();
    setPropsWithFlatBuffers(node, options);
    return node;
  }
  // Shared record of handler names, one entry per node built; cleared in SetUp.
  static std::vector<std::string> handlers;
};
std::vector<std::string> SimulatorProbeReader::handlers;

class StudioSimulatorTest : public StudioSheetTest {
 protected:
  void SetUp() override {
    StudioSheetTest::SetUp();
    // A skipped base setup leaves nothing to prepare, and TearDown then leaves the search paths
    // alone.
    if (IsSkipped()) return;
    auto* files = kite::FileUtils::getInstance();
    // Saved so that TearDown can restore the search paths this setup adds.
    searchPaths = files->getSearchPaths();
    files->addSearchPath(dir.path(), true);
    files->addSearchPath(editorFixture(""), true);
    // The reader is registered by this name with the shared object factory.
    kite::ObjectFactory::getInstance()->registerType(
        kite::ObjectFactory::TInfo("SimulatorProbeReader", &SimulatorProbeReader::createInstance));
    SimulatorProbeReader::handlers.clear();
    SimulatorHandlerNode::asked.clear();
  }
  void TearDown() override {
    // Stops every running action before the loader and sheets are torn down.
    if (kite::Director::hasInstance()) kite::Director::getInstance()->getActionManager()->removeAllActions();
    // The paths were saved only when setup ran in full, so they are restored only then.
    if (!IsSkipped()) kite::FileUtils::getInstance()->setSearchPaths(searchPaths);
    StudioLoader::destroyInstance();
    StudioSheetTest::TearDown();
    ComAudio::end();
    EXPECT_EQ(FlatBuffersSerialize::getInstance()->getBuilderCount(), 0u);
  }
  // Null-tolerant, so chained lookups reach the ASSERT checks instead of crashing.
  static Node* child(Node* parent, const std::string& name) { return parent ? parent->getChildByName(name) : nullptr; }
  static kitestudio::timeline::ActionTimeline* runningAction(Node* node) {
    // The action is found under the node's own tag; anything other than an ActionTimeline gives
    // null.
    return dynamic_cast<kitestudio::timeline::ActionTimeline*>(node->getActionByTag(node->getTag()));
  }
  std::vector<std::string> searchPaths;
};

// The converted layout is built whole: sheets cached, kinds without a reader
// left out, the project node's file converted and built with a new action of
// its own, and the current handler cleared afterwards.
TEST_F(StudioSimulatorTest, BuildsConvertedLayout) {
  auto* loader = StudioLoader::getInstance();
  Node* root = loader->createNodeWithFlatBuffersForSimulator("editor_scene.xml");
  ASSERT_NE(root, nullptr);
  // Loading cached the fixture's sprite-frame sheet, so its frame can be found.
  EXPECT_NE(frame("arm.png"), nullptr);
  EXPECT_EQ(root->getName(), "scene");
  EXPECT_EQ(root->getContentSize().width, 64);
  EXPECT_EQ(loader->getCurrentCallbackHandler(), nullptr);
  std::vector<std::string> names;
  for (Node* c : root->getChildren()) names.push_back(c->getName());
  // The "Mystery" child has no reader and is left out of the built tree.
  EXPECT_EQ(names, (std::vector<std::string>{"single", "plain", "nested", "sound", "button"}));
  auto* button = dynamic_cast<kite::ui::Widget*>(child(root, "button"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->getContentSize().height, 9);
  EXPECT_EQ(button->getCallbackType(), "Click");
  EXPECT_EQ(button->getCallbackName(), "tap");
  EXPECT_EQ(child(root, "single")->getPosition(), kite::Vec2(5, 6));
  EXPECT_NE(dynamic_cast<ComAudio*>(child(root, "sound")->getComponent("sound")), nullptr);

  Node* nested = child(root, "nested");
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->getPosition(), kite::Vec2(7, 8));  // the project node's own settings
  EXPECT_NE(child(nested, "leaf"), nullptr);
  auto* data = dynamic_cast<ComExtensionData*>(nested->getComponent(ComExtensionData::COMPONENT_NAME));
  ASSERT_NE(data, nullptr);
  // The nested node carries its timeline tag in the extension-data component.
  EXPECT_EQ(data->getActionTag(), 13);
  auto* action = runningAction(nested);
  ASSERT_NE(action, nullptr);
  // The running action comes from the nested file; its speed 2 matches the project node's inner
  // action speed.
  EXPECT_EQ(action->getDuration(), 10);
  EXPECT_FLOAT_EQ(action->getTimeSpeed(), 2);
  EXPECT_EQ(action->getTimelines().size(), 1u);

  // A second load runs another action; none is cached.
  Node* again = loader->createNodeWithFlatBuffersForSimulator("editor_scene.xml");
  ASSERT_NE(again, nullptr);
  // Each load builds and runs its own action, and the cache stays empty.
  EXPECT_NE(runningAction(child(again, "nested")), action);
  EXPECT_TRUE(timeline::ActionTimelineCache::getInstance()->getLoadedActions().empty());
}

// The first node a reader builds becomes the current handler when there is
// none, whatever its kind, and widgets bind their callbacks against it; custom
// class names choose no reader; each load, nested ones included, clears the
// handler when it ends.
TEST_F(StudioSimulatorTest, FirstNodeIsTheHandler) {
  // Both files are written to the temporary folder, which SetUp put on the search path.
  dir.write("probe_inner.xml", editorDocument(R"(<ObjectData Name="innerRoot" ctype="SimulatorProbeObjectData"/>)"));
  dir.write("probe.xml", editorDocument(R"(<ObjectData Name="top" ctype="SimulatorProbeObjectData"><Children>)"
                                        R"(<N Name="a" ctype="SimulatorProbeObjectData"/>)"
                                        R"(<N Name="w" ctype="WidgetObjectData" CallBackType="Click" CallBackName="tap"/>)"
                                        R"(<N Name="p" ctype="ProjectNodeObjectData"><FileData Path="probe_inner.xml"/></N>)"
                                        R"(<N Name="w2" ctype="WidgetObjectData" CallBackType="Touch" CallBackName="hold"/>)"
                                        R"(<N Name="b" ctype="SimulatorProbeObjectData" CustomClassName="Missing"/>)"
                                        R"(</Children></ObjectData>)"));
  auto* loader = StudioLoader::getInstance();
  Node* root = loader->createNodeWithFlatBuffersForSimulator("probe.xml");
  ASSERT_NE(root, nullptr);
  // Trace: "top" sees no handler and becomes it; "a" and the nested file's root see "top"; the
  // nested load then clears it, "w2" is the next node built and becomes the handler, and "b" sees
  // "w2".
  EXPECT_EQ(SimulatorProbeReader::handlers, (std::vector<std::string>{"", "top", "top", "w2"}));
  // Only "w" binds against "top"; "w2" is itself the handler, and being a plain widget it records
  // nothing.
  EXPECT_EQ(SimulatorHandlerNode::asked, std::vector<std::string>{"top.click.tap"});
  // The custom class name does not stop the probe reader from building "b".
  EXPECT_NE(child(root, "b"), nullptr);
  EXPECT_EQ(loader->getCurrentCallbackHandler(), nullptr);
}

// A layout that nests itself, directly or through another file, builds the
// reopening project node like a missing file, logged; a missing file gives null.
TEST_F(StudioSimulatorTest, NestedFileGuard) {
  auto* loader = StudioLoader::getInstance();
  kite::test::LogCapture log;
  // The fixture holds a project node that opens the same file again.
  Node* self = loader->createNodeWithFlatBuffersForSimulator("editor_self.xml");
  ASSERT_NE(self, nullptr);
  Node* again = child(self, "again");
  ASSERT_NE(again, nullptr);
  // The reopening node keeps its own tag but gets no children and runs no action.
  EXPECT_EQ(again->getTag(), 3);
  EXPECT_EQ(again->getChildrenCount(), 0);
  EXPECT_EQ(runningAction(again), nullptr);
  EXPECT_TRUE(log.contains("nests itself"));

  // Cycle a → b → a: "to_b" builds in full, while the node reopening "a" is built empty.
  Node* a = loader->createNodeWithFlatBuffersForSimulator("editor_cycle_a.xml");
  Node* b = child(a, "to_b");
  ASSERT_NE(b, nullptr);
  EXPECT_NE(runningAction(b), nullptr);
  Node* back = child(b, "to_a");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getChildrenCount(), 0);
  EXPECT_EQ(runningAction(back), nullptr);

  log.clear();
  EXPECT_EQ(loader->createNodeWithFlatBuffersForSimulator("missing.xml"), nullptr);
  EXPECT_TRUE(log.contains("missing.xml"));
  // After every load, including the failed one, the nesting depth is back to zero.
  EXPECT_EQ(kite::FileNesting::depth(), 0);
}

// The timeline route builds a new action each time from the converted file,
// caches nothing and releases the buffer; a file without a layout gives null.
TEST_F(StudioSimulatorTest, TimelineRoute) {
  auto* cache = timeline::ActionTimelineCache::getInstance();
  auto* action = cache->createActionWithFlatBuffersForSimulator("editor_scene.xml");
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->getDuration(), 40);
  EXPECT_FLOAT_EQ(action->getTimeSpeed(), 0.5f);
  // Thirteen timelines are built, including "Rotation", which has no frames.
  EXPECT_EQ(action->getTimelines().size(), 13u);
  EXPECT_EQ(action->getAnimationInfo("run").endIndex, 40);
  // A second call builds a new action rather than returning the first.
  EXPECT_NE(cache->createActionWithFlatBuffersForSimulator("editor_scene.xml"), action);
  EXPECT_TRUE(cache->getLoadedActions().empty());
  kite::test::LogCapture log;
  // Its only "Content" carries an attribute, so no layout is found and the failure is logged.
  dir.write("frame_only.xml", "<R><Content ctype=\"x\"/></R>");
  EXPECT_EQ(cache->createActionWithFlatBuffersForSimulator("frame_only.xml"), nullptr);
  EXPECT_EQ(cache->createActionWithFlatBuffersForSimulator("editor_missing.xml"), nullptr);
  EXPECT_TRUE(log.contains("frame_only.xml: no content"));
}

}  // namespace
}  // namespace kitestudio
