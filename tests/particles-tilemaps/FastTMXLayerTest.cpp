/*
 * Checks the experimental TMX layer, which batches a map layer's tiles into blocks of quads and
 * index buffers and draws only the cells the drawing camera sees. Each test writes a map file into
 * the fixture's temporary directory and builds a layer from the parsed map info and its first
 * tileset, as the map would. It calls setupTiles and then draws frames through the fixture.
 * Results are read back as pixels, block contents, visible-tile counts or recorded GL calls. The
 * tests cover cell positions per orientation, vertex z grouping, culling under moves, cameras and
 * extreme positions, splitting into blocks, tile sprites and edits, a released map, and refused
 * children and setters.
 */
#include "particles-tilemaps/FastTMXLayer.h"
#include "particles-tilemaps/FastTMXTiledMap.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "app/Director.h"
#include "nodes/Camera.h"
#include "nodes/RenderFixture.h"
#include "nodes/Sprite.h"
#include "particles-tilemaps/TMXFixtures.h"
#include "particles-tilemaps/TMXLayer.h"
#include "renderer/Primitive.h"
#include "renderer/TextureCache.h"
#include "support/GLCallRecorder.h"
#include "support/LogCapture.h"
#include "support/Pixels.h"
#include "support/TempDir.h"

namespace kite {
namespace {

using FastLayer = experimental::TMXLayer;
using test::layerElement;
using test::mapText;
using test::tilesetElement;

// Layer property asking for a vertex z per row, used to check that the indices are grouped by
// depth.
const std::string kAutomaticZ = "<properties><property name=\"kt_vertexz\" value=\"automatic\"/></properties>";

class FastTMXLayerTest : public test::TilesetFrameTest {
 protected:
  void SetUp() override {
    test::TilesetFrameTest::SetUp();
    if (IsSkipped()) return;
    // A single 64 x 64 tileset image, for the check that tiles larger than the cells widen the
    // culling.
    test::writeFile(dir.path() + "big.png", test::tilesetPng(64, 64, {{255, 0, 0, 255}}));  // one 64 x 64 tile
  }
  TMXMapInfo* info(const std::string& layer, int w, int h, int tw, int th, const std::string& orientation,
                   const std::string& tileset) {
    // A static counter gives every map its own file name, so maps written within one test never
    // overwrite each other.
    static int count = 0;
    const std::string name = "map" + std::to_string(++count) + ".tmx";
    return TMXMapInfo::create(dir.write(name, mapText(tileset + layer, w, h, tw, th, orientation)));
  }
  // The first layer of a one-layer map, set up as the map would.
  FastLayer* layer(const std::string& element, int w, int h, int tw, int th,
                   const std::string& orientation = "orthogonal", const std::string& tileset = "") {
    // An empty tileset argument picks a 32 x 16 tileset from tiles.png with first gid 1.
    TMXMapInfo* map = info(element, w, h, tw, th, orientation,
                           tileset.empty() ? tilesetElement("tiles", 1, 32, 16, "tiles.png") : tileset);
    // Null when parsing fails or yields no layer or tileset, so callers can ASSERT on it.
    if (!map || map->getLayers().empty() || map->getTilesets().empty()) return nullptr;
    FastLayer* l = FastLayer::create(map->getTilesets().at(0), map->getLayers().at(0), map);
    // setupTiles must run after create and before the first draw, as the map itself does.
    if (l) l->setupTiles();
    return l;
  }
  // A run of identical gids, 1 by default, for a fully filled layer.
  static std::vector<uint32_t> filled(int cells, uint32_t gid = 1) { return std::vector<uint32_t>(size_t(cells), gid); }
};

TEST_F(FastTMXLayerTest, TileToNodeTransformAndOffsets) {
  struct Case {
    const char* orientation;
    int tw, th;
    Vec2 cell, at;
    Vec2 layerOffset;  // for offset x 1, y 2
  };
  // The expected layer positions come from the x 1, y 2 attributes counted in cells. Orthogonal
  // gives (1 × 32, −2 × 32) = (32, −64); isometric gives (32 × (1 − 2), −16 × (1 + 2)) = (−32,
  // −48). Orthogonal rows count from the top: cell (0, 0) of 10 rows of 32 sits at y (10 − 1) × 32
  // = 288.
  for (const Case& c : std::vector<Case>{{"orthogonal", 32, 32, {0, 0}, {0, 288}, {32, -64}},
                                         {"orthogonal", 32, 32, {3, 9}, {96, 0}, {32, -64}},
                                         {"isometric", 64, 32, {0, 0}, {288, 288}, {-32, -48}},
                                         {"hexagonal", 32, 32, {1, 0}, {27.7128f, 272}, {0, 0}},
                                         {"staggered", 32, 32, {3, 4}, {3, 4}, {0, 0}}}) {
    FastLayer* l = layer(layerElement("l", 10, 10, filled(100), " offsetx=\"1\" offsety=\"2\" x=\"1\" y=\"2\""), 10,
                         10, c.tw, c.th, c.orientation);
    ASSERT_NE(l, nullptr) << c.orientation;
    const Vec2 at = l->getPositionAt(c.cell);
    EXPECT_NEAR(at.x, c.at.x, 1e-3) << c.orientation;
    EXPECT_NEAR(at.y, c.at.y, 1e-3) << c.orientation;
    EXPECT_NEAR(l->getPosition().x, c.layerOffset.x, 1e-3) << c.orientation;
    EXPECT_NEAR(l->getPosition().y, c.layerOffset.y, 1e-3) << c.orientation;
  }
}

TEST_F(FastTMXLayerTest, AutomaticVertexZGroupsTheIndices) {
  // A 5 x 3 layer, base64 encoded, carrying the automatic vertex z property.
  FastLayer* l = layer(layerElement("l", 5, 3, filled(15), "", "base64", kAutomaticZ), 5, 3, 32, 16);
  ASSERT_NE(l, nullptr);
  l->setScale(0.25f);  // the whole layer in view
  drawFrame(l);
  ASSERT_EQ(l->getBlocks().size(), 1u);
  const auto& block = l->getBlocks()[0];
  // Each of the three rows has its own vertex z; the offsets count tiles, 5 per row, while each
  // row's primitive spans 5 × 6 = 30 indices starting where the previous one ended.
  EXPECT_EQ(block.vertexZOffsets, (std::map<int, int>{{-3, 0}, {-2, 5}, {-1, 10}}));
  ASSERT_EQ(block.primitives.size(), 3u);
  int start = 0;
  for (const auto& entry : block.primitives) {
    EXPECT_EQ(entry.second->getStart(), start) << entry.first;
    EXPECT_EQ(entry.second->getCount(), 30) << entry.first;
    start += 30;
  }
}

// Sums the tiles counted visible over every block and every vertex z.
int visibleTiles(const FastLayer* l) {
  int total = 0;
  for (const auto& block : l->getBlocks())
    for (const auto& entry : block.vertexZCounts) total += entry.second;
  return total;
}

TEST_F(FastTMXLayerTest, CullingIndexesTheVisibleCells) {
  // 32 x 16 cells on a 64 x 64 view: 2 columns, 4 rows (plus the one row
  // the culling adds below the rectangle).
  FastLayer* l = layer(layerElement("l", 20, 20, filled(400)), 20, 20, 32, 16);
  ASSERT_NE(l, nullptr);
  // The layer is 20 × 16 = 320 pixels tall, so moving it by 64 − 320 puts its top 64 pixels in the
  // view.
  l->setPosition(0, 64 - 20 * 16);  // the top rows in view
  drawFrame(l);
  const int first = visibleTiles(l);
  // The bounds allow for the extra row and partly covered columns: at least 2 × 4 cells, at most 3
  // × 6.
  EXPECT_GE(first, 8);
  EXPECT_LE(first, 3 * 6);
  {
    test::GLCallRecorder calls;
    nextFrame();
    // An unchanged frame uploads no buffer data yet still draws.
    EXPECT_EQ(calls.count("glBufferData") + calls.count("glBufferSubData"), 0);
    EXPECT_GE(calls.count("glDrawElements"), 1);
  }
  // Scrolled left by 5 columns: the index buffer changes, vertices do not.
  std::vector<uint16_t> before = l->getBlocks()[0].indices;
  l->setPosition(-5 * 32, 64 - 20 * 16);
  test::GLCallRecorder calls;
  nextFrame();
  EXPECT_NE(l->getBlocks()[0].indices, before);
  // Scrolling re-uploads only the index buffer, once.
  EXPECT_EQ(calls.count("glBufferData") + calls.count("glBufferSubData"), 1);
  // A tile edit uploads the vertices too.
  l->setTileGID(2, Vec2(5, 0));
  test::GLCallRecorder edited;
  nextFrame();
  // A tile edit makes the next frame upload both the vertices and the indices.
  EXPECT_EQ(edited.count("glBufferData") + edited.count("glBufferSubData"), 2);
}

// The layer shows every cell the drawing camera sees, under either
// projection, after a move, and through a camera of its own elsewhere.
TEST_F(FastTMXLayerTest, CullingFollowsTheDrawingCamera) {
  const int w = 20, h = 20;  // 640 x 320, larger than the view wherever it goes
  std::vector<uint32_t> gids;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) gids.push_back(1 + uint32_t(x + y) % 4);
  const std::string path =
      dir.write("view.tmx", mapText(tilesetElement("tiles", 1, 32, 16, "tiles.png") + layerElement("l", w, h, gids),
                                    w, h, 32, 16));
  using P = Director::Projection;
  struct Case {
    const char* what;
    P projection;
    Vec2 cameraOffset;  // of a second camera, which alone draws the map; none at 0
  };
  for (const Case& c : {Case{"3D", P::_3D, {}}, Case{"2D", P::_2D, {}}, Case{"3D, own camera", P::_3D, {96, 40}},
                        Case{"2D, own camera", P::_2D, {96, 40}}}) {
    SCOPED_TRACE(c.what);
    Director::getInstance()->setProjection(c.projection);
    auto* map = experimental::TMXTiledMap::create(path);
    ASSERT_NE(map, nullptr);
    auto* content = Node::create();
    content->addChild(map);
    // With an offset, a second camera flagged USER1 with depth 1 is added, and the map's camera
    // mask leaves it drawn by that camera alone.
    if (c.cameraOffset != Vec2::ZERO) {
      Camera* camera = Camera::create();
      camera->setPosition3D(camera->getPosition3D() + Vec3(c.cameraOffset.x, c.cameraOffset.y, 0));
      camera->setCameraFlag(CameraFlag::USER1);
      camera->setDepth(1);
      content->addChild(camera);
      map->setCameraMask(static_cast<unsigned short>(CameraFlag::USER1));
    }
    // The first position is drawn on a fresh frame; the second only moves the map and advances the
    // frame, so the culling must follow the move.
    for (const Vec2& at : {Vec2(-40, -200), Vec2(-232, -88)}) {
      map->setPosition(at);
      if (at == Vec2(-40, -200))
        drawFrame(content);
      else
        nextFrame();
      Mat4 screenToNode;
      // Undoes the camera offset and the map position, taking screen points into map space for
      // mismatchedSamples.
      Mat4::createTranslation(c.cameraOffset.x - at.x, c.cameraOffset.y - at.y, 0, &screenToNode);
      std::string first;
      EXPECT_EQ(mismatchedSamples(screenToNode, w, h, gids, &first), 0) << "map at " << at.x << ", " << at.y << ": "
                                                                       << first;
    }
  }
}

TEST_F(FastTMXLayerTest, LargeTilesWidenTheCulling) {
  const std::string big = tilesetElement("big", 1, 64, 64, "big.png");
  FastLayer* small = layer(layerElement("l", 20, 20, filled(400)), 20, 20, 32, 32);
  // Both layers have 32 x 32 cells; the second draws from the 64 x 64 tileset.
  FastLayer* large = layer(layerElement("l", 20, 20, filled(400)), 20, 20, 32, 32, "orthogonal", big);
  ASSERT_NE(small, nullptr);
  ASSERT_NE(large, nullptr);
  auto* both = Node::create();
  both->addChild(small);
  both->addChild(large);
  small->setPosition(-5 * 32, -5 * 32);
  large->setPosition(-5 * 32, -5 * 32);
  drawFrame(both);
  const int s = visibleTiles(small);
  // A 64 x 64 view on cells of 32 x 32; a 64 x 64 tile adds a cell on each side.
  EXPECT_EQ(s, 2 * 2);
  // 2 × 2 cells plus one more on each side gives 4 × 4.
  EXPECT_EQ(visibleTiles(large), 4 * 4);
}

TEST_F(FastTMXLayerTest, TileSpritesAndEdits) {
  // Gid 2 carrying the horizontal flag, on cell (0, 0).
  const uint32_t flipped = 2 | kTMXTileHorizontalFlag;
  FastLayer* l = layer(layerElement("l", 2, 4, {flipped, 1, 1, 1, 1, 1, 1, 1}), 2, 4, 32, 16);
  ASSERT_NE(l, nullptr);
  drawFrame(l);
  Sprite* sprite = l->getTileAt(Vec2(0, 0));
  ASSERT_NE(sprite, nullptr);
  EXPECT_FALSE(sprite->isFlippedX());
  // flags starts non-zero so the check sees getTileGIDAt overwrite it.
  TMXTileFlags flags = kTMXTileVerticalFlag;
  EXPECT_EQ(l->getTileGIDAt(Vec2(0, 0), &flags), 2u);
  EXPECT_EQ(flags, 0u);
  // A second getTileAt returns the same sprite instead of making another.
  EXPECT_EQ(l->getTileAt(Vec2(0, 0)), sprite);
  nextFrame();
  EXPECT_TRUE(pixelIs(16, 56, test::kGreen));  // drawn by the sprite alone
  l->setTileGID(3, Vec2(0, 0), kTMXTileVerticalFlag);  // the sprite takes the tile and its flags
  EXPECT_TRUE(sprite->isFlippedY());
  EXPECT_EQ(l->getTileGIDAt(Vec2(0, 0), &flags), 3u);
  EXPECT_EQ(flags, kTMXTileVerticalFlag);

  l->setTileGID(3, Vec2(1, 0));
  l->removeTileAt(Vec2(0, 1));
  nextFrame();
  // The next frame shows cell (1, 0) as gid 3 and the removed cell (0, 1) as empty, and that cell
  // then reads as gid 0.
  EXPECT_TRUE(pixelIs(48, 56, test::kBlue));
  EXPECT_TRUE(pixelIs(16, 40, test::kBlack));
  EXPECT_EQ(l->getTileGIDAt(Vec2(0, 1)), 0u);

  test::LogCapture log;
  // Cells past the 2 x 4 bounds on any side give 0 or null or are ignored, with a log line.
  EXPECT_EQ(l->getTileGIDAt(Vec2(2, 0)), 0u);
  l->setTileGID(1, Vec2(0, -1));
  EXPECT_EQ(l->getTileAt(Vec2(0, 4)), nullptr);
  EXPECT_TRUE(log.contains("outside the 2 x 4 layer"));
}

TEST_F(FastTMXLayerTest, FrameMatchesTheClassicLayer) {
  // Two identical maps from separate files, so the classic and fast layers do not share map info.
  const std::vector<uint32_t> tiles = {1, 2, 3, 4, 0, 1, 2, 0};
  TMXMapInfo* map = info(layerElement("l", 2, 4, tiles), 2, 4, 32, 16, "orthogonal",
                         tilesetElement("tiles", 1, 32, 16, "tiles.png"));
  TMXMapInfo* other = info(layerElement("l", 2, 4, tiles), 2, 4, 32, 16, "orthogonal",
                           tilesetElement("tiles", 1, 32, 16, "tiles.png"));
  ASSERT_NE(map, nullptr);
  ASSERT_NE(other, nullptr);
  TMXLayer* classic = TMXLayer::create(other->getTilesets().at(0), other->getLayers().at(0), other);
  FastLayer* fast = FastLayer::create(map->getTilesets().at(0), map->getLayers().at(0), map);
  ASSERT_NE(classic, nullptr);
  ASSERT_NE(fast, nullptr);
  fast->retain();  // past the first frame's pool
  classic->setupTiles();
  fast->setupTiles();
  drawFrame(classic);
  std::vector<test::Pixel> expected;
  // Samples the classic frame on an 8 x 8 grid, 8 pixels apart starting at 4, and then compares
  // the fast frame at the same points.
  for (int y = 4; y < 64; y += 8)
    for (int x = 4; x < 64; x += 8) expected.push_back(target->pixel(x, y));
  drawFrame(fast);
  fast->release();
  size_t i = 0;
  for (int y = 4; y < 64; y += 8)
    for (int x = 4; x < 64; x += 8) EXPECT_TRUE(pixelIs(x, y, expected[i++])) << x << "," << y;
}

TEST_F(FastTMXLayerTest, IsometricRowsDrawInDepthOrder) {
  // Cells (0, 0) red at z -3 and (1, 0) blue at z -2 of a 2 x 1 map overlap
  // over x 32..48, y 16..24: the nearer, blue, is drawn last.
  FastLayer* l = layer(layerElement("l", 2, 1, {1, 3}, "", "base64", kAutomaticZ), 2, 1, 32, 16, "isometric");
  ASSERT_NE(l, nullptr);
  // Lifts the layer 16 pixels so the half-height rows fall inside the view.
  l->setPosition(0, 16);
  drawFrame(l);
  EXPECT_TRUE(pixelIs(40, 20, test::kBlue));
  EXPECT_TRUE(pixelIs(20, 28, test::kRed));
  EXPECT_TRUE(pixelIs(56, 12, test::kBlue));
}

TEST_F(FastTMXLayerTest, CellsOfNoSizeShowNothing) {
  // Tile width 0 gives cells of no size, so the culling finds none visible.
  FastLayer* l = layer(layerElement("l", 2, 2, filled(4)), 2, 2, 0, 16);
  ASSERT_NE(l, nullptr);
  drawFrame(l);
  EXPECT_EQ(visibleTiles(l), 0);
}

// Positions a script may set (far off, infinite, NaN) cull every cell without
// an unchecked conversion.
TEST_F(FastTMXLayerTest, HostilePositionsCullEveryCell) {
  FastLayer* l = layer(layerElement("l", 4, 4, filled(16)), 4, 4, 32, 16);
  ASSERT_NE(l, nullptr);
  drawFrame(l);
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Far, infinite and NaN positions; each must leave zero visible tiles.
  const Vec2 positions[] = {{1e30f, 1e30f}, {-1e30f, -1e30f}, {inf, -inf}, {-inf, inf}, {nan, nan}};
  for (const Vec2& p : positions) {
    l->setPosition(p);
    nextFrame();
    EXPECT_EQ(visibleTiles(l), 0) << p.x << ", " << p.y;
  }
}

TEST_F(FastTMXLayerTest, TheMapMakesFastLayers) {
  const std::string text =
      mapText(tilesetElement("tiles", 1, 32, 16, "tiles.png") + layerElement("A", 2, 4, filled(8)) +
                  layerElement("B", 2, 2, filled(4), " visible=\"0\"") + layerElement("C", 2, 4, filled(8, 3)),
              2, 4, 32, 16);
  auto* map = experimental::TMXTiledMap::create(dir.write("fast.tmx", text));
  ASSERT_NE(map, nullptr);
  // Layer B is invisible and not made, so the map holds two children and C's z order is its index,
  // 1, among the visible layers.
  ASSERT_EQ(map->getChildrenCount(), 2);
  FastLayer* c = map->getLayer("C");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getLocalZOrder(), 1);  // the index among the visible layers
  EXPECT_EQ(map->getLayer("B"), nullptr);
  EXPECT_EQ(map->getDescription(), "<FastTMXTiledMap | Tag = -1, Layers = 2");
  drawFrame(map);
  EXPECT_TRUE(pixelIs(16, 56, test::kBlue));  // C above A
}

TEST_F(FastTMXLayerTest, ManyCellsAreDrawnInBlocks) {
  int others = 0;  // the frame's own draws
  {
    test::GLCallRecorder calls;
    drawFrame(Node::create());
    // The draws an empty frame makes on its own, subtracted later so only the layer's draws are
    // counted.
    others = calls.count("glDrawElements");
  }
  // 130 x 130 filled cells: 16,900 quads, two blocks.
  FastLayer* l = layer(layerElement("l", 130, 130, filled(130 * 130)), 130, 130, 1, 1,
                       "orthogonal", tilesetElement("tiles", 1, 1, 1, "tiles.png"));
  ASSERT_NE(l, nullptr);
  // Scales the 130-pixel layer down to the 64-pixel view so every cell is visible.
  l->setScale(64.0f / 130.0f);
  test::GLCallRecorder calls;
  drawFrame(l);
  ASSERT_EQ(l->getBlocks().size(), 2u);
  // The first block is full at kMaxQuadsPerBlock and the second holds the rest, and each block
  // takes one draw.
  EXPECT_EQ(l->getBlocks()[0].quads.size(), size_t(FastLayer::kMaxQuadsPerBlock));
  EXPECT_EQ(l->getBlocks()[1].quads.size(), size_t(130 * 130 - FastLayer::kMaxQuadsPerBlock));
  EXPECT_EQ(calls.count("glDrawElements") - others, 2);
  EXPECT_EQ(visibleTiles(l), 130 * 130);
  EXPECT_TRUE(pixelIs(1, 1, test::kRed));
  EXPECT_TRUE(pixelIs(62, 62, test::kRed));
}

// A block scrolled out of view draws nothing more; a block's index upload
// covers the visible tiles only (one upload for one vertex z).
TEST_F(FastTMXLayerTest, BlocksOutOfViewDrawNothing) {
  int others = 0;
  {
    test::GLCallRecorder calls;
    drawFrame(Node::create());
    others = calls.count("glDrawElements");
  }
  // 130 x 130 cells of 32 x 32: block 0 holds rows 0 to 125 and 4 cells of row 126.
  FastLayer* l = layer(layerElement("l", 130, 130, filled(130 * 130)), 130, 130, 32, 32);
  ASSERT_NE(l, nullptr);
  // The top rows, all in block 0, fill the view, so one draw.
  l->setPosition(-10 * 32, 64 - 130 * 32);  // the top rows
  {
    test::GLCallRecorder calls;
    drawFrame(l);
    ASSERT_EQ(l->getBlocks().size(), 2u);
    EXPECT_EQ(calls.count("glDrawElements") - others, 1);
  }
  l->setPosition(-10 * 32, 0);  // the bottom rows: block 1 alone
  test::GLCallRecorder calls;
  nextFrame();
  EXPECT_EQ(calls.count("glDrawElements") - others, 1);
  // One index upload covering block 1's visible tiles, which all share one vertex z.
  EXPECT_EQ(calls.count("glBufferSubData"), 1);
  EXPECT_TRUE(pixelIs(16, 8, test::kRed));  // the bottom row's 32 x 16 tile
}

// After releaseMap the layer keeps drawing and culling its tiles from the
// vertex buffers; GID operations are refused, logged.
TEST_F(FastTMXLayerTest, ReleasedMapKeepsDrawing) {
  FastLayer* l = layer(layerElement("l", 20, 20, filled(400)), 20, 20, 32, 16);
  ASSERT_NE(l, nullptr);
  l->setPosition(0, 64 - 20 * 16);
  // The map is released before the first draw, so the tiles come from the vertex buffers that
  // setupTiles built.
  l->releaseMap();
  drawFrame(l);
  EXPECT_GE(visibleTiles(l), 8);
  EXPECT_TRUE(pixelIs(16, 8, test::kRed));
  const std::vector<uint16_t> before = l->getBlocks()[0].indices;
  l->setPosition(-5 * 32, 64 - 20 * 16);
  {
    test::GLCallRecorder calls;
    nextFrame();
    EXPECT_NE(l->getBlocks()[0].indices, before);
    EXPECT_EQ(calls.count("glBufferData") + calls.count("glBufferSubData"), 1);  // indices only
  }
  EXPECT_TRUE(pixelIs(16, 8, test::kRed));

  // With the map released, tile lookups give null or 0 and edits are refused with a log line, so
  // the following frame still shows the old tile.
  test::LogCapture log;
  EXPECT_EQ(l->getTileAt(Vec2(0, 0)), nullptr);
  EXPECT_EQ(l->getTileGIDAt(Vec2(0, 0)), 0u);
  l->setTileGID(2, Vec2(1, 1));
  l->removeTileAt(Vec2(1, 1));
  EXPECT_TRUE(log.contains("layer \"l\" has no tile array"));
  nextFrame();
  EXPECT_TRUE(pixelIs(16, 8, test::kRed));
}

// Children come only from getTileAt; the setters place the tiles again.
TEST_F(FastTMXLayerTest, ChildrenAndSetters) {
  FastLayer* l = layer(layerElement("l", 2, 4, filled(8)), 2, 4, 32, 16);
  ASSERT_NE(l, nullptr);
  test::LogCapture log;
  // Every addChild overload is refused with a log line, leaving no children.
  l->addChild(Sprite::create(), 0, 5);
  l->addChild(Sprite::create(), 0, std::string("s"));
  l->addChild(Sprite::create());
  EXPECT_EQ(l->getChildrenCount(), 0);
  EXPECT_TRUE(log.contains("layer \"l\" takes no children"));
  // getTileAt is the one way a child appears: the tile's sprite.
  ASSERT_NE(l->getTileAt(Vec2(1, 0)), nullptr);
  EXPECT_EQ(l->getChildrenCount(), 1);

  // Cell (1, 0) of 4 rows of 32 x 16 sits at x 32, y (4 − 1) × 16 = 48; with 16 x 8 tiles the same
  // sums give (16, 24).
  EXPECT_EQ(l->getPositionAt(Vec2(1, 0)), Vec2(32, 48));
  l->setMapTileSize(Size(16, 8));
  EXPECT_EQ(l->getPositionAt(Vec2(1, 0)), Vec2(16, 24));
  l->setLayerOrientation(TMXOrientationStaggered);
  // As staggered, getPositionAt returns the cell itself.
  EXPECT_EQ(l->getPositionAt(Vec2(1, 0)), Vec2(1, 0));
  TMXTilesetInfo* tileset = l->getTileSet();
  // A null tileset is refused: the old one stays, with a log line.
  l->setTileSet(nullptr);
  EXPECT_EQ(l->getTileSet(), tileset);
  EXPECT_TRUE(log.contains("keeps its tileset"));
}

}  // namespace
}  // namespace kite
