#include <gtest/gtest.h>

#include "editor-support/studio/Armature.h"
#include "editor-support/studio/ArmatureDatas.h"
#include "editor-support/studio/Bone.h"
#include "editor-support/studio/ColliderDetector.h"
#include "editor-support/studio/DecorativeDisplay.h"
#include "editor-support/studio/DisplayManager.h"
#include "editor-support/studio/Skin.h"
#include "editor-support/studio/StudioSheetTest.h"
#include "particles-tilemaps/ParticleSystemQuad.h"

namespace kitestudio {
namespace {

// A bone of an empty armature, its record listing sprite displays.
class DisplayManagerTest : public StudioSheetTest {
 protected:
  void SetUp() override {
    StudioSheetTest::SetUp();
    if (IsSkipped()) return;
    manager->addSpriteFrameFromFile(sheet, image, "a.json");
    armature = Armature::create();
    armature->retain();
    bone = Bone::create("b");
    armature->addBone(bone, "");
  }
  void TearDown() override {
    if (armature) armature->release();
    StudioSheetTest::TearDown();
  }
  static SpriteDisplayData* sprite(const char* name) {
    auto* data = SpriteDisplayData::create();
    data->displayName = name;
    return data;
  }
  void giveDisplays(std::initializer_list<const char*> names) {
    auto* record = BoneData::create();
    record->name = "b";
    for (const char* name : names) record->displayDataList.pushBack(sprite(name));
    bone->setBoneData(record);
  }
  DisplayManager* displays() { return bone->getDisplayManager(); }

  Armature* armature = nullptr;
  Bone* bone = nullptr;
};

// Entries come from the record; switching by index and name, the force flag,
// hiding, and an index past the list leaving the current display.
TEST_F(DisplayManagerTest, SwitchesByIndexAndName) {
  giveDisplays({"arm.png", "leg.png", "gone.png"});
  kite::test::clearPool();
  DisplayManager* m = displays();
  ASSERT_EQ(m->getDecorativeDisplayList().size(), 3u);
  EXPECT_EQ(m->getDecorativeDisplayByIndex(2)->getDisplay(), nullptr);
  EXPECT_EQ(m->getDecorativeDisplayByIndex(3), nullptr);
  EXPECT_EQ(m->getCurrentDisplayIndex(), -1);
  EXPECT_EQ(m->getDisplayRenderNodeType(), KT_DISPLAY_NONE);

  m->changeDisplayWithIndex(-1, false);
  EXPECT_EQ(m->getCurrentDisplayIndex(), -1);
  EXPECT_EQ(m->getDisplayRenderNodeType(), KT_DISPLAY_NONE);

  m->changeDisplayWithIndex(0, false);
  auto* arm = dynamic_cast<Skin*>(m->getDisplayRenderNode());
  ASSERT_NE(arm, nullptr);
  EXPECT_EQ(arm->getDisplayName(), "arm.png");
  EXPECT_EQ(arm->getBone(), bone);
  EXPECT_EQ(m->getDisplayRenderNodeType(), KT_DISPLAY_SPRITE);
  EXPECT_EQ(arm->getReferenceCount(), 2u);  // the entry and the manager

  m->changeDisplayWithIndex(0, true);
  EXPECT_TRUE(m->isForceChangeDisplay());
  EXPECT_EQ(m->getDisplayRenderNode(), arm);

  m->changeDisplayWithIndex(7, false);
  EXPECT_EQ(m->getCurrentDisplayIndex(), 0);
  EXPECT_EQ(m->getDisplayRenderNode(), arm);

  m->changeDisplayWithName("leg.png", false);
  EXPECT_EQ(m->getCurrentDisplayIndex(), 1);
  EXPECT_EQ(arm->getReferenceCount(), 1u);
  m->changeDisplayWithName("nothing", false);
  EXPECT_EQ(m->getCurrentDisplayIndex(), 1);

  m->changeDisplayWithIndex(2, false);  // an entry without display
  EXPECT_EQ(m->getDisplayRenderNode(), nullptr);
  EXPECT_EQ(m->getDisplayRenderNodeType(), KT_DISPLAY_NONE);

  m->changeDisplayWithIndex(-1, false);
  EXPECT_EQ(m->getCurrentDisplayIndex(), -1);
}

// Removing an entry before the current one keeps the same entry current.
TEST_F(DisplayManagerTest, RemoveKeepsTheCurrentEntry) {
  giveDisplays({"arm.png", "leg.png", "arm.png"});
  DisplayManager* m = displays();
  m->changeDisplayWithIndex(1, false);
  DecorativeDisplay* leg = m->getCurrentDecorativeDisplay();
  m->removeDisplay(0);
  EXPECT_EQ(m->getCurrentDisplayIndex(), 0);
  EXPECT_EQ(m->getDecorativeDisplayByIndex(0), leg);
  m->removeDisplay(5);
  EXPECT_EQ(m->getDecorativeDisplayList().size(), 2u);

  m->removeDisplay(0);
  EXPECT_EQ(m->getCurrentDisplayIndex(), -1);
  EXPECT_EQ(m->getDisplayRenderNode(), nullptr);
  EXPECT_EQ(m->getDecorativeDisplayList().size(), 1u);
}

// Replacing the current entry shows the new display at once; a caller's skin
// takes the pose of the nearest earlier sprite entry.
TEST_F(DisplayManagerTest, AddReplacesAndTakesThePose) {
  giveDisplays({"arm.png"});
  DisplayManager* m = displays();
  m->changeDisplayWithIndex(0, false);

  SpriteDisplayData* leg = sprite("leg.png");
  leg->skinData.x = 5;
  bone->addDisplay(leg, 0);
  auto* shown = dynamic_cast<Skin*>(m->getDisplayRenderNode());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->getDisplayName(), "leg.png");
  EXPECT_NE(m->getCurrentDecorativeDisplay()->getDisplayData(), leg);  // a copy
  EXPECT_EQ(static_cast<SpriteDisplayData*>(m->getCurrentDecorativeDisplay()->getDisplayData())
                ->skinData.x, 5);

  Skin* mine = Skin::createWithSpriteFrameName("arm.png");
  ASSERT_NE(mine, nullptr);
  bone->addDisplay(mine, 4);
  ASSERT_EQ(m->getDecorativeDisplayList().size(), 2u);
  EXPECT_EQ(mine->getSkinData().x, 5);
  EXPECT_EQ(mine->getBone(), bone);
  EXPECT_EQ(m->getDecorativeDisplayByIndex(1)->getDisplayData()->displayType, KT_DISPLAY_SPRITE);

  auto* plain = kite::Node::create();
  bone->addDisplay(plain, 1);
  EXPECT_EQ(m->getDecorativeDisplayByIndex(1)->getDisplay(), plain);
  EXPECT_EQ(m->getDecorativeDisplayByIndex(1)->getDisplayData()->displayType, KT_DISPLAY_NONE);
}

// The texture data is named by the display name without its last extension:
// it gives the anchor and the contours, active only while current.
TEST_F(DisplayManagerTest, TextureDataGivesAnchorAndContours) {
  kite::SpriteFrameCache::getInstance()->addSpriteFrame(frame("arm.png"), "a.b.png");
  auto* texture = TextureData::create();
  texture->name = "a.b";
  texture->pivotX = 0;
  texture->pivotY = 1;
  auto* contour = ContourData::create();
  for (kite::Vec2 v : {kite::Vec2(0, 0), kite::Vec2(4, 0), kite::Vec2(4, 4)}) contour->addVertex(v);
  texture->addContourData(contour);
  manager->addTextureData("a.b", texture);

  giveDisplays({"a.b.c", "leg.png"});
  DisplayManager* m = displays();
  DecorativeDisplay* first = m->getDecorativeDisplayByIndex(0);
  auto* skin = dynamic_cast<Skin*>(first->getDisplay());
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->getDisplayName(), "a.b.png");
  EXPECT_EQ(skin->getAnchorPoint(), kite::Vec2(0, 1));
  ColliderDetector* detector = first->getColliderDetector();
  ASSERT_NE(detector, nullptr);
  EXPECT_EQ(detector->getColliderBodyList().size(), 1u);
  EXPECT_FALSE(detector->getActive());

  m->changeDisplayWithIndex(0, false);
  EXPECT_TRUE(detector->getActive());
  EXPECT_EQ(bone->getColliderDetector(), detector);
  m->changeDisplayWithIndex(1, false);
  EXPECT_FALSE(detector->getActive());
  EXPECT_EQ(bone->getColliderDetector(), nullptr);
}

// Visibility waits for a display; the hit test uses the skin itself.
TEST_F(DisplayManagerTest, VisibleAndHitTest) {
  giveDisplays({"arm.png"});
  DisplayManager* m = displays();
  m->setVisible(false);
  EXPECT_TRUE(m->isVisible());
  EXPECT_FALSE(m->containPoint(1, 1));

  m->changeDisplayWithIndex(0, false);
  EXPECT_TRUE(m->getDisplayRenderNode()->isVisible());
  bone->update(0);  // places the skin through the bone
  auto* skin = static_cast<Skin*>(m->getDisplayRenderNode());
  skin->setAnchorPoint(kite::Vec2(0, 0));
  skin->updateArmatureTransform();
  EXPECT_TRUE(m->containPoint(1, 1));
  EXPECT_FALSE(m->containPoint(9, 9));

  m->setVisible(false);
  EXPECT_FALSE(skin->isVisible());
  EXPECT_FALSE(m->containPoint(1, 1));
}

// A caller's particle system leaves its parent, links to the armature, is
// restarted each time it is shown and follows the bone; a plain node takes the
// bone's transform as its additional transform.
TEST_F(DisplayManagerTest, ParticleAndPlainNodeDisplays) {
  giveDisplays({});
  DisplayManager* m = displays();
  auto* holder = kite::Node::create();
  auto* system = kite::ParticleSystemQuad::createWithTotalParticles(4);
  ASSERT_NE(system, nullptr);
  holder->addChild(system);
  bone->addDisplay(system, 0);
  EXPECT_EQ(holder->getChildrenCount(), 0u);
  EXPECT_EQ(system->getParent(), armature);
  EXPECT_EQ(armature->getChildrenCount(), 1u);  // only the bone
  EXPECT_EQ(m->getDecorativeDisplayByIndex(0)->getDisplayData()->displayType, KT_DISPLAY_PARTICLE);

  auto* plain = kite::Node::create();
  bone->addDisplay(plain, 1);
  for (int round = 0; round < 2; ++round) {
    system->stopSystem();
    m->changeDisplayWithIndex(0, false);
    EXPECT_TRUE(system->isActive()) << round;
    EXPECT_EQ(m->getDisplayRenderNodeType(), KT_DISPLAY_PARTICLE);
    EXPECT_EQ(system->getParent(), armature);
    m->changeDisplayWithIndex(1, false);
    EXPECT_EQ(system->getParent(), nullptr);
  }

  bone->setPosition(7, 9);
  bone->setTransformDirty(true);
  bone->update(0);
  EXPECT_EQ(m->getDisplayRenderNodeType(), KT_DISPLAY_NONE);
  kite::Vec2 placed = kite::PointApplyTransform(kite::Vec2(), plain->getNodeToParentTransform());
  EXPECT_FLOAT_EQ(placed.x, 7);
  EXPECT_FLOAT_EQ(placed.y, 9);

  m->changeDisplayWithIndex(0, false);
  bone->update(0);
  EXPECT_FLOAT_EQ(system->getPositionX(), 7);
  EXPECT_FLOAT_EQ(system->getPositionY(), 9);

  // The armature goes first: the bone's display link is dropped, not followed.
  armature->release();
  armature = nullptr;
  kite::test::clearPool();  // the armature, then the bone showing the particles
}

}  // namespace
}  // namespace kitestudio
