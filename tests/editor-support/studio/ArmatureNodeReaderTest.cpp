/*
 * Tests the reader that turns armature node records into armatures, the bone and skeleton readers,
 * and how a data file's folder is added to the search paths. SetUp registers the studio readers
 * and saves the global search paths, and TearDown puts them back, so folders a test adds do not
 * reach later tests. The `record` helper builds an ArmatureNodeOptions table named "hero" at (7,
 * 8) in a caller's builder. The reader creates nodes from these tables, and the tests check the
 * result through node getters. The armature data is the shared JSON fixture, written into the
 * test's folder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor-support/studio/Armature.h"
#include "editor-support/studio/ArmatureAnimation.h"
#include "editor-support/studio/ArmatureFixtures.h"
#include "editor-support/studio/ArmatureNodeReader.h"
#include "editor-support/studio/BoneNodeReader.h"
#include "editor-support/studio/ConvertedOptions.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "editor-support/studio/StudioReaders.h"
#include "editor-support/studio/StudioSheetTest.h"
#include "editor-support/studio/timeline/BoneNode.h"
#include "editor-support/studio/timeline/SkeletonNode.h"
#include "foundation/FileUtils.h"
#include "support/LogCapture.h"

namespace kitestudio {
namespace {

namespace sc = schema;
namespace fb = flatbuffers;
using kitestudio::test::Converted;

class ArmatureNodeReaderTest : public StudioSheetTest {
 protected:
  void SetUp() override {
    StudioSheetTest::SetUp();
    if (IsSkipped()) return;
    registerStudioReaders();
    // Saved because loading an armature can append its data folder to the singleton's search
    // paths, as SearchPathsStayInside shows.
    saved = kite::FileUtils::getInstance()->getSearchPaths();
  }
  void TearDown() override {
    // Guarded because a skipped SetUp never filled `saved`, and restoring that empty list would
    // wipe the search paths.
    if (!IsSkipped()) kite::FileUtils::getInstance()->setSearchPaths(saved);
    StudioSheetTest::TearDown();
  }
  // An armature record of `path`; the flags are written only when given.
  static const fb::Table* record(fb::FlatBufferBuilder& b, const std::string& path, int loop, int autoPlay,
                                 const std::string& movement = "walk") {
    const sc::Position position(7, 8);
    auto nodeOptions = sc::CreateWidgetOptions(b, b.CreateString("hero"), 0, nullptr, 0, true, 255, 0, &position);
    auto file = sc::CreateResourceItemData(b, 0, b.CreateString(path));
    auto name = b.CreateString(movement);
    sc::ArmatureNodeOptionsBuilder o(b);
    o.add_nodeOptions(nodeOptions);
    o.add_fileData(file);
    // The flags are tri-state: a negative value leaves the field out so the reader falls back to
    // its default, while 0 and 1 write false and true; record(b, p, -1, -1) gives a table with
    // neither flag.
    if (loop >= 0) o.add_isLoop(loop != 0);
    if (autoPlay >= 0) o.add_isAutoPlay(autoPlay != 0);
    o.add_currentAnimationName(name);
    b.Finish(o.Finish());
    // Cast to a plain table because that is what the readers take; it points into b's buffer, so b
    // must outlive it.
    return reinterpret_cast<const fb::Table*>(fb::GetRoot<sc::ArmatureNodeOptions>(b.GetBufferPointer()));
  }
  std::vector<std::string> saved;
};

TEST_F(ArmatureNodeReaderTest, ArmatureName) {
  struct Case {
    const char* path;
    const char* name;
  };
  const Case cases[] = {{"a/b/hero.ExportJson", "hero"}, {"ui\\hero.json", "hero"}, {"hero", "hero"},
                        {"a/.json", ""},  {"a.b/hero", "hero"}, {"", ""}};
  // The name is the file name after the last '/' or '\' with its extension cut. "a/.json" leaves
  // nothing, and the dot in the folder of "a.b/hero" is not read as an extension.
  for (const Case& c : cases) EXPECT_EQ(ArmatureNodeReader::getInstance()->getArmatureName(c.path), c.name) << c.path;
}

// Editor XML: only "True" sets a flag, absent flags are written false.
TEST_F(ArmatureNodeReaderTest, XmlToOptions) {
  struct Case {
    const char* xml;
    bool loop, autoPlay;
  };
  // Matching is case-sensitive: lowercase "true" in the second case leaves isLoop false, and
  // "False" in the third gives false as well.
  const Case cases[] = {
      {R"(<O Name="a" CurrentAnimationName="walk"><FileData Type="Normal" Path="x/Hero.json"/></O>)", false, false},
      {R"(<O Name="a" IsLoop="true" IsAutoPlay="True" CurrentAnimationName="walk"><FileData Path="x/Hero.json"/></O>)",
       false, true},
      {R"(<O Name="a" IsLoop="True" IsAutoPlay="False" CurrentAnimationName="walk"><FileData Path="x/Hero.json"/></O>)",
       true, false},
  };
  for (const Case& c : cases) {
    Converted<sc::ArmatureNodeOptions> o(ArmatureNodeReader::getInstance(), c.xml);
    EXPECT_EQ(o.table->isLoop(), c.loop) << c.xml;
    EXPECT_EQ(o.table->isAutoPlay(), c.autoPlay) << c.xml;
    EXPECT_EQ(field::text(o.table->currentAnimationName()), "walk");
    EXPECT_EQ(field::text(o.table->fileData()->path()), "x/Hero.json");
    EXPECT_EQ(field::text(o.table->nodeOptions()->name()), "a");
  }
  // With the element present its Src and Dst are copied; without it, the checks below show the
  // blend is written as src 1, dst 771.
  Converted<sc::BoneNodeOptions> bone(BoneNodeReader::getInstance(),
                                      R"(<O Name="b" Length="12.5"><BlendFunc Src="770" Dst="1"/></O>)");
  EXPECT_FLOAT_EQ(bone.table->length(), 12.5f);
  EXPECT_EQ(bone.table->blendFunc()->src(), 770);
  Converted<sc::BoneNodeOptions> plain(BoneNodeReader::getInstance(), R"(<O Name="b"/>)");
  // An absent Length leaves the field out of the table rather than writing a zero.
  EXPECT_FALSE(reinterpret_cast<const fb::Table*>(plain.table)->CheckField(sc::BoneNodeOptions::VT_LENGTH));
  EXPECT_EQ(plain.table->blendFunc()->src(), 1);
  EXPECT_EQ(plain.table->blendFunc()->dst(), 771);
}

// Data loaded, the movement auto-played by default or paused at frame 0; a
// missing file gives an empty armature with the common settings.
TEST_F(ArmatureNodeReaderTest, ArmatureNodes) {
  // A data version 0.3 fixture with three bones, so a loaded armature's bone dictionary holds 3.
  const std::string path = dir.write("Hero.json", kite::test::armature::heroJson(0.3));
  struct Case {
    const char* what;
    std::string path;
    int loop, autoPlay;
    bool loaded, playing;
  };
  // With the flags absent the movement plays. Autoplay 1 plays even with loop 0, and autoplay 0
  // leaves it paused at frame 0.
  const Case cases[] = {
      {"flags absent", path, -1, -1, true, true},
      {"paused", path, 0, 0, true, false},
      {"no loop", path, 0, 1, true, true},
      {"missing", dir.path() + "None.json", -1, -1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fb::FlatBufferBuilder b;
    auto* armature = dynamic_cast<Armature*>(
        ArmatureNodeReader::getInstance()->createNodeWithFlatBuffers(record(b, c.path, c.loop, c.autoPlay)));
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(armature->getName(), "hero");
    EXPECT_EQ(armature->getPosition(), kite::Vec2(7, 8));
    EXPECT_EQ(armature->getBoneDic().size(), c.loaded ? 3u : 0u);
    // A missing file gives no animation data, so only the common settings are checked.
    if (!c.loaded) continue;
    ArmatureAnimation* animation = armature->getAnimation();
    EXPECT_EQ(animation->getCurrentMovementID(), "walk");
    EXPECT_EQ(animation->isPlaying(), c.playing);
    EXPECT_EQ(animation->isPause(), !c.playing);
    if (!c.playing) {
      EXPECT_EQ(animation->getCurrentFrameIndex(), 0);
    }
  }
  // Another node kind is left alone.
  kite::Node* node = kite::Node::create();
  fb::FlatBufferBuilder b;
  // The node is not an armature, so nothing is applied and its name stays empty.
  ArmatureNodeReader::getInstance()->setPropsWithFlatBuffers(node, record(b, path, -1, -1));
  EXPECT_EQ(node->getName(), "");
}

// The data file's folder joins the search paths only from inside them, once,
// in the order loaded; from outside the armature still loads.
TEST_F(ArmatureNodeReaderTest, SearchPathsStayInside) {
  kite::FileUtils* files = kite::FileUtils::getInstance();
  // Only "root" is a search path, so a and b lie inside it and "out" does not.
  files->addSearchPath(dir.path() + "root", false);
  const std::string a = dir.write("root/a/Hero.json", kite::test::armature::heroJson(0.3));
  const std::string b = dir.write("root/b/Hero.json", kite::test::armature::heroJson(0.3));
  const std::string outside = dir.write("out/Hero.json", kite::test::armature::heroJson(0.3));
  const size_t before = files->getSearchPaths().size();
  kite::test::LogCapture logs;
  // Loading a again adds nothing, which is why two entries are added, not three. The outside file
  // still loads but adds no folder and logs instead.
  for (const std::string& path : {a, b, a, outside}) {
    fb::FlatBufferBuilder builder;
    auto* armature = dynamic_cast<Armature*>(
        ArmatureNodeReader::getInstance()->createNodeWithFlatBuffers(record(builder, path, -1, -1)));
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(armature->getBoneDic().size(), 3u) << path;
  }
  const std::vector<std::string>& paths = files->getSearchPaths();
  ASSERT_EQ(paths.size(), before + 2);
  EXPECT_EQ(paths[before], dir.path() + "root/a/");
  EXPECT_EQ(paths[before + 1], dir.path() + "root/b/");
  EXPECT_TRUE(logs.contains("outside the search paths"));
  // The ".." takes the path out of root, so it is refused even though it starts with the root
  // folder.
  EXPECT_FALSE(ArmatureNodeReader::addDataFolderToSearchPaths(dir.path() + "root/../out/Hero.json"));
}

// Bones and skeletons with length and blend; absent ones keep the defaults.
TEST_F(ArmatureNodeReaderTest, BoneAndSkeletonNodes) {
  for (const char* kind : {"BoneNode", "SkeletonNode"}) {
    SCOPED_TRACE(kind);
    // Both kinds come from the readers registered in SetUp; a skeleton reader must give a
    // SkeletonNode, which is also a BoneNode.
    NodeReaderProtocol* reader = findLayoutReader(kind);
    ASSERT_NE(reader, nullptr);
    fb::FlatBufferBuilder b;
    const sc::BlendFunc blend(770, 1);
    const sc::Position position(3, 4);
    auto nodeOptions = sc::CreateWidgetOptions(b, b.CreateString("bone"), 0, nullptr, 0, true, 255, 0, &position);
    b.Finish(sc::CreateBoneNodeOptions(b, nodeOptions, 12.0f, &blend));
    auto* bone = dynamic_cast<timeline::BoneNode*>(reader->createNodeWithFlatBuffers(
        reinterpret_cast<const fb::Table*>(fb::GetRoot<sc::BoneNodeOptions>(b.GetBufferPointer()))));
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(dynamic_cast<timeline::SkeletonNode*>(bone) != nullptr, std::string(kind) == "SkeletonNode");
    EXPECT_FLOAT_EQ(bone->getDebugDrawLength(), 12.0f);
    EXPECT_EQ(bone->getBlendFunc().src, 770u);
    EXPECT_EQ(bone->getName(), "bone");
    EXPECT_EQ(bone->getPosition(), kite::Vec2(3, 4));

    fb::FlatBufferBuilder bare;
    // A table with no fields: length reads 0, and the blend is whatever a newly created BoneNode
    // has.
    bare.Finish(sc::CreateBoneNodeOptions(bare));
    auto* plain = dynamic_cast<timeline::BoneNode*>(reader->createNodeWithFlatBuffers(
        reinterpret_cast<const fb::Table*>(fb::GetRoot<sc::BoneNodeOptions>(bare.GetBufferPointer()))));
    ASSERT_NE(plain, nullptr);
    EXPECT_FLOAT_EQ(plain->getDebugDrawLength(), 0);
    const kite::BlendFunc fresh = timeline::BoneNode::create()->getBlendFunc();
    EXPECT_EQ(plain->getBlendFunc().src, fresh.src);
    EXPECT_EQ(plain->getBlendFunc().dst, fresh.dst);
  }
  // Null options must be tolerated without touching the node.
  BoneNodeReader::getInstance()->setPropsWithFlatBuffers(kite::Node::create(), nullptr);
}

}  // namespace
}  // namespace kitestudio
