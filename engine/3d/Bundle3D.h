// Operations the model formats and the 3D objects share. The model file
// readers themselves are not built yet; only the part-box computation is.
#pragma once

#include <cstdint>
#include <vector>

#include "nodes/AABB.h"

namespace kite {

class Bundle3D {
 public:
  // The box of the vertices the indices reach (stride in bytes; the first
  // three floats of a vertex are its position). Indices past the vertex
  // data are skipped; an empty list gives the empty box.
  static AABB calculateAABB(const std::vector<float>& vertices, int stride,
                            const std::vector<uint16_t>& indices);
};

}  // namespace kite
