// A node that accumulates vector shapes in three vertex buffers (triangles,
// points, lines) and draws each non-empty buffer with one custom command.
#pragma once

#include <cstdint>

#include "foundation/Types.h"
#include "nodes/Node.h"
#include "renderer/RenderCommand.h"

namespace kite {

class PointArray;

// Each buffer kind (triangles, GL points, GL lines) has a matching set of members: vertex array
// and buffer object names, a capacity, a used count, a vertex pointer, a custom command, a dirty
// flag, an ensureCapacity call and an onDraw call, so the protected drawBuffer helper can serve
// any of them through its arguments.
class DrawNode : public Node {
 public:
  static DrawNode* create();

  DrawNode();
  ~DrawNode() override;

  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
  bool init() override;

  void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
  const BlendFunc& getBlendFunc() const { return _blendFunc; }
  // Only stored; the value starts at 2 and is not range-checked, so zero or negative widths are
  // kept as given.
  void setLineWidth(int lineWidth) { _lineWidth = lineWidth; }
  int getLineWidth() const { return _lineWidth; }
  void clear();

  void drawPoint(const Vec2& position, float pointSize, const Color4F& color);
  void drawPoints(const Vec2* positions, unsigned int count, const Color4F& color);
  void drawPoints(const Vec2* positions, unsigned int count, float pointSize, const Color4F& color);
  void drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color);
  void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
  void drawRect(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4, const Color4F& color);
  void drawPoly(const Vec2* points, unsigned int count, bool closePolygon, const Color4F& color);
  void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                  float scaleX, float scaleY, const Color4F& color);
  void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                  const Color4F& color);
  void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments,
                      const Color4F& color);
  void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                       unsigned int segments, const Color4F& color);
  void drawCardinalSpline(PointArray* config, float tension, unsigned int segments, const Color4F& color);
  void drawCatmullRom(PointArray* points, unsigned int segments, const Color4F& color);
  void drawDot(const Vec2& pos, float radius, const Color4F& color);
  void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
  void drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                   const Color4F& borderColor);
  void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
  void drawSolidPoly(const Vec2* points, unsigned int count, const Color4F& color);
  void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                       float scaleY, const Color4F& color);
  void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, const Color4F& color);
  void drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color);

  void onDraw(const Mat4& transform, uint32_t flags);
  void onDrawGLPoint(const Mat4& transform, uint32_t flags);
  void onDrawGLLine(const Mat4& transform, uint32_t flags);

  void ensureCapacity(int count);
  void ensureCapacityGLPoint(int count);
  void ensureCapacityGLLine(int count);

  // What the buffers hold (for scripts and tests).
  int getTriangleCount() const { return _bufferCount; }
  // These return the raw member values (_bufferCountGLPoint, _bufferCountGLLine, _bufferCapacity)
  // with no conversion into shape counts.
  int getPointCount() const { return _bufferCountGLPoint; }
  int getLineCount() const { return _bufferCountGLLine; }
  int getTriangleCapacity() const { return _bufferCapacity; }
  // Return pointers to the node's own storage rather than copies; each buffer pointer starts as
  // nullptr, so a caller may get null.
  const V2F_C4B_T2F* getTriangleVertices() const { return _buffer; }
  const V2F_C4B_T2F* getPointVertices() const { return _bufferGLPoint; }
  const V2F_C4B_T2F* getLineVertices() const { return _bufferGLLine; }

 protected:
  // Room for `count` more vertices; false (logged, nothing changed) when it cannot grow.
  static bool reserve(V2F_C4B_T2F*& buffer, int& capacity, int used, int count);
  // Takes every per-buffer member as an argument, with dirty by reference so the one routine can
  // read and update the flag of whichever buffer it is handed, and mode choosing the GL primitive.
  void drawBuffer(uint32_t vao, uint32_t vbo, V2F_C4B_T2F* buffer, int capacity, int count, bool& dirty,
                  uint32_t mode);
  // Takes a byte colour, while the public drawing calls take Color4F, so a conversion to Color4B
  // comes before it.
  void appendLine(const Vec2& a, const Vec2& b, const Color4B& color);

  // GL object names; 0 is GL's value for no object, and each starts there.
  uint32_t _vao = 0;
  uint32_t _vbo = 0;
  uint32_t _vaoGLPoint = 0;
  uint32_t _vboGLPoint = 0;
  uint32_t _vaoGLLine = 0;
  uint32_t _vboGLLine = 0;

  // Capacity and used count for the triangle buffer; the point and line trios below follow the
  // same pattern, all starting at 0 with a null pointer.
  int _bufferCapacity = 0;
  int _bufferCount = 0;
  V2F_C4B_T2F* _buffer = nullptr;

  int _bufferCapacityGLPoint = 0;
  int _bufferCountGLPoint = 0;
  V2F_C4B_T2F* _bufferGLPoint = nullptr;

  int _bufferCapacityGLLine = 0;
  int _bufferCountGLLine = 0;
  V2F_C4B_T2F* _bufferGLLine = nullptr;

  BlendFunc _blendFunc;
  CustomCommand _customCommand;
  CustomCommand _customCommandGLPoint;
  CustomCommand _customCommandGLLine;

  // One flag per buffer, all false at construction; drawBuffer receives one of them by reference.
  bool _dirty = false;
  bool _dirtyGLPoint = false;
  bool _dirtyGLLine = false;

  int _lineWidth = 2;
};

}  // namespace kite
