#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "3d/Terrain.h"
#include "3d/TerrainFixture.h"
#include "foundation/RenderEnvironment.h"
#include "renderer/Renderer.h"
#include "support/ImageFixtures.h"
#include "support/LogCapture.h"

namespace kite {
namespace {

using test::TerrainFixture;

// A pattern with a different value at every pixel of a small map.
int pattern(int x, int y) { return (x * 37 + y * 91 + 11) % 256; }

void collectLeaves(Terrain::QuadTree* node, std::vector<Terrain::QuadTree*>* leaves) {
  if (node->_isTerminal) {
    leaves->push_back(node);
    return;
  }
  for (auto* child : {node->_tl, node->_tr, node->_bl, node->_br}) collectLeaves(child, leaves);
}

class TerrainTest : public TerrainFixture {};

// A 513 x 513 map with 32 x 32 chunks is a 16 x 16 grid centred on the origin,
// linked to its neighbours, with one quad-tree leaf per chunk.
TEST_F(TerrainTest, CutsTheMapIntoLinkedChunks) {
  auto d = data(writeMap("big.png", 513, 513, [](int x, int y) { return (x + y) % 256; }), 32, 0.1f);
  Terrain* terrain = Terrain::create(d, Terrain::CrackFixedType::SKIRT);
  ASSERT_NE(terrain, nullptr);
  EXPECT_EQ(terrain->getTerrainSize().width, 513);
  EXPECT_EQ(terrain->getChunkRows(), 16);
  EXPECT_EQ(terrain->getChunkColumns(), 16);
  EXPECT_EQ(terrain->getChunk(16, 0), nullptr);
  EXPECT_EQ(terrain->getChunk(0, -1), nullptr);

  Terrain::Chunk* first = terrain->getChunk(0, 0);
  Terrain::Chunk* last = terrain->getChunk(15, 15);
  EXPECT_NEAR(first->_originalVertices.front()._position.x, -25.6f, 1e-4);
  EXPECT_NEAR(last->_originalVertices[33 * 33 - 1]._position.x, 25.6f, 1e-4);
  EXPECT_NEAR(last->_originalVertices[33 * 33 - 1]._position.z, 25.6f, 1e-4);
  EXPECT_EQ(first->_left, nullptr);
  EXPECT_EQ(first->_back, nullptr);
  EXPECT_EQ(first->_right, terrain->getChunk(0, 1));
  EXPECT_EQ(first->_front, terrain->getChunk(1, 0));
  EXPECT_EQ(last->_right, nullptr);
  EXPECT_EQ(last->_front, nullptr);
  EXPECT_EQ(terrain->getLODDistance(0), 32);
  EXPECT_EQ(terrain->getLODDistance(2), 96);

  std::vector<Terrain::QuadTree*> leaves;
  collectLeaves(terrain->getQuadTree(), &leaves);
  ASSERT_EQ(leaves.size(), 256u);
  std::set<Terrain::Chunk*> chunks;
  for (auto* leaf : leaves) {
    ASSERT_NE(leaf->_chunk, nullptr);
    EXPECT_EQ(leaf->_chunk->_parent, leaf);
    EXPECT_EQ(leaf->_width, 32);
    chunks.insert(leaf->_chunk);
  }
  EXPECT_EQ(chunks.size(), 256u);
}

// The height of a pixel comes from its first byte whatever the pixel format:
// grey, RGB and RGBA maps (green and blue hold other values).
TEST_F(TerrainTest, ReadsTheFirstByteOfEachPixel) {
  test::Bytes grey;
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 17; ++x) grey.push_back(uint8_t(pattern(x, y)));
  const std::string greyPath = _dir.path() + "grey.png";
  ASSERT_TRUE(test::writeFile(greyPath, test::encodePng(17, 17, 0 /* grey */, 8, grey)));
  const std::string rgbPath = writeMap("rgb.png", 17, 17, pattern);
  const std::string rgbaPath = writeImage("rgba.png", 17, 17, [](int x, int y) {
    const auto v = uint8_t(pattern(x, y));
    return std::array<uint8_t, 4>{v, uint8_t(v ^ 0x5a), 3, 255};
  }, true);
  for (const std::string& path : {greyPath, rgbPath, rgbaPath}) {
    SCOPED_TRACE(path);
    auto d = data(path, 8);
    Terrain* terrain = Terrain::create(d, Terrain::CrackFixedType::SKIRT);
    ASSERT_NE(terrain, nullptr);
    const std::pair<int, int> pixels[] = {{0, 0}, {16, 0}, {5, 9}, {16, 16}};
    for (auto [x, y] : pixels)
      EXPECT_FLOAT_EQ(terrain->getImageHeight(x, y), heightOf(pattern(x, y)));
    const std::vector<float> heights = terrain->getHeightData();
    ASSERT_EQ(heights.size(), 17u * 17u);
    EXPECT_FLOAT_EQ(heights[9 * 17 + 5], heightOf(pattern(5, 9)));
  }
}

// A map of constant 129 is flat: one height, upward normals, equal extremes.
TEST_F(TerrainTest, ConstantMapIsFlat) {
  auto d = data(writeMap("flat.png", 33, 33, [](int, int) { return 129; }), 8, 0.5f, 6.0f);
  Terrain* terrain = Terrain::create(d, Terrain::CrackFixedType::SKIRT);
  ASSERT_NE(terrain, nullptr);
  const float h = heightOf(129, 6.0f);
  for (const auto& v : terrain->getVertices()) {
    ASSERT_FLOAT_EQ(v._position.y, h);
    ASSERT_NEAR(v._normal.x, 0, 1e-6);
    ASSERT_NEAR(v._normal.y, 1, 1e-6);
    ASSERT_NEAR(v._normal.z, 0, 1e-6);
  }
  EXPECT_FLOAT_EQ(terrain->getMinHeight(), h);
  EXPECT_FLOAT_EQ(terrain->getMaxHeight(), h);
  EXPECT_NEAR(terrain->getNormal(3, 4).y, 1, 1e-6);
}

// Maps and chunk sizes that would divide by zero, overflow the 16-bit index
// lists or the chunk table, leave leaves without one chunk each, or read
// past the pixels are refused with a log line.
TEST_F(TerrainTest, RefusesShapesAndChunkSizesItCannotCut) {
  struct Case {
    int w, h;
    float chunkW, chunkH;
    bool accepted;
  };
  const Case cases[] = {
      {17, 17, 8, 8, true},     {16, 16, 8, 8, true},   {9, 9, 8, 8, true},
      {33, 65, 8, 16, true},    {512, 257, 8, 8, false}, {24, 24, 8, 8, false},
      {33, 65, 8, 8, false},    {33, 33, 0, 0, false},   {33, 33, 4, 4, false},
      {33, 33, 12, 12, false},  {33, 33, 8.5f, 8, false}, {33, 33, -8, -8, false},
      {257, 257, 128, 128, false}, {9, 9, 16, 16, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " in " << c.chunkW << "x" << c.chunkH);
    auto d = data(writeMap("shape.png", c.w, c.h, pattern), 8);
    d._chunkSize = Size(c.chunkW, c.chunkH);
    test::LogCapture log;
    Terrain* terrain = Terrain::create(d, Terrain::CrackFixedType::SKIRT);
    EXPECT_EQ(terrain != nullptr, c.accepted);
    EXPECT_EQ(log.contains("Terrain:"), !c.accepted);
  }
  Terrain::TerrainData blank;
  EXPECT_EQ(Terrain::create(blank, Terrain::CrackFixedType::SKIRT), nullptr);
  auto missing = data(_dir.path() + "missing.png", 8);
  EXPECT_EQ(Terrain::create(missing, Terrain::CrackFixedType::SKIRT), nullptr);

  // A one-chunk map is one leaf holding its chunk.
  auto one = data(writeMap("one.png", 9, 9, pattern), 8);
  Terrain* terrain = Terrain::create(one, Terrain::CrackFixedType::SKIRT);
  ASSERT_NE(terrain, nullptr);
  EXPECT_TRUE(terrain->getQuadTree()->_isTerminal);
  EXPECT_EQ(terrain->getQuadTree()->_chunk, terrain->getChunk(0, 0));
}

// A map kept compressed (DXT1 where the GL takes it) has no pixel bytes to read.
TEST_F(TerrainTest, RefusesCompressedMaps) {
  const TextureCapabilities saved = textureCapabilities();
  TextureCapabilities caps = saved;
  caps.s3tc = true;
  setTextureCapabilities(caps);
  test::Bytes dds(128, 0);
  std::memcpy(dds.data(), "DDS ", 4);
  test::putLE32(dds, 12, 16);  // height
  test::putLE32(dds, 16, 16);  // width
  test::putLE32(dds, 28, 1);   // levels
  std::memcpy(dds.data() + 84, "DXT1", 4);
  dds.resize(128 + 16 * 8, 0x55);
  const std::string path = _dir.path() + "map.dds";
  ASSERT_TRUE(test::writeFile(path, dds));
  auto d = data(path, 8);
  test::LogCapture log;
  EXPECT_EQ(Terrain::create(d, Terrain::CrackFixedType::SKIRT), nullptr);
  EXPECT_TRUE(log.contains("uncompressed"));
  setTextureCapabilities(saved);
}

// More than 256 chunks a side would overflow the chunk table (an
// uncompressed grey TGA keeps the 4097 x 4097 map quick to decode).
TEST_F(TerrainTest, RefusesMoreThan256ChunksASide) {
  const int side = 4097;  // 512 chunks of 8
  const std::string path = _dir.path() + "huge.tga";
  ASSERT_TRUE(test::writeFile(path, test::encodeTga(3, side, side, 8, true, test::Bytes(size_t(side) * side, 128))));
  auto d = data(path, 8);
  test::LogCapture log;
  EXPECT_EQ(Terrain::create(d, Terrain::CrackFixedType::SKIRT), nullptr);
  EXPECT_TRUE(log.contains("at most 256 x 256 chunks"));
}

// On a 2^n map the last chunks repeat the last pixel row and column instead
// of reading past the grid.
TEST_F(TerrainTest, LastChunksOfPowerOfTwoMapRepeatTheEdge) {
  auto d = data(writeMap("pot.png", 32, 32, pattern), 8);
  Terrain* terrain = Terrain::create(d, Terrain::CrackFixedType::STITCH);
  ASSERT_NE(terrain, nullptr);
  const auto& grid = terrain->getVertices();
  const auto& corner = terrain->getChunk(3, 3)->_originalVertices;
  ASSERT_EQ(corner.size(), 81u);
  // Chunk vertex (row r, column c) is pixel (24 + r, 24 + c), clamped to 31.
  const std::pair<int, int> same[] = {{0, 24 * 32 + 24}, {7, 24 * 32 + 31}, {8, 24 * 32 + 31},
                                      {71, 31 * 32 + 31}, {78, 31 * 32 + 30}, {80, 31 * 32 + 31}};
  for (auto [local, pixel] : same) EXPECT_EQ(corner[local]._position, grid[pixel]._position) << local;
}

// Ground heights: at the vertices of a 2^n map the pixel's height; on a
// 2^n + 1 map half a cell further on, the mean of four pixels; both times
// the node's Y scale, and not moved with the node.
TEST_F(TerrainTest, HeightAtVerticesAndCellCentres) {
  for (int side : {32, 33}) {
    SCOPED_TRACE(side);
    auto d = data(writeMap("h.png", side, side, pattern), 8, 0.5f);
    Terrain* terrain = Terrain::create(d, Terrain::CrackFixedType::SKIRT);
    ASSERT_NE(terrain, nullptr);
    terrain->setScaleY(2.0f);
    const std::pair<int, int> vertices[] = {{0, 0}, {5, 3}, {12, 20}, {30, 30}};
    for (auto [j, i] : vertices) {
      const float x = (j - 16) * 0.5f, z = (i - 16) * 0.5f;
      float want = heightOf(pattern(j, i)) * 2;
      if (side == 33)
        want = (heightOf(pattern(j, i)) + heightOf(pattern(j + 1, i)) + heightOf(pattern(j, i + 1)) +
                heightOf(pattern(j + 1, i + 1))) * 0.5f;
      Vec3 normal;
      EXPECT_NEAR(terrain->getHeight(x, z, &normal), want, 1e-3) << j << "," << i;
      if (side == 32) {
        const Vec3 pixelNormal = terrain->getNormal(j, i);
        EXPECT_NEAR(normal.x, pixelNormal.x, 1e-5);
        EXPECT_NEAR(normal.z, pixelNormal.z, 1e-5);
      }
      terrain->setPositionY(10.0f);
      EXPECT_NEAR(terrain->getHeight(Vec2(x, z)), want, 1e-3);
      terrain->setPositionY(0.0f);
    }
  }
}

// Outside the grid, and where the terrain's extent is zero (no finite
// terrain coordinate), the height is 0 with a zero normal.
TEST_F(TerrainTest, OutsideAndDegenerateQueriesAnswerZero) {
  auto d = data(writeMap("o.png", 33, 33, [](int, int) { return 200; }), 8);
  Terrain* terrain = Terrain::create(d, Terrain::CrackFixedType::SKIRT);
  ASSERT_NE(terrain, nullptr);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float scaleX, x, z;
  };
  for (const Case& c : {Case{1, -17, 0}, Case{1, 0, 16.5f}, Case{1, 15.5f, 0}, Case{1, nan, 0},
                        Case{0, 0, 0}, Case{0, 1, 0}}) {
    SCOPED_TRACE(testing::Message() << c.scaleX << " " << c.x << " " << c.z);
    terrain->setScaleX(c.scaleX);
    Vec3 normal(1, 1, 1);
    EXPECT_EQ(terrain->getHeight(c.x, c.z, &normal), 0.0f);
    EXPECT_EQ(normal, Vec3(0, 0, 0));
  }
  terrain->setScaleX(1);
  EXPECT_NEAR(terrain->getHeight(0, 0), heightOf(200), 1e-4);
}

// Terrain space counts pixels from the grid's corner.
TEST_F(TerrainTest, ConvertsToTerrainSpace) {
  auto d = data(writeMap("s.png", 33, 33, pattern), 8, 0.25f);
  Terrain* terrain = Terrain::create(d, Terrain::CrackFixedType::SKIRT);
  ASSERT_NE(terrain, nullptr);
  const Vec2 corner = terrain->convertToTerrainSpace(Vec2(-33 * 0.25f / 2, -33 * 0.25f / 2));
  EXPECT_NEAR(corner.x, 0, 1e-5);
  EXPECT_NEAR(corner.y, 0, 1e-5);
  const Vec2 centre = terrain->convertToTerrainSpace(Vec2(0, 0));
  EXPECT_NEAR(centre.x, 16.5f, 1e-4);
  EXPECT_NEAR(centre.y, 16.5f, 1e-4);
}

// Pixel queries clamp to the map, the normal's x + 1 and y + 1 included.
TEST_F(TerrainTest, PixelQueriesClampToTheMap) {
  auto d = data(writeMap("c.png", 17, 17, pattern), 8);
  Terrain* terrain = Terrain::create(d, Terrain::CrackFixedType::SKIRT);
  ASSERT_NE(terrain, nullptr);
  EXPECT_EQ(terrain->getImageHeight(-5, 2), terrain->getImageHeight(0, 2));
  EXPECT_EQ(terrain->getImageHeight(20, 99), terrain->getImageHeight(16, 16));
  const Vec3 corner = terrain->getNormal(16, 16);  // reads (17, 17): clamped, so flat
  EXPECT_EQ(corner, Vec3(0, 1, 0));
  const Vec3 edge = terrain->getNormal(16, 3);
  const float h03 = terrain->getImageHeight(16, 3), h04 = terrain->getImageHeight(16, 4);
  EXPECT_NEAR(edge.x, Vec3(h03 - h04, 2, h04 - h03).getNormalized().x, 1e-6);
}

// A refused new map leaves a terrain that answers 0 and draws nothing until
// a map is accepted again; the skirt ratio applies from the next map on.
TEST_F(TerrainTest, ResetHeightMapRebuildsOrEmpties) {
  const std::string good = writeMap("g.png", 17, 17, [](int, int) { return 100; });
  auto d = data(good, 8);
  Terrain* terrain = Terrain::create(d, Terrain::CrackFixedType::SKIRT);
  ASSERT_NE(terrain, nullptr);
  const float skirtY = terrain->getChunk(0, 0)->_originalVertices[81]._position.y;
  EXPECT_FLOAT_EQ(skirtY, heightOf(100) - 8);
  terrain->setSkirtHeightRatio(2);
  EXPECT_FLOAT_EQ(terrain->getChunk(0, 0)->_originalVertices[81]._position.y, skirtY);

  EXPECT_FALSE(terrain->resetHeightMap(writeMap("bad.png", 20, 17, pattern).c_str()));
  EXPECT_EQ(terrain->getChunk(0, 0), nullptr);
  EXPECT_EQ(terrain->getQuadTree(), nullptr);
  EXPECT_EQ(terrain->getHeight(0, 0), 0);
  EXPECT_EQ(terrain->getImageHeight(1, 1), 0);
  EXPECT_EQ(terrain->getNormal(1, 1), Vec3(0, 0, 0));
  EXPECT_EQ(terrain->getMinHeight(), 0);
  EXPECT_TRUE(terrain->getHeightData().empty());
  drawFrame(terrain);
  EXPECT_EQ(Director::getInstance()->getRenderer()->getDrawnBatches(), 0);

  EXPECT_TRUE(terrain->resetHeightMap(good.c_str()));
  EXPECT_FLOAT_EQ(terrain->getChunk(0, 0)->_originalVertices[81]._position.y, heightOf(100) - 16);
  EXPECT_NEAR(terrain->getHeight(0, 0), heightOf(100), 1e-4);
}

}  // namespace
}  // namespace kite
