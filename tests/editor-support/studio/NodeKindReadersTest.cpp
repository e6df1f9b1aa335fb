/*
 * Checks the Sprite, Particle and GameMap studio readers: how their file and blend fields convert
 * from XML, and how each builds or updates a node from a finished table. It also covers the tile
 * map gid check that chooses between a real map and an error label, and a whole layout drawn to
 * pixels. The fixture writes a sprite sheet plist holding one 32 by 16 frame, green.png. Tests
 * that need that frame load the sheet into the SpriteFrameCache themselves, and TearDown destroys
 * the cache so the frame does not carry into the next test. Records are built with nodeKindOptions
 * and nodeKindFile and read back through root.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor-support/studio/ConvertedOptions.h"
#include "editor-support/studio/FlatBuffersSerialize.h"
#include "editor-support/studio/GameMapReader.h"
#include "editor-support/studio/LayoutFixtures.h"
#include "editor-support/studio/ParticleReader.h"
#include "editor-support/studio/SpriteReader.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "editor-support/studio/StudioLoader.h"
#include "editor-support/studio/StudioReaders.h"
#include "nodes/SheetFixtures.h"
#include "nodes/Sprite.h"
#include "nodes/SpriteFrameCache.h"
#include "particles-tilemaps/ParticleSystemQuad.h"
#include "particles-tilemaps/TMXFixtures.h"
#include "particles-tilemaps/TMXMapInfo.h"
#include "particles-tilemaps/TMXTiledMap.h"
#include "support/ClearPool.h"
#include "text/Label.h"

namespace kitestudio {
namespace {

namespace sc = schema;
namespace fb = flatbuffers;
using kitestudio::test::Converted;

// The common settings of a node record with colour and flips.
struct NodeKindSettings {
  std::string name = "n";
  int tag = 0;
  sc::Position position{0, 0};
  sc::Color color{255, 255, 255, 255};
  sc::FlatSize size{0, 0};
  bool flipX = false, flipY = false;
};

// Scale is always 1 and alpha is copied from the colour; the colour, size and flips fill the
// trailing widget fields.
fb::Offset<sc::WidgetOptions> nodeKindOptions(fb::FlatBufferBuilder& b, const NodeKindSettings& s) {
  const sc::Scale scale(1, 1);
  return sc::CreateWidgetOptions(b, b.CreateString(s.name), 0, nullptr, 0, true, s.color.a(), s.tag, &s.position,
                                 &scale, nullptr, &s.color, &s.size, s.flipX, s.flipY);
}

// Type 0 is a plain file path and type 1 is a frame name looked up in the sprite frame cache, as
// the sprite cases show; other values load nothing.
fb::Offset<sc::ResourceData> nodeKindFile(fb::FlatBufferBuilder& b, const std::string& path, int type) {
  return sc::CreateResourceData(b, b.CreateString(path), b.CreateString(""), type);
}

class NodeKindReadersTest : public kite::test::TilesetFrameTest {
 protected:
  void SetUp() override {
    TilesetFrameTest::SetUp();
    if (IsSkipped()) return;
    registerStudioReaders();
    using namespace kite::test::plist;
    // The frame spans x 32 to 64 of the sheet's texture, its second 32 wide tile, which the
    // drawing test expects to be green.
    sheet = dir.write("tiles.plist",
                      document(dict({{"frames", dict({{"green.png", dict({{"frame", str("{{32,0},{32,16}}")},
                                                                           {"offset", str("{0,0}")},
                                                                           {"rotated", boolean(false)},
                                                                           {"sourceSize", str("{32,16}")}})}})},
                                     {"metadata", dict({{"format", integer(2)}})}})));
  }
  void TearDown() override {
    if (!IsSkipped()) {
      kite::SpriteFrameCache::destroyInstance();
      kite::test::clearPool();
    }
    TilesetFrameTest::TearDown();
  }
  // Reinterprets the finished root as the untyped table the readers take; the pointer reaches into
  // the builder's buffer, so the builder must outlive it.
  template <class T>
  static const flatbuffers::Table* root(const fb::FlatBufferBuilder& b) {
    return reinterpret_cast<const flatbuffers::Table*>(fb::GetRoot<T>(b.GetBufferPointer()));
  }
  std::string sheet;
};

// Editor XML: the resource type rule per reader and mode, the default blend.
TEST_F(NodeKindReadersTest, XmlToOptions) {
  struct Case {
    const char* reader;
    bool simulator;
    const char* xml;
    int type, src, dst;
  };
  // For Sprite, MarkedSubImage and PlistSubImage give type 1 outside simulator mode and 0 inside
  // it, while Normal gives 0. For Particle, PlistSubImage or no Type at all gives 0. The blend
  // defaults to 1 and 771. A Src that is not a number gives 0, while the missing Dst keeps 771.
  const Case cases[] = {
      {"Sprite", false, R"(<O Name="s"><FileData Type="MarkedSubImage" Path="a.png" Plist="s.plist"/></O>)", 1, 1, 771},
      {"Sprite", true, R"(<O Name="s"><FileData Type="MarkedSubImage" Path="a.png" Plist="s.plist"/></O>)", 0, 1, 771},
      {"Sprite", false, R"(<O Name="s"><FileData Type="Normal" Path="a.png" Plist="s.plist"/>
                            <BlendFunc Src="770" Dst="1"/></O>)", 0, 770, 1},
      {"Sprite", false, R"(<O Name="s"><BlendFunc Src="x"/><FileData Type="PlistSubImage" Path="a.png"
                            Plist="s.plist"/></O>)", 1, 0, 771},
      {"Particle", false, R"(<O Name="s"><FileData Type="PlistSubImage" Path="a.png" Plist="s.plist"/></O>)", 0, 1,
       771},
      {"Particle", false, R"(<O Name="s"><BlendFunc Src="1" Dst="1"/><FileData Path="a.png" Plist="s.plist"/></O>)",
       0, 1, 1},
  };
  FlatBuffersSerialize* serializer = FlatBuffersSerialize::getInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    // The serializer is a single shared instance, so the mode set here persists until it is set
    // back to false after the loop.
    serializer->setSimulator(c.simulator);
    NodeReaderProtocol* reader = findLayoutReader(c.reader);
    ASSERT_NE(reader, nullptr);
    // Sprite and particle tables share their layout.
    Converted<sc::SpriteOptions> o(reader, c.xml);
    EXPECT_EQ(field::text(o.table->nodeOptions()->name()), "s");
    EXPECT_EQ(field::text(o.table->fileNameData()->path()), "a.png");
    EXPECT_EQ(field::text(o.table->fileNameData()->plistFile()), "s.plist");
    EXPECT_EQ(o.table->fileNameData()->resourceType(), c.type);
    ASSERT_NE(o.table->blendFunc(), nullptr);
    EXPECT_EQ(o.table->blendFunc()->src(), c.src);
    EXPECT_EQ(o.table->blendFunc()->dst(), c.dst);
  }
  serializer->setSimulator(false);
  Converted<sc::GameMapOptions> map(findLayoutReader("GameMap"),
                                    R"(<O Name="m"><FileData Type="PlistSubImage" Path="m.tmx"/></O>)");
  EXPECT_EQ(field::text(map.table->fileNameData()->path()), "m.tmx");
  // GameMap does not map PlistSubImage to 1, so the type stays 0.
  EXPECT_EQ(map.table->fileNameData()->resourceType(), 0);
  EXPECT_EQ(SpriteReader::getInstance()->getResourceType("Default"), 0);
}

// Sprites from a file or a cached frame; colour, opacity and flips only when
// they differ from the defaults; blend only when recorded.
TEST_F(NodeKindReadersTest, SpriteSettings) {
  struct Case {
    const char* what;
    std::string path;
    int type;
    bool loadSheet;
    // Colours list alpha first: {128, 254, 255, 255} gives opacity 128 and tint (254, 255, 255).
    sc::Color color;
    bool flip, blend;
    kite::Size contentSize;
    uint8_t opacity;
    kite::Color3B tint;
  };
  const std::string tiles = dir.path() + "tiles.png";
  // Content size shows what was loaded. It is 128 by 16 for the file and 32 by 16 for the cached
  // frame. It is 0 by 0 when the file is missing, when the frame was never loaded, or when the
  // type is neither 0 nor 1.
  const Case cases[] = {
      {"file", tiles, 0, false, {255, 255, 255, 255}, false, false, {128, 16}, 200, {255, 255, 255}},
      {"missing file", dir.path() + "none.png", 0, false, {255, 255, 255, 255}, false, false, {0, 0}, 200,
       {255, 255, 255}},
      {"frame never loaded", "green.png", 1, false, {255, 255, 255, 255}, false, false, {0, 0}, 200, {255, 255, 255}},
      {"frame", "green.png", 1, true, {128, 254, 255, 255}, true, true, {32, 16}, 128, {254, 255, 255}},
      {"other type", tiles, 7, false, {255, 255, 255, 255}, false, false, {0, 0}, 200, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.loadSheet) kite::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    fb::FlatBufferBuilder b;
    NodeKindSettings s;
    s.color = c.color;
    s.flipX = c.flip;
    const sc::BlendFunc blend(770, 1);
    auto nodeOptions = nodeKindOptions(b, s);
    b.Finish(sc::CreateSpriteOptions(b, nodeOptions, nodeKindFile(b, c.path, c.type), c.blend ? &blend : nullptr));
    // A sprite already faded and flipped shows which calls were made.
    kite::Sprite* sprite = kite::Sprite::create();
    sprite->setFlippedY(true);
    SpriteReader::getInstance()->setPropsWithFlatBuffers(sprite, root<sc::SpriteOptions>(b));
    // For opaque records the props are applied again after fading the sprite to 200. Opacity
    // staying at 200 shows that an alpha of 255 is not written, and the Y flip staying set shows
    // that a false flipY is not written either.
    if (c.color.a() == 255) {
      sprite->setOpacity(200);
      SpriteReader::getInstance()->setPropsWithFlatBuffers(sprite, root<sc::SpriteOptions>(b));
    }
    // Only the frame case loads the sheet, so the earlier frame case finds no frame in the cache.
    EXPECT_EQ(sprite->getContentSize().width, c.contentSize.width);
    EXPECT_EQ(sprite->getContentSize().height, c.contentSize.height);
    EXPECT_EQ(sprite->getOpacity(), c.opacity);
    EXPECT_EQ(sprite->getColor(), c.tint);
    EXPECT_EQ(sprite->isFlippedX(), c.flip);
    EXPECT_TRUE(sprite->isFlippedY());
    // 770, 1 only from the record; the texture's own blend otherwise.
    const kite::BlendFunc shown = sprite->getBlendFunc();
    EXPECT_EQ(shown.src == 770 && shown.dst == 1, c.blend);
  }
  // Another node kind is left alone.
  kite::Node* node = kite::Node::create();
  fb::FlatBufferBuilder b;
  auto nodeOptions = nodeKindOptions(b, NodeKindSettings{});
  b.Finish(sc::CreateSpriteOptions(b, nodeOptions, nodeKindFile(b, tiles, 0)));
  // A node that is not a sprite, and a null node, must both be accepted by
  // setPropsWithFlatBuffers.
  SpriteReader::getInstance()->setPropsWithFlatBuffers(node, root<sc::SpriteOptions>(b));
  SpriteReader::getInstance()->setPropsWithFlatBuffers(nullptr, root<sc::SpriteOptions>(b));
  // Creating from the same record gives a Sprite with the recorded name.
  kite::Node* sprite = SpriteReader::getInstance()->createNodeWithFlatBuffers(root<sc::SpriteOptions>(b));
  ASSERT_NE(dynamic_cast<kite::Sprite*>(sprite), nullptr);
  EXPECT_EQ(sprite->getName(), "n");
}

// Wraps key and value entries in a plist document with one top-level dictionary, the form the
// particle files take here.
std::string nodeKindParticlePlist(const std::vector<std::pair<std::string, std::string>>& entries) {
  using namespace kite::test::plist;
  return document(dict(entries));
}

// Particle systems: grouped with the recorded blend; a missing file gives a
// plain node with the settings; a file that does not load gives null.
TEST_F(NodeKindReadersTest, ParticleNodes) {
  using kite::test::plist::integer;
  using kite::test::plist::str;
  const std::string good = dir.write("fire.plist", nodeKindParticlePlist({{"maxParticles", integer(5)},
                                                                         {"textureFileName", str("tiles.png")}}));
  // bad differs from good only by emitterType 2 and the missing texture name; the test expects it
  // to fail to load.
  const std::string bad =
      dir.write("bad.plist", nodeKindParticlePlist({{"maxParticles", integer(5)}, {"emitterType", integer(2)}}));
  // Finishes into the caller's builder and returns its root, so each builder must stay alive while
  // the returned table is read.
  auto options = [](fb::FlatBufferBuilder& b, const std::string& path, int type) {
    NodeKindSettings s;
    s.name = "fx";
    s.tag = 7;
    s.position = sc::Position(12, 34);
    const sc::BlendFunc blend(770, 1);
    auto nodeOptions = nodeKindOptions(b, s);
    b.Finish(sc::CreateParticleOptions(b, nodeOptions, nodeKindFile(b, path, type), &blend));
    return root<sc::ParticleOptions>(b);
  };
  {
    fb::FlatBufferBuilder b;
    auto* system =
        dynamic_cast<kite::ParticleSystemQuad*>(ParticleReader::getInstance()->createNodeWithFlatBuffers(options(b, good, 0)));
    ASSERT_NE(system, nullptr);
    // A loaded system is switched to grouped positions and takes the record's blend of 770 and 1
    // in place of its own.
    EXPECT_EQ(system->getPositionType(), kite::ParticleSystem::PositionType::Grouped);
    EXPECT_EQ(system->getBlendFunc().src, 770u);
    EXPECT_EQ(system->getBlendFunc().dst, 1u);
    EXPECT_EQ(system->getName(), "fx");
    EXPECT_EQ(system->getPosition(), kite::Vec2(12, 34));
  }
  struct Case {
    std::string path;
    int type;
  };
  // A missing file and a frame-type resource both fall back to a plain node that still carries the
  // recorded name, tag 7 and position (12, 34).
  for (const Case& c : {Case{dir.path() + "missing.plist", 0}, Case{good, 1}}) {
    SCOPED_TRACE(c.path);
    fb::FlatBufferBuilder b;
    kite::Node* node = ParticleReader::getInstance()->createNodeWithFlatBuffers(options(b, c.path, c.type));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(dynamic_cast<kite::ParticleSystem*>(node), nullptr);
    EXPECT_EQ(node->getName(), "fx");
    EXPECT_EQ(node->getTag(), 7);
    EXPECT_EQ(node->getPosition(), kite::Vec2(12, 34));
  }
  fb::FlatBufferBuilder b;
  EXPECT_EQ(ParticleReader::getInstance()->createNodeWithFlatBuffers(options(b, bad, 0)), nullptr);
}

// The gid check over whole maps: what each map file gives.
TEST_F(NodeKindReadersTest, GameMapGidCheck) {
  using namespace kite::test;
  // The tileset's first gid is 1, so any nonzero gid from 1 upward counts as inside it.
  const std::string tileset = tilesetElement("t", 1, 32, 16, "tiles.png");
  const std::string hidden = " visible=\"0\"";
  struct Case {
    const char* what;
    std::string text;
    enum { Map, Error, Null } result;
    const char* layer;
  };
  // A layer fails when its gids are all 0, when a gid falls below the first gid, or when the map
  // has no tilesets. Hidden layers are not checked, so a map whose layers are all hidden passes. A
  // map with no layers fails with an empty layer name. A gid carrying a high flag bit passes as
  // its plain value 1.
  const Case cases[] = {
      {"valid", mapText(tileset + layerElement("ground", 2, 1, {1, 2}, "", "xml"), 2, 1, 32, 16), Case::Map, ""},
      {"flipped gid 1", mapText(tileset + layerElement("ground", 1, 1, {0x80000001u}), 1, 1, 32, 16), Case::Map, ""},
      {"all hidden", mapText(tileset + layerElement("a", 1, 1, {0}, hidden) + layerElement("b", 1, 1, {0}, hidden),
                             1, 1, 32, 16),
       Case::Map, ""},
      {"gid 0 only", mapText(tileset + layerElement("ok", 1, 1, {3}) + layerElement("holes", 2, 1, {0, 0}), 2, 1,
                             32, 16),
       Case::Error, "holes"},
      {"below first gid", mapText(tilesetElement("t", 5, 32, 16, "tiles.png") + layerElement("low", 1, 1, {4}), 1,
                                  1, 32, 16),
       Case::Error, "low"},
      {"no tilesets", mapText(layerElement("bare", 1, 1, {1}), 1, 1, 32, 16), Case::Error, "bare"},
      {"no layers", mapText(tileset, 1, 1, 32, 16), Case::Error, ""},
      {"does not parse", "<map version=\"1.0\"><layer", Case::Null, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case overwrites the same m.tmx, so only the text of the current case is read.
    const std::string path = dir.write("m.tmx", c.text);
    fb::FlatBufferBuilder b;
    NodeKindSettings s;
    s.name = "map";
    // The recorded 5 by 5 size is compared below against the map file's own size, which wins.
    s.size = sc::FlatSize(5, 5);
    auto nodeOptions = nodeKindOptions(b, s);
    b.Finish(sc::CreateGameMapOptions(b, nodeOptions, nodeKindFile(b, path, 0)));
    kite::Node* node = GameMapReader::getInstance()->createNodeWithFlatBuffers(root<sc::GameMapOptions>(b));
    // A file that does not parse gives null, not a node with an error label.
    if (c.result == Case::Null) {
      EXPECT_EQ(node, nullptr);
      continue;
    }
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getName(), "map");
    auto* map = dynamic_cast<kite::TMXTiledMap*>(node);
    EXPECT_EQ(map != nullptr, c.result == Case::Map);
    if (map) {
      // The size of the map file, not the recorded one.
      kite::TMXTiledMap* plain = kite::TMXTiledMap::create(path);
      ASSERT_NE(plain, nullptr);
      EXPECT_EQ(map->getContentSize().width, plain->getContentSize().width);
      EXPECT_EQ(map->getContentSize().height, plain->getContentSize().height);
      continue;
    }
    // When the gid check fails, the reader returns a plain node holding one Label that names the
    // failing layer.
    ASSERT_EQ(node->getChildrenCount(), 1);
    auto* label = dynamic_cast<kite::Label*>(node->getChildren().at(0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), std::string("Some error of gid are in TMX Layer '") + c.layer + "'");
  }
  // A missing file or a frame resource gives a plain node without label.
  for (int type : {0, 1}) {
    fb::FlatBufferBuilder b;
    auto nodeOptions = nodeKindOptions(b, NodeKindSettings{});
    // Type 0 points at a file that does not exist. Type 1 points at the m.tmx left by the last
    // case, which still gives a plain node because a frame resource is never loaded as a map.
    b.Finish(sc::CreateGameMapOptions(b, nodeOptions, nodeKindFile(b, dir.path() + (type ? "m.tmx" : "none.tmx"), type)));
    kite::Node* node = GameMapReader::getInstance()->createNodeWithFlatBuffers(root<sc::GameMapOptions>(b));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getChildrenCount(), 0);
    EXPECT_EQ(dynamic_cast<kite::TMXTiledMap*>(node), nullptr);
  }
}

// A layer whose tile array is missing or smaller than its declared size is
// never read past its end.
TEST_F(NodeKindReadersTest, GidScanStaysInsideTiles) {
  // The map info, tileset and layer are built by hand so the tile array can be absent or shorter
  // than the declared size. Each object is released after pushBack, leaving its container as the
  // holder.
  kite::TMXMapInfo* info = new kite::TMXMapInfo();
  info->autorelease();
  auto* tileset = new kite::TMXTilesetInfo();
  tileset->_firstGid = 1;
  info->getTilesets().pushBack(tileset);
  tileset->release();
  auto* layer = new kite::TMXLayerInfo();
  layer->_name = "big";
  // A 4096 by 4096 layer with no tile array fails, and its name is reported through the out
  // parameter.
  layer->_layerSize = kite::Size(4096, 4096);
  info->getLayers().pushBack(layer);
  layer->release();
  std::string name;
  EXPECT_FALSE(GameMapReader::checkLayerGids(info, &name));
  EXPECT_EQ(name, "big");
  // A negative width with a one-entry array also fails without reading the array.
  layer->_layerSize = kite::Size(-3, 2);
  layer->_tiles = static_cast<uint32_t*>(std::calloc(1, sizeof(uint32_t)));
  EXPECT_FALSE(GameMapReader::checkLayerGids(info, &name));
  // A 1 by 1 layer whose only gid, 1, equals the first gid passes.
  layer->_layerSize = kite::Size(1, 1);
  layer->_tiles[0] = 1;
  EXPECT_TRUE(GameMapReader::checkLayerGids(info, &name));
  // A null map info fails.
  EXPECT_FALSE(GameMapReader::checkLayerGids(nullptr, &name));
}

// A loaded layout with a file sprite, a tinted sprite of a frame of the
// layout's sheet and a tile map, drawn with the default camera.
TEST_F(NodeKindReadersTest, LayoutDrawsSpritesAndMap) {
  using namespace kite::test;
  // A 2 by 1 map whose two tiles use gids 3 and 4 of a tileset starting at 1.
  const std::string map = dir.write(
      "two.tmx", mapText(tilesetElement("t", 1, 32, 16, "tiles.png") + layerElement("ground", 2, 1, {3, 4}, "", "xml"),
                         2, 1, 32, 16));
  fb::FlatBufferBuilder b;
  // Builds one NodeTree child. GameMap records use the map options table and every other kind uses
  // the sprite table, since both share the file field.
  auto child = [&b](const char* kind, const std::string& path, int type, sc::Position position, sc::Color color) {
    kitestudio::test::NodeSettings s;
    s.name = kind;
    s.position = position;
    s.color = color;
    auto nodeOptions = kitestudio::test::widgetOptions(b, s);
    auto file = nodeKindFile(b, path, type);
    if (std::string(kind) == "GameMap")
      return kitestudio::test::nodeTree(b, kind, sc::CreateGameMapOptions(b, nodeOptions, file));
    return kitestudio::test::nodeTree(b, kind, sc::CreateSpriteOptions(b, nodeOptions, file));
  };
  const sc::Color white(255, 255, 255, 255);
  // The three children are stacked 24 pixels apart: the 16 high file sprite at y 0, the frame
  // sprite at 24, and the map at 48. The frame sprite's colour lists alpha first, so green is
  // scaled to 128 and red and blue stay at 255.
  std::vector<fb::Offset<sc::NodeTree>> children = {
      child("Sprite", dir.path() + "tiles.png", 0, sc::Position(0, 0), white),
      child("Sprite", "green.png", 1, sc::Position(0, 24), sc::Color(255, 255, 128, 255)),
      child("GameMap", map, 0, sc::Position(0, 48), white)};
  kitestudio::test::NodeSettings root;
  root.name = "root";
  // The layout lists the sheet, and no earlier step here loads it, so the frame sprite's green.png
  // can only come from the sheet that loading the layout brings in.
  const std::string file =
      dir.write("scene.ksb", kitestudio::test::finishLayout(b, kitestudio::test::plainNode(b, root, children), {sheet}));
  kite::Node* node = kite::StudioLoader::createNode(file);
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(node->getChildrenCount(), 3);
  EXPECT_NE(dynamic_cast<kite::TMXTiledMap*>(node->getChildren().at(2)), nullptr);
  drawFrame(node);
  // Sample points sit at tile centres: x 16 and 48 for the two 32 wide columns, and y 8, 32 and 56
  // for rows starting at 0, 24 and 48.
  expectPixels({
      {16, 8, {255, 0, 0, 255}, "file sprite: its first (red) tile"},
      {48, 8, {0, 255, 0, 255}, "file sprite: its second (green) tile"},
      {16, 32, {0, 128, 0, 255}, "sheet frame sprite: the green frame tinted to half green"},
      {16, 56, {0, 0, 255, 255}, "map: gid 3, the blue tile"},
      {48, 56, {255, 255, 255, 255}, "map: gid 4, the white tile"},
  });
}

}  // namespace
}  // namespace kitestudio
