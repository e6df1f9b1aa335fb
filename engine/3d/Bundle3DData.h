// Plain records that carry a model's meshes from the file readers to the
// objects built from them. They hold file content only and touch no GL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Mat4.h"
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

}  // namespace kite
