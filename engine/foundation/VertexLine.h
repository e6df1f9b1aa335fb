// Polyline helpers: stroking a line into a triangle strip.
#pragma once

namespace kite {

class Vec2;

// Fills vertices[2i], vertices[2i+1] for points offset … offset+count−1: the
// point moved by ±stroke/2 across the line, then untwists crossed pairs.
// Writes nothing when offset + count ≤ 1.
void ktVertexLineToPolygon(const Vec2* points, float stroke, Vec2* vertices, unsigned int offset,
                           unsigned int count);

// The parameter T along AB where the lines AB and CD cross; false (T
// untouched) for a degenerate line or parallel lines.
bool ktVertexLineIntersect(float Ax, float Ay, float Bx, float By, float Cx, float Cy, float Dx,
                           float Dy, float* T);

}  // namespace kite
