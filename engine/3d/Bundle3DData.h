// Plain records that carry a model from the file readers to the objects built
// from it. They hold file content only and touch no GL. The list records own
// what they point to and delete it in resetData.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/Mat4.h"
#include "foundation/Quaternion.h"
#include "foundation/Vec3.h"
#include "nodes/AABB.h"
#include "renderer/MeshVertexSource.h"

namespace kite {

// One mesh: an interleaved vertex array shared by index lists (parts).
struct MeshData {
  std::vector<float> vertices;
  int32_t vertexFloatCount = 0;
  std::vector<std::vector<uint16_t>> partIndices;
  std::vector<std::string> partIds;
  std::vector<AABB> partAABBs;
  int32_t partCount = 0;
  std::vector<MeshVertexAttrib> attributes;
  int32_t attributeCount = 0;

  MeshData() = default;
  ~MeshData() { resetData(); }
  void resetData() {
    vertices.clear();
    partIndices.clear();
    partIds.clear();
    partAABBs.clear();
    attributes.clear();
    vertexFloatCount = partCount = attributeCount = 0;
  }

  // Bytes per vertex: the attributes' sizes summed.
  int getPerVertexSize() const {
    int size = 0;
    for (const auto& a : attributes) size += a.attribSizeBytes;
    return size;
  }
};

struct MeshDatas {
  std::vector<MeshData*> meshDatas;

  MeshDatas() = default;
  MeshDatas(const MeshDatas&) = delete;
  MeshDatas& operator=(const MeshDatas&) = delete;
  ~MeshDatas() { resetData(); }
  void resetData() {
    for (MeshData* mesh : meshDatas) delete mesh;
    meshDatas.clear();
  }
};

// One part of a node: which mesh part to draw with which material, and for
// a skinned part the bones that deform it.
struct ModelData {
  std::string meshPartId;
  std::string materialId;
  std::vector<std::string> bones;
  std::vector<Mat4> inverseBindPoses;

  virtual ~ModelData() = default;
  virtual void resetData() {
    bones.clear();
    inverseBindPoses.clear();
  }
};

// One node of a model's tree; owns its children and model parts.
struct NodeData {
  std::string id;
  Mat4 transform;
  std::vector<ModelData*> modelDatas;
  std::vector<NodeData*> children;

  NodeData() = default;
  NodeData(const NodeData&) = delete;
  NodeData& operator=(const NodeData&) = delete;
  virtual ~NodeData() { resetData(); }
  virtual void resetData() {
    id.clear();
    transform = Mat4::IDENTITY;
    for (NodeData* child : children) delete child;
    children.clear();
    for (ModelData* model : modelDatas) delete model;
    modelDatas.clear();
  }
};

// The bone hierarchies (skeleton) and drawable trees (nodes) of a model.
struct NodeDatas {
  std::vector<NodeData*> skeleton;
  std::vector<NodeData*> nodes;

  NodeDatas() = default;
  NodeDatas(const NodeDatas&) = delete;
  NodeDatas& operator=(const NodeDatas&) = delete;
  virtual ~NodeDatas() { resetData(); }
  void resetData() {
    for (NodeData* node : skeleton) delete node;
    skeleton.clear();
    for (NodeData* node : nodes) delete node;
    nodes.clear();
  }
};

// One texture of a material.
struct NTextureData {
  enum class Usage {
    Unrecognized = 0,
    None = 1,
    Diffuse = 2,
    Emissive = 3,
    Ambient = 4,
    Specular = 5,
    Shininess = 6,
    Normal = 7,
    Bump = 8,
    Transparency = 9,
    Reflection = 10
  };

  std::string id;
  std::string filename;  // already prefixed with the model's folder
  Usage type = Usage::Unrecognized;
  uint32_t wrapS = 0;
  uint32_t wrapT = 0;
};
using TextureUsage = NTextureData::Usage;

struct NMaterialData {
  std::vector<NTextureData> textures;
  std::string id;
};

struct MaterialDatas {
  std::vector<NMaterialData> materials;

  void resetData() { materials.clear(); }
  // The first material with this id, or null.
  const NMaterialData* getMaterialData(const std::string& materialid) const {
    for (const auto& material : materials)
      if (material.id == materialid) return &material;
    return nullptr;
  }
};

// The bones of a skinned model while it loads. A bone index counts the skin
// bones first, then the node bones.
struct SkinData {
  std::vector<std::string> skinBoneNames;
  std::vector<std::string> nodeBoneNames;
  std::vector<Mat4> inverseBindPoses;
  std::vector<Mat4> skinBoneOrigins;
  std::vector<Mat4> nodeBoneOrigins;
  std::map<int, std::vector<int>> boneChildren;
  int rootIndex = -1;

  void resetData() {
    skinBoneNames.clear();
    nodeBoneNames.clear();
    inverseBindPoses.clear();
    skinBoneOrigins.clear();
    nodeBoneOrigins.clear();
    boneChildren.clear();
    rootIndex = -1;
  }
  void addSkinBoneNames(const std::string& name) {
    if (indexIn(skinBoneNames, name) < 0) skinBoneNames.push_back(name);
  }
  void addNodeBoneNames(const std::string& name) {
    if (indexIn(nodeBoneNames, name) < 0) nodeBoneNames.push_back(name);
  }
  int getSkinBoneNameIndex(const std::string& name) const { return indexIn(skinBoneNames, name); }
  int getBoneNameIndex(const std::string& name) const {
    const int skin = indexIn(skinBoneNames, name);
    if (skin >= 0) return skin;
    const int node = indexIn(nodeBoneNames, name);
    return node < 0 ? -1 : static_cast<int>(skinBoneNames.size()) + node;
  }

 private:
  static int indexIn(const std::vector<std::string>& names, const std::string& name) {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return static_cast<int>(i);
    return -1;
  }
};

// The key frames of one animation; key times run from 0 to 1.
struct Animation3DData {
  struct Vec3Key {
    Vec3Key() = default;
    Vec3Key(float t, const Vec3& v) : time(t), value(v) {}
    float time = 0;
    Vec3 value;
  };
  struct QuatKey {
    QuatKey() = default;
    QuatKey(float t, const Quaternion& v) : time(t), value(v) {}
    float time = 0;
    Quaternion value;
  };

  std::map<std::string, std::vector<Vec3Key>> translationKeys;
  std::map<std::string, std::vector<QuatKey>> rotationKeys;
  std::map<std::string, std::vector<Vec3Key>> scaleKeys;
  float length = 0;

  void resetData() {
    length = 0;
    translationKeys.clear();
    rotationKeys.clear();
    scaleKeys.clear();
  }
};

}  // namespace kite
