/*
 * Draws shapes at once through one shared position-plus-uniform-colour program, keeping
 * module-wide state: the program, its two uniform locations, the current colour and the point
 * size. Every drawing call goes through prepare, which runs lazy_init on first use, makes the
 * program current, sets the colour uniform and points the position attribute at the caller's
 * memory; drawArrays then issues the GL draw and adds one batch and the vertex count to the
 * renderer's totals. Circles and curves first fill a std::vector through the shape:: helpers, then
 * draw it as a line strip or a fan. The colour set by setDrawColor4F or setDrawColor4B stays in
 * force for later calls, except drawSolidRect and drawSolidPoly, which use the colour passed to
 * them.
 */
#include "nodes/DrawPrimitives.h"

#include <vector>

#include "app/Director.h"
#include "foundation/Log.h"
#include "nodes/PointArray.h"
#include "nodes/ShapePoints.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace kite::DrawPrimitives {

namespace {

// Becomes true only once a program was found and retained; while it stays false, each drawing call
// retries the lookup and logs again.
bool s_initialized = false;
GLProgram* s_shader = nullptr;
// Both locations stay -1 until lazy_init succeeds, and free leaves them as they were.
int s_colorLocation = -1;
int s_pointSizeLocation = -1;
Color4F s_color(1.0f, 1.0f, 1.0f, 1.0f);
// Held already multiplied by the content scale factor, so getPointSize returns pixels, not the
// value given to setPointSize.
float s_pointSize = 1.0f;

// Passed as the last argument to each shape:: point generator.
constexpr const char* kWho = "DrawPrimitives";

// Program, colour and position array set up; false when there is no program.
bool prepare(const Color4F& color, const void* vertices) {
  // The setup runs here, so the first drawing call of any kind fetches the program, and a call
  // after free fetches it again.
  lazy_init();
  if (!s_shader) return false;
  s_shader->use();
  s_shader->setUniformsForBuiltins();
  s_shader->setUniformLocationWith4fv(s_colorLocation, &color.r, 1);
  GL::enableVertexAttribs(1u << GLProgram::VERTEX_ATTRIB_POSITION);
  // With no array buffer bound, glVertexAttribPointer reads its last argument as an address in
  // client memory, not an offset into a buffer object.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  // Two floats per vertex with stride 0, so the data must be tightly packed x, y pairs and must
  // stay alive until the draw call returns.
  glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, vertices);
  return true;
}

// Counts one batch per call, so a shape drawn through several calls adds several batches; with no
// renderer the draw still happens but nothing is counted.
void drawArrays(GLenum mode, unsigned int count) {
  GL::drawArrays(mode, 0, static_cast<GLsizei>(count));
  if (auto* renderer = Director::getInstance()->getRenderer()) {
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(count);
  }
}

// Only the first count points are drawn, so the vector may hold more entries than the strip uses.
void drawStrip(const std::vector<Vec2>& points, unsigned int count) {
  if (prepare(s_color, points.data())) drawArrays(GL_LINE_STRIP, count);
}

}  // namespace

void lazy_init() {
  if (s_initialized) return;
  s_shader = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
  if (!s_shader) {
    log("DrawPrimitives: no \"%s\" program", GLProgram::SHADER_NAME_POSITION_U_COLOR);
    return;
  }
  // The retain keeps the program alive while this module holds the pointer; free gives that
  // reference back.
  s_shader->retain();
  s_colorLocation = s_shader->getUniformLocation("u_color");
  s_pointSizeLocation = s_shader->getUniformLocation("u_pointSize");
  s_initialized = true;
}

// After this, s_initialized is false, so the next drawing call runs lazy_init again.
void free() {
  if (s_shader) s_shader->release();
  s_shader = nullptr;
  s_initialized = false;
}

void drawPoint(const Vec2& point) {
  const Vec2 vertex = point;
  if (!prepare(s_color, &vertex)) return;
  // Set after prepare, which has already made the program current.
  s_shader->setUniformLocationWith1f(s_pointSizeLocation, s_pointSize);
  drawArrays(GL_POINTS, 1);
}

void drawPoints(const Vec2* points, unsigned int numberOfPoints) {
  // A null array or zero count returns before the program is touched.
  if (!points || numberOfPoints == 0) return;
  if (!prepare(s_color, points)) return;
  s_shader->setUniformLocationWith1f(s_pointSizeLocation, s_pointSize);
  drawArrays(GL_POINTS, numberOfPoints);
}

void drawLine(const Vec2& origin, const Vec2& destination) {
  const Vec2 vertices[2] = {origin, destination};
  if (prepare(s_color, vertices)) drawArrays(GL_LINES, 2);
}

// Four separate GL_LINES calls, so one rectangle counts as four batches; origin (0,0) and
// destination (2,1) give the edges to (2,0), (2,1), (0,1) and back to (0,0).
void drawRect(Vec2 origin, Vec2 destination) {
  drawLine(Vec2(origin.x, origin.y), Vec2(destination.x, origin.y));
  drawLine(Vec2(destination.x, origin.y), Vec2(destination.x, destination.y));
  drawLine(Vec2(destination.x, destination.y), Vec2(origin.x, destination.y));
  drawLine(Vec2(origin.x, destination.y), Vec2(origin.x, origin.y));
}

void drawSolidRect(Vec2 origin, Vec2 destination, Color4F color) {
  // The corners go round the rectangle in order, so the triangle fan covers it: (0,0), (2,0),
  // (2,1), (0,1) for the same example.
  const Vec2 vertices[] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
  drawSolidPoly(vertices, 4, color);
}

void drawPoly(const Vec2* vertices, unsigned int numberOfPoints, bool closePolygon) {
  if (!vertices || numberOfPoints == 0) return;
  // GL_LINE_LOOP also joins the last vertex back to the first; GL_LINE_STRIP leaves the outline
  // open.
  if (prepare(s_color, vertices)) drawArrays(closePolygon ? GL_LINE_LOOP : GL_LINE_STRIP, numberOfPoints);
}

void drawSolidPoly(const Vec2* poli, unsigned int numberOfPoints, Color4F color) {
  if (!poli || numberOfPoints == 0) return;
  // Drawn as a fan from the first vertex, so the fill matches the outline only when every edge is
  // visible from that vertex, as with convex polygons.
  if (prepare(color, poli)) drawArrays(GL_TRIANGLE_FAN, numberOfPoints);
}

void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                float scaleX, float scaleY) {
  if (segments == 0) return;
  std::vector<Vec2> points;
  // The helper must leave at least segments + 2 entries, because the next line writes index
  // segments + 1.
  if (!shape::circlePoints(points, center, radius, angle, segments, scaleX, scaleY, kWho)) return;
  points[segments + 1] = center;
  // The strip draws segments + 1 generated points; with drawLineToCenter it goes on to the centre
  // stored in the extra slot. With 4 segments that is 5 points, or 6 ending in a radius line.
  drawStrip(points, drawLineToCenter ? segments + 2 : segments + 1);
}

void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter) {
  drawCircle(center, radius, angle, segments, drawLineToCenter, 1.0f, 1.0f);
}

void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                     float scaleY) {
  if (segments == 0) return;
  std::vector<Vec2> points;
  if (!shape::circlePoints(points, center, radius, angle, segments, scaleX, scaleY, kWho)) return;
  // The fan's shared vertex is points[0]; the colour here is s_color, unlike drawSolidPoly.
  if (prepare(s_color, points.data())) drawArrays(GL_TRIANGLE_FAN, segments + 1);
}

void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments) {
  drawSolidCircle(center, radius, angle, segments, 1.0f, 1.0f);
}

void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments) {
  if (segments == 0) return;
  std::vector<Vec2> points;
  // A curve of n segments has n + 1 points, so 10 segments draw 11 points and 10 line pieces.
  if (shape::quadBezierPoints(points, origin, control, destination, segments, kWho)) drawStrip(points, segments + 1);
}

void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                     unsigned int segments) {
  if (segments == 0) return;
  std::vector<Vec2> points;
  if (shape::cubicBezierPoints(points, origin, control1, control2, destination, segments, kWho))
    drawStrip(points, segments + 1);
}

void drawCardinalSpline(PointArray* config, float tension, unsigned int segments) {
  // A null array, no control points or zero segments log and draw nothing.
  if (!config || config->count() < 1 || segments == 0) {
    log("DrawPrimitives: drawCardinalSpline needs a control point and a segment");
    return;
  }
  std::vector<Vec2> points;
  if (shape::cardinalSplinePoints(points, config, tension, segments, kWho)) drawStrip(points, segments + 1);
}

// Delegates with a fixed tension of 0.5, so it inherits the same checks and log.
void drawCatmullRom(PointArray* points, unsigned int segments) { drawCardinalSpline(points, 0.5f, segments); }

void setDrawColor4F(float r, float g, float b, float a) { s_color = Color4F(r, g, b, a); }

void setDrawColor4B(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  // Each byte is scaled into 0 to 1: 255 gives 1.0 and 128 gives about 0.502.
  s_color = Color4F(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

// The factor is read now, so a later change of content scale does not rescale this value; 4 points
// at factor 2 are stored as 8.
void setPointSize(float pointSize) { s_pointSize = pointSize * Director::getInstance()->getContentScaleFactor(); }

// Returns a reference to the module colour, which reflects later setDrawColor calls.
const Color4F& getDrawColor() { return s_color; }

float getPointSize() { return s_pointSize; }

}  // namespace kite::DrawPrimitives
