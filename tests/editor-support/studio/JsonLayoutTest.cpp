// The studio loader's JSON route: node loaders by class name, the common node
// keys, components, children, widgets through the older UI file's reader,
// sub-graphs and their cycles, the recorded paths and the file's timeline.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor-support/studio/ComAudio.h"
#include "editor-support/studio/StudioLoader.h"
#include "editor-support/studio/UIFileFixture.h"
#include "editor-support/studio/timeline/ActionTimeline.h"
#include "foundation/FileUtils.h"
#include "nodes/SheetFixtures.h"
#include "nodes/Sprite.h"
#include "particles-tilemaps/ParticleSystemQuad.h"
#include "particles-tilemaps/TMXTiledMap.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/ListView.h"
#include "ui/PageView.h"
#include "ui/Text.h"

namespace kitestudio::test {
namespace {

using kite::Node;
using kite::StudioLoader;

// The layouts in <folder>/ui/, the folder itself a search path, so nested
// files and particle files are found by relative names.
class JsonLayoutTest : public UIFileTest {
 protected:
  void SetUp() override {
    UIFileTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    searchPaths = kite::FileUtils::getInstance()->getSearchPaths();
    kite::FileUtils::getInstance()->addSearchPath(dir.path(), true);
    for (const char* name : {"layout_nodes.json", "layout_sub.json", "layout_loop.json"})
      writeJson(std::string("ui/") + name, fixture(name));
    const kite::test::Bytes sheetBytes = kite::test::readFile(sheet);
    dir.write("ui/hero.plist", std::string(sheetBytes.begin(), sheetBytes.end()));
    ASSERT_TRUE(kite::test::writeFile(dir.path() + "ui/hero.png", png()));
    ASSERT_TRUE(kite::test::writeFile(dir.path() + "ui/panel.png", png()));
    using namespace kite::test::plist;
    dir.write("fire.plist", document(dict({{"maxParticles", integer(5)}, {"textureFileName", str("hero.png")}})));
  }
  void TearDown() override {
    if (!manager) return;
    kite::FileUtils::getInstance()->setSearchPaths(searchPaths);
    StudioLoader::destroyInstance();
    UIFileTest::TearDown();
  }
  StudioLoader* loader() { return StudioLoader::getInstance(); }
  Node* load(const char* name) { return loader()->createNodeFromJson(dir.path() + "ui/" + name); }
  static int actionTag(Node* node) {
    auto* data = dynamic_cast<timeline::ActionTimelineData*>(node ? node->getUserObject() : nullptr);
    return data ? data->getActionTag() : -1;
  }

  std::vector<std::string> searchPaths;
};

TEST_F(JsonLayoutTest, NodesOfEveryLoader) {
  Node* root = load("layout_nodes.json");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(loader()->getJsonLayoutVersion(), "2.1.0");
  EXPECT_EQ(root->getTag(), 1);
  EXPECT_TRUE(root->isVisible());
  EXPECT_TRUE(root->getContentSize().equals(kite::Size(200, 100)));
  auto* audio = dynamic_cast<ComAudio*>(root->getComponent("music"));
  ASSERT_NE(audio, nullptr);
  EXPECT_TRUE(audio->isEnabled());
  EXPECT_STREQ(audio->getFile(), "song.ogg");
  EXPECT_TRUE(audio->isLoop());
  EXPECT_EQ(root->getComponent("skipped"), nullptr);
  // Sprites 2, 3; particles 4, 40, 41 and 42 (a missing file: a system of
  // capacity 0); the map; sub-graphs 6, 60; widgets 7, 9, 10, 12.
  EXPECT_EQ(root->getChildrenCount(), 13);
  for (int tag : {13, 14, 140}) EXPECT_EQ(root->getChildByTag(tag), nullptr) << tag;
  auto* empty = dynamic_cast<kite::ParticleSystem*>(root->getChildByTag(42));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->getTotalParticles(), 0);

  auto* frameSprite = dynamic_cast<kite::Sprite*>(root->getChildByTag(2));
  ASSERT_NE(frameSprite, nullptr);
  EXPECT_TRUE(frameSprite->getContentSize().equals(kite::Size(4, 4))) << "the sheet's frame arm.png";
  EXPECT_EQ(frameSprite->getPosition(), kite::Vec2(5, 6));
  EXPECT_TRUE(frameSprite->isFlippedX());
  EXPECT_EQ(frameSprite->getOpacity(), 128);
  EXPECT_EQ(frameSprite->getColor(), kite::Color3B(255, 0, 255));
  EXPECT_EQ(frameSprite->getAnchorPoint(), kite::Vec2(0, 0.5f));
  EXPECT_EQ(actionTag(frameSprite), 11);
  auto* fileSprite = dynamic_cast<kite::Sprite*>(root->getChildByTag(3));
  ASSERT_NE(fileSprite, nullptr);
  EXPECT_FALSE(fileSprite->isVisible()) << "no \"visible\": hidden";
  EXPECT_TRUE(fileSprite->getContentSize().equals(kite::Size(8, 8))) << "panel.png behind the JSON path";

  struct Particles {
    int tag, total;
  } particles[] = {{4, 0}, {40, 12}, {41, 5}};
  for (const Particles& p : particles) {
    auto* system = dynamic_cast<kite::ParticleSystemQuad*>(root->getChildByTag(p.tag));
    ASSERT_NE(system, nullptr) << p.tag;
    EXPECT_EQ(system->getTotalParticles(), p.total) << p.tag;
  }
  EXPECT_EQ(root->getChildByTag(4)->getPosition(), kite::Vec2(7, 0));
  kite::TMXTiledMap* map = nullptr;
  for (Node* child : root->getChildren())
    if (auto* found = dynamic_cast<kite::TMXTiledMap*>(child)) map = found;
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->getTag(), -1) << "no common keys for tile maps";
  EXPECT_EQ(map->getPosition(), kite::Vec2(0, 0));
  EXPECT_TRUE(map->isVisible());

  Node* sub = root->getChildByTag(6);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->getPosition(), kite::Vec2(3, 0)) << "the sub-graph's own keys over the nested root";
  ASSERT_NE(sub->getChildByTag(601), nullptr);
  EXPECT_EQ(root->getChildByTag(60)->getChildrenCount(), 0) << "no file: a plain node";

  // Widgets: no common node keys (so visible), skew and action tag applied;
  // the children of a widget that is no layout take its anchor offset, also
  // after a sub-graph of version "3.x".
  auto* image = dynamic_cast<kite::ui::ImageView*>(root->getChildByTag(7));
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(image->isVisible());
  EXPECT_EQ(image->getName(), "img");
  EXPECT_FLOAT_EQ(image->getSkewX(), 5);
  EXPECT_EQ(actionTag(image), 21);
  ASSERT_NE(image->getChildByTag(8), nullptr);
  EXPECT_EQ(image->getChildByTag(8)->getPosition(), kite::Vec2(21, 12));
  auto* byPercent = dynamic_cast<kite::ui::Widget*>(image->getChildByTag(80));
  ASSERT_NE(byPercent, nullptr);
  EXPECT_EQ(byPercent->getPositionPercent(), kite::Vec2(0.75f, 0.625f));
  auto* list = dynamic_cast<kite::ui::ListView*>(root->getChildByTag(9));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->getItems().size(), 1u) << "a plain node is no item";
  EXPECT_EQ(list->getItems().at(0)->getTag(), 90);
  auto* pages = dynamic_cast<kite::ui::PageView*>(root->getChildByTag(10));
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(pages->getPages().size(), 1u) << "a button is no page";
  EXPECT_EQ(pages->getPages().at(0)->getTag(), 100);
  auto* score = dynamic_cast<ScorePanel*>(root->getChildByTag(12));
  ASSERT_NE(score, nullptr);
  EXPECT_TRUE(score->getContentSize().equals(kite::Size(30, 10))) << "read by the layout reader";
  ASSERT_EQ(parser.calls.size(), 1u);
  EXPECT_EQ(parser.calls[0].widget, score);
  EXPECT_EQ(parser.calls[0].speed, 5);

  // The file's timeline went to the timeline cache with the same name.
  EXPECT_NE(StudioLoader::createTimeline(dir.path() + "ui/layout_nodes.json"), nullptr);
}

// The record flag sets the JSON path and the GUI reader's file path to the
// file's folder, or clears both: a relative sprite file is then looked up
// without the folder (and is not found in the search path's root).
TEST_F(JsonLayoutTest, RecordFlagSetsOrClearsPaths) {
  for (const bool record : {true, false}) {
    SCOPED_TRACE(record);
    loader()->setRecordJsonPath(record);
    GUIReader::getInstance()->setFilePath("stale/");
    Node* root = load("layout_nodes.json");
    ASSERT_NE(root, nullptr);
    const std::string expected = record ? dir.path() + "ui/" : "";
    EXPECT_EQ(loader()->getJsonPath(), expected);
    EXPECT_EQ(GUIReader::getInstance()->getFilePath(), expected);
    auto* fileSprite = dynamic_cast<kite::Sprite*>(root->getChildByTag(3));
    ASSERT_NE(fileSprite, nullptr);
    EXPECT_TRUE(fileSprite->getContentSize().equals(record ? kite::Size(8, 8) : kite::Size(0, 0)));
  }
}

// A layout that includes itself: the looping sub-graph gives no node, its
// sibling loads.
TEST_F(JsonLayoutTest, SubGraphCycleStops) {
  Node* root = load("layout_loop.json");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->getChildrenCount(), 1);
  EXPECT_NE(root->getChildByTag(3), nullptr);
  EXPECT_TRUE(log.contains("nests itself"));
}

// Version "3.x" keeps child widget positions; any other version shifts the
// children of a widget that is no layout. Layout parents never shift.
TEST_F(JsonLayoutTest, PositionCorrectionByVersion) {
  struct Case {
    const char* version;  // null: no "kiteVersion"
    const char* parent;
    kite::Vec2 position;
  } cases[] = {{"3.x", "ImageView", {1, 2}}, {"2.1", "ImageView", {21, 12}}, {nullptr, "ImageView", {21, 12}},
               {"2.1", "Panel", {1, 2}}};
  for (const Case& c : cases) {
    const std::string version = c.version ? std::string(R"("kiteVersion": ")") + c.version + "\", " : "";
    const std::string text = "{" + version + R"("nodeTree": {"classname": ")" + c.parent +
                             R"(", "options": {"classname": ")" + c.parent +
                             R"(", "ignoreSize": false, "width": 40, "height": 20, "anchorPointX": 0.5,
        "anchorPointY": 0.5}, "children": [{"classname": "Button",
        "options": {"classname": "Button", "tag": 8, "x": 1, "y": 2}}]}})";
    Node* root = loader()->loadNodeWithContent(text);
    ASSERT_NE(root, nullptr) << text;
    ASSERT_NE(root->getChildByTag(8), nullptr) << text;
    EXPECT_EQ(root->getChildByTag(8)->getPosition(), c.position) << text;
  }
  // Not a layout: nothing to build.
  for (const char* text : {"", "[]", R"({"nodeTree": []})", R"({"nodeTree": {"classname": "Nope"}})",
                           R"({"nodeTree": {"classname": "Widget", "options": {}}})"})
    EXPECT_EQ(loader()->loadNodeWithContent(text), nullptr) << text;
  EXPECT_EQ(loader()->createNodeFromJson(dir.path() + "missing.json"), nullptr);
}

// Class-name tests: a custom widget is what the factory makes as a widget;
// the probe of a shared reader is type-checked and left alone.
TEST_F(JsonLayoutTest, WidgetClassTests) {
  struct Case {
    const char* name;
    bool widget, custom;
  } cases[] = {{"Panel", true, false},         {"Label", true, false},       {"Widget", true, false},
               {"ScorePanel", false, true},    {"ButtonReader", false, false}, {"Sprite", false, false},
               {"", false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(loader()->isWidget(c.name), c.widget) << c.name;
    EXPECT_EQ(loader()->isCustomWidget(c.name), c.custom) << c.name;
  }
  EXPECT_EQ(loader()->loadNodeWithContent(
                R"({"nodeTree": {"classname": "Widget", "options": {"classname": "ButtonReader"}}})"),
            nullptr);
  // The reader the probes met still reads.
  Node* root = loader()->loadNodeWithContent(
      R"({"nodeTree": {"classname": "Button", "options": {"classname": "Button", "name": "still"}}})");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->getName(), "still");
  EXPECT_EQ(loader()->getWidgetReaderClassName(dynamic_cast<kite::ui::Widget*>(root)), "ButtonReader");
}

}  // namespace
}  // namespace kitestudio::test
