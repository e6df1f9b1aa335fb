/*
 * Draws a grid map held in a 24-bit TGA image, where each pixel is a cell and its red byte picks a
 * tile from the tile image, 0 meaning empty. Init loads the image, counts the non-empty cells to
 * size the atlas, then writes one quad per such cell and records its index under an x,y key.
 * setTile changes a pixel and rewrites the quad found through that key. The image stays loaded
 * until releaseMap, a new load or destruction.
 */
#include "particles-tilemaps/TileMapAtlas.h"

#include <cmath>
#include <new>
#include <sstream>

#include "app/Director.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/TGAlib.h"
#include "foundation/Utils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace kite {

namespace {

std::string cellKey(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

// The key setTile looks up: each coordinate as a stream writes a float.
std::string positionKey(const Vec2& position) {
  std::ostringstream key;
  key << position.x << "," << position.y;
  return key.str();
}

}  // namespace

TileMapAtlas* TileMapAtlas::create(const std::string& tile, const std::string& mapFile, int tileWidth,
                                   int tileHeight) {
  auto* atlas = new (std::nothrow) TileMapAtlas();
  if (atlas && atlas->initWithTileFile(tile, mapFile, tileWidth, tileHeight)) {
    atlas->autorelease();
    return atlas;
  }
  delete atlas;
  return nullptr;
}

TileMapAtlas::~TileMapAtlas() { releaseMap(); }

bool TileMapAtlas::initWithTileFile(const std::string& tile, const std::string& mapFile, int tileWidth,
                                    int tileHeight) {
  // The map must be loaded and counted first, since the count sizes the atlas; a failed atlas init
  // releases the map again.
  if (!loadTGAfile(mapFile)) return false;
  calculateItemsToRender();
  if (!AtlasNode::initWithTileFile(tile, tileWidth, tileHeight, _itemsToRender)) {
    releaseMap();
    return false;
  }
  updateAtlasValues();
  // A 10 x 8 map of 32 x 32 tiles gives 320 x 256.
  setContentSize(Size(static_cast<float>(_TGAInfo->width * _itemWidth),
                      static_cast<float>(_TGAInfo->height * _itemHeight)));
  return true;
}

bool TileMapAtlas::loadTGAfile(const std::string& file) {
  // A previous map is dropped first, so a failed load leaves none.
  releaseMap();
  const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
  sImageTGA* info = tgaLoad(path.c_str());
  if (!info || info->status != TGA_OK) {
    log("TileMapAtlas: cannot load the map \"%s\"", file.c_str());
    tgaDestroy(info);
    return false;
  }
  // Cells are read as 3-byte pixels.
  if (info->pixelDepth != 24) {
    log("TileMapAtlas: the map \"%s\" has %d-bit pixels, 24 needed", file.c_str(), info->pixelDepth);
    tgaDestroy(info);
    return false;
  }
  _TGAInfo = info;
  return true;
}

void TileMapAtlas::releaseMap() {
  if (_TGAInfo) tgaDestroy(_TGAInfo);
  _TGAInfo = nullptr;
}

void TileMapAtlas::calculateItemsToRender() {
  _itemsToRender = 0;
  if (!_TGAInfo) return;
  const int cells = _TGAInfo->width * _TGAInfo->height;
  for (int i = 0; i < cells; ++i) {
    // Only the red byte of each 3-byte pixel decides whether a cell is drawn.
    if (_TGAInfo->imageData[i * 3] != 0) ++_itemsToRender;
  }
}

unsigned char* TileMapAtlas::pixelAt(const Vec2& position, const char* what) const {
  if (!_TGAInfo) {
    log("TileMapAtlas::%s: no map", what);
    return nullptr;
  }
  // Written as a negated range test so a NaN coordinate also fails.
  if (!(position.x >= 0 && position.y >= 0 && position.x < _TGAInfo->width && position.y < _TGAInfo->height)) {
    log("TileMapAtlas::%s: (%g, %g) is outside the %d x %d map", what, static_cast<double>(position.x),
        static_cast<double>(position.y), _TGAInfo->width, _TGAInfo->height);
    return nullptr;
  }
  // Truncation picks the cell, so 2.7 reads column 2.
  const auto x = static_cast<size_t>(utils::truncateToInt32(position.x));
  const auto y = static_cast<size_t>(utils::truncateToInt32(position.y));
  return _TGAInfo->imageData + (x + y * static_cast<size_t>(_TGAInfo->width)) * 3;
}

Color3B TileMapAtlas::getTileAt(const Vec2& position) const {
  const unsigned char* pixel = pixelAt(position, "getTileAt");
  return pixel ? Color3B(pixel[0], pixel[1], pixel[2]) : Color3B();
}

void TileMapAtlas::setTile(const Color3B& tile, const Vec2& position) {
  unsigned char* pixel = pixelAt(position, "setTile");
  // Empty cells have no quad, so they are left alone; the key is checked before the pixel is
  // written, so a miss changes nothing.
  if (!pixel || pixel[0] == 0) return;
  const auto found = _posToAtlasIndex.find(positionKey(position));
  if (found == _posToAtlasIndex.end()) {
    log("TileMapAtlas::setTile: (%g, %g) is not a cell", static_cast<double>(position.x),
        static_cast<double>(position.y));
    return;
  }
  pixel[0] = tile.r;
  pixel[1] = tile.g;
  pixel[2] = tile.b;
  updateAtlasValueAt(position, tile, found->second.asInt());
}

// Rebuilds every quad and the position index. Columns are outer, so on a full 2 x 2 map (0,0),
// (0,1), (1,0), (1,1) get indices 0 to 3; at most _itemsToRender quads are written.
void TileMapAtlas::updateAtlasValues() {
  if (!_TGAInfo || !_textureAtlas || _itemsPerRow <= 0) return;
  _posToAtlasIndex.clear();
  const int width = _TGAInfo->width;
  const int height = _TGAInfo->height;
  int total = 0;
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height && total < _itemsToRender; ++y) {
      const unsigned char* pixel = _TGAInfo->imageData + (static_cast<size_t>(x) + static_cast<size_t>(y) * width) * 3;
      if (pixel[0] == 0) continue;
      updateAtlasValueAt(Vec2(static_cast<float>(x), static_cast<float>(y)), Color3B(pixel[0], pixel[1], pixel[2]),
                         total);
      _posToAtlasIndex[cellKey(x, y)] = Value(total);
      ++total;
    }
  }
}

void TileMapAtlas::updateAtlasValueAt(const Vec2& position, const Color3B& value, int index) {
  // Indices outside the atlas capacity are ignored.
  if (!_textureAtlas || _itemsPerRow <= 0 || index < 0 || index >= _textureAtlas->getCapacity()) return;
  Texture2D* texture = _textureAtlas->getTexture();
  if (!texture) return;
  const int x = static_cast<int>(position.x);
  const int y = static_cast<int>(position.y);
  const float scale = _ignoreContentScaleFactor ? 1.0f : _director->getContentScaleFactor();
  const auto textureWide = static_cast<float>(texture->getPixelsWide());
  const auto textureHigh = static_cast<float>(texture->getPixelsHigh());
  const auto itemWide = static_cast<float>(_itemWidth);
  const auto itemHigh = static_cast<float>(_itemHeight);
  // The red byte selects the tile row by row in the tile image: with 8 per row, 10 is column 2,
  // row 1. Item sizes times the content scale factor are divided by the texture's pixel size, so
  // 32-pixel items at scale 1 on a 256-pixel texture give left 0.25 and right 0.375 for column 2.
  const int column = value.r % _itemsPerRow;
  const int row = value.r / _itemsPerRow;
  const float left = static_cast<float>(column) * itemWide * scale / textureWide;
  const float right = left + itemWide * scale / textureWide;
  const float top = static_cast<float>(row) * itemHigh * scale / textureHigh;
  const float bottom = top + itemHigh * scale / textureHigh;

  V3F_C4B_T2F_Quad& quad = _textureAtlas->getQuads()[index];
  quad.tl.texCoords = {left, top};
  quad.tr.texCoords = {right, top};
  quad.bl.texCoords = {left, bottom};
  quad.br.texCoords = {right, bottom};
  // Vertices grow upward: row y's bottom edge sits at y times the item height, its top one item
  // higher.
  const float px = static_cast<float>(x) * itemWide;
  const float py = static_cast<float>(y) * itemHigh;
  quad.bl.vertices = Vec3(px, py, 0);
  quad.br.vertices = Vec3(px + itemWide, py, 0);
  quad.tl.vertices = Vec3(px, py + itemHigh, 0);
  quad.tr.vertices = Vec3(px + itemWide, py + itemHigh, 0);
  const Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
  quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = color;

  _textureAtlas->setDirty(true);
  const ssize_t total = _textureAtlas->getTotalQuads();
  // The drawn count grows to cover this index and is never shrunk here.
  if (index + 1 > total) _textureAtlas->increaseTotalQuadsWith(index + 1 - total);
}

}  // namespace kite
