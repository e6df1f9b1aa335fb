#include <gtest/gtest.h>
#include <png.h>

#include <functional>
#include <string>
#include <vector>

#include "editor-support/studio/ArmatureDataManager.h"
#include "editor-support/studio/ArmatureDatas.h"
#include "editor-support/studio/SpriteFrameCacheHelper.h"
#include "editor-support/studio/StudioSheetTest.h"
#include "app/Director.h"
#include "nodes/SheetFixtures.h"
#include "nodes/SpriteFrame.h"
#include "nodes/SpriteFrameCache.h"
#include "renderer/TextureCache.h"
#include "support/ClearPool.h"
#include "support/GLTestContext.h"
#include "support/ImageFixtures.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kitestudio {
namespace {

class ArmatureDataManagerTest : public testing::Test {
 protected:
  void SetUp() override { manager = ArmatureDataManager::getInstance(); }
  void TearDown() override {
    ArmatureDataManager::destroyInstance();
    kite::test::clearPool();
  }
  ArmatureDataManager* manager = nullptr;
};

// One kind of record: its add, get and remove, and a new record of it.
struct Kind {
  const char* what;
  std::function<kite::Ref*()> make;
  std::function<void(ArmatureDataManager*, const std::string&, kite::Ref*, const std::string&)> add;
  std::function<kite::Ref*(ArmatureDataManager*, const std::string&)> get;
  std::function<void(ArmatureDataManager*, const std::string&)> remove;
  std::vector<std::string> RelativeData::*names;
};

std::vector<Kind> kinds() {
  return {
      {"armature", [] { return ArmatureData::create(); },
       [](ArmatureDataManager* m, const std::string& id, kite::Ref* r, const std::string& path) {
         m->addArmatureData(id, static_cast<ArmatureData*>(r), path);
       },
       [](ArmatureDataManager* m, const std::string& id) { return m->getArmatureData(id); },
       [](ArmatureDataManager* m, const std::string& id) { m->removeArmatureData(id); },
       &RelativeData::armatures},
      {"animation", [] { return AnimationData::create(); },
       [](ArmatureDataManager* m, const std::string& id, kite::Ref* r, const std::string& path) {
         m->addAnimationData(id, static_cast<AnimationData*>(r), path);
       },
       [](ArmatureDataManager* m, const std::string& id) { return m->getAnimationData(id); },
       [](ArmatureDataManager* m, const std::string& id) { m->removeAnimationData(id); },
       &RelativeData::animations},
      {"texture", [] { return TextureData::create(); },
       [](ArmatureDataManager* m, const std::string& id, kite::Ref* r, const std::string& path) {
         m->addTextureData(id, static_cast<TextureData*>(r), path);
       },
       [](ArmatureDataManager* m, const std::string& id) { return m->getTextureData(id); },
       [](ArmatureDataManager* m, const std::string& id) { m->removeTextureData(id); },
       &RelativeData::textures},
  };
}

// Add, get, replace and remove by name, for each kind.
TEST_F(ArmatureDataManagerTest, RecordsByName) {
  for (const Kind& k : kinds()) {
    SCOPED_TRACE(k.what);
    kite::Ref* first = k.make();
    kite::Ref* second = k.make();
    first->retain();
    k.add(manager, "hero", first, "");
    EXPECT_EQ(k.get(manager, "hero"), first);
    EXPECT_EQ(first->getReferenceCount(), 3u);  // ours, the pool's, the registry's
    EXPECT_EQ(k.get(manager, "villain"), nullptr);
    // Registering the name again releases the old record.
    k.add(manager, "hero", second, "");
    EXPECT_EQ(k.get(manager, "hero"), second);
    EXPECT_EQ(first->getReferenceCount(), 2u);
    first->release();
    k.remove(manager, "villain");
    k.remove(manager, "hero");
    EXPECT_EQ(k.get(manager, "hero"), nullptr);
    EXPECT_EQ((manager->getRelativeData("")->*k.names),
              (std::vector<std::string>{"hero", "hero"}));
  }
}

// Unloading by data file: its own records go, the empty path collects the
// records added without a file, a path never added leaves nothing behind,
// and a name registered again by another file stays with that file.
TEST_F(ArmatureDataManagerTest, RecordsByDataFile) {
  for (const Kind& k : kinds()) {
    SCOPED_TRACE(k.what);
    k.add(manager, "a1", k.make(), "a.json");
    k.add(manager, "a2", k.make(), "a.json");
    k.add(manager, "loose", k.make(), "");
    k.add(manager, "shared", k.make(), "a.json");
    kite::Ref* newer = k.make();
    k.add(manager, "shared", newer, "b.json");

    manager->removeArmatureFileInfo("never.json");
    EXPECT_EQ(manager->getRelativeData("never.json"), nullptr);
    EXPECT_NE(k.get(manager, "a1"), nullptr);

    manager->removeArmatureFileInfo("a.json");
    EXPECT_EQ(manager->getRelativeData("a.json"), nullptr);
    EXPECT_EQ(k.get(manager, "a1"), nullptr);
    EXPECT_EQ(k.get(manager, "a2"), nullptr);
    EXPECT_EQ(k.get(manager, "shared"), newer);
    EXPECT_NE(k.get(manager, "loose"), nullptr);

    manager->removeArmatureFileInfo("");
    EXPECT_EQ(k.get(manager, "loose"), nullptr);
    manager->removeArmatureFileInfo("b.json");
    EXPECT_EQ(k.get(manager, "shared"), nullptr);
    kite::test::clearPool();
  }
  EXPECT_TRUE(manager->getArmatureDatas().empty());
  EXPECT_TRUE(manager->getAnimationDatas().empty());
  EXPECT_TRUE(manager->getTextureDatas().empty());
  EXPECT_FALSE(manager->isAutoLoadSpriteFile());
}

// A destroyed manager comes back empty and releases what it held.
TEST_F(ArmatureDataManagerTest, DestroyThenGetIsEmpty) {
  ArmatureData* armature = ArmatureData::create();
  armature->retain();
  manager->addArmatureData("hero", armature, "hero.json");
  manager->addTextureData("arm", TextureData::create());
  ArmatureDataManager::destroyInstance();
  EXPECT_EQ(armature->getReferenceCount(), 2u);  // ours and the pool's
  armature->release();
  manager = ArmatureDataManager::getInstance();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->getArmatureData("hero"), nullptr);
  EXPECT_TRUE(manager->getTextureDatas().empty());
  EXPECT_EQ(manager->getRelativeData("hero.json"), nullptr);
}

// Sheets that data files bring in, through the frame cache.
using ArmatureSheetTest = StudioSheetTest;

// Two data files naming one sheet: its frames are retained once and stay
// until the last of the two is removed.
TEST_F(ArmatureSheetTest, SharedSheetStaysUntilLastFileGoes) {
  manager->addSpriteFrameFromFile(sheet, image, "a.json");
  manager->addSpriteFrameFromFile(sheet, image, "b.json");
  manager->addSpriteFrameFromFile(sheet, image, "b.json");
  kite::test::clearPool();
  kite::SpriteFrame* arm = frame("arm.png");
  ASSERT_NE(arm, nullptr);
  EXPECT_EQ(arm->getReferenceCount(), 2u);  // the cache's and the helper's
  EXPECT_EQ(manager->getRelativeData("b.json")->plistFiles.size(), 2u);

  arm->retain();
  manager->removeArmatureFileInfo("a.json");
  EXPECT_EQ(frame("arm.png"), arm);
  EXPECT_EQ(arm->getReferenceCount(), 3u);
  manager->removeArmatureFileInfo("b.json");
  EXPECT_EQ(frame("arm.png"), nullptr);
  EXPECT_EQ(frame("leg.png"), nullptr);
  EXPECT_EQ(arm->getReferenceCount(), 1u);  // ours alone
  arm->release();
}

// Destroying the manager releases the frames the helper still held.
TEST_F(ArmatureSheetTest, DestroyReleasesHeldFrames) {
  manager->addSpriteFrameFromFile(sheet, image, "a.json");
  kite::test::clearPool();
  kite::SpriteFrame* leg = frame("leg.png");
  ASSERT_NE(leg, nullptr);
  EXPECT_EQ(leg->getReferenceCount(), 2u);
  ArmatureDataManager::destroyInstance();
  manager = ArmatureDataManager::getInstance();
  EXPECT_EQ(leg->getReferenceCount(), 1u);  // the cache's
}

// A sheet whose image does not load adds no frames and holds null entries;
// one that cannot be read holds nothing; neither breaks unloading.
TEST_F(ArmatureSheetTest, UnloadableSheets) {
  kite::test::LogCapture log;
  manager->addSpriteFrameFromFile(sheet, dir.path() + "missing.png", "a.json");
  EXPECT_EQ(frame("arm.png"), nullptr);
  manager->addSpriteFrameFromFile(dir.path() + "none.plist", image, "a.json");
  EXPECT_FALSE(log.lines().empty());
  manager->removeArmatureFileInfo("a.json");
  EXPECT_EQ(manager->getRelativeData("a.json"), nullptr);
}

}  // namespace
}  // namespace kitestudio
