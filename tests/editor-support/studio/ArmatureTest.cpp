#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "editor-support/studio/Armature.h"
#include "editor-support/studio/ArmatureAnimation.h"
#include "editor-support/studio/ArmatureFixtures.h"
#include "editor-support/studio/ArmatureRecords.h"
#include "foundation/AutoreleasePool.h"
#include "editor-support/studio/BatchNode.h"
#include "editor-support/studio/Bone.h"
#include "editor-support/studio/ColliderDetector.h"
#include "editor-support/studio/DecorativeDisplay.h"
#include "editor-support/studio/DisplayManager.h"
#include "editor-support/studio/Skin.h"
#include "editor-support/studio/StudioSheetTest.h"
#include "editor-support/studio/Tween.h"
#include "foundation/AffineTransform.h"
#include "support/ClearPool.h"
#include "support/LogCapture.h"

namespace kitestudio {
namespace {

using test::Records;

using ArmatureTest = test::ArmatureTestBase;

// The parent bone, batch node and bone an armature, bone or skin points at
// without owning read null once destroyed.
TEST_F(ArmatureTest, BackPointersReadNullOnceTheirTargetIsGone) {
  Armature* armature = Armature::create();
  Bone* bone = Bone::create("child");
  Skin* skin = Skin::create();
  for (kite::Ref* ref : std::initializer_list<kite::Ref*>{armature, bone, skin}) ref->retain();
  Bone* parent = Bone::create("parent");
  BatchNode* batch = BatchNode::create();
  Bone* owner = Bone::create("owner");
  armature->setParentBone(parent);
  armature->setBatchNode(batch);
  bone->setParentBone(parent);
  skin->setBone(owner);
  ASSERT_EQ(bone->getParentBone(), parent);
  ASSERT_EQ(armature->getBatchNode(), batch);
  kite::test::clearPool();
  EXPECT_EQ(armature->getParentBone(), nullptr);
  EXPECT_EQ(armature->getBatchNode(), nullptr);
  EXPECT_EQ(bone->getParentBone(), nullptr);
  EXPECT_EQ(skin->getBone(), nullptr);
  for (kite::Ref* ref : std::initializer_list<kite::Ref*>{armature, bone, skin}) ref->release();
}

// Built by name: bones from the records, parents first, each in the pose and
// display of the first key frame of the first movement; a bone without a
// track shows nothing.
TEST_F(ArmatureTest, BuiltByNameShowsTheFirstKeyFrame) {
  Records r("Walker");
  r.bone("body", "", {"red.png"})->x = 2;
  r.bone("arm", "body", {"red.png", "blue.png"});
  r.bone("tail", "", {"red.png"});
  MovementData* walk = r.movement("walk", 11, 0, true);
  r.key(walk, "body", 0, 10, 5);
  r.key(walk, "body", 10, 30, 5);
  r.key(walk, "arm", 0, 4, 0, 1);
  r.add();

  Armature* armature = make("Walker");
  ASSERT_NE(armature, nullptr);
  EXPECT_EQ(armature->getName(), "Walker");
  EXPECT_EQ(armature->getBoneDic().size(), 3);
  EXPECT_EQ(armature->getTopBoneList().size(), 2);
  Bone* body = armature->getBone("body");
  Bone* arm = armature->getBone("arm");
  ASSERT_TRUE(body && arm);
  EXPECT_EQ(arm->getParentBone(), body);
  EXPECT_EQ(arm->getParent(), armature);
  EXPECT_EQ(arm->getArmature(), armature);
  EXPECT_EQ(arm->getTween()->getAnimation(), armature->getAnimation());

  // Data version 0.3: the key frame's pose on top of the rest pose.
  EXPECT_FLOAT_EQ(body->getWorldInfo()->x, 12);
  EXPECT_FLOAT_EQ(body->getWorldInfo()->y, 5);
  EXPECT_FLOAT_EQ(arm->getWorldInfo()->x, 16);
  EXPECT_EQ(body->getDisplayManager()->getCurrentDisplayIndex(), 0);
  EXPECT_EQ(arm->getDisplayManager()->getCurrentDisplayIndex(), 1);
  EXPECT_EQ(static_cast<Skin*>(arm->getDisplayRenderNode())->getDisplayName(), "blue.png");
  EXPECT_EQ(armature->getBone("tail")->getDisplayManager()->getCurrentDisplayIndex(), -1);
  EXPECT_EQ(armature->getBone("tail")->getDisplayRenderNode(), nullptr);
  // To world: the bone's transform, then the armature's.
  armature->setScale(2);
  armature->setPosition(100, 0);
  const kite::Vec2 origin = kite::PointApplyTransform(kite::Vec2(0, 0), body->getNodeToWorldTransform());
  EXPECT_FLOAT_EQ(origin.x, 124);
  EXPECT_FLOAT_EQ(origin.y, 10);

  // The shared fixture through the data manager: missing nested armature and
  // particle file leave those bones without a display.
  manager->addArmatureFileInfo(dir.write("hero.json", kite::test::armature::heroJson(0.3)));
  Armature* hero = make("Hero");
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(hero->getBoneDic().size(), 3);
  EXPECT_EQ(hero->getBone("arm")->getParentBone(), hero->getBone("body"));
  EXPECT_EQ(hero->getBone("arm")->getChildArmature(), nullptr);
}

// Unsound records are refused: create gives null and a log line.
TEST_F(ArmatureTest, UnsoundRecordsAreRefused) {
  struct Case {
    const char* what;
    std::function<void(Records&)> build;
    bool withAnimation;
    const char* logged;
  };
  const Case cases[] = {
      {"no armature data", nullptr, true, "no armature data"},
      {"no animation data", [](Records& r) { r.bone("a"); }, false, "no animation data"},
      {"missing parent", [](Records& r) { r.bone("a", "ghost"); }, true, "missing parent ghost"},
      {"cycle", [](Records& r) { r.bone("top"); r.bone("a", "b"); r.bone("b", "c"); r.bone("c", "a"); }, true,
       "form a cycle"},
      {"own parent", [](Records& r) { r.bone("a", "a"); }, true, "form a cycle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Records r("Bad");
    if (c.build) {
      c.build(r);
      manager->addArmatureData("Bad", r.armature);
    }
    if (c.withAnimation) manager->addAnimationData("Bad", r.animation);
    kite::test::LogCapture log;
    EXPECT_EQ(Armature::create("Bad"), nullptr);
    EXPECT_TRUE(log.contains(c.logged));
    manager->removeArmatureData("Bad");
    manager->removeAnimationData("Bad");
  }
}

// The armature holds its data and its animation by count: records removed
// from the manager stay readable, and a script-made animation replaced by a
// new init is released, not deleted, and forgets the armature.
TEST_F(ArmatureTest, DataAndAnimationHeldByCount) {
  Records r("Held");
  r.bone("b", "", {"red.png"});
  MovementData* move = r.movement("move", 11, 0, true, 10);
  r.key(move, "b", 0, 0);
  r.key(move, "b", 10, 100);
  r.add();
  Armature* armature = make("Held");
  ASSERT_NE(armature, nullptr);
  manager->removeArmatureData("Held");
  manager->removeAnimationData("Held");
  r.armature->release();
  r.animation->release();
  r.armature = ArmatureData::create();  // the fixture's own counts are gone
  r.animation = AnimationData::create();
  r.armature->retain();
  r.animation->retain();

  EXPECT_EQ(armature->getArmatureData()->name, "Held");
  armature->getAnimation()->play("move", 0, 1);
  for (int i = 0; i < 5; ++i) armature->update(1 / 60.0f);
  EXPECT_NEAR(armature->getBone("b")->getWorldInfo()->x, 50, 1e-3);

  ArmatureAnimation* scripted = ArmatureAnimation::create(armature);
  scripted->retain();
  kite::test::clearPool();
  armature->setAnimation(scripted);
  EXPECT_EQ(armature->getAnimation(), scripted);
  EXPECT_EQ(scripted->getReferenceCount(), 2u);
  EXPECT_EQ(armature->getBone("b")->getTween()->getAnimation(), scripted);
  armature->init();  // a new animation of its own
  EXPECT_NE(armature->getAnimation(), scripted);
  EXPECT_EQ(scripted->getReferenceCount(), 1u);
  EXPECT_EQ(scripted->getArmature(), nullptr);
  scripted->play("move");  // no armature: logged, nothing happens
  scripted->release();
}

// Without a name: "new_armature", no bones, its empty records registered
// under that name in place of any before.
TEST_F(ArmatureTest, CreateWithoutANameRegistersEmptyRecords) {
  Armature* first = Armature::create();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getName(), "new_armature");
  EXPECT_TRUE(first->getBoneDic().empty());
  EXPECT_EQ(manager->getArmatureData("new_armature"), first->getArmatureData());
  EXPECT_EQ(manager->getAnimationData("new_armature"), first->getAnimation()->getAnimationData());
  Armature* second = Armature::create();
  EXPECT_EQ(manager->getArmatureData("new_armature"), second->getArmatureData());
  EXPECT_NE(first->getArmatureData(), second->getArmatureData());
}

// Moving and removing bones; a bone cannot move under its own child.
TEST_F(ArmatureTest, BoneTreeEdits) {
  Records r("Tree");
  r.bone("top");
  r.bone("mid", "top");
  r.bone("low", "mid");
  r.bone("side");
  r.add();
  Armature* armature = make("Tree");
  ASSERT_NE(armature, nullptr);
  Bone* top = armature->getBone("top");
  Bone* mid = armature->getBone("mid");
  Bone* low = armature->getBone("low");
  Bone* side = armature->getBone("side");

  kite::test::LogCapture log;
  armature->changeBoneParent(top, "low");
  EXPECT_TRUE(log.contains("cannot move under itself"));
  EXPECT_EQ(top->getParentBone(), nullptr);

  armature->changeBoneParent(side, "mid");
  EXPECT_EQ(side->getParentBone(), mid);
  EXPECT_FALSE(armature->getTopBoneList().contains(side));
  armature->changeBoneParent(side, "");
  EXPECT_EQ(side->getParentBone(), nullptr);
  EXPECT_FALSE(armature->getTopBoneList().contains(side));
  armature->changeBoneParent(side, "nobody");
  EXPECT_TRUE(armature->getTopBoneList().contains(side));

  armature->removeBone(mid, true);
  EXPECT_EQ(armature->getBone("mid"), nullptr);
  EXPECT_EQ(low->getParentBone(), nullptr);
  EXPECT_EQ(armature->getBone("low"), low);
  EXPECT_EQ(armature->getChildrenCount(), 3);
  armature->update(1 / 60.0f);  // the tree is still sound
}

// A plain node a script put under a bone loses that parent with the bone, as
// a node's children do, and can take children of its own afterwards.
TEST_F(ArmatureTest, PlainChildOutlivesItsBone) {
  Bone* bone = Bone::create("b");
  auto* plain = kite::Node::create();
  bone->retain();
  plain->retain();
  bone->addChild(plain);
  ASSERT_EQ(plain->getParent(), bone);
  kite::PoolManager::getInstance()->getCurrentPool()->clear();
  bone->release();  // the last hold: the bone goes
  EXPECT_EQ(plain->getParent(), nullptr);
  plain->addChild(kite::Node::create());
  EXPECT_EQ(plain->getChildrenCount(), 1);
  plain->release();
}

// The box of the bones' displays in the parent's space, the offset points
// and the anchor that keeps the origin in place.
TEST_F(ArmatureTest, BoundingBoxOffsetAndAnchor) {
  Records r("Boxed");
  r.bone("b", "", {"red.png"});
  r.bone("c", "", {"red.png"});
  MovementData* pose = r.movement("pose", 0, 0, false);
  r.key(pose, "b", 0, 10, 20);
  r.key(pose, "c", 0, 30, 20);
  r.add();
  Armature* armature = make("Boxed");
  ASSERT_NE(armature, nullptr);
  // 8x8 frames anchored at their centres: from (6, 16) to (34, 24).
  kite::Rect box = armature->getBoundingBox();
  EXPECT_FLOAT_EQ(box.origin.x, 6);
  EXPECT_FLOAT_EQ(box.origin.y, 16);
  EXPECT_FLOAT_EQ(box.size.width, 28);
  EXPECT_FLOAT_EQ(box.size.height, 8);
  EXPECT_FLOAT_EQ(armature->getContentSize().width, 28);
  EXPECT_FLOAT_EQ(armature->getOffsetPoints().x, -6);
  EXPECT_FLOAT_EQ(armature->getAnchorPoint().x, -6 / 28.0f);
  EXPECT_FLOAT_EQ(armature->getAnchorPoint().y, -2);
  EXPECT_FLOAT_EQ(armature->getAnchorPointInPoints().x, -6);
  // The origin does not jump: a placed armature moves its box by its position.
  armature->setPosition(5, 7);
  box = armature->getBoundingBox();
  EXPECT_FLOAT_EQ(box.origin.x, 11);
  EXPECT_FLOAT_EQ(box.origin.y, 23);
  armature->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
  EXPECT_FLOAT_EQ(armature->getAnchorPointInPoints().x, 14);
  EXPECT_FLOAT_EQ(armature->getBoundingBox().origin.x, 11 - 14 - 6);

  // No displays: a zero box at the position; the anchor stays.
  Records e("Bare");
  e.bone("b");
  e.add();
  Armature* bare = make("Bare");
  bare->setAnchorPoint(kite::Vec2(0.25f, 0.25f));
  bare->setPosition(3, 4);
  bare->updateOffsetPoint();
  EXPECT_FLOAT_EQ(bare->getContentSize().width, 0);
  EXPECT_FLOAT_EQ(bare->getOffsetPoints().x, -3);
  EXPECT_FLOAT_EQ(bare->getAnchorPoint().x, 0.25f);
}

// The front-most bone whose display holds a world point.
TEST_F(ArmatureTest, BoneAtPoint) {
  Records r("Hit");
  r.bone("back", "", {"red.png"})->zOrder = 1;
  r.bone("front", "", {"blue.png"})->zOrder = 2;
  MovementData* pose = r.movement("pose", 0, 0, false);
  r.key(pose, "back", 0, 10, 10);
  r.key(pose, "front", 0, 14, 10);
  r.add();
  Armature* armature = make("Hit");
  ASSERT_NE(armature, nullptr);
  armature->setPosition(100, 0);
  armature->sortAllChildren();
  EXPECT_EQ(armature->getBoneAtPoint(107, 10), armature->getBone("back"));
  EXPECT_EQ(armature->getBoneAtPoint(112, 10), armature->getBone("front"));
  EXPECT_EQ(armature->getBoneAtPoint(12, 10), nullptr);
  armature->getBone("front")->changeDisplayWithIndex(-1, false);
  EXPECT_EQ(armature->getBoneAtPoint(112, 10), armature->getBone("back"));
  // A bone never initialised (a script's new) has no displays: the search and
  // the box pass it over.
  auto* uninitialised = new Bone();
  uninitialised->autorelease();
  armature->addChild(uninitialised);
  EXPECT_EQ(armature->getBoneAtPoint(107, 10), armature->getBone("back"));
  EXPECT_FLOAT_EQ(armature->getBoundingBox().size.width, 8);
}

// An armature display follows its bone; switching away clears the bone's
// child armature and back sets it. An armature cannot show itself, and
// nesting stops at 8 levels.
TEST_F(ArmatureTest, NestedArmatureDisplays) {
  Records sword("Sword");
  sword.bone("blade", "", {"red.png"});
  MovementData* swing = sword.movement("swing", 0, 0, false);
  sword.key(swing, "blade", 0, 3);
  sword.add();
  Records hero("Knight");
  hero.bone("hand", "", {"@Sword", "blue.png"});
  MovementData* hold = hero.movement("hold", 0, 0, false);
  hero.key(hold, "hand", 0, 20, 10);
  hero.add();

  Armature* knight = make("Knight");
  ASSERT_NE(knight, nullptr);
  Bone* hand = knight->getBone("hand");
  Armature* child = hand->getChildArmature();
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->getParentBone(), hand);
  EXPECT_EQ(hand->getDisplayRenderNodeType(), KT_DISPLAY_ARMATURE);
  knight->update(0);
  EXPECT_FLOAT_EQ(child->getBone("blade")->getWorldInfo()->x, 23);
  EXPECT_FLOAT_EQ(child->getBone("blade")->getWorldInfo()->y, 10);
  hand->changeDisplayWithIndex(1, false);
  EXPECT_EQ(hand->getChildArmature(), nullptr);
  EXPECT_EQ(child->getParentBone(), nullptr);
  hand->changeDisplayWithIndex(0, false);
  EXPECT_EQ(hand->getChildArmature(), child);
  EXPECT_EQ(child->getParentBone(), hand);

  kite::test::LogCapture log;
  Records loop("Mirror");
  loop.bone("b", "", {"@Mirror"});
  loop.add();
  Armature* mirror = make("Mirror");
  ASSERT_NE(mirror, nullptr);
  EXPECT_TRUE(log.contains("Mirror cannot be shown inside itself"));
  EXPECT_EQ(mirror->getBone("b")->getDisplayManager()->getDecorativeDisplayByIndex(0)->getDisplay(), nullptr);
  mirror->getBone("b")->addDisplay(mirror, 1);  // a caller's node, the same refusal
  EXPECT_EQ(mirror->getBone("b")->getDisplayManager()->getDecorativeDisplayList().size(), 1);

  // L0 shows L1 shows ... L11: L1 to L8 are built, L9 is refused.
  std::vector<std::unique_ptr<Records>> levels;
  for (int i = 0; i < 12; ++i) {
    levels.push_back(std::make_unique<Records>("L" + std::to_string(i)));
    MovementData* still = levels.back()->movement("still", 0, 0, false);
    levels.back()->bone("b", "", {"@L" + std::to_string(i + 1)});
    levels.back()->key(still, "b", 0, 0);
    levels.back()->add();
  }
  log.clear();
  Armature* level = make("L0");
  int depth = 0;
  while (level && level->getBone("b")->getChildArmature()) {
    level = level->getBone("b")->getChildArmature();
    ++depth;
  }
  EXPECT_EQ(depth, Armature::KT_MAX_NESTING);
  EXPECT_TRUE(log.contains("nested deeper than 8"));
}

// Colour reaches the display as tween colour times displayed colour,
// saturated to 0..255.
TEST_F(ArmatureTest, BoneColourSaturates) {
  Records r("Tint");
  r.bone("b", "", {"red.png"});
  MovementData* pose = r.movement("pose", 0, 0, false);
  r.key(pose, "b", 0, 0);
  r.add();
  Armature* armature = make("Tint");
  Bone* bone = armature->getBone("b");
  struct Case {
    int r, g, b, a;
    uint8_t opacity;
    kite::Color3B colour;
    uint8_t shownOpacity;
  };
  const Case cases[] = {
      {255, 128, 0, 255, 128, {255, 128, 0}, 128},
      {300, -5, 1000, 600, 255, {255, 0, 255}, 255},
      {255, 255, 255, -1, 255, {255, 255, 255}, 0},
  };
  for (const Case& c : cases) {
    FrameData* tween = bone->getTweenData();
    tween->r = c.r;
    tween->g = c.g;
    tween->b = c.b;
    tween->a = c.a;
    bone->setOpacity(c.opacity);
    bone->updateColor();
    kite::Node* display = bone->getDisplayRenderNode();
    EXPECT_EQ(display->getColor().r, c.colour.r);
    EXPECT_EQ(display->getColor().g, c.colour.g);
    EXPECT_EQ(display->getColor().b, c.colour.b);
    EXPECT_EQ(display->getOpacity(), c.shownOpacity);
  }
}

// The skin's pose: its display data's from data version 0.3, the bone's rest
// pose before.
TEST_F(ArmatureTest, SkinPoseByDataVersion) {
  for (float version : {0.25f, 0.3f}) {
    SCOPED_TRACE(version);
    const std::string name = version < 0.3f ? "Old" : "New";
    Records r(name, version);
    BoneData* bone = r.bone("b", "", {"red.png"});
    bone->x = 5;
    static_cast<SpriteDisplayData*>(bone->getDisplayData(0))->skinData.x = 2;
    r.add();
    Armature* armature = make(name);
    ASSERT_NE(armature, nullptr);
    auto* skin = static_cast<Skin*>(armature->getBone("b")->getDisplayManager()->getDecorativeDisplayByIndex(0)->getDisplay());
    EXPECT_FLOAT_EQ(skin->getSkinData().x, version < 0.3f ? 5 : 2);
  }
}

// Contours follow the bone, in the armature's parent space, only while their
// display is the current one.
TEST_F(ArmatureTest, ContoursFollowTheBoneWhileCurrent) {
  test::addColourFrame("c.png", {255, 0, 0, 255});
  auto* texture = TextureData::create();
  texture->name = "c";
  texture->pivotX = texture->pivotY = 0;
  auto* contour = ContourData::create();
  for (kite::Vec2 v : {kite::Vec2(0, 0), kite::Vec2(4, 0), kite::Vec2(4, 4)}) contour->addVertex(v);
  texture->addContourData(contour);
  manager->addTextureData("c", texture);
  Records r("Contour");
  r.bone("b", "", {"c.png", "red.png"});
  MovementData* move = r.movement("move", 11, 0, true, 10);
  r.key(move, "b", 0, 10);
  r.key(move, "b", 10, 30);
  r.add();
  Armature* armature = make("Contour");
  armature->setPosition(100, 0);
  armature->getAnimation()->play("move");
  Bone* bone = armature->getBone("b");
  ColliderDetector* detector = bone->getColliderDetector();
  ASSERT_NE(detector, nullptr);
  auto corner = [&] { return detector->getColliderBodyList().at(0)->getCalculatedVertexList()[1]; };
  EXPECT_FLOAT_EQ(corner().x, 114);
  for (int i = 0; i < 5; ++i) armature->update(1 / 60.0f);
  EXPECT_FLOAT_EQ(corner().x, 124);
  bone->changeDisplayWithIndex(1, true);
  for (int i = 0; i < 3; ++i) armature->update(1 / 60.0f);
  EXPECT_FLOAT_EQ(corner().x, 124);
  bone->changeDisplayWithIndex(0, true);
  armature->update(1 / 60.0f);
  EXPECT_FLOAT_EQ(corner().x, 132);
}

}  // namespace
}  // namespace kitestudio
