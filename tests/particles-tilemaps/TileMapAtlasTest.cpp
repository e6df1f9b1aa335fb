/*
 * Tests the tile-map atlas node, which turns each cell of a 24-bit TGA map with nonzero red into
 * one quad. The quad is textured with the 16 x 16 item that the red value selects, four items a
 * row. SetUp writes a 64 x 32 tile image and a 4 x 2 map into a per-test temporary directory, and
 * load builds the node from them. The tests check quad order, texture coordinates, setTile edits,
 * refused positions and files, and drawn pixels.
 */
#include "particles-tilemaps/TileMapAtlas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Director.h"
#include "foundation/TGAlib.h"
#include "nodes/RenderFixture.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"
#include "support/ImageFixtures.h"
#include "support/LogCapture.h"
#include "support/Pixels.h"
#include "support/TempDir.h"

namespace kite {
namespace {

using test::Bytes;

// Red values of the 4 x 2 map, row by row as the reader delivers them.
const std::vector<int> kMapReds = {1, 0, 2, 0, 0, 3, 0, 0};

// An uncompressed TGA of RGB cells (written as BGR) or of 32-bit pixels.
Bytes mapTga(int w, int h, const std::vector<Color3B>& cells, int bits = 24) {
  // TGA stores each pixel as blue, green, red; 32-bit pixels add an opaque alpha byte.
  Bytes body;
  for (const Color3B& c : cells) {
    body.insert(body.end(), {c.b, c.g, c.r});
    if (bits == 32) body.push_back(255);
  }
  // Image type 2 is uncompressed true colour in the TGA format.
  return test::encodeTga(2, w, h, bits, false, body);
}

// Gives each cell its own green (10 + i) and blue (100 + i) so reads can tell cells apart: cell
// (1, 1) is index 1 * 4 + 1 = 5 and reads (3, 15, 105).
std::vector<Color3B> cellsOf(const std::vector<int>& reds) {
  std::vector<Color3B> cells;
  for (size_t i = 0; i < reds.size(); ++i) cells.emplace_back(uint8_t(reds[i]), uint8_t(10 + i), uint8_t(100 + i));
  return cells;
}

class TileMapAtlasTest : public test::FrameTest {
 protected:
  void SetUp() override {
    test::FrameTest::SetUp();
    // A skipped base fixture has nothing to draw into, so no files are written.
    if (IsSkipped()) return;
    // A 64 x 32 tile image of 16 x 16 items, four a row: yellow, red, green,
    // blue, then four whites.
    const std::vector<std::vector<unsigned char>> colours = {
        {255, 255, 0, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    Bytes rows;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 64; ++x) {
        const std::vector<unsigned char> white = {255, 255, 255, 255};
        // PNG rows run top first, so the upper 16 rows hold the coloured items and x / 16 picks
        // the colour of each 16-pixel column.
        const auto& c = y < 16 ? colours[size_t(x / 16)] : white;
        rows.insert(rows.end(), c.begin(), c.end());
      }
    }
    // Colour type 6 at depth 8 is PNG's 8-bit RGBA layout, matching the four bytes per pixel
    // above.
    test::writeFile(dir.path() + "tiles.png", test::encodePng(64, 32, 6, 8, rows));
    test::writeFile(dir.path() + "map.tga", mapTga(4, 2, cellsOf(kMapReds)));
  }
  void TearDown() override {
    // Empties the texture cache so a texture loaded in one test does not carry into the next.
    Director::getInstance()->getTextureCache()->removeAllTextures();
    test::FrameTest::TearDown();
  }
  TileMapAtlas* load(const std::string& map = "map.tga") {
    return TileMapAtlas::create(dir.path() + "tiles.png", dir.path() + map, 16, 16);
  }
  static const V3F_C4B_T2F_Quad& quad(TileMapAtlas* atlas, int index) {
    // The index is the atlas index from getPositionToAtlasIndex, not a cell position.
    return atlas->getTextureAtlas()->getQuads()[index];
  }

  test::TempDir dir;
};

TEST_F(TileMapAtlasTest, CellsBecomeQuadsColumnByColumn) {
  TileMapAtlas* atlas = load();
  ASSERT_NE(atlas, nullptr);
  // Only the three cells with nonzero red get a quad; 4 x 2 cells of 16 pixels give the 64 x 32
  // content size.
  EXPECT_EQ(atlas->getItemsToRender(), 3);
  EXPECT_EQ(atlas->getTextureAtlas()->getTotalQuads(), 3);
  EXPECT_TRUE(atlas->getContentSize().equals(Size(64, 32)));
  struct Case {
    std::string key;
    int index;
    Vec3 bottomLeft;
    float left;  // texture column of the cell's tile
  };
  const auto& keys = atlas->getPositionToAtlasIndex();
  EXPECT_EQ(keys.size(), 3u);
  // Quads are numbered down each column before the next, so (1, 1) precedes (2, 0). Red 3 is item
  // column 3, so u starts at 3 * 16 / 64 = 0.75; all sit in the top item row, v 0 to 16 / 32 =
  // 0.5.
  for (const Case& c : std::vector<Case>{{"0,0", 0, {0, 0, 0}, 0.25f},
                                         {"1,1", 1, {16, 16, 0}, 0.75f},
                                         {"2,0", 2, {32, 0, 0}, 0.5f}}) {
    ASSERT_EQ(keys.count(c.key), 1u) << c.key;
    EXPECT_EQ(keys.at(c.key).asInt(), c.index) << c.key;
    const auto& q = quad(atlas, c.index);
    EXPECT_EQ(q.bl.vertices, c.bottomLeft) << c.key;
    EXPECT_EQ(q.tr.vertices, c.bottomLeft + Vec3(16, 16, 0)) << c.key;
    EXPECT_FLOAT_EQ(q.bl.texCoords.u, c.left) << c.key;
    EXPECT_FLOAT_EQ(q.tr.texCoords.u, c.left + 0.25f) << c.key;
    EXPECT_FLOAT_EQ(q.tl.texCoords.v, 0.0f) << c.key;
    EXPECT_FLOAT_EQ(q.bl.texCoords.v, 0.5f) << c.key;
  }
  // Green and blue are kept.
  EXPECT_EQ(atlas->getTileAt(Vec2(1, 1)), Color3B(3, 15, 105));
  EXPECT_EQ(atlas->getTileAt(Vec2(1, 0)), Color3B(0, 11, 101));
}

TEST_F(TileMapAtlasTest, SetTile) {
  TileMapAtlas* atlas = load();
  ASSERT_NE(atlas, nullptr);
  // Tile 5 of four a row: column 1, row 1.
  atlas->setTile(Color3B(5, 7, 8), Vec2(1, 1));
  // Item 5 sits at 5 % 4 = 1 and 5 / 4 = 1, so its top-left is u 16 / 64 = 0.25, v 16 / 32 = 0.5.
  EXPECT_FLOAT_EQ(quad(atlas, 1).tl.texCoords.u, 0.25f);
  EXPECT_FLOAT_EQ(quad(atlas, 1).tl.texCoords.v, 0.5f);
  EXPECT_EQ(atlas->getTileAt(Vec2(1, 1)), Color3B(5, 7, 8));

  // Red 0 draws the first item and empties the cell for later edits.
  atlas->setTile(Color3B(0, 1, 2), Vec2(2, 0));
  EXPECT_FLOAT_EQ(quad(atlas, 2).tl.texCoords.u, 0.0f);
  EXPECT_EQ(atlas->getTileAt(Vec2(2, 0)), Color3B(0, 1, 2));
  // The cell now reads red 0, so this edit is ignored.
  atlas->setTile(Color3B(2, 0, 0), Vec2(2, 0));
  EXPECT_EQ(atlas->getTileAt(Vec2(2, 0)), Color3B(0, 1, 2));

  // An empty cell stays empty; no quad is added.
  atlas->setTile(Color3B(1, 0, 0), Vec2(1, 0));
  EXPECT_EQ(atlas->getTileAt(Vec2(1, 0)).r, 0);
  // Quads exist only for cells filled at load, so the count stays 3.
  EXPECT_EQ(atlas->getTextureAtlas()->getTotalQuads(), 3);
}

TEST_F(TileMapAtlasTest, PositionsOffTheCellsAreRefused) {
  TileMapAtlas* atlas = load();
  ASSERT_NE(atlas, nullptr);
  const V3F_C4B_T2F_Quad first = quad(atlas, 0);
  struct Case {
    Vec2 position;
    const char* message;
  };
  for (const Case& c : std::vector<Case>{{{4, 0}, "outside the 4 x 2 map"},
                                         {{-1, 0}, "outside the 4 x 2 map"},
                                         {{0, 2}, "outside the 4 x 2 map"},
                                         {{0.5f, 0}, "is not a cell"}}) {
    test::LogCapture log;
    atlas->setTile(Color3B(2, 0, 0), c.position);
    EXPECT_TRUE(log.contains(c.message)) << c.position.x << "," << c.position.y;
    // getTileAt truncates (0.5, 0) to cell (0, 0), which holds red 1, so only positions outside
    // the map must read back as the default colour.
    if (std::string(c.message) != "is not a cell") {
      EXPECT_EQ(atlas->getTileAt(c.position), Color3B());
    }
  }
  // Quad 0 and cell (0, 0) are untouched.
  EXPECT_EQ(quad(atlas, 0).tl.texCoords.u, first.tl.texCoords.u);
  EXPECT_EQ(atlas->getTileAt(Vec2(0, 0)).r, 1);

  // Once the map is released, reads give the default colour and edits are refused with a log
  // message.
  atlas->releaseMap();
  test::LogCapture log;
  EXPECT_EQ(atlas->getTileAt(Vec2(0, 0)), Color3B());
  atlas->setTile(Color3B(2, 0, 0), Vec2(0, 0));
  EXPECT_TRUE(log.contains("no map"));
}

TEST_F(TileMapAtlasTest, FractionalPositionsReadTheirCell) {
  // Each coordinate is truncated before the index is formed: (3.5, 1.5) is
  // cell (3, 1), the last pixel, never pixel 9 of 8.
  TileMapAtlas* atlas = load();
  ASSERT_NE(atlas, nullptr);
  // Cell (3, 1) is index 1 * 4 + 3 = 7, hence green 17 and blue 107.
  EXPECT_EQ(atlas->getTileAt(Vec2(3.5f, 1.5f)), Color3B(0, 17, 107));
  EXPECT_EQ(atlas->getTileAt(Vec2(1.9f, 1.9f)), Color3B(3, 15, 105));
  test::LogCapture log;
  // setTile refuses fractional positions rather than truncating them like getTileAt, so cell (1,
  // 1) keeps its colour.
  atlas->setTile(Color3B(2, 0, 0), Vec2(1.5f, 1.5f));
  EXPECT_TRUE(log.contains("is not a cell"));
  EXPECT_EQ(atlas->getTileAt(Vec2(1, 1)), Color3B(3, 15, 105));
}

TEST_F(TileMapAtlasTest, UnusableFilesFailCreation) {
  // The same cells as map.tga but in 32-bit pixels.
  test::writeFile(dir.path() + "rgba.tga", mapTga(4, 2, cellsOf(kMapReds), 32));
  test::writeFile(dir.path() + "junk.tga", Bytes{1, 2, 3});
  struct Case {
    std::string tile, map, message;
  };
  // Each case breaks one input: pixel depth, unreadable bytes, a missing map or a missing tile
  // image; each must return null and log its reason.
  for (const Case& c : std::vector<Case>{{"tiles.png", "rgba.tga", "32-bit pixels, 24 needed"},
                                         {"tiles.png", "junk.tga", "cannot load the map"},
                                         {"tiles.png", "none.tga", "cannot load the map"},
                                         {"none.png", "map.tga", "no texture"}}) {
    test::LogCapture log;
    EXPECT_EQ(TileMapAtlas::create(dir.path() + c.tile, dir.path() + c.map, 16, 16), nullptr) << c.map;
    EXPECT_TRUE(log.contains(c.message)) << c.map;
  }
}

TEST_F(TileMapAtlasTest, ANewNodeIsInert) {
  // Built without create, so the node has neither texture nor map.
  auto* atlas = new TileMapAtlas();
  atlas->autorelease();
  atlas->updateAtlasValues();
  atlas->setTile(Color3B(1, 0, 0), Vec2(0, 0));
  EXPECT_EQ(atlas->getTileAt(Vec2(0, 0)), Color3B());
  drawFrame(atlas);
  EXPECT_TRUE(pixelIs(8, 8, test::kBlack));
}

TEST_F(TileMapAtlasTest, Frame) {
  TileMapAtlas* atlas = load();
  ASSERT_NE(atlas, nullptr);
  drawFrame(atlas);
  struct Probe {
    int x, y;
    test::Pixel want;
  };
  // Cell (x, y) covers pixels x * 16 .. and y * 16 .. from the bottom left.
  for (const Probe& p : std::vector<Probe>{{8, 8, test::kRed},
                                           {24, 8, test::kBlack},
                                           {40, 8, test::kGreen},
                                           {24, 24, test::kBlue},
                                           {8, 24, test::kBlack},
                                           {8, 40, test::kBlack}}) {
    // (8, 8) is cell (0, 0), red 1, the red item; (40, 8) is cell (2, 0), green; (24, 24) is cell
    // (1, 1), blue; empty cells and (8, 40), above the 32-pixel-high map, stay black.
    EXPECT_TRUE(pixelIs(p.x, p.y, p.want)) << p.x << "," << p.y;
  }
  // Red 0 selects item 0, yellow; the cell held red 3, so the edit takes effect and nextFrame
  // redraws it.
  atlas->setTile(Color3B(0, 0, 0), Vec2(1, 1));
  nextFrame();
  EXPECT_TRUE(pixelIs(24, 24, test::kYellow));
}

}  // namespace
}  // namespace kite
