#include "3d/Bundle3D.h"

namespace kite {

AABB Bundle3D::calculateAABB(const std::vector<float>& vertices, int stride,
                             const std::vector<uint16_t>& indices) {
  AABB aabb;
  const size_t floatsPerVertex = stride > 0 ? static_cast<size_t>(stride / 4) : 0;
  for (uint16_t index : indices) {
    const size_t first = index * floatsPerVertex;
    if (first + 3 > vertices.size()) continue;
    const Vec3 point(vertices[first], vertices[first + 1], vertices[first + 2]);
    aabb.updateMinMax(&point, 1);
  }
  return aabb;
}

}  // namespace kite
