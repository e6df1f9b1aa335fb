#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "editor-support/studio/ComAudio.h"
#include "editor-support/studio/ComExtensionData.h"
#include "editor-support/studio/LayoutFixtures.h"
#include "editor-support/studio/NodeReader.h"
#include "editor-support/studio/StudioLayoutBuffer.h"
#include "editor-support/studio/StudioLoader.h"
#include "editor-support/studio/StudioSheetTest.h"
#include "editor-support/studio/WidgetCallBackHandlerProtocol.h"
#include "editor-support/studio/timeline/ActionTimelineCache.h"
#include "foundation/ObjectFactory.h"
#include "nodes/ActionManager.h"
#include "foundation/FileUtils.h"
#include "support/LogCapture.h"
#include "ui/LayoutComponent.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/PageView.h"

namespace kitestudio {
namespace {

namespace sc = schema;
using kite::Node;
using kite::StudioLoader;
using test::NodeSettings;
using Trees = std::vector<flatbuffers::Offset<sc::NodeTree>>;

// A node that hands out callbacks named "tap", "press" and "change"; each call
// is recorded by name.
class LoaderTestHandler : public Node, public WidgetCallBackHandlerProtocol {
 public:
  KT_CREATE_FUNC(LoaderTestHandler)
  kite::ui::Widget::TouchCallback findTouchCallback(const std::string& name) override {
    if (name != "press") return nullptr;
    return [this](kite::Ref*, kite::ui::Widget::TouchEventType) { calls.push_back(getName() + ".press"); };
  }
  kite::ui::Widget::ClickCallback findClickCallback(const std::string& name) override {
    if (name != "tap") return nullptr;
    return [this](kite::Ref*) { calls.push_back(getName() + ".tap"); };
  }
  kite::ui::Widget::EventCallback findEventCallback(const std::string& name) override {
    if (name != "change") return nullptr;
    return [this](kite::Ref*, int) { calls.push_back(getName() + ".change"); };
  }
  static std::vector<std::string> calls;
};
std::vector<std::string> LoaderTestHandler::calls;

// A widget whose release can be fired by hand.
class LoaderTestWidget : public kite::ui::Widget {
 public:
  KT_CREATE_FUNC(LoaderTestWidget)
  void fireRelease() { releaseUpEvent(); }
};

// Builds T with the node settings; widgets also take the callback fields, as
// the widget readers do.
template <class T>
class LoaderTestReader : public kite::Ref, public NodeReaderProtocol {
 public:
  static kite::Ref* createInstance() {
    static LoaderTestReader reader;
    return &reader;
  }
  flatbuffers::Offset<flatbuffers::Table> createOptionsWithFlatBuffers(const tinyxml2::XMLElement*,
                                                                       flatbuffers::FlatBufferBuilder*) override {
    return 0;
  }
  void setPropsWithFlatBuffers(Node* node, const flatbuffers::Table* options) override {
    NodeReader::getInstance()->setPropsWithFlatBuffers(node, options);
    auto* widget = dynamic_cast<kite::ui::Widget*>(node);
    const auto* o = reinterpret_cast<const sc::WidgetOptions*>(options);
    if (!widget || !o) return;
    widget->setCallbackType(o->callBackType() ? o->callBackType()->str() : "");
    widget->setCallbackName(o->callBackName() ? o->callBackName()->str() : "");
  }
  Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override {
    T* node = T::create();
    setPropsWithFlatBuffers(node, options);
    framesCachedFirst = kite::SpriteFrameCache::getInstance()->getSpriteFrameByName("arm.png") != nullptr;
    return node;
  }
  static bool framesCachedFirst;
};
template <class T>
bool LoaderTestReader<T>::framesCachedFirst = false;

class StudioLoaderTest : public StudioSheetTest {
 protected:
  void SetUp() override {
    StudioSheetTest::SetUp();
    if (IsSkipped()) return;
    auto add = [](const char* name, kite::ObjectFactory::Instance create) {
      kite::ObjectFactory::TInfo info;
      info._class = name;
      info._fun = create;
      kite::ObjectFactory::getInstance()->registerType(info);
    };
    add("TestPagesReader", &LoaderTestReader<kite::ui::PageView>::createInstance);
    add("TestListReader", &LoaderTestReader<kite::ui::ListView>::createInstance);
    add("TestPanelReader", &LoaderTestReader<kite::ui::Layout>::createInstance);
    add("TestWidgetReader", &LoaderTestReader<LoaderTestWidget>::createInstance);
    add("TestHandlerReader", &LoaderTestReader<LoaderTestHandler>::createInstance);
    LoaderTestHandler::calls.clear();
  }
  void TearDown() override {
    // Project nodes run their actions off the stage; the manager holds them.
    if (kite::Director::hasInstance()) kite::Director::getInstance()->getActionManager()->removeAllActions();
    StudioLoader::destroyInstance();
    StudioSheetTest::TearDown();
    ComAudio::end();
  }
  static NodeSettings named(const std::string& name) {
    NodeSettings s;
    s.name = name;
    return s;
  }
  static NodeSettings widget(const std::string& name, const std::string& type, const std::string& callback) {
    NodeSettings s = named(name);
    s.callBackType = type;
    s.callBackName = callback;
    return s;
  }
  static kite::Data data(const std::string& bytes) {
    kite::Data d;
    d.copy(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    return d;
  }
  // A layout whose root holds `child` (a project node).
  static std::string projectLayout(const std::string& file, bool withSpeed, float speed, const std::string& name,
                                   int actionTag) {
    flatbuffers::FlatBufferBuilder b;
    NodeSettings s = named(name);
    s.actionTag = actionTag;
    s.customProperty = "outer";
    auto options = sc::CreateProjectNodeOptions(b, test::widgetOptions(b, s), b.CreateString(file), withSpeed ? speed : 0);
    Trees children = {test::nodeTree(b, "ProjectNode", options)};
    return test::finishLayout(b, test::plainNode(b, named("holder"), children));
  }
  static Node* child(Node* parent, const std::string& name) { return parent ? parent->getChildByName(name) : nullptr; }
};

// The sheets are in the frame cache before the first node is built; every
// common setting reaches the node, absent structs read as the start values,
// and each node carries one extension-data component.
TEST_F(StudioLoaderTest, PlainLayoutSettings) {
  // The custom class builds a panel through the node reader, recording the cache.
  flatbuffers::FlatBufferBuilder probe;
  Trees kids = {test::plainNode(probe, named("probe"), {}, "TestPanel")};
  const std::string probeFile = dir.write("layout_probe.ksb", test::finishLayout(probe, test::plainNode(probe, named("r"), kids), {sheet}));
  ASSERT_NE(StudioLoader::createNode(probeFile), nullptr);
  EXPECT_TRUE(LoaderTestReader<kite::ui::Layout>::framesCachedFirst);

  const std::string file = dir.write("layout_plain.ksb", test::layoutPlain());
  Node* root = StudioLoader::createNode(file);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->getName(), "root");
  EXPECT_EQ(root->getPosition(), kite::Vec2(11, 12));
  EXPECT_FLOAT_EQ(root->getScaleX(), 2);
  EXPECT_FLOAT_EQ(root->getScaleY(), 3);
  EXPECT_FLOAT_EQ(root->getRotationSkewX(), 10);
  EXPECT_FLOAT_EQ(root->getRotationSkewY(), 20);
  EXPECT_EQ(root->getAnchorPoint(), kite::Vec2(0.25f, 1));
  EXPECT_EQ(root->getLocalZOrder(), 3);
  EXPECT_FALSE(root->isVisible());
  EXPECT_EQ(root->getContentSize().width, 40);
  EXPECT_EQ(root->getContentSize().height, 50);
  EXPECT_EQ(root->getOpacity(), 128);
  EXPECT_EQ(root->getColor().r, 10);
  EXPECT_EQ(root->getColor().g, 20);
  EXPECT_EQ(root->getColor().b, 30);
  EXPECT_EQ(root->getTag(), 42);
  EXPECT_TRUE(root->isCascadeColorEnabled());
  EXPECT_TRUE(root->isCascadeOpacityEnabled());
  auto* data = dynamic_cast<ComExtensionData*>(root->getComponent(ComExtensionData::COMPONENT_NAME));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->getActionTag(), 7);
  EXPECT_EQ(data->getCustomProperty(), "user");

  Node* bare = child(root, "bare");
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->getPosition(), kite::Vec2(0, 0));
  EXPECT_FLOAT_EQ(bare->getScaleX(), 1);
  EXPECT_EQ(bare->getAnchorPoint(), kite::Vec2(0, 0));
  EXPECT_EQ(bare->getColor().g, 255);
  EXPECT_EQ(bare->getOpacity(), 255);
  EXPECT_TRUE(bare->isVisible());
  EXPECT_NE(bare->getComponent(ComExtensionData::COMPONENT_NAME), nullptr);

  auto* layout = dynamic_cast<kite::ui::LayoutComponent*>(child(root, "layout")->getComponent(kite::ui::LayoutComponent::NAME));
  ASSERT_NE(layout, nullptr);
  // The edge is set after the percent flag and turns it off.
  EXPECT_FALSE(layout->isPositionPercentXEnabled());
  EXPECT_FALSE(layout->isPositionPercentYEnabled());
  EXPECT_FLOAT_EQ(layout->getPositionPercentX(), 0.25f);
  EXPECT_FLOAT_EQ(layout->getPositionPercentY(), 0.75f);
  EXPECT_TRUE(layout->isPercentWidthEnabled());
  EXPECT_FLOAT_EQ(layout->getPercentWidth(), 0.5f);
  EXPECT_TRUE(layout->isStretchHeightEnabled());
  EXPECT_EQ(layout->getHorizontalEdge(), kite::ui::LayoutComponent::HorizontalEdge::Left);
  EXPECT_EQ(layout->getVerticalEdge(), kite::ui::LayoutComponent::VerticalEdge::Top);
}

// Routes by the exact text after the last dot; a dotless name is its own extension.
TEST_F(StudioLoaderTest, FileKinds) {
  kite::FileUtils::getInstance()->addSearchPath(dir.path(), true);
  const std::string bytes = test::layoutPlain();
  struct Case {
    const char* name;
    bool loads;
  } cases[] = {{"layout.ksb", true}, {"a.b.ksb", true}, {"ksb", true},     {"layout.KSB", false},
               {"layout", false},    {"json", false},   {"layout.json", false}, {"layout.png", false}};
  for (const Case& c : cases) {
    dir.write(c.name, bytes);
    EXPECT_EQ(StudioLoader::createNode(c.name) != nullptr, c.loads) << c.name;
  }
  // With a callback only "ksb" routes; the JSON form gives null.
  auto ignore = [](kite::Ref*) {};
  EXPECT_NE(StudioLoader::createNode("a.b.ksb", ignore), nullptr);
  EXPECT_EQ(StudioLoader::createNode("layout.json", ignore), nullptr);
  EXPECT_EQ(StudioLoader::createNode(kite::Data(), ignore), nullptr);
  EXPECT_NE(StudioLoader::createNode(data(bytes), ignore), nullptr);

  // The timeline is a fresh clone of the cached action.
  flatbuffers::FlatBufferBuilder b;
  const std::string timed = dir.write("timed.ksb", test::finishLayout(b, test::plainNode(b, named("t")), {}, 30, 2));
  auto* first = StudioLoader::createTimeline(timed);
  auto* second = StudioLoader::createTimeline(timed);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->getDuration(), 30);
  auto* cache = timeline::ActionTimelineCache::getInstance();
  EXPECT_NE(cache->getLoadedActions().at(timed), first);
  EXPECT_EQ(StudioLoader::createTimeline(dir.path() + "timed.KSB"), nullptr);
}

// A class (or custom class) without a reader leaves its subtree out; its
// siblings are built, and the custom name is not retried as the class name.
TEST_F(StudioLoaderTest, UnknownClassDropsSubtree) {
  flatbuffers::FlatBufferBuilder b;
  Trees lost = {test::plainNode(b, named("lostChild"))};
  Trees children = {test::nodeTree(b, "Gadget", test::widgetOptions(b, named("gadget")), lost),
                    test::plainNode(b, named("fancy"), {}, "Fancy"), test::plainNode(b, named("kept")),
                    test::nodeTree(b, "Node", flatbuffers::Offset<void>(), {}, "")};
  const std::string file = dir.write("layout_unknown.ksb", test::finishLayout(b, test::plainNode(b, named("r"), children)));
  kite::test::LogCapture log;
  Node* root = StudioLoader::createNode(file);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->getChildrenCount(), 2);  // "kept" and the node without options
  EXPECT_NE(child(root, "kept"), nullptr);
  EXPECT_EQ(child(root, "gadget"), nullptr);
  EXPECT_EQ(child(root, "fancy"), nullptr);
  EXPECT_TRUE(log.contains("GadgetReader"));
  EXPECT_TRUE(log.contains("FancyReader"));
  // A failed lookup leaves nothing in the factory.
  EXPECT_EQ(kite::ObjectFactory::getInstance()->createObject("GadgetReader"), nullptr);
}

// The nested root takes the project node's settings and extension data; two
// project nodes of one file run distinct clones at the stored speed (absent: 0);
// a missing file gives a plain node with the settings.
TEST_F(StudioLoaderTest, ProjectNodes) {
  flatbuffers::FlatBufferBuilder inner;
  NodeSettings innerRoot = named("innerRoot");
  innerRoot.actionTag = 99;
  innerRoot.customProperty = "inner";
  innerRoot.position = sc::Position(5, 6);
  Trees innerKids = {test::plainNode(inner, named("innerChild"))};
  dir.write("inner.ksb", test::finishLayout(inner, test::plainNode(inner, innerRoot, innerKids), {}, 20, 1));
  kite::FileUtils::getInstance()->addSearchPath(dir.path(), true);

  struct Case {
    const char* file;
    bool withSpeed;
    float speed;
    bool nested;
  } cases[] = {{"inner.ksb", true, 2.5f, true}, {"inner.ksb", false, 0, true}, {"missing.ksb", true, 1, false},
               {"", true, 1, false}, {"broken.ksb", true, 1, false}};
  dir.write("broken.ksb", "not a layout buffer at all");
  kite::test::LogCapture log;
  std::vector<kitestudio::timeline::ActionTimeline*> actions;
  for (const Case& c : cases) {
    const std::string file = dir.write("outer.ksb", projectLayout(c.file, c.withSpeed, c.speed, "outer", 12));
    Node* holder = StudioLoader::createNode(file);
    ASSERT_NE(holder, nullptr) << c.file;
    Node* project = child(holder, "outer");
    ASSERT_NE(project, nullptr) << c.file;
    auto* data = dynamic_cast<ComExtensionData*>(project->getComponent(ComExtensionData::COMPONENT_NAME));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getActionTag(), 12) << c.file;
    EXPECT_EQ(data->getCustomProperty(), "outer") << c.file;
    EXPECT_EQ(project->getPosition(), kite::Vec2(0, 0)) << c.file;  // the project node's own position
    EXPECT_EQ(child(project, "innerChild") != nullptr, c.nested) << c.file;
    auto* action = dynamic_cast<kitestudio::timeline::ActionTimeline*>(project->getActionByTag(project->getTag()));
    EXPECT_EQ(action != nullptr, c.nested) << c.file;
    if (!action) continue;
    EXPECT_FLOAT_EQ(action->getTimeSpeed(), c.speed) << c.file;
    EXPECT_EQ(action->getCurrentFrame(), 0);
    actions.push_back(action);
  }
  EXPECT_TRUE(log.contains("layout broken.ksb: not a valid layout buffer"));
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_NE(actions[0], actions[1]);
  auto* prototype = timeline::ActionTimelineCache::getInstance()->getLoadedActions().at("inner.ksb");
  ASSERT_NE(prototype, nullptr);
  EXPECT_NE(prototype, actions[0]);
}

// A layout that nests itself, directly or through another file, builds the
// reopening node like a missing file, logged.
TEST_F(StudioLoaderTest, ProjectNodeCycles) {
  kite::FileUtils::getInstance()->addSearchPath(dir.path(), true);
  dir.write("self.ksb", projectLayout("self.ksb", true, 1, "again", 1));
  dir.write("ping.ksb", projectLayout("pong.ksb", true, 1, "toPong", 1));
  dir.write("pong.ksb", projectLayout("ping.ksb", true, 1, "toPing", 1));
  kite::test::LogCapture log;
  Node* self = StudioLoader::createNode(dir.path() + "self.ksb");
  ASSERT_NE(self, nullptr);
  Node* again = child(self, "again");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->getChildrenCount(), 0);
  EXPECT_TRUE(log.contains("nests itself"));

  Node* ping = StudioLoader::createNode(dir.path() + "ping.ksb");
  ASSERT_NE(ping, nullptr);
  Node* pong = child(ping, "toPong");  // pong's root, under the project node's settings
  ASSERT_NE(pong, nullptr);
  Node* back = child(pong, "toPing");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getChildrenCount(), 0);

  // A chain of distinct files stops at 32 files being loaded.
  for (int i = 0; i < 40; ++i)
    dir.write("chain" + std::to_string(i) + ".ksb",
              projectLayout("chain" + std::to_string(i + 1) + ".ksb", true, 1, "link", 1));
  log.clear();
  Node* link = StudioLoader::createNode("chain0.ksb");
  int depth = 0;
  while ((link = child(link, "link"))) ++depth;
  EXPECT_EQ(depth, 32);  // the 32nd link is the refused one, a plain node
  EXPECT_TRUE(log.contains("nested more than 32 deep"));
}

// "SimpleAudio" nodes carry an audio component with the file, loop and name,
// and the node settings.
TEST_F(StudioLoaderTest, AudioNode) {
  flatbuffers::FlatBufferBuilder b;
  auto file = sc::CreateResourceData(b, b.CreateString("sounds/hit.wav"), 0, 0);
  auto options = sc::CreateComAudioOptions(b, test::widgetOptions(b, named("sound")), b.CreateString("hitSound"), false,
                                           true, 80, file);
  Trees children = {test::nodeTree(b, "SimpleAudio", options)};
  const std::string path = dir.write("layout_audio.ksb", test::finishLayout(b, test::plainNode(b, named("r"), children)));
  Node* root = StudioLoader::createNode(path);
  ASSERT_NE(root, nullptr);
  Node* sound = child(root, "sound");
  ASSERT_NE(sound, nullptr);
  auto* audio = dynamic_cast<ComAudio*>(sound->getComponent("hitSound"));
  ASSERT_NE(audio, nullptr);
  EXPECT_STREQ(audio->getFile(), "sounds/hit.wav");
  EXPECT_TRUE(audio->isLoop());
  EXPECT_NE(sound->getComponent(ComExtensionData::COMPONENT_NAME), nullptr);
}

// Page views take layouts as pages and list views widgets as items; other
// children attach nowhere. The callback sees every node below the root.
TEST_F(StudioLoaderTest, PagesItemsAndCallback) {
  flatbuffers::FlatBufferBuilder b;
  Trees pageKids = {test::plainNode(b, named("page"), {}, "TestPanel"), test::plainNode(b, named("loosePageText"), {}, "TestWidget")};
  Trees listKids = {test::plainNode(b, named("item"), {}, "TestWidget"), test::plainNode(b, named("looseListNode"))};
  Trees children = {test::plainNode(b, named("pages"), pageKids, "TestPages"),
                    test::plainNode(b, named("list"), listKids, "TestList"), test::plainNode(b, named("plain"))};
  const std::string file = dir.write("layout_views.ksb", test::finishLayout(b, test::plainNode(b, named("root"), children)));
  std::vector<std::string> seen;
  Node* root = StudioLoader::createNode(file, [&seen](kite::Ref* ref) {
    auto* node = dynamic_cast<Node*>(ref);
    seen.push_back(node ? node->getName() : "?");
  });
  ASSERT_NE(root, nullptr);
  std::vector<std::string> expected = {"page", "loosePageText", "pages", "item", "looseListNode", "list", "plain"};
  EXPECT_EQ(seen, expected);
  auto* pages = dynamic_cast<kite::ui::PageView*>(child(root, "pages"));
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(pages->getPages().size(), 1);
  EXPECT_EQ(pages->getPages().at(0)->getName(), "page");
  auto* list = dynamic_cast<kite::ui::ListView*>(child(root, "list"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->getItems().size(), 1);
  EXPECT_EQ(list->getItems().at(0)->getName(), "item");
}

// Each of the three callback kinds binds from a handler; an unknown kind, an
// unknown name or a node that is no handler binds nothing.
TEST_F(StudioLoaderTest, BindCallback) {
  StudioLoader* loader = StudioLoader::getInstance();
  LoaderTestHandler* handler = LoaderTestHandler::create();
  handler->setName("h");
  Node* plain = Node::create();
  struct Case {
    const char* type;
    const char* name;
    bool bound;
  } cases[] = {{"Click", "tap", true},   {"Touch", "press", true}, {"Event", "change", true},
               {"Click", "press", false}, {"Other", "tap", false}, {"click", "tap", false}};
  for (const Case& c : cases) {
    kite::ui::Widget* widget = kite::ui::Widget::create();
    EXPECT_EQ(loader->bindCallback(c.name, c.type, widget, handler), c.bound) << c.type << " " << c.name;
    EXPECT_FALSE(loader->bindCallback(c.name, c.type, widget, plain));
    EXPECT_FALSE(loader->bindCallback(c.name, c.type, widget, nullptr));
  }
}

// The handler built most recently before a widget takes its callback, across
// files, until a root handler closes its own scope.
TEST_F(StudioLoaderTest, HandlerStackAcrossFiles) {
  StudioLoader* loader = StudioLoader::getInstance();
  flatbuffers::FlatBufferBuilder first;
  Trees deep = {test::plainNode(first, named("deepHandler"), {}, "TestHandler")};
  Trees firstKids = {test::plainNode(first, named("box"), deep)};
  const std::string firstFile = dir.write("first.ksb", test::finishLayout(first, test::plainNode(first, named("r1"), firstKids)));
  flatbuffers::FlatBufferBuilder second;
  Trees secondKids = {test::plainNode(second, widget("button", "Click", "tap"), {}, "TestWidget")};
  const std::string secondFile = dir.write("second.ksb", test::finishLayout(second, test::plainNode(second, named("r2"), secondKids)));
  flatbuffers::FlatBufferBuilder third;
  Trees thirdKids = {test::plainNode(third, widget("inner", "Touch", "press"), {}, "TestWidget")};
  const std::string thirdFile =
      dir.write("third.ksb", test::finishLayout(third, test::plainNode(third, named("rootHandler"), thirdKids, "TestHandler")));

  ASSERT_NE(StudioLoader::createNode(firstFile), nullptr);
  ASSERT_NE(loader->getCurrentCallbackHandler(), nullptr);
  EXPECT_EQ(loader->getCurrentCallbackHandler()->getName(), "deepHandler");
  Node* secondRoot = StudioLoader::createNode(secondFile);
  ASSERT_NE(secondRoot, nullptr);
  auto* button = dynamic_cast<LoaderTestWidget*>(child(secondRoot, "button"));
  ASSERT_NE(button, nullptr);
  button->fireRelease();
  EXPECT_EQ(LoaderTestHandler::calls, std::vector<std::string>({"deepHandler.tap"}));

  // A root handler binds its own widgets, then hands back the deeper handler.
  Node* thirdRoot = StudioLoader::createNode(thirdFile);
  ASSERT_NE(thirdRoot, nullptr);
  auto* inner = dynamic_cast<LoaderTestWidget*>(child(thirdRoot, "inner"));
  ASSERT_NE(inner, nullptr);
  inner->fireRelease();
  EXPECT_EQ(LoaderTestHandler::calls, std::vector<std::string>({"deepHandler.tap", "rootHandler.press"}));
  EXPECT_EQ(loader->getCallbackHandlers().size(), 1);
  EXPECT_EQ(loader->getCurrentCallbackHandler()->getName(), "deepHandler");
}

}  // namespace
}  // namespace kitestudio
