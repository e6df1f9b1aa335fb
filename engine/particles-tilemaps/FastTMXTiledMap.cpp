/*
 * Builds a TMX map whose layers are experimental TMXLayer nodes. The two factories construct a
 * map, run the matching inherited initialisation, and return the map autoreleased, or null after
 * deleting it when initialisation fails. parseLayer turns one layer's info into a layer node with
 * its tiles set up, and getLayer finds such a layer among the children by name.
 */
#include "particles-tilemaps/FastTMXTiledMap.h"

#include <new>

#include "foundation/StringUtils.h"

namespace kite::experimental {

TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile) {
  auto* map = new (std::nothrow) TMXTiledMap();
  if (map && map->initWithTMXFile(tmxFile)) {
    map->autorelease();
    return map;
  }
  delete map;
  return nullptr;
}

TMXTiledMap* TMXTiledMap::createWithXML(const std::string& tmxString, const std::string& resourcePath) {
  auto* map = new (std::nothrow) TMXTiledMap();
  if (map && map->initWithXML(tmxString, resourcePath)) {
    map->autorelease();
    return map;
  }
  delete map;
  return nullptr;
}

// Returns null when no tileset matches the layer. setupTiles runs only on a layer that was
// created, so a failed create also yields null.
Node* TMXTiledMap::parseLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
  TMXTilesetInfo* tileset = tilesetForLayer(layerInfo, mapInfo);
  if (!tileset) return nullptr;
  TMXLayer* layer = TMXLayer::create(tileset, layerInfo, mapInfo);
  if (layer) layer->setupTiles();
  return layer;
}

// Linear scan of the children that skips anything that is not a TMXLayer. When names repeat, the
// first layer in child order is returned.
TMXLayer* TMXTiledMap::getLayer(const std::string& layerName) const {
  for (Node* child : _children) {
    auto* layer = dynamic_cast<TMXLayer*>(child);
    if (layer && layer->getLayerName() == layerName) return layer;
  }
  return nullptr;
}

std::string TMXTiledMap::getDescription() const {
  // The child count stands in for the layer count, so it also counts any non-layer children.
  return StringUtils::format("<FastTMXTiledMap | Tag = %d, Layers = %d", _tag, int(_children.size()));
}

}  // namespace kite::experimental
