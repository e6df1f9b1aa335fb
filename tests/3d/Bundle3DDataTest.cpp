/*
 * Tests the plain records a bundle loads into: bone name lookup in skin data, material lookup by
 * id, and how node, mesh and model records free or clear what they hold. Counting subclasses track
 * live NodeData and ModelData objects, so the test can see each one destroyed exactly once.
 */
#include <gtest/gtest.h>

#include "3d/Bundle3DData.h"

namespace kite {
namespace {

// Skin bones win over node bones; names are kept once; a reset forgets all.
TEST(SkinDataTest, BoneNameIndices) {
  SkinData skin;
  skin.addSkinBoneNames("arm");
  skin.addSkinBoneNames("leg");
  // Adding a name already present is ignored.
  skin.addSkinBoneNames("arm");
  skin.addNodeBoneNames("pelvis");
  skin.addNodeBoneNames("leg");
  skin.addNodeBoneNames("pelvis");
  EXPECT_EQ(skin.skinBoneNames, (std::vector<std::string>{"arm", "leg"}));
  EXPECT_EQ(skin.nodeBoneNames, (std::vector<std::string>{"pelvis", "leg"}));
  EXPECT_EQ(skin.getBoneNameIndex("leg"), 1);  // in both lists: the skin position
  // Node bone indices follow the skin bones: pelvis is node bone 0 after two skin bones, so 2.
  EXPECT_EQ(skin.getBoneNameIndex("pelvis"), 2);
  EXPECT_EQ(skin.getBoneNameIndex("tail"), -1);
  // The skin-only lookup ignores node bones.
  EXPECT_EQ(skin.getSkinBoneNameIndex("pelvis"), -1);

  skin.rootIndex = 2;
  skin.boneChildren[2] = {0, 1};
  skin.inverseBindPoses.resize(2);
  // Reset clears the root, the bone tree, the poses and both name lists.
  skin.resetData();
  EXPECT_EQ(skin.rootIndex, -1);
  EXPECT_TRUE(skin.boneChildren.empty() && skin.inverseBindPoses.empty());
  for (const char* name : {"arm", "leg", "pelvis"}) {
    EXPECT_EQ(skin.getBoneNameIndex(name), -1) << name;
    EXPECT_EQ(skin.getSkinBoneNameIndex(name), -1) << name;
  }
}

// The first material of an id; none on an empty list.
TEST(MaterialDatasTest, Lookup) {
  MaterialDatas materials;
  EXPECT_EQ(materials.getMaterialData(""), nullptr);
  EXPECT_EQ(materials.getMaterialData("a"), nullptr);
  // The new entries have empty ids, so the one in the middle answers "".
  materials.materials.resize(3);
  materials.materials[0].id = "a";
  materials.materials[2].id = "a";
  // With two matches the earlier one is returned.
  EXPECT_EQ(materials.getMaterialData("a"), &materials.materials[0]);
  EXPECT_EQ(materials.getMaterialData(""), &materials.materials[1]);
  EXPECT_EQ(materials.getMaterialData("b"), nullptr);
}

// Live counts, raised by the constructors and lowered by the destructors below.
int g_nodesAlive = 0;
int g_modelsAlive = 0;

struct CountedNode : NodeData {
  CountedNode() { ++g_nodesAlive; }
  ~CountedNode() override { --g_nodesAlive; }
};
struct CountedModel : ModelData {
  CountedModel() { ++g_modelsAlive; }
  ~CountedModel() override { --g_modelsAlive; }
};

// A new node owning the given number of new models.
CountedNode* countedNode(int models) {
  CountedNode* node = new CountedNode();
  for (int i = 0; i < models; ++i) node->modelDatas.push_back(new CountedModel());
  return node;
}

// Deleting a node frees its whole subtree and every part once; the list
// records delete what they hold.
TEST(NodeDataTest, SubtreesFreedOnce) {
  {
    CountedNode* root = countedNode(1);
    for (int i = 0; i < 2; ++i) {
      CountedNode* child = countedNode(2);
      child->children.push_back(countedNode(1));
      root->children.push_back(child);
    }
    // A root, two children and one grandchild under each child make 5 nodes; the models are 1 +
    // 2·(2 + 1) = 7.
    EXPECT_EQ(g_nodesAlive, 5);
    EXPECT_EQ(g_modelsAlive, 7);
    NodeDatas nodes;
    nodes.nodes.push_back(root);
    nodes.skeleton.push_back(countedNode(1));
    // Reset deletes the trees of both lists, the skeleton included.
    nodes.resetData();
    EXPECT_EQ(g_nodesAlive, 0);
    EXPECT_EQ(g_modelsAlive, 0);
    nodes.nodes.push_back(countedNode(3));
  }
  EXPECT_EQ(g_nodesAlive, 0);  // the destructor resets
  EXPECT_EQ(g_modelsAlive, 0);

  MeshDatas meshes;
  meshes.meshDatas.push_back(new MeshData());
  meshes.meshDatas[0]->vertices = {1, 2, 3};
  // Reset deletes the meshes and empties the list.
  meshes.resetData();
  EXPECT_TRUE(meshes.meshDatas.empty());

  ModelData model;
  model.meshPartId = "p";
  model.bones = {"b"};
  model.inverseBindPoses.resize(1);
  model.resetData();
  EXPECT_EQ(model.meshPartId, "p");  // ids stay
  EXPECT_TRUE(model.bones.empty() && model.inverseBindPoses.empty());
}

}  // namespace
}  // namespace kite
