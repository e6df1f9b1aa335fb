// Vertex data (which buffer feeds which attribute) and a primitive: vertex
// data, optional indices, a GL mode and a range, drawn with one call.
#pragma once

#include <cstdint>
#include <map>

#include "foundation/Ref.h"

namespace kite {

// Declares vertex data, a map from attribute semantic to the buffer and layout that feed it, and a
// primitive that pairs vertex data with optional indices, a GL mode and a start and count.
class IndexBuffer;
class VertexBuffer;

// Layout of one attribute inside a vertex buffer; _semantic is the attribute index and _offset its
// byte offset within a vertex.
struct VertexStreamAttribute {
  bool _normalize = false;
  int _offset = 0;
  int _semantic = 0;
  int _type = 0;
  int _size = 0;
};

class VertexData : public Ref {
 public:
  struct BufferAttribute {
    VertexBuffer* _buffer = nullptr;
    VertexStreamAttribute _stream;
  };

  static VertexData* create();

  VertexData();
  ~VertexData() override;

  bool setStream(VertexBuffer* buffer, const VertexStreamAttribute& stream);
  void use();

  size_t getVertexStreamCount() const { return _vertexStreams.size(); }
  const VertexStreamAttribute* getStreamAttribute(int semantic) const;

 protected:
  // Keyed by semantic, so each attribute has one buffer, and use walks them in semantic order.
  std::map<int, BufferAttribute> _vertexStreams;
};

class Primitive : public Ref {
 public:
  static Primitive* create(VertexData* verts, IndexBuffer* indices, int type);

  Primitive();
  ~Primitive() override;

  bool init(VertexData* verts, IndexBuffer* indices, int type);
  void draw();

  void setStart(int start) { _start = start; }
  void setCount(int count) { _count = count; }
  int getStart() const { return _start; }
  int getCount() const { return _count; }
  int getType() const { return _type; }
  VertexData* getVertexData() const { return _verts; }
  IndexBuffer* getIndexData() const { return _indices; }

 protected:
  VertexData* _verts = nullptr;
  IndexBuffer* _indices = nullptr;
  // Start and count are in indices when there is an index buffer and in vertices when there is
  // none.
  int _start = 0;
  int _count = 0;
  int _type = 0;  // GL_POINTS
};

}  // namespace kite
