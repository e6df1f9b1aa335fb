// Raw float-array workers behind the matrix and vector types. Every function
// reads all of its inputs before writing, so dst may alias an input.
#pragma once

namespace kite {

// Too-short vectors, singular matrices and degenerate scales.
constexpr float KT_MATH_TOLERANCE = 2e-37f;
// The float machine epsilon.
constexpr float KT_FLOAT_EPSILON = 1.1920929e-7f;
// Axis, quaternion and perspective guards.
constexpr float KT_MATH_EPSILON = 1e-6f;

class MathUtil {
 public:
  // dst[i] = m[i] * scalar for the 16 elements.
  static void multiplyMatrix(const float* m, float scalar, float* dst);
  // Column-major dst = m1 × m2.
  static void multiplyMatrix(const float* m1, const float* m2, float* dst);
  static void transposeMatrix(const float* m, float* dst);
  // First three rows of m × (x, y, z, w).
  static void transformVec4(const float* m, float x, float y, float z, float w, float* dst) {
    float r[3];
    for (int row = 0; row < 3; ++row) r[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row] * w;
    dst[0] = r[0];
    dst[1] = r[1];
    dst[2] = r[2];
  }
  // All four rows of m × v.
  static void transformVec4(const float* m, const float* v, float* dst) {
    const float x = v[0], y = v[1], z = v[2], w = v[3];
    float r[4];
    for (int row = 0; row < 4; ++row) r[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row] * w;
    for (int row = 0; row < 4; ++row) dst[row] = r[row];
  }
  static void crossVec3(const float* a, const float* b, float* dst);
  // The factor that scales a vector of this squared length to unit length:
  // 1 (no change) when it is exactly 1 or the length is below minLength.
  static float unitScale(float lengthSquared, float minLength);
};

}  // namespace kite
