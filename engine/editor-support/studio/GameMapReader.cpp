/*
 * Reads "GameMap" nodes. Writing options stores the node options and the map's file resource.
 * Creating a node loads the TMX map info, but only when the resource is a plain file (type 0) that
 * exists. If every visible layer refers to a tileset, the node is the tiled map; otherwise it is a
 * plain node carrying a label that names the layer. In every case the properties come only from
 * the nested node options, applied through `NodeReader`.
 */
#include "editor-support/studio/GameMapReader.h"

#include <cstdint>
#include <new>
#include <string>

#include "editor-support/studio/NodeReader.h"
#include "editor-support/studio/ResourceOptions.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "foundation/FileUtils.h"
#include "particles-tilemaps/TMXMapInfo.h"
#include "particles-tilemaps/TMXTiledMap.h"
#include "text/Label.h"

namespace kitestudio {

namespace {

// Cells of a layer's tile array: its declared size when the array was made
// for it, else none.
int64_t gameMapLayerCells(const kite::TMXLayerInfo* layer, int64_t* width, int64_t* height) {
  const float w = layer->_layerSize.width, h = layer->_layerSize.height;
  // The sizes are floats, so a NaN or a size below 1 fails these tests and gives no cells.
  if (!layer->_tiles || !(w >= 1) || !(h >= 1)) return 0;
  const int64_t limit = kite::TMXMapInfo::getMaxLayerCells();
  // Each side is checked against the limit before the cast to int64.
  if (w > float(limit) || h > float(limit)) return 0;
  *width = int64_t(w);
  *height = int64_t(h);
  const double cells = double(w) * double(h);
  // The product is taken in double: a 3 by 4 layer gives 12 cells, and a product above the limit
  // gives 0.
  return cells > double(limit) ? 0 : int64_t(cells);
}

bool gameMapLayerValid(const kite::TMXMapInfo* info, const kite::TMXLayerInfo* layer) {
  const auto& tilesets = info->getTilesets();
  int64_t width = 0, height = 0;
  const int64_t cells = gameMapLayerCells(layer, &width, &height);
  // Tilesets are scanned from last to first. The layer is valid as soon as any tile matches any
  // non-null tileset; a layer with no cells never enters the inner loops and is invalid.
  for (auto it = tilesets.rbegin(); it != tilesets.rend(); ++it) {
    const kite::TMXTilesetInfo* tileset = *it;
    if (!tileset) continue;
    for (int64_t row = 0; row < height; ++row) {
      for (int64_t column = 0; column < width; ++column) {
        const int64_t index = column + width * row;
        // This stops the read when the cell count was zeroed after the width and height were set.
        if (index >= cells) return false;
        const uint32_t gid = layer->_tiles[index];
        // Flip bits are masked off and gid 0 marks an empty cell. With a first gid of 1, a tile
        // with gid 5 passes.
        if (gid != 0 && (gid & kite::kTMXFlippedMask) >= tileset->_firstGid) return true;
      }
    }
  }
  return false;
}

}  // namespace

kite::ObjectFactory::TInfo GameMapReader::__Type("GameMapReader", &GameMapReader::createInstance);

flatbuffers::Offset<flatbuffers::Table> GameMapReader::createOptionsWithFlatBuffers(
    const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder) {
  const FileBlendParts parts = writeFileBlendParts(objectData, builder, false);
  auto options = schema::CreateGameMapOptions(*builder, parts.nodeOptions, parts.file);
  return flatbuffers::Offset<flatbuffers::Table>(options.o);
}

void GameMapReader::setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) {
  const auto* o = reinterpret_cast<const schema::GameMapOptions*>(options);
  if (!node || !o) return;
  NodeReader::getInstance()->setPropsWithFlatBuffers(node, reinterpret_cast<const flatbuffers::Table*>(o->nodeOptions()));
}

bool GameMapReader::checkLayerGids(const kite::TMXMapInfo* info, std::string* layerName) {
  layerName->clear();
  if (!info) return false;
  bool valid = false;
  for (const kite::TMXLayerInfo* layer : info->getLayers()) {
    if (!layer) continue;
    // Hidden layers count as valid. `valid` is reassigned for each layer, so a map with no layers
    // returns false with an empty name.
    valid = !layer->_visible || gameMapLayerValid(info, layer);
    if (!valid) {
      *layerName = layer->_name;
      break;
    }
  }
  return valid;
}

kite::Node* GameMapReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
  const auto* o = reinterpret_cast<const schema::GameMapOptions*>(options);
  const schema::ResourceData* file = o ? o->fileNameData() : nullptr;
  const std::string path = field::text(file ? file->path() : nullptr);
  if (file && file->resourceType() == 0 && !path.empty() && kite::FileUtils::getInstance()->isFileExist(path)) {
    // A file that does not parse is treated like one the map cannot load.
    kite::TMXMapInfo* info = kite::TMXMapInfo::create(path);
    // If the file does not parse, no node is returned at all.
    if (!info) return nullptr;
    std::string layerName;
    if (!checkLayerGids(info, &layerName)) {
      kite::Node* node = kite::Node::create();
      if (!node) return nullptr;
      setPropsWithFlatBuffers(node, options);
      kite::Label* label = kite::Label::create();
      if (label) {
        label->setString(std::string("Some error of gid are in TMX Layer '") + layerName + "'");
        node->addChild(label);
      }
      // The scale is forced to 1 after the options are applied, so any scale in the node options
      // is overridden on the error node.
      node->setScale(1.0f);
      return node;
    }
    kite::TMXTiledMap* map = kite::TMXTiledMap::create(path);
    if (!map) return nullptr;
    // The map's own content size is saved before the node options are applied and restored after
    // them, so the map keeps its tile size.
    const kite::Size size = map->getContentSize();
    setPropsWithFlatBuffers(map, options);
    map->setContentSize(size);
    return map;
  }
  kite::Node* node = kite::Node::create();
  if (node) setPropsWithFlatBuffers(node, options);
  return node;
}

}  // namespace kitestudio
