/*
 * Vertex data keeps one retained buffer and stream layout per attribute semantic, and use enables
 * those attributes and points each one at its buffer. A primitive retains its vertex data and
 * optional index buffer, and draws its range with drawElements when indices exist and with
 * drawArrays otherwise.
 */
#include "renderer/Primitive.h"

#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "renderer/GLStateCache.h"
#include "renderer/VertexIndexBuffer.h"

namespace kite {

VertexData* VertexData::create() {
  auto* data = new VertexData();
  data->autorelease();
  return data;
}

VertexData::VertexData() = default;

// Releases the reference each setStream took.
VertexData::~VertexData() {
  for (auto& entry : _vertexStreams) entry.second._buffer->release();
}

bool VertexData::setStream(VertexBuffer* buffer, const VertexStreamAttribute& stream) {
  if (!buffer) return false;
  // The new buffer is retained before the old one for the same semantic is released, so setting
  // the same buffer again keeps it alive.
  buffer->retain();
  auto found = _vertexStreams.find(stream._semantic);
  if (found != _vertexStreams.end()) {
    found->second._buffer->release();
    found->second = BufferAttribute{buffer, stream};
  } else {
    _vertexStreams.emplace(stream._semantic, BufferAttribute{buffer, stream});
  }
  return true;
}

const VertexStreamAttribute* VertexData::getStreamAttribute(int semantic) const {
  auto found = _vertexStreams.find(semantic);
  return found == _vertexStreams.end() ? nullptr : &found->second._stream;
}

void VertexData::use() {
  uint32_t mask = 0;
  // Each semantic is used as a bit index, so it must be below 32; streams 0 and 3 give mask
  // 0b1001.
  for (const auto& entry : _vertexStreams) mask |= 1u << entry.second._stream._semantic;
  GL::enableVertexAttribs(mask);
  for (const auto& entry : _vertexStreams) {
    const BufferAttribute& attribute = entry.second;
    const VertexStreamAttribute& stream = attribute._stream;
    glBindBuffer(GL_ARRAY_BUFFER, attribute._buffer->getVBO());
    glVertexAttribPointer(stream._semantic, stream._size, stream._type, stream._normalize,
                          attribute._buffer->getSizePerVertex(),
                          reinterpret_cast<const void*>(static_cast<intptr_t>(stream._offset)));
  }
}

// Null without vertex data; the failed primitive is deleted, not autoreleased.
Primitive* Primitive::create(VertexData* verts, IndexBuffer* indices, int type) {
  auto* primitive = new Primitive();
  if (primitive->init(verts, indices, type)) {
    primitive->autorelease();
    return primitive;
  }
  delete primitive;
  return nullptr;
}

Primitive::Primitive() = default;

Primitive::~Primitive() {
  if (_verts) _verts->release();
  if (_indices) _indices->release();
}

bool Primitive::init(VertexData* verts, IndexBuffer* indices, int type) {
  // Calling init again with the same objects changes only the type; start and count keep their
  // values.
  if (!verts) return false;
  if (verts != _verts) {
    verts->retain();
    if (_verts) _verts->release();
    _verts = verts;
  }
  if (indices != _indices) {
    if (indices) indices->retain();
    if (_indices) _indices->release();
    _indices = indices;
  }
  _type = type;
  return true;
}

void Primitive::draw() {
  if (!_verts) return;
  _verts->use();
  if (_indices) {
    const GLenum type = _indices->getType() == IndexBuffer::IndexType::INDEX_TYPE_SHORT_16
                            ? GL_UNSIGNED_SHORT
                            : GL_UNSIGNED_INT;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indices->getVBO());
    // Start counts indices, so with 2-byte indices a start of 6 begins 12 bytes into the buffer.
    const intptr_t offset = static_cast<intptr_t>(_start) * _indices->getSizePerIndex();
    GL::drawElements(_type, _count, type, reinterpret_cast<const void*>(offset));
  } else {
    GL::drawArrays(_type, _start, _count);
  }
  // Both buffers are unbound even on the drawArrays path.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace kite
