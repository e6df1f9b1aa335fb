#include <cstring>

#include <gtest/gtest.h>

#include "3d/Bundle3D.h"
#include "foundation/FileUtils.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"
#include "support/TestMath.h"

namespace kite {
namespace {

// Four corners, three texcoords, one normal; a shape without material first,
// then two shapes of two materials each, in the library's reverse order.
const char* const kModel = R"(mtllib m.mtl
v 0 0 0
v 1 0 0
v 0 1 0
v 1 1 2
vt 0 0
vt 1 0
vt 0 1
vn 0 0 1
o plain
f 1 2 3
usemtl red
f 1 3 4
o first
usemtl green
f 1/1/1 2/2/1 3/3/1
usemtl red
f 2/2/1 4/1/1 3/3/1
o second
usemtl red
f 1//1 2//1 3//1
usemtl green
f 2 4 3
)";

const char* const kLibrary = R"(newmtl red
map_Kd red.png
newmtl green
map_Kd tex/green.png
newmtl blank
)";

class ObjLoaderTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  MeshDatas meshes;
  MaterialDatas materials;
  NodeDatas nodes;
};

// Shapes become one mesh and node each, split into parts by material in
// ascending material order (no material first); ids count across the file.
TEST_F(ObjLoaderTest, ShapesPartsAndMaterials) {
  dir.write("models/m.mtl", kLibrary);
  const std::string path = dir.write("models/m.obj", kModel);
  ASSERT_TRUE(Bundle3D::loadObj(meshes, materials, nodes, path, nullptr));

  ASSERT_EQ(materials.materials.size(), 3u);
  const std::string folder = dir.path() + "models/";
  const char* const textures[] = {"red.png", "tex/green.png", ""};
  for (size_t i = 0; i < 3; ++i) {
    const NMaterialData& m = materials.materials[i];
    EXPECT_EQ(m.id, std::to_string(i));
    ASSERT_EQ(m.textures.size(), 1u);
    EXPECT_EQ(m.textures[0].filename, *textures[i] ? folder + textures[i] : std::string());
    EXPECT_EQ(m.textures[0].type, TextureUsage::Diffuse);
    EXPECT_EQ(m.textures[0].wrapS, 33071u);
    EXPECT_EQ(m.textures[0].wrapT, 33071u);
  }

  ASSERT_EQ(meshes.meshDatas.size(), 3u);
  ASSERT_EQ(nodes.nodes.size(), 3u);
  EXPECT_TRUE(nodes.skeleton.empty());
  const char* const names[] = {"plain", "first", "second"};
  const char* const partMaterials[3][2] = {{"", "0"}, {"0", "1"}, {"0", "1"}};
  for (size_t s = 0; s < 3; ++s) {
    const NodeData& node = *nodes.nodes[s];
    EXPECT_EQ(node.id, names[s]);
    EXPECT_EQ(std::memcmp(node.transform.m, Mat4::IDENTITY.m, sizeof(node.transform.m)), 0);
    ASSERT_EQ(node.modelDatas.size(), 2u);
    const MeshData& mesh = *meshes.meshDatas[s];
    ASSERT_EQ(mesh.partIds.size(), 2u);
    ASSERT_EQ(mesh.partAABBs.size(), 2u);
    for (size_t p = 0; p < 2; ++p) {
      const std::string id = std::to_string(s * 2 + p);
      EXPECT_EQ(mesh.partIds[p], id);
      EXPECT_EQ(node.modelDatas[p]->meshPartId, id);
      EXPECT_EQ(node.modelDatas[p]->materialId, partMaterials[s][p]) << names[s] << " " << p;
    }
    EXPECT_EQ(mesh.vertexFloatCount, 0);
    EXPECT_EQ(mesh.partCount, 0);
    EXPECT_EQ(mesh.attributeCount, 0);
  }

  // Normals and texcoords only where every corner has one; shared corners are
  // one vertex.
  const MeshData& textured = *meshes.meshDatas[1];
  ASSERT_EQ(textured.attributes.size(), 3u);
  EXPECT_EQ(textured.attributes[1].vertexAttrib, 6);
  EXPECT_EQ(textured.attributes[2].vertexAttrib, 2);
  EXPECT_EQ(textured.attributes[2].attribSizeBytes, 8);
  EXPECT_EQ(textured.vertices.size(), 4u * 8u);
  EXPECT_EQ(textured.partIndices[0], (std::vector<uint16_t>{1, 3, 2}));  // red: the second face
  EXPECT_EQ(textured.partIndices[1], (std::vector<uint16_t>{0, 1, 2}));
  test::expectVec(textured.partAABBs[0]._max, Vec3(1, 1, 2));
  EXPECT_EQ(textured.vertices[3 * 8 + 6], 0.0f);  // vertex 3 is corner 4/1/1
  EXPECT_EQ(meshes.meshDatas[0]->attributes.size(), 1u);
  EXPECT_EQ(meshes.meshDatas[2]->attributes.size(), 1u);  // one face has normals, one not
  EXPECT_EQ(meshes.meshDatas[2]->vertices.size(), 4u * 3u);

  EXPECT_EQ(Bundle3D::getTrianglesList(path).size(), 18u);
}

// Libraries are read from the base path (a backslash counts); textures take
// the folder up to the last slash only, none without one.
TEST_F(ObjLoaderTest, Folders) {
  dir.write("models/sub\\m.mtl", kLibrary);
  const std::string path = dir.write("models/sub\\m.obj", kModel);
  ASSERT_TRUE(Bundle3D::loadObj(meshes, materials, nodes, path, nullptr));
  EXPECT_EQ(materials.materials.at(0).textures.at(0).filename, dir.path() + "models/red.png");

  dir.write("libs/m.mtl", kLibrary);
  ASSERT_TRUE(Bundle3D::loadObj(meshes, materials, nodes, path, (dir.path() + "libs/").c_str()));
  EXPECT_EQ(materials.materials.size(), 3u);

  FileUtils* files = FileUtils::getInstance();
  const std::vector<std::string> saved = files->getSearchPaths();
  dir.write("top.obj", kModel);
  dir.write("m.mtl", kLibrary);
  files->addSearchPath(dir.path(), true);
  const bool found = Bundle3D::loadObj(meshes, materials, nodes, "top.obj", nullptr);
  files->setSearchPaths(saved);
  ASSERT_TRUE(found);
  EXPECT_EQ(materials.materials.at(1).textures.at(0).filename, "tex/green.png");
}

// Unreadable models and libraries, names leaving the folder and shapes past
// 16-bit indices fail with empty records.
TEST_F(ObjLoaderTest, Failures) {
  dir.write("ok/m.mtl", "newmtl a\nmap_Kd ../../secret.png\n");
  const std::string ok = dir.write("ok/m.obj", kModel);
  ASSERT_TRUE(Bundle3D::loadObj(meshes, materials, nodes, ok, nullptr));
  EXPECT_TRUE(materials.materials.at(0).textures.at(0).filename.empty());  // outside the folder

  std::string outside = kModel;
  outside.replace(0, 12, "mtllib ../ok/m.mtl");
  std::string many = "o big\n";
  for (int i = 0; i < 65538; ++i) many += "v " + std::to_string(i) + " 0 0\n";
  for (int i = 1; i + 2 <= 65538; i += 3)
    many += "f " + std::to_string(i) + " " + std::to_string(i + 1) + " " + std::to_string(i + 2) + "\n";
  const std::string paths[] = {
      dir.path() + "none.obj",
      dir.write("nolib/m.obj", kModel),
      dir.write("out/m.obj", outside),
      dir.write("big/m.obj", many),
  };
  for (const std::string& path : paths) {
    ASSERT_TRUE(Bundle3D::loadObj(meshes, materials, nodes, ok, nullptr));
    EXPECT_FALSE(Bundle3D::loadObj(meshes, materials, nodes, path, nullptr)) << path;
    EXPECT_TRUE(meshes.meshDatas.empty() && materials.materials.empty() && nodes.nodes.empty()) << path;
  }
}

// Writes the OBJ target's seed (run with --gtest_also_run_disabled_tests from
// the source root): one text that is both the model and its library.
TEST(ObjLoaderSeeds, DISABLED_WriteFuzzSeeds) {
  const std::string text = std::string(kModel) + kLibrary;
  ASSERT_TRUE(test::writeFile("tests/fuzz/corpus/model_obj/shapes.obj", test::Bytes(text.begin(), text.end())));
}

}  // namespace
}  // namespace kite
