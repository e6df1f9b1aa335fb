// The terrain description table read into the terrain's record.
#include <gtest/gtest.h>

#include <string>

#include "ConversionFixture.h"
#include "scripting/lua-bindings/manual/3d/lua_kite_3d_manual.h"

namespace kite {
namespace {

using TerrainDataTest = test::ConversionTest;

// Absent keys take the defaults; a detail-map entry that is no table keeps
// its map but uses up its place; a map without a size gets 0; maps past
// the fourth are ignored; a value that is no table is refused.
TEST_F(TerrainDataTest, KeysDefaultsAndDetailMaps) {
  Terrain::TerrainData data;
  ASSERT_TRUE(luaval_to_terraindata(L, push("{_heightMapSrc = 'h.png'}"), &data));
  EXPECT_EQ(data._heightMapSrc, "h.png");
  EXPECT_EQ(data._chunkSize.width, 32);
  EXPECT_EQ(data._chunkSize.height, 32);
  EXPECT_FLOAT_EQ(data._mapHeight, 2);
  EXPECT_FLOAT_EQ(data._mapScale, 0.1f);
  EXPECT_EQ(data._detailMapAmount, 0);
  EXPECT_FLOAT_EQ(data._skirtHeightRatio, 1);
  EXPECT_EQ(data._alphaMapSrc, nullptr);

  Terrain::TerrainData maps;
  ASSERT_TRUE(luaval_to_terraindata(
      L,
      push("{_chunkSize = {width = 16, height = 8}, _alphaMapSrc = 'a.png', _detailMapAmount = 2.9, "
           "_mapHeight = 5, _detailMaps = {7, {_detailMapSrc = 'd.png'}, {_detailMapSrc = 3, _detailMapSize = 4}, "
           "{}, {_detailMapSrc = 'fifth'}}}"),
      &maps));
  EXPECT_EQ(maps._chunkSize.width, 16);
  EXPECT_EQ(maps._chunkSize.height, 8);
  EXPECT_STREQ(maps._alphaMapSrc, "a.png");
  EXPECT_EQ(maps._detailMapAmount, 2);
  EXPECT_FLOAT_EQ(maps._mapHeight, 5);
  EXPECT_EQ(maps._detailMaps[0]._detailMapSrc, "");
  EXPECT_FLOAT_EQ(maps._detailMaps[0]._detailMapSize, 35);
  EXPECT_EQ(maps._detailMaps[1]._detailMapSrc, "d.png");
  EXPECT_FLOAT_EQ(maps._detailMaps[1]._detailMapSize, 0);
  EXPECT_EQ(maps._detailMaps[2]._detailMapSrc, "3");
  EXPECT_FLOAT_EQ(maps._detailMaps[2]._detailMapSize, 4);
  EXPECT_FLOAT_EQ(maps._detailMaps[3]._detailMapSize, 0);

  Terrain::TerrainData refused;
  EXPECT_FALSE(luaval_to_terraindata(L, push("'h.png'"), &refused));
  EXPECT_FALSE(luaval_to_terraindata(L, push("{}"), nullptr));
}

}  // namespace
}  // namespace kite
