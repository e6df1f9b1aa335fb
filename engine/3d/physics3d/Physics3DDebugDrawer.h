// Bullet's debug lines collected on the CPU and drawn as one GL_LINES call
// with the position-colour program.
#pragma once

#include <LinearMath/btIDebugDraw.h>

#include <cstdint>

#include "foundation/Mat4.h"
#include "foundation/Types.h"
#include "renderer/RenderCommand.h"

namespace kite {

class GLProgram;
class Renderer;

// Bullet calls the draw methods while it walks the world, and the owner calls clear before that
// walk and draw after it.
class Physics3DDebugDrawer : public btIDebugDraw {
 public:
  Physics3DDebugDrawer();
  ~Physics3DDebugDrawer() override;

  void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
  void drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance, int lifeTime,
                        const btVector3& color) override;
  void reportErrorWarning(const char* warningString) override;
  void draw3dText(const btVector3& location, const char* textString) override;
  void setDebugMode(int debugMode) override { _debugMode = debugMode; }
  int getDebugMode() const override { return _debugMode; }

  // Drops the collected lines but keeps the allocation.
  void clear() { _count = 0; }
  void draw(Renderer* renderer);

  int getCapacity() const { return _capacity; }
  int getCount() const { return _count; }

 private:
  // One vertex as laid out in the GL buffer. The static_assert holds it to the 28-byte stride that
  // the attribute pointers use.
  struct V3F_C4F {
    float position[3];
    float color[4];
  };
  static_assert(sizeof(V3F_C4F) == 28, "a debug vertex is 28 bytes");

  void init();
  void ensureCapacity(int count);
  void drawImplementation(const Mat4& transform, uint32_t flags);

  uint32_t _vertexArray = 0;
  uint32_t _vertexBuffer = 0;
  // The number of vertices allocated; _count, at or below it, is how many are filled.
  int _capacity = 0;
  int _count = 0;
  V3F_C4F* _vertices = nullptr;
  BlendFunc _blendFunc = BlendFunc::DISABLE;
  CustomCommand _drawCommand;
  GLProgram* _program = nullptr;
  // drawLine sets this, and drawImplementation clears it after uploading.
  bool _bufferDirty = true;
  // Wireframe, constraints and constraint limits are drawn until setDebugMode changes this.
  int _debugMode = DBG_DrawWireframe | DBG_DrawConstraints | DBG_DrawConstraintLimits;
};

}  // namespace kite
