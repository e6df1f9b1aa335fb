/*
 * Wraps fixed-size GL vertex and index buffer objects. init reserves uninitialised storage of
 * element count times element size bytes, updateVertices and updateIndices write a clamped range
 * of elements through one shared helper, and the destructor deletes the GL buffer. Each helper
 * leaves its target bound to 0 afterwards.
 */
#include "renderer/VertexIndexBuffer.h"

#include "platform/GL.h"

namespace kite {

namespace {

uint32_t allocateBuffer(GLenum target, GLsizeiptr bytes, GLenum usage) {
  GLuint name = 0;
  glGenBuffers(1, &name);
  glBindBuffer(target, name);
  // Null data reserves storage without filling it, so its contents are undefined until updated.
  glBufferData(target, bytes, nullptr, usage);
  glBindBuffer(target, 0);
  return name;
}

// Writes [begin, begin + count) of a buffer of `total` elements, cut to it.
bool updateRange(GLenum target, uint32_t name, int elementSize, int total, const void* data,
                 int count, int begin) {
  if (!data || count < 1) return false;
  if (begin < 0) begin = 0;
  // A start past the end writes nothing but still reports success.
  if (begin >= total) return true;
  // With total 100, begin 90 and count 20, only 10 elements are written, starting at byte 90 times
  // the element size.
  if (count > total - begin) count = total - begin;
  glBindBuffer(target, name);
  glBufferSubData(target, static_cast<GLintptr>(begin) * elementSize,
                  static_cast<GLsizeiptr>(count) * elementSize, data);
  glBindBuffer(target, 0);
  return true;
}

void deleteBuffer(uint32_t* name) {
  // Only a name the GL knows as a buffer is deleted and zeroed, so zero or an already deleted name
  // is skipped.
  if (glIsBuffer(*name)) {
    glDeleteBuffers(1, name);
    *name = 0;
  }
}

}  // namespace

VertexBuffer* VertexBuffer::create(int sizePerVertex, int vertexNumber, uint32_t usage) {
  auto* buffer = new VertexBuffer();
  if (buffer->init(sizePerVertex, vertexNumber, usage)) {
    buffer->autorelease();
    return buffer;
  }
  delete buffer;
  return nullptr;
}

VertexBuffer::VertexBuffer() = default;
VertexBuffer::~VertexBuffer() { deleteBuffer(&_vbo); }

bool VertexBuffer::init(int sizePerVertex, int vertexNumber, uint32_t usage) {
  // Negative sizes are refused with the zero ones: they would wrap the byte count.
  if (sizePerVertex <= 0 || vertexNumber <= 0) return false;
  _sizePerVertex = sizePerVertex;
  _vertexNumber = vertexNumber;
  _usage = usage;
  _vbo = allocateBuffer(GL_ARRAY_BUFFER,
                        static_cast<GLsizeiptr>(sizePerVertex) * vertexNumber, usage);
  return true;
}

bool VertexBuffer::updateVertices(const void* vertices, int count, int begin) {
  return updateRange(GL_ARRAY_BUFFER, _vbo, _sizePerVertex, _vertexNumber, vertices, count,
                     begin);
}

IndexBuffer* IndexBuffer::create(IndexType type, int number, uint32_t usage) {
  auto* buffer = new IndexBuffer();
  if (buffer->init(type, number, usage)) {
    buffer->autorelease();
    return buffer;
  }
  delete buffer;
  return nullptr;
}

IndexBuffer::IndexBuffer() = default;
IndexBuffer::~IndexBuffer() { deleteBuffer(&_vbo); }

bool IndexBuffer::init(IndexType type, int number, uint32_t usage) {
  // Zero or negative counts are refused, so no zero-sized buffer is made.
  if (number < 1) return false;
  _type = type;
  _indexNumber = number;
  _usage = usage;
  _vbo = allocateBuffer(GL_ELEMENT_ARRAY_BUFFER,
                        static_cast<GLsizeiptr>(getSizePerIndex()) * number, usage);
  return true;
}

bool IndexBuffer::updateIndices(const void* indices, int count, int begin) {
  return updateRange(GL_ELEMENT_ARRAY_BUFFER, _vbo, getSizePerIndex(), _indexNumber, indices,
                     count, begin);
}

}  // namespace kite
