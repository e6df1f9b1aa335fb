// Textured triangles gathered across slots and drawn in as few calls as possible.
#pragma once

#include <cstdint>

#include "foundation/Ref.h"
#include "foundation/Types.h"

namespace kite {
class Texture2D;
}

namespace spine {

class PolygonBatch : public kite::Ref {
 public:
  static PolygonBatch* createWithCapacity(ssize_t capacity);
  ~PolygonBatch() override;

  // Queues triangles; flushes first on a texture change or when they would not fit.
  // Triangles that could never fit the batch are dropped (false).
  bool add(kite::Texture2D* texture, const float* vertices, const float* uvs, int32_t vertexFloatCount,
           const int32_t* triangles, int32_t triangleIndexCount, const kite::Color4B& color);
  void flush();

  ssize_t getCapacity() const { return _capacity; }

 protected:
  PolygonBatch() = default;
  bool initWithCapacity(ssize_t capacity);

  ssize_t _capacity = 0;
  kite::V2F_C4B_T2F* _vertices = nullptr;
  int32_t _verticesCount = 0;
  uint16_t* _triangles = nullptr;
  int32_t _trianglesCount = 0;
  kite::Texture2D* _texture = nullptr;
};

}  // namespace spine
