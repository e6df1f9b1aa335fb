// GL array and element buffers of fixed-size elements; no CPU-side copy.
#pragma once

#include <cstdint>

#include "foundation/Ref.h"

namespace kite {

class VertexBuffer : public Ref {
 public:
  static VertexBuffer* create(int sizePerVertex, int vertexNumber, uint32_t usage);

  VertexBuffer();
  ~VertexBuffer() override;

  bool init(int sizePerVertex, int vertexNumber, uint32_t usage);
  // Writes count vertices at begin, cut to the buffer; false for no source or count.
  bool updateVertices(const void* vertices, int count, int begin);

  int getSizePerVertex() const { return _sizePerVertex; }
  int getVertexNumber() const { return _vertexNumber; }
  uint32_t getVBO() const { return _vbo; }

 protected:
  uint32_t _vbo = 0;
  int _sizePerVertex = 0;
  int _vertexNumber = 0;
  uint32_t _usage = 0;
};

class IndexBuffer : public Ref {
 public:
  enum class IndexType : int32_t {
    INDEX_TYPE_SHORT_16 = 0,
    INDEX_TYPE_UINT_32 = 1,
  };

  static IndexBuffer* create(IndexType type, int number, uint32_t usage);

  IndexBuffer();
  ~IndexBuffer() override;

  bool init(IndexType type, int number, uint32_t usage);
  bool updateIndices(const void* indices, int count, int begin);

  IndexType getType() const { return _type; }
  int getSizePerIndex() const { return _type == IndexType::INDEX_TYPE_SHORT_16 ? 2 : 4; }
  int getIndexNumber() const { return _indexNumber; }
  uint32_t getVBO() const { return _vbo; }

 protected:
  uint32_t _vbo = 0;
  IndexType _type = IndexType::INDEX_TYPE_SHORT_16;
  int _indexNumber = 0;
  uint32_t _usage = 0;
};

}  // namespace kite
