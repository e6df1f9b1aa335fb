/*
 * Turns an 8-bit glyph coverage bitmap into a byte distance map. The bitmap is copied into a
 * larger grid of doubles, and an edge gradient is estimated for each partly covered cell. edtaa3
 * then sweeps nearest-edge offsets through the grid to give each cell's distance to the glyph. The
 * same steps on the inverted coverage give the distance to the background, and the difference of
 * the two is scaled into bytes.
 */
#include "text/DistanceMap.h"

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace kite {

namespace {
const double kSqrt2 = 1.4142136;
const double kFar = 1000000.0;
const int kSpread = 3;
}  // namespace

// Only cells with coverage strictly between 0 and 1 get a unit gradient from their eight
// neighbours, with axis neighbours weighted by sqrt 2. Border cells and fully on or off cells keep
// whatever gx and gy held.
void computegradient(double* img, int w, int h, double* gx, double* gy) {
  for (int y = 1; y < h - 1; ++y) {
    for (int x = 1; x < w - 1; ++x) {
      int k = y * w + x;
      if (img[k] > 0.0 && img[k] < 1.0) {
        gx[k] = -img[k - w - 1] - kSqrt2 * img[k - 1] - img[k + w - 1] + img[k - w + 1] +
                kSqrt2 * img[k + 1] + img[k + w + 1];
        gy[k] = -img[k - w - 1] - kSqrt2 * img[k - w] - img[k - w + 1] + img[k + w - 1] +
                kSqrt2 * img[k + w] + img[k + w + 1];
        double glength = gx[k] * gx[k] + gy[k] * gy[k];
        if (glength > 0.0) {
          glength = std::sqrt(glength);
          gx[k] /= glength;
          gy[k] /= glength;
        }
      }
    }
  }
}

// Gives the distance from the cell centre to the edge, for coverage a and edge normal (gx, gy). An
// axis-aligned edge gives 0.5 - a. With gx = gy and a = 0.25, a is below a1 = 0.5, so the result
// is 0.7071 - 0.5 = 0.2071. Coverage above one half gives negative values.
double edgedf(double gx, double gy, double a) {
  if (gx == 0.0 || gy == 0.0) return 0.5 - a;
  double glength = std::sqrt(gx * gx + gy * gy);
  if (glength > 0.0) {
    gx /= glength;
    gy /= glength;
  }
  gx = std::fabs(gx);
  gy = std::fabs(gy);
  if (gx < gy) std::swap(gx, gy);
  double a1 = 0.5 * gy / gx;
  if (a < a1) return 0.5 * (gx + gy) - std::sqrt(2.0 * gx * gy * a);
  if (a < 1.0 - a1) return (0.5 - a) * gx;
  return -0.5 * (gx + gy) + std::sqrt(2.0 * gx * gy * (1.0 - a));
}

double distaa3(double* img, double* gximg, double* gyimg, int w, int c, int xc, int yc, int xi, int yi) {
  // Follows c's stored offset back to the edge cell it points at. Zero coverage there means there
  // is no edge to measure from.
  int closest = c - xc - yc * w;
  double a = img[closest];
  if (a > 1.0) a = 1.0;
  if (a < 0.0) a = 0.0;
  if (a == 0.0) return kFar;
  double dx = xi;
  double dy = yi;
  double di = std::sqrt(dx * dx + dy * dy);
  // With no offset, the edge cell's own gradient gives the direction; otherwise the offset itself
  // does.
  double df = di == 0.0 ? edgedf(gximg[closest], gyimg[closest], a) : edgedf(dx, dy, a);
  return di + df;
}

void edtaa3(double* img, double* gx, double* gy, int w, int h, short* distx, short* disty, double* dist) {
  const double epsilon = 1e-3;
  // Background cells start at kFar, edge cells at their sub-pixel distance, and full cells at 0,
  // all with no offset.
  for (int i = 0; i < w * h; ++i) {
    distx[i] = 0;
    disty[i] = 0;
    if (img[i] <= 0.0)
      dist[i] = kFar;
    else if (img[i] < 1.0)
      dist[i] = edgedf(gx[i], gy[i], img[i]);
    else
      dist[i] = 0.0;
  }

  bool changed = false;
  // Offers cell i the edge that neighbour c points to; (dx, dy) is i's position
  // relative to c.
  auto offer = [&](int i, int c, int dx, int dy) {
    int cdistx = distx[c];
    int cdisty = disty[c];
    int newdistx = cdistx + dx;
    int newdisty = cdisty + dy;
    double newdist = distaa3(img, gx, gy, w, c, cdistx, cdisty, newdistx, newdisty);
    // The margin keeps tiny float gains from counting as a change, since the do-while loop ends
    // only when a whole sweep changes nothing.
    if (newdist < dist[i] - epsilon) {
      distx[i] = static_cast<short>(newdistx);
      disty[i] = static_cast<short>(newdisty);
      dist[i] = newdist;
      changed = true;
    }
  };

  do {
    changed = false;
    // In the top-down pass, each row takes offers from the row above and from the left, then a
    // right-to-left scan takes them from the right. The bottom-up pass mirrors this. Edge columns
    // skip neighbours that lie outside the grid.
    for (int y = 1; y < h; ++y) {
      int i = y * w;
      if (dist[i] > 0.0) {
        offer(i, i - w, 0, 1);
        offer(i, i - w + 1, -1, 1);
      }
      ++i;
      for (int x = 1; x < w - 1; ++x, ++i) {
        if (dist[i] <= 0.0) continue;
        offer(i, i - 1, 1, 0);
        offer(i, i - w - 1, 1, 1);
        offer(i, i - w, 0, 1);
        offer(i, i - w + 1, -1, 1);
      }
      if (dist[i] > 0.0) {
        offer(i, i - 1, 1, 0);
        offer(i, i - w - 1, 1, 1);
        offer(i, i - w, 0, 1);
      }
      i = y * w + w - 2;
      for (int x = w - 2; x >= 0; --x, --i) {
        if (dist[i] <= 0.0) continue;
        offer(i, i + 1, -1, 0);
      }
    }
    for (int y = h - 2; y >= 0; --y) {
      int i = y * w + w - 1;
      if (dist[i] > 0.0) {
        offer(i, i + w, 0, -1);
        offer(i, i + w - 1, 1, -1);
      }
      --i;
      for (int x = w - 2; x > 0; --x, --i) {
        if (dist[i] <= 0.0) continue;
        offer(i, i + 1, -1, 0);
        offer(i, i + w + 1, -1, -1);
        offer(i, i + w, 0, -1);
        offer(i, i + w - 1, 1, -1);
      }
      if (dist[i] > 0.0) {
        offer(i, i + 1, -1, 0);
        offer(i, i + w + 1, -1, -1);
        offer(i, i + w, 0, -1);
      }
      i = y * w + 1;
      for (int x = 1; x < w; ++x, ++i) {
        if (dist[i] <= 0.0) continue;
        offer(i, i - 1, 1, 0);
      }
    }
  } while (changed);
}

unsigned char* makeDistanceMap(unsigned char* img, long width, long height) {
  // kSpread widens the grid by 3 cells on each side and adds 6 rows, so a 10 x 12 glyph gives a 16
  // x 18 map.
  const long outWidth = width + 2 * kSpread;
  const long outHeight = height + 2 * kSpread;
  const long pixels = outWidth * outHeight;
  const int w = static_cast<int>(outWidth);
  const int h = static_cast<int>(outHeight);

  std::vector<double> data(pixels, 0.0), gx(pixels, 0.0), gy(pixels, 0.0);
  std::vector<double> outside(pixels, 0.0), inside(pixels, 0.0);
  std::vector<short> xdist(pixels, 0), ydist(pixels, 0);

  // The glyph sits at the top, centred horizontally; the spare rows lie below.
  for (long y = 0; y < height; ++y)
    for (long x = 0; x < width; ++x)
      data[y * outWidth + x + kSpread] = img[y * width + x] / 255.0;

  computegradient(data.data(), w, h, gx.data(), gy.data());
  edtaa3(data.data(), gx.data(), gy.data(), w, h, xdist.data(), ydist.data(), outside.data());
  // edgedf is negative for coverage above one half, so distances are floored at 0.
  for (double& d : outside)
    if (d < 0.0) d = 0.0;

  // Inverting the coverage makes the second transform measure from inside cells to the background.
  // The gradients are recomputed for it.
  for (double& d : data) d = 1.0 - d;
  computegradient(data.data(), w, h, gx.data(), gy.data());
  edtaa3(data.data(), gx.data(), gy.data(), w, h, xdist.data(), ydist.data(), inside.data());
  for (double& d : inside)
    if (d < 0.0) d = 0.0;

  auto* out = static_cast<unsigned char*>(malloc(pixels));
  for (long i = 0; i < pixels; ++i) {
    // 128 marks the edge, and each cell of distance moves the value by 16: outside 2 gives 96,
    // inside 3 gives 176, and 8 or more cells outside gives 0.
    double value = 128.0 - 16.0 * (outside[i] - inside[i]);
    if (value < 0.0) value = 0.0;
    if (value > 255.0) value = 255.0;
    out[i] = static_cast<unsigned char>(value);
  }
  return out;
}

}  // namespace kite
