// The older UI files and JSON layouts under test: the fixtures of
// tests/fixtures/studio copied into the sheet test's folder (hero.plist,
// hero.png, a 960 x 640 view), their binary twins written by the test
// writer, and a registered script-style custom widget ("ScorePanel", a
// layout) whose parser records its calls.
#pragma once

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "editor-support/studio/ActionManagerEx.h"
#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/StudioSheetTest.h"
#include "nodes/Node.h"
#include "support/BinaryJson.h"
#include "support/LogCapture.h"
#include "support/TestGLView.h"
#include "ui/Layout.h"

namespace kitestudio::test {

class ScorePanel : public kite::ui::Layout {
 public:
  static kite::Ref* createInstance() {
    auto* panel = new ScorePanel();
    panel->init();
    panel->autorelease();
    return panel;
  }
};

// Stands for the script bindings' custom widget reader.
class ScorePanelParser : public kite::Ref {
 public:
  struct Call {
    std::string classType;
    kite::Ref* widget;
    int speed;  // -1 when the document has none
  };
  void parse(const std::string& classType, kite::Ref* widget, const rapidjson::Value& document) {
    const bool hasSpeed = document.IsObject() && document.HasMember("speed") && document["speed"].IsInt();
    calls.push_back({classType, widget, hasSpeed ? document["speed"].GetInt() : -1});
  }
  std::vector<Call> calls;
};

class UIFileTest : public StudioSheetTest {
 protected:
  void SetUp() override {
    StudioSheetTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    kite::Director::getInstance()->setOpenGLView(kite::test::TestGLView::create(960, 640));
    GUIReader::getInstance()->registerCustomWidget("ScorePanel", &ScorePanel::createInstance, &parser,
                                                   static_cast<SEL_ParseEvent>(&ScorePanelParser::parse));
  }
  void TearDown() override {
    if (!manager) return;
    ActionManagerEx::destroyInstance();
    GUIReader::destroyInstance();
    kite::Director::getInstance()->setContentScaleFactor(1.0f);
    StudioSheetTest::TearDown();
  }
  static std::string fixture(const std::string& name) {
    const kite::test::Bytes bytes = kite::test::readFile(kite::test::fixturePath("studio/" + name));
    return std::string(bytes.begin(), bytes.end());
  }
  // `text` as the file `name` in the test folder; its path.
  std::string writeJson(const std::string& name, const std::string& text) { return dir.write(name, text); }
  std::string writeBinary(const std::string& name, const std::string& text) {
    const std::string path = dir.path() + name;
    EXPECT_TRUE(kite::test::writeFile(path, kite::test::binaryJson(text).file())) << name;
    return path;
  }
  // Depth first, the first node of that name below (and including) `node`.
  static kite::Node* find(kite::Node* node, const std::string& name) {
    if (!node) return nullptr;
    if (node->getName() == name) return node;
    for (kite::Node* child : node->getChildren())
      if (kite::Node* found = find(child, name)) return found;
    return nullptr;
  }
  template <class T>
  static T* findAs(kite::Node* node, const std::string& name) {
    return dynamic_cast<T*>(find(node, name));
  }

  ScorePanelParser parser;
  kite::test::LogCapture log;
};

}  // namespace kitestudio::test
