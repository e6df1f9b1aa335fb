#include <gtest/gtest.h>

#include "editor-support/studio/ArmatureDatas.h"
#include "editor-support/studio/Bone.h"
#include "nodes/NodeFixture.h"
#include "support/ClearPool.h"

namespace kitestudio {
namespace {

constexpr float kHalfPi = 1.5707964f;

class BoneTest : public kite::test::NodeTest {
 protected:
  Bone* make(const char* name) {
    Bone* bone = Bone::create(name);
    bone->retain();
    owned.push_back(bone);
    return bone;
  }
  void TearDown() override {
    for (auto* b : owned) b->release();
    kite::test::clearPool();
    NodeTest::TearDown();
  }
  std::vector<Bone*> owned;
};

// The world info is the tween pose plus the node's own position, scale,
// skew and rotation (rotation 90 adds pi/2 to skew x and takes it from skew y).
TEST_F(BoneTest, WorldInfoAddsNodeProperties) {
  Bone* bone = make("b");
  FrameData* pose = bone->getTweenData();
  pose->x = 3;
  pose->y = 4;
  pose->scaleX = 1.5f;
  pose->skewX = 0.25f;
  bone->setPosition(10, 20);
  bone->setScale(2);
  bone->setRotation(90);
  bone->update(0);

  const BaseData* info = bone->getWorldInfo();
  EXPECT_FLOAT_EQ(info->x, 13);
  EXPECT_FLOAT_EQ(info->y, 24);
  EXPECT_FLOAT_EQ(info->scaleX, 3);
  EXPECT_FLOAT_EQ(info->scaleY, 2);
  EXPECT_NEAR(info->skewX, 0.25f + kHalfPi, 1e-6f);
  EXPECT_NEAR(info->skewY, -kHalfPi, 1e-6f);
  EXPECT_FALSE(bone->isTransformDirty());
  EXPECT_FLOAT_EQ(bone->getNodeToArmatureTransform().m[12], 13);
}

// A child bone is placed through its parent's world transform, and is only
// recomputed when it or a parent moved.
TEST_F(BoneTest, ChildFollowsParent) {
  Bone* parent = make("parent");
  Bone* child = make("child");
  parent->addChildBone(child);
  parent->addChildBone(child);  // already there: no change
  EXPECT_EQ(parent->getChildrenCount(), 1);
  EXPECT_EQ(child->getParentBone(), parent);
  EXPECT_EQ(child->getParent(), nullptr);  // not a node child

  FrameData* p = parent->getTweenData();
  p->x = 100;
  p->skewX = kHalfPi;  // a quarter turn: x axis to (0, -1), y axis to (1, 0)
  p->skewY = -kHalfPi;
  p->scaleX = 2;
  child->getTweenData()->x = 10;
  child->getTweenData()->y = 5;
  parent->update(0);

  const BaseData* info = child->getWorldInfo();
  EXPECT_NEAR(info->x, 10 * 0 + 5 * 1 + 100, 1e-4f);
  EXPECT_NEAR(info->y, 10 * -2 + 5 * 0, 1e-4f);
  EXPECT_FLOAT_EQ(info->scaleX, 2);
  EXPECT_NEAR(info->skewX, kHalfPi, 1e-6f);

  // Nobody moved: the world info stays even though the tween data changed.
  child->getTweenData()->x = 50;
  parent->update(0);
  EXPECT_NEAR(info->x, 105, 1e-4f);

  // The parent moved: the child is recomputed.
  p->x = 0;
  parent->setTransformDirty(true);
  parent->update(0);
  EXPECT_NEAR(info->x, 5, 1e-4f);
  EXPECT_NEAR(info->y, -100, 1e-4f);
}

// Recursive removal takes the whole branch off; the top bone keeps its place.
TEST_F(BoneTest, RemoveChildBoneRecursive) {
  Bone* top = make("top");
  Bone* middle = make("middle");
  Bone* bottom = make("bottom");
  top->addChildBone(middle);
  middle->addChildBone(bottom);

  top->removeChildBone(bottom, true);  // not a child of top: ignored
  EXPECT_EQ(bottom->getParentBone(), middle);

  top->removeChildBone(middle, true);
  EXPECT_EQ(middle->getParentBone(), nullptr);
  EXPECT_EQ(bottom->getParentBone(), nullptr);
  EXPECT_EQ(top->getChildrenCount(), 0);
  EXPECT_EQ(middle->getChildrenCount(), 0);

  top->addChildBone(middle);
  middle->removeFromParent(false);
  EXPECT_EQ(top->getChildrenCount(), 0);
  top->removeFromParent(false);  // a top bone: nothing
}

// A bone released before its child bones leaves them without a parent bone
// but keeps their node parent.
TEST_F(BoneTest, ReleasedParentLeavesChildrenOnTheirNode) {
  kite::Node* holder = kite::Node::create();
  holder->retain();
  Bone* parent = Bone::create("parent");
  parent->retain();
  Bone* child = make("child");
  holder->addChild(child);
  parent->addChildBone(child);
  kite::test::clearPool();
  parent->release();
  EXPECT_EQ(child->getParentBone(), nullptr);
  EXPECT_EQ(child->getParent(), holder);
  holder->removeAllChildren();
  holder->release();
}

// Plain nodes added to a bone (as a script's kts.Bone:addChild does) share
// the list of child bones: updates, recursive removals and the destructor
// pass over them instead of treating them as bones.
TEST_F(BoneTest, PlainNodeChildrenAreNoBones) {
  Bone* bone = Bone::create("b");
  bone->retain();
  Bone* child = make("child");
  bone->addChild(kite::Node::create());
  bone->addChildBone(child);
  child->addChild(kite::Node::create());
  bone->update(0.1f);
  bone->removeChildBone(child, true);
  bone->addChildBone(child);
  kite::test::clearPool();
  bone->release();
  EXPECT_EQ(child->getParentBone(), nullptr);

  Bone* bare = new Bone();  // as kts.Bone:new() gives: init never ran
  bare->update(0.1f);
  bare->addChildBone(child);
  child->update(0.1f);
  bare->release();
}

// A bone record names the bone and sets its z order; the record is held by count.
TEST_F(BoneTest, SetBoneData) {
  Bone* bone = make("b");
  auto* data = BoneData::create();
  data->name = "hand";
  data->zOrder = 4;
  data->retain();
  bone->setBoneData(data);
  EXPECT_EQ(bone->getName(), "hand");
  EXPECT_EQ(bone->getLocalZOrder(), 4);
  EXPECT_EQ(bone->getBoneData(), data);
  bone->setBoneData(nullptr);  // refused
  EXPECT_EQ(bone->getBoneData(), data);
  kite::test::clearPool();
  EXPECT_EQ(data->getReferenceCount(), 2u);
  data->release();
}

}  // namespace
}  // namespace kitestudio
