/*
 * Gathers textured, colored triangles into one client-side vertex array and one 16-bit index
 * array, then draws them with a single indexed call. add rebases the new indices onto the batch
 * and appends the vertices, flushing first when the texture changes or the new triangles would not
 * fit. flush binds the current texture, points the position, color and texture-coordinate
 * attributes at the vertex array, draws, and empties the batch. Triangles queued after the last
 * flush are drawn only when flush is called again.
 */
#include "editor-support/spine/PolygonBatch.h"

#include <cstddef>
#include <new>

#include "app/Director.h"
#include "editor-support/spine/Extension.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace spine {

PolygonBatch* PolygonBatch::createWithCapacity(ssize_t capacity) {
  auto* batch = new (std::nothrow) PolygonBatch();
  // A failed init deletes the half-made batch, and the destructor frees whichever buffer was
  // allocated; only a complete batch is autoreleased.
  if (batch && batch->initWithCapacity(capacity)) {
    batch->autorelease();
    return batch;
  }
  delete batch;
  return nullptr;
}

bool PolygonBatch::initWithCapacity(ssize_t capacity) {
  // Indices are 16-bit, so a batch never holds more vertices than they can name.
  if (capacity <= 0 || capacity > 65536) return false;
  _capacity = capacity;
  // 65536 vertices use indices 0 through 65535, the full uint16_t range.
  _vertices = static_cast<kite::V2F_C4B_T2F*>(_malloc(sizeof(kite::V2F_C4B_T2F) * capacity, __FILE__, __LINE__));
  // Room for three indices per vertex of capacity.
  _triangles = static_cast<uint16_t*>(_malloc(sizeof(uint16_t) * 3 * capacity, __FILE__, __LINE__));
  return _vertices && _triangles;
}

PolygonBatch::~PolygonBatch() {
  SP_FREE(_vertices);
  SP_FREE(_triangles);
}

bool PolygonBatch::add(kite::Texture2D* texture, const float* vertices, const float* uvs, int32_t vertexFloatCount,
                       const int32_t* triangles, int32_t triangleIndexCount, const kite::Color4B& color) {
  const int32_t vertexCount = vertexFloatCount / 2;
  // A single call larger than the whole batch is refused before anything is flushed or copied.
  if (vertexCount > _capacity || triangleIndexCount > 3 * _capacity || vertexCount < 0 || triangleIndexCount < 0)
    return false;
  if (texture != _texture || _verticesCount + vertexCount > _capacity ||
      _trianglesCount + triangleIndexCount > 3 * _capacity) {
    // flush draws with the old texture before _texture is replaced.
    flush();
    _texture = texture;
  }
  for (int32_t i = 0; i < triangleIndexCount; ++i)
    _triangles[_trianglesCount++] = static_cast<uint16_t>(triangles[i] + _verticesCount);
  // With an odd float count the last float is left unused; uvs is read at the same offsets as
  // vertices.
  for (int32_t i = 0; i < vertexFloatCount - 1; i += 2) {
    kite::V2F_C4B_T2F& vertex = _vertices[_verticesCount++];
    vertex.vertices.x = vertices[i];
    vertex.vertices.y = vertices[i + 1];
    vertex.colors = color;
    vertex.texCoords.u = uvs[i];
    vertex.texCoords.v = uvs[i + 1];
  }
  return true;
}

void PolygonBatch::flush() {
  if (!_verticesCount) return;
  // A null texture binds texture 0.
  kite::GL::bindTexture2D(_texture ? _texture->getName() : 0);
  kite::GL::bindVAO(0);
  // Client-side arrays: no buffer may be bound.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  kite::GL::enableVertexAttribs((1u << kite::GLProgram::VERTEX_ATTRIB_POSITION) |
                                (1u << kite::GLProgram::VERTEX_ATTRIB_COLOR) |
                                (1u << kite::GLProgram::VERTEX_ATTRIB_TEX_COORD));
  const auto* base = reinterpret_cast<const char*>(_vertices);
  constexpr int kStride = sizeof(kite::V2F_C4B_T2F);
  glVertexAttribPointer(kite::GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, kStride,
                        base + offsetof(kite::V2F_C4B_T2F, vertices));
  glVertexAttribPointer(kite::GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                        base + offsetof(kite::V2F_C4B_T2F, colors));
  glVertexAttribPointer(kite::GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, kStride,
                        base + offsetof(kite::V2F_C4B_T2F, texCoords));
  kite::GL::drawElements(GL_TRIANGLES, _trianglesCount, GL_UNSIGNED_SHORT, _triangles);
  if (auto* renderer = kite::Director::getInstance()->getRenderer()) {
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(_verticesCount);
  }
  // The counts reset but _texture stays, so a later add with the same texture does not flush
  // again.
  _verticesCount = 0;
  _trianglesCount = 0;
}

}  // namespace spine
