/*
 * Float-array arithmetic for the matrix and vector types, on column-major 16-element or 3-element
 * arrays. Products and transposes are built in a local array and copied out at the end.
 */
#include "foundation/MathUtil.h"

#include <cmath>
#include <cstring>

namespace kite {

void MathUtil::multiplyMatrix(const float* m, float scalar, float* dst) {
  for (int i = 0; i < 16; ++i) dst[i] = m[i] * scalar;
}

void MathUtil::multiplyMatrix(const float* m1, const float* m2, float* dst) {
  float r[16];
  for (int c = 0; c < 4; ++c) {
    for (int row = 0; row < 4; ++row) {
      // Element (row, c) is the dot product of m1's row with m2's column c: m1's row elements sit
      // 4 apart, and m2's column is contiguous.
      r[c * 4 + row] = m1[row] * m2[c * 4] + m1[4 + row] * m2[c * 4 + 1] +
                       m1[8 + row] * m2[c * 4 + 2] + m1[12 + row] * m2[c * 4 + 3];
    }
  }
  std::memcpy(dst, r, sizeof(r));
}

void MathUtil::transposeMatrix(const float* m, float* dst) {
  float r[16];
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) r[row * 4 + c] = m[c * 4 + row];
  std::memcpy(dst, r, sizeof(r));
}

void MathUtil::crossVec3(const float* a, const float* b, float* dst) {
  const float x = a[1] * b[2] - a[2] * b[1];
  const float y = a[2] * b[0] - a[0] * b[2];
  const float z = a[0] * b[1] - a[1] * b[0];
  dst[0] = x;
  dst[1] = y;
  dst[2] = z;
}

float MathUtil::unitScale(float lengthSquared, float minLength) {
  if (lengthSquared == 1.0f) return 1.0f;
  const float n = std::sqrt(lengthSquared);
  // A squared length of 4 gives n = 2 and a factor of 0.5.
  return n < minLength ? 1.0f : 1.0f / n;
}

}  // namespace kite
