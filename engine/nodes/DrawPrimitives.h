// Immediate drawing of points, lines, polygons and curves: each call draws at
// once with the current matrix stacks, so callers use it from custom commands.
#pragma once

#include "foundation/Types.h"
#include "foundation/Vec2.h"

namespace kite {

class PointArray;

namespace DrawPrimitives {

void lazy_init();
// Drops the program; the next drawing call fetches it again.
void free();

void drawPoint(const Vec2& point);
void drawPoints(const Vec2* points, unsigned int numberOfPoints);
void drawLine(const Vec2& origin, const Vec2& destination);
void drawRect(Vec2 origin, Vec2 destination);
void drawSolidRect(Vec2 origin, Vec2 destination, Color4F color);
void drawPoly(const Vec2* vertices, unsigned int numberOfPoints, bool closePolygon);
void drawSolidPoly(const Vec2* poli, unsigned int numberOfPoints, Color4F color);
void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                float scaleX, float scaleY);
void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter);
void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                     float scaleY);
void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments);
void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments);
void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                     unsigned int segments);
void drawCardinalSpline(PointArray* config, float tension, unsigned int segments);
void drawCatmullRom(PointArray* points, unsigned int segments);

void setDrawColor4F(float r, float g, float b, float a);
void setDrawColor4B(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// In points: stored times the content scale factor of the moment.
void setPointSize(float pointSize);

// The module state (for tests and scripts).
const Color4F& getDrawColor();
float getPointSize();

}  // namespace DrawPrimitives
}  // namespace kite
