// Constants and checks the math tests share.
#pragma once

#include <gtest/gtest.h>

#include "foundation/Vec3.h"

namespace kite::test {

inline constexpr float kPi = 3.14159265358979f;

// Each component of a within tol of b's.
inline void expectVec(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace kite::test
