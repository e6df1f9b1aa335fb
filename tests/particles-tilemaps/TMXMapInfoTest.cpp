/*
 * Exercises the TMX map reader, which turns map text or a map file into tilesets, layers of
 * decoded tile ids, properties and object groups, and which refuses sizes, paths and amounts that
 * pass its limits. Each test builds map text with the fixture helpers, parses it through
 * createWithXML or create, then checks the returned info objects and the log lines that LogCapture
 * collects. File-based tests write their map and tileset files into a TempDir, so relative names
 * resolve against that folder. The layer cell limit is a static setting shared by every later
 * parse, so the test that lowers it restores it.
 */
#include "particles-tilemaps/TMXMapInfo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "particles-tilemaps/TMXFixtures.h"
#include "particles-tilemaps/TMXObjectGroup.h"
#include "support/ClearPool.h"
#include "support/LogCapture.h"
#include "support/PeakHeap.h"
#include "support/TempDir.h"

namespace kite {
namespace {

using test::dataElement;
using test::layerElement;
using test::mapText;
using test::tilesetElement;

// Copies a layer's ids, width times height of them, into a vector so whole layers compare with
// EXPECT_EQ; a 3 x 2 layer gives six ids, and a null layer or a null tile array gives an empty
// vector.
std::vector<uint32_t> tilesOf(const TMXLayerInfo* layer) {
  if (!layer || !layer->_tiles) return {};
  // The count comes from _layerSize alone, so this relies on the reader allocating at least that
  // many ids whenever _tiles is set.
  const size_t n = size_t(layer->_layerSize.width * layer->_layerSize.height);
  return std::vector<uint32_t>(layer->_tiles, layer->_tiles + n);
}

// The defaults give a 10 x 10 map of 32 x 32 tiles; "res" is the folder that relative image names
// join, as "res/t.png" at the end of the first test shows.
TMXMapInfo* parse(const std::string& body, int w = 10, int h = 10, int tw = 32, int th = 32) {
  return TMXMapInfo::createWithXML(mapText(body, w, h, tw, th), "res");
}

TEST(TMXMapInfoTest, TilesetsAndTheirFirstGids) {
  test::TempDir dir;
  dir.write("two.tsx",
            "<tileset name=\"ext\" tilewidth=\"16\" tileheight=\"16\"><image source=\"ext.png\"/></tileset>");
  dir.write("pair.tsx",
            "<tilesets><tileset name=\"a\" tilewidth=\"8\" tileheight=\"8\"/><tileset name=\"b\" tilewidth=\"8\" "
            "tileheight=\"8\"/></tilesets>");
  const std::string tmx = mapText(tilesetElement("one", 1, 32, 32, "one.png") +
                                      tilesetElement("sixtyfive", 65, 32, 32, "x.png", " spacing=\"2\" margin=\"1\"") +
                                      tilesetElement("negative", -4, 32, 32, "n.png") +
                                      "<tileset firstgid=\"33\" source=\"two.tsx\"/>"
                                      "<tileset firstgid=\"90\" source=\"pair.tsx\"/>",
                                  10, 10, 32, 32);
  TMXMapInfo* info = TMXMapInfo::create(dir.write("map.tmx", tmx));
  ASSERT_NE(info, nullptr);
  const auto& sets = info->getTilesets();
  ASSERT_EQ(sets.size(), 6);
  // Expected first GIDs in declaration order: firstgid -4 is read as 0, and pair.tsx contributes
  // two tilesets, the first taking the 90 from the map element and the second 0.
  const std::vector<uint32_t> firstGids = {1, 65, 0, 33, 90, 0};
  for (size_t i = 0; i < firstGids.size(); ++i) EXPECT_EQ(sets.at(i)->_firstGid, firstGids[i]) << i;
  EXPECT_EQ(sets.at(1)->_spacing, 2);
  EXPECT_EQ(sets.at(1)->_margin, 1);
  // An image named inside the map file joins the map file's folder.
  EXPECT_EQ(sets.at(0)->_sourceImage, dir.path() + "one.png");
  // Paths in a tileset file are taken from the map's folder.
  EXPECT_EQ(sets.at(3)->_sourceImage, dir.path() + "ext.png");
  // The tile size comes from the tileset file, not from the map element.
  EXPECT_EQ(sets.at(3)->_tileSize.width, 16);
  // A map read from text takes its paths from the resource folder.
  TMXMapInfo* fromText = parse(tilesetElement("t", 1, 8, 8, "t.png"));
  ASSERT_NE(fromText, nullptr);
  EXPECT_EQ(fromText->getTilesets().at(0)->_sourceImage, "res/t.png");
}

TEST(TMXMapInfoTest, LayerAttributesAndTileChildren) {
  // "plain" gets seven tile children for its six cells and the check below expects the seventh
  // dropped; 3758096385 is 0xE0000001, GID 1 with the three top flag bits, kept as read.
  TMXMapInfo* info = parse(layerElement("plain", 3, 2, {1, 2, 3, 4, 5, 6, 7}, "", "xml") +
                           layerElement("flags", 1, 1, {3758096385u}, " opacity=\"0.5\" visible=\"0\"", "xml") +
                           layerElement("hidden", 1, 1, {1}, " visible=\"false\" opacity=\"1\" x=\"2\" y=\"3\"", "xml"));
  ASSERT_NE(info, nullptr);
  const auto& layers = info->getLayers();
  ASSERT_EQ(layers.size(), 3);
  EXPECT_EQ(tilesOf(layers.at(0)), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(tilesOf(layers.at(1)), (std::vector<uint32_t>{0xE0000001u}));
  EXPECT_TRUE(layers.at(0)->_visible);
  EXPECT_EQ(layers.at(0)->_opacity, 255);
  EXPECT_FALSE(layers.at(1)->_visible);
  // 0.5 x 255 = 127.5 is stored as 127, so the scaled opacity is truncated, not rounded.
  EXPECT_EQ(layers.at(1)->_opacity, 127);
  EXPECT_FALSE(layers.at(2)->_visible);
  // visible="false" hides just as "0" does, and an opacity of 1 gives the full 255.
  EXPECT_EQ(layers.at(2)->_opacity, 255);
  EXPECT_EQ(layers.at(2)->_offset, Vec2(2, 3));
  // Layers given as tile children set no encoding bit, so the attributes stay at none.
  EXPECT_EQ(info->getLayerAttribs(), TMXLayerAttribNone);
}

// Opacities outside [0, 1] saturate.
TEST(TMXMapInfoTest, LayerOpacitiesOfAnyNumber) {
  // Infinities saturate to their end of 0..255, and NaN is expected to give 0 rather than an
  // undefined conversion.
  const struct {
    const char* text;
    int opacity;
  } cases[] = {{"inf", 255}, {"-inf", 0}, {"1e30", 255}, {"2", 255}, {"-0.5", 0}, {"nan", 0}};
  for (const auto& c : cases) {
    TMXMapInfo* info = parse(layerElement("l", 1, 1, {1}, std::string(" opacity=\"") + c.text + "\"", "xml"));
    ASSERT_NE(info, nullptr) << c.text;
    ASSERT_EQ(info->getLayers().size(), 1) << c.text;
    EXPECT_EQ(info->getLayers().at(0)->_opacity, c.opacity) << c.text;
  }
}

TEST(TMXMapInfoTest, EveryDataElementDecodesByItsOwnEncoding) {
  // Base64 split over lines with leading spaces is expected to decode to the same ids as the flat
  // layer, so whitespace inside the data is skipped.
  const std::string indented = "<layer name=\"lines\" width=\"2\" height=\"1\"><data encoding=\"base64\">\n"
                               "      AQAA\n      AAIA\n      AAA=\n    </data></layer>";
  TMXMapInfo* info = parse(layerElement("flat", 2, 1, {1, 2}) + indented + layerElement("zlib", 2, 1, {3, 4}, "", "zlib") +
                           layerElement("gzip", 2, 1, {5, 6}, "", "gzip") + layerElement("xml", 2, 1, {7, 8}, "", "xml"));
  ASSERT_NE(info, nullptr);
  // Two entries of {1, 2}: one for "flat", one for the indented layer.
  const std::vector<std::vector<uint32_t>> want = {{1, 2}, {1, 2}, {3, 4}, {5, 6}, {7, 8}};
  ASSERT_EQ(info->getLayers().size(), ssize_t(want.size()));
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(tilesOf(info->getLayers().at(i)), want[i]) << i;
  // Attributes gather by OR over every layer, each encoding present adding its bit.
  EXPECT_EQ(info->getLayerAttribs(), TMXLayerAttribNone | TMXLayerAttribBase64 | TMXLayerAttribZlib | TMXLayerAttribGzip);
}

TEST(TMXMapInfoTest, DataThatDoesNotGiveEveryTileLeavesNoTiles) {
  test::LogCapture log;
  // Three ids for a 2 x 2 layer: the layer keeps no tiles and the log names the expected count of
  // 4.
  const std::string shortData = "<layer name=\"short\" width=\"2\" height=\"2\">" + dataElement({1, 2, 3}) + "</layer>";
  // An unknown encoding is logged and left undecoded.
  const std::string csv = "<layer name=\"csv\" width=\"1\" height=\"1\"><data encoding=\"other\">1</data></layer>";
  // This data is expected to fail to inflate, which also leaves the layer without tiles.
  const std::string broken = "<layer name=\"broken\" width=\"1\" height=\"1\"><data encoding=\"base64\" "
                             "compression=\"zlib\">AAAAAAAA</data></layer>";
  // Inflating stops at the layer's bytes: a stream of a million zeros gives one tile.
  std::string bomb = "<layer name=\"bomb\" width=\"1\" height=\"1\"><data encoding=\"base64\" compression=\"zlib\">" +
                     test::base64Encode(test::zlibCompress(std::vector<unsigned char>(1 << 20, 0))) + "</data></layer>";
  TMXMapInfo* info = parse(shortData + csv + broken + bomb);
  ASSERT_NE(info, nullptr);
  const auto& layers = info->getLayers();
  ASSERT_EQ(layers.size(), 4);
  // The first three layers end with a null tile array rather than partial data.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(layers.at(i)->_tiles, nullptr) << i;
  EXPECT_EQ(tilesOf(layers.at(3)), (std::vector<uint32_t>{0}));
  EXPECT_TRUE(log.contains("does not decode to 4 tiles"));
  EXPECT_TRUE(log.contains("encoding \"other\" is not read"));
}

// CSV data gives the same ids as its base64 twin, flag bits included.
TEST(TMXMapInfoTest, CsvDataMatchesItsBase64Twin) {
  // Ids with each flip flag, all three flags, 0 and the 32-bit maximum, so CSV parsing must keep
  // the full unsigned range.
  const std::vector<uint32_t> gids = {1, 0x80000002u, 3, 0x40000001u, 0x20000003u, 2, 0, 0xE0000001u, 4294967295u};
  TMXMapInfo* csv = parse(layerElement("l", 3, 3, gids, "", "csv"));
  TMXMapInfo* base64 = parse(layerElement("l", 3, 3, gids));
  ASSERT_NE(csv, nullptr);
  ASSERT_NE(base64, nullptr);
  EXPECT_EQ(tilesOf(csv->getLayers().at(0)), gids);
  EXPECT_EQ(tilesOf(csv->getLayers().at(0)), tilesOf(base64->getLayers().at(0)));
  // CSV data sets its own attribute bit.
  EXPECT_TRUE(csv->getLayerAttribs() & TMXLayerAttribCSV);
  // Spaces, tabs and both line ends around the ids; ids past the cells are ignored.
  TMXMapInfo* loose = parse("<layer name=\"loose\" width=\"2\" height=\"2\"><data encoding=\"csv\">\r\n"
                            " 5 ,\t6,\r\n7,\n 8 ,9\n</data></layer>");
  ASSERT_NE(loose, nullptr);
  // Five ids for four cells: the 9 lies past the cells and is dropped.
  EXPECT_EQ(tilesOf(loose->getLayers().at(0)), (std::vector<uint32_t>{5, 6, 7, 8}));
}

// CSV data that does not give every cell an id leaves the layer without tiles.
TEST(TMXMapInfoTest, CsvDataThatIsShortOrMalformedLeavesNoTiles) {
  // Each case leaves a 2 x 2 layer with null tiles; a trailing comma and an empty body count as
  // too few ids, an empty field, a letter, a sign or a space inside a number count as no id, and
  // 4294967296, one past 32 bits, is refused instead of wrapped.
  const struct {
    const char* text;
    const char* logged;
  } cases[] = {
      {"1,2,3", "fewer tile ids than cells"},
      {"1,2,3,", "fewer tile ids than cells"},
      {"", "fewer tile ids than cells"},
      {"1,,2,3", "a value that is no tile id"},
      {"1,2,x,4", "a value that is no tile id"},
      {"1,-2,3,4", "a value that is no tile id"},
      {"1 2,3,4", "a value that is no tile id"},
      {"1,4294967296,3,4", "a tile id above 32 bits"},
      {"1,99999999999999999999999,3,4", "a tile id above 32 bits"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    test::LogCapture log;
    TMXMapInfo* info = parse(std::string("<layer name=\"bad\" width=\"2\" height=\"2\"><data encoding=\"csv\">") +
                             c.text + "</data></layer>");
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->getLayers().size(), 1);
    EXPECT_EQ(info->getLayers().at(0)->_tiles, nullptr);
    EXPECT_TRUE(log.contains(std::string("layer \"bad\": CSV tile data holds ") + c.logged));
  }
}

TEST(TMXMapInfoTest, PropertiesGoToTheirOwnerFirstOrLastWins) {
  // Duplicate names resolve per owner: map, layer and object group keep the first value, tile and
  // object properties keep the last.
  TMXMapInfo* info = parse(
      std::string("<properties><property name=\"a\" value=\"first\"/><property name=\"a\" value=\"second\"/></properties>") +
      "<tileset name=\"t\" firstgid=\"5\" tilewidth=\"8\" tileheight=\"8\"><tile id=\"2\"><properties>"
      "<property name=\"k\" value=\"1\"/><property name=\"k\" value=\"2\"/></properties></tile></tileset>" +
      layerElement("l", 1, 1, {1}, "", "base64",
                   "<properties><property name=\"p\" value=\"x\"/><property name=\"p\" value=\"y\"/></properties>") +
      "<objectgroup name=\"g\"><properties><property name=\"gp\" value=\"1\"/></properties>"
      "<object name=\"o\" x=\"1\" y=\"1\"><properties><property name=\"q\" value=\"1\"/>"
      "<property name=\"q\" value=\"2\"/></properties></object>"
      "<property name=\"late\" value=\"1\"/></objectgroup>");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->getProperties().at("a").asString(), "first");
  EXPECT_EQ(info->getLayers().at(0)->getProperties().at("p").asString(), "x");
  // Tile id 2 of a tileset whose firstgid is 5 is stored under GID 5 + 2 = 7.
  EXPECT_EQ(info->getTileProperties().at(7).asValueMap().at("k").asString(), "2");
  TMXObjectGroup* group = info->getObjectGroups().at(0);
  EXPECT_EQ(group->getProperty("gp").asString(), "1");
  // "late" sits directly in the object group, outside its properties element, so the group gets no
  // such property.
  EXPECT_EQ(group->getProperty("late").getType(), Value::Type::NONE);
  EXPECT_EQ(group->getObject("o").at("q").asString(), "2");
}

TEST(TMXMapInfoTest, ObjectsAndTheirPoints) {
  TMXMapInfo* info = parse(
      "<objectgroup name=\"g\"><object name=\"box\" type=\"t\" x=\"12.9\" y=\"3\" width=\"8\" height=\"16\"/>"
      "<object x=\"0\" y=\"0\"><polygon points=\"0,0 10,5 -3,8\"/></object></objectgroup>"
      "<objectgroup name=\"shifted\" x=\"0.084375\"><object name=\"p\"><polyline points=\"0,0 10,5\"/></object>"
      "</objectgroup>");
  ASSERT_NE(info, nullptr);
  const ValueVector& objects = info->getObjectGroups().at(0)->getObjects();
  ASSERT_EQ(objects.size(), 2u);
  const ValueMap& box = objects[0].asValueMap();
  // x 12.9 is kept as 12, so object coordinates are truncated.
  EXPECT_EQ(box.at("x").asFloat(), 12);
  // 301 equals 320 − 3 − 16, the map's 10 rows of 32 pixels less the object's y and height,
  // consistent with y being flipped against the map height.
  EXPECT_EQ(box.at("y").asFloat(), 301);
  EXPECT_EQ(box.at("width").asFloat(), 8);
  EXPECT_EQ(box.at("height").asFloat(), 16);
  EXPECT_EQ(box.at("type").asString(), "t");
  // Objects without a gid or a name still carry those keys, holding no value, so at() does not
  // throw.
  EXPECT_EQ(box.at("gid").getType(), Value::Type::NONE);
  const ValueMap& unnamed = objects[1].asValueMap();
  EXPECT_EQ(unnamed.at("name").getType(), Value::Type::NONE);
  const ValueVector& points = unnamed.at("points").asValueVector();
  ASSERT_EQ(points.size(), 3u);
  // Polygon points keep their sign: -3 stays -3.
  EXPECT_EQ(points[2].asValueMap().at("x").asInt(), -3);
  EXPECT_EQ(points[2].asValueMap().at("y").asInt(), 8);
  // Offset 0.084375 tiles of 32 pixels: 2.7, cut to 2 for points.
  const ValueMap& line = info->getObjectGroups().at(1)->getObjects()[0].asValueMap();
  EXPECT_FLOAT_EQ(info->getObjectGroups().at(1)->getPositionOffset().x, 2.7f);
  const ValueVector& polyline = line.at("polylinePoints").asValueVector();
  ASSERT_EQ(polyline.size(), 2u);
  // Polyline x values 0 and 10 each gain the cut offset 2, giving 2 and 12.
  EXPECT_EQ(polyline[0].asValueMap().at("x").asInt(), 2);
  EXPECT_EQ(polyline[1].asValueMap().at("x").asInt(), 12);
  // The unnamed object is found under the empty name.
  EXPECT_EQ(info->getObjectGroups().at(0)->getObject("").at("x").asFloat(), 0);
}

// Point coordinates and group offsets past the 32-bit range saturate.
TEST(TMXMapInfoTest, PointsPastTheIntRangeSaturate) {
  // Group offsets of ±1e30 added to points up to 3000000000 pass the int range; every x is
  // expected to clamp to INT32_MAX and every y to INT32_MIN.
  TMXMapInfo* info = parse(
      "<objectgroup x=\"1e30\" y=\"-1e30\"><object><polygon points=\"1,-1 3000000000,-3000000000\"/></object>"
      "</objectgroup>");
  ASSERT_NE(info, nullptr);
  const ValueVector& points = info->getObjectGroups().at(0)->getObjects()[0].asValueMap().at("points").asValueVector();
  ASSERT_EQ(points.size(), 2u);
  for (const Value& point : points) {
    EXPECT_EQ(point.asValueMap().at("x").asInt(), INT32_MAX);
    EXPECT_EQ(point.asValueMap().at("y").asInt(), INT32_MIN);
  }
}

TEST(TMXMapInfoTest, RectForGid) {
  // Filled by hand, with no parse: GID 4 less firstgid 1 is index 3, which with 34-pixel steps
  // (tile 32 + spacing 2) in the 100-pixel image lands at column 1, row 1, so x = y = 1 + 34 = 35.
  TMXTilesetInfo tileset;
  tileset._firstGid = 1;
  tileset._tileSize = Size(32, 32);
  tileset._spacing = 2;
  tileset._margin = 1;
  tileset._imageSize = Size(100, 100);
  EXPECT_TRUE(tileset.getRectForGID(4).equals(Rect(35, 35, 32, 32)));
  // Flip bits are masked off before the index is taken.
  EXPECT_TRUE(tileset.getRectForGID(4 | kTMXTileHorizontalFlag).equals(Rect(35, 35, 32, 32)));
  // Tile width plus spacing 0: no columns, every tile on row 0.
  tileset._tileSize = Size(0, 32);
  tileset._spacing = 0;
  EXPECT_TRUE(tileset.getRectForGID(4).equals(Rect(1, 1, 0, 32)));
}

TEST(TMXMapInfoTest, SizesBeyondTheBoundsAreRefused) {
  struct Case {
    const char* what;
    std::string text;
    bool mapLoads;
    int layers;
    int tilesets;
    // An empty `says` skips the check on the log text.
    const char* says = "";  // part of the line that names the fault
  };
  const std::string okLayer = layerElement("ok", 2, 2, {1, 1, 1, 1});
  // Map-level faults (a fractional or negative size, more than 1048576 cells, a tile width of
  // 70000) refuse the whole map; a faulty layer is dropped alone, and tileset faults either drop
  // the tileset or refuse the map as each case states.
  const std::vector<Case> cases = {
      {"map width 12.5", "<map width=\"12.5\" height=\"1\" tilewidth=\"8\" tileheight=\"8\"/>", false, 0, 0,
       "not a whole number"},
      {"negative map height", "<map width=\"1\" height=\"-1\" tilewidth=\"8\" tileheight=\"8\"/>", false, 0, 0},
      {"map beyond the cells", "<map width=\"1025\" height=\"1024\" tilewidth=\"8\" tileheight=\"8\"/>", false, 0, 0,
       "its 1025 x 1024 cells pass the 1048576 cells"},
      {"map tile width 70000", "<map width=\"1\" height=\"1\" tilewidth=\"70000\" tileheight=\"8\"/>", false, 0, 0,
       "tile width or height"},
      {"layer beyond the cells", mapText(layerElement("huge", 1025, 1024, {}) + okLayer, 1, 1, 8, 8), true, 1, 0,
       "\"huge\" refused: its 1025 x 1024 cells pass the 1048576 cells"},
      {"layer 1e52 wide and 0 high",
       mapText("<layer name=\"wide\" width=\"1e52\" height=\"0\"><data encoding=\"base64\">AQAAAA==</data></layer>" +
                   okLayer,
               1, 1, 8, 8),
       true, 1, 0, "\"wide\" refused: its "},
      {"layer height 1.5",
       mapText("<layer name=\"f\" width=\"1\" height=\"1.5\"><data encoding=\"base64\">AQAAAA==</data></layer>" + okLayer,
               1, 1, 8, 8),
       true, 1, 0},
      {"tileset spacing 65536", mapText(tilesetElement("s", 1, 8, 8, "s.png", " spacing=\"65536\""), 1, 1, 8, 8), true, 0, 0},
      {"tileset tile height -8", mapText(tilesetElement("s", 1, 8, -8, "s.png"), 1, 1, 8, 8), false, 0, 0,
       "tileset \"s\" has tiles of \"8\" x \"-8\" pixels"},
      {"tileset tile width 0", mapText(tilesetElement("s", 1, 0, 8, "s.png") + okLayer, 1, 1, 8, 8), false, 0, 0,
       "tileset \"s\" has tiles of \"0\" x \"8\" pixels"},
      {"tileset without a tile size", mapText("<tileset name=\"s\" firstgid=\"1\"/>" + okLayer, 1, 1, 8, 8), false,
       0, 0, "tileset \"s\" has tiles of \"\" x \"\" pixels"},
      {"tileset at the bounds", mapText(tilesetElement("s", 1, 65535, 1, "s.png", " margin=\"65535\""), 1, 1, 8, 8), true, 0, 1},
  };
  for (const Case& c : cases) {
    test::LogCapture log;
    TMXMapInfo* info = TMXMapInfo::createWithXML(c.text, "");
    EXPECT_EQ(info != nullptr, c.mapLoads) << c.what;
    if (*c.says) EXPECT_TRUE(log.contains(c.says)) << c.what;
    if (!info) {
      // Every refused map logs "map refused".
      EXPECT_TRUE(log.contains("map refused")) << c.what;
      continue;
    }
    EXPECT_EQ(info->getLayers().size(), c.layers) << c.what;
    EXPECT_EQ(info->getTilesets().size(), c.tilesets) << c.what;
    // The surviving layer must be "ok", which follows the faulty one, so parsing goes on past a
    // refused layer.
    if (c.layers == 1) {
      EXPECT_EQ(info->getLayers().at(0)->_name, "ok") << c.what;
    }
    // A case that keeps nothing must still log at least one line.
    if (!c.layers && !c.tilesets) {
      EXPECT_FALSE(log.lines().empty()) << c.what;
    }
  }
  // The cell limit is a setting.
  TMXMapInfo::setMaxLayerCells(3);
  // With a limit of 3 the 2 x 2 "ok" layer, 4 cells, is dropped while the map still loads; the
  // next line restores the shared default.
  EXPECT_EQ(TMXMapInfo::createWithXML(mapText(okLayer, 1, 1, 8, 8), "")->getLayers().size(), 0);
  TMXMapInfo::setMaxLayerCells(1024 * 1024);
}

// What a map keeps is bounded by a multiple of its text: layers at the cell
// limit, a polygon of many points or many objects past it refuse the map.
TEST(TMXMapInfoTest, WhatAMapKeepsIsBoundedByItsText) {
  // Concatenates `times` copies of part.
  auto repeat = [](const std::string& part, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += part;
    return text;
  };
  // 1024 x 1024 is exactly the default cell limit, so one such layer is accepted on its own; its
  // data element is empty.
  const std::string capLayer = "<layer name=\"l\" width=\"1024\" height=\"1024\"><data/></layer>";
  struct Case {
    const char* what;
    std::string body;
    bool mapLoads;
  };
  // Four such layers fit what the text may keep and forty do not; 200000 points and 120000 objects
  // likewise pass it and refuse the map.
  const Case cases[] = {
      {"four layers at the cell limit", repeat(capLayer, 4), true},
      {"forty layers at the cell limit", repeat(capLayer, 40), false},
      {"a polygon of 200000 points",
       "<objectgroup><object><polygon points=\"" + repeat("1,2 ", 200000) + "\"/></object></objectgroup>", false},
      {"120000 objects", "<objectgroup>" + repeat("<object/>", 120000) + "</objectgroup>", false},
  };
  for (const Case& c : cases) {
    test::LogCapture log;
    TMXMapInfo* info = TMXMapInfo::createWithXML(mapText(c.body, 1, 1, 8, 8), "");
    EXPECT_EQ(info != nullptr, c.mapLoads) << c.what;
    EXPECT_EQ(log.contains("map refused"), !c.mapLoads) << c.what;
    test::clearPool();
  }
}

// A map whose polygons pass what its text may keep is refused before their
// points are built: the reader's peak heap stays within 25 x the file.
TEST(TMXMapInfoTest, ManyPointsAreRefusedBeforeTheyAreBuilt) {
  // Peak heap counting needs a sanitizer runtime; without one the test is skipped.
  if (!test::PeakHeap::available()) GTEST_SKIP() << "heap counting needs a sanitizer runtime";
  std::string points;
  for (int i = 0; i < 400000; ++i) points += "1,2 ";
  std::string body = "<objectgroup>";
  // Three polygons of 400000 "1,2 " pairs: about 4.8 MB of text and 1.2 million points in all.
  for (int i = 0; i < 3; ++i) body += "<object><polygon points=\"" + points + "\"/></object>";
  body += "</objectgroup>";
  const std::string text = mapText(body, 1, 1, 8, 8);
  test::TempDir dir;
  const std::string path = dir.write("points.tmx", text);
  test::LogCapture log;
  int64_t peak = 0;
  {
    // Only allocations inside this scope count, so the text and log capture made earlier are
    // excluded from the peak.
    test::PeakHeap heap;
    EXPECT_EQ(TMXMapInfo::create(path), nullptr);
    peak = heap.bytes();
  }
  EXPECT_TRUE(log.contains("map refused: its points pass"));
  // A peak under 25 times the file size means the refusal comes before the point values are built.
  EXPECT_LT(peak, 25 * int64_t(text.size())) << "peak " << peak << " for " << text.size() << " bytes";
  test::clearPool();
}

TEST(TMXMapInfoTest, NamesThatLeaveTheFolderAndNestedTilesetFilesAreRefused) {
  test::TempDir dir;
  // A tileset file that names another tileset file is refused.
  dir.write("nested.tsx", "<tileset source=\"nested.tsx\" firstgid=\"1\"/>");
  // A tileset file whose image climbs out of the folder.
  dir.write("up.tsx", "<tileset name=\"up\" tilewidth=\"8\" tileheight=\"8\"><image source=\"../x.png\"/></tileset>");
  // A subfolder below the map's folder is allowed.
  dir.write("sub/inner.tsx", "<tileset name=\"inner\" tilewidth=\"8\" tileheight=\"8\"/>");
  test::LogCapture log;
  // The map names six tilesets: a nested file, a path climbing out, an absolute path, up.tsx, a
  // subfolder file and "abs" with an absolute image path.
  TMXMapInfo* info = TMXMapInfo::create(dir.write(
      "map.tmx", mapText("<tileset firstgid=\"1\" source=\"nested.tsx\"/><tileset firstgid=\"2\" source=\"../up.tsx\"/>"
                         "<tileset firstgid=\"3\" source=\"/etc/passwd\"/><tileset firstgid=\"4\" source=\"up.tsx\"/>"
                         "<tileset firstgid=\"5\" source=\"sub/inner.tsx\"/>" +
                             tilesetElement("abs", 9, 8, 8, "/tmp/abs.png"),
                         1, 1, 8, 8)));
  ASSERT_NE(info, nullptr);
  const auto& sets = info->getTilesets();
  // Only "up" (image refused, left empty), "inner" and "abs" (image refused) survive.
  ASSERT_EQ(sets.size(), 3);
  EXPECT_EQ(sets.at(0)->_name, "up");
  EXPECT_EQ(sets.at(0)->_sourceImage, "");
  EXPECT_EQ(sets.at(1)->_name, "inner");
  // "inner" keeps the firstgid 5 from the map element that named its file.
  EXPECT_EQ(sets.at(1)->_firstGid, 5u);
  EXPECT_EQ(sets.at(2)->_sourceImage, "");
  // An image inside a refused tileset does not reach the tileset before it.
  TMXMapInfo* refused = parse(tilesetElement("ok", 1, 8, 8, "ok.png") +
                              tilesetElement("bad", 2, 8, 8, "bad.png", " spacing=\"-1\""));
  // Spacing -1 refuses "bad", leaving one tileset.
  ASSERT_EQ(refused->getTilesets().size(), 1);
  EXPECT_EQ(refused->getTilesets().at(0)->_sourceImage, "res/ok.png");
  EXPECT_TRUE(log.contains("a tileset file cannot name another"));
  EXPECT_TRUE(log.contains("\"../up.tsx\" refused"));
  EXPECT_TRUE(log.contains("\"/etc/passwd\" refused"));
  EXPECT_TRUE(log.contains("\"../x.png\" refused"));
}

TEST(TMXMapInfoTest, ElementsBeforeTheirOwnerAreIgnored) {
  test::LogCapture log;
  // Each element comes before its owner: an image before any tileset, an object before any group,
  // points outside an object, data outside a layer, a tile child with no data element; "tileset_"
  // is an unknown name.
  TMXMapInfo* info =
      parse("<image source=\"a.png\"/><tileset_/><object name=\"o\"/><polygon points=\"1,1\"/>"
            "<objectgroup name=\"g\"><polyline points=\"1,1\"/></objectgroup><data encoding=\"base64\">AQAAAA==</data>"
            "<layer name=\"l\" width=\"1\" height=\"1\"><tile gid=\"3\"/></layer>");
  ASSERT_NE(info, nullptr);
  // The orientation comes from the map element, unchanged by the stray elements.
  EXPECT_EQ(info->getOrientation(), TMXOrientationOrtho);
  EXPECT_TRUE(info->getObjectGroups().at(0)->getObjects().empty());
  // A layer whose tile child has no data element keeps no tiles.
  EXPECT_EQ(info->getLayers().at(0)->_tiles, nullptr);
  for (const char* line : {"an image outside a tileset", "an object outside an object group", "points outside an object",
                           "tile data outside a layer", "a tile outside a layer's tile data"}) {
    EXPECT_TRUE(log.contains(line)) << line;
  }
}

TEST(TMXMapInfoTest, UnreadableAndOversizedInputFails) {
  test::TempDir dir;
  // truncate extends the empty file to one byte past MAX_FILE_SIZE without writing content, so the
  // size is checked before reading.
  const std::string big = dir.write("big.tmx", "");
  ASSERT_EQ(truncate(big.c_str(), TMXMapInfo::MAX_FILE_SIZE + 1), 0);
  test::LogCapture log;
  EXPECT_EQ(TMXMapInfo::create(big), nullptr);
  EXPECT_TRUE(log.contains("larger than"));
  // A missing file, empty text and unterminated XML each give null.
  EXPECT_EQ(TMXMapInfo::create(dir.path() + "missing.tmx"), nullptr);
  EXPECT_EQ(TMXMapInfo::createWithXML("", ""), nullptr);
  EXPECT_EQ(TMXMapInfo::createWithXML("<map", ""), nullptr);
}

}  // namespace
}  // namespace kite
