// Collects the primitives the navigation mesh's debug drawing describes and
// draws them with one custom command, one GL draw per primitive.
#pragma once

#include <DebugDraw.h>

#include <cstdint>
#include <vector>

#include "foundation/Vec3.h"
#include "foundation/Vec4.h"
#include "renderer/RenderCommand.h"
#include "renderer/RenderState.h"

namespace kite {

class GLProgram;
class Mat4;
class Renderer;

class NavMeshDebugDraw : public duDebugDraw {
 public:
  struct V3F_C4F {
    Vec3 position;
    Vec4 color;
  };
  struct Primitive {
    uint32_t type = 0;
    bool depthMask = true;
    uint16_t start = 0;
    uint16_t end = 0;
    float size = 1.0f;
  };
  // Primitive starts and ends are 16-bit: a frame keeps at most this many
  // vertices; later ones are dropped.
  static constexpr size_t MAX_VERTICES = 65535;

  // GL objects are made at the first draw, so a mesh needs no context.
  NavMeshDebugDraw();
  ~NavMeshDebugDraw() override;
  NavMeshDebugDraw(const NavMeshDebugDraw&) = delete;
  NavMeshDebugDraw& operator=(const NavMeshDebugDraw&) = delete;

  void depthMask(bool state) override;
  void texture(bool state) override;
  // Ignored while a primitive is open; quads are drawn as points.
  void begin(duDebugDrawPrimitives prim, float size = 1.0f) override;
  void vertex(const float* pos, unsigned int color) override;
  void vertex(const float x, const float y, const float z, unsigned int color) override;
  void vertex(const float* pos, unsigned int color, const float* uv) override;
  void vertex(const float x, const float y, const float z, unsigned int color, const float u,
              const float v) override;
  void end() override;

  // Empties the vertices and the primitives.
  void clear();
  // Queues the frame's primitives as one transparent 3D command.
  void draw(Renderer* renderer);

  const std::vector<V3F_C4F>& getVertices() const { return _vertices; }
  const std::vector<Primitive*>& getPrimitives() const { return _primitives; }
  bool isPrimitiveOpen() const { return _openPrimitive != nullptr; }

  static Vec4 getColor(unsigned int color);

 private:
  void drawImplement(Renderer* renderer, const Mat4& transform, uint32_t flags);

  std::vector<V3F_C4F> _vertices;
  std::vector<Primitive*> _primitives;
  Primitive* _openPrimitive = nullptr;
  GLProgram* _program = nullptr;
  CustomCommand _drawCommand;
  RenderState::StateBlock* _stateBlock = nullptr;  // retained
  bool _currentDepthMask = true;
  unsigned int _vertexBuffer = 0;
  bool _bufferDirty = false;
};

}  // namespace kite
