/*
 * Draws one tile-map layer as a sprite batch, with one atlas quad for each cell whose GID this
 * layer's tileset draws. Three pieces of state move together: _tiles holds the GID and flip bits
 * of each cell, row-major and owned by the layer; _atlasIndexArray lists the cell indexes that
 * have a quad, sorted, so an entry's position is its quad's atlas index; and _descendants holds
 * tile sprites that carry those atlas indexes. Init takes the tile array from the layer info, and
 * setupTiles appends quads in row order. Edits insert, rewrite or remove quads and shift the
 * indexes to keep all three in step. Drawing queues the batch command and then, when culling
 * works, narrows it to the quad runs the projection can show.
 */
#include "particles-tilemaps/TMXLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "app/Director.h"
#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "foundation/Utils.h"
#include "nodes/Sprite.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/RenderCommand.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

namespace kite {

namespace {

// Remainder 1 of a truncating division by 2 (negative values never count).
bool isOdd(float v) { return int(v) % 2 == 1; }

// Converts pixel sizes from the map into node units throughout the file.
float directorScale() { return Director::getInstance()->getContentScaleFactor(); }

// A GID this tileset draws (flag bits aside): not 0 and not below its first GID.
bool drawnBy(const TMXTilesetInfo* tileset, uint32_t gid) {
  // GIDs below the first GID wrap to a huge unsigned value that turns negative as an int. With
  // first GID 5, GID 3 gives -2 and is refused, while GID 7 gives 2 and is drawn. There is no
  // upper bound, so any GID at or above the first counts.
  return gid != 0 && tileset && int((gid & kTMXFlippedMask) - tileset->_firstGid) >= 0;
}

// The cells of the array that get a quad.
ssize_t drawnCells(const TMXTilesetInfo* tileset, const uint32_t* tiles, size_t cells) {
  ssize_t count = 0;
  // A null array counts as no drawn cells.
  for (size_t i = 0; tiles && i < cells; ++i) count += drawnBy(tileset, tiles[i]) ? 1 : 0;
  return count;
}

}  // namespace

namespace tmxlayer {

// Returns the tileset image from the texture cache, or null with a log line. A null argument, a
// missing tile array, an array another layer already took, an empty image name or a failed load
// all give null.
Texture2D* tilesetTexture(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
  if (!tilesetInfo || !layerInfo || !mapInfo) {
    log("TMXLayer: a layer needs a tileset, a layer info and a map info");
    return nullptr;
  }
  // initWithTilesetInfo clears _ownTiles when it takes the array, so one layer info can feed only
  // one layer.
  if (!layerInfo->_ownTiles || !layerInfo->_tiles) {
    log("TMXLayer: layer \"%s\" refused: its tiles are missing or another layer took them",
        layerInfo->_name.c_str());
    return nullptr;
  }
  TextureCache* cache = Director::getInstance()->getTextureCache();
  Texture2D* texture = cache && !tilesetInfo->_sourceImage.empty() ? cache->addImage(tilesetInfo->_sourceImage)
                                                                   : nullptr;
  if (!texture) {
    log("TMXLayer: layer \"%s\": no tileset image \"%s\"", layerInfo->_name.c_str(),
        tilesetInfo->_sourceImage.c_str());
    return nullptr;
  }
  return texture;
}

// Turns a layer offset in tiles into pixels. Ortho negates y because map rows run down: offset
// (2,3) with 32x32 tiles gives (64,-96). Iso offset (2,1) with 64x32 tiles gives (32,-48).
// Staggered moves rows with an odd |y| half a tile right and halves y: (1,3) gives (96,-48). Hex
// and unknown orientations give zero.
Vec2 layerOffset(int orientation, const Size& mapTileSize, const Vec2& offset, bool staggered) {
  const float w = mapTileSize.width;
  const float h = mapTileSize.height;
  switch (orientation) {
    case TMXOrientationOrtho:
      return Vec2(offset.x * w, -(offset.y * h));
    case TMXOrientationIso:
      return Vec2((w * 0.5f) * (offset.x - offset.y), (-offset.x - offset.y) * (h * 0.5f));
    case TMXOrientationStaggered:
      if (!staggered) return Vec2::ZERO;
      return Vec2(offset.x * w + (int(std::abs(offset.y)) % 2 == 1 ? w * 0.5f : 0.0f), offset.y * h * -0.5f);
    default:
      return Vec2::ZERO;
  }
}

// Iso returns -(W+H-(x+y)), so on a 10x10 layer cell (3,4) gets -13. Ortho and staggered return
// -(H-y), so row 4 gets -6. Rows lower on screen therefore get a higher z, and every value stays
// within [-(W+H), 0].
int automaticVertexZ(int orientation, const Size& layerSize, const Vec2& pos, bool staggered) {
  switch (orientation) {
    case TMXOrientationIso:
      return int(-(float(int(layerSize.width + layerSize.height)) - (pos.x + pos.y)));
    case TMXOrientationStaggered:
      if (!staggered) return 0;
      return int(-(layerSize.height - pos.y));
    case TMXOrientationOrtho:
      return int(-(layerSize.height - pos.y));
    default:
      return 0;
  }
}

// The sprite is the reused template, so its flips, rotation and anchor are reset before they are
// set, or the previous tile's state would leak into this quad.
void applyTileFlags(Sprite* sprite, const Vec2& at, uint32_t gid) {
  sprite->setFlippedX(false);
  sprite->setFlippedY(false);
  sprite->setRotation(0.0f);
  sprite->setAnchorPoint(Vec2::ZERO);
  if (gid & kTMXTileDiagonalFlag) {
    sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
    const Size& size = sprite->getContentSize();
    // A quarter turn swaps the sprite's sides. So the centre is put half the height across and
    // half the width up, which keeps the turned tile inside its cell.
    sprite->setPosition(Vec2(at.x + size.height * 0.5f, at.y + size.width * 0.5f));
    const uint32_t flags = gid & (kTMXTileHorizontalFlag | kTMXTileVerticalFlag);
    if (flags == kTMXTileHorizontalFlag) {
      sprite->setRotation(90.0f);
    } else if (flags == kTMXTileVerticalFlag) {
      sprite->setRotation(270.0f);
    } else if (flags == (kTMXTileHorizontalFlag | kTMXTileVerticalFlag)) {
      sprite->setRotation(90.0f);
      sprite->setFlippedX(true);
    } else {
      sprite->setRotation(270.0f);
      sprite->setFlippedX(true);
    }
  } else {
    if (gid & kTMXTileHorizontalFlag) sprite->setFlippedX(true);
    if (gid & kTMXTileVerticalFlag) sprite->setFlippedY(true);
  }
}

// Fills shown with the node-space box of the part of the clip volume lying between z planes zMin
// and zMax. A matrix with no inverse or a non-finite corner returns true with an empty box. A
// corner with w near zero returns false.
bool shownRect(const Mat4& nodeToClip, float zMin, float zMax, Rect* shown) {
  *shown = Rect();
  Mat4 clipToNode = nodeToClip;
  if (!clipToNode.inverse()) return true;
  // The view volume's corners in node space: bit 0 x, bit 1 y, bit 2 z.
  Vec3 corner[8];
  for (int i = 0; i < 8; ++i) {
    Vec4 p;
    clipToNode.transformVector(Vec4(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f, 1.0f), &p);
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(p.w)) return true;
    if (std::fabs(p.w) < 1e-12f) return false;  // a corner at infinity
    // The perspective divide takes each clip-space corner back to a node-space point.
    corner[i] = Vec3(p.x / p.w, p.y / p.w, p.z / p.w);
  }
  float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  auto take = [&](const Vec3& p) {
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  };
  // The slab's part of the volume is a convex solid whose corners are the
  // volume's corners inside the slab and the volume's edges' crossings of
  // its two planes.
  for (int i = 0; i < 8; ++i) {
    if (corner[i].z >= zMin && corner[i].z <= zMax) take(corner[i]);
    // Each bit that is clear in i names the edge to corner i|bit. Over all i that covers the
    // cube's 12 edges once each.
    for (int bit = 1; bit < 8; bit <<= 1) {
      if (i & bit) continue;
      const Vec3& a = corner[i];
      const Vec3& b = corner[i | bit];
      for (float z : {zMin, zMax}) {
        // An edge whose two ends lie on the same side of a plane, or that is parallel to it, does
        // not cross it.
        if ((a.z - z) * (b.z - z) >= 0 || a.z == b.z) continue;
        // For a.z -2, b.z 4 and plane 0, t is 2/6, one third of the way along the edge.
        const float t = (z - a.z) / (b.z - a.z);
        take(Vec3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, z));
      }
    }
  }
  // If nothing was taken, the box stays empty.
  if (minX <= maxX && minY <= maxY) *shown = Rect(minX, minY, maxX - minX, maxY - minY);
  return true;
}

// Only acts on the built-in position-texture-colour program. Given the texture, the blend and the
// AND of the shown quads' colours, it may switch blending off and may swap in the untinted program
// when one exists.
void plainDraw(uint32_t texture, uint32_t tint, GLProgram** program, BlendFunc* blend) {
  if (!*program || (*program)->getBuiltinKey() != GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR) return;
  const uint8_t plain = plainDrawOf(texture, *blend, tint);
  if (plain & kPlainBlendOff) *blend = BlendFunc::DISABLE;
  if (plain & kPlainUntinted) {
    if (GLProgram* untinted = untintedProgram()) *program = untinted;
  }
}

}  // namespace tmxlayer

// Uses nothrow allocation. On failure the layer is deleted and null is returned; on success it is
// autoreleased.
TMXLayer* TMXLayer::create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
  auto* layer = new (std::nothrow) TMXLayer();
  if (layer && layer->initWithTilesetInfo(tilesetInfo, layerInfo, mapInfo)) {
    layer->autorelease();
    return layer;
  }
  KT_SAFE_DELETE(layer);
  return nullptr;
}

TMXLayer::TMXLayer() = default;

// _tiles is released with free, so any array the layer takes must come from malloc-family
// allocation.
TMXLayer::~TMXLayer() {
  KT_SAFE_RELEASE(_tileSet);
  KT_SAFE_RELEASE(_reusedTile);
  std::free(_tiles);
}

bool TMXLayer::initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
  Texture2D* texture = tmxlayer::tilesetTexture(tilesetInfo, layerInfo, mapInfo);
  if (!texture) return false;
  const Size size = layerInfo->_layerSize;
  // The cell count is taken in size_t so a large layer cannot overflow an int.
  const size_t cells = size_t(size.width) * size_t(size.height);
  const ssize_t drawn = drawnCells(tilesetInfo, layerInfo->_tiles, cells);
  // Refused before any set-up, so a layer too large for one atlas leaves the batch uninitialised.
  if (drawn > TextureAtlas::MAX_CAPACITY) {
    log("TMXLayer: layer \"%s\" refused: its %lld tiles pass the %lld a layer draws", layerInfo->_name.c_str(),
        static_cast<long long>(drawn), static_cast<long long>(TextureAtlas::MAX_CAPACITY));
    return false;
  }
  // The starting capacity is about a third of the cells plus one, so a 10x10 layer gets 36.
  // setupTiles grows it to the exact need.
  const auto capacity = static_cast<ssize_t>(static_cast<long>(size.width * size.height * 0.35f + 1));
  if (!SpriteBatchNode::initWithTexture(texture, capacity)) return false;

  _layerName = layerInfo->_name;
  _layerSize = size;
  // Frees any array held before, then takes ownership from the layer info, which then keeps its
  // pointer but no longer owns it.
  std::free(_tiles);
  _tiles = layerInfo->_tiles;
  layerInfo->_ownTiles = false;
  _tilesWidth = int(size.width);
  _tilesHeight = int(size.height);
  _opacity = layerInfo->_opacity;
  _properties = layerInfo->getProperties();
  _contentScaleFactor = directorScale();
  setTileSet(tilesetInfo);
  _mapTileSize = mapInfo->getTileSize();
  _layerOrientation = mapInfo->getOrientation();

  const Vec2 offset = calculateLayerOffset(layerInfo->_offset);
  // The offset is in pixels and is divided down to node units.
  setPosition(offset.x / _contentScaleFactor, offset.y / _contentScaleFactor);
  _atlasIndexArray.clear();
  _atlasIndexArray.reserve(size_t(_tilesWidth) * size_t(_tilesHeight));
  setContentSize(Size(_layerSize.width * _mapTileSize.width / _contentScaleFactor,
                      _layerSize.height * _mapTileSize.height / _contentScaleFactor));
  // These are defaults; parseInternalProperties, run from setupTiles, may replace them.
  _useAutomaticVertexZ = false;
  _vertexZvalue = 0;
  return true;
}

// Retaining before releasing keeps the object alive when it is shared. Setting the same tileset
// returns early.
void TMXLayer::setTileSet(TMXTilesetInfo* info) {
  if (info == _tileSet) return;
  KT_SAFE_RETAIN(info);
  KT_SAFE_RELEASE(_tileSet);
  _tileSet = info;
}

// Takes ownership of tiles. It frees the old array unless it is the same pointer, and the array
// must match _layerSize.
void TMXLayer::setTiles(uint32_t* tiles) {
  if (tiles != _tiles) std::free(_tiles);
  _tiles = tiles;
  _tilesWidth = int(_layerSize.width);
  _tilesHeight = int(_layerSize.height);
}

// With the array gone, cellIndex refuses every query and cullRuns returns false, so drawing falls
// back to the whole atlas.
void TMXLayer::releaseMap() {
  std::free(_tiles);
  _tiles = nullptr;
  _atlasIndexArray.clear();
  _atlasIndexArray.shrink_to_fit();
}

// ------------------------------------------------------------------- set-up

void TMXLayer::setupTiles() {
  // The image size and the property parse come before the tile check, so they run even for a layer
  // with no tiles.
  Texture2D* texture = getTexture();
  if (!texture || !_tileSet) return;
  _tileSet->_imageSize = texture->getContentSizeInPixels();
  texture->setAliasTexParameters();
  parseInternalProperties();
  if (!_tiles || !_textureAtlas) return;
  // Room for every tile at once, or none set up when they do not all fit.
  const ssize_t needed =
      _textureAtlas->getTotalQuads() + drawnCells(_tileSet, _tiles, size_t(_tilesWidth) * size_t(_tilesHeight));
  if (needed > TextureAtlas::MAX_CAPACITY) {
    log("TMXLayer::setupTiles: layer \"%s\" would need %lld quads, past the %lld a layer draws; no tiles set up",
        _layerName.c_str(), static_cast<long long>(needed), static_cast<long long>(TextureAtlas::MAX_CAPACITY));
    return;
  }
  // Growing the atlas once up front means no append runs out of room halfway through.
  if (needed > _textureAtlas->getCapacity() && !_textureAtlas->resizeCapacity(needed)) return;
  // Row-major order pushes cell indexes in ascending order, which keeps _atlasIndexArray sorted
  // for the binary searches.
  for (int y = 0; y < _tilesHeight; ++y) {
    for (int x = 0; x < _tilesWidth; ++x) {
      const uint32_t gid = _tiles[x + y * _tilesWidth];
      if (gid != 0) appendTileForGID(gid, Vec2(float(x), float(y)));
    }
  }
}

// The kt_vertexz value "automatic" gives each tile a z from its position and uses the alpha-test
// program, with kt_alpha_func as the threshold (default 0). Any other value is read as one integer
// z for all tiles.
void TMXLayer::parseInternalProperties() {
  auto it = _properties.find("kt_vertexz");
  if (it == _properties.end()) return;
  if (it->second.asString() == "automatic") {
    _useAutomaticVertexZ = true;
    GLProgramState* state =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST);
    if (!state) {
      log("TMXLayer: layer \"%s\": no alpha-test program", _layerName.c_str());
      return;
    }
    KT_SAFE_RETAIN(state);
    KT_SAFE_RELEASE(_glProgramState);
    _glProgramState = state;
    auto alpha = _properties.find("kt_alpha_func");
    const float alphaValue = alpha != _properties.end() ? alpha->second.asFloat() : 0.0f;
    GLProgram* program = state->getGLProgram();
    if (program) {
      // The program is made current before its uniform is set.
      program->use();
      program->setUniformLocationWith1f(program->getUniformLocation(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE),
                                        alphaValue);
    }
  } else {
    _vertexZvalue = it->second.asInt();
  }
}

// ------------------------------------------------------------------ geometry

Vec2 TMXLayer::calculateLayerOffset(const Vec2& offset) {
  return tmxlayer::layerOffset(_layerOrientation, _mapTileSize, offset, true);
}

Vec2 TMXLayer::getPositionForOrthoAt(const Vec2& pos) {
  // Row 0 sits at the top. On a 10-row layer of 32-pixel tiles, cell (2,0) lands at (64,288).
  return Vec2(pos.x * _mapTileSize.width, (_layerSize.height - pos.y - 1) * _mapTileSize.height);
}

Vec2 TMXLayer::getPositionForIsoAt(const Vec2& pos) {
  // On a 10x10 layer of 64x32 tiles, cell (0,0) lands at (288,288), the top corner of the diamond.
  return Vec2(_mapTileSize.width * 0.5f * (_layerSize.width + pos.x - pos.y - 1),
              _mapTileSize.height * 0.5f * (_layerSize.height * 2 - pos.x - pos.y - 2));
}

Vec2 TMXLayer::getPositionForHexAt(const Vec2& pos) {
  // Columns sit three quarters of a tile apart, and odd columns drop half a tile.
  const float diffY = isOdd(pos.x) ? -_mapTileSize.height * 0.5f : 0.0f;
  return Vec2(pos.x * _mapTileSize.width * 3 * 0.25f, _mapTileSize.height * (_layerSize.height - pos.y - 1) + diffY);
}

Vec2 TMXLayer::getPositionForStaggeredAt(const Vec2& pos) {
  // Rows sit half a tile apart, and odd rows shift half a tile right.
  const float diffX = isOdd(pos.y) ? _mapTileSize.width * 0.5f : 0.0f;
  return Vec2(pos.x * _mapTileSize.width + diffX, _mapTileSize.height * (_layerSize.height - pos.y - 1) * 0.5f);
}

Vec2 TMXLayer::getPositionAt(const Vec2& pos) {
  Vec2 p;
  switch (_layerOrientation) {
    case TMXOrientationOrtho: p = getPositionForOrthoAt(pos); break;
    case TMXOrientationIso: p = getPositionForIsoAt(pos); break;
    case TMXOrientationHex: p = getPositionForHexAt(pos); break;
    case TMXOrientationStaggered: p = getPositionForStaggeredAt(pos); break;
    default: break;
  }
  // The result is in node units. An unknown orientation gives (0,0).
  const float scale = directorScale();
  return Vec2(p.x / scale, p.y / scale);
}

int TMXLayer::getVertexZForPos(const Vec2& pos) {
  if (!_useAutomaticVertexZ) return _vertexZvalue;
  return tmxlayer::automaticVertexZ(_layerOrientation, _layerSize, pos, true);
}

// --------------------------------------------------------------- tile quads

int TMXLayer::cellIndex(const Vec2& pos, const char* operation) const {
  // Returns the cell index, or -1 with a log line. The negated test also refuses NaN coordinates.
  if (!_tiles) {
    log("TMXLayer::%s: layer \"%s\" has no tiles (released)", operation, _layerName.c_str());
    return -1;
  }
  if (!(pos.x >= 0 && pos.y >= 0 && pos.x < float(_tilesWidth) && pos.y < float(_tilesHeight))) {
    log("TMXLayer::%s: (%g, %g) is outside layer \"%s\" of %d x %d", operation, pos.x, pos.y, _layerName.c_str(),
        _tilesWidth, _tilesHeight);
    return -1;
  }
  return cellOf(pos);
}

int TMXLayer::cellOf(const Vec2& pos) const {
  // There is no bounds check here, so callers pass coordinates already in range. Cell (3,2) on a
  // 10-wide layer is 23.
  return utils::truncateToInt32(pos.x) + utils::truncateToInt32(pos.y) * _tilesWidth;
}

Vec2 TMXLayer::cellPosition(int cell) const {
  return Vec2(float(cell % _tilesWidth), float(cell / _tilesWidth));
}

// Needs _atlasIndexArray sorted. The position found is the cell's quad index in the atlas; -1
// means the cell has no quad.
ssize_t TMXLayer::atlasPosition(int cell) const {
  auto it = std::lower_bound(_atlasIndexArray.begin(), _atlasIndexArray.end(), cell);
  if (it == _atlasIndexArray.end() || *it != cell) return -1;
  return it - _atlasIndexArray.begin();
}

bool TMXLayer::drawsGID(uint32_t gid) const { return drawnBy(_tileSet, gid); }

// Success is judged by the atlas's quad count growing after the insert.
bool TMXLayer::insertTileQuad(Sprite* tile, ssize_t index) {
  if (!_textureAtlas) return false;
  const ssize_t before = _textureAtlas->getTotalQuads();
  insertQuadFromSprite(tile, index);
  return _textureAtlas->getTotalQuads() > before;
}

Rect TMXLayer::tileRect(uint32_t gid, float scale) const {
  Rect rect = _tileSet->getRectForGID(gid);
  // Pixel rect divided by scale, giving node units.
  return Rect(rect.origin.x / scale, rect.origin.y / scale, rect.size.width / scale, rect.size.height / scale);
}

// One sprite, retained once and released in the destructor, serves as the template that writes
// every quad. It is detached from the batch while its rect changes and reattached afterwards.
Sprite* TMXLayer::reusedTileWithRect(const Rect& rect) {
  if (!_reusedTile) {
    _reusedTile = Sprite::createWithTexture(getTexture(), rect);
    if (!_reusedTile) return nullptr;
    _reusedTile->setBatchNode(this);
    _reusedTile->retain();
  } else {
    _reusedTile->setBatchNode(nullptr);
    _reusedTile->setTextureRect(rect, false, rect.size);
    _reusedTile->setBatchNode(this);
  }
  return _reusedTile;
}

void TMXLayer::setupTileSprite(Sprite* sprite, const Vec2& pos, uint32_t gid) {
  const Vec2 at = getPositionAt(pos);
  sprite->setPosition(at);
  sprite->setPositionZ(float(getVertexZForPos(pos)));
  sprite->setAnchorPoint(Vec2::ZERO);
  sprite->setOpacity(_opacity);
  tmxlayer::applyTileFlags(sprite, at, gid);
}

// Only valid when pos's cell comes after every cell already listed, as in setupTiles' row order;
// otherwise the list would lose its order. It does not write _tiles.
Sprite* TMXLayer::appendTileForGID(uint32_t gid, const Vec2& pos) {
  if (!drawsGID(gid)) return nullptr;
  Sprite* tile = reusedTileWithRect(tileRect(gid, directorScale()));
  if (!tile) return nullptr;
  setupTileSprite(tile, pos, gid);
  const auto position = static_cast<ssize_t>(_atlasIndexArray.size());
  if (!insertTileQuad(tile, position)) return nullptr;
  _atlasIndexArray.push_back(cellOf(pos));
  return tile;
}

Sprite* TMXLayer::insertTileForGID(uint32_t gid, const Vec2& pos) {
  if (!drawsGID(gid)) return nullptr;
  Sprite* tile = reusedTileWithRect(tileRect(gid, directorScale()));
  if (!tile) return nullptr;
  setupTileSprite(tile, pos, gid);
  const int z = cellOf(pos);
  // For list [3,7,12] and cell 9, i is 2. The quad goes in at 2, the list becomes [3,7,9,12], and
  // sprites at index 2 or above move up by one.
  auto it = std::upper_bound(_atlasIndexArray.begin(), _atlasIndexArray.end(), z);
  const ssize_t i = it - _atlasIndexArray.begin();
  // A tile the atlas cannot take is refused (logged): no GID without its quad.
  if (!insertTileQuad(tile, i)) return nullptr;
  _atlasIndexArray.insert(it, z);
  for (Sprite* child : _descendants) {
    if (child->getAtlasIndex() >= i) child->setAtlasIndex(child->getAtlasIndex() + 1);
  }
  // The GID is stored only after the quad is in, so the array never shows a drawn GID without its
  // quad.
  _tiles[z] = gid;
  return tile;
}

Sprite* TMXLayer::updateTileForGID(uint32_t gid, const Vec2& pos) {
  const int z = cellOf(pos);
  const ssize_t position = atlasPosition(z);
  if (position < 0) return insertTileForGID(gid, pos);
  // Scales by the factor captured at init, where the other paths read the director's current
  // factor.
  Sprite* tile = reusedTileWithRect(tileRect(gid, _contentScaleFactor));
  if (!tile) return nullptr;
  setupTileSprite(tile, pos, gid);
  tile->setAtlasIndex(position);
  tile->setDirty(true);
  tile->updateTransform();
  _tiles[z] = gid;
  return tile;
}

// ---------------------------------------------------------------- queries

Sprite* TMXLayer::getTileAt(const Vec2& tileCoordinate) {
  // Returns the cell's existing child sprite, tagged with its cell index, or makes one bound to
  // the quad already in the atlas without adding a quad.
  const int z = cellIndex(tileCoordinate, "getTileAt");
  if (z < 0) return nullptr;
  // Fractional coordinates are truncated, so (2.7,1.2) means cell (2,1).
  const Vec2 pos = cellPosition(z);
  const uint32_t gid = _tiles[z] & kTMXFlippedMask;
  if (gid == 0) return nullptr;
  if (auto* existing = dynamic_cast<Sprite*>(getChildByTag(z))) return existing;
  const ssize_t position = atlasPosition(z);
  if (position < 0) return nullptr;  // a tile of another tileset: not drawn
  auto* tile = Sprite::createWithTexture(getTexture(), tileRect(gid, directorScale()));
  if (!tile) return nullptr;
  tile->setBatchNode(this);
  tile->setPosition(getPositionAt(pos));
  tile->setPositionZ(float(getVertexZForPos(pos)));
  tile->setAnchorPoint(Vec2::ZERO);
  tile->setOpacity(_opacity);
  addSpriteWithoutQuad(tile, int(position), z);
  return tile;
}

uint32_t TMXLayer::getTileGIDAt(const Vec2& pos, TMXTileFlags* flags) {
  // Flags are zeroed first, so a refused query reports none.
  if (flags) *flags = TMXTileFlags(0);
  const int z = cellIndex(pos, "getTileGIDAt");
  if (z < 0) return 0;
  const uint32_t tile = _tiles[z];
  if (flags) *flags = TMXTileFlags(tile & kTMXFlippedAll);
  return tile & kTMXFlippedMask;
}

void TMXLayer::setTileGID(uint32_t gid, const Vec2& pos) { setTileGID(gid, pos, TMXTileFlags(0)); }

// Choices in order: same GID and flags does nothing; GID 0 removes the tile; another tileset's GID
// is stored with no quad; a cell without a quad gets one inserted; a child sprite gets a new rect;
// otherwise the quad is rewritten in place.
void TMXLayer::setTileGID(uint32_t gid, const Vec2& tileCoordinate, TMXTileFlags flags) {
  const int z = cellIndex(tileCoordinate, "setTileGID");
  if (z < 0) return;
  const Vec2 pos = cellPosition(z);
  const uint32_t current = _tiles[z];
  if ((current & kTMXFlippedMask) == gid && (current & kTMXFlippedAll) == uint32_t(flags)) return;
  const uint32_t tile = gid | uint32_t(flags);
  if (gid == 0) {
    removeTileAt(pos);
    return;
  }
  if (!drawsGID(gid)) {
    // A tile of another tileset: kept in the array, drawn by no quad.
    if (atlasPosition(z) >= 0) removeTileAt(pos);
    _tiles[z] = tile;
    return;
  }
  if (atlasPosition(z) < 0) {
    insertTileForGID(tile, pos);
    return;
  }
  if (auto* sprite = dynamic_cast<Sprite*>(getChildByTag(z))) {
    const Rect rect = tileRect(gid, directorScale());
    sprite->setTextureRect(rect, false, rect.size);
    if (flags) setupTileSprite(sprite, pos, tile);
    _tiles[z] = tile;
    return;
  }
  updateTileForGID(tile, pos);
}

void TMXLayer::removeTileAt(const Vec2& pos) {
  const int z = cellIndex(pos, "removeTileAt");
  // An empty or refused cell does nothing. The cell is cleared before the quad is looked at, so a
  // tile of another tileset is removed from the array only.
  if (z < 0 || _tiles[z] == 0) return;
  const ssize_t position = atlasPosition(z);
  _tiles[z] = 0;
  if (position < 0) return;
  _atlasIndexArray.erase(_atlasIndexArray.begin() + position);
  if (auto* sprite = dynamic_cast<Sprite*>(getChildByTag(z))) {
    // Calls the base class directly, because this class's removeChild would clear the cell and
    // erase the list entry a second time.
    SpriteBatchNode::removeChild(sprite, true);
    return;
  }
  if (_textureAtlas) _textureAtlas->removeQuadAtIndex(position);
  // Without a child sprite, quads after the removed one move down one place, so sprite indexes are
  // shifted to match.
  for (Sprite* child : _descendants) {
    if (child->getAtlasIndex() >= position) child->setAtlasIndex(child->getAtlasIndex() - 1);
  }
}

Value TMXLayer::getProperty(const std::string& propertyName) const {
  auto it = _properties.find(propertyName);
  // A missing property gives a default Value.
  return it != _properties.end() ? it->second : Value();
}

// ------------------------------------------------------------------ drawing

namespace {

// Runs this close together draw as one: a draw call costs more than the
// few out-of-view quads between them.
constexpr ssize_t kRunGap = 16;
// Past this many tile sprites the layer draws its whole atlas.
constexpr size_t kMostTileSprites = 4096;

// Expects starts in non-decreasing order. A run starting within kRunGap of the last run's end is
// merged into it: after {0,10}, {20,5} gives {0,25}, since 20 is no more than 10 plus 16.
void appendRun(std::vector<TextureAtlas::QuadRun>* runs, ssize_t start, ssize_t count) {
  if (count <= 0) return;
  if (!runs->empty()) {
    TextureAtlas::QuadRun& last = runs->back();
    if (start <= last.start + last.count + kRunGap) {
      last.count = std::max(last.count, start + count - last.start);
      return;
    }
  }
  runs->push_back({start, count});
}

}  // namespace

// Cells x0..x1 of row y have consecutive quads, found by binary search. Rows come in ascending
// order, so each search starts where the last one stopped. For width 10, row 2 and columns 3..5,
// the bounds are cells 23 and 26.
void TMXLayer::addCellRun(int y, int x0, int x1, size_t* from) {
  const int first = y * _tilesWidth + x0;
  const int end = y * _tilesWidth + x1 + 1;
  auto begin = std::lower_bound(_atlasIndexArray.begin() + long(*from), _atlasIndexArray.end(), first);
  auto stop = std::lower_bound(begin, _atlasIndexArray.end(), end);
  *from = size_t(stop - _atlasIndexArray.begin());
  appendRun(&_shownRuns, begin - _atlasIndexArray.begin(), stop - begin);
}

// Returning false leaves the batch command drawing the whole atlas. That happens when there are no
// tiles, no cell quads, more cell quads than the atlas holds, no tileset, too many tile sprites, a
// corner at infinity, or an unknown orientation.
bool TMXLayer::cullRuns(const Mat4& transform) {
  const ssize_t total = _textureAtlas->getTotalQuads();
  const auto cellQuads = ssize_t(_atlasIndexArray.size());
  if (!_tiles || cellQuads == 0 || cellQuads > total || !_tileSet || _descendants.size() > kMostTileSprites)
    return false;
  float zMin = float(_vertexZvalue), zMax = float(_vertexZvalue);
  // The automatic slab [-(W+H), 0] covers every z that automaticVertexZ can return.
  if (_useAutomaticVertexZ) zMin = -float(_tilesWidth) - float(_tilesHeight), zMax = 0;
  Rect shown;
  const Mat4& projection = Director::getInstance()->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
  if (!tmxlayer::shownRect(projection * transform, zMin, zMax, &shown)) return false;
  _shownRuns.clear();

  // A cell's tile lies at o + x ex + y ey (node space), give or take d
  // (the odd rows or columns of hexagonal and staggered maps), and reaches
  // up to the tile's largest side up and right of it.
  const float scale = directorScale();
  const float w = _mapTileSize.width / scale, h = _mapTileSize.height / scale;
  const float W = float(_tilesWidth), H = float(_tilesHeight);
  Vec2 o, ex, ey, d;
  switch (_layerOrientation) {
    // Ortho example: on a 10-row layer of 32-unit tiles, cell (2,3) has its corner at (64,
    // 9*32-3*32) = (64,192).
    case TMXOrientationOrtho: o = {0, (H - 1) * h}, ex = {w, 0}, ey = {0, -h}; break;
    case TMXOrientationIso: o = {w * 0.5f * (W - 1), h * (H - 1)}, ex = {w * 0.5f, -h * 0.5f}, ey = {-w * 0.5f, -h * 0.5f}; break;
    case TMXOrientationHex: o = {0, (H - 1) * h - h * 0.25f}, ex = {w * 0.75f, 0}, ey = {0, -h}, d = {0, h * 0.25f}; break;
    case TMXOrientationStaggered: o = {w * 0.25f, (H - 1) * h * 0.5f}, ex = {w, 0}, ey = {0, -h * 0.5f}, d = {w * 0.25f, 0}; break;
    default: return false;
  }
  // A tile can reach up and right from its corner by its largest side, so the box is widened by
  // that much on the low side.
  const float reach = std::max(_tileSet->_tileSize.width, _tileSet->_tileSize.height) / scale;
  // Where a tile's corner o + x ex + y ey must lie to show (a node unit wider
  // each side for rounding).
  const Vec2 lo(shown.getMinX() - reach - d.x - 1, shown.getMinY() - reach - d.y - 1);
  const Vec2 hi(shown.getMaxX() + d.x + 1, shown.getMaxY() + d.y + 1);
  const bool any = shown.size.width > 0 && shown.size.height > 0;
  float yLow = 0, yHigh = H - 1;
  const float det = ex.x * ey.y - ey.x * ex.y;
  if (any && det != 0) {
    // The rows the box's corners fall on, in cell space.
    float low = INFINITY, high = -INFINITY;
    for (const Vec2& q : {lo, hi, Vec2(lo.x, hi.y), Vec2(hi.x, lo.y)}) {
      // Cramer's rule solves q - o = x ex + y ey for y. Because the map is affine, the four box
      // corners bound the rows.
      const float y = (ex.x * (q.y - o.y) - ex.y * (q.x - o.x)) / det;
      low = std::min(low, y);
      high = std::max(high, y);
    }
    // Rows are clamped to the layer and widened outward by floor and ceil.
    yLow = std::max(yLow, std::floor(low));
    yHigh = std::min(yHigh, std::ceil(high));
  }
  size_t from = 0;
  for (float fy = yLow; any && fy <= yHigh; ++fy) {
    // The columns of this row whose tile corner lies in [lo, hi].
    float xLow = 0, xHigh = W - 1;
    const float base[2] = {o.x + fy * ey.x, o.y + fy * ey.y};
    const float step[2] = {ex.x, ex.y};
    const float low[2] = {lo.x, lo.y}, high[2] = {hi.x, hi.y};
    for (int c = 0; c < 2; ++c) {
      // If the row does not move along this axis, the row is either wholly inside the bound or
      // wholly out of it.
      if (step[c] == 0) {
        if (base[c] < low[c] || base[c] > high[c]) xLow = 1, xHigh = 0;
        continue;
      }
      // The column range on each axis is where base + x step lies between low and high; dividing
      // by a negative step swaps the ends, hence min and max.
      const float a = (low[c] - base[c]) / step[c], b = (high[c] - base[c]) / step[c];
      xLow = std::max(xLow, std::ceil(std::min(a, b)));
      xHigh = std::min(xHigh, std::floor(std::max(a, b)));
    }
    if (xLow <= xHigh) addCellRun(int(fy), int(xLow), int(xHigh), &from);
  }

  // Tile sprites, and quads past the cells' (sprites' children), wherever they are.
  _spriteQuads.clear();
  // Tile sprites can sit anywhere, so each of their quads is always shown.
  for (Sprite* sprite : _descendants) {
    const ssize_t index = sprite->getAtlasIndex();
    if (index >= 0 && index < total) _spriteQuads.push_back(index);
  }
  if (!_spriteQuads.empty() || cellQuads < total) {
    std::vector<TextureAtlas::QuadRun> cells;
    cells.swap(_shownRuns);
    // Quads past the cells' belong to sprites' children and are added as one run from cellQuads to
    // the atlas end.
    if (cellQuads < total) _spriteQuads.push_back(cellQuads);
    std::sort(_spriteQuads.begin(), _spriteQuads.end());
    auto run = cells.begin();
    for (ssize_t index : _spriteQuads) {
      // Cell runs and sprite indexes are merged in start order, as appendRun requires.
      for (; run != cells.end() && run->start <= index; ++run) appendRun(&_shownRuns, run->start, run->count);
      appendRun(&_shownRuns, index, index == cellQuads ? total - cellQuads : 1);
    }
    for (; run != cells.end(); ++run) appendRun(&_shownRuns, run->start, run->count);
  }
  return true;
}

// The base class queues a command for the whole atlas first. When culling fails, that command
// stands as queued.
void TMXLayer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  if (!renderer || !_textureAtlas || _textureAtlas->getTotalQuads() == 0) return;
  SpriteBatchNode::draw(renderer, transform, flags);
  // The command is queued, not yet drawn.
  if (!cullRuns(transform)) return;
  GLProgram* program = getGLProgram();
  BlendFunc blend = _blendFunc;
  const Texture2D* texture = _textureAtlas->getTexture();
  tmxlayer::plainDraw(texture ? texture->getName() : 0, _textureAtlas->colorsAnd(_shownRuns.data(), _shownRuns.size()),
                      &program, &blend);
  // The queued command takes them before it is drawn.
  if (program != getGLProgram() || blend.src != _blendFunc.src || blend.dst != _blendFunc.dst)
    _batchCommand.init(_globalZOrder, program, blend, _textureAtlas, transform, flags);
  _batchCommand.setRuns(_shownRuns);
}

// --------------------------------------------------------------- children

void TMXLayer::addChild(Node*, int, int) {
  // Refuses every child; tile sprites come from getTileAt.
  log("TMXLayer::addChild: layer \"%s\" takes no children; use getTileAt", _layerName.c_str());
}

void TMXLayer::addChild(Node*, int, const std::string&) {
  log("TMXLayer::addChild: layer \"%s\" takes no children; use getTileAt", _layerName.c_str());
}

// The sprite's atlas index is read as its position in _atlasIndexArray. That cell is cleared and
// its entry erased before the base class removes the quad.
void TMXLayer::removeChild(Node* node, bool cleanup) {
  if (!node || !_children.contains(node)) return;
  if (auto* sprite = dynamic_cast<Sprite*>(node)) {
    const ssize_t a = sprite->getAtlasIndex();
    if (a >= 0 && a < ssize_t(_atlasIndexArray.size())) {
      const int cell = _atlasIndexArray[size_t(a)];
      if (_tiles && cell < _tilesWidth * _tilesHeight) _tiles[cell] = 0;
      _atlasIndexArray.erase(_atlasIndexArray.begin() + a);
    }
  }
  SpriteBatchNode::removeChild(node, cleanup);
}

std::string TMXLayer::getDescription() const {
  char buffer[96];
  // Reports the map's tile size under the label size.
  snprintf(buffer, sizeof(buffer), "<TMXLayer | tag = %d, size = %d,%d>", _tag, int(_mapTileSize.width),
           int(_mapTileSize.height));
  return buffer;
}

}  // namespace kite
