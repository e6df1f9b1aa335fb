// Opens one model file (binary ".k3b" or JSON ".k3t") and answers requests
// for its meshes, materials, nodes, skin and animations with the reader its
// kind and version pick; OBJ files go through loadObj. Every failure is a
// false result; nothing is logged. Counts, names and trees in the files are
// outside input: they are checked against the bytes and the limits below.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "3d/Bundle3DData.h"
#include "3d/BundleReader.h"
#include "foundation/Data.h"
#include "foundation/Vec3.h"
#include "nodes/AABB.h"

namespace kite {

// One entry of a binary file's section table.
struct BundleReference {
  std::string id;
  uint32_t type = 0;
  uint32_t offset = 0;
};

// Walks a JSON skin hierarchy into parent-to-children bone indices (false on a
// mistyped member or a tree deeper than Bundle3D::KT_MAX_TREE_DEPTH).
bool getChildMap(std::map<int, std::vector<int>>& children, SkinData* skinData,
                 const rapidjson::Value& node, int depth = 0);

class Bundle3D {
 public:
  // Limits on what a file may declare.
  static constexpr int KT_MAX_ATTRIBUTES = 16;
  static constexpr int KT_MAX_VERTICES = 65536;
  static constexpr int KT_MAX_TREE_DEPTH = 256;
  static constexpr int64_t KT_MAX_JSON_COUNT = int64_t(1) << 24;

  static Bundle3D* createBundle();
  static void destroyBundle(Bundle3D* bundle);

  virtual void clear();
  virtual bool load(const std::string& path);
  virtual bool loadSkinData(const std::string& id, SkinData* skindata);
  virtual bool loadAnimationData(const std::string& id, Animation3DData* animationdata);
  virtual bool loadMeshDatas(MeshDatas& meshdatas);
  virtual bool loadNodes(NodeDatas& nodedatas);
  virtual bool loadMaterials(MaterialDatas& materialdatas);
  virtual ~Bundle3D();

  void getModelRelativePath(const std::string& path);

  // The box of the vertices the indices reach (stride in bytes; the first
  // three floats of a vertex are its position). Indices past the vertex
  // data are skipped; an empty list gives the empty box.
  static AABB calculateAABB(const std::vector<float>& vertices, int stride,
                            const std::vector<uint16_t>& indices);
  static unsigned int parseGLType(const std::string& str);
  static int parseGLProgramAttribute(const std::string& str);
  static NTextureData::Usage parseGLTextureType(const std::string& str);
  // Every triangle corner of the model, three per triangle in file order.
  static std::vector<Vec3> getTrianglesList(const std::string& path);
  // One mesh, node and material set per OBJ shape and material; part ids
  // count across the file. mtlBasePath null: the folder of fullPath.
  static bool loadObj(MeshDatas& meshdatas, MaterialDatas& materialdatas, NodeDatas& nodedatas,
                      const std::string& fullPath, const char* mtlBasePath = nullptr);

  // A bone's local transform: the skin bone's origin, or the node bone's
  // (added when new; node bones without one keep the identity).
  static void setBoneOrigin(SkinData* skin, const std::string& name, const Mat4& origin);
  // A bone named only as a parent: a node bone with the identity origin.
  static int addParentBone(SkinData* skin, const std::string& name);

 protected:
  Bundle3D();

  // JSON format.
  bool loadJson(const std::string& path);
  bool loadMeshDataJson_0_1(MeshDatas& meshdatas);
  bool loadMeshDatasJson(MeshDatas& meshdatas);
  bool loadMaterialDataJson_0_1(MaterialDatas& materialdatas);
  bool loadMaterialDataJson_0_2(MaterialDatas& materialdatas);
  bool loadMaterialsJson(MaterialDatas& materialdatas);
  bool loadNodesJson(NodeDatas& nodedatas);
  NodeData* parseNodesRecursivelyJson(const rapidjson::Value& node, bool singleSprite);
  bool loadSkinDataJson(SkinData* skindata);
  bool loadAnimationDataJson(const std::string& id, Animation3DData* animationdata);

  // Binary format.
  bool loadBinary(const std::string& path);
  BundleReference* seekToFirstType(unsigned int type, const std::string& id = "");
  bool loadMeshDatasBinary_0_1(MeshDatas& meshdatas);
  bool loadMeshDatasBinary(MeshDatas& meshdatas);
  bool loadMaterialsBinary_0_1(MaterialDatas& materialdatas);
  bool loadMaterialsBinary_0_2(MaterialDatas& materialdatas);
  bool loadMaterialsBinary(MaterialDatas& materialdatas);
  bool loadNodesBinary(NodeDatas& nodedatas);
  NodeData* parseNodesRecursivelyBinary(bool& skeleton, bool singleSprite);
  bool loadSkinDataBinary(SkinData* skindata);
  bool loadAnimationDataBinary(const std::string& id, Animation3DData* animationdata);

  // Shared by the formats.
  bool versionIsOneOf(std::initializer_list<const char*> versions) const;
  bool usesSkinNodes() const;
  bool keepsTransform(bool skinned, bool singleSprite) const;
  void buildNodesFromSkin(NodeDatas& nodedatas);
  // folder + name for a name that stays inside the folder, else empty.
  static std::string texturePath(const std::string& folder, const std::string& name);
  // A diffuse texture with the wrap modes the layouts without any get.
  static NTextureData diffuseTexture(const std::string& filename);
  // A texture of the full material layouts, from its words.
  NTextureData namedTexture(const std::string& filename, const std::string& usage,
                            const std::string& wrapS, const std::string& wrapT) const;
  // The limits above on one mesh: attribute count and sizes, vertex count,
  // every index below the vertex count.
  static bool checkMesh(const MeshData& mesh);
  // The links form one tree under rootIndex: no bone with two parents, the
  // root no child, no cycle, no deeper than KT_MAX_TREE_DEPTH.
  static bool checkSkinTree(const SkinData& skin);

  std::string _modelDirectory;
  std::string _path;
  std::string _version;
  std::unique_ptr<char[]> _jsonText;
  rapidjson::Document _jsonDocument;
  std::unique_ptr<Data> _binaryData;
  BundleReader _reader;
  uint32_t _referenceCount = 0;
  std::unique_ptr<BundleReference[]> _references;
  bool _isBinary = false;

 private:
  NodeData* parseNodeJson(const rapidjson::Value& node, bool singleSprite, int depth);
  NodeData* parseNodeBinary(bool& skeleton, bool singleSprite, int depth);
  bool _treeTooDeep = false;
};

}  // namespace kite
