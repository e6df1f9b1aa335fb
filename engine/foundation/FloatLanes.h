// Four floats worked on together through the compiler's vector extension:
// each lane's sum or product is the one the scalar code makes, so results
// stay the same to the bit while taking fewer instructions.
#pragma once

#include <cstring>

#include "foundation/Mat4.h"

namespace kite {

typedef float Lanes4 __attribute__((vector_size(16)));

// A matrix's four columns (m[0..3], m[4..7], ...) as lanes.
struct Mat4Columns {
  explicit Mat4Columns(const Mat4& mat) {
    std::memcpy(&x, mat.m, sizeof x);
    std::memcpy(&y, mat.m + 4, sizeof y);
    std::memcpy(&z, mat.m + 8, sizeof z);
    std::memcpy(&t, mat.m + 12, sizeof t);
  }
  Lanes4 x, y, z, t;
};

}  // namespace kite
