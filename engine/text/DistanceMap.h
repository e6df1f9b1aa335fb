// Anti-aliased Euclidean distance transform of glyph coverage bitmaps.
#pragma once

namespace kite {

// Turns a width x height coverage bitmap into a signed distance map three
// pixels larger on every side (the outline at 128, 16 levels per pixel).
// The caller frees the result with free().
unsigned char* makeDistanceMap(unsigned char* img, long width, long height);

void computegradient(double* img, int w, int h, double* gx, double* gy);
double edgedf(double gx, double gy, double a);
double distaa3(double* img, double* gximg, double* gyimg, int w, int c, int xc, int yc, int xi, int yi);
void edtaa3(double* img, double* gx, double* gy, int w, int h, short* distx, short* disty, double* dist);

}  // namespace kite
