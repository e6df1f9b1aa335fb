/*
 * Collects Bullet's debug lines into a growing CPU array of coloured vertices and draws them as
 * GL_LINES. Bullet calls drawLine and drawContactPoint during debugDrawWorld. draw then queues a
 * custom render command whose callback uploads the array if it changed and issues one draw call.
 * When shareable VAOs are supported, init records the vertex layout in a VAO once; otherwise
 * drawImplementation sets the attribute pointers on every draw.
 */
#include "3d/physics3d/Physics3DDebugDrawer.h"

#include <cstdlib>
#include <cstring>

#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"

namespace kite {
namespace {

void physics3DDebugDrawerPointers() {
  // This is the interleaved V3F_C4F layout: a 28-byte stride, three position floats at offset 0
  // and four colour floats at offset 12 (3 × 4 bytes).
  glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 28, nullptr);
  glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 28,
                        reinterpret_cast<const void*>(uintptr_t(12)));
}

}  // namespace

Physics3DDebugDrawer::Physics3DDebugDrawer() { init(); }

Physics3DDebugDrawer::~Physics3DDebugDrawer() {
  std::free(_vertices);
  if (_vertexBuffer) glDeleteBuffers(1, &_vertexBuffer);
  if (_vertexArray) {
    GL::bindVAO(0);
    glDeleteVertexArraysOES(1, &_vertexArray);
  }
}

void Physics3DDebugDrawer::init() {
  _program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR);
  // The array starts with room for 512 vertices, which is 256 lines, and the first GL buffer is
  // sized to match.
  ensureCapacity(512);
  const bool vao = Configuration::getInstance()->supportsShareableVAO();
  if (vao) {
    glGenVertexArraysOES(1, &_vertexArray);
    GL::bindVAO(_vertexArray);
  }
  glGenBuffers(1, &_vertexBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(V3F_C4F)) * _capacity, _vertices, GL_STREAM_DRAW);
  // The VAO captures the enabled attributes and pointers while the buffer is bound, so drawing
  // only has to bind the VAO.
  if (vao) {
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    physics3DDebugDrawerPointers();
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  if (vao) GL::bindVAO(0);
}

void Physics3DDebugDrawer::ensureCapacity(int count) {
  if (_count + count <= _capacity) return;
  // Capacity grows by the larger of the request and the current capacity. For example, 0 with a
  // request of 512 gives 512, and then 512 with a request of 2 gives 1024.
  const int grown = _capacity + (count > _capacity ? count : _capacity);
  auto* vertices = static_cast<V3F_C4F*>(std::realloc(_vertices, sizeof(V3F_C4F) * size_t(grown)));
  // If realloc fails, the old array and capacity stay; drawLine then finds no room and drops the
  // line.
  if (!vertices) return;
  _vertices = vertices;
  _capacity = grown;
}

void Physics3DDebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& color) {
  ensureCapacity(2);
  if (_count + 2 > _capacity) return;
  for (const btVector3* point : {&from, &to}) {
    V3F_C4F& vertex = _vertices[_count++];
    // Bullet's colour has no alpha, so every vertex gets alpha 1.
    vertex = {{point->x(), point->y(), point->z()}, {color.x(), color.y(), color.z(), 1.0f}};
  }
  _bufferDirty = true;
}

void Physics3DDebugDrawer::drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance,
                                            int /*lifeTime*/, const btVector3& color) {
  // A contact point is drawn as a line from the point along the normal, as long as the distance;
  // the lifetime is ignored.
  drawLine(pointOnB, pointOnB + normalOnB * distance, color);
}

void Physics3DDebugDrawer::reportErrorWarning(const char* /*warningString*/) {}

void Physics3DDebugDrawer::draw3dText(const btVector3& /*location*/, const char* /*textString*/) {}

void Physics3DDebugDrawer::draw(Renderer* renderer) {
  // The callback runs later, when the renderer executes the command, and draws the vertices with
  // an identity transform.
  _drawCommand.init(0.0f, Mat4(), 0);
  _drawCommand.func = [this, renderer]() {
    drawImplementation(Mat4(), 0);
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(_count);
  };
  renderer->addCommand(&_drawCommand);
}

void Physics3DDebugDrawer::drawImplementation(const Mat4& transform, uint32_t /*flags*/) {
  if (!_program) return;
  _program->use();
  _program->setUniformsForBuiltins(transform);
  glEnable(GL_DEPTH_TEST);
  GL::blendFunc(_blendFunc.src, _blendFunc.dst);
  // The buffer is respecified at the current count only after new lines arrived; unchanged frames
  // reuse the uploaded data.
  if (_bufferDirty) {
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(V3F_C4F)) * _count, _vertices, GL_STREAM_DRAW);
    _bufferDirty = false;
  }
  if (_vertexArray) {
    GL::bindVAO(_vertexArray);
  } else {
    GL::enableVertexAttribs(3);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    physics3DDebugDrawerPointers();
  }
  GL::drawArrays(GL_LINES, 0, _count);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  if (_vertexArray) GL::bindVAO(0);
  glDisable(GL_DEPTH_TEST);
  // This keeps the default state block's depth-test setting in step with the GL state just
  // disabled.
  if (RenderState::StateBlock::_defaultState) RenderState::StateBlock::_defaultState->setDepthTest(false);
}

}  // namespace kite
