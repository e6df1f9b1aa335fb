// The GPU form of one mesh record: one interleaved vertex buffer, its
// attribute layout and one 16-bit index buffer per part.
#pragma once

#include <string>
#include <vector>

#include "3d/Bundle3DData.h"
#include "foundation/Ref.h"
#include "foundation/Vector.h"
#include "nodes/AABB.h"
#include "renderer/MeshVertexSource.h"

namespace kite {

class IndexBuffer;
class MeshVertexData;
class VertexBuffer;

class MeshIndexData : public MeshVertexSource {
 public:
  static MeshIndexData* create(const std::string& id, MeshVertexData* vertexData,
                               IndexBuffer* indexbuffer, const AABB& aabb);

  IndexBuffer* getIndexBuffer() const override { return _indexBuffer; }
  VertexBuffer* getVertexBuffer() const override;
  const std::vector<MeshVertexAttrib>* getVertexAttribs() const override;
  MeshVertexData* getMeshVertexData() const { return _ownerVertexData; }
  const AABB& getAABB() const { return _aabb; }
  const std::string& getId() const { return _id; }
  uint32_t getPrimitiveType() const { return _primitiveType; }

 protected:
  MeshIndexData();
  ~MeshIndexData() override;

  IndexBuffer* _indexBuffer = nullptr;           // retained
  MeshVertexData* _ownerVertexData = nullptr;    // not retained: it owns us
  AABB _aabb;
  std::string _id;
  uint32_t _primitiveType;
};

class MeshVertexData : public Ref {
 public:
  // Null for a record without vertices: there is nothing to draw from.
  static MeshVertexData* create(const MeshData& meshdata);

  VertexBuffer* getVertexBuffer() const { return _vertexBuffer; }
  ssize_t getMeshVertexAttribCount() const { return static_cast<ssize_t>(_attributes.size()); }
  const MeshVertexAttrib& getMeshVertexAttrib(ssize_t index) const { return _attributes[index]; }
  const std::vector<MeshVertexAttrib>& getMeshVertexAttribs() const { return _attributes; }
  ssize_t getMeshIndexDataCount() const { return _indexDataList.size(); }
  MeshIndexData* getMeshIndexDataByIndex(int index) const;  // null out of range
  MeshIndexData* getMeshIndexDataById(const std::string& id) const;
  bool hasVertexAttrib(int attrib) const;

 protected:
  MeshVertexData() = default;
  ~MeshVertexData() override;

  VertexBuffer* _vertexBuffer = nullptr;  // retained
  Vector<MeshIndexData*> _indexDataList;
  std::vector<MeshVertexAttrib> _attributes;
};

}  // namespace kite
