// The tile-map and parallax tables and their hand-written entries, from scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "particles-tilemaps/TMXFixtures.h"
#include "scripting/DrawScriptFixture.h"
#include "scripting/LuaErrorCases.h"
#include "support/TempDir.h"

namespace kite {
namespace {

// Fixture that writes a two-tile tileset image and a 2 by 2 map into a temporary folder, then
// hands the map text and that folder to each script as the globals TMX and RES.
class TileMapTablesTest : public test::DrawScriptTest {
 protected:
  // When the base setup leaves no Lua state, setup stops at once and each test then returns at its
  // own check of L.
  void SetUp() override {
    test::DrawScriptTest::SetUp();
    if (!L) return;
    // Both tiles are 8 by 8, one red and one green, matching the tileset's tilewidth and
    // tileheight, so GIDs 1 and 2 each have a rectangle in the image.
    test::writeFile(dir.path() + "tiles.png", test::tilesetPng(8, 8, {{255, 0, 0, 255}, {0, 255, 0, 255}}));
    // Tile id 1 of a tileset with firstgid 1 is GID 2, so its property solid=yes belongs to GID 2
    // and GID 1 has none. The ground layer holds 1, 2 with the TMX horizontal-flip bit 0x80000000
    // set, then 0 and 1, row by row. The hero object sits at x 8, y 0 with height 8, and scripts
    // see its y as 8.
    const std::string tmx = test::mapText(
        "<properties><property name=\"title\" value=\"meadow\"/></properties>"
        "<tileset name=\"t\" firstgid=\"1\" tilewidth=\"8\" tileheight=\"8\"><image source=\"tiles.png\"/>"
        "<tile id=\"1\"><properties><property name=\"solid\" value=\"yes\"/></properties></tile></tileset>" +
            test::layerElement("ground", 2, 2, {1, 2 | 0x80000000u, 0, 1}) +
            "<objectgroup name=\"spawns\"><object name=\"hero\" x=\"8\" y=\"0\" width=\"8\" height=\"8\"/></objectgroup>",
        2, 2, 8, 8);
    // The text and resource folder reach the script as globals.
    lua_pushlstring(L, tmx.data(), tmx.size());
    // The whole text goes in as one string, so it is parsed with createWithXML and never read back
    // from disk.
    lua_setglobal(L, "TMX");
    std::string folder = dir.path();
    // dir.path() ends with a separator, as the tiles.png join above relies on; dropping it lets
    // scripts write RES .. '/missing.tmx'.
    folder.pop_back();
    lua_pushstring(L, folder.c_str());
    lua_setglobal(L, "RES");
  }
  // Lives as long as the fixture, so tiles.png stays on disk while every script in the test runs.
  test::TempDir dir;
};

// Lookups return nil for absent properties, layers and GIDs. getTileGIDAt returns the flip bits as
// a second value, negative when the top bit is set. With a row-major index on a 2-wide layer,
// setTiles({2, 2, 1}) puts its third GID at x 0, y 1, and x 1, y 1 reads 0 afterwards. A map
// description has no retain, yet its layer entries do.
TEST_F(TileMapTablesTest, MapsLayersObjectsAndProperties) {
  // Skips the test when setup made no Lua state.
  if (!L) return;
  // run returns the script's error text, so an empty string means every assert in the chunk
  // passed.
  EXPECT_EQ(run(R"(
    local map = kt.TMXTiledMap:createWithXML(TMX, RES)
    assert(map, 'no map')
    assert(map:getMapSize().width == 2 and map:getTileSize().height == 8)
    assert(map:getProperty('title') == 'meadow')
    assert(map:getProperty('missing') == nil)
    assert(map:getPropertiesForGID(2).solid == 'yes')
    assert(map:getPropertiesForGID(1) == nil)
    local layer = map:getLayer('ground')
    assert(tolua.type(layer) == 'kt.TMXLayer')
    assert(map:getLayer('sky') == nil)
    local group = map:getObjectGroup('spawns')
    assert(tolua.type(group) == 'kt.TMXObjectGroup')
    local objects = group:getObjects()
    assert(#objects == 1 and objects[1].name == 'hero' and objects[1].x == 8 and objects[1].y == 8)
    assert(#map:getObjectGroups() == 1)
    assert(next(kt.TMXObjectGroup:new():getObjects()) == nil)

    local gid, flags = layer:getTileGIDAt({x = 1, y = 0}, 0)
    assert(gid == 2 and flags < 0, 'flags ' .. tostring(flags))
    gid, flags = layer:getTileGIDAt({x = 0, y = 1})
    assert(gid == 0 and flags == 0)
    assert(layer:setTileGID(1, {x = 0, y = 1}, 0x40000000) == layer)
    gid, flags = layer:getTileGIDAt({x = 0, y = 1}, 0)
    assert(gid == 1 and flags == 0x40000000)
    assert(layer:setTileGID(2, {x = 0, y = 1}) == layer)
    assert(layer:getTileGIDAt({x = 0, y = 1}) == 2)
    assert(layer:setTiles({2, 2, 1}) == layer)
    assert(layer:getTileGIDAt({x = 0, y = 1}) == 1 and layer:getTileGIDAt({x = 1, y = 1}) == 0)
    assert(tolua.type(layer:getTileAt({x = 0, y = 0})) == 'kt.Sprite')

    local info = kt.TMXMapInfo:createWithXML(TMX, RES)
    assert(#info:getLayers() == 1 and #info:getTilesets() == 1)
    assert(info:getTileProperties()['2'].solid == 'yes')
    assert(info.retain == nil, 'a map description has no retain')
    assert(type(info:getLayers()[1].retain) == 'function')
    local rect = info:getTilesets()[1]:getRectForGID(1)
    assert(rect.width == 8)

    local parallax = kt.ParallaxNode:create()
    local child = kt.Node:create()
    assert(parallax:addChild(child, 0, {x = 0.5, y = 0.5}, {x = 10, y = 20}) == parallax)
    assert(child:getPositionX() == 10 and parallax:getChildrenCount() == 1)
  )"),
            "");
}

// Each case runs the setup chunk, calls the listed function with the listed arguments, and
// compares the error text exactly, trailing spaces and newlines included.
TEST_F(TileMapTablesTest, ErrorTexts) {
  if (!L) return;
  const std::string setup =
      "local map = kt.TMXTiledMap:createWithXML(TMX, RES) local layer = map:getLayer('ground') "
      "local parallax = kt.ParallaxNode:create() local node = kt.Node:create()";
  // Counts leave out self. A third setTileGID argument that is no number is reported as 3 against
  // 2, though the three-number form works in the test above. An empty table for setTiles fails on
  // its length, a table where getLayer wants a name reports invalid arguments, and
  // TMXMapInfo:create's text ends with a newline and then a space.
  const std::vector<test::LuaErrorCase> cases = {
      {"layer.setTileGID, layer, 1, {x = 0, y = 0}, 'x'",
       "kt.TMXLayer:setTileGID has wrong number of arguments: 3, was expecting 2 \n"},
      {"layer.getTileGIDAt, layer", "kt.TMXLayer:getTileGIDAt has wrong number of arguments: 0, was expecting 1 \n"},
      {"layer.setTiles, layer", "kt.TMXLayer:setTiles has wrong number of arguments: 0, was expecting 1 \n"},
      {"layer.setTiles, layer, {}", "Table's len equal 0"},
      {"map.getPropertiesForGID, map",
       "kt.TMXTiledMap:getPropertiesForGID has wrong number of arguments: 0, was expecting 1 \n"},
      {"parallax.addChild, parallax, node, 0",
       "kt.ParallaxNode:addChild has wrong number of arguments: 2, was expecting 4 \n"},
      {"map.getLayer, map, {}", "invalid arguments in function 'lua_kite_TMXTiledMap_getLayer'"},
      {"kt.TMXMapInfo.create, kt.TMXMapInfo",
       "kt.TMXMapInfo:create has wrong number of arguments: 0, was expecting 1\n "},
      {"layer.getTileAt, layer", "kt.TMXLayer:getTileAt has wrong number of arguments: 0, was expecting 1 \n"},
  };
  // The streamed call names the failing case, since several cases share one message shape.
  for (const auto& c : cases) EXPECT_EQ(test::luaErrorOf(L, setup, c.call), c.message) << c.call;
}

// The fast map and layer in module ktexp: their own types, the core types of
// the records, setTileGID by count, nil records refused.
TEST_F(TileMapTablesTest, ExperimentalMapAndLayer) {
  // Skips the test when setup made no Lua state.
  if (!L) return;
  // ktexp.TMXTiledMap has no new entry of its own while ktexp.TMXLayer does, and the map's object
  // groups and the layer's tileset keep their kt types. Tile sprites take a tag equal to x + y *
  // width, so (1, 1) on this 2-wide layer gets tag 3. Renaming the layer also changes which name
  // getLayer finds it under. A missing file gives nil rather than an error.
  EXPECT_EQ(run(R"(
    local registry = debug.getregistry()
    assert(type(ktexp) == 'table' and rawget(registry['ktexp.TMXTiledMap'], 'new') == nil)
    assert(type(rawget(registry['ktexp.TMXLayer'], 'new')) == 'function')
    local map = ktexp.TMXTiledMap:createWithXML(TMX, RES)
    assert(tolua.type(map) == 'ktexp.TMXTiledMap', tolua.type(map))
    assert(map:getMapSize().width == 2 and map:getTileSize().height == 8 and map:getMapOrientation() == 0)
    assert(map:getProperty('title') == 'meadow' and map:getPropertiesForGID(2).solid == 'yes')
    assert(tolua.type(map:getObjectGroup('spawns')) == 'kt.TMXObjectGroup' and #map:getObjectGroups() == 1)
    assert(map:getLayer('sky') == nil)
    local layer = map:getLayer('ground')
    assert(tolua.type(layer) == 'ktexp.TMXLayer', tolua.type(layer))
    assert(layer:getLayerName() == 'ground' and layer:getLayerSize().width == 2 and layer:getMapTileSize().width == 8)
    assert(tolua.type(layer:getTileSet()) == 'kt.TMXTilesetInfo')
    local at = layer:getPositionAt({x = 1, y = 0})
    assert(at.x == 8 and at.y == 8, at.x .. ',' .. at.y)
    assert(layer:setTileGID(1, {x = 0, y = 1}, 0x40000000) == layer)
    assert(layer:setTileGID(2, {x = 1, y = 1}) == layer)
    assert(tolua.type(layer:getTileAt({x = 1, y = 1})) == 'kt.Sprite')
    assert(layer:getTileAt({x = 1, y = 1}):getTag() == 3)
    assert(layer:removeTileAt({x = 1, y = 1}) == layer and layer:getTileAt({x = 1, y = 1}) == nil)
    assert(layer:setLayerName('top'):getLayerName() == 'top' and map:getLayer('top') == layer)
    assert(tolua.type(ktexp.TMXLayer:new()) == 'ktexp.TMXLayer')
    assert(ktexp.TMXTiledMap:create(RES .. '/missing.tmx') == nil)
    local info = kt.TMXMapInfo:createWithXML(TMX, RES)
    local made = ktexp.TMXLayer:create(info:getTilesets()[1], info:getLayers()[1], info)
    assert(tolua.type(made) == 'ktexp.TMXLayer' and made:getLayerSize().height == 2)
    map:addChild(made)
    assert(tolua.type(map:getChildByTag(made:getTag())) ~= nil)
  )"),
            "");
  // The map comes from ktexp, but the inputs for ktexp.TMXLayer:create come from a kt.TMXMapInfo
  // built from the same text.
  const std::string setup =
      "local map = ktexp.TMXTiledMap:createWithXML(TMX, RES) local layer = map:getLayer('ground') "
      "local info = kt.TMXMapInfo:createWithXML(TMX, RES)";
  // A nil tileset for create and a nil sprite for setupTileSprite report invalid arguments, not a
  // count. The message for new names the type as TMXLayer:TMXLayer. Passing the map as self to a
  // layer entry reports invalid self.
  const std::vector<test::LuaErrorCase> cases = {
      {"layer.setTileGID, layer, 1", "ktexp.TMXLayer:setTileGID has wrong number of arguments: 1, was expecting 2 \n"},
      {"layer.setTileGID, layer, 1, {x = 0, y = 0}, 'x'",
       "ktexp.TMXLayer:setTileGID has wrong number of arguments: 3, was expecting 2 \n"},
      {"ktexp.TMXLayer.create, ktexp.TMXLayer, nil, info:getLayers()[1], info",
       "invalid arguments in function 'lua_kite_experimental_TMXLayer_create'"},
      {"ktexp.TMXLayer.create, ktexp.TMXLayer, info:getTilesets()[1]",
       "ktexp.TMXLayer:create has wrong number of arguments: 1, was expecting 3\n "},
      {"layer.setupTileSprite, layer, nil, {x = 0, y = 0}, 1",
       "invalid arguments in function 'lua_kite_experimental_TMXLayer_setupTileSprite'"},
      {"ktexp.TMXLayer.new, ktexp.TMXLayer, 1",
       "ktexp.TMXLayer:TMXLayer has wrong number of arguments: 1, was expecting 0 \n"},
      {"map.getLayer, map, {}", "invalid arguments in function 'lua_kite_experimental_TMXTiledMap_getLayer'"},
      {"ktexp.TMXTiledMap.createWithXML, ktexp.TMXTiledMap, TMX",
       "ktexp.TMXTiledMap:createWithXML has wrong number of arguments: 1, was expecting 2\n "},
      {"layer.getTileAt, map, {x = 0, y = 0}", "invalid 'self' in function 'lua_kite_experimental_TMXLayer_getTileAt'"},
  };
  // The streamed call names the failing case.
  for (const auto& c : cases) EXPECT_EQ(test::luaErrorOf(L, setup, c.call), c.message) << c.call;
}

// ktexp.TMXLayer:getTileGIDAt: the GID without its flip bits, then 0 or the
// tile's flags (the horizontal flip makes them negative); nothing off the layer.
TEST_F(TileMapTablesTest, ExperimentalTileGIDAt) {
  // Skips the test when setup made no Lua state.
  if (!L) return;
  // With no second argument the flags come back as 0. With any number as the second argument, the
  // real flags come back, so the flipped tile at (1, 0) gives -2147483648, its top bit read as a
  // signed 32-bit value. A position off the 2 by 2 layer, a position that is no table, or a second
  // argument that is no number returns no values at all instead of raising an error.
  EXPECT_EQ(run(R"(
    local layer = ktexp.TMXTiledMap:createWithXML(TMX, RES):getLayer('ground')
    local gid, flags = layer:getTileGIDAt({x = 1, y = 0})
    assert(gid == 2 and flags == 0, tostring(gid) .. ' ' .. tostring(flags))
    gid, flags = layer:getTileGIDAt({x = 1, y = 0}, 7)
    assert(gid == 2 and flags == -2147483648, tostring(flags))
    gid, flags = layer:getTileGIDAt({x = 0, y = 0}, 0)
    assert(gid == 1 and flags == 0)
    assert(select('#', layer:getTileGIDAt({x = 2, y = 0})) == 0)
    assert(select('#', layer:getTileGIDAt({x = -1, y = 1}, 0)) == 0)
    assert(select('#', layer:getTileGIDAt('here')) == 0)
    assert(select('#', layer:getTileGIDAt({x = 0, y = 0}, 'no')) == 0)
  )"),
            "");
  // Unlike the bad arguments above, a call with no arguments still raises the count error.
  const std::string setup = "local layer = ktexp.TMXTiledMap:createWithXML(TMX, RES):getLayer('ground')";
  EXPECT_EQ(test::luaErrorOf(L, setup, "layer.getTileGIDAt, layer"),
            "ktexp.TMXLayer:getTileGIDAt has wrong number of arguments: 0, was expecting 1 \n");
}

}  // namespace
}  // namespace kite
