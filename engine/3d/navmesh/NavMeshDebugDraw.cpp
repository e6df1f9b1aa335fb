/*
 * Collects Recast debug-draw calls into one vertex list and a list of primitives, each a range of
 * that list with its GL mode, depth-write setting and line width. begin opens a primitive, vertex
 * appends to the shared list while one is open, and end closes it. draw queues a custom command;
 * when the renderer runs it, the list is uploaded if it changed, then each primitive gets its own
 * draw. Nothing but clear and the destructor empties the lists.
 */
#include "3d/navmesh/NavMeshDebugDraw.h"

#include <cstdint>

#include "foundation/Mat4.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace kite {

// The attribute layout below assumes three position floats followed by four colour floats with no
// padding: a 28-byte stride with the colour at byte 12.
static_assert(sizeof(NavMeshDebugDraw::V3F_C4F) == 28, "debug vertices are 28 bytes");

NavMeshDebugDraw::NavMeshDebugDraw() {
  _stateBlock = RenderState::StateBlock::create();
  // The state block is retained for the drawer's life and released in the destructor.
  if (_stateBlock) _stateBlock->retain();
}

NavMeshDebugDraw::~NavMeshDebugDraw() {
  clear();
  // A primitive still open is not in the list, so clear does not delete it.
  delete _openPrimitive;
  if (_stateBlock) _stateBlock->release();
  if (_vertexBuffer) glDeleteBuffers(1, &_vertexBuffer);
}

void NavMeshDebugDraw::depthMask(bool state) { _currentDepthMask = state; }

void NavMeshDebugDraw::texture(bool /*state*/) {}

void NavMeshDebugDraw::begin(duDebugDrawPrimitives prim, float size) {
  // Nested begins are ignored, so their vertices join the primitive already open.
  if (_openPrimitive) return;
  auto* primitive = new Primitive();
  switch (prim) {
    case DU_DRAW_LINES:
      primitive->type = GL_LINES;
      break;
    case DU_DRAW_TRIS:
      primitive->type = GL_TRIANGLES;
      break;
    default:  // points, and quads, which GL ES cannot draw
      primitive->type = GL_POINTS;
      break;
  }
  primitive->depthMask = _currentDepthMask;
  // Start and end are 16-bit indices, which MAX_VERTICES keeps in range.
  primitive->start = uint16_t(_vertices.size());
  primitive->size = size;
  _openPrimitive = primitive;
}

void NavMeshDebugDraw::vertex(const float* pos, unsigned int color) { vertex(pos[0], pos[1], pos[2], color); }

void NavMeshDebugDraw::vertex(const float x, const float y, const float z, unsigned int color) {
  // Vertices outside a primitive, or past MAX_VERTICES, are dropped.
  if (!_openPrimitive || _vertices.size() >= MAX_VERTICES) return;
  _vertices.push_back({Vec3(x, y, z), getColor(color)});
  _bufferDirty = true;
}

void NavMeshDebugDraw::vertex(const float* pos, unsigned int color, const float* /*uv*/) {
  vertex(pos[0], pos[1], pos[2], color);
}

void NavMeshDebugDraw::vertex(const float x, const float y, const float z, unsigned int color, const float /*u*/,
                              const float /*v*/) {
  vertex(x, y, z, color);
}

void NavMeshDebugDraw::end() {
  if (!_openPrimitive) return;
  // The end index is taken from the list as it is now, so a primitive whose vertices were dropped
  // covers fewer of them.
  _openPrimitive->end = uint16_t(_vertices.size());
  _primitives.push_back(_openPrimitive);
  _openPrimitive = nullptr;
}

Vec4 NavMeshDebugDraw::getColor(unsigned int color) {
  // Colours are packed with red in the lowest byte and alpha in the highest: 0xFF0000FF gives (1,
  // 0, 0, 1).
  constexpr float scale = 1.0f / 255.0f;
  return Vec4(float(color & 0xff) * scale, float((color >> 8) & 0xff) * scale, float((color >> 16) & 0xff) * scale,
              float((color >> 24) & 0xff) * scale);
}

void NavMeshDebugDraw::clear() {
  _vertices.clear();
  for (auto* primitive : _primitives) delete primitive;
  _primitives.clear();
}

void NavMeshDebugDraw::draw(Renderer* renderer) {
  if (!renderer) return;
  _drawCommand.init(0.0f, Mat4::IDENTITY, RenderCommand::FLAGS_RENDER_AS_3D);
  // The command captures only this drawer. The drawing happens when the renderer runs its
  // commands, so the vertices must stay until then.
  _drawCommand.func = [this, renderer]() { drawImplement(renderer, Mat4::IDENTITY, 0); };
  renderer->addCommand(&_drawCommand);
}

void NavMeshDebugDraw::drawImplement(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/) {
  // The program and vertex buffer are fetched and made at the first draw, when a GL context is
  // current.
  if (!_program) _program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR);
  if (!_program || !_stateBlock) return;
  if (!_vertexBuffer) glGenBuffers(1, &_vertexBuffer);
  _program->use();
  _program->setUniformsForBuiltins(transform);
  glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
  GL::enableVertexAttribs(3);  // position and colour
  glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(V3F_C4F), nullptr);
  glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, sizeof(V3F_C4F),
                        reinterpret_cast<const void*>(uintptr_t(sizeof(Vec3))));
  // The buffer is re-uploaded only when vertices were added since the last upload.
  if (_bufferDirty) {
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(V3F_C4F) * _vertices.size()), _vertices.data(),
                 GL_STATIC_DRAW);
    _bufferDirty = false;
  }
  bool wideLines = false;
  for (const auto* primitive : _primitives) {
    _stateBlock->setDepthWrite(primitive->depthMask);
    if (primitive->type == GL_LINES) {
      glLineWidth(primitive->size);
      // The line width is reset to 1 afterwards only if a line primitive changed it.
      wideLines = wideLines || primitive->size != 1.0f;
    }
    _stateBlock->bind();
    const GLsizei count = GLsizei(primitive->end) - GLsizei(primitive->start);
    GL::drawArrays(primitive->type, primitive->start, count);
    // Each primitive counts as one batch in the renderer's statistics.
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(count);
  }
  if (wideLines) glLineWidth(1.0f);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace kite
