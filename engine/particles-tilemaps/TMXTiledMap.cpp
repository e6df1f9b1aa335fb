/*
 * Turns a parsed TMXMapInfo into nodes: parseLayer makes a child for each visible layer, by
 * default a set-up TMXLayer of the tileset its cells reach, and the map's content size grows to
 * the widest and tallest child. Map size, orientation, object groups and properties are copied
 * from the info, and lookups use these copies and the children. After each layer has loaded its
 * image, cells whose GIDs lie past the tiles that image holds are gathered per tileset and logged
 * once per tileset when all layers are built.
 */
#include "particles-tilemaps/TMXTiledMap.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "foundation/StringUtils.h"
#include "particles-tilemaps/TMXLayer.h"

namespace kite {

// Returns an autoreleased map, or null after deleting the object when allocation or loading fails.
TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile) {
  auto* map = new (std::nothrow) TMXTiledMap();
  if (map && map->initWithTMXFile(tmxFile)) {
    map->autorelease();
    return map;
  }
  KT_SAFE_DELETE(map);
  return nullptr;
}

TMXTiledMap* TMXTiledMap::createWithXML(const std::string& tmxString, const std::string& resourcePath) {
  auto* map = new (std::nothrow) TMXTiledMap();
  if (map && map->initWithXML(tmxString, resourcePath)) {
    map->autorelease();
    return map;
  }
  KT_SAFE_DELETE(map);
  return nullptr;
}

TMXTiledMap::TMXTiledMap() = default;
TMXTiledMap::~TMXTiledMap() = default;

bool TMXTiledMap::initWithTMXFile(const std::string& tmxFile) {
  // Starts from zero so buildWithMapInfo can grow the size as the per-axis maximum of its layers.
  setContentSize(Size::ZERO);
  TMXMapInfo* info = TMXMapInfo::create(tmxFile);
  if (!info) return false;
  buildWithMapInfo(info);
  return true;
}

bool TMXTiledMap::initWithXML(const std::string& tmxString, const std::string& resourcePath) {
  setContentSize(Size::ZERO);
  TMXMapInfo* info = TMXMapInfo::createWithXML(tmxString, resourcePath);
  if (!info) return false;
  buildWithMapInfo(info);
  return true;
}

// Walks the tilesets from last to first and returns the first with any non-empty cell whose GID,
// flip bits masked off, is at least its first GID. With first GIDs 1 and 101 and cells 0, 5 and 7,
// the 101 tileset gets no match and the 1 tileset is returned. Null without a tile array or with
// only empty cells.
TMXTilesetInfo* TMXTiledMap::tilesetForLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
  if (!layerInfo->_tiles) return nullptr;
  const int width = int(layerInfo->_layerSize.width);
  const int height = int(layerInfo->_layerSize.height);
  const Vector<TMXTilesetInfo*>& tilesets = mapInfo->getTilesets();
  for (auto it = tilesets.rbegin(); it != tilesets.rend(); ++it) {
    TMXTilesetInfo* tileset = *it;
    if (!tileset) continue;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Cells are stored row by row: (x, y) sits at x + width * y.
        const uint32_t tile = layerInfo->_tiles[x + width * y];
        if (tile != 0 && (tile & kTMXFlippedMask) >= tileset->_firstGid) return tileset;
      }
    }
  }
  return nullptr;
}

Node* TMXTiledMap::parseLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
  TMXTilesetInfo* tileset = tilesetForLayer(layerInfo, mapInfo);
  if (!tileset) {
    log("TMXTiledMap: layer \"%s\" has no tiles of any tileset; it gets no node", layerInfo->_name.c_str());
    return nullptr;
  }
  TMXLayer* layer = TMXLayer::create(tileset, layerInfo, mapInfo);
  if (!layer) return nullptr;
  // Cleared only once the layer exists, so a failed create leaves the flag as it was.
  layerInfo->_ownTiles = false;
  layer->setupTiles();
  return layer;
}

namespace {

// The cells of one tileset's layers whose GIDs pass the tiles its image holds.
struct TMXTilesPastImage {
  TMXTilesetInfo* tileset = nullptr;
  // These start values let the first min and max take the first GID seen.
  uint32_t lowest = UINT32_MAX;
  uint32_t highest = 0;
  uint64_t cells = 0;
  std::string layers;
};

// Counts a layer's cells whose GID, flip bits masked off, is at or past firstGid plus the tile
// count, merged into one entry per tileset. With first GID 1 and a count of 2, GIDs 1 and 2 pass
// while a cell of 5 is counted.
void notePastImage(std::vector<TMXTilesPastImage>* found, TMXTilesetInfo* tileset, const TMXLayerInfo* layerInfo) {
  // The image size comes from the loaded image; without it nothing is known.
  if (!(tileset->_imageSize.width > 0 && tileset->_imageSize.height > 0) || !layerInfo->_tiles) return;
  const uint32_t count = tileset->getTileCount();
  // Widened to 64 bits so the sum cannot wrap.
  const uint64_t end = uint64_t(tileset->_firstGid) + count;
  const size_t cells = size_t(layerInfo->_layerSize.width) * size_t(layerInfo->_layerSize.height);
  TMXTilesPastImage layer;
  for (size_t i = 0; i < cells; ++i) {
    const uint32_t gid = layerInfo->_tiles[i] & kTMXFlippedMask;
    if (gid == 0 || gid < end) continue;
    layer.lowest = std::min(layer.lowest, gid);
    layer.highest = std::max(layer.highest, gid);
    ++layer.cells;
  }
  if (layer.cells == 0) return;
  auto it = std::find_if(found->begin(), found->end(),
                         [tileset](const TMXTilesPastImage& entry) { return entry.tileset == tileset; });
  if (it == found->end()) {
    found->push_back(TMXTilesPastImage());
    it = found->end() - 1;
    it->tileset = tileset;
  }
  it->lowest = std::min(it->lowest, layer.lowest);
  it->highest = std::max(it->highest, layer.highest);
  it->cells += layer.cells;
  // Layer names are appended quoted and comma-separated, as "a", "b".
  it->layers += (it->layers.empty() ? "\"" : ", \"") + layerInfo->_name + "\"";
}

}  // namespace

void TMXTiledMap::buildWithMapInfo(TMXMapInfo* mapInfo) {
  _mapSize = mapInfo->getMapSize();
  _tileSize = mapInfo->getTileSize();
  _mapOrientation = mapInfo->getOrientation();
  _objectGroups = mapInfo->getObjectGroups();
  _properties = mapInfo->getProperties();
  _tileProperties = mapInfo->getTileProperties();

  int index = 0;
  std::vector<TMXTilesPastImage> pastImage;
  for (TMXLayerInfo* layerInfo : mapInfo->getLayers()) {
    // Hidden layers leave before the index advances, so indices count visible layers only, while a
    // visible layer that gets no node still uses one. With visible A, hidden B, empty C and
    // visible D, A is added at 0 and D at 2.
    if (!layerInfo->_visible) continue;
    if (Node* layer = parseLayer(layerInfo, mapInfo)) {
      Node::addChild(layer, index, index);
      const Size& current = getContentSize();
      const Size& size = layer->getContentSize();
      setContentSize(Size(std::max(current.width, size.width), std::max(current.height, size.height)));
      // The layer has loaded its image: its tileset now knows how many tiles it holds.
      if (TMXTilesetInfo* tileset = tilesetForLayer(layerInfo, mapInfo))
        notePastImage(&pastImage, tileset, layerInfo);
    }
    ++index;
  }
  for (const TMXTilesPastImage& entry : pastImage) {
    const TMXTilesetInfo* t = entry.tileset;
    const uint32_t count = t->getTileCount();
    // A count of 0 means the image holds no whole tile; otherwise the last GID, firstGid plus
    // count minus 1, is computed in 64 bits.
    const std::string holds =
        count ? StringUtils::format("holds %u tiles of %.0f x %.0f in its %.0f x %.0f image (GIDs %u to %llu)", count,
                                    t->_tileSize.width, t->_tileSize.height, t->_imageSize.width,
                                    t->_imageSize.height, t->_firstGid,
                                    (unsigned long long)(uint64_t(t->_firstGid) + count - 1))
              : StringUtils::format("holds no whole tile of %.0f x %.0f in its %.0f x %.0f image",
                                    t->_tileSize.width, t->_tileSize.height, t->_imageSize.width,
                                    t->_imageSize.height);
    log("TMXTiledMap: tileset \"%s\" %s; %llu cells of layers %s use GIDs %u to %u, past its image", t->_name.c_str(),
        holds.c_str(), (unsigned long long)entry.cells, entry.layers.c_str(), entry.lowest, entry.highest);
  }
}

// Returns the first child that is a TMXLayer with this name; other children are ignored.
TMXLayer* TMXTiledMap::getLayer(const std::string& layerName) const {
  for (Node* child : _children) {
    auto* layer = dynamic_cast<TMXLayer*>(child);
    if (layer && layer->getLayerName() == layerName) return layer;
  }
  return nullptr;
}

TMXObjectGroup* TMXTiledMap::getObjectGroup(const std::string& groupName) const {
  for (TMXObjectGroup* group : _objectGroups) {
    if (group && group->getGroupName() == groupName) return group;
  }
  return nullptr;
}

Value TMXTiledMap::getProperty(const std::string& propertyName) const {
  auto it = _properties.find(propertyName);
  return it != _properties.end() ? it->second : Value();
}

// Looks up the GID as given; no flip bits are masked here.
Value TMXTiledMap::getPropertiesForGID(int gid) const {
  auto it = _tileProperties.find(gid);
  return it != _tileProperties.end() ? it->second : Value();
}

std::string TMXTiledMap::getDescription() const {
  char buffer[96];
  // Layers counts every child, not only TMXLayer nodes.
  snprintf(buffer, sizeof(buffer), "<TMXTiledMap | Tag = %d, Layers = %d", _tag, int(_children.size()));
  return buffer;
}

}  // namespace kite
