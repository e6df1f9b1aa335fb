#include <gtest/gtest.h>

#include "3d/Bundle3DData.h"
#include "3d/Skeleton3D.h"

namespace kite {
namespace {

NodeData* node(const std::string& id, std::initializer_list<NodeData*> children = {}) {
  auto* data = new NodeData();
  data->id = id;
  for (NodeData* c : children) data->children.push_back(c);
  return data;
}

// Children come before their parent; the bone index is the list position.
TEST(Skeleton3DTest, BonesInPostOrder) {
  NodeData* root = node("A", {node("B", {node("D")}), node("C")});
  Mat4::createTranslation(1, 2, 3, &root->transform);
  Skeleton3D* skeleton = Skeleton3D::create({root});
  ASSERT_EQ(skeleton->getBoneCount(), 4);
  const char* order[] = {"D", "B", "C", "A"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(skeleton->getBoneByIndex(i)->getName(), order[i]);
  EXPECT_EQ(skeleton->getRootCount(), 1);
  Bone3D* a = skeleton->getBoneByName("A");
  EXPECT_EQ(skeleton->getRootBone(0), a);
  EXPECT_EQ(skeleton->getBoneIndex(a), 3);
  EXPECT_EQ(skeleton->getBoneByIndex(4), nullptr);
  EXPECT_EQ(skeleton->getBoneByName("D")->getParentBone(), skeleton->getBoneByName("B"));
  // The rest pose is the local matrix once the skeleton is made.
  EXPECT_FLOAT_EQ(a->getWorldMat().m[13], 2);
  Bone3D* extra = Bone3D::create("E");
  skeleton->addBone(extra);
  EXPECT_EQ(skeleton->getBoneIndex(extra), 4);
  delete root;
}

// Blending: weights normalised over all states; one state taken as it is;
// weights summing to zero collapse the bone; a null rotation keeps identity.
TEST(Bone3DTest, BlendStates) {
  Bone3D* bone = Bone3D::create("b");
  int tagA = 0, tagB = 0;
  const float t1[3] = {4, 0, 0}, t2[3] = {0, 8, 0}, s1[3] = {2, 2, 2}, s2[3] = {6, 6, 6};
  bone->setAnimationValue(t1, nullptr, s1, &tagA, 0.3f);
  bone->setAnimationValue(t2, nullptr, s2, &tagB, 0.1f);
  bone->updateLocalMat();
  bone->setWorldMatDirty();
  const Mat4& m = bone->getWorldMat();
  EXPECT_NEAR(m.m[12], 3.0f, 1e-5f);  // 0.75 × 4
  EXPECT_NEAR(m.m[13], 2.0f, 1e-5f);  // 0.25 × 8
  EXPECT_NEAR(m.m[0], 3.0f, 1e-5f);   // 0.75 × 2 + 0.25 × 6

  Bone3D* single = Bone3D::create("s");
  single->setAnimationValue(t1, nullptr, nullptr, &tagA, 0.2f);
  single->updateLocalMat();
  single->setWorldMatDirty();
  EXPECT_FLOAT_EQ(single->getWorldMat().m[12], 4.0f);
  EXPECT_FLOAT_EQ(single->getWorldMat().m[0], 1.0f);  // default scale, identity rotation

  Bone3D* zero = Bone3D::create("z");
  zero->setAnimationValue(t1, nullptr, s1, &tagA, 0.5f);
  zero->setAnimationValue(t2, nullptr, s2, &tagB, -0.5f);
  zero->updateLocalMat();
  zero->setWorldMatDirty();
  EXPECT_FLOAT_EQ(zero->getWorldMat().m[0], 0.0f);
  EXPECT_FLOAT_EQ(zero->getWorldMat().m[12], 0.0f);

  // Same tag: components overwritten, weight always.
  const float r[4] = {0, 0, 1, 0};  // half turn about z
  single->setAnimationValue(nullptr, r, nullptr, &tagA, 1.0f);
  single->setAnimationValue(t2, nullptr, nullptr, &tagA, 1.0f);
  single->updateLocalMat();
  single->setWorldMatDirty();
  EXPECT_NEAR(single->getWorldMat().m[0], -1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(single->getWorldMat().m[13], 8.0f);
}

// The palette: three rows per bone of world × inverse bind pose.
TEST(MeshSkinTest, PaletteRows) {
  NodeData* root = node("A", {node("B")});
  Skeleton3D* skeleton = Skeleton3D::create({root});
  Mat4 inv;
  Mat4::createTranslation(0, 0, 5, &inv);
  MeshSkin* skin = MeshSkin::create(skeleton, {"A", "B"}, {Mat4::IDENTITY, inv});
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->getMatrixPaletteSize(), 6);
  const Vec4* rows = skin->getMatrixPalette();
  EXPECT_EQ(rows[0].x, 1);
  EXPECT_EQ(rows[1].y, 1);
  EXPECT_EQ(rows[2].z, 1);
  EXPECT_EQ(rows[5].w, 5);  // third row of B carries the z translation
  EXPECT_EQ(skin->getInvBindPose(skeleton->getBoneByName("B")).m[14], 5);
  EXPECT_EQ(skin->getInvBindPose(Bone3D::create("other")).m[14], 0);
  // A name the skeleton lacks, or poses not parallel to the names, make no skin.
  EXPECT_EQ(MeshSkin::create(skeleton, {"A", "X"}, {Mat4::IDENTITY, inv}), nullptr);
  EXPECT_EQ(MeshSkin::create(skeleton, {"A"}, {}), nullptr);
  delete root;
}

}  // namespace
}  // namespace kite
