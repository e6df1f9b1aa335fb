/*
 * Accumulates 2D shapes as vertices in three growable CPU arrays: one drawn as triangles, one as
 * GL points and one as GL lines. Each array has its own vertex buffer and, where shareable VAOs
 * are supported, its own vertex array. Shape calls only append vertices and mark their array
 * dirty. draw queues one custom render command per non-empty array, and at render time drawBuffer
 * re-uploads a dirty array before drawing its vertex count. clear empties all three arrays without
 * freeing their memory.
 */
#include "nodes/DrawNode.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "app/Director.h"
#include "foundation/Log.h"
#include "nodes/PointArray.h"
#include "nodes/ShapePoints.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace kite {

namespace {

// Every stride and byte size below uses this value. The static_assert ties it to the 20 bytes the
// attribute pointers assume: 8 for position, 4 for colour and 8 for texture coordinates.
constexpr int kVertexSize = sizeof(V2F_C4B_T2F);
static_assert(sizeof(V2F_C4B_T2F) == 20, "vertex layout is read by the GL");

// Position, colour and texture coordinate arrays.
constexpr uint32_t kAttribFlags = (1u << GLProgram::VERTEX_ATTRIB_POSITION) |
                                  (1u << GLProgram::VERTEX_ATTRIB_COLOR) |
                                  (1u << GLProgram::VERTEX_ATTRIB_TEX_COORD);

// Rotates a vector a quarter turn anticlockwise: (1, 0) becomes (0, 1).
Vec2 perp(const Vec2& v) { return Vec2(-v.y, v.x); }

Vec2 normalized(Vec2 v) {
  v.normalize();
  return v;
}

V2F_C4B_T2F vertex(const Vec2& position, const Color4B& color, float u, float v) {
  V2F_C4B_T2F out;
  out.vertices = position;
  out.colors = color;
  out.texCoords.u = u;
  out.texCoords.v = v;
  return out;
}

V2F_C4B_T2F vertex(const Vec2& position, const Color4B& color, const Vec2& tex) {
  return vertex(position, color, tex.x, tex.y);
}

// Describes the interleaved layout for the array buffer currently bound; the offsets are byte
// offsets into each vertex. Colour bytes are normalised to 0..1.
void setAttribPointers() {
  glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, kVertexSize,
                        reinterpret_cast<const void*>(offsetof(V2F_C4B_T2F, vertices)));
  glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kVertexSize,
                        reinterpret_cast<const void*>(offsetof(V2F_C4B_T2F, colors)));
  glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, kVertexSize,
                        reinterpret_cast<const void*>(offsetof(V2F_C4B_T2F, texCoords)));
}

}  // namespace

DrawNode* DrawNode::create() {
  auto* node = new (std::nothrow) DrawNode();
  if (node && node->init()) {
    node->autorelease();
    return node;
  }
  delete node;
  return nullptr;
}

DrawNode::DrawNode() : _blendFunc(BlendFunc::ALPHA_PREMULTIPLIED) {}

// GL names are deleted only when non-zero. Vertex arrays are made only when shareable VAOs are
// supported, so they are deleted only then, after any bound one is unbound.
DrawNode::~DrawNode() {
  free(_buffer);
  free(_bufferGLPoint);
  free(_bufferGLLine);
  const uint32_t buffers[] = {_vbo, _vboGLPoint, _vboGLLine};
  for (uint32_t name : buffers)
    if (name) glDeleteBuffers(1, &name);
  if (Configuration::getInstance()->supportsShareableVAO()) {
    GL::bindVAO(0);
    const uint32_t arrays[] = {_vao, _vaoGLPoint, _vaoGLLine};
    for (uint32_t name : arrays)
      if (name) glDeleteVertexArraysOES(1, &name);
  }
}

bool DrawNode::init() {
  _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
  setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR));

  // The CPU arrays must exist before the GL buffers, because each buffer's first upload copies the
  // whole capacity: 512, 64 and 256 vertices.
  ensureCapacity(512);
  ensureCapacityGLPoint(64);
  ensureCapacityGLLine(256);

  const bool useVAO = Configuration::getInstance()->supportsShareableVAO();
  struct Set {
    uint32_t* vao;
    uint32_t* vbo;
    V2F_C4B_T2F* data;
    int capacity;
  };
  const Set sets[] = {{&_vao, &_vbo, _buffer, _bufferCapacity},
                      {&_vaoGLLine, &_vboGLLine, _bufferGLLine, _bufferCapacityGLLine},
                      {&_vaoGLPoint, &_vboGLPoint, _bufferGLPoint, _bufferCapacityGLPoint}};
  // With VAOs, the enabled attributes and pointers are recorded into each vertex array while its
  // buffer is bound, so drawing needs only a bind. Without VAOs, drawBuffer sets them on every
  // draw.
  for (const Set& set : sets) {
    if (useVAO) {
      glGenVertexArraysOES(1, set.vao);
      GL::bindVAO(*set.vao);
    }
    glGenBuffers(1, set.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, *set.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(set.capacity) * kVertexSize, set.data, GL_STREAM_DRAW);
    if (useVAO) {
      for (int location = 0; location < 3; ++location) glEnableVertexAttribArray(location);
      setAttribPointers();
    }
  }
  // Unbinding at the end keeps later GL calls from changing these objects.
  if (useVAO) GL::bindVAO(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  // All three arrays are marked dirty so the first draw uploads each one again.
  _dirty = _dirtyGLPoint = _dirtyGLLine = true;
  return true;
}

// Grows an array so that used + count fits, adding max(capacity, count). With capacity 512, used
// 510 and count 6, 516 exceeds 512 and capacity becomes 1024; with count 2000 it becomes 2512.
// Since used never exceeds capacity, the new size always covers used + count. On failure the array
// and capacity are left unchanged and false tells the caller to append nothing.
bool DrawNode::reserve(V2F_C4B_T2F*& buffer, int& capacity, int used, int count) {
  if (count < 0) {
    log("DrawNode: cannot reserve %d vertices", count);
    return false;
  }
  // The 64-bit sum avoids int overflow when count is near the int limit.
  if (static_cast<int64_t>(used) + count <= capacity) return true;
  int64_t grown = static_cast<int64_t>(capacity) + std::max(capacity, count);
  // Capping vertices at INT_MAX / 20 keeps the byte size, and the GL sizes made from it, within
  // int.
  if (grown > std::numeric_limits<int>::max() / kVertexSize) {
    log("DrawNode: a vertex buffer of %lld vertices is too large", static_cast<long long>(grown));
    return false;
  }
  auto* bigger = static_cast<V2F_C4B_T2F*>(realloc(buffer, static_cast<size_t>(grown) * kVertexSize));
  if (!bigger) {
    log("DrawNode: out of memory growing a vertex buffer to %lld vertices", static_cast<long long>(grown));
    return false;
  }
  buffer = bigger;
  capacity = static_cast<int>(grown);
  return true;
}

void DrawNode::ensureCapacity(int count) { reserve(_buffer, _bufferCapacity, _bufferCount, count); }

void DrawNode::ensureCapacityGLPoint(int count) {
  reserve(_bufferGLPoint, _bufferCapacityGLPoint, _bufferCountGLPoint, count);
}

void DrawNode::ensureCapacityGLLine(int count) {
  reserve(_bufferGLLine, _bufferCapacityGLLine, _bufferCountGLLine, count);
}

// Counts drop to zero, but the arrays and GL buffers keep their capacity for reuse; the line width
// goes back to 2.
void DrawNode::clear() {
  _bufferCount = _bufferCountGLPoint = _bufferCountGLLine = 0;
  _dirty = _dirtyGLPoint = _dirtyGLLine = true;
  _lineWidth = 2;
}

// ------------------------------------------------------------------ drawing

void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  // Each array gets a command only when it holds vertices. The lambdas copy transform and flags
  // because the commands run after this call returns.
  if (_bufferCount) {
    _customCommand.init(_globalZOrder, transform, flags);
    _customCommand.func = [this, transform, flags]() { onDraw(transform, flags); };
    renderer->addCommand(&_customCommand);
  }
  if (_bufferCountGLPoint) {
    _customCommandGLPoint.init(_globalZOrder, transform, flags);
    _customCommandGLPoint.func = [this, transform, flags]() { onDrawGLPoint(transform, flags); };
    renderer->addCommand(&_customCommandGLPoint);
  }
  if (_bufferCountGLLine) {
    _customCommandGLLine.init(_globalZOrder, transform, flags);
    _customCommandGLLine.func = [this, transform, flags]() { onDrawGLLine(transform, flags); };
    renderer->addCommand(&_customCommandGLLine);
  }
}

void DrawNode::drawBuffer(uint32_t vao, uint32_t vbo, V2F_C4B_T2F* buffer, int capacity, int count, bool& dirty,
                          uint32_t mode) {
  // Uploads the whole capacity rather than the count, so the GL buffer follows the CPU array after
  // it grows. A clean array is not uploaded again.
  GL::blendFunc(_blendFunc.src, _blendFunc.dst);
  if (dirty) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity) * kVertexSize, buffer, GL_STREAM_DRAW);
    dirty = false;
  }
  const bool useVAO = Configuration::getInstance()->supportsShareableVAO();
  if (useVAO) {
    GL::bindVAO(vao);
  } else {
    GL::enableVertexAttribs(kAttribFlags);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    setAttribPointers();
  }
  // Line width applies only to GL lines and is read from the node at render time.
  if (mode == GL_LINES) glLineWidth(static_cast<float>(_lineWidth));
  GL::drawArrays(mode, 0, count);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  if (useVAO) GL::bindVAO(0);
  if (auto* renderer = _director ? _director->getRenderer() : nullptr) {
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(count);
  }
}

// Triangles use the node's own program state; if it has none, nothing is drawn.
void DrawNode::onDraw(const Mat4& transform, uint32_t /*flags*/) {
  GLProgramState* state = getGLProgramState();
  if (!state) return;
  state->apply(transform);
  drawBuffer(_vao, _vbo, _buffer, _bufferCapacity, _bufferCount, _dirty, GL_TRIANGLES);
}

void DrawNode::onDrawGLPoint(const Mat4& transform, uint32_t /*flags*/) {
  // Uses a program fetched by name from the cache, not the node's state; if the program is
  // missing, the draw is skipped.
  auto* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE);
  if (!program) return;
  program->use();
  program->setUniformsForBuiltins(transform);
  drawBuffer(_vaoGLPoint, _vboGLPoint, _bufferGLPoint, _bufferCapacityGLPoint, _bufferCountGLPoint, _dirtyGLPoint,
             GL_POINTS);
}

void DrawNode::onDrawGLLine(const Mat4& transform, uint32_t /*flags*/) {
  auto* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR);
  if (!program) return;
  program->use();
  program->setUniformsForBuiltins(transform);
  drawBuffer(_vaoGLLine, _vboGLLine, _bufferGLLine, _bufferCapacityGLLine, _bufferCountGLLine, _dirtyGLLine,
             GL_LINES);
}

// ------------------------------------------------------------ points, lines

void DrawNode::drawPoint(const Vec2& position, float pointSize, const Color4F& color) {
  drawPoints(&position, 1, pointSize, color);
}

void DrawNode::drawPoints(const Vec2* positions, unsigned int count, const Color4F& color) {
  drawPoints(positions, count, 1.0f, color);
}

// Counts above INT_MAX are refused because counts are stored as int. Each point's size is carried
// in the u texture coordinate of its vertex.
void DrawNode::drawPoints(const Vec2* positions, unsigned int count, float pointSize, const Color4F& color) {
  if (count == 0) return;
  if (!positions || count > static_cast<unsigned int>(std::numeric_limits<int>::max())) {
    log("DrawNode: drawPoints needs %u positions", count);
    return;
  }
  if (!reserve(_bufferGLPoint, _bufferCapacityGLPoint, _bufferCountGLPoint, static_cast<int>(count))) return;
  const Color4B c(color);
  V2F_C4B_T2F* out = _bufferGLPoint + _bufferCountGLPoint;
  for (unsigned int i = 0; i < count; ++i) out[i] = vertex(positions[i], c, pointSize, 0.0f);
  _bufferCountGLPoint += static_cast<int>(count);
  _dirtyGLPoint = true;
}

// Writes two vertices without a bounds check, so every caller reserves room first.
void DrawNode::appendLine(const Vec2& a, const Vec2& b, const Color4B& color) {
  _bufferGLLine[_bufferCountGLLine++] = vertex(a, color, 0.0f, 0.0f);
  _bufferGLLine[_bufferCountGLLine++] = vertex(b, color, 0.0f, 0.0f);
}

void DrawNode::drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color) {
  if (!reserve(_bufferGLLine, _bufferCapacityGLLine, _bufferCountGLLine, 2)) return;
  appendLine(origin, destination, Color4B(color));
  _dirtyGLLine = true;
}

// Outlines an axis-aligned rectangle from two opposite corners as four separate lines, which take
// eight vertices.
void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
  drawLine(Vec2(origin.x, origin.y), Vec2(destination.x, origin.y), color);
  drawLine(Vec2(destination.x, origin.y), Vec2(destination.x, destination.y), color);
  drawLine(Vec2(destination.x, destination.y), Vec2(origin.x, destination.y), color);
  drawLine(Vec2(origin.x, destination.y), Vec2(origin.x, origin.y), color);
}

void DrawNode::drawRect(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4, const Color4F& color) {
  drawLine(p1, p2, color);
  drawLine(p2, p3, color);
  drawLine(p3, p4, color);
  drawLine(p4, p1, color);
}

void DrawNode::drawPoly(const Vec2* points, unsigned int count, bool closePolygon, const Color4F& color) {
  if (!points || count == 0) {
    log("DrawNode: drawPoly needs at least one point");
    return;
  }
  // Halving the limit keeps 2 * count within int.
  if (count > static_cast<unsigned int>(std::numeric_limits<int>::max() / 2)) {
    log("DrawNode: drawPoly of %u points is too large", count);
    return;
  }
  // An open polyline of n points has n - 1 segments and a closed one has n, so 5 points give 8 or
  // 10 vertices. A single open point gives 0 vertices and appends nothing.
  const int vertices = closePolygon ? 2 * static_cast<int>(count) : 2 * (static_cast<int>(count) - 1);
  if (!reserve(_bufferGLLine, _bufferCapacityGLLine, _bufferCountGLLine, vertices)) return;
  const Color4B c(color);
  for (unsigned int i = 0; i + 1 < count; ++i) appendLine(points[i], points[i + 1], c);
  if (closePolygon) appendLine(points[count - 1], points[0], c);
  _dirtyGLLine = true;
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                          bool drawLineToCenter, float scaleX, float scaleY, const Color4F& color) {
  if (segments < 3) {
    log("DrawNode: drawCircle needs at least 3 segments, got %u", segments);
    return;
  }
  std::vector<Vec2> points;
  if (!shape::circlePoints(points, center, radius, angle, segments, scaleX, scaleY, "DrawNode")) return;
  // The rim uses segments + 1 points. With drawLineToCenter the centre is added last, so the
  // closed polygon also draws a line from the last rim point to the centre and one from the centre
  // back to the first point.
  unsigned int count = segments + 1;
  if (drawLineToCenter) points[count++] = center;
  drawPoly(points.data(), count, true, color);
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                          bool drawLineToCenter, const Color4F& color) {
  drawCircle(center, radius, angle, segments, drawLineToCenter, 1.0f, 1.0f, color);
}

void DrawNode::drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination,
                              unsigned int segments, const Color4F& color) {
  if (segments == 0) {
    log("DrawNode: drawQuadBezier needs at least one segment");
    return;
  }
  std::vector<Vec2> points;
  if (!shape::quadBezierPoints(points, origin, control, destination, segments, "DrawNode")) return;
  // segments pieces need segments + 1 points, and the curve is left open.
  drawPoly(points.data(), segments + 1, false, color);
}

void DrawNode::drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2,
                               const Vec2& destination, unsigned int segments, const Color4F& color) {
  if (segments == 0) {
    log("DrawNode: drawCubicBezier needs at least one segment");
    return;
  }
  std::vector<Vec2> points;
  if (!shape::cubicBezierPoints(points, origin, control1, control2, destination, segments, "DrawNode")) return;
  drawPoly(points.data(), segments + 1, false, color);
}

void DrawNode::drawCardinalSpline(PointArray* config, float tension, unsigned int segments, const Color4F& color) {
  if (!config || config->count() < 1 || segments == 0) {
    log("DrawNode: drawCardinalSpline needs a control point and a segment");
    return;
  }
  std::vector<Vec2> points;
  if (!shape::cardinalSplinePoints(points, config, tension, segments, "DrawNode")) return;
  drawPoly(points.data(), segments + 1, false, color);
}

void DrawNode::drawCatmullRom(PointArray* points, unsigned int segments, const Color4F& color) {
  drawCardinalSpline(points, 0.5f, segments, color);
}

// ---------------------------------------------------------------- triangles

void DrawNode::drawDot(const Vec2& pos, float radius, const Color4F& color) {
  // Draws a square of side 2 * radius as two triangles, with texture coordinates running from -1
  // to 1 across it. For pos (10, 10) and radius 2, the corners are (8, 8) and (12, 12).
  if (!reserve(_buffer, _bufferCapacity, _bufferCount, 6)) return;
  const Color4B c(color);
  const V2F_C4B_T2F a = vertex(Vec2(pos.x - radius, pos.y - radius), c, -1.0f, -1.0f);
  const V2F_C4B_T2F b = vertex(Vec2(pos.x - radius, pos.y + radius), c, -1.0f, 1.0f);
  const V2F_C4B_T2F cc = vertex(Vec2(pos.x + radius, pos.y + radius), c, 1.0f, 1.0f);
  const V2F_C4B_T2F d = vertex(Vec2(pos.x + radius, pos.y - radius), c, 1.0f, -1.0f);
  V2F_C4B_T2F* out = _buffer + _bufferCount;
  out[0] = a;
  out[1] = b;
  out[2] = cc;
  out[3] = a;
  out[4] = cc;
  out[5] = d;
  _bufferCount += 6;
  _dirty = true;
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
  if (!reserve(_buffer, _bufferCapacity, _bufferCount, 18)) return;
  const Color4B c(color);
  // n is the unit normal of the segment and t = perp(n) points from to toward from. This puts p0
  // and p1 one radius beyond to, and p6 and p7 one radius beyond from.
  const Vec2 n = normalized(perp(to - from));
  const Vec2 t = perp(n);
  const Vec2 nw = n * radius;
  const Vec2 tw = t * radius;
  const Vec2 p0 = to - (nw + tw);
  const Vec2 p1 = to + (nw - tw);
  const Vec2 p2 = to - nw;
  const Vec2 p3 = to + nw;
  const Vec2 p4 = from - nw;
  const Vec2 p5 = from + nw;
  const Vec2 p6 = from - (nw - tw);
  const Vec2 p7 = from + (nw + tw);
  // Six triangles: two cap the to end, two cover the body between the offset edges, and two cap
  // the from end. Each texture coordinate is the vertex's unit offset from the centre line, such
  // as -n on one edge and n on the other.
  const V2F_C4B_T2F tris[18] = {
      vertex(p0, c, -(n + t)), vertex(p1, c, n - t), vertex(p2, c, -n),  //
      vertex(p3, c, n),        vertex(p1, c, n - t), vertex(p2, c, -n),  //
      vertex(p3, c, n),        vertex(p4, c, -n),    vertex(p2, c, -n),  //
      vertex(p3, c, n),        vertex(p4, c, -n),    vertex(p5, c, n),   //
      vertex(p6, c, t - n),    vertex(p4, c, -n),    vertex(p5, c, n),   //
      vertex(p6, c, t - n),    vertex(p7, c, n + t), vertex(p5, c, n),   //
  };
  std::memcpy(_buffer + _bufferCount, tris, sizeof(tris));
  _bufferCount += 18;
  _dirty = true;
}

void DrawNode::drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
  const bool outline = borderColor.a > 0.0f && borderWidth > 0.0f;
  // An outline needs 2 points and a fill needs 3. The count > INT_MAX / 9 check keeps 3 * (3 *
  // count - 2) within int.
  if (!verts || count < (outline ? 2 : 3)) {
    log("DrawNode: drawPolygon needs at least %d points, got %d", outline ? 2 : 3, count);
    return;
  }
  if (count > std::numeric_limits<int>::max() / 9) {
    log("DrawNode: drawPolygon of %d points is too large", count);
    return;
  }
  // The fill is a fan of count - 2 triangles from verts[0], and an outline adds two triangles per
  // edge. A bordered square gives 2 + 8 = 10 triangles, which is 30 vertices.
  const int triangles = outline ? 3 * count - 2 : count - 2;
  const int vertices = 3 * triangles;
  if (!reserve(_buffer, _bufferCapacity, _bufferCount, vertices)) return;

  struct ExtrudeVerts {
    Vec2 offset;
    Vec2 n;
  };
  std::vector<ExtrudeVerts> extrude;
  if (outline) {
    // resize may throw; catching it returns before any vertex is written or counted.
    try {
      extrude.resize(static_cast<size_t>(count));
    } catch (...) {
      log("DrawNode: out of memory outlining a polygon of %d points", count);
      return;
    }
  }

  V2F_C4B_T2F* cursor = _buffer + _bufferCount;
  const Color4B fill(fillColor);
  for (int i = 0; i < count - 2; ++i) {
    *cursor++ = vertex(verts[0], fill, 0.0f, 0.0f);
    *cursor++ = vertex(verts[i + 1], fill, 0.0f, 0.0f);
    *cursor++ = vertex(verts[i + 2], fill, 0.0f, 0.0f);
  }

  if (outline) {
    for (int i = 0; i < count; ++i) {
      const Vec2 prev = verts[(i - 1 + count) % count];
      const Vec2 cur = verts[i];
      const Vec2 next = verts[(i + 1) % count];
      const Vec2 n1 = normalized(perp(cur - prev));
      const Vec2 n2 = normalized(perp(next - cur));
      // Miter offset at each corner: (n1 + n2) / (1 + n1·n2). A straight run has n1 = n2 and dot
      // 1, giving offset n. A right-angle corner has dot 0, giving n1 + n2 of length about 1.41,
      // so the border keeps its width along both edges.
      const Vec2 offset = (n1 + n2) * static_cast<float>(1.0 / (static_cast<double>(n1.dot(n2)) + 1.0));
      extrude[i] = {offset, n2};
    }
    const Color4B border(borderColor);
    // Each edge i→j becomes a quad between the inset and outset points of its two ends, split into
    // two triangles. Texture coordinates are -n0 on the inner side and n0 on the outer side.
    for (int i = 0; i < count; ++i) {
      const int j = (i + 1) % count;
      const Vec2 n0 = extrude[i].n;
      const Vec2 o0 = extrude[i].offset;
      const Vec2 o1 = extrude[j].offset;
      const Vec2 inner0 = verts[i] - o0 * borderWidth;
      const Vec2 inner1 = verts[j] - o1 * borderWidth;
      const Vec2 outer0 = verts[i] + o0 * borderWidth;
      const Vec2 outer1 = verts[j] + o1 * borderWidth;
      *cursor++ = vertex(inner0, border, -n0);
      *cursor++ = vertex(inner1, border, -n0);
      *cursor++ = vertex(outer1, border, n0);
      *cursor++ = vertex(inner0, border, -n0);
      *cursor++ = vertex(outer0, border, n0);
      *cursor++ = vertex(outer1, border, n0);
    }
  }
  // The count rises once, after every vertex is written, by exactly the reserved amount.
  _bufferCount += vertices;
  _dirty = true;
}

// The corners go round in order, so the fan from origin covers the rectangle with two triangles.
void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
  const Vec2 vertices[] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
  drawSolidPoly(vertices, 4, color);
}

void DrawNode::drawSolidPoly(const Vec2* points, unsigned int count, const Color4F& color) {
  if (count > static_cast<unsigned int>(std::numeric_limits<int>::max())) {
    log("DrawNode: drawSolidPoly of %u points is too large", count);
    return;
  }
  // A transparent, zero-width border turns the outline off, leaving only the fan.
  drawPolygon(points, static_cast<int>(count), color, 0.0f, Color4F(0.0f, 0.0f, 0.0f, 0.0f));
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                               float scaleY, const Color4F& color) {
  if (segments < 3 || segments > static_cast<unsigned int>(std::numeric_limits<int>::max())) {
    log("DrawNode: drawSolidCircle needs at least 3 segments, got %u", segments);
    return;
  }
  std::vector<Vec2> points;
  if (!shape::circlePoints(points, center, radius, angle, segments, scaleX, scaleY, "DrawNode")) return;
  // Unlike the outline circle, only segments rim points are used here, because the fan closes
  // itself.
  drawPolygon(points.data(), static_cast<int>(segments), color, 0.0f, Color4F(0.0f, 0.0f, 0.0f, 0.0f));
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                               const Color4F& color) {
  drawSolidCircle(center, radius, angle, segments, 1.0f, 1.0f, color);
}

void DrawNode::drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color) {
  // Three plain vertices with zero texture coordinates, and no fan or outline.
  if (!reserve(_buffer, _bufferCapacity, _bufferCount, 3)) return;
  const Color4B c(color);
  V2F_C4B_T2F* out = _buffer + _bufferCount;
  out[0] = vertex(p1, c, 0.0f, 0.0f);
  out[1] = vertex(p2, c, 0.0f, 0.0f);
  out[2] = vertex(p3, c, 0.0f, 0.0f);
  _bufferCount += 3;
  _dirty = true;
}

}  // namespace kite
