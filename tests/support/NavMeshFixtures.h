// Navigation-mesh files made by the tests: solid boxes voxelised by Recast
// into one tile of stored layers, written in the engine's mesh format.
#pragma once

#include <string>
#include <vector>

namespace kite::test {

struct NavMeshBox {
  float minX, minY, minZ, maxX, maxY, maxZ;
};

// The bytes of a mesh file whose walkable ground is the tops of the boxes
// (cells of 0.25, agents up to 2 high and 0.5 wide, steps of 0.9); empty
// when Recast fails.
std::string navMeshFileBytes(const std::vector<NavMeshBox>& boxes);

}  // namespace kite::test
