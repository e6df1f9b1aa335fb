/*
 * Builds GPU buffers from a parsed mesh record: one vertex buffer holds all the interleaved
 * vertices, and each part gets a 16-bit index buffer wrapped in a MeshIndexData with its id and
 * bounding box. Each MeshIndexData points back to its MeshVertexData without retaining it and
 * reaches the vertex buffer and the attributes through that pointer, while the MeshVertexData
 * keeps the parts in its list.
 */
#include "3d/MeshVertexData.h"

#include <new>

#include "3d/Bundle3D.h"
#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "platform/GL.h"
#include "renderer/VertexIndexBuffer.h"

namespace kite {

MeshIndexData* MeshIndexData::create(const std::string& id, MeshVertexData* vertexData,
                                     IndexBuffer* indexbuffer, const AABB& aabb) {
  auto* data = new (std::nothrow) MeshIndexData();
  if (!data) return nullptr;
  data->_id = id;
  data->_ownerVertexData = vertexData;
  data->_indexBuffer = indexbuffer;
  if (indexbuffer) indexbuffer->retain();
  data->_aabb = aabb;
  data->autorelease();
  return data;
}

MeshIndexData::MeshIndexData() : _primitiveType(GL_TRIANGLES) {}

MeshIndexData::~MeshIndexData() { KT_SAFE_RELEASE(_indexBuffer); }

VertexBuffer* MeshIndexData::getVertexBuffer() const {
  return _ownerVertexData ? _ownerVertexData->getVertexBuffer() : nullptr;
}

const std::vector<MeshVertexAttrib>* MeshIndexData::getVertexAttribs() const {
  return _ownerVertexData ? &_ownerVertexData->getMeshVertexAttribs() : nullptr;
}

MeshVertexData* MeshVertexData::create(const MeshData& meshdata) {
  const int perVertex = meshdata.getPerVertexSize();
  // The vertex size is in bytes and the vertices are floats: 32 bytes per vertex over 96 floats
  // gives 8 floats each and 12 vertices. A per-vertex size below 4 gives no vertices.
  const int floatsPerVertex = perVertex / 4;
  const int floatCount = static_cast<int>(meshdata.vertices.size());
  const int vertexCount = floatsPerVertex == 0 ? 0 : floatCount / floatsPerVertex;
  if (vertexCount == 0) {
    log("MeshVertexData: a mesh without vertices; none made");
    return nullptr;
  }
  VertexBuffer* vertexBuffer = VertexBuffer::create(perVertex, vertexCount, GL_STATIC_DRAW);
  if (!vertexBuffer) return nullptr;
  auto* vertexData = new (std::nothrow) MeshVertexData();
  if (!vertexData) return nullptr;
  vertexData->_vertexBuffer = vertexBuffer;
  vertexBuffer->retain();
  vertexData->_attributes = meshdata.attributes;
  vertexBuffer->updateVertices(meshdata.vertices.data(), vertexCount, 0);

  // The given boxes are used only when there is exactly one per part; otherwise every box is
  // computed from the vertices the part indexes.
  const bool useGivenBoxes = meshdata.partAABBs.size() == meshdata.partIndices.size();
  for (size_t i = 0; i < meshdata.partIndices.size(); ++i) {
    const auto& indices = meshdata.partIndices[i];
    // A part with no id gets an empty one.
    const std::string id = i < meshdata.partIds.size() ? meshdata.partIds[i] : std::string();
    IndexBuffer* indexBuffer = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16,
                                                   static_cast<int>(indices.size()),
                                                   GL_STATIC_DRAW);
    if (!indexBuffer) {
      // A part without indices has nothing to draw.
      log("MeshVertexData: mesh part %zu (\"%s\") has no indices; skipped", i, id.c_str());
      continue;
    }
    indexBuffer->updateIndices(indices.data(), static_cast<int>(indices.size()), 0);
    const AABB box = useGivenBoxes
                         ? meshdata.partAABBs[i]
                         : Bundle3D::calculateAABB(meshdata.vertices, perVertex, indices);
    // Parts whose index buffer could not be made are left out, so positions in this list can
    // differ from part positions in the record.
    vertexData->_indexDataList.pushBack(
        MeshIndexData::create(id, vertexData, indexBuffer, box));
  }
  vertexData->autorelease();
  return vertexData;
}

MeshVertexData::~MeshVertexData() {
  KT_SAFE_RELEASE(_vertexBuffer);
  _indexDataList.clear();
}

MeshIndexData* MeshVertexData::getMeshIndexDataByIndex(int index) const {
  // An out-of-range index gives null.
  if (index < 0 || index >= _indexDataList.size()) return nullptr;
  return _indexDataList.at(index);
}

MeshIndexData* MeshVertexData::getMeshIndexDataById(const std::string& id) const {
  // Returns the first part with the id, so a repeated id hides the later parts.
  for (MeshIndexData* data : _indexDataList) {
    if (data->getId() == id) return data;
  }
  return nullptr;
}

bool MeshVertexData::hasVertexAttrib(int attrib) const {
  for (const auto& a : _attributes) {
    if (a.vertexAttrib == attrib) return true;
  }
  return false;
}

}  // namespace kite
