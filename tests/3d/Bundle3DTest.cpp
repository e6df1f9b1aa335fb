/*
 * Tests the model bundle reader across its binary (.k3b) and JSON (.k3t) formats. A test writer
 * turns one in-memory sample model into either format at a chosen version; the file goes into a
 * temporary folder, and a fresh bundle loads it. Each load operation (meshes, materials, nodes,
 * skin, animations) is then checked against what that version is expected to read. Other tests
 * cut, patch or mistype files to check that each failure stays inside the one operation it
 * affects. The low-level reader, the word tables and the triangle list helper are also tested
 * directly.
 */
#include <cstring>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "3d/Bundle3D.h"
#include "support/ModelWriter.h"
#include "support/TempDir.h"
#include "support/TestMath.h"

namespace kite {
namespace {

using test::Bytes;
using test::expectVec;
using test::Model;

using BundlePtr = std::unique_ptr<Bundle3D, void (*)(Bundle3D*)>;

// Pairs the bundle's factory with its destroy function, so every exit from a test, early ASSERT
// returns included, frees the bundle through destroyBundle.
BundlePtr makeBundle() { return BundlePtr(Bundle3D::createBundle(), Bundle3D::destroyBundle); }

// The file offset of the first section of a type (the writer's header).
size_t sectionOffset(const Bytes& file, uint32_t type) {
  // The section count sits at byte 6; only its low two bytes are read, enough for the files
  // written here.
  const uint32_t count = uint32_t(file[6]) | uint32_t(file[7]) << 8;
  // The table starts after the 10-byte header.
  size_t at = 10;
  for (uint32_t i = 0; i < count; ++i) {
    // Each entry begins with a 4-byte id length, of which the low two bytes are read.
    const size_t idLength = size_t(file[at]) | size_t(file[at + 1]) << 8;
    // Skips the length word and the id bytes to reach the entry's type word.
    at += 4 + idLength;
    const uint32_t t = uint32_t(file[at]) | uint32_t(file[at + 1]) << 8;
    // The offset word follows the 4-byte type; its low three bytes cover offsets below 16 MiB.
    const size_t offset = size_t(file[at + 4]) | size_t(file[at + 5]) << 8 | size_t(file[at + 6]) << 16;
    if (t == type) return offset;
    // Skips the type and offset words to the next entry.
    at += 8;
  }
  // 0 when no entry has the type.
  return 0;
}

// An exact bitwise comparison, for checks that a transform is kept or reset exactly rather than
// approximately.
bool sameMatrix(const Mat4& a, const Mat4& b) { return std::memcmp(a.m, b.m, sizeof(a.m)) == 0; }

// The translation of a column-major matrix sits in elements 12 to 14.
Vec3 translationOf(const Mat4& m) { return Vec3(m.m[12], m.m[13], m.m[14]); }

void expectBox(const AABB& box, const Vec3& min, const Vec3& max) {
  expectVec(box._min, min);
  expectVec(box._max, max);
}

class Bundle3DTest : public ::testing::Test {
 protected:
  // Writes into the temporary folder and returns the full path, which is what load takes.
  std::string put(const std::string& name, const Bytes& bytes) {
    return dir.write(name, std::string(bytes.begin(), bytes.end()));
  }
  std::string put(const std::string& name, const std::string& text) { return dir.write(name, text); }

  test::TempDir dir;
};

// What the sample model reads back as under each layout row.
struct SampleRow {
  std::string version;  // binary "major.minor" or the JSON version text
  bool binary;
  bool singleMesh;      // one mesh of one part, no ids
  bool boxesRead;       // part boxes from the file, else computed
  int materials;        // 1 single texture, 2 one material per path, 3 full, 4 one material of paths
  bool skinNodes;       // nodes built from the skin
  bool identityRule;    // skinned nodes lose their transform
  bool findsRun;        // the second animation is found by id
  bool keyFlags;        // keys carry only what they have
};

// Runs each load operation on one bundle in turn and compares the results with the row. The folder
// is where texture names are expected to resolve, and it ends in a separator.
void expectSample(Bundle3D& bundle, const SampleRow& row, const std::string& folder) {
  SCOPED_TRACE(row.version);
  MeshDatas meshes;
  ASSERT_TRUE(bundle.loadMeshDatas(meshes));
  // Single-mesh layouts give one mesh; the others give the sample's two meshes.
  ASSERT_EQ(meshes.meshDatas.size(), row.singleMesh ? 1u : 2u);
  const MeshData& mesh = *meshes.meshDatas[0];
  ASSERT_EQ(mesh.attributes.size(), 2u);
  // The second attribute is two floats, 8 bytes.
  EXPECT_EQ(mesh.attributes[1].size, 2);
  EXPECT_EQ(mesh.attributes[1].type, 5126u);
  EXPECT_EQ(mesh.attributes[1].vertexAttrib, 2);
  EXPECT_EQ(mesh.attributes[1].attribSizeBytes, 8);
  // 20 floats in total, of which float 17 is 2.
  EXPECT_EQ(mesh.vertices.size(), 20u);
  EXPECT_EQ(mesh.vertices[17], 2.0f);
  if (row.singleMesh) {
    // Single-mesh layouts hold one unnamed part with only the first triangle.
    EXPECT_EQ(mesh.partIndices, (std::vector<std::vector<uint16_t>>{{0, 1, 2}}));
    EXPECT_TRUE(mesh.partIds.empty());
    EXPECT_EQ(mesh.partCount, 0);
    // In this layout only the JSON form fills in the attribute count.
    EXPECT_EQ(mesh.attributeCount, row.binary ? 0 : 2);
    EXPECT_EQ(mesh.vertexFloatCount, 20);
    ASSERT_EQ(mesh.partAABBs.size(), 1u);
    // Computed from the vertices the part uses.
    expectBox(mesh.partAABBs[0], Vec3(0, 0, 0), Vec3(1, 1, 0));
  } else {
    EXPECT_EQ(mesh.partIds, (std::vector<std::string>{"body", "head"}));
    // The second part lists six indices, two triangles.
    EXPECT_EQ(mesh.partIndices[1], (std::vector<uint16_t>{1, 3, 2, 2, 3, 1}));
    EXPECT_EQ(mesh.partCount, 2);
    EXPECT_EQ(mesh.attributeCount, 2);
    // In multi-mesh layouts only JSON fills in the float count.
    EXPECT_EQ(mesh.vertexFloatCount, row.binary ? 0 : 20);
    ASSERT_EQ(mesh.partAABBs.size(), 2u);
    if (row.boxesRead) {
      expectBox(mesh.partAABBs[0], Vec3(-1, -1, -1), Vec3(1, 1, 1));
      expectBox(mesh.partAABBs[1], Vec3(0, 0, 0), Vec3(2, 2, 2));
    } else {
      expectBox(mesh.partAABBs[0], Vec3(0, 0, 0), Vec3(1, 1, 0));
      // Computed boxes span just the vertices each part's indices reach; for the head part that
      // goes up to z = 2.
      expectBox(mesh.partAABBs[1], Vec3(0, 0, 0), Vec3(1, 1, 2));
    }
    EXPECT_EQ(meshes.meshDatas[1]->partIds, (std::vector<std::string>{"tail"}));
  }

  MaterialDatas materials;
  ASSERT_TRUE(bundle.loadMaterials(materials));
  // Legacy textures take the model's folder as a prefix, the diffuse role, wrap 33071 on both axes
  // (the value "CLAMP" maps to in the word table test) and no id.
  auto expectLegacy = [&](const NTextureData& t, const std::string& name) {
    EXPECT_EQ(t.filename, folder + name);
    EXPECT_EQ(t.type, TextureUsage::Diffuse);
    EXPECT_EQ(t.wrapS, 33071u);
    EXPECT_EQ(t.wrapT, 33071u);
    EXPECT_TRUE(t.id.empty());
  };
  // The row's material code picks which shape is expected.
  switch (row.materials) {
    case 1:
      ASSERT_EQ(materials.materials.size(), 1u);
      ASSERT_EQ(materials.materials[0].textures.size(), 1u);
      expectLegacy(materials.materials[0].textures[0], "skin.png");
      break;
    case 2:
      ASSERT_EQ(materials.materials.size(), 2u);
      expectLegacy(materials.materials[0].textures.at(0), "skin.png");
      expectLegacy(materials.materials[1].textures.at(0), "tail.png");
      break;
    case 4:
      ASSERT_EQ(materials.materials.size(), 1u);
      ASSERT_EQ(materials.materials[0].textures.size(), 2u);
      expectLegacy(materials.materials[0].textures[1], "tail.png");
      break;
    // Code 3: full material records, looked up by id.
    default: {
      ASSERT_EQ(materials.materials.size(), 2u);
      const NMaterialData* skin = materials.getMaterialData("skin");
      ASSERT_NE(skin, nullptr);
      ASSERT_EQ(skin->textures.size(), 2u);
      // Only binary files carry texture ids.
      EXPECT_EQ(skin->textures[0].id, row.binary ? "diffuse" : "");
      EXPECT_EQ(skin->textures[0].filename, folder + "skin.png");
      EXPECT_EQ(skin->textures[0].wrapS, 10497u);
      EXPECT_EQ(skin->textures[0].wrapT, 33071u);
      EXPECT_EQ(skin->textures[1].type, TextureUsage::Transparency);
      const NMaterialData& tail = materials.materials[1];
      EXPECT_EQ(tail.id, "tail");
      EXPECT_EQ(tail.textures.at(0).type, TextureUsage::Specular);
      EXPECT_EQ(tail.textures.at(0).wrapS, 0u);  // "MIRROR" is no word of the table
    }
  }

  NodeDatas nodes;
  EXPECT_TRUE(bundle.loadNodes(nodes));
  ASSERT_EQ(nodes.skeleton.size(), 1u);
  ASSERT_EQ(nodes.nodes.size(), 1u);
  // The skeleton root has translation (0,1,0) and a child, hip, at (0,2,0).
  const NodeData& root = *nodes.skeleton[0];
  EXPECT_EQ(root.id, "root");
  expectVec(translationOf(root.transform), Vec3(0, 1, 0));
  ASSERT_EQ(root.children.size(), 1u);
  EXPECT_EQ(root.children[0]->id, "hip");
  expectVec(translationOf(root.children[0]->transform), Vec3(0, 2, 0));
  const NodeData& node = *nodes.nodes[0];
  // Nodes built from the skin also hold knee, plus one unnamed model that lists the skin bones.
  if (row.skinNodes) {
    ASSERT_EQ(root.children[0]->children.size(), 1u);
    EXPECT_EQ(root.children[0]->children[0]->id, "knee");
    expectVec(translationOf(root.children[0]->children[0]->transform), Vec3(0, 3, 0));
    EXPECT_TRUE(node.id.empty());
    ASSERT_EQ(node.modelDatas.size(), 1u);
    EXPECT_TRUE(node.modelDatas[0]->meshPartId.empty());
    EXPECT_EQ(node.modelDatas[0]->bones, (std::vector<std::string>{"hip", "knee"}));
    // Knee's inverse bind pose undoes its (0,3,0).
    expectVec(translationOf(node.modelDatas[0]->inverseBindPoses.at(1)), Vec3(0, -3, 0));
  } else {
    EXPECT_EQ(node.id, "figure");
    // Under the identity rule, the skinned node's translation (3,0,0) is dropped.
    expectVec(translationOf(node.transform), row.identityRule ? Vec3(0, 0, 0) : Vec3(3, 0, 0));
    ASSERT_EQ(node.modelDatas.size(), 2u);
    EXPECT_EQ(node.modelDatas[0]->meshPartId, "body");
    EXPECT_EQ(node.modelDatas[0]->materialId, "skin");
    // The part's own bone list, not the skin's.
    EXPECT_EQ(node.modelDatas[0]->bones, (std::vector<std::string>{"hip", "root"}));
    expectVec(translationOf(node.modelDatas[0]->inverseBindPoses.at(0)), Vec3(0, -2, 0));
    ASSERT_EQ(node.children.size(), 1u);
    expectVec(translationOf(node.children[0]->transform), Vec3(0, 0, 4));  // not skinned
  }

  SkinData skin;
  ASSERT_TRUE(bundle.loadSkinData("", &skin));
  EXPECT_EQ(skin.skinBoneNames, (std::vector<std::string>{"hip", "knee"}));
  EXPECT_EQ(skin.nodeBoneNames, (std::vector<std::string>{"root"}));
  // Indices count the skin bones first (hip 0, knee 1) and then the node bone root (2), which is
  // the root.
  EXPECT_EQ(skin.rootIndex, 2);
  // Children by index: hip has knee, and root has hip.
  EXPECT_EQ(skin.boneChildren, (std::map<int, std::vector<int>>{{0, {1}}, {2, {0}}}));
  expectVec(translationOf(skin.skinBoneOrigins.at(1)), Vec3(0, 3, 0));
  expectVec(translationOf(skin.nodeBoneOrigins.at(0)), Vec3(0, 1, 0));

  Animation3DData animation;
  ASSERT_TRUE(bundle.loadAnimationData("walk", &animation));
  EXPECT_EQ(animation.length, 2.0f);
  EXPECT_EQ(animation.rotationKeys.at("hip").size(), 2u);
  // With key flags, a key carries only the channels it has, so fewer scale keys appear.
  EXPECT_EQ(animation.scaleKeys.at("hip").size(), row.keyFlags ? 1u : 2u);
  ASSERT_EQ(animation.translationKeys.at("hip").size(), 2u);
  EXPECT_EQ(animation.translationKeys.at("hip")[1].time, 1.0f);
  expectVec(animation.translationKeys.at("hip")[1].value, Vec3(4, 5, 6));
  EXPECT_EQ(animation.rotationKeys.at("hip")[1].value.y, 1.0f);
  EXPECT_TRUE(animation.rotationKeys.at("knee").empty());  // a bone without keys has entries
  EXPECT_TRUE(animation.scaleKeys.at("knee").empty());

  // Older rows cannot find the second animation by its id.
  EXPECT_EQ(bundle.loadAnimationData("run", &animation), row.findsRun);
  if (row.findsRun) {
    EXPECT_EQ(animation.length, 0.5f);
    EXPECT_EQ(animation.scaleKeys.at("knee").size(), 1u);
    EXPECT_EQ(animation.rotationKeys.at("knee").size(), row.keyFlags ? 0u : 1u);
  } else {
    // A failed lookup leaves the output empty.
    EXPECT_TRUE(animation.rotationKeys.empty());
  }
  // An empty id takes the first animation, walk.
  ASSERT_TRUE(bundle.loadAnimationData("", &animation));
  EXPECT_EQ(animation.length, 2.0f);
  // An unknown id fails and also clears the keys left from the previous call.
  EXPECT_FALSE(bundle.loadAnimationData("jump", &animation));
  EXPECT_TRUE(animation.rotationKeys.empty());
}

// Every version row of the binary format and every layout of the JSON format
// decode the same written model into the records that row describes.
TEST_F(Bundle3DTest, VersionRows) {
  // Binary rows give major and minor as the first and third characters of the version; JSON rows
  // pass the text as written, including the array form. The same version text reads differently in
  // the two formats, as the 0.1 and 0.2 rows show.
  const SampleRow rows[] = {
      {"0.1", true, true, false, 1, true, true, false, false},
      {"0.2", true, true, false, 2, true, true, false, false},
      {"0.3", true, false, false, 3, false, true, true, false},
      {"0.4", true, false, false, 3, false, true, true, true},
      {"0.5", true, false, false, 3, false, true, true, true},
      {"0.6", true, false, true, 3, false, true, true, true},
      {"1.2", true, false, true, 3, true, false, true, true},
      {"0.9", true, false, true, 3, false, false, true, true},
      {"[0, 1]", false, true, false, 1, true, false, true, true},
      {"1.2", false, true, false, 1, true, false, true, true},
      {"0.2", false, true, false, 4, true, false, true, true},
      {"0.1", false, false, true, 3, true, false, true, true},
      {"0.6", false, false, true, 3, false, true, true, true},
      {"0.9", false, false, true, 3, false, false, true, true},
  };
  const Model model = test::sampleModel();
  int n = 0;
  for (const SampleRow& row : rows) {
    // Each row gets its own file.
    const std::string name = "models/m" + std::to_string(n++);
    std::string path;
    if (row.binary) {
      const int major = row.version[0] - '0', minor = row.version[2] - '0';
      path = put(name + ".k3b", test::writeK3b(model, major, minor));
    } else {
      path = put(name + ".k3t", test::writeK3t(model, row.version));
    }
    BundlePtr bundle = makeBundle();
    ASSERT_TRUE(bundle->load(path)) << row.version;
    // Textures are expected in the folder the model was written to.
    expectSample(*bundle, row, dir.path() + "models/");
  }
}

// Loading: extension case, one read for the same path, unknown kinds, bad
// headers, and a header with no sections.
TEST_F(Bundle3DTest, LoadRules) {
  const Bytes file = test::writeK3b(test::sampleModel(), 0, 6);
  // An upper-case extension is accepted.
  const std::string upper = put("UP.K3B", file);
  BundlePtr bundle = makeBundle();
  EXPECT_FALSE(bundle->load(""));
  ASSERT_TRUE(bundle->load(upper));
  // The file is removed before loading it again, so success shows that the second load reused the
  // first read.
  std::remove(upper.c_str());
  EXPECT_TRUE(bundle->load(upper));  // not read again
  MeshDatas meshes;
  EXPECT_TRUE(bundle->loadMeshDatas(meshes));
  // Only the bundle's own extensions load, even with valid content.
  EXPECT_FALSE(bundle->load(put("m.obj", file)));
  EXPECT_FALSE(bundle->load(dir.path() + "missing.k3b"));
  // An unfinished document, a missing or numeric version and a top-level array all fail.
  EXPECT_FALSE(bundle->load(put("bad.k3t", std::string("{\"version\": \"0.6\", "))));
  EXPECT_FALSE(bundle->load(put("noversion.k3t", std::string("{\"nodes\": []}"))));
  EXPECT_FALSE(bundle->load(put("numversion.k3t", std::string("{\"version\": 6}"))));
  EXPECT_FALSE(bundle->load(put("array.k3t", std::string("[1]"))));

  // The 10-byte header alone: magic, version and section count.
  const Bytes header(file.begin(), file.begin() + 10);
  Bytes badMagic = header;
  // Byte 3 is part of the magic, so the file is refused.
  badMagic[3] = 'x';
  EXPECT_FALSE(bundle->load(put("magic.k3b", badMagic)));
  // One byte short of a header fails.
  EXPECT_FALSE(bundle->load(put("short.k3b", Bytes(header.begin(), header.begin() + 9))));
  Bytes hugeTable = header;
  // A section count that no file of this size could hold fails at load time rather than later.
  test::putLE32(hugeTable, 6, 0xFFFFFFFF);
  EXPECT_FALSE(bundle->load(put("table.k3b", hugeTable)));
  Bytes emptyId = test::writeK3b(test::sampleModel(), 0, 6);
  // Sets the first entry's id length to zero; an empty section id fails the load.
  test::putLE32(emptyId, 10, 0);
  EXPECT_FALSE(bundle->load(put("emptyid.k3b", emptyId)));

  Bytes bare = header;
  // With no sections the load succeeds, but every section lookup then fails, except nodes, which
  // succeed with nothing.
  test::putLE32(bare, 6, 0);
  ASSERT_TRUE(bundle->load(put("bare.k3b", bare)));
  MaterialDatas materials;
  NodeDatas nodes;
  SkinData skin;
  Animation3DData animation;
  EXPECT_FALSE(bundle->loadMeshDatas(meshes));
  EXPECT_FALSE(bundle->loadMaterials(materials));
  EXPECT_FALSE(bundle->loadSkinData("", &skin));
  EXPECT_FALSE(bundle->loadAnimationData("", &animation));
  EXPECT_TRUE(bundle->loadNodes(nodes));
  EXPECT_TRUE(nodes.nodes.empty() && nodes.skeleton.empty());
}

// Without a skin the oldest versions give one node with one empty part.
TEST_F(Bundle3DTest, NodesFromMissingSkin) {
  Model model = test::sampleModel();
  // Without a skin, at version 0.2 in both formats.
  model.hasSkin = false;
  for (const std::string& path : {put("a.k3b", test::writeK3b(model, 0, 2)), put("a.k3t", test::writeK3t(model, "0.2"))}) {
    BundlePtr bundle = makeBundle();
    ASSERT_TRUE(bundle->load(path));
    NodeDatas nodes;
    EXPECT_TRUE(bundle->loadNodes(nodes));
    EXPECT_TRUE(nodes.skeleton.empty());
    ASSERT_EQ(nodes.nodes.size(), 1u);
    ASSERT_EQ(nodes.nodes[0]->modelDatas.size(), 1u);
    EXPECT_TRUE(nodes.nodes[0]->modelDatas[0]->meshPartId.empty());
    EXPECT_TRUE(nodes.nodes[0]->modelDatas[0]->bones.empty());
  }
}

// The identity rule: a single top-level node in a "0.5" file loses every
// transform of its tree; a skeleton flag deep in the second tree sends that
// tree to the skeleton list.
TEST_F(Bundle3DTest, SingleSpriteAndDeepSkeletonFlag) {
  Model model;
  test::ModelNode top;
  top.id = "top";
  // An x translation of 5 on both nodes, since the child is a copy.
  top.transform.m[12] = 5;
  test::ModelNode child = top;
  child.id = "child";
  top.children.push_back(child);
  model.nodes = {top};
  // Version 0.5 in both formats, with one top-level node.
  for (const std::string& path : {put("s.k3b", test::writeK3b(model, 0, 5)), put("s.k3t", test::writeK3t(model, "0.5"))}) {
    BundlePtr bundle = makeBundle();
    ASSERT_TRUE(bundle->load(path));
    NodeDatas nodes;
    bundle->loadNodes(nodes);
    ASSERT_EQ(nodes.nodes.size(), 1u);
    // Exact identity, checked bitwise for the node and its child.
    EXPECT_TRUE(sameMatrix(nodes.nodes[0]->transform, Mat4::IDENTITY));
    EXPECT_TRUE(sameMatrix(nodes.nodes[0]->children.at(0)->transform, Mat4::IDENTITY));
  }

  Model two;
  two.nodes = {top, top};
  two.nodes[1].id = "second";
  // The skeleton flag sits on a grandchild of the second tree.
  two.nodes[1].children[0].children.push_back(child);
  two.nodes[1].children[0].children[0].skeleton = true;
  BundlePtr bundle = makeBundle();
  ASSERT_TRUE(bundle->load(put("t.k3b", test::writeK3b(two, 0, 5))));
  NodeDatas nodes;
  bundle->loadNodes(nodes);
  ASSERT_EQ(nodes.nodes.size(), 1u);
  ASSERT_EQ(nodes.skeleton.size(), 1u);
  // With two top-level nodes the identity rule does not apply, so the first tree keeps its
  // (5,0,0).
  EXPECT_EQ(nodes.nodes[0]->id, "top");
  EXPECT_EQ(nodes.skeleton[0]->id, "second");
  expectVec(translationOf(nodes.nodes[0]->transform), Vec3(5, 0, 0));
}

// Two animations of one id: the binary format finds the first, JSON the last.
TEST_F(Bundle3DTest, DuplicateAnimationIds) {
  Model model = test::sampleModel();
  // Both animations now carry the id walk; the first lasts 2 and the other 0.5.
  model.animations[1].id = "walk";
  for (bool binary : {true, false}) {
    BundlePtr bundle = makeBundle();
    ASSERT_TRUE(bundle->load(binary ? put("d.k3b", test::writeK3b(model, 0, 6))
                                    : put("d.k3t", test::writeK3t(model, "0.6"))));
    Animation3DData animation;
    ASSERT_TRUE(bundle->loadAnimationData("walk", &animation));
    EXPECT_EQ(animation.length, binary ? 2.0f : 0.5f);
  }
}

// Cutting a section anywhere fails that operation (and only that one), for
// every section kind and several layouts; nothing crashes or overreads.
TEST_F(Bundle3DTest, TruncatedSections) {
  // Each cut keeps one section of the sample model and names the operation that reads it.
  struct Cut {
    const char* what;
    std::vector<int> minors;           // the layouts of that section
    std::function<void(Model&)> keep;  // leaves one section in the model
    std::function<bool(Bundle3D&)> load;
  };
  const Cut cuts[] = {
      {"meshes", {2, 6}, [](Model& m) { Model s; s.meshes = m.meshes; m = s; },
       [](Bundle3D& b) { MeshDatas d; const bool ok = b.loadMeshDatas(d); EXPECT_TRUE(ok || d.meshDatas.empty()); return ok; }},
      {"materials", {2, 6}, [](Model& m) { Model s; s.materials = m.materials; m = s; },
       [](Bundle3D& b) { MaterialDatas d; return b.loadMaterials(d); }},
      {"skin", {6}, [](Model& m) { Model s; s.hasSkin = true; s.skin = m.skin; m = s; },
       [](Bundle3D& b) { SkinData d; return b.loadSkinData("", &d); }},
      {"animations", {3, 4}, [](Model& m) { Model s; s.animations = {m.animations[0]}; m = s; },
       [](Bundle3D& b) { Animation3DData d; const bool ok = b.loadAnimationData("", &d); EXPECT_TRUE(ok || d.rotationKeys.empty()); return ok; }},
  };
  for (const Cut& cut : cuts)
    for (int minor : cut.minors) {
      Model model = test::sampleModel();
      cut.keep(model);
      const Bytes whole = test::writeK3b(model, 0, minor);
      // The header is 10 bytes. The one table entry follows: its id length word, the id bytes (the
      // low byte at offset 10 gives their count), and the type and offset words, 8 bytes.
      const size_t sectionStart = 10 + 4 + whole[10] + 8;  // after the one-entry table
      {
        BundlePtr bundle = makeBundle();
        // The uncut file must pass first, so later failures come from the cut.
        ASSERT_TRUE(bundle->load(put("whole.k3b", whole)));
        EXPECT_TRUE(cut.load(*bundle)) << cut.what << " 0." << minor;
      }
      // Tries every length from the section's first byte to one short of the whole file. The
      // header stays whole, so the load itself succeeds.
      for (size_t size = sectionStart; size < whole.size(); ++size) {
        BundlePtr bundle = makeBundle();
        ASSERT_TRUE(bundle->load(put("cut.k3b", Bytes(whole.begin(), whole.begin() + long(size)))));
        EXPECT_FALSE(cut.load(*bundle)) << cut.what << " 0." << minor << " cut at " << size;
      }
    }
}

// A node record cut short is left out; the nodes before it stay.
TEST_F(Bundle3DTest, TruncatedNodes) {
  Model model;
  model.nodes = test::sampleModel().nodes;
  const Bytes whole = test::writeK3b(model, 0, 9);
  // Starts after a one-entry table with a 5-byte id and steps through the node section 7 bytes at
  // a time.
  for (size_t size = 10 + 4 + 5 + 8; size < whole.size(); size += 7) {
    BundlePtr bundle = makeBundle();
    ASSERT_TRUE(bundle->load(put("n.k3b", Bytes(whole.begin(), whole.begin() + long(size)))));
    NodeDatas nodes;
    // Cut nodes are dropped without failing the operation.
    EXPECT_TRUE(bundle->loadNodes(nodes));
    // The second tree is never whole: at most its top without the cut child.
    ASSERT_LE(nodes.nodes.size(), 1u);
    if (!nodes.nodes.empty()) {
      EXPECT_TRUE(nodes.nodes[0]->children.empty());
    }
    EXPECT_LE(nodes.skeleton.size(), 1u);
  }
}

// Hostile counts and values: each one fails its mesh before anything is
// allocated for it.
TEST_F(Bundle3DTest, MeshLimits) {
  struct Case {
    const char* what;
    std::function<void(test::ModelMesh&)> change;
  };
  // Each change breaks one limit in the first mesh.
  const Case cases[] = {
      {"17 attributes", [](test::ModelMesh& m) { m.attributes.assign(17, {1, "GL_FLOAT", "VERTEX_ATTRIB_COLOR"}); }},
      {"5 components", [](test::ModelMesh& m) { m.attributes[0].size = 5; }},
      {"0 components", [](test::ModelMesh& m) { m.attributes[0].size = 0; }},
      {"index past the vertices", [](test::ModelMesh& m) { m.parts[0].indices = {0, 1, 4}; }},
      {"no vertices", [](test::ModelMesh& m) { m.vertices.clear(); }},
      {"65537 vertices", [](test::ModelMesh& m) {
         m.attributes = {{1, "GL_FLOAT", "VERTEX_ATTRIB_POSITION"}};
         m.vertices.assign(65537, 0.0f);
       }},
  };
  for (const Case& c : cases) {
    Model model = test::sampleModel();
    c.change(model.meshes[0]);
    // Binary 0.6 and 0.1 and JSON 0.6 and 1.2, covering the multi-mesh and single-mesh layouts of
    // each format.
    for (const std::string& path : {put("l.k3b", test::writeK3b(model, 0, 6)), put("l1.k3b", test::writeK3b(model, 0, 1)),
                                    put("l.k3t", test::writeK3t(model, "0.6")), put("l1.k3t", test::writeK3t(model, "1.2"))}) {
      BundlePtr bundle = makeBundle();
      ASSERT_TRUE(bundle->load(path));
      MeshDatas meshes;
      EXPECT_FALSE(bundle->loadMeshDatas(meshes)) << c.what << " " << path;
      // A failure must leave nothing behind.
      EXPECT_TRUE(meshes.meshDatas.empty());
    }
  }
  // 65536 vertices of one float is still a mesh.
  Model edge = test::sampleModel();
  edge.meshes[0].attributes = {{1, "GL_FLOAT", "VERTEX_ATTRIB_POSITION"}};
  edge.meshes[0].vertices.assign(65536, 0.0f);
  edge.meshes[0].parts[0].indices = {65535};
  BundlePtr bundle = makeBundle();
  ASSERT_TRUE(bundle->load(put("edge.k3b", test::writeK3b(edge, 0, 6))));
  MeshDatas meshes;
  EXPECT_TRUE(bundle->loadMeshDatas(meshes));

  // Counts larger than the file: vertex floats, indices, a string, a single
  // mesh's usage code.
  struct Patch {
    const char* what;
    int minor;
    size_t offsetInSection;
    uint32_t value;
  };
  const Patch patches[] = {
      {"float count", 6, 4 + 4 + (4 + 4 + 8 + 4 + 22) + (4 + 4 + 8 + 4 + 23), 0x40000000},
      {"type word count", 6, 4 + 4 + 4, 0x7FFFFFFF},
      {"usage code", 1, 4, 16},
      {"index count", 1, 4 + 16 + 4 + 80, 0x10000000},
  };
  for (const Patch& p : patches) {
    Bytes bytes = test::writeK3b(test::sampleModel(), 0, p.minor);
    // The mesh section is found through the table, then the word is overwritten.
    test::putLE32(bytes, sectionOffset(bytes, 34) + p.offsetInSection, p.value);
    BundlePtr b = makeBundle();
    ASSERT_TRUE(b->load(put(std::string("p") + std::to_string(p.minor) + p.what + ".k3b", bytes)));
    MeshDatas d;
    EXPECT_FALSE(b->loadMeshDatas(d)) << p.what;
  }

  Model json = test::sampleModel();
  std::string text = test::writeK3t(json, "1.2");
  // The pattern is 15 characters, the length that gets replaced; the new count is 2^24 + 1.
  const size_t at = text.find("\"vertexsize\":20");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 15, "\"vertexsize\":16777217");
  // Reuses the bundle from above; loading a new path reads it.
  ASSERT_TRUE(bundle->load(put("big.k3t", text)));
  EXPECT_FALSE(bundle->loadMeshDatas(meshes));
}

// Builds a chain n0 → n1 → … of the given depth and places it twice at top level, the second copy
// renamed "other". The skin's links follow the chain from n1 upward, so the skin is as deep as the
// nodes.
Model chain(int depth) {
  Model model;
  test::ModelNode node;
  node.id = "n" + std::to_string(depth - 1);
  // Wraps the node in a parent from the bottom up, so n0 ends up on top.
  for (int i = depth - 2; i >= 0; --i) {
    test::ModelNode parent;
    parent.id = "n" + std::to_string(i);
    parent.children.push_back(node);
    node = parent;
  }
  model.nodes = {node, node};
  model.nodes[1].id = "other";
  model.hasSkin = true;
  model.skin.bones = {{"n1", Mat4()}};
  model.skin.root = {"n0", Mat4()};
  for (int i = 1; i < depth; ++i) model.skin.links.push_back({"n" + std::to_string(i), "n" + std::to_string(i - 1), Mat4()});
  return model;
}

// Trees deeper than 256 fail their operation (node lists keep what came before);
// 256 levels still load.
TEST_F(Bundle3DTest, TreeDepthLimit) {
  // 256 levels still load; 300 levels go past the limit.
  for (int depth : {256, 300}) {
    const Model model = chain(depth);
    for (const std::string& path : {put("c.k3b", test::writeK3b(model, 0, 9)), put("c.k3t", test::writeK3t(model, "0.9"))}) {
      BundlePtr bundle = makeBundle();
      ASSERT_TRUE(bundle->load(path));
      NodeDatas nodes;
      EXPECT_TRUE(bundle->loadNodes(nodes));
      // Both top trees are 300 deep, so neither is kept.
      EXPECT_EQ(nodes.nodes.size(), depth == 256 ? 2u : 0u) << path << " " << depth;
      SkinData skin;
      EXPECT_EQ(bundle->loadSkinData("", &skin), depth == 256) << path;
    }
  }
}

// Skin links that would make a bone owned twice are refused; a parent named
// before its own link keeps the origins parallel to the names.
TEST_F(Bundle3DTest, SkinLinks) {
  using Links = std::vector<test::ModelLink>;
  // A transform moved 7 along y, to check which matrix lands where.
  Mat4 up;
  up.m[13] = 7;
  struct Case {
    const char* what;
    Links links;
    bool ok;
  };
  // Two parents, a cycle, a self link or the root placed under a bone are refused. A parent named
  // before its own link, or a subtree hanging from an unknown bone, is accepted.
  const Case cases[] = {
      {"two parents", {{"hip", "root", {}}, {"knee", "hip", {}}, {"knee", "root", {}}}, false},
      {"cycle", {{"hip", "root", {}}, {"a", "b", {}}, {"b", "a", {}}}, false},
      {"self parent", {{"hip", "root", {}}, {"knee", "knee", {}}}, false},
      {"root as child", {{"hip", "root", {}}, {"root", "hip", {}}}, false},
      {"parent before its link", {{"knee", "spine", {}}, {"spine", "root", up}, {"hip", "root", {}}}, true},
      {"detached subtree", {{"hip", "root", {}}, {"knee", "loose", {}}}, true},
  };
  for (const Case& c : cases) {
    Model model;
    model.hasSkin = true;
    // The two skin bones and the root are the same in every case; only the links differ.
    model.skin.bones = {{"hip", {}}, {"knee", {}}};
    model.skin.root = {"root", {}};
    model.skin.links = c.links;
    BundlePtr bundle = makeBundle();
    ASSERT_TRUE(bundle->load(put("s.k3b", test::writeK3b(model, 0, 2))));
    SkinData skin;
    EXPECT_EQ(bundle->loadSkinData("", &skin), c.ok) << c.what;
    NodeDatas nodes;  // built from the skin: each bone owned once (ASan checks)
    EXPECT_TRUE(bundle->loadNodes(nodes));
    // A refused skin builds no skeleton.
    ASSERT_EQ(nodes.skeleton.size(), c.ok ? 1u : 0u) << c.what;
    if (std::string(c.what) == "parent before its link") {
      // Spine joins the node bones after root, and its origin at index 1 is the up matrix from its
      // own link.
      EXPECT_EQ(skin.nodeBoneNames, (std::vector<std::string>{"root", "spine"}));
      ASSERT_EQ(skin.nodeBoneOrigins.size(), 2u);
      EXPECT_TRUE(sameMatrix(skin.nodeBoneOrigins[1], up));
      const NodeData& root = *nodes.skeleton[0];
      // Root holds spine and hip; knee hangs under spine.
      ASSERT_EQ(root.children.size(), 2u);
      EXPECT_EQ(root.children[0]->id, "spine");
      EXPECT_TRUE(sameMatrix(root.children[0]->transform, up));
      EXPECT_EQ(root.children[0]->children.at(0)->id, "knee");
    }
  }
  // The same tree twice in a JSON hierarchy gives bones two parents.
  BundlePtr bundle = makeBundle();
  // Bone a appears twice under r, so it would get two parents.
  ASSERT_TRUE(bundle->load(put("twice.k3t", std::string(R"({"version": "0.2", "skin": [{"bones": [{"node": "a"}, {"node": "a"}]},
      {"id": "r", "children": [{"id": "a"}, {"id": "a"}]}]})"))));
  SkinData skin;
  EXPECT_FALSE(bundle->loadSkinData("", &skin));
  // Two bone entries name a, but there is only one node a.
  ASSERT_TRUE(bundle->load(put("once.k3t", std::string(R"({"version": "0.2", "skin": [{"bones": [{"node": "a", "bindshape": [2]}, {"node": "a"}]},
      {"id": "r", "children": [{"id": "a"}]}]})"))));
  ASSERT_TRUE(bundle->loadSkinData("", &skin));
  EXPECT_EQ(skin.skinBoneNames.size(), 1u);
  // The second entry for a is dropped along with its pose. The kept pose is the first one, with
  // m[0] = 2 from its one-element bindshape.
  ASSERT_EQ(skin.inverseBindPoses.size(), 1u);  // parallel to the names
  EXPECT_EQ(skin.inverseBindPoses[0].m[0], 2.0f);
}

// Texture names from a file stay inside the model's folder, or name no file.
TEST_F(Bundle3DTest, TextureNamesContained) {
  Model model = test::sampleModel();
  // A parent step and an absolute path; both must come out as empty names.
  model.materials[0].textures[0].filename = "../outside.png";
  model.materials[1].textures[0].filename = "/etc/abs.png";
  for (const std::string& path : {put("dir/t.k3b", test::writeK3b(model, 0, 6)), put("dir/t.k3t", test::writeK3t(model, "0.6")),
                                  put("dir/t2.k3b", test::writeK3b(model, 0, 2))}) {
    BundlePtr bundle = makeBundle();
    ASSERT_TRUE(bundle->load(path));
    MaterialDatas materials;
    // Loading still succeeds; only the names are emptied.
    ASSERT_TRUE(bundle->loadMaterials(materials)) << path;
    ASSERT_EQ(materials.materials.size(), 2u);
    EXPECT_TRUE(materials.materials[0].textures.at(0).filename.empty()) << path;
    EXPECT_TRUE(materials.materials[1].textures.at(0).filename.empty()) << path;
  }
}

// Mistyped or missing members fail their operation without reading past the
// document; the other operations still work.
TEST_F(Bundle3DTest, JsonTypeChecks) {
  struct Case {
    const char* json;
    const char* op;
  };
  // Each document loads, and the operation named in its second field must fail.
  const Case cases[] = {
      {R"({"version": "0.9", "meshes": {}})", "meshes"},
      {R"({"version": "0.9", "meshes": [{"attributes": [{"size": "3", "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_POSITION"}], "vertices": [0,0,0], "parts": []}]})", "meshes"},
      {R"({"version": "0.9", "meshes": [{"attributes": [{"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_POSITION"}], "vertices": [0,"a",0], "parts": []}]})", "meshes"},
      {R"({"version": "0.9", "meshes": [{"attributes": [{"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_POSITION"}], "vertices": [0,0,0], "parts": [{"id": "p"}]}]})", "meshes"},
      {R"({"version": "0.9", "meshes": [{"attributes": {}, "vertices": [0,0,0], "parts": []}]})", "meshes"},
      {R"({"version": "1.2", "mesh": []})", "meshes"},
      {R"({"version": "1.2", "mesh": [{"attributes": [{"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_POSITION"}]}]})", "meshes"},
      {R"({"version": "1.2", "mesh": [{"attributes": [{"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_POSITION"}], "body": [{"vertexsize": 3, "vertices": [0,0,0,0], "indexnum": 0, "indices": []}]}]})", "meshes"},
      {R"({"version": "1.2", "mesh": [{"attributes": [{"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_POSITION"}], "body": [{"vertexsize": -1, "vertices": [], "indexnum": 0, "indices": []}]}]})", "meshes"},
      {R"({"version": "0.9", "materials": [{"id": 1}]})", "materials"},
      {R"({"version": "0.9", "materials": [{"id": "m", "textures": [{"filename": "a.png", "type": "DIFFUSE"}]}]})", "materials"},
      {R"({"version": "0.9"})", "materials"},
      {R"({"version": "0.2", "material": [{"textures": ["a.png"]}]})", "materials"},
      {R"({"version": "1.2", "material": [{"base": {}}]})", "materials"},
      {R"({"version": "0.2", "skin": [{"bones": []}]})", "skin"},
      {R"({"version": "0.2", "skin": [{"bones": [{"node": 3}]}, {"id": "r"}]})", "skin"},
      {R"({"version": "0.2", "skin": [{"bones": []}, {"id": "r", "tansform": [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1, 9]}]})", "skin"},
      {R"({"version": "0.2", "skin": [{"bones": []}, {"id": "r", "children": [{"tansform": []}]}]})", "skin"},
      {R"({"version": "0.9", "animations": []})", "animation"},
      {R"({"version": "0.9", "animations": [{"id": "a", "length": "1", "bones": []}]})", "animation"},
      {R"({"version": "0.9", "animations": [{"id": "a", "length": 1, "bones": [{"boneId": "b", "keyframes": [{"keytime": 0, "rotation": [0, 0, 1]}]}]}]})", "animation"},
      {R"({"version": "0.9", "animations": [{"id": "a", "length": 1, "bones": [{"boneId": "b", "keyframes": {}}]}]})", "animation"},
  };
  int n = 0;
  for (const Case& c : cases) {
    BundlePtr bundle = makeBundle();
    ASSERT_TRUE(bundle->load(put("j" + std::to_string(n++) + ".k3t", std::string(c.json)))) << c.json;
    const std::string op = c.op;
    bool ok = true;
    if (op == "meshes") {
      MeshDatas d;
      ok = bundle->loadMeshDatas(d);
      // A failed mesh load leaves no meshes behind.
      EXPECT_TRUE(d.meshDatas.empty());
    } else if (op == "materials") {
      MaterialDatas d;
      ok = bundle->loadMaterials(d);
    } else if (op == "skin") {
      SkinData d;
      ok = bundle->loadSkinData("", &d);
    } else {
      Animation3DData d;
      ok = bundle->loadAnimationData("", &d);
      // A failed animation load leaves no keys behind.
      EXPECT_TRUE(d.rotationKeys.empty());
    }
    EXPECT_FALSE(ok) << c.json;
  }

  // Nodes: a mistyped node, an empty part id and a bone without a name drop
  // that node; its siblings stay. A key with only a rotation adds one key.
  BundlePtr bundle = makeBundle();
  // Node 1 has a numeric id, a has an empty part id, b has a bone without a name, and c has a
  // numeric skeleton flag. Node d has a six-number transform and two children: one with a numeric
  // id, and e.
  ASSERT_TRUE(bundle->load(put("nodes.k3t", std::string(R"({"version": "0.9", "nodes": [
      {"id": 1}, {"id": "a", "parts": [{"meshpartid": "", "materialid": "m"}]},
      {"id": "b", "parts": [{"meshpartid": "p", "materialid": "m", "bones": [{"transform": []}]}]},
      {"id": "c", "skeleton": 1}, {"id": "d", "transform": [1, 0, 0, 0, 0, 2], "children": [{"id": 5}, {"id": "e"}]}],
      "animations": [{"id": "x", "length": 1, "bones": [{"boneId": "b", "keyframes": [{"keytime": 0.5, "rotation": [0, 0, 0, 1]}]}, {"boneId": "q"}]}]})"))));
  NodeDatas nodes;
  EXPECT_TRUE(bundle->loadNodes(nodes));
  ASSERT_EQ(nodes.nodes.size(), 1u);
  EXPECT_EQ(nodes.nodes[0]->id, "d");
  // The six numbers fill the first elements, so 1, 0, 0, 0, 0, 2 puts 2 into element 5.
  EXPECT_EQ(nodes.nodes[0]->transform.m[5], 2.0f);
  EXPECT_EQ(nodes.nodes[0]->transform.m[15], 1.0f);  // the rest of the identity
  ASSERT_EQ(nodes.nodes[0]->children.size(), 1u);
  EXPECT_EQ(nodes.nodes[0]->children[0]->id, "e");
  Animation3DData animation;
  ASSERT_TRUE(bundle->loadAnimationData("x", &animation));
  // The key with only a rotation adds one rotation key and no translation key.
  EXPECT_EQ(animation.rotationKeys.at("b").size(), 1u);
  EXPECT_TRUE(animation.translationKeys.at("b").empty());
  EXPECT_EQ(animation.rotationKeys.count("q"), 0u);  // no keyframes: no entry
}

// Legacy JSON details: short vertex lists are padded with zeros, part boxes
// count only when the mesh has its own box, version "0.2" with no material
// array entries still gives one material.
TEST_F(Bundle3DTest, JsonLayoutDetails) {
  BundlePtr bundle = makeBundle();
  // Version 0.2 with a vertexsize of 6 but only three vertices, an indexnum of 3 but two indices,
  // and an empty material array.
  ASSERT_TRUE(bundle->load(put("p.k3t", std::string(R"({"version": "0.2", "material": [],
      "mesh": [{"attributes": [{"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_POSITION"}],
                "body": [{"vertexsize": 6, "vertices": [1, 2, 3], "indexnum": 3, "indices": [0, 1]}]}]})"))));
  MeshDatas meshes;
  ASSERT_TRUE(bundle->loadMeshDatas(meshes));
  // The missing vertex floats become zeros.
  EXPECT_EQ(meshes.meshDatas[0]->vertices, (std::vector<float>{1, 2, 3, 0, 0, 0}));
  // The missing index becomes 0.
  EXPECT_EQ(meshes.meshDatas[0]->partIndices[0], (std::vector<uint16_t>{0, 1, 0}));
  MaterialDatas materials;
  ASSERT_TRUE(bundle->loadMaterials(materials));
  ASSERT_EQ(materials.materials.size(), 1u);
  // An empty material array still gives one material, with no textures.
  EXPECT_TRUE(materials.materials[0].textures.empty());

  Model model = test::sampleModel();
  // Only the first mesh loses its own box.
  model.meshes[0].meshBox = false;
  ASSERT_TRUE(bundle->load(put("nobox.k3t", test::writeK3t(model, "0.9"))));
  ASSERT_TRUE(bundle->loadMeshDatas(meshes));
  expectBox(meshes.meshDatas[0]->partAABBs[0], Vec3(0, 0, 0), Vec3(1, 1, 0));  // computed
  // The second mesh still has its box, so its part box is read.
  expectBox(meshes.meshDatas[1]->partAABBs[0], Vec3(5, 5, 5), Vec3(6, 7, 5));  // read
}

// A string whose count runs past the end fails its section.
TEST_F(Bundle3DTest, StringPastEnd) {
  Model model;
  model.materials = test::sampleModel().materials;
  Bytes bytes = test::writeK3b(model, 0, 6);
  // The material section has type 16. After its 4-byte material count comes the first id's length,
  // set here to 4096, past the end of the file.
  test::putLE32(bytes, sectionOffset(bytes, 16) + 4, 0x1000);  // the first material id
  BundlePtr bundle = makeBundle();
  ASSERT_TRUE(bundle->load(put("s.k3b", bytes)));
  MaterialDatas materials;
  EXPECT_FALSE(bundle->loadMaterials(materials));
  // The failure leaves no materials.
  EXPECT_TRUE(materials.materials.empty());
}

// The reader's own contract: partial elements count, strings past the end
// read as empty with the position just past their count, seeks anywhere.
TEST(BundleReaderTest, Contract) {
  // A 4-byte little-endian length of 10, then ten characters.
  char bytes[14] = {10, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'};
  BundleReader reader;
  char out[16] = {};
  // Before init there is no buffer, so reads return nothing and seeks fail.
  EXPECT_EQ(reader.read(out, 1, 1), 0);  // no buffer
  EXPECT_FALSE(reader.seek(0, 0));
  reader.init(bytes, 14);
  EXPECT_EQ(reader.readString(), "abcdefghij");
  // Thirteen bytes hold only nine of the ten characters.
  reader.init(bytes, 13);
  EXPECT_EQ(reader.readString(), "");
  // The failed string read still moves the position past its count.
  EXPECT_EQ(reader.tell(), 4);
  // Nine bytes remain: two whole 4-byte elements and one byte of a third, counted as 3.
  EXPECT_EQ(reader.read(out, 4, 3), 3);  // 9 bytes: two whole and a partial
  EXPECT_EQ(reader.tell(), 13);
  // At the end nothing more reads.
  EXPECT_EQ(reader.read(out, 1, 1), 0);
  ASSERT_TRUE(reader.seek(4, 0));
  char ten[12] = {};
  // Re-inits to the full buffer to read the ten characters after the count.
  reader.init(bytes, 14);
  reader.seek(4, 0);
  EXPECT_EQ(reader.read(ten, 4, 3), 3);
  // Ten bytes remain for three 4-byte elements, so 3 are counted and the last two bytes of ten
  // stay zero, ending the string.
  EXPECT_STREQ(ten, "abcdefghij");
  // Origin 1 is the current position; moving before the start is allowed.
  EXPECT_TRUE(reader.seek(-100, 1));
  EXPECT_EQ(reader.read(out, 1, 1), 0);  // before the start reads nothing
  // Origins are 0, 1 and 2; 3 is refused.
  EXPECT_FALSE(reader.seek(0, 3));
  // Two bytes before the end, at position 12.
  EXPECT_TRUE(reader.seek(-2, 2));
  EXPECT_FALSE(reader.readExact(out, 1, 3));
  EXPECT_EQ(reader.tell(), 12);  // a failed exact read moves nothing
  float m[16];
  // A matrix needs 16 floats, 64 bytes, and only two bytes remain.
  EXPECT_FALSE(reader.readMatrix(m));
}

// The word tables compare exactly.
TEST(Bundle3DWordsTest, Tables) {
  EXPECT_EQ(Bundle3D::parseGLType("GL_UNSIGNED_SHORT"), 5123u);
  EXPECT_EQ(Bundle3D::parseGLType("CLAMP"), 33071u);
  // Lookups are case-sensitive, so "clamp" misses.
  EXPECT_EQ(Bundle3D::parseGLType("clamp"), 0u);
  EXPECT_EQ(Bundle3D::parseGLProgramAttribute("VERTEX_ATTRIB_BLEND_INDEX"), 8);
  EXPECT_EQ(Bundle3D::parseGLProgramAttribute("VERTEX_ATTRIB_TEX_COORD3"), 5);
  // A name without its prefix is not found.
  EXPECT_EQ(Bundle3D::parseGLProgramAttribute("POSITION"), -1);
  EXPECT_EQ(Bundle3D::parseGLTextureType("REFLECTION"), TextureUsage::Reflection);
  EXPECT_EQ(Bundle3D::parseGLTextureType("Diffuse"), TextureUsage::Unrecognized);
}

// Triangle lists: parts in order, short paths read nothing.
TEST_F(Bundle3DTest, TrianglesList) {
  Model model = test::sampleModel();
  // One mesh with body and head parts: 3 + 6 indices give 9 points, one per index.
  model.meshes.resize(1);
  const std::vector<Vec3> points = Bundle3D::getTrianglesList(put("tri.k3b", test::writeK3b(model, 0, 6)));
  ASSERT_EQ(points.size(), 9u);
  // Points follow the indices in part order.
  expectVec(points[1], Vec3(1, 0, 0));
  expectVec(points[4], Vec3(1, 1, 2));
  EXPECT_EQ(Bundle3D::getTrianglesList(put("tri.k3t", test::writeK3t(model, "0.9"))).size(), 9u);
  // A path too short for a known extension reads nothing.
  EXPECT_TRUE(Bundle3D::getTrianglesList("a.ob").empty());
  EXPECT_TRUE(Bundle3D::getTrianglesList(dir.path() + "none.k3b").empty());
}

// Writes the fuzz targets' seeds (run with --gtest_also_run_disabled_tests
// from the source root): the sample model in every binary version row and
// every JSON layout.
TEST(Bundle3DSeeds, DISABLED_WriteFuzzSeeds) {
  // Writes relative to the working directory, which is why the test is run from the source root.
  const Model model = test::sampleModel();
  for (const char* v : {"0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "1.2", "0.9"}) {
    // File names carry the major and minor versions, as in sample_0_6.
    const std::string name = std::string("sample_") + v[0] + "_" + v[2];
    ASSERT_TRUE(test::writeFile("tests/fuzz/corpus/model_binary/" + name + ".k3b",
                                test::writeK3b(model, v[0] - '0', v[2] - '0')));
  }
  // JSON layouts are named after their version text, with the array form named "array".
  const std::pair<const char*, const char*> layouts[] = {
      {"array", "[0, 1]"}, {"1_2", "1.2"}, {"0_2", "0.2"}, {"0_1", "0.1"}, {"0_6", "0.6"}, {"0_9", "0.9"}};
  for (const auto& layout : layouts) {
    const std::string text = test::writeK3t(model, layout.second);
    ASSERT_TRUE(test::writeFile(std::string("tests/fuzz/corpus/model_json/sample_") + layout.first + ".k3t",
                                Bytes(text.begin(), text.end())));
  }
}

}  // namespace
}  // namespace kite
