/*
 * Defines Vec4's constants, its colour unpacking and its per-component clamp.
 */
#include "foundation/Vec4.h"

namespace kite {

const Vec4 Vec4::ZERO(0.0f, 0.0f, 0.0f, 0.0f);
const Vec4 Vec4::ONE(1.0f, 1.0f, 1.0f, 1.0f);

Vec4 Vec4::fromColor(unsigned int color) {
  // Unpacks the colour, e.g. 0xFF000080 gives (1, 0, 0, about 0.502).
  return Vec4(((color >> 24) & 0xFF) / 255.0f, ((color >> 16) & 0xFF) / 255.0f,
              ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f);
}

void Vec4::clamp(const Vec4& min, const Vec4& max) {
  float* c = &x;
  const float* lo = &min.x;
  const float* hi = &max.x;
  for (int i = 0; i < 4; ++i) {
    // Raising before lowering means an inverted pair leaves the component at max.
    if (c[i] < lo[i]) c[i] = lo[i];
    if (c[i] > hi[i]) c[i] = hi[i];
  }
}

}  // namespace kite
