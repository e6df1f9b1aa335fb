#include "particles-tilemaps/TMXTiledMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/Director.h"
#include "nodes/Layer.h"
#include "nodes/RenderFixture.h"
#include "nodes/Sprite.h"
#include "nodes/SpriteBatchNode.h"
#include "particles-tilemaps/FastTMXLayer.h"
#include "particles-tilemaps/FastTMXTiledMap.h"
#include "particles-tilemaps/TMXFixtures.h"
#include "particles-tilemaps/TMXLayer.h"
#include "renderer/Renderer.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"
#include "support/LogCapture.h"
#include "support/Pixels.h"
#include "support/TempDir.h"

namespace kite {
namespace {

using test::layerElement;
using test::mapText;
using test::tilesetElement;

class TMXTiledMapTest : public test::TilesetFrameTest {
 protected:
  TMXTiledMap* load(const std::string& body, int w, int h, int tw, int th,
                    const std::string& orientation = "orthogonal") {
    static int count = 0;
    const std::string name = "map" + std::to_string(++count) + ".tmx";
    return TMXTiledMap::create(dir.write(name, mapText(body, w, h, tw, th, orientation)));
  }
  std::string tiles(int firstGid = 1) const { return tilesetElement("tiles", firstGid, 32, 16, "tiles.png"); }
};

TEST_F(TMXTiledMapTest, LayersGetIndicesAmongTheVisibleOnes) {
  const std::vector<uint32_t> some(4, 1);
  TMXTiledMap* map = load("<properties><property name=\"p\" value=\"v\"/></properties>" + tiles() +
                              tilesetElement("second", 100, 32, 16, "tiles.png") +
                              layerElement("A", 10, 10, std::vector<uint32_t>(100, 2)) +
                              layerElement("B", 2, 2, some, " visible=\"0\"") +
                              layerElement("C", 20, 5, std::vector<uint32_t>(100, 101)) +
                              layerElement("E", 2, 2, {0, 0, 0, 0}) + layerElement("F", 2, 2, {0, 0, 0, 3}) +
                              "<objectgroup name=\"g\"/>",
                          10, 10, 32, 32);
  ASSERT_NE(map, nullptr);
  struct Want {
    const char* name;
    int index;
    const char* tileset;
  };
  const std::vector<Want> wants = {{"A", 0, "tiles"}, {"C", 1, "second"}, {"F", 3, "tiles"}};
  ASSERT_EQ(map->getChildrenCount(), ssize_t(wants.size()));
  for (const Want& w : wants) {
    TMXLayer* layer = map->getLayer(w.name);
    ASSERT_NE(layer, nullptr) << w.name;
    EXPECT_EQ(layer->getLocalZOrder(), w.index) << w.name;
    EXPECT_EQ(layer->getTag(), w.index) << w.name;
    EXPECT_EQ(layer->getTileSet()->_name, w.tileset) << w.name;
  }
  EXPECT_EQ(map->getLayer("B"), nullptr);
  EXPECT_EQ(map->getLayer("E"), nullptr);
  EXPECT_EQ(map->getLayer("a"), nullptr);
  EXPECT_TRUE(map->getContentSize().equals(Size(640, 320)));
  EXPECT_NE(map->getObjectGroup("g"), nullptr);
  EXPECT_EQ(map->getObjectGroup("h"), nullptr);
  EXPECT_EQ(map->getProperty("p").asString(), "v");
  EXPECT_EQ(map->getProperty("q").getType(), Value::Type::NONE);
  EXPECT_EQ(map->getPropertiesForGID(3).getType(), Value::Type::NONE);
  map->setTag(5);
  EXPECT_EQ(map->getDescription(), "<TMXTiledMap | Tag = 5, Layers = 3");
  EXPECT_EQ(map->getLayer("A")->getDescription(), "<TMXLayer | tag = 0, size = 32,32>");
}

TEST_F(TMXTiledMapTest, TilePropertiesAndAMissingImage) {
  test::LogCapture log;
  TMXTiledMap* map = load("<tileset name=\"t\" firstgid=\"1\" tilewidth=\"32\" tileheight=\"16\"><image source=\"tiles.png\"/>"
                          "<tile id=\"1\"><properties><property name=\"solid\" value=\"1\"/></properties></tile></tileset>" +
                              tilesetElement("gone", 10, 32, 16, "missing.png") + layerElement("a", 1, 1, {2}) +
                              layerElement("b", 1, 1, {10}),
                          1, 1, 32, 16);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->getPropertiesForGID(2).asValueMap().at("solid").asString(), "1");
  EXPECT_NE(map->getLayer("a"), nullptr);
  EXPECT_EQ(map->getLayer("b"), nullptr);
  EXPECT_TRUE(log.contains("no tileset image"));
}

TEST_F(TMXTiledMapTest, PositionsInTheFourOrientations) {
  struct Case {
    const char* orientation;
    int tw, th;
    Vec2 cell, want;
  };
  const std::vector<Case> cases = {
      {"orthogonal", 32, 32, {0, 0}, {0, 288}}, {"orthogonal", 32, 32, {3, 9}, {96, 0}},
      {"isometric", 64, 32, {0, 0}, {288, 288}}, {"hexagonal", 32, 32, {1, 0}, {24, 272}},
      {"hexagonal", 32, 32, {2, 0}, {48, 288}},  {"staggered", 32, 32, {1, 1}, {48, 128}},
  };
  for (const Case& c : cases) {
    TMXTiledMap* map = load(tilesetElement("t", 1, c.tw, c.th, "tiles.png") + layerElement("l", 10, 10, std::vector<uint32_t>(100, 1)),
                            10, 10, c.tw, c.th, c.orientation);
    ASSERT_NE(map, nullptr) << c.orientation;
    TMXLayer* layer = map->getLayer("l");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getPositionAt(c.cell), c.want) << c.orientation << " " << c.cell.x << "," << c.cell.y;
  }
  TMXTiledMap* staggered = load(tiles() + layerElement("l", 2, 2, {1, 1, 1, 1}, " x=\"0\" y=\"1\""), 2, 2, 32, 32, "staggered");
  EXPECT_EQ(staggered->getLayer("l")->getPosition(), Vec2(16, -16));
}

TEST_F(TMXTiledMapTest, VertexZAutomaticOrFixed) {
  auto vertexZ = [&](const char* orientation, const char* value, Vec2 cell) {
    const std::string props = "<properties><property name=\"kt_vertexz\" value=\"" + std::string(value) + "\"/></properties>";
    TMXTiledMap* map = load(tiles() + layerElement("l", 10, 10, std::vector<uint32_t>(100, 1), "", "base64", props), 10, 10,
                            32, 32, orientation);
    Sprite* tile = map->getLayer("l")->getTileAt(cell);
    return tile ? tile->getPositionZ() : 1.0f;
  };
  EXPECT_EQ(vertexZ("orthogonal", "automatic", {4, 3}), -7);
  EXPECT_EQ(vertexZ("isometric", "automatic", {2, 3}), -15);
  EXPECT_EQ(vertexZ("orthogonal", "-3", {5, 5}), -3);
}

TEST_F(TMXTiledMapTest, FlipFlagsBecomeRotationAndFlip) {
  TMXTiledMap* map = load(tiles() + layerElement("l", 1, 1, {1}), 1, 1, 32, 16);
  TMXLayer* layer = map->getLayer("l");
  // A tile sprite takes the flags that setTileGID gives its cell.
  Sprite* sprite = layer->getTileAt(Vec2(0, 0));
  ASSERT_NE(sprite, nullptr);
  struct Case {
    uint32_t flags;
    float rotation;
    bool flipX, flipY;
  };
  const std::vector<Case> cases = {
      {kTMXTileDiagonalFlag | kTMXTileHorizontalFlag, 90, false, false},
      {kTMXTileDiagonalFlag | kTMXTileVerticalFlag, 270, false, false},
      {kTMXFlippedAll, 90, true, false},
      {kTMXTileDiagonalFlag, 270, true, false},
      {kTMXTileHorizontalFlag, 0, true, false},
      {kTMXTileVerticalFlag, 0, false, true},
  };
  uint32_t gid = 1;
  for (const Case& c : cases) {
    gid = 3 - gid;
    layer->setTileGID(gid, Vec2(0, 0), TMXTileFlags(c.flags));
    EXPECT_EQ(layer->getTileAt(Vec2(0, 0)), sprite);
    EXPECT_EQ(sprite->getRotation(), c.rotation) << std::hex << c.flags;
    EXPECT_EQ(sprite->isFlippedX(), c.flipX) << std::hex << c.flags;
    EXPECT_EQ(sprite->isFlippedY(), c.flipY) << std::hex << c.flags;
  }
}

TEST_F(TMXTiledMapTest, TileSpritesAndTileChanges) {
  TMXTiledMap* map = load(tiles() + layerElement("l", 3, 2, {1, 0, 2, 0, 3, 0}), 3, 2, 32, 16);
  TMXLayer* layer = map->getLayer("l");
  TextureAtlas* atlas = layer->getTextureAtlas();
  ASSERT_EQ(atlas->getTotalQuads(), 3);
  // Quads follow the cells: x then y, top row first.
  auto expectCellOrder = [&](const std::vector<Vec2>& cells) {
    ASSERT_EQ(atlas->getTotalQuads(), ssize_t(cells.size()));
    for (size_t i = 0; i < cells.size(); ++i) {
      const Vec2 at = layer->getPositionAt(cells[i]);
      const V3F_C4B_T2F_Quad& q = atlas->getQuads()[i];
      EXPECT_EQ(std::min(q.bl.vertices.x, q.br.vertices.x), at.x) << i;  // a flipped quad swaps its corners
      EXPECT_EQ(atlas->getQuads()[i].bl.vertices.y, at.y) << i;
    }
  };
  expectCellOrder({{0, 0}, {2, 0}, {1, 1}});

  EXPECT_EQ(layer->getTileAt(Vec2(1, 0)), nullptr);
  Sprite* tile = layer->getTileAt(Vec2(2, 0));
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(layer->getTileAt(Vec2(2, 0)), tile);

  layer->setTileGID(2, Vec2(2, 0));  // same value: nothing changes
  EXPECT_EQ(atlas->getTotalQuads(), 3);
  layer->setTileGID(4, Vec2(1, 0));  // an empty cell: a quad in cell order
  expectCellOrder({{0, 0}, {1, 0}, {2, 0}, {1, 1}});
  EXPECT_EQ(tile->getAtlasIndex(), 2);
  EXPECT_EQ(layer->getTileGIDAt(Vec2(1, 0)), 4u);
  layer->setTileGID(2, Vec2(0, 0), kTMXTileHorizontalFlag);
  TMXTileFlags flags;
  EXPECT_EQ(layer->getTileGIDAt(Vec2(0, 0), &flags), 2u);
  EXPECT_EQ(flags, kTMXTileHorizontalFlag);
  layer->setTileGID(0, Vec2(1, 1));  // gid 0 removes the tile
  expectCellOrder({{0, 0}, {1, 0}, {2, 0}});

  // Removing a tile sprite removes its tile.
  layer->removeChild(tile, true);
  EXPECT_EQ(layer->getTileGIDAt(Vec2(2, 0)), 0u);
  expectCellOrder({{0, 0}, {1, 0}});
  layer->removeTileAt(Vec2(0, 0));
  expectCellOrder({{1, 0}});
}

TEST_F(TMXTiledMapTest, RefusedCoordinatesForeignTilesAndReleasedMaps) {
  // Tiles below the first GID (2 and 3 of another tileset) have no quad.
  TMXTiledMap* map = load(tiles(5) + layerElement("l", 2, 2, {5, 2, 3, 6}), 2, 2, 32, 16);
  TMXLayer* layer = map->getLayer("l");
  ASSERT_NE(layer, nullptr);
  TextureAtlas* atlas = layer->getTextureAtlas();
  EXPECT_EQ(atlas->getTotalQuads(), 2);
  EXPECT_EQ(layer->getTileAt(Vec2(1, 0)), nullptr);
  layer->removeTileAt(Vec2(1, 0));
  EXPECT_EQ(layer->getTileGIDAt(Vec2(1, 0)), 0u);
  layer->setTileGID(7, Vec2(0, 1));
  EXPECT_EQ(atlas->getTotalQuads(), 3);
  EXPECT_NE(layer->getTileAt(Vec2(0, 1)), nullptr);

  test::LogCapture log;
  for (const Vec2& outside : {Vec2(-1, 0), Vec2(2, 0), Vec2(0, 2), Vec2(0.5f, -0.5f)}) {
    EXPECT_EQ(layer->getTileAt(outside), nullptr);
    EXPECT_EQ(layer->getTileGIDAt(outside), 0u);
    layer->setTileGID(5, outside);
    layer->removeTileAt(outside);
  }
  EXPECT_EQ(atlas->getTotalQuads(), 3);
  EXPECT_EQ(log.lines().size(), 16u);
  EXPECT_TRUE(log.contains("is outside layer \"l\" of 2 x 2"));

  // A larger layer size set later cannot index past the tile array.
  layer->setLayerSize(Size(100, 100));
  EXPECT_EQ(layer->getTileGIDAt(Vec2(50, 50)), 0u);
  layer->releaseMap();
  log.clear();
  EXPECT_EQ(layer->getTileGIDAt(Vec2(0, 0)), 0u);
  layer->setTileGID(5, Vec2(0, 0));
  EXPECT_TRUE(log.contains("has no tiles (released)"));
  EXPECT_EQ(atlas->getTotalQuads(), 3);

  // Children come from getTileAt only.
  layer->addChild(Sprite::create());
  EXPECT_EQ(layer->getChildrenCount(), 1);
}

TEST_F(TMXTiledMapTest, FractionalCoordinatesAddressTheirCell) {
  // Each coordinate is truncated before the index is formed: (1.5, 1.5) is
  // cell (1, 1), never index 4 of a 2 x 2 array.
  TMXTiledMap* map = load(tiles(5) + layerElement("l", 2, 2, {5, 0, 0, 0}), 2, 2, 32, 16);
  TMXLayer* layer = map->getLayer("l");
  ASSERT_NE(layer, nullptr);
  TextureAtlas* atlas = layer->getTextureAtlas();
  layer->setTileGID(6, Vec2(1.5f, 1.5f));
  EXPECT_EQ(layer->getTiles()[3], 6u);
  EXPECT_EQ(layer->getTileGIDAt(Vec2(1.9f, 1.2f)), 6u);
  ASSERT_EQ(atlas->getTotalQuads(), 2);
  EXPECT_EQ(atlas->getQuads()[1].bl.vertices.x, layer->getPositionAt(Vec2(1, 1)).x);
  EXPECT_EQ(atlas->getQuads()[1].bl.vertices.y, layer->getPositionAt(Vec2(1, 1)).y);
  Sprite* tile = layer->getTileAt(Vec2(1.5f, 1.5f));
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->getPosition(), layer->getPositionAt(Vec2(1, 1)));
  EXPECT_EQ(layer->getTileAt(Vec2(1, 1)), tile);
  layer->setTileGID(5, Vec2(0.5f, 1.5f));
  EXPECT_EQ(layer->getTiles()[2], 5u);
  layer->removeTileAt(Vec2(1.5f, 1.5f));
  EXPECT_EQ(layer->getTiles()[3], 0u);
  EXPECT_EQ(atlas->getTotalQuads(), 2);
}

TEST_F(TMXTiledMapTest, ALayerInfoGivesItsTilesToOneLayer) {
  TMXMapInfo* info = TMXMapInfo::create(dir.write("one.tmx", mapText(tiles() + layerElement("l", 1, 1, {1}), 1, 1, 32, 16)));
  ASSERT_NE(info, nullptr);
  TMXLayerInfo* layerInfo = info->getLayers().at(0);
  TMXTilesetInfo* tileset = info->getTilesets().at(0);
  test::LogCapture log;
  TMXLayer* first = TMXLayer::create(tileset, layerInfo, info);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(layerInfo->_ownTiles);
  EXPECT_EQ(TMXLayer::create(tileset, layerInfo, info), nullptr);
  EXPECT_TRUE(log.contains("another layer took them"));
}

// A layer of more tiles than one draw addresses (130 x 128 full cells) draws
// its bottom rows, the last quads of its atlas, and its tile sprites index
// quads inside the atlas, with no line logged per tile.
TEST_F(TMXTiledMapTest, LayerPastOneDrawDrawsEveryRow) {
  constexpr int kW = 130, kH = 128;
  std::vector<uint32_t> cells(size_t(kW) * kH, 1);  // red
  cells[size_t(kH - 1) * kW] = 2;                   // (0, 127) green
  cells[size_t(kH - 1) * kW + 1] = 3;               // (1, 127) blue
  test::LogCapture log;
  TMXTiledMap* map = load(tiles() + layerElement("l", kW, kH, cells), kW, kH, 32, 16);
  ASSERT_NE(map, nullptr);
  TMXLayer* layer = map->getLayer("l");
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), kW * kH);
  EXPECT_LT(log.lines().size(), 3u);
  Sprite* last = layer->getTileAt(Vec2(kW - 1, kH - 1));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->getAtlasIndex(), kW * kH - 1);
  drawFrame(map);
  EXPECT_TRUE(pixelIs(16, 8, test::kGreen)) << "the bottom row's first tile";
  EXPECT_TRUE(pixelIs(48, 8, test::kBlue)) << "the bottom row's second tile";
  EXPECT_TRUE(pixelIs(16, 56, test::kRed)) << "a tile four rows up";
}

// A layer draws only the rows of its atlas the view can show: the picture
// is what every tile gives, under either projection, moved, scaled and
// turned, and a tile sprite moved into view from a far cell still shows.
TEST_F(TMXTiledMapTest, CulledLayerKeepsThePicture) {
  constexpr int kW = 40, kH = 40;
  std::vector<uint32_t> gids;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) gids.push_back(1 + uint32_t(x + 2 * y) % 4);
  using P = Director::Projection;
  struct Case {
    const char* what;
    P projection;
    Vec2 at;
    float scale, rotation;
  };
  for (const Case& c : {Case{"3D, moved", P::_3D, {-300, -220}, 1, 0}, Case{"2D, moved", P::_2D, {-300, -220}, 1, 0},
                        Case{"3D, scaled and turned", P::_3D, {-500, -100}, 1.5f, 30},
                        Case{"2D, scaled and turned", P::_2D, {-500, -100}, 1.5f, 30},
                        Case{"2D, shrunk and turned", P::_2D, {20, -40}, 0.25f, -70}}) {
    SCOPED_TRACE(c.what);
    Director::getInstance()->setProjection(c.projection);
    TMXTiledMap* map = load(tiles() + layerElement("l", kW, kH, gids), kW, kH, 32, 16);
    ASSERT_NE(map, nullptr);
    map->setPosition(c.at);
    map->setScale(c.scale);
    map->setRotation(c.rotation);
    drawFrame(map);
    TMXLayer* layer = map->getLayer("l");
    std::string first;
    EXPECT_EQ(mismatchedSamples(layer->getNodeToWorldTransform().getInversed(), kW, kH, gids, &first), 0) << first;
    EXPECT_LT(Director::getInstance()->getRenderer()->getDrawnVertices(), 6 * kW * kH / 2);
  }
  // The last cell's tile sprite (drawn last), moved into the view.
  TMXTiledMap* map = load(tiles() + layerElement("l", kW, kH, gids), kW, kH, 32, 16);
  ASSERT_NE(map, nullptr);
  map->setPosition(-320, -240);
  Sprite* far = map->getLayer("l")->getTileAt(Vec2(kW - 1, kH - 1));
  ASSERT_NE(far, nullptr);
  far->setPosition(320 + 16, 240 + 16);  // over cells of other tiles
  drawFrame(map);
  EXPECT_TRUE(pixelIs(32, 24, tileColour(gids.back())));
}

// In every orientation the culled frame is the frame of the layer's whole
// atlas drawn by a plain batch in its place.
TEST_F(TMXTiledMapTest, CulledFrameIsTheFullDraw) {
  constexpr int kW = 40, kH = 40;
  std::vector<uint32_t> gids;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) gids.push_back(1 + uint32_t(3 * x + y) % 4);
  using P = Director::Projection;
  struct Case {
    const char* orientation;
    P projection;
    Vec2 at;
    float scale, rotation;
  };
  for (const Case& c : {Case{"orthogonal", P::_2D, {-500, -100}, 1.5f, 30}, Case{"isometric", P::_3D, {-600, -300}, 1, 0},
                        Case{"isometric", P::_2D, {-400, -500}, 1.25f, -20}, Case{"hexagonal", P::_2D, {-400, -250}, 2, 10},
                        Case{"staggered", P::_3D, {-505, 343}, 1, 45}, Case{"staggered", P::_2D, {-5, -5}, 0.5f, 0}}) {
    SCOPED_TRACE(std::string(c.orientation) + (c.projection == P::_2D ? ", 2D" : ", 3D"));
    Director::getInstance()->setProjection(c.projection);
    TMXTiledMap* map = load(tiles() + layerElement("l", kW, kH, gids), kW, kH, 32, 16, c.orientation);
    ASSERT_NE(map, nullptr);
    map->setPosition(c.at);
    map->setScale(c.scale);
    map->setRotation(c.rotation);
    drawFrame(map);
    std::vector<test::Pixel> culled;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) culled.push_back(target->pixel(x, y));
    TMXLayer* layer = map->getLayer("l");
    TextureAtlas* atlas = layer->getTextureAtlas();
    auto* whole = SpriteBatchNode::createWithTexture(layer->getTexture(), atlas->getTotalQuads());
    ASSERT_NE(whole, nullptr);
    for (ssize_t i = 0; i < atlas->getTotalQuads(); ++i) whole->getTextureAtlas()->insertQuad(&atlas->getQuads()[i], i);
    whole->setPosition(layer->getPosition());
    whole->setBlendFunc(layer->getBlendFunc());
    layer->setVisible(false);
    map->addChild(whole);
    nextFrame();
    int differ = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) differ += pixelIs(x, y, culled[size_t(y * kSize + x)], 0) ? 0 : 1;
    EXPECT_EQ(differ, 0);
    EXPECT_LT(std::count(culled.begin(), culled.end(), test::kBlack), kSize * kSize / 4) << "mostly black";
  }
}

// Only what opaque, untinted quads draw skips the blending and the tint:
// over a white ground, translucent tiles of either map kind, a tinted tile
// sprite and a half-transparent one show as drawn blended and tinted.
TEST_F(TMXTiledMapTest, BlendingAndTintStayWhereTheyShow) {
  test::writeFile(dir.path() + "glass.png", test::tilesetPng(32, 16, {{255, 0, 0, 128}}));
  const std::vector<uint32_t> red(8, 1);
  const std::string glass =
      mapText(tilesetElement("glass", 1, 32, 16, "glass.png") + layerElement("l", 2, 4, red), 2, 4, 32, 16);
  const std::string solid = mapText(tiles() + layerElement("l", 2, 4, red), 2, 4, 32, 16);
  // White half showing through a red tile (how red depends on the map
  // kind's blend of premultiplied texels).
  auto halfRed = [this](int x, int y) {
    const test::Pixel got = target->pixel(x, y);
    if (got[0] > 185 && got[1] > 122 && got[1] < 133 && got[2] == got[1]) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << int(got[0]) << "," << int(got[1]) << "," << int(got[2]);
  };
  struct Case {
    const char* what;
    bool fast;
    const std::string* text;
    void (*edit)(TMXLayer*);
  };
  const Case cases[] = {
      {"classic, translucent tiles", false, &glass, nullptr},
      {"fast, translucent tiles", true, &glass, nullptr},
      {"classic, tile sprites tinted green and half transparent", false, &solid, [](TMXLayer* layer) {
         layer->getTileAt(Vec2(0, 0))->setColor(Color3B(0, 255, 0));
         layer->getTileAt(Vec2(1, 0))->setOpacity(128);
       }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.write(std::string(c.fast ? "fast-" : "classic-") + "blend.tmx", *c.text);
    TMXTiledMap* map = c.fast ? experimental::TMXTiledMap::create(path) : TMXTiledMap::create(path);
    ASSERT_NE(map, nullptr);
    if (c.edit) c.edit(map->getLayer("l"));
    auto* root = Node::create();
    root->addChild(LayerColor::create(Color4B(255, 255, 255, 255)));
    root->addChild(map);
    drawFrame(root);
    if (c.edit) {
      EXPECT_TRUE(pixelIs(16, 56, test::kBlack)) << "green on red";
      EXPECT_TRUE(halfRed(48, 56));
      EXPECT_TRUE(pixelIs(16, 40, test::kRed)) << "an opaque tile";
    } else {
      EXPECT_TRUE(halfRed(16, 40));
    }
  }
}

// A big layer's frame draws the few hundred quads in view, not its 65,536.
TEST_F(TMXTiledMapTest, BigLayerDrawsTheQuadsInView) {
  constexpr int kSide = 256;
  TMXTiledMap* map = load(tiles() + layerElement("l", kSide, kSide, std::vector<uint32_t>(kSide * kSide, 1)), kSide,
                          kSide, 32, 16);
  ASSERT_NE(map, nullptr);
  map->setPosition(-4000, -2000);
  drawFrame(map);
  Renderer* renderer = Director::getInstance()->getRenderer();
  // A 64 x 64 view: 3 columns, 5 rows, a cell more each way for rounding.
  EXPECT_LE(renderer->getDrawnVertices(), 6 * 5 * 7);
  EXPECT_GE(renderer->getDrawnVertices(), 6 * 2 * 4);
  EXPECT_LE(renderer->getDrawnBatches(), 7);
  EXPECT_TRUE(pixelIs(32, 32, test::kRed));
}

// A layer whose tiles pass the most quads an atlas holds is refused as a
// whole, with one line, before any quad is made; the tiles stay its info's.
TEST_F(TMXTiledMapTest, LayerPastTheAtlasBoundIsRefused) {
  TMXMapInfo* info = TMXMapInfo::create(dir.write("one.tmx", mapText(tiles() + layerElement("l", 1, 1, {1}), 1, 1, 32, 16)));
  ASSERT_NE(info, nullptr);
  TMXLayerInfo* layerInfo = info->getLayers().at(0);
  const size_t cells = size_t(TextureAtlas::MAX_CAPACITY) + 1;
  auto* tiles = static_cast<uint32_t*>(std::malloc(cells * sizeof(uint32_t)));
  ASSERT_NE(tiles, nullptr);
  std::fill(tiles, tiles + cells, 1u);
  std::free(layerInfo->_tiles);
  layerInfo->_tiles = tiles;
  layerInfo->_layerSize = Size(float(cells), 1);
  test::LogCapture log;
  EXPECT_EQ(TMXLayer::create(info->getTilesets().at(0), layerInfo, info), nullptr);
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.contains("refused"));
  EXPECT_TRUE(layerInfo->_ownTiles);
}

TEST_F(TMXTiledMapTest, OrthogonalFrame) {
  // Two columns of 32 x 16 tiles, four rows: the frame's 64 x 64.
  TMXTiledMap* map = load(tiles() + layerElement("l", 2, 4, {1, 2, 3, 4, 0, 1, 2, 0}), 2, 4, 32, 16);
  ASSERT_NE(map, nullptr);
  drawFrame(map);
  struct Probe {
    int x, y;
    test::Pixel want;
  };
  for (const Probe& p : std::vector<Probe>{{16, 56, test::kRed},
                                           {48, 56, test::kGreen},
                                           {16, 40, test::kBlue},
                                           {48, 40, test::kWhite},
                                           {16, 24, test::kBlack},
                                           {48, 24, test::kRed},
                                           {16, 8, test::kGreen},
                                           {48, 8, test::kBlack}}) {
    EXPECT_TRUE(pixelIs(p.x, p.y, p.want)) << p.x << "," << p.y;
  }
}

// Tiles of 24 x 24 over a 64 x 32 image: two whole tiles, red and green,
// beside and below them a blue strip no whole tile covers. Both map kinds
// draw the two tiles and name, once for the tileset, the GIDs past them.
TEST_F(TMXTiledMapTest, TilesThatDoNotDivideTheImage) {
  test::Bytes rows;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) {
      const test::Pixel& p = y >= 24 || x >= 48 ? test::kBlue : x < 24 ? test::kRed : test::kGreen;
      rows.insert(rows.end(), p.begin(), p.end());
    }
  }
  test::writeFile(dir.path() + "strip.png", test::encodePng(64, 32, 6 /* RGBA */, 8, rows));
  const std::string text = mapText(tilesetElement("strip", 1, 24, 24, "strip.png") +
                                       layerElement("ground", 2, 2, {1, 2, 3, 9}) + layerElement("top", 2, 1, {2, 5}),
                                   2, 2, 24, 24);
  const std::string path = dir.write("strip.tmx", text);
  using Create = TMXTiledMap* (*)(const std::string&);
  const struct {
    const char* kind;
    Create create;
  } kinds[] = {{"classic", &TMXTiledMap::create},
               {"fast", [](const std::string& file) -> TMXTiledMap* { return experimental::TMXTiledMap::create(file); }}};
  for (const auto& kind : kinds) {
    test::LogCapture log;
    TMXTiledMap* map = kind.create(path);
    ASSERT_NE(map, nullptr) << kind.kind;
    EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                            [](const std::string& line) { return line.find("past its image") != std::string::npos; }),
              1)
        << kind.kind;
    EXPECT_TRUE(log.contains("tileset \"strip\" holds 2 tiles of 24 x 24 in its 64 x 32 image (GIDs 1 to 2); 3 cells "
                             "of layers \"ground\", \"top\" use GIDs 3 to 9, past its image"))
        << kind.kind;
    map->getChildByTag(1)->setVisible(false);
    drawFrame(map);
    EXPECT_TRUE(pixelIs(12, 36, test::kRed)) << kind.kind;    // GID 1, the top row's first cell
    EXPECT_TRUE(pixelIs(36, 36, test::kGreen)) << kind.kind;  // GID 2

    // Tiles taller than the 128 x 16 image: none is whole; the empty cell
    // is no tile, even of a tileset from GID 0.
    log.clear();
    ASSERT_NE(kind.create(dir.write("tall.tmx", mapText(tilesetElement("tall", 0, 32, 32, "tiles.png") +
                                                            layerElement("l", 2, 1, {1, 0}),
                                                        2, 1, 32, 32))),
              nullptr);
    EXPECT_TRUE(log.contains("tileset \"tall\" holds no whole tile of 32 x 32 in its 128 x 16 image; 1 cells of "
                             "layers \"l\" use GIDs 1 to 1, past its image"))
        << kind.kind;
  }
}

// Each of the eight flip combinations turns a tile inside its own cell:
// the diagonal flag swaps the tile's x and y first, then the horizontal and
// vertical flags mirror it. Both map kinds, as loaded and after two rounds
// of setTileGID on the cells' quads and on tile sprites.
TEST_F(TMXTiledMapTest, FlippedTilesTurnInTheirOwnCell) {
  constexpr int kT = 8, kW = 8, kH = 2;  // tiles and cells of 8 x 8
  // Two tiles whose every texel has a colour of its own.
  auto texel = [](int tile, int x, int y) {
    return test::Pixel{uint8_t(20 + 30 * x), uint8_t(20 + 30 * y), uint8_t(tile ? 220 : 40), 255};
  };
  test::Bytes rows;
  for (int y = 0; y < kT; ++y) {
    for (int x = 0; x < 2 * kT; ++x) {
      const test::Pixel p = texel(x / kT, x % kT, y);
      rows.insert(rows.end(), p.begin(), p.end());
    }
  }
  test::writeFile(dir.path() + "texels.png", test::encodePng(2 * kT, kT, 6 /* RGBA */, 8, rows));
  const uint32_t H = kTMXTileHorizontalFlag, V = kTMXTileVerticalFlag, D = kTMXTileDiagonalFlag;
  const uint32_t flips[8] = {0, H, V, H | V, D, D | H, D | V, D | H | V};
  // The top row holds tile 1 under each flip in turn, the bottom row tile 2
  // under them backwards. Each round of edits gives every cell the other
  // tile and another flip; the bottom row's cells are tile sprites from the
  // first round on.
  std::vector<uint32_t> loaded;
  for (int i = 0; i < kW * kH; ++i) loaded.push_back(i < kW ? 1 | flips[i] : 2 | flips[2 * kW - 1 - i]);
  std::vector<std::vector<uint32_t>> rounds(2, loaded);
  for (int i = 0; i < kW * kH; ++i) {
    rounds[0][size_t(i)] = (3 - (loaded[size_t(i)] & kTMXFlippedMask)) | flips[(3 * i + 1) % 8];
    rounds[1][size_t(i)] = (3 - (rounds[0][size_t(i)] & kTMXFlippedMask)) | flips[(5 * i + 2) % 8];
  }
  // The cells of the frame that differ from the tiles turned as their
  // flags say, pixel by pixel.
  auto wrongCells = [&](const std::vector<uint32_t>& cells) {
    std::string wrong;
    for (int row = 0; row < kH; ++row) {
      for (int col = 0; col < kW; ++col) {
        const uint32_t tile = cells[size_t(row * kW + col)];
        int bad = 0;
        std::string first;
        for (int v = 0; v < kT; ++v) {  // v counts down from the cell's top
          for (int u = 0; u < kT; ++u) {
            int x = u, y = v;
            if (tile & V) y = kT - 1 - y;
            if (tile & H) x = kT - 1 - x;
            if (tile & D) std::swap(x, y);
            const int px = col * kT + u, py = (kH - row) * kT - 1 - v;
            auto same = pixelIs(px, py, texel(int((tile & kTMXFlippedMask) - 1), x, y));
            if (!same && bad++ == 0) first = same.message();
          }
        }
        if (bad)
          wrong += "cell (" + std::to_string(col) + ", " + std::to_string(row) + ") flags " +
                   std::to_string(tile >> 29) + ": " + std::to_string(bad) + " pixels differ, first " + first + "\n";
      }
    }
    for (int py = kH * kT; py < kSize; py += 3)
      if (!pixelIs(1, py, test::kBlack) || !pixelIs(kSize - 2, py, test::kBlack))
        wrong += "drawn above the layer at y " + std::to_string(py) + "\n";
    return wrong;
  };
  // One round of edits; `shown` becomes what the cells show. A tile sprite
  // given flags 0 keeps the flip it had; one made by getTileAt has none.
  auto edit = [&](auto* layer, const std::vector<uint32_t>& cells, std::vector<uint32_t>* shown) {
    for (int i = 0; i < kW * kH; ++i) {
      const Vec2 at(float(i % kW), float(i / kW));
      const uint32_t gid = cells[size_t(i)] & kTMXFlippedMask, flags = cells[size_t(i)] & kTMXFlippedAll;
      uint32_t& now = (*shown)[size_t(i)];
      if (i >= kW && !layer->getChildByTag(i)) {
        EXPECT_NE(layer->getTileAt(at), nullptr);
        now &= kTMXFlippedMask;
      }
      layer->setTileGID(gid, at, TMXTileFlags(flags));
      now = gid | (i >= kW && flags == 0 ? now & kTMXFlippedAll : flags);
      TMXTileFlags got;
      EXPECT_EQ(layer->getTileGIDAt(at, &got), gid) << i;
      EXPECT_EQ(got, flags) << i;
    }
  };
  const std::string path = dir.write("flips.tmx", mapText(tilesetElement("texels", 1, kT, kT, "texels.png") +
                                                              layerElement("l", kW, kH, loaded),
                                                          kW, kH, kT, kT));
  for (const bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "fast" : "classic");
    TMXTiledMap* map = fast ? experimental::TMXTiledMap::create(path) : TMXTiledMap::create(path);
    ASSERT_NE(map, nullptr);
    drawFrame(map);
    EXPECT_EQ(wrongCells(loaded), "");
    std::vector<uint32_t> shown = loaded;
    for (size_t r = 0; r < rounds.size(); ++r) {
      SCOPED_TRACE("edit round " + std::to_string(r + 1));
      if (fast)
        edit(static_cast<experimental::TMXTiledMap*>(map)->getLayer("l"), rounds[r], &shown);
      else
        edit(map->getLayer("l"), rounds[r], &shown);
      nextFrame();
      EXPECT_EQ(wrongCells(shown), "");
    }
  }
}

TEST_F(TMXTiledMapTest, IsometricFrame) {
  // Cells of 32 x 16 at (16,16) for (0,0), (32,8) for (1,0), (0,8) for (0,1), (16,0) for (1,1).
  TMXTiledMap* map = load(tiles() + layerElement("l", 2, 2, {1, 2, 3, 4}), 2, 2, 32, 16, "isometric");
  ASSERT_NE(map, nullptr);
  drawFrame(map);
  struct Probe {
    int x, y;
    test::Pixel want;
  };
  for (const Probe& p : std::vector<Probe>{{32, 28, test::kRed},
                                           {58, 12, test::kGreen},
                                           {6, 12, test::kBlue},
                                           {32, 4, test::kWhite},
                                           {32, 40, test::kBlack}}) {
    EXPECT_TRUE(pixelIs(p.x, p.y, p.want)) << p.x << "," << p.y;
  }
}

}  // namespace
}  // namespace kite
