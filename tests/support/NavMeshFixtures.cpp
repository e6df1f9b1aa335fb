/*
 * Builds the bytes of a navigation-mesh file from axis-aligned boxes. The boxes become triangles,
 * and Recast voxelises them into one square tile that covers their footprint, then filters, erodes
 * and splits it into height layers. Each layer is compressed by NavMeshTileCompressor into a
 * tile-cache layer. The result is a header (the "KNAV" tag, the int 1, origin, cell sizes, tile
 * size, agent sizes and limits, layer count), then each layer as a 32-bit length and its bytes.
 * Any failing step frees the Recast objects and gives an empty string.
 */
#include "support/NavMeshFixtures.h"

#include <DetourAlloc.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "3d/navmesh/NavMeshTileCompressor.h"

namespace kite::test {
namespace {

constexpr float kNavFixtureCell = 0.25f;
constexpr float kNavFixtureCellHeight = 0.2f;
constexpr float kNavFixtureAgentHeight = 2.0f;
constexpr float kNavFixtureAgentRadius = 0.5f;
constexpr float kNavFixtureAgentClimb = 0.9f;

// navFixtureInt and navFixtureFloat write a value's in-memory bytes, so the file has the host's
// byte order.
void navFixtureAppend(std::string* out, const void* bytes, size_t size) {
  out->append(static_cast<const char*>(bytes), size);
}
void navFixtureInt(std::string* out, int32_t value) { navFixtureAppend(out, &value, sizeof(value)); }
void navFixtureFloat(std::string* out, float value) { navFixtureAppend(out, &value, sizeof(value)); }

// Twelve triangles per box; each face wound so its normal points outwards.
void navFixtureTriangles(const std::vector<NavMeshBox>& boxes, std::vector<float>* verts, std::vector<int>* tris) {
  // Corner bits select the maximum on each axis: 4 for x, 2 for y, 1 for z. Each face lists four
  // corners and is split into the triangles (0,1,2) and (0,2,3).
  static const int faces[6][4] = {{2, 6, 4, 0}, {5, 7, 3, 1}, {4, 5, 1, 0}, {3, 7, 6, 2}, {1, 3, 2, 0}, {6, 7, 5, 4}};
  for (const NavMeshBox& box : boxes) {
    // Index of this box's first corner, since verts holds three floats per vertex.
    const int base = int(verts->size() / 3);
    for (int corner = 0; corner < 8; ++corner) {
      verts->push_back(corner & 4 ? box.maxX : box.minX);
      verts->push_back(corner & 2 ? box.maxY : box.minY);
      verts->push_back(corner & 1 ? box.maxZ : box.minZ);
    }
    for (const auto& face : faces) {
      for (int i : {0, 1, 2}) tris->push_back(base + face[i]);
      for (int i : {0, 2, 3}) tris->push_back(base + face[i]);
    }
  }
}

}  // namespace

std::string navMeshFileBytes(const std::vector<NavMeshBox>& boxes) {
  // Returning here keeps rcCalcBounds from running on no vertices.
  if (boxes.empty()) return {};
  std::vector<float> verts;
  std::vector<int> tris;
  navFixtureTriangles(boxes, &verts, &tris);
  float bmin[3];
  float bmax[3];
  rcCalcBounds(verts.data(), int(verts.size() / 3), bmin, bmax);

  rcConfig cfg{};
  cfg.cs = kNavFixtureCell;
  cfg.ch = kNavFixtureCellHeight;
  cfg.walkableSlopeAngle = 45.0f;
  // World sizes become cell counts: height ceil(2.0/0.2) = 10, climb floor(0.9/0.2) = floor(4.5) =
  // 4, radius ceil(0.5/0.25) = 2.
  cfg.walkableHeight = int(std::ceil(kNavFixtureAgentHeight / cfg.ch));
  cfg.walkableClimb = int(std::floor(kNavFixtureAgentClimb / cfg.ch));
  cfg.walkableRadius = int(std::ceil(kNavFixtureAgentRadius / cfg.cs));
  cfg.maxEdgeLen = 48;
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  // The tile takes the larger of the x and z extents, so it is square. For example, boxes spanning
  // 10 by 4 units give ceil(10/0.25) = 40 cells.
  cfg.tileSize = int(std::ceil(std::max(bmax[0] - bmin[0], bmax[2] - bmin[2]) / cfg.cs));
  // Over 255 cells (more than 63.75 units) gives an empty file; the layer header below keeps sizes
  // and bounds in unsigned char.
  if (cfg.tileSize > 255) return {};
  // A border of 2 + 3 = 5 cells on each side, so the heightfield is tileSize + 10 cells across.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.height = cfg.tileSize + cfg.borderSize * 2;
  float tileMin[3] = {bmin[0], bmin[1], bmin[2]};
  // On x and z the tile runs tileSize cells from bmin, so on the shorter axis it reaches past the
  // boxes; on y it keeps their real height range.
  float tileMax[3] = {bmin[0] + cfg.tileSize * cfg.cs, bmax[1], bmin[2] + cfg.tileSize * cfg.cs};
  rcVcopy(cfg.bmin, tileMin);
  rcVcopy(cfg.bmax, tileMax);
  // Only cfg's bounds grow by the border; tileMin, without it, is what the file stores as origin.
  cfg.bmin[0] -= cfg.borderSize * cfg.cs;
  cfg.bmin[2] -= cfg.borderSize * cfg.cs;
  cfg.bmax[0] += cfg.borderSize * cfg.cs;
  cfg.bmax[2] += cfg.borderSize * cfg.cs;

  rcContext context(false);
  rcHeightfield* solid = rcAllocHeightfield();
  rcCompactHeightfield* compact = rcAllocCompactHeightfield();
  rcHeightfieldLayerSet* layers = rcAllocHeightfieldLayerSet();
  // Triangles start unwalkable; rcMarkWalkableTriangles marks those sloping under 45 degrees,
  // which leaves the box tops and bottoms but not the vertical sides.
  std::vector<unsigned char> areas(tris.size() / 3, 0);
  // A failed allocation short-circuits the build; the three objects are freed at the end either
  // way.
  bool built = solid && compact && layers &&
               rcCreateHeightfield(&context, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
  if (built) {
    rcMarkWalkableTriangles(&context, cfg.walkableSlopeAngle, verts.data(), int(verts.size() / 3), tris.data(),
                            int(areas.size()), areas.data());
    built = rcRasterizeTriangles(&context, verts.data(), int(verts.size() / 3), tris.data(), areas.data(),
                                 int(areas.size()), *solid, cfg.walkableClimb);
  }
  if (built) {
    // The filters drop spans an agent cannot use: low obstacles, ledges, and spans with less than
    // walkableHeight clearance. Compaction comes after them.
    rcFilterLowHangingWalkableObstacles(&context, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&context, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&context, cfg.walkableHeight, *solid);
    // Erosion pulls walkable cells back by walkableRadius (2 cells) from every edge before the
    // layers are split.
    built = rcBuildCompactHeightfield(&context, cfg.walkableHeight, cfg.walkableClimb, *solid, *compact) &&
            rcErodeWalkableArea(&context, cfg.walkableRadius, *compact) &&
            rcBuildHeightfieldLayers(&context, *compact, cfg.borderSize, cfg.walkableHeight, *layers);
  }
  std::string tiles;
  int tileCount = 0;
  NavMeshTileCompressor compressor;
  // Only runs when every build step succeeded; each layer becomes layer i of tile (0,0).
  for (int i = 0; built && i < layers->nlayers; ++i) {
    const rcHeightfieldLayer& layer = layers->layers[i];
    dtTileCacheLayerHeader header{};
    header.magic = DT_TILECACHE_MAGIC;
    header.version = DT_TILECACHE_VERSION;
    header.tx = 0;
    header.ty = 0;
    header.tlayer = i;
    rcVcopy(header.bmin, layer.bmin);
    rcVcopy(header.bmax, layer.bmax);
    header.width = (unsigned char)layer.width;
    header.height = (unsigned char)layer.height;
    header.minx = (unsigned char)layer.minx;
    header.maxx = (unsigned char)layer.maxx;
    header.miny = (unsigned char)layer.miny;
    header.maxy = (unsigned char)layer.maxy;
    header.hmin = (unsigned short)layer.hmin;
    header.hmax = (unsigned short)layer.hmax;
    unsigned char* data = nullptr;
    int size = 0;
    // On failure the loop stops and the layers already written are dropped at the check below.
    if (dtStatusFailed(dtBuildTileCacheLayer(&compressor, &header, layer.heights, layer.areas, layer.cons, &data,
                                             &size))) {
      built = false;
      break;
    }
    // Each layer is written as its length, then its bytes; the Detour-allocated buffer is released
    // with dtFree.
    navFixtureInt(&tiles, size);
    navFixtureAppend(&tiles, data, size_t(size));
    dtFree(data);
    ++tileCount;
  }
  rcFreeHeightfieldLayerSet(layers);
  rcFreeCompactHeightfield(compact);
  rcFreeHeightField(solid);
  // Any failure yields an empty string, not a partial file.
  if (!built) return {};

  std::string file = "KNAV";
  navFixtureInt(&file, 1);
  for (float v : tileMin) navFixtureFloat(&file, v);
  navFixtureFloat(&file, cfg.cs);
  navFixtureFloat(&file, cfg.ch);
  // Written twice; the tile has tileSize cells on both x and z.
  navFixtureInt(&file, cfg.tileSize);
  navFixtureInt(&file, cfg.tileSize);
  navFixtureFloat(&file, kNavFixtureAgentHeight);
  navFixtureFloat(&file, kNavFixtureAgentRadius);
  navFixtureFloat(&file, kNavFixtureAgentClimb);
  navFixtureFloat(&file, cfg.maxSimplificationError);
  navFixtureInt(&file, 16);    // tiles
  navFixtureInt(&file, 128);   // obstacles
  navFixtureInt(&file, 1024);  // polygons per tile
  // Can be 0 when Recast finds no walkable layer, and the file is still returned.
  navFixtureInt(&file, tileCount);
  return file + tiles;
}

}  // namespace kite::test
