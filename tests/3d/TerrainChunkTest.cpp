#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "3d/Terrain.h"
#include "3d/TerrainFixture.h"

namespace kite {
namespace {

using test::TerrainFixture;
using Fix = Terrain::CrackFixedType;

class TerrainChunkTest : public TerrainFixture {
 protected:
  // A flat 4 x 4 grid of 8 x 8 chunks, or 2 x 2 of 32 x 32.
  Terrain* grid(int chunk, Fix fix, int value = 128) {
    const int side = chunk * (chunk == 8 ? 4 : 2) + 1;
    auto d = data(writeMap("grid.png", side, side, [value](int, int) { return value; }), float(chunk));
    return Terrain::create(d, fix);
  }
  // Sets the chunk's level and its four neighbours' (left, right, back,
  // front; -1 leaves a missing one alone) and builds its index list.
  static const std::vector<unsigned short>& build(Terrain::Chunk* chunk, int lod, const int (&around)[4]) {
    chunk->_currentLod = lod;
    Terrain::Chunk* neighbours[4] = {chunk->_left, chunk->_right, chunk->_back, chunk->_front};
    for (int k = 0; k < 4; ++k)
      if (neighbours[k]) neighbours[k]->_currentLod = around[k];
    if (chunk->_terrain->getCrackFixedType() == Fix::SKIRT)
      chunk->updateIndicesLODSkirt();
    else
      chunk->updateIndicesLOD();
    return chunk->_lod[lod];
  }
};

// Index counts by level: the full grid without coarser neighbours, the grid
// with four skirt strips in skirt mode.
TEST_F(TerrainChunkTest, IndexCountsByLevel) {
  struct Case {
    Fix fix;
    int lod;
    size_t count;
  };
  for (const Case& c : {Case{Fix::STITCH, 0, 6144}, Case{Fix::STITCH, 3, 96}, Case{Fix::SKIRT, 0, 6912},
                        Case{Fix::SKIRT, 3, 192}}) {
    SCOPED_TRACE(testing::Message() << int(c.fix) << " lod " << c.lod);
    Terrain* terrain = grid(32, c.fix);
    ASSERT_NE(terrain, nullptr);
    Terrain::Chunk* chunk = terrain->getChunk(0, 0);
    EXPECT_EQ(build(chunk, c.lod, {c.lod, c.lod, c.lod, c.lod}).size(), c.count);
    EXPECT_EQ(size_t(chunk->_chunkIndices._size), c.count);
    EXPECT_NE(chunk->_chunkIndices._indices, 0u);
  }
}

// Stitched lists cover the chunk exactly once with upward triangles, and
// along a coarser neighbour use only every 2^(LOD + 1)-th edge vertex.
TEST_F(TerrainChunkTest, StitchedListsCoverTheChunkAndSkipCoarserEdgeVertices) {
  struct Case {
    int lod;
    int around[4];  // left, right, back, front
    size_t count;
  };
  const Case cases[] = {
      {1, {1, 1, 1, 1}, 96},  {1, {2, 1, 1, 1}, 90}, {1, {1, 2, 1, 1}, 90},
      {1, {1, 1, 3, 1}, 90},  {1, {1, 1, 1, 2}, 90}, {0, {2, 0, 0, 0}, 372},
      {2, {3, 2, 2, 2}, 21},  {1, {0, 0, 0, 0}, 96},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "lod " << c.lod << " around " << c.around[0] << c.around[1]
                                    << c.around[2] << c.around[3]);
    Terrain* terrain = grid(8, Fix::STITCH);
    ASSERT_NE(terrain, nullptr);
    const auto& list = build(terrain->getChunk(1, 1), c.lod, c.around);
    ASSERT_EQ(list.size(), c.count);
    const int step = 2 << c.lod;
    float area = 0;
    for (size_t t = 0; t < list.size(); t += 3) {
      int row[3], col[3];
      for (int k = 0; k < 3; ++k) {
        ASSERT_LT(list[t + k], 81);
        row[k] = list[t + k] / 9;
        col[k] = list[t + k] % 9;
        const bool onCoarser = (col[k] == 0 && c.around[0] > c.lod) || (col[k] == 8 && c.around[1] > c.lod);
        if (onCoarser) {
          EXPECT_EQ(row[k] % step, 0) << "triangle " << t / 3;
        }
        if ((row[k] == 0 && c.around[2] > c.lod) || (row[k] == 8 && c.around[3] > c.lod)) {
          EXPECT_EQ(col[k] % step, 0) << "triangle " << t / 3;
        }
      }
      // Twice the signed area in the xz-plane; positive faces up.
      const float twice = float((row[1] - row[0]) * (col[2] - col[0]) - (col[1] - col[0]) * (row[2] - row[0]));
      EXPECT_GT(twice, 0) << "triangle " << t / 3;
      area += twice / 2;
    }
    EXPECT_EQ(area, 64.0f);
  }
}

// The fans along a coarser left edge, after the interior cells.
TEST_F(TerrainChunkTest, LeftFansAgainstACoarserNeighbour) {
  Terrain* terrain = grid(8, Fix::STITCH);
  ASSERT_NE(terrain, nullptr);
  const auto& list = build(terrain->getChunk(1, 1), 1, {2, 1, 1, 1});
  const std::vector<unsigned short> fans = {2, 0, 36, 2, 36, 20, 20, 36, 38, 38, 36, 72, 38, 72, 56, 56, 72, 74};
  const size_t interior = 2 * 2 * 6;
  ASSERT_GE(list.size(), interior + fans.size());
  EXPECT_EQ(std::vector<unsigned short>(list.begin() + interior, list.begin() + interior + fans.size()), fans);
  // The right edge keeps plain step-2 cells, from row 0.
  const std::vector<unsigned short> right = {8, 6, 24, 8, 24, 26};
  EXPECT_EQ(std::vector<unsigned short>(list.begin() + interior + fans.size(),
                                        list.begin() + interior + fans.size() + right.size()),
            right);
}

// Missing neighbours count as -1 and never as coarser.
TEST_F(TerrainChunkTest, BorderNeighboursCountAsMissing) {
  Terrain* terrain = grid(8, Fix::STITCH);
  ASSERT_NE(terrain, nullptr);
  Terrain::Chunk* corner = terrain->getChunk(0, 3);
  EXPECT_EQ(build(corner, 1, {1, 0, 0, 1}).size(), 96u);
  EXPECT_EQ(std::vector<int>(corner->_neighborOldLOD, corner->_neighborOldLOD + 4),
            (std::vector<int>{1, -1, -1, 1}));
}

// Skirt strips follow the grid: right, front, left, back, each a copy of its
// edge lowered by ratio x scale x 8.
TEST_F(TerrainChunkTest, SkirtsHangBelowTheEdges) {
  auto d = data(writeMap("skirt.png", 65, 65, [](int x, int y) { return (x * 3 + y * 5) % 256; }), 32, 0.1f, 4);
  Terrain* terrain = Terrain::create(d, Fix::SKIRT);
  ASSERT_NE(terrain, nullptr);
  const int* offsets = terrain->getSkirtVerticesOffset();
  EXPECT_EQ(std::vector<int>(offsets, offsets + 4), (std::vector<int>{1089, 1122, 1155, 1188}));
  const auto& v = terrain->getChunk(1, 0)->_originalVertices;
  ASSERT_EQ(v.size(), 1221u);
  for (int k = 0; k <= 32; ++k) {
    const int edges[4] = {k * 33 + 32, 32 * 33 + k, k * 33, k};
    for (int strip = 0; strip < 4; ++strip) {
      const Vec3& top = v[edges[strip]]._position;
      const Vec3& skirt = v[offsets[strip] + k]._position;
      ASSERT_EQ(skirt.x, top.x);
      ASSERT_EQ(skirt.z, top.z);
      ASSERT_NEAR(skirt.y, top.y - 0.8f, 1e-5) << "strip " << strip << " vertex " << k;
    }
  }
}

// Levels follow the distance from the camera to the chunk's centre in the
// xz-plane; a distance equal to a threshold takes the finer level.
TEST_F(TerrainChunkTest, LevelsFollowDistanceInThePlane) {
  Terrain* terrain = grid(8, Fix::SKIRT);
  ASSERT_NE(terrain, nullptr);
  struct Case {
    int row, column, lod;
  };
  // Chunk centres lie at -12, -4, 4, 12; the camera stands over (-12, -12).
  const Case cases[] = {{0, 0, 0}, {0, 1, 0}, {0, 2, 1}, {0, 3, 2}, {1, 3, 3}, {3, 3, 3}};
  for (float height : {0.0f, 500.0f}) {
    terrain->setChunksLOD(Vec3(-12, height, -12));
    for (const Case& c : cases)
      EXPECT_EQ(terrain->getChunk(c.row, c.column)->_currentLod, c.lod) << c.row << "," << c.column;
  }
  terrain->setLODDistance(1, 2, 100);
  terrain->setChunksLOD(Vec3(-12, 0, -12));
  EXPECT_EQ(terrain->getChunk(3, 3)->_currentLod, 2);
}

// Stitch mode smooths the heights of steep chunks at level 2 and coarser,
// leaving the chunk's border as it is.
TEST_F(TerrainChunkTest, SmoothsOnlySteepCoarseChunks) {
  struct Case {
    bool steep;
    int lod;
    bool smoothed;
  };
  for (const Case& c : {Case{true, 2, true}, Case{true, 3, true}, Case{true, 1, false}, Case{false, 3, false}}) {
    SCOPED_TRACE(testing::Message() << c.steep << " lod " << c.lod);
    auto d = data(writeMap("steep.png", 33, 33, [&](int x, int y) { return c.steep ? ((x + y) % 2) * 255 : 90; }), 32,
                  1, 100);
    Terrain* terrain = Terrain::create(d, Fix::STITCH);
    ASSERT_NE(terrain, nullptr);
    Terrain::Chunk* chunk = terrain->getChunk(0, 0);
    chunk->_currentLod = c.lod;
    chunk->updateVerticesForLOD();
    ASSERT_EQ(chunk->_currentVertices.size(), chunk->_originalVertices.size());
    int changed = 0;
    for (size_t i = 0; i < chunk->_currentVertices.size(); ++i) {
      const float y = chunk->_currentVertices[i]._position.y, base = chunk->_originalVertices[i]._position.y;
      if (y == base) continue;
      ++changed;
      const int row = int(i) / 33, column = int(i) % 33;
      EXPECT_TRUE(row > 0 && row < 32 && column > 0 && column < 32) << i;
      EXPECT_GT(y, -50);
      EXPECT_LT(y, 50);
    }
    EXPECT_EQ(changed > 0, c.smoothed);
  }
}

// Chunks with one level tuple draw from one GL index buffer: the cache holds
// one list per distinct tuple; a cache hit records its tuple like a build.
TEST_F(TerrainChunkTest, ChunksShareIndexBuffersPerLevelTuple) {
  for (Fix fix : {Fix::STITCH, Fix::SKIRT}) {
    SCOPED_TRACE(int(fix));
    Terrain* terrain = grid(8, fix);
    ASSERT_NE(terrain, nullptr);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        Terrain::Chunk* chunk = terrain->getChunk(i, j);
        fix == Fix::SKIRT ? chunk->updateIndicesLODSkirt() : chunk->updateIndicesLOD();
        EXPECT_EQ(chunk->_oldLod, 0);
      }
    // Stitch keys tell the corners, edges and interior apart by missing neighbours.
    EXPECT_EQ(fix == Fix::SKIRT ? terrain->getSkirtIndexCacheSize() : terrain->getLODIndexCacheSize(),
              fix == Fix::SKIRT ? 1u : 9u);
    const uint32_t inner = terrain->getChunk(1, 1)->_chunkIndices._indices;
    EXPECT_EQ(terrain->getChunk(2, 2)->_chunkIndices._indices, inner);
    EXPECT_EQ(terrain->getChunk(1, 2)->_chunkIndices._indices, inner);
    EXPECT_EQ(terrain->getChunk(0, 0)->_chunkIndices._indices != inner, fix == Fix::STITCH);
    if (fix == Fix::STITCH) {
      const int* recorded = terrain->getChunk(2, 2)->_neighborOldLOD;
      EXPECT_EQ(std::vector<int>(recorded, recorded + 4), (std::vector<int>{0, 0, 0, 0}));
    }
  }
}

}  // namespace
}  // namespace kite
