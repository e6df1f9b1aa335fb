// Scene files for the scene reader tests: JSON text whose members stand
// where the binary form reads them by position (gaps padded), the binary
// twin written by the test writer, and a frame test folder holding the
// files the components load.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/Director.h"
#include "editor-support/studio/ActionManagerEx.h"
#include "editor-support/studio/ArmatureDataManager.h"
#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/SceneReader.h"
#include "editor-support/studio/TriggerMng.h"
#include "nodes/SheetFixtures.h"
#include "nodes/SpriteFrameCache.h"
#include "particles-tilemaps/TMXFixtures.h"
#include "support/BinaryJson.h"
#include "support/ClearPool.h"

namespace kitestudio::test {

// An object of `count` members: `members` by position ("key": value text),
// every other position a padding member.
inline std::string positional(const std::map<int, std::string>& members, int count) {
  std::string out = "{";
  for (int i = 0; i < count; ++i) {
    if (i) out += ",";
    auto it = members.find(i);
    out += it != members.end() ? it->second : "\"pad" + std::to_string(i) + "\":0";
  }
  return out + "}";
}

inline std::string quoted(const std::string& text) { return "\"" + text + "\""; }

inline std::string list(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
  return out + "]";
}

// A component entry: class name at 1, name at 2, file data at 4 (at 3 for
// attributes), loop at 5, movement at 6.
struct SceneComponent {
  std::string className{};
  std::string path{};
  int type = 0;
  std::string name{};
  std::string plist{};
  int loop = 0;
  std::string movement{};
};

inline std::string componentJson(const SceneComponent& c) {
  const std::string fileData = "\"fileData\":{\"path\":" + quoted(c.path) + ",\"plistFile\":" + quoted(c.plist) +
                               ",\"resourceType\":" + std::to_string(c.type) + "}";
  const bool attribute = c.className == "KTComAttribute";
  return positional({{0, "\"__type\":\"ComponentObjectData\""},
                     {1, "\"classname\":" + quoted(c.className)},
                     {2, "\"name\":" + quoted(c.name)},
                     {attribute ? 3 : 4, fileData},
                     {5, "\"loop\":" + std::to_string(c.loop)},
                     {6, "\"selectedactionname\":" + quoted(c.movement)}},
                    7);
}

// A game object: class name at 1, up to ten properties from 2, children at
// 12, components at 13.
inline std::string gameObject(const std::vector<std::string>& properties, const std::vector<std::string>& children = {},
                              const std::vector<std::string>& components = {},
                              const std::string& className = "KTNode") {
  std::map<int, std::string> members{{0, "\"__type\":\"GameObject\""}, {1, "\"classname\":" + quoted(className)}};
  for (size_t i = 0; i < properties.size(); ++i) members[int(i) + 2] = properties[i];
  members[12] = "\"gameobjects\":" + list(children);
  members[13] = "\"components\":" + list(components);
  return positional(members, 14);
}

// The root: class name at 0, up to ten properties from 1, children at 11,
// triggers at 13, components at 15.
inline std::string sceneRoot(const std::vector<std::string>& properties, const std::vector<std::string>& children,
                             const std::vector<std::string>& components = {}, const std::string& triggers = "[]") {
  std::map<int, std::string> members{{0, "\"classname\":\"KTNode\""}};
  for (size_t i = 0; i < properties.size(); ++i) members[int(i) + 1] = properties[i];
  members[11] = "\"gameobjects\":" + list(children);
  members[13] = "\"Triggers\":" + triggers;
  members[15] = "\"components\":" + list(components);
  return positional(members, 16);
}

// A 64 x 64 frame test (tiles.png: four 32 x 16 tiles, red, green, blue,
// white) whose folder also holds a sheet, a map, particles and a UI panel;
// each test ends with the scene reader and its managers taken down.
class SceneTest : public kite::test::TilesetFrameTest {
 protected:
  void SetUp() override {
    TilesetFrameTest::SetUp();
    if (IsSkipped()) return;
    using namespace kite::test::plist;
    auto frame = [](const char* rect) {
      return dict({{"frame", str(rect)},
                   {"offset", str("{0,0}")},
                   {"rotated", boolean(false)},
                   {"sourceSize", str("{32,16}")}});
    };
    sheet = dir.write("sheet.plist", document(dict({{"frames", dict({{"green.png", frame("{{32,0},{32,16}}")},
                                                                     {"blue.png", frame("{{64,0},{32,16}}")}})},
                                                    {"metadata", dict({{"format", integer(2)}})}})));
    // The sheet's image is named after it.
    kite::test::writeFile(dir.path() + "sheet.png", kite::test::readFile(dir.path() + "tiles.png"));
    using kite::test::layerElement;
    map = dir.write("map.tmx", kite::test::mapText(kite::test::tilesetElement("t", 1, 32, 16, "tiles.png") +
                                                       layerElement("ground", 2, 1, {3, 1}),
                                                   2, 1, 32, 16));
    particles = dir.write("fire.plist", document(dict({{"maxParticles", integer(4)},
                                                       {"textureFileName", str("tiles.png")},
                                                       {"sourcePositionx", real(30)},
                                                       {"sourcePositiony", real(20)}})));
    // A 16 x 16 yellow panel, a UI file in both forms.
    const std::string ui = R"({"version":"1.6.0.0","designWidth":16,"designHeight":16,"widgetTree":{)"
                           R"("classname":"Panel","options":{"name":"panel","width":16,"height":16,"colorType":1,)"
                           R"("bgColorR":255,"bgColorG":255,"bgColorB":0,"bgColorOpacity":255},"children":[]}})";
    panel = dir.write("panel.json", ui);
    panelBinary = dir.path() + "panel.ksb";
    kite::test::writeFile(panelBinary, kite::test::binaryJson(ui).file());
  }
  void TearDown() override {
    if (!IsSkipped()) {
      SceneReader::destroyInstance();
      GUIReader::destroyInstance();
      ActionManagerEx::destroyInstance();
      ArmatureDataManager::destroyInstance();
      kite::SpriteFrameCache::destroyInstance();
      kite::test::clearPool();
    }
    TilesetFrameTest::TearDown();
  }
  // The scene as "<name>.json" and its binary twin "<name>.ksb"; the path
  // of the file of that form.
  std::string writeScene(const std::string& name, const std::string& json, bool binary) {
    const std::string jsonPath = dir.write(name + ".json", json);
    const kite::test::BinaryJson doc = kite::test::binaryJson(json);
    EXPECT_FALSE(doc.body.empty()) << json;
    const std::string ksbPath = dir.path() + name + ".ksb";
    EXPECT_TRUE(kite::test::writeFile(ksbPath, doc.file()));
    return binary ? ksbPath : jsonPath;
  }
  kite::Node* load(const std::string& name, const std::string& json, bool binary,
                   SceneReader::AttachComponentType mode = SceneReader::ATTACH_EMPTY_NODE) {
    return SceneReader::getInstance()->createNodeWithSceneFile(writeScene(name, json, binary), mode);
  }

  std::string sheet, map, particles, panel, panelBinary;
};

}  // namespace kitestudio::test
