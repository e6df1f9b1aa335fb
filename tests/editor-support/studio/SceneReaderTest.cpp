// Scene files in both forms through the scene reader: game objects and their
// properties, attach modes, components by name, the component callback and
// damaged files.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <functional>
#include <string>
#include <vector>

#include "editor-support/studio/ComAttribute.h"
#include "editor-support/studio/ComAudio.h"
#include "editor-support/studio/ComController.h"
#include "editor-support/studio/ComRender.h"
#include "editor-support/studio/KiteLoader.h"
#include "editor-support/studio/SceneEntry.h"
#include "editor-support/studio/SceneFixtures.h"
#include "nodes/Sprite.h"
#include "support/LogCapture.h"
#include "support/WavFile.h"
#include "support/ClearPool.h"

namespace kitestudio {
namespace {

using test::componentJson;
using test::gameObject;
using test::SceneComponent;
using test::sceneRoot;

class SceneReaderTest : public test::SceneTest {
 protected:
  // A game object whose child array points back at the object itself.
  static kite::test::BinaryJson selfPointing() {
    kite::test::BinaryJson doc = kite::test::binaryJson(sceneRoot({}, {gameObject({}, {gameObject({})})}));
    // Breadth first: the root (0), its 16 members (1-16), the outer object
    // (17), its 14 members (18-31, children at 30).
    kite::test::putLE32(doc.body, doc.node(30) + 12, 17 * 16);
    return doc;
  }
  // Every object of a document, depth first.
  static std::vector<rapidjson::Value*> objectsOf(rapidjson::Value& value) {
    std::vector<rapidjson::Value*> out;
    std::function<void(rapidjson::Value&)> collect = [&](rapidjson::Value& v) {
      if (v.IsObject()) {
        out.push_back(&v);
        for (auto& m : v.GetObject()) collect(m.value);
      } else if (v.IsArray()) {
        for (auto& e : v.GetArray()) collect(e);
      }
    };
    collect(value);
    return out;
  }
};

// Every property of both forms, the defaults of absent ones, a skipped
// object with its subtree and the tag search.
TEST_F(SceneReaderTest, GameObjectsAndProperties) {
  const std::string nested = gameObject({"\"objecttag\":9", "\"name\":\"deep\""});
  const std::string scene =
      sceneRoot({"\"objecttag\":10", "\"name\":\"root\""},
                {gameObject({"\"x\":12.5", "\"y\":-3", "\"visible\":0", "\"objecttag\":7", "\"zorder\":3",
                             "\"scalex\":1.00000009", "\"scaley\":1.00000009", "\"rotation\":45", "\"name\":\"a\"",
                             "\"CanvasSize\":{\"_width\":960,\"_height\":640}"},
                            {nested}),
                 gameObject({}), gameObject({"\"objecttag\":9"}, {}, {}, "KTOther")});
  for (const bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "json");
    SceneReader* reader = SceneReader::getInstance();
    kite::Node* root = load("props", scene, binary);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "root");
    ASSERT_EQ(root->getChildrenCount(), 2);
    kite::Node* a = root->getChildren().at(0);
    EXPECT_FLOAT_EQ(a->getPositionX(), 12.5f);
    EXPECT_FLOAT_EQ(a->getPositionY(), -3.0f);
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(a->getTag(), 7);
    EXPECT_EQ(a->getLocalZOrder(), 3);
    // The binary form cuts every decimal but "scaley" to seven digits.
    EXPECT_EQ(a->getScaleX(), binary ? 1.0f : 1.00000009f);
    EXPECT_EQ(a->getScaleY(), 1.00000009f);
    EXPECT_NE(a->getScaleY(), 1.0f);
    EXPECT_FLOAT_EQ(a->getRotation(), 45.0f);
    EXPECT_EQ(a->getName(), "a");
    EXPECT_EQ(a->getContentSize().width, binary ? 0.0f : 960.0f);
    EXPECT_EQ(a->getContentSize().height, binary ? 0.0f : 640.0f);
    kite::Node* plain = root->getChildren().at(1);
    EXPECT_EQ(plain->getTag(), -1);
    EXPECT_TRUE(plain->isVisible());
    EXPECT_EQ(plain->getScaleX(), 1.0f);
    EXPECT_EQ(plain->getScaleY(), 1.0f);
    EXPECT_EQ(reader->getNodeByTag(10), root);
    ASSERT_NE(reader->getNodeByTag(9), nullptr);
    EXPECT_EQ(reader->getNodeByTag(9)->getName(), "deep");
    EXPECT_EQ(reader->getNodeByTag(-1), plain);
    EXPECT_EQ(reader->getNodeByTag(99), nullptr);
    EXPECT_EQ(reader->getAttachComponentType(), SceneReader::ATTACH_EMPTY_NODE);
  }
  EXPECT_STREQ(SceneReader::sceneReaderVersion(), "1.0.0.0");
}

// The reader holds the last load's root, so getNodeByTag keeps working once
// the caller has let the tree go; the next load lets it go.
TEST_F(SceneReaderTest, LastRootHeldUntilTheNextLoad) {
  SceneReader* reader = SceneReader::getInstance();
  kite::Node* root = load("held", sceneRoot({"\"objecttag\":4"}, {gameObject({"\"objecttag\":5"})}), false);
  ASSERT_NE(root, nullptr);
  kite::test::clearPool();
  EXPECT_EQ(root->getReferenceCount(), 1u);
  ASSERT_EQ(reader->getNodeByTag(5), root->getChildren().at(0));
  EXPECT_EQ(reader->createNodeWithSceneFile(dir.path() + "missing.json"), nullptr);
  EXPECT_EQ(reader->getNodeByTag(5), nullptr);
}

// Extensions in lower case; any other gives the message with the name as
// its argument; unreadable files give null and forget the last scene.
TEST_F(SceneReaderTest, ExtensionsAndUnreadableFiles) {
  SceneReader* reader = SceneReader::getInstance();
  const std::string scene = sceneRoot({"\"objecttag\":4"}, {});
  writeScene("upper", scene, false);
  kite::test::writeFile(dir.path() + "UPPER.KSB", kite::test::readFile(dir.path() + "upper.ksb"));
  kite::test::writeFile(dir.path() + "UPPER.JSON", kite::test::readFile(dir.path() + "upper.json"));
  for (const char* name : {"UPPER.KSB", "UPPER.JSON"}) {
    ASSERT_NE(reader->createNodeWithSceneFile(dir.path() + name), nullptr) << name;
    EXPECT_NE(reader->getNodeByTag(4), nullptr);
  }

  kite::test::LogCapture log;
  const std::string odd = dir.path() + "scene%s%n.txt";
  EXPECT_EQ(reader->createNodeWithSceneFile(odd), nullptr);
  EXPECT_TRUE(log.contains("read file [" + odd + "] error!"));
  EXPECT_EQ(reader->getNodeByTag(4), nullptr);

  const std::string notJson = dir.write("bad.json", "{\"classname\": ");
  const std::string garbage = dir.write("bad.ksb", std::string(200, 'x'));
  kite::test::writeFile(dir.path() + "array.ksb", kite::test::binaryJson("[1, 2]").file());
  kite::test::writeFile(dir.path() + "empty.ksb", kite::test::binaryJson("{}").file());
  for (const std::string& path : {notJson, garbage, dir.path() + "array.ksb", dir.path() + "empty.ksb",
                                  dir.path() + "missing.ksb", dir.path() + "missing.json"}) {
    ASSERT_NE(reader->createNodeWithSceneFile(dir.path() + "UPPER.JSON"), nullptr);
    log.clear();
    EXPECT_EQ(reader->createNodeWithSceneFile(path), nullptr) << path;
    EXPECT_FALSE(log.lines().empty()) << path;
    EXPECT_EQ(reader->getNodeByTag(4), nullptr) << path;
  }
  // A JSON root that is not a game object builds nothing.
  EXPECT_EQ(load("other", "{\"classname\":\"KTOther\"}", false), nullptr);
}

// Empty-node mode: the game object holds its render component, which adds
// the sprite as a child; render-node mode: the game object is the sprite.
// A render component on the root is ignored in both.
TEST_F(SceneReaderTest, AttachModes) {
  const std::string sprite = componentJson({"KTSprite", dir.path() + "tiles.png"});
  const std::string scene = sceneRoot({}, {gameObject({"\"objecttag\":5", "\"x\":20"}, {}, {sprite})}, {sprite});
  for (const bool binary : {false, true}) {
    for (const auto mode : {SceneReader::ATTACH_EMPTY_NODE, SceneReader::ATTACH_RENDER_NODE}) {
      SCOPED_TRACE(std::string(binary ? "binary " : "json ") + (mode ? "render node" : "empty node"));
      kite::Node* root = load("modes", scene, binary, mode);
      ASSERT_NE(root, nullptr);
      EXPECT_EQ(root->getComponent("KTSprite"), nullptr);
      ASSERT_EQ(root->getChildrenCount(), 1);
      kite::Node* object = root->getChildren().at(0);
      EXPECT_EQ(object->getTag(), 5);
      EXPECT_FLOAT_EQ(object->getPositionX(), 20.0f);
      if (mode == SceneReader::ATTACH_RENDER_NODE) {
        EXPECT_NE(dynamic_cast<kite::Sprite*>(object), nullptr);
        EXPECT_EQ(object->getComponent("KTSprite"), nullptr);
        EXPECT_EQ(object->getChildrenCount(), 0);
      } else {
        EXPECT_EQ(dynamic_cast<kite::Sprite*>(object), nullptr);
        auto* render = dynamic_cast<ComRender*>(object->getComponent("KTSprite"));
        ASSERT_NE(render, nullptr);
        ASSERT_EQ(object->getChildrenCount(), 1);
        EXPECT_EQ(object->getChildren().at(0), render->getNode());
      }
    }
  }
}

// Components by name (two unnamed effects: the first stays), the callback
// once per entry with the form's source record, an unknown class and a
// failed entry.
TEST_F(SceneReaderTest, ComponentsAndCallback) {
  const std::string fx1 = dir.write("fx1.wav", kite::test::silentWav(200));
  const std::string fx2 = dir.write("fx2.wav", kite::test::silentWav(200));
  const std::string attributes = dir.write("attr.json", "{\"hp\": 3}");
  const std::string object =
      gameObject({}, {},
                 {componentJson({"KTComAudio", fx1}), componentJson({"KTComAudio", fx2}),
                  componentJson({"KTComAttribute", attributes, 0, "stats"}), componentJson({"KTComController"}),
                  componentJson({"KTUnknown", fx1}), componentJson({"KTSprite", dir.path() + "tiles.jpg"}), "{}"});
  const std::string scene = sceneRoot({}, {object});
  for (const bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "json");
    struct Seen {
      std::string component;
      bool source;
    };
    std::vector<Seen> seen;
    SceneReader* reader = SceneReader::getInstance();
    reader->setTarget([&](kite::Ref* component, void* source) {
      auto* named = dynamic_cast<kite::Component*>(component);
      if (binary) {
        auto* record = static_cast<SerializeSource*>(source);
        EXPECT_TRUE(record && record->loader && record->object && !record->json);
      } else {
        EXPECT_EQ(source, nullptr);
      }
      seen.push_back({named ? named->getName() : "-", source != nullptr});
    });
    kite::Node* root = load("components", scene, binary);
    reader->setTarget(nullptr);
    ASSERT_NE(root, nullptr);
    kite::Node* node = root->getChildren().at(0);
    auto* audio = dynamic_cast<ComAudio*>(node->getComponent("KTComAudio"));
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->getFile(), fx1);
    auto* stats = dynamic_cast<ComAttribute*>(node->getComponent("stats"));
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->getInt("hp", 0), 3);
    EXPECT_NE(dynamic_cast<ComController*>(node->getComponent("KTComController")), nullptr);
    EXPECT_EQ(node->getComponent("KTSprite"), nullptr);
    std::vector<std::string> names;
    for (const Seen& s : seen) names.push_back(s.component);
    // A failed entry reaches the callback with its component only in JSON;
    // an entry without members reaches it only in JSON.
    std::vector<std::string> want{"KTComAudio", "KTComAudio", "stats", "KTComController", "-"};
    want.push_back(binary ? "-" : "KTSprite");
    if (!binary) want.push_back("-");
    EXPECT_EQ(names, want);
  }
}

// Music starts during the load and loops; the effect is preloaded without
// its loop flag; leaving the stage stops both.
TEST_F(SceneReaderTest, AudioFromTheLoadOn) {
  const std::string music = dir.write("music.wav", kite::test::silentWav(44100));
  const std::string fx = dir.write("fx.wav", kite::test::silentWav(200));
  const std::string scene = sceneRoot({}, {gameObject({}, {},
                                                      {componentJson({"KTBackgroundAudio", music, 0, "bgm", "", 1}),
                                                       componentJson({"KTComAudio", fx, 0, "", "", 1})})});
  for (const bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "json");
    kite::Node* root = load("audio", scene, binary);
    ASSERT_NE(root, nullptr);
    kite::Node* node = root->getChildren().at(0);
    auto* bgm = dynamic_cast<ComAudio*>(node->getComponent("bgm"));
    auto* effect = dynamic_cast<ComAudio*>(node->getComponent("KTComAudio"));
    ASSERT_TRUE(bgm && effect);
    EXPECT_TRUE(bgm->isBackgroundMusicPlaying());
    EXPECT_TRUE(bgm->isLoop());
    EXPECT_FALSE(effect->isLoop());
    EXPECT_EQ(effect->getFile(), fx);
    drawFrame(root);
    drawFrame(kite::Node::create());
    EXPECT_FALSE(bgm->isBackgroundMusicPlaying());
  }
}

// A game object that is its own child: the walk stops at the depth limit.
TEST_F(SceneReaderTest, SelfPointingObjectStops) {
  const std::string path = dir.path() + "self.ksb";
  ASSERT_TRUE(kite::test::writeFile(path, selfPointing().file()));
  kite::test::LogCapture log;
  kite::Node* root = SceneReader::getInstance()->createNodeWithSceneFile(path);
  ASSERT_NE(root, nullptr);
  int depth = 0;
  for (kite::Node* node = root; node->getChildrenCount() > 0; node = node->getChildren().at(0)) ++depth;
  EXPECT_GT(depth, 4);
  EXPECT_LE(depth, KiteLoader::KT_MAX_DEPTH / 2);
  EXPECT_FALSE(log.lines().empty());
}

// Every object's member list cut at each position, as the binary form:
// each load ends with a scene or null, never a fault.
TEST_F(SceneReaderTest, BinarySceneCutAtEveryMember) {
  const std::string attributes = dir.write("attr.json", "{\"hp\": 3}");
  const std::string scene = sceneRoot(
      {"\"objecttag\":1"},
      {gameObject({"\"x\":1", "\"objecttag\":2"}, {gameObject({"\"name\":\"inner\""})},
                  {componentJson({"KTSprite", dir.path() + "tiles.png"}),
                   componentJson({"KTSprite", "green.png", 1, "", sheet}), componentJson({"KTTMXTiledMap", map}),
                   componentJson({"KTComAttribute", attributes}), componentJson({"KTComController"})})},
      {componentJson({"KTComController"})}, "[{\"id\":1,\"conditions\":[],\"actions\":[],\"events\":[{\"id\":1}]}]");
  rapidjson::Document whole;
  whole.Parse(scene.c_str());
  ASSERT_FALSE(whole.HasParseError());
  const size_t objectCount = objectsOf(whole).size();
  int loaded = 0, cuts = 0;
  for (size_t o = 0; o < objectCount; ++o) {
    for (rapidjson::SizeType keep = 0; keep < objectsOf(whole)[o]->MemberCount(); ++keep) {
      rapidjson::Document copy;
      copy.CopyFrom(whole, copy.GetAllocator());
      rapidjson::Value& target = *objectsOf(copy)[o];
      while (target.MemberCount() > keep) target.EraseMember(target.MemberEnd() - 1);
      rapidjson::StringBuffer text;
      rapidjson::Writer<rapidjson::StringBuffer> writer(text);
      copy.Accept(writer);
      const std::string path = dir.path() + "cut.ksb";
      ASSERT_TRUE(kite::test::writeFile(path, kite::test::binaryJson(text.GetString()).file()));
      if (SceneReader::getInstance()->createNodeWithSceneFile(path)) ++loaded;
      ++cuts;
      TriggerMng::getInstance()->removeAll();
      kite::test::clearPool();
    }
  }
  EXPECT_GT(cuts, 100);
  EXPECT_GT(loaded, 0);
}

// Seeds of the scene fuzz target; run by hand from the repository root.
TEST_F(SceneReaderTest, DISABLED_WriteFuzzSeeds) {
  const std::string out = "tests/fuzz/corpus/scene/";
  const std::string scene =
      sceneRoot({"\"objecttag\":1", "\"scaley\":0.5"},
                {gameObject({"\"x\":1", "\"objecttag\":2"}, {gameObject({"\"name\":\"inner\""})},
                            {componentJson({"KTSprite", "missing.png"}), componentJson({"KTComAudio", ""}),
                             componentJson({"KTArmature", "missing.ksb", 0, "", "", 0, "walk"}),
                             componentJson({"KTComAttribute", "missing.json"}), componentJson({"KTComController"})})},
                {componentJson({"KTComController"})},
                "[{\"id\":1,\"conditions\":[{\"classname\":\"C\",\"dataitems\":[{\"key\":\"k\",\"value\":2.5}]}],"
                "\"actions\":[],\"events\":[{\"id\":1},{\"id\":-1},{\"id\":1000000000}]}]");
  ASSERT_TRUE(kite::test::writeFile(out + "scene.ksb", kite::test::binaryJson(scene).file()));
  ASSERT_TRUE(kite::test::writeFile(out + "scene_zlib.ksb", kite::test::binaryJson(scene).file(true)));
  ASSERT_TRUE(kite::test::writeFile(out + "scene_self_pointing.ksb", selfPointing().file()));
  ASSERT_TRUE(kite::test::writeFile(out + "scene.json", kite::test::Bytes(scene.begin(), scene.end())));
}

}  // namespace
}  // namespace kitestudio
