#include "particles-tilemaps/TMXTiledMap.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "particles-tilemaps/TMXLayer.h"

namespace kite {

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
  layerInfo->_ownTiles = false;
  layer->setupTiles();
  return layer;
}

void TMXTiledMap::buildWithMapInfo(TMXMapInfo* mapInfo) {
  _mapSize = mapInfo->getMapSize();
  _tileSize = mapInfo->getTileSize();
  _mapOrientation = mapInfo->getOrientation();
  _objectGroups = mapInfo->getObjectGroups();
  _properties = mapInfo->getProperties();
  _tileProperties = mapInfo->getTileProperties();

  int index = 0;
  for (TMXLayerInfo* layerInfo : mapInfo->getLayers()) {
    if (!layerInfo->_visible) continue;
    if (Node* layer = parseLayer(layerInfo, mapInfo)) {
      Node::addChild(layer, index, index);
      const Size& current = getContentSize();
      const Size& size = layer->getContentSize();
      setContentSize(Size(std::max(current.width, size.width), std::max(current.height, size.height)));
    }
    ++index;
  }
}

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

Value TMXTiledMap::getPropertiesForGID(int gid) const {
  auto it = _tileProperties.find(gid);
  return it != _tileProperties.end() ? it->second : Value();
}

std::string TMXTiledMap::getDescription() const {
  char buffer[96];
  snprintf(buffer, sizeof(buffer), "<TMXTiledMap | Tag = %d, Layers = %d", _tag, int(_children.size()));
  return buffer;
}

}  // namespace kite
