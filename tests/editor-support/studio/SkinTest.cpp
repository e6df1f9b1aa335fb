#include <gtest/gtest.h>

#include <cmath>

#include "editor-support/studio/Armature.h"
#include "editor-support/studio/Bone.h"
#include "editor-support/studio/Skin.h"
#include "editor-support/studio/StudioSheetTest.h"
#include "foundation/AffineTransform.h"

namespace kitestudio {
namespace {

// A bone whose world transform the test places.
class PlacedBone : public Bone {
 public:
  void place(float x, float y, float scale) {
    _worldTransform = kite::Mat4();
    _worldTransform.m[0] = _worldTransform.m[5] = scale;
    _worldTransform.m[12] = x;
    _worldTransform.m[13] = y;
  }
};

using SkinTest = StudioSheetTest;

// A frame name that is not cached gives no skin; every form keeps its name.
TEST_F(SkinTest, CreateKeepsTheDisplayName) {
  manager->addSpriteFrameFromFile(sheet, image, "a.json");
  Skin* byFrame = Skin::createWithSpriteFrameName("arm.png");
  ASSERT_NE(byFrame, nullptr);
  EXPECT_EQ(byFrame->getDisplayName(), "arm.png");
  EXPECT_FLOAT_EQ(byFrame->getTextureRect().size.width, 4);
  EXPECT_EQ(Skin::createWithSpriteFrameName("missing.png"), nullptr);

  Skin* byFile = Skin::create(image);
  ASSERT_NE(byFile, nullptr);
  EXPECT_EQ(byFile->getDisplayName(), image);
  EXPECT_EQ(Skin::create(dir.path() + "none.png"), nullptr);

  Skin* empty = Skin::create();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->getDisplayName(), "");
  EXPECT_EQ(empty->getBone(), nullptr);
}

// The skin pose comes after the bone's world transform; the world transform
// adds the bone's armature.
TEST_F(SkinTest, PoseFollowsTheBoneInArmatureSpace) {
  auto* armature = Armature::create();
  auto* bone = new PlacedBone();
  bone->init();
  bone->autorelease();
  armature->addBone(bone, "");
  armature->setPosition(100, 0);
  bone->place(10, 20, 2);

  Skin* skin = Skin::create();
  ASSERT_NE(skin, nullptr);
  skin->setBone(bone);
  EXPECT_EQ(skin->getBone(), bone);

  BaseData data;
  data.x = 3;
  data.y = 4;
  data.scaleX = 0.5f;
  skin->setSkinData(data);
  EXPECT_EQ(skin->getSkinData().x, 3);
  EXPECT_FLOAT_EQ(skin->getScaleX(), 0.5f);

  // Armature space: bone (10, 20) scale 2 after the skin's (3, 4) scale 0.5 x.
  const kite::Mat4& local = skin->getNodeToParentTransform();
  EXPECT_FLOAT_EQ(local.m[0], 1.0f);
  EXPECT_FLOAT_EQ(local.m[5], 2.0f);
  EXPECT_FLOAT_EQ(local.m[12], 16.0f);
  EXPECT_FLOAT_EQ(local.m[13], 28.0f);
  kite::Vec2 world = kite::PointApplyTransform(kite::Vec2(1, 1), skin->getNodeToWorldTransform());
  EXPECT_FLOAT_EQ(world.x, 117.0f);
  EXPECT_FLOAT_EQ(world.y, 30.0f);

  // The bone moves: only updateArmatureTransform places the skin again.
  bone->place(0, 0, 1);
  EXPECT_FLOAT_EQ(skin->getNodeToParentTransform().m[12], 16.0f);
  skin->updateArmatureTransform();
  EXPECT_FLOAT_EQ(skin->getNodeToParentTransform().m[12], 3.0f);

  // Skew: radians on the data, degrees on the node, y negated.
  data.skewX = 0.5f;
  data.skewY = 0.25f;
  skin->setSkinData(data);
  EXPECT_NEAR(skin->getRotationSkewX(), 0.5f * 57.29578f, 1e-3);
  EXPECT_NEAR(skin->getRotationSkewY(), -0.25f * 57.29578f, 1e-3);
}

// Corners from the node-to-parent transform, flips swap them, hidden is zero.
TEST_F(SkinTest, QuadCornersFromTheTransform) {
  manager->addSpriteFrameFromFile(sheet, image, "a.json");
  Skin* skin = Skin::createWithSpriteFrameName("leg.png");
  ASSERT_NE(skin, nullptr);
  kite::Mat4 m;
  m.m[0] = 2;
  m.m[5] = 3;
  m.m[12] = 10;
  m.m[13] = 20;
  skin->setNodeToParentTransform(m);
  skin->updateTransform();
  EXPECT_EQ(skin->getQuad().bl.vertices, kite::Vec3(10, 20, 0));
  EXPECT_EQ(skin->getQuad().tr.vertices, kite::Vec3(18, 32, 0));

  skin->setFlippedX(true);
  skin->setNodeToParentTransform(m);
  skin->updateTransform();
  EXPECT_EQ(skin->getQuad().bl.vertices, kite::Vec3(18, 20, 0));
  EXPECT_EQ(skin->getQuad().br.vertices, kite::Vec3(10, 20, 0));

  skin->setVisible(false);
  skin->updateTransform();
  EXPECT_EQ(skin->getQuad().tr.vertices, kite::Vec3());
}

}  // namespace
}  // namespace kitestudio
