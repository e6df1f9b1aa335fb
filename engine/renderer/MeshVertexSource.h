// What a vertex-attribute binding reads from one part of a mesh: its vertex
// and index buffers and the layout of an interleaved vertex. The 3D meshes
// implement it.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/Ref.h"

namespace kite {

class IndexBuffer;
class VertexBuffer;

// One attribute of an interleaved vertex.
struct MeshVertexAttrib {
  int32_t size = 0;             // components
  uint32_t type = 0;            // GL component type
  int32_t vertexAttrib = 0;     // program attribute index, -1 for none
  int32_t attribSizeBytes = 0;  // size × 4
};

class MeshVertexSource : public Ref {
 public:
  virtual VertexBuffer* getVertexBuffer() const = 0;
  virtual IndexBuffer* getIndexBuffer() const = 0;
  // The attributes in vertex order; null without vertex data.
  virtual const std::vector<MeshVertexAttrib>* getVertexAttribs() const = 0;
};

}  // namespace kite
