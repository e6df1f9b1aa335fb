// UI files of version 250 on, JSON and binary JSON: the widget tree, design
// sizes, sheets, animations and custom widgets; damaged binary files.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editor-support/studio/ActionObject.h"
#include "editor-support/studio/UIFileFixture.h"
#include "editor-support/studio/WidgetPropertiesReader.h"
#include "foundation/Scheduler.h"
#include "support/ImageFixtures.h"
#include "nodes/SpriteFrameCache.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/ListView.h"
#include "ui/PageView.h"
#include "ui/Text.h"

namespace kitestudio::test {
namespace {

using kite::ui::Widget;

// Three entries whose child arrays each hold the three entries again.
kite::test::Bytes cyclicEntries() {
  // Records: 0 root; 1 version, 2 widgetTree; 3 classname, 4 children;
  // 5-7 the entries; 8-13 their classname and children pairs.
  kite::test::BinaryJson doc = kite::test::binaryJson(R"({"version": "1.2.0.0", "widgetTree": {"classname": "Panel",
      "children": [{"classname": "Panel", "children": []}, {"classname": "Panel", "children": []},
                   {"classname": "Panel", "children": []}]}})");
  EXPECT_EQ(doc.nodeCount, 14u);
  for (size_t record : {9, 11, 13}) {
    doc.body[doc.node(record) + 4] = 3;
    kite::test::putLE32(doc.body, doc.node(record) + 12, 5 * 16);
  }
  return doc.file();
}

class UIFile0300Test : public UIFileTest {
 protected:
  // Loads `name` from the fixtures in its JSON or its binary form.
  Widget* load(const std::string& name, bool binary) {
    const std::string text = fixture(name);
    GUIReader* gui = GUIReader::getInstance();
    return binary ? gui->widgetFromBinaryFile(writeBinary(name + ".ksb", text))
                  : gui->widgetFromJsonFile(writeJson(name, text));
  }
  static int descendants(kite::Node* node) {
    int count = 0;
    for (kite::Node* child : node->getChildren()) count += 1 + descendants(child);
    return count;
  }
};

// One tree in both forms: old class names mapped to their readers, the
// zero-size root layout resized to the design size, children placed as the
// newer readers place them (pages, items, the anchor offset under a widget
// that is no layout), entries without a widget left out with their subtrees,
// the custom class read by the layout reader and given its JSON.
TEST_F(UIFile0300Test, TreeInBothForms) {
  for (const bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "JSON");
    kite::SpriteFrameCache::getInstance()->removeSpriteFrames();
    parser.calls.clear();
    Widget* root = load("ui_0300.json", binary);
    ASSERT_NE(root, nullptr);
    const std::string file = dir.path() + (binary ? "ui_0300.json.ksb" : "ui_0300.json");
    EXPECT_EQ(GUIReader::getInstance()->getFilePath(), dir.path());
    EXPECT_TRUE(GUIReader::getInstance()->getFileDesignSize(file).equals(kite::Size(960, 640)));
    ASSERT_NE(dynamic_cast<kite::ui::Layout*>(root), nullptr);
    EXPECT_EQ(root->getName(), "root");
    EXPECT_TRUE(root->getContentSize().equals(kite::Size(960, 640)));
    // Sheets are named relative to the file's folder only in JSON.
    EXPECT_EQ(kite::SpriteFrameCache::getInstance()->getSpriteFrameByName("arm.png") != nullptr, !binary);

    ASSERT_EQ(root->getChildrenCount(), 5);  // play, badge, list, pages, score
    auto* play = findAs<kite::ui::Button>(root, "play");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->getTitleText(), "Play");
    EXPECT_EQ(play->getActionTag(), 7);
    EXPECT_EQ(play->getPosition(), kite::Vec2(100, 50)) << "under a layout: unchanged";
    EXPECT_TRUE(play->getVirtualRendererSize().equals(kite::Size(8, 8))) << "hero.png from the file's folder";

    auto* badge = findAs<kite::ui::ImageView>(root, "badge");
    ASSERT_NE(badge, nullptr);
    auto* byPercent = findAs<kite::ui::Text>(badge, "byPercent");
    auto* byPoints = findAs<kite::ui::Text>(badge, "byPoints");
    ASSERT_TRUE(byPercent && byPoints);
    EXPECT_EQ(byPercent->getPositionPercent(), kite::Vec2(0.75f, 0.625f));
    EXPECT_EQ(byPoints->getPosition(), kite::Vec2(23, 14)) << "(3, 4) plus the 40 x 20 parent's anchor offset";

    auto* list = findAs<kite::ui::ListView>(root, "list");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getItems().size(), 2u);
    EXPECT_EQ(list->getItems().at(0)->getName(), "item1");
    EXPECT_EQ(list->getItems().at(1)->getName(), "item2");
    auto* pages = findAs<kite::ui::PageView>(root, "pages");
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->getPages().size(), 2u);
    EXPECT_EQ(pages->getPages().at(0)->getName(), "page1");
    EXPECT_EQ(pages->getPages().at(1)->getName(), "page2");
    EXPECT_EQ(find(root, "notAPage"), nullptr);
    EXPECT_EQ(find(root, "unknown"), nullptr);

    auto* score = findAs<ScorePanel>(root, "score");
    ASSERT_NE(score, nullptr);
    EXPECT_TRUE(score->getContentSize().equals(kite::Size(30, 10)));
    // The orphan under the unknown entry is a custom widget too: never built.
    ASSERT_EQ(parser.calls.size(), 1u);
    EXPECT_EQ(parser.calls[0].classType, "ScorePanel");
    EXPECT_EQ(parser.calls[0].widget, score);
    EXPECT_EQ(parser.calls[0].speed, 3);
  }
}

// The file's "animation" reaches the UI action manager under the file's
// name and plays on the tree it was loaded with.
TEST_F(UIFile0300Test, AnimationPlaysByName) {
  for (const bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "JSON");
    Widget* root = load("ui_0300.json", binary);
    ASSERT_NE(root, nullptr);
    root->onEnter();
    const char* file = binary ? "ui_0300.json.ksb" : "ui_0300.json";
    ASSERT_NE(ActionManagerEx::getInstance()->playActionByName(file, "slide"), nullptr);
    for (int i = 0; i < 6; ++i) kite::Director::getInstance()->getScheduler()->update(0.1f);
    EXPECT_GT(find(root, "play")->getPositionX(), 150) << "moving from 100 toward 300";
    root->onExit();
    ActionManagerEx::getInstance()->releaseActions();
  }
}

// Design sizes and the root's size by position: binary reads only the sizes
// before "widgetTree"; a size of 0 or less records the window size while the
// root takes the sizes as read. An "animation" call happens for every JSON
// file but only for binary files that have one.
TEST_F(UIFile0300Test, DesignSizesAndAnimationCalls) {
  struct Case {
    const char* text;
    bool binary;
    float recordedWidth, recordedHeight, rootWidth, rootHeight;
    bool actionsReplaced;
  } cases[] = {
      {R"({"version": "1.2.0.0", "designWidth": 300, "designHeight": 200,
           "widgetTree": {"classname": "Panel", "options": {}}})",
       false, 300, 200, 300, 200, true},
      {R"({"version": "1.2.0.0", "designWidth": 300, "designHeight": 200,
           "widgetTree": {"classname": "Panel", "options": {}}})",
       true, 300, 200, 300, 200, false},
      {R"({"version": "1.2.0.0", "widgetTree": {"classname": "Panel", "options": {}},
           "designWidth": 300, "designHeight": 200})",
       false, 300, 200, 300, 200, true},
      {R"({"version": "1.2.0.0", "widgetTree": {"classname": "Panel", "options": {}},
           "designWidth": 300, "designHeight": 200, "animation": {"actionlist": []}})",
       true, 960, 640, 0, 0, true},
      {R"({"version": "1.2.0.0", "designWidth": 0, "designHeight": 200,
           "widgetTree": {"classname": "Panel", "options": {}}})",
       false, 960, 640, 0, 200, true},
      {R"({"version": "1.2.0.0", "designWidth": 300, "designHeight": 200,
           "widgetTree": {"classname": "Panel", "options": {"width": 5, "height": 6}}})",
       false, 300, 200, 5, 6, true},
  };
  rapidjson::Document old;
  old.Parse(R"({"actionlist": [{"name": "old"}]})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ActionManagerEx::getInstance()->initWithDictionary("size.ui", old, nullptr);
    GUIReader* gui = GUIReader::getInstance();
    Widget* root = c.binary ? gui->widgetFromBinaryFile(writeBinary("size.ui", c.text))
                            : gui->widgetFromJsonFile(writeJson("size.ui", c.text));
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(gui->getFileDesignSize(dir.path() + "size.ui").equals(kite::Size(c.recordedWidth, c.recordedHeight)));
    EXPECT_TRUE(root->getContentSize().equals(kite::Size(c.rootWidth, c.rootHeight)));
    EXPECT_EQ(ActionManagerEx::getInstance()->getActionByName("size.ui", "old") == nullptr, c.actionsReplaced);
  }
}

// Damaged or odd binary files: only the node types the format names are
// walked, and child arrays leading back to their own entries build no more
// widgets than the document has records.
TEST_F(UIFile0300Test, BinaryWalksOnlyWhatTheFormatNames) {
  struct Case {
    const char* text;
    bool root;
    int descendants;
  } cases[] = {
      {R"(["1.2.0.0"])", false, 0},
      {R"({"version": "1.2.0.0", "widgetTree": [{"classname": "Panel"}]})", false, 0},
      {R"({"version": "1.2.0.0", "widgetTree": "Panel"})", false, 0},
      {R"({"version": "1.2.0.0", "widgetTree": {"classname": ""}})", false, 0},
      {R"({"version": "1.2.0.0", "widgetTree": {"classname": "ButtonReader"}})", false, 0},
      {R"({"version": "1.2.0.0", "widgetTree": {"classname": "Panel", "children": {"a": {"classname": "Button"}}}})",
       true, 0},
      {R"({"version": "1.2.0.0", "widgetTree": {"classname": "Panel",
           "children": ["Button", 3, [{"classname": "Button"}], {"classname": "Button"}]}})",
       true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Widget* root = GUIReader::getInstance()->widgetFromBinaryFile(writeBinary("odd.ksb", c.text));
    EXPECT_EQ(root != nullptr, c.root);
    if (root) {
      EXPECT_EQ(descendants(root), c.descendants);
    }
  }

  const std::string path = dir.path() + "cycle.ksb";
  ASSERT_TRUE(kite::test::writeFile(path, cyclicEntries()));
  Widget* root = GUIReader::getInstance()->widgetFromBinaryFile(path);
  ASSERT_NE(root, nullptr);
  EXPECT_LT(descendants(root), 32) << "3^64 entries without a bound";
  EXPECT_TRUE(log.contains("widget entries repeat"));
}

}  // namespace
}  // namespace kitestudio::test

namespace kitestudio::test {
namespace {

// Writes the fuzz target's seeds (run with --gtest_also_run_disabled_tests
// from the source root): the UI file fixtures in both forms, the JSON
// layout, entries that hold themselves and offsets past the body.
TEST(UIFileSeeds, DISABLED_WriteFuzzSeeds) {
  const std::string dir = "tests/fuzz/corpus/ui_file/";
  auto fixtureText = [](const std::string& name) {
    const kite::test::Bytes bytes = kite::test::readFile(kite::test::fixturePath("studio/" + name));
    return std::string(bytes.begin(), bytes.end());
  };
  for (const char* name : {"ui_0300.json", "ui_0250.json", "ui_frame.json", "layout_nodes.json"}) {
    const std::string text = fixtureText(name);
    ASSERT_TRUE(kite::test::writeFile(dir + name, kite::test::Bytes(text.begin(), text.end())));
  }
  for (const char* name : {"ui_0300", "ui_frame"})
    ASSERT_TRUE(kite::test::writeFile(dir + name + ".ksb",
                                      kite::test::binaryJson(fixtureText(std::string(name) + ".json")).file(true)));
  ASSERT_TRUE(kite::test::writeFile(dir + "cyclic_entries.ksb", cyclicEntries()));
  kite::test::BinaryJson past = kite::test::binaryJson(fixtureText("ui_frame.json"));
  kite::test::putLE32(past.body, past.node(4) + 12, 0xFFFFFF00);
  kite::test::putLE32(past.body, past.node(5) + 8, 0x7FFFFFF0);
  ASSERT_TRUE(kite::test::writeFile(dir + "offsets_past_body.ksb", past.file()));
}

}  // namespace
}  // namespace kitestudio::test
