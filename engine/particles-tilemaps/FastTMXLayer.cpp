/*
 * Draws a TMX tile layer by baking one textured quad per non-empty cell into blocks of at most
 * kMaxQuadsPerBlock quads, each with its own vertex buffer, index buffer and one primitive per
 * vertex z. updateTotalQuads builds the quads from the tile array when they are marked dirty. On
 * each draw whose projection, transform or flags changed, updateTiles culls the cells to the shown
 * rectangle and writes indices only for visible tiles. updateBuffers then uploads those index
 * runs, and updatePrimitives points each primitive at its group. getTileAt turns a cell into a
 * child sprite by zeroing its array entry, and _spriteContainer remembers the sprite and its GID
 * for later lookups.
 */
#include "particles-tilemaps/FastTMXLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "app/Director.h"
#include "foundation/AffineTransform.h"
#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "foundation/StringUtils.h"
#include "foundation/Utils.h"
#include "nodes/Sprite.h"
#include "particles-tilemaps/TMXLayer.h"
#include "platform/GL.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Primitive.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/VertexIndexBuffer.h"

namespace kite::experimental {

namespace {

// Keeps the low 29 bits of a cell value, dropping the three TMX flip flags stored in the highest
// bits.
constexpr uint32_t kGIDMask = 0x1FFFFFFF;

// Cell-space bounds of a node-space rectangle, widened to whole cells.
Rect toCells(const Rect& rect, const Mat4& nodeToTile) {
  // The rectangle's corners go through the matrix, and the bounding rectangle is then floored at
  // its origin and ceiled at its far edge. For example, origin (1.5, 2.2) with size (1, 1) gives
  // cells (1, 2) with size (2, 2).
  Rect r = RectApplyTransform(rect, nodeToTile);
  return Rect(std::floor(r.origin.x), std::floor(r.origin.y), std::ceil(r.origin.x + r.size.width) - std::floor(r.origin.x),
              std::ceil(r.origin.y + r.size.height) - std::floor(r.origin.y));
}

}  // namespace

TMXLayer* TMXLayer::create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
  // Two-phase construction: a layer that fails init is deleted here, and the caller gets null
  // instead of an autoreleased object.
  auto* layer = new (std::nothrow) TMXLayer();
  if (layer && layer->initWithTilesetInfo(tilesetInfo, layerInfo, mapInfo)) {
    layer->autorelease();
    return layer;
  }
  delete layer;
  return nullptr;
}

TMXLayer::~TMXLayer() {
  KT_SAFE_RELEASE(_untintedState);
  KT_SAFE_RELEASE(_tileSet);
  KT_SAFE_RELEASE(_texture);
  // The GPU objects of every block are released before the raw tile array is freed; the array is
  // owned here once init has taken it.
  releaseBlocks();
  std::free(_tiles);
}

void TMXLayer::releaseBlocks() {
  for (Block& block : _blocks) {
    KT_SAFE_RELEASE_NULL(block.vertexBuffer);
    KT_SAFE_RELEASE_NULL(block.vertexData);
    KT_SAFE_RELEASE_NULL(block.indexBuffer);
    // Each primitive was retained when it was created in updatePrimitives, so this release
    // balances that retain.
    for (auto& entry : block.primitives) entry.second->release();
  }
  _blocks.clear();
}

bool TMXLayer::initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
  Texture2D* texture = tmxlayer::tilesetTexture(tilesetInfo, layerInfo, mapInfo);
  // Without a tileset texture the layer cannot draw, so init fails before any state is touched.
  if (!texture) return false;
  texture->retain();
  KT_SAFE_RELEASE(_texture);
  _texture = texture;

  _layerName = layerInfo->_name;
  _layerSize = layerInfo->_layerSize;
  std::free(_tiles);
  // Ownership of the tile array moves to the layer. Clearing _ownTiles on the info keeps it from
  // freeing the array a second time.
  _tiles = layerInfo->_tiles;
  layerInfo->_ownTiles = false;
  _tilesWidth = utils::truncateToInt32(_layerSize.width);
  _tilesHeight = utils::truncateToInt32(_layerSize.height);
  // Forces the first draw to build the quads from the new array.
  _quadsDirty = true;
  setOpacity(layerInfo->_opacity);
  _properties = layerInfo->getProperties();
  tilesetInfo->retain();
  KT_SAFE_RELEASE(_tileSet);
  _tileSet = tilesetInfo;
  _mapTileSize = mapInfo->getTileSize();
  _layerOrientation = mapInfo->getOrientation();
  _contentScaleFactor = Director::getInstance()->getContentScaleFactor();

  const Vec2 offset = calculateLayerOffset(layerInfo->_offset);
  setPosition(offset.x / _contentScaleFactor, offset.y / _contentScaleFactor);
  // Content size is the cell count times the map cell size, in points. For example, 10×8 cells of
  // 32×32 pixels at scale 2 gives 160×128.
  setContentSize(Size(_layerSize.width * _mapTileSize.width / _contentScaleFactor,
                      _layerSize.height * _mapTileSize.height / _contentScaleFactor));
  // The transform must be set up before any quad or sprite position is computed from it.
  tileToNodeTransform();
  setGLProgram(GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
  _useAutomaticVertexZ = false;
  _vertexZvalue = 0;
  return true;
}

Vec2 TMXLayer::calculateLayerOffset(const Vec2& offset) const {
  return tmxlayer::layerOffset(_layerOrientation, _mapTileSize, offset, false);
}

void TMXLayer::tileToNodeTransform() {
  // The cell size is converted to points so that the matrix maps cell coordinates straight to node
  // space.
  const float w = _mapTileSize.width / _contentScaleFactor;
  const float h = _mapTileSize.height / _contentScaleFactor;
  // Cell rows grow downward while node y grows upward, so row 0 sits at the top. For example, with
  // 10 rows of 32 points, offY is 288, cell (0,0) maps to y 288 and cell (0,9) maps to y 0.
  const float offY = (_layerSize.height - 1) * h;
  Mat4 m = Mat4::IDENTITY;
  // Column-major: m[0] m11, m[4] m12, m[12] m14, m[1] m21, m[5] m22, m[13] m24.
  auto set = [&m](float m11, float m12, float m14, float m21, float m22, float m24) {
    m.m[0] = m11;
    m.m[4] = m12;
    m.m[12] = m14;
    m.m[1] = m21;
    m.m[5] = m22;
    m.m[13] = m24;
  };
  // Any other orientation keeps the identity matrix, so cell coordinates are used as node
  // coordinates unchanged.
  switch (_layerOrientation) {
    case TMXOrientationOrtho:
      set(w, 0, 0, 0, -h, offY);
      break;
    case TMXOrientationIso:
      set(w * 0.5f, -w * 0.5f, w * (_layerSize.width - 1) * 0.5f, -h * 0.5f, -h * 0.5f, offY);
      break;
    case TMXOrientationHex:
      set(h * std::sqrt(0.75f), 0, 0, -h * 0.5f, -h, offY);
      break;
    default:
      break;
  }
  _tileToNodeTransform = m;
}

Vec2 TMXLayer::getPositionAt(const Vec2& tileCoordinate) const {
  Vec3 p;
  // The tile coordinate is used with w = 1, so the matrix's translation (offY and the iso shift)
  // applies to the point.
  _tileToNodeTransform.transformVector(tileCoordinate.x, tileCoordinate.y, 0, 1, &p);
  return Vec2(p.x, p.y);
}

int TMXLayer::getVertexZForPos(const Vec2& pos) const {
  // A fixed vertex z comes from the kt_vertexz property; otherwise every cell gets _vertexZvalue,
  // which defaults to 0.
  if (!_useAutomaticVertexZ) return _vertexZvalue;
  return tmxlayer::automaticVertexZ(_layerOrientation, _layerSize, pos, false);
}

void TMXLayer::setupTiles() {
  if (_texture) {
    // The tileset's image size, in pixels, is the divisor for the texture coordinates computed in
    // updateTotalQuads.
    _tileSet->_imageSize = _texture->getContentSizeInPixels();
    // Alias (nearest) filtering keeps neighbouring tiles in the atlas from bleeding across tile
    // edges.
    _texture->setAliasTexParameters();
  }
  parseInternalProperties();
}

void TMXLayer::releaseMap() {
  // The quads are built first, so the tiles still draw after the array they came from is freed.
  updateTotalQuads();
  std::free(_tiles);
  _tiles = nullptr;
}

void TMXLayer::geometryChanged() {
  tileToNodeTransform();
  // The quads are rebuilt with the new transform and recull on the next draw.
  _quadsDirty = _dirty = true;
}

void TMXLayer::setLayerSize(const Size& size) {
  _layerSize = size;
  geometryChanged();
}

void TMXLayer::setMapTileSize(const Size& size) {
  _mapTileSize = size;
  geometryChanged();
}

void TMXLayer::setLayerOrientation(int orientation) {
  _layerOrientation = orientation;
  geometryChanged();
}

void TMXLayer::setTileSet(TMXTilesetInfo* info) {
  // A null tileset would leave updateTotalQuads with nothing to build quads from, so the current
  // tileset is kept.
  if (!info) {
    log("TMXLayer::setTileSet: layer \"%s\" keeps its tileset: none given", _layerName.c_str());
    return;
  }
  info->retain();
  KT_SAFE_RELEASE(_tileSet);
  _tileSet = info;
  _quadsDirty = _dirty = true;
}

void TMXLayer::parseInternalProperties() {
  // Only the value "automatic" turns on per-cell vertex z. Any other value is read as one fixed
  // integer z for the whole layer.
  auto it = _properties.find("kt_vertexz");
  if (it == _properties.end()) return;
  if (it->second.asString() != "automatic") {
    _vertexZvalue = it->second.asInt();
    return;
  }
  _useAutomaticVertexZ = true;
  // With automatic z, tiles from different depths are drawn in one pass, so transparent texels are
  // discarded by alpha test instead of being blended.
  GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST);
  if (!program) {
    log("TMXLayer: layer \"%s\": no alpha-test program", _layerName.c_str());
    return;
  }
  setGLProgram(program);
  auto alpha = _properties.find("kt_alpha_func");
  // The program must be in use before its uniform is set. The alpha threshold comes from
  // kt_alpha_func, or 0 when the property is absent.
  program->use();
  program->setUniformLocationWith1f(program->getUniformLocation(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE),
                                    alpha != _properties.end() ? alpha->second.asFloat() : 0.0f);
}

Rect TMXLayer::tileRect(uint32_t gid) const {
  // The tileset gives the tile's rectangle in pixels; dividing by the scale factor gives the
  // points a sprite's texture rect expects.
  Rect r = _tileSet->getRectForGID(gid);
  return Rect(r.origin.x / _contentScaleFactor, r.origin.y / _contentScaleFactor, r.size.width / _contentScaleFactor,
              r.size.height / _contentScaleFactor);
}

void TMXLayer::updateTotalQuads() {
  // Without the tile array (released) the quads built from it stay.
  if (!_quadsDirty || (!_tiles && !_blocks.empty())) return;
  _quadsDirty = false;
  const int cells = _tilesWidth * _tilesHeight;
  // Every cell starts at -1, meaning no quad. Filled cells get their global quad number below, and
  // updateTiles uses that number to find the block and the vertices.
  _tileToQuadIndex.assign(size_t(cells), -1);
  int filled = 0;
  for (int i = 0; _tiles && i < cells; ++i) filled += _tiles[i] != 0 ? 1 : 0;
  // The block count is rounded up. For example, 20000 filled cells need 2 blocks, holding 16384
  // and 3616 quads.
  const size_t blockCount = size_t((filled + kMaxQuadsPerBlock - 1) / kMaxQuadsPerBlock);
  if (_blocks.size() > blockCount) {
    // The blocks that stay are copied out before the surplus is released, so that releaseBlocks
    // frees only the buffers of blocks beyond blockCount.
    std::vector<Block> kept(_blocks.begin(), _blocks.begin() + long(blockCount));
    _blocks.erase(_blocks.begin(), _blocks.begin() + long(blockCount));
    releaseBlocks();
    _blocks = kept;
  }
  _blocks.resize(blockCount);
  for (size_t b = 0; b < blockCount; ++b) {
    const int size = std::min(kMaxQuadsPerBlock, filled - int(b) * kMaxQuadsPerBlock);
    _blocks[b].quads.assign(size_t(size), V3F_C4B_T2F_Quad());
    _blocks[b].indices.assign(size_t(size) * 6, 0);
    _blocks[b].vertexZOffsets.clear();
  }
  // Without a tileset, texture or array, the blocks keep their sizes but hold only default quads.
  if (!_tileSet || !_texture || !_tiles) return;

  const float tileW = _tileSet->_tileSize.width / _contentScaleFactor;
  const float tileH = _tileSet->_tileSize.height / _contentScaleFactor;
  const float texW = _tileSet->_imageSize.width;
  const float texH = _tileSet->_imageSize.height;
  const Color4B white(255, 255, 255, 255);
  int q = 0;
  for (int y = 0; y < _tilesHeight; ++y) {
    for (int x = 0; x < _tilesWidth; ++x) {
      // Quads are numbered in row-major order, so quad q lives in block q / kMaxQuadsPerBlock at
      // slot q % kMaxQuadsPerBlock.
      const int index = x + y * _tilesWidth;
      const uint32_t tile = _tiles[index];
      if (tile == 0) continue;
      _tileToQuadIndex[size_t(index)] = q;
      Block& block = _blocks[size_t(q / kMaxQuadsPerBlock)];
      V3F_C4B_T2F_Quad& quad = block.quads[size_t(q % kMaxQuadsPerBlock)];
      Vec3 p;
      _tileToNodeTransform.transformVector(float(x), float(y), 0, 1, &p);
      const auto z = float(getVertexZForPos(Vec2(float(x), float(y))));
      // For now this only counts the quads of each vertex z in the block; the loop after the cell
      // scan turns these counts into starting offsets.
      ++block.vertexZOffsets[int(z)];

      const bool diagonal = (tile & kTMXTileDiagonalFlag) != 0;
      // A diagonal flag transposes the tile, so its width and height trade places on screen.
      const float ex = diagonal ? tileH : tileW;
      const float ey = diagonal ? tileW : tileH;
      float xa = p.x, xb = p.x + ex, ya = p.y + ey, yb = p.y;
      // Each flip swaps the two edges on its axis. The texture coordinates stay fixed, so the
      // image is mirrored.
      if (tile & kTMXTileVerticalFlag) std::swap(ya, yb);
      if (tile & kTMXTileHorizontalFlag) std::swap(xa, xb);
      quad.bl.vertices = Vec3(xa, ya, z);
      quad.tr.vertices = Vec3(xb, yb, z);
      // For a diagonal tile the br and tl corners trade places, which transposes the image
      // together with the swapped extents.
      quad.br.vertices = diagonal ? Vec3(xa, yb, z) : Vec3(xb, ya, z);
      quad.tl.vertices = diagonal ? Vec3(xb, ya, z) : Vec3(xa, yb, z);

      const Rect r = _tileSet->getRectForGID(tile & kGIDMask);
      // Texture coordinates are the tile's pixel rectangle divided by the image size, so they fall
      // between 0 and 1 for tiles inside the image.
      const float uA = r.origin.x / texW, uB = uA + r.size.width / texW;
      const float vA = r.origin.y / texH, vB = vA + r.size.height / texH;
      quad.bl.texCoords = {uA, vA};
      quad.br.texCoords = {uB, vA};
      quad.tl.texCoords = {uA, vB};
      quad.tr.texCoords = {uB, vB};
      quad.bl.colors = quad.br.colors = quad.tl.colors = quad.tr.colors = white;
      ++q;
    }
  }
  // This prefix sum turns per-z counts into first index groups. std::map walks the z values in
  // ascending order, so counts {0:3, 1:2} become offsets {0:0, 1:3}.
  for (Block& block : _blocks) {
    int offset = 0;
    for (auto& entry : block.vertexZOffsets) {
      const int count = entry.second;
      entry.second = offset;
      offset += count;
    }
  }
  // The vertices are uploaded now, while the indices wait for the next culling pass.
  updateBuffers(true);
}

void TMXLayer::updateTiles(const Rect& culledRect) {
  // Clearing the counts here means the early returns below leave no primitive with a count to
  // draw.
  for (Block& block : _blocks) block.vertexZCounts.clear();
  // Cells of no size have no cell space to cull into: nothing shows.
  if (!(_mapTileSize.width > 0 && _mapTileSize.height > 0)) return;
  // Nor does a view of no area.
  if (!(culledRect.size.width > 0 && culledRect.size.height > 0)) return;
  const Mat4 nodeToTile = _tileToNodeTransform.getInversed();
  // The inverse maps the view rectangle from node space into cell space.
  Rect r = RectApplyTransform(culledRect, nodeToTile);
  // In the ortho mapping a cell's quad reaches one tile height up in node space, which is one row
  // back in cell y. Moving the rows by one keeps the cells whose quads reach into the view.
  r.origin.y += 1;
  r = Rect(std::floor(r.origin.x), std::floor(r.origin.y), std::ceil(r.origin.x + r.size.width) - std::floor(r.origin.x),
           std::ceil(r.origin.y + r.size.height) - std::floor(r.origin.y));

  int overX = 0, overY = 0;
  if (_tileSet) {
    // Tiles larger than a cell overhang into their neighbours, so the range is widened by the
    // extra cells the largest tile side can cover.
    const float m = std::max(_tileSet->_tileSize.width, _tileSet->_tileSize.height) / _contentScaleFactor;
    const float cellW = _mapTileSize.width / _contentScaleFactor;
    const float cellH = _mapTileSize.height / _contentScaleFactor;
    if (_layerOrientation == TMXOrientationOrtho && cellW > 0 && cellH > 0) {
      // For example, 64-point tiles on 32-point cells give ceil(2) − 1, which is one extra cell on
      // each side.
      overX = std::max(0, utils::truncateToInt32(std::ceil(m / cellW) - 1));
      overY = std::max(0, utils::truncateToInt32(std::ceil(m / cellH) - 1));
    } else if (_layerOrientation == TMXOrientationIso) {
      // For isometric layers the overhang in points is taken into cell space through the same
      // inverse matrix.
      const Rect over = toCells(Rect(0, 0, std::max(0.0f, m - cellW), std::max(0.0f, m - cellH)), nodeToTile);
      overX = std::max(0, utils::truncateToInt32(over.size.width));
      overY = std::max(0, utils::truncateToInt32(over.size.height));
    }
  }
  for (Block& block : _blocks) {
    block.vertexZCounts.clear();
    // Each count starts at its group's first index group. It is then used as a write cursor that
    // advances by one per visible tile.
    for (const auto& entry : block.vertexZOffsets) block.vertexZCounts[entry.first] = entry.second;
  }
  // Saturated: a far or NaN view gives an empty range.
  const int yBegin = utils::truncateToInt32(std::max(0.0f, r.origin.y - float(overY)));
  const int yEnd = utils::truncateToInt32(std::min(r.origin.y + r.size.height + float(overY), float(_tilesHeight)));
  const int xBegin = utils::truncateToInt32(std::max(0.0f, r.origin.x - float(overX)));
  const int xEnd = utils::truncateToInt32(std::min(r.origin.x + r.size.width + float(overX), float(_tilesWidth)));
  // Culled by the quads' cells, which outlive a released tile array.
  const bool quadsBuilt = _tileToQuadIndex.size() == size_t(_tilesWidth) * size_t(_tilesHeight);
  for (int y = yBegin; quadsBuilt && y < yEnd; ++y) {
    for (int x = xBegin; x < xEnd; ++x) {
      const int index = x + y * _tilesWidth;
      const int q = _tileToQuadIndex[size_t(index)];
      if (q < 0) continue;
      Block& block = _blocks[size_t(q / kMaxQuadsPerBlock)];
      // Visible tiles of one vertex z are packed into consecutive index groups starting at that
      // group's offset, in the order the cells are visited.
      const int o = block.vertexZCounts[getVertexZForPos(Vec2(float(x), float(y)))]++;
      const auto b = static_cast<uint16_t>((q % kMaxQuadsPerBlock) * 4);
      uint16_t* at = &block.indices[size_t(o) * 6];
      // Two triangles, (0,1,2) and (3,2,1), cover the quad's four vertices, which are stored in
      // bl, br, tl, tr order.
      at[0] = b;
      at[1] = uint16_t(b + 1);
      at[2] = uint16_t(b + 2);
      at[3] = uint16_t(b + 3);
      at[4] = uint16_t(b + 2);
      at[5] = uint16_t(b + 1);
    }
  }
  for (Block& block : _blocks) {
    for (const auto& entry : block.vertexZOffsets) {
      auto count = block.vertexZCounts.find(entry.first);
      // Subtracting the starting offset turns the cursor back into a count of visible tiles. A
      // count of zero is erased, so only z groups with visible tiles remain.
      count->second -= entry.second;
      if (count->second == 0) block.vertexZCounts.erase(count);
    }
  }
}

void TMXLayer::updateBuffers(bool vertices) {
  for (Block& block : _blocks) {
    const int quads = int(block.quads.size());
    if (vertices) {
      // The buffer is rebuilt only when the block's vertex count changed. Its vertex data,
      // primitives and index buffer refer to the old buffer, so they are dropped with it.
      if (!block.vertexBuffer || block.vertexBuffer->getVertexNumber() != quads * 4) {
        KT_SAFE_RELEASE_NULL(block.vertexBuffer);
        KT_SAFE_RELEASE_NULL(block.vertexData);
        for (auto& entry : block.primitives) entry.second->release();
        block.primitives.clear();
        KT_SAFE_RELEASE_NULL(block.indexBuffer);
        block.vertexBuffer = VertexBuffer::create(int(sizeof(V3F_C4B_T2F)), quads * 4, GL_STATIC_DRAW);
        block.vertexData = VertexData::create();
        // A block whose buffers failed to allocate is skipped. updatePrimitives then skips it too,
        // because its vertexData or indexBuffer is null.
        if (!block.vertexBuffer || !block.vertexData) continue;
        block.vertexBuffer->retain();
        block.vertexData->retain();
        auto stream = [&block](int semantic, int type, int size, int offset, bool normalize) {
          VertexStreamAttribute attribute;
          attribute._semantic = semantic;
          attribute._type = type;
          attribute._size = size;
          attribute._offset = offset;
          attribute._normalize = normalize;
          block.vertexData->setStream(block.vertexBuffer, attribute);
        };
        // The offsets follow V3F_C4B_T2F: 12 bytes of position, 4 bytes of color normalised to
        // 0..1, then texture coordinates at byte 16.
        stream(GLProgram::VERTEX_ATTRIB_POSITION, GL_FLOAT, 3, 0, false);
        stream(GLProgram::VERTEX_ATTRIB_COLOR, GL_UNSIGNED_BYTE, 4, 12, true);
        stream(GLProgram::VERTEX_ATTRIB_TEX_COORD, GL_FLOAT, 2, 16, false);
      }
      if (block.vertexBuffer) block.vertexBuffer->updateVertices(block.quads.data(), quads * 4, 0);
      continue;
    }
    if (!block.indexBuffer) {
      block.indexBuffer =
          IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, int(block.indices.size()), GL_STATIC_DRAW);
      if (!block.indexBuffer) continue;
      block.indexBuffer->retain();
    }
    // Only the index groups the visible tiles fill, adjacent ones in one
    // upload: the cost follows the view, not the layer's size.
    int from = 0, to = 0;
    // Runs of visible groups that touch are merged into one upload. For example, z0 at group 0
    // with 3 visible and z1 at group 5 with 2 visible upload indices [0,18) and then [30,42).
    for (const auto& entry : block.vertexZOffsets) {
      auto count = block.vertexZCounts.find(entry.first);
      if (count == block.vertexZCounts.end()) continue;
      const int start = entry.second * 6;
      if (to > from && start != to) block.indexBuffer->updateIndices(block.indices.data() + from, to - from, from);
      // A new run starts at the first group, or after a gap. When the run continues, from is kept
      // and only the end moves.
      if (to == from || start != to) from = start;
      to = start + count->second * 6;
    }
    if (to > from) block.indexBuffer->updateIndices(block.indices.data() + from, to - from, from);
  }
}

void TMXLayer::updatePrimitives() {
  for (Block& block : _blocks) {
    if (!block.vertexData || !block.indexBuffer) continue;
    // vertex z groups with no visible tile draw nothing
    for (auto& entry : block.primitives) {
      // A primitive of a z group with nothing visible is kept for reuse, but its count is set to 0
      // so that draw skips it.
      if (!block.vertexZCounts.count(entry.first)) entry.second->setCount(0);
    }
    for (const auto& entry : block.vertexZCounts) {
      Primitive*& primitive = block.primitives[entry.first];
      if (!primitive) {
        primitive = Primitive::create(block.vertexData, block.indexBuffer, GL_TRIANGLES);
        if (!primitive) {
          block.primitives.erase(entry.first);
          continue;
        }
        primitive->retain();
      }
      // Start and count are in indices, six per quad, and begin at the group's first index group.
      primitive->setStart(block.vertexZOffsets[entry.first] * 6);
      primitive->setCount(entry.second * 6);
    }
  }
}

void TMXLayer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  if (!renderer) return;
  // The quads must exist before culling, since updateTiles reads the quad table.
  updateTotalQuads();
  // Culled to what the drawing projection (the visiting camera's view and
  // projection, or a render target's) shows of the layer.
  const Mat4 nodeToClip = Director::getInstance()->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION) * transform;
  // The memcmp compares the matrices byte for byte, so any change of camera, projection or node
  // transform triggers a recull.
  if (flags != 0 || _dirty || std::memcmp(nodeToClip.m, _culledFor.m, sizeof(nodeToClip.m)) != 0) {
    _culledFor = nodeToClip;
    float zMin = 0, zMax = 0;
    bool first = true;
    for (const Block& block : _blocks) {
      for (const auto& entry : block.vertexZOffsets) {
        // The range of vertex z values lets shownRect account for tiles pushed nearer or farther
        // than the layer plane.
        zMin = first ? float(entry.first) : std::min(zMin, float(entry.first));
        zMax = first ? float(entry.first) : std::max(zMax, float(entry.first));
        first = false;
      }
    }
    Rect shown;
    if (!tmxlayer::shownRect(nodeToClip, zMin, zMax, &shown)) {
      // No bound: every cell, as the layer's corners in cell space.
      const Rect cells(-1, -1, float(_tilesWidth) + 2, float(_tilesHeight) + 2);
      shown = RectApplyTransform(cells, _tileToNodeTransform);
    }
    updateTiles(shown);
    updateBuffers(false);
    updatePrimitives();
    _dirty = false;
  }
  // Grown before any command is queued: the renderer keeps their addresses.
  size_t needed = 0;
  for (const Block& block : _blocks) needed += block.primitives.size();
  // The vector only grows, so the commands queued by earlier draws keep their storage.
  if (_renderCommands.size() < needed) _renderCommands.resize(needed);
  // The quads' vertices are white.
  const uint32_t texture = _texture ? _texture->getName() : 0;
  GLProgramState* state = getGLProgramState();
  GLProgram* program = state ? state->getGLProgram() : nullptr;
  BlendFunc blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
  // plainDraw may replace the program and blend passed by pointer. When it changes the program,
  // the cached state below is used for it.
  tmxlayer::plainDraw(texture, 0xFFFFFFFFu, &program, &blend);
  if (state && program != state->getGLProgram()) {
    // Held by the layer: the queued commands point at it.
    if (!_untintedState || _untintedState->getGLProgram() != program) {
      // The cached state is rebuilt only when the program changes. The new state is retained
      // before the old one is released.
      GLProgramState* untinted = GLProgramState::getOrCreateWithGLProgram(program);
      KT_SAFE_RETAIN(untinted);
      KT_SAFE_RELEASE(_untintedState);
      _untintedState = untinted;
    }
    if (_untintedState) state = _untintedState;
  }
  size_t used = 0;
  for (Block& block : _blocks) {
    for (const auto& entry : block.primitives) {
      // Primitives with a zero count belong to groups with nothing visible in the current view.
      if (entry.second->getCount() <= 0) continue;
      PrimitiveCommand& command = _renderCommands[used++];
      // Each command is ordered by its vertex z, so blocks and z groups interleave with other
      // nodes by depth.
      command.init(float(entry.first), texture, state, blend, entry.second, getModelViewTransform(), flags);
      renderer->addCommand(&command);
    }
  }
}

int TMXLayer::cellIndex(const Vec2& pos, const char* operation) const {
  if (!_tiles) {
    log("TMXLayer::%s: layer \"%s\" has no tile array (released or never given)", operation, _layerName.c_str());
    return -1;
  }
  // The comparisons are written in negated form so that a NaN coordinate also counts as outside.
  if (!(pos.x >= 0 && pos.y >= 0 && pos.x < float(_tilesWidth) && pos.y < float(_tilesHeight))) {
    log("TMXLayer::%s: (%g, %g) is outside the %d x %d layer", operation, double(pos.x), double(pos.y), _tilesWidth,
        _tilesHeight);
    return -1;
  }
  // The coordinates are truncated, so (2.7, 1.2) on a 10-wide layer gives index 12.
  return utils::truncateToInt32(pos.x) + utils::truncateToInt32(pos.y) * _tilesWidth;
}

uint32_t TMXLayer::getTileGIDAt(const Vec2& tileCoordinate, TMXTileFlags* flags) {
  const int index = cellIndex(tileCoordinate, "getTileGIDAt");
  if (index < 0) return 0;
  uint32_t tile = _tiles[index];
  if (tile == 0) {
    auto found = _spriteContainer.find(index);
    // A cell turned into a sprite has 0 in the array; its GID, with any flags set through
    // setTileGID, is kept in _spriteContainer.
    if (found != _spriteContainer.end()) tile = found->second.second;
  }
  if (flags) *flags = static_cast<TMXTileFlags>(tile & kTMXFlippedAll);
  return tile & kGIDMask;
}

Sprite* TMXLayer::getTileAt(const Vec2& tileCoordinate) {
  const uint32_t gid = getTileGIDAt(tileCoordinate);
  if (gid == 0) return nullptr;
  const int index = cellIndex(tileCoordinate, "getTileAt");
  auto found = _spriteContainer.find(index);
  if (found != _spriteContainer.end()) return found->second.first;
  Sprite* sprite = Sprite::createWithTexture(_texture, tileRect(gid));
  if (!sprite) return nullptr;
  sprite->setAnchorPoint(Vec2::ZERO);
  sprite->setPosition(getPositionAt(tileCoordinate));
  sprite->setPositionZ(float(getVertexZForPos(tileCoordinate)));
  sprite->setOpacity(getOpacity());
  sprite->setTag(index);
  // The sprite goes into the node tree with local z and tag both set to the cell index, which
  // removeChild later uses to find its entry.
  Node::addChild(sprite, index, index);
  _spriteContainer[index] = {sprite, gid};
  // Zeroing the cell drops its quad at the next rebuild, so the tile is shown only by the sprite
  // from now on.
  _tiles[index] = 0;
  _quadsDirty = _dirty = true;
  return sprite;
}

void TMXLayer::setTileGID(uint32_t gid, const Vec2& tileCoordinate) {
  setTileGID(gid, tileCoordinate, static_cast<TMXTileFlags>(0));
}

void TMXLayer::setTileGID(uint32_t gid, const Vec2& tileCoordinate, TMXTileFlags flags) {
  if (cellIndex(tileCoordinate, "setTileGID") < 0) return;
  TMXTileFlags currentFlags = static_cast<TMXTileFlags>(0);
  const uint32_t current = getTileGIDAt(tileCoordinate, &currentFlags);
  // Setting the same GID with the same flags changes nothing, so the method returns without
  // marking anything dirty.
  if (current == gid && currentFlags == flags) return;
  if (gid == 0) {
    removeTileAt(tileCoordinate);
    return;
  }
  const int index = cellIndex(tileCoordinate, "setTileGID");
  auto found = _spriteContainer.find(index);
  // A cell shown by a sprite is updated through the sprite; its array entry stays 0.
  if (current != 0 && found != _spriteContainer.end()) {
    Sprite* sprite = found->second.first;
    sprite->setTextureRect(tileRect(gid));
    reorderChild(sprite, index);
    if (flags != 0) setupTileSprite(sprite, tileCoordinate, gid | flags);
    found->second.second = gid | flags;
    return;
  }
  // Only a real change marks the quads for a rebuild.
  if (_tiles[index] != (gid | flags)) {
    _tiles[index] = gid | flags;
    _quadsDirty = _dirty = true;
  }
}

void TMXLayer::removeTileAt(const Vec2& tileCoordinate) {
  if (getTileGIDAt(tileCoordinate) == 0) return;
  const int index = cellIndex(tileCoordinate, "removeTileAt");
  if (_tiles[index] != 0) {
    _tiles[index] = 0;
    _quadsDirty = _dirty = true;
  }
  auto found = _spriteContainer.find(index);
  // removeChild also erases the cell's _spriteContainer entry.
  if (found != _spriteContainer.end()) removeChild(found->second.first, true);
}

void TMXLayer::setupTileSprite(Sprite* sprite, const Vec2& pos, uint32_t gid) {
  if (!sprite) return;
  const Vec2 at = getPositionAt(pos);
  sprite->setPosition(at);
  sprite->setPositionZ(float(getVertexZForPos(pos)));
  sprite->setOpacity(getOpacity());
  tmxlayer::applyTileFlags(sprite, at, gid);
}

void TMXLayer::addChild(Node*, int, int) {
  log("TMXLayer::addChild: layer \"%s\" takes no children; use getTileAt", _layerName.c_str());
}

void TMXLayer::addChild(Node*, int, const std::string&) {
  log("TMXLayer::addChild: layer \"%s\" takes no children; use getTileAt", _layerName.c_str());
}

void TMXLayer::removeChild(Node* child, bool cleanup) {
  if (child) {
    auto found = _spriteContainer.find(child->getTag());
    // The tag is checked against the stored sprite, so that a child whose tag only happens to
    // equal a cell index leaves the map unchanged.
    if (found != _spriteContainer.end() && found->second.first == child) _spriteContainer.erase(found);
  }
  Node::removeChild(child, cleanup);
}

Value TMXLayer::getProperty(const std::string& propertyName) const {
  auto found = _properties.find(propertyName);
  return found != _properties.end() ? found->second : Value();
}

std::string TMXLayer::getDescription() const {
  // The "size" reported here is the map's cell size, not the layer's size in cells.
  return StringUtils::format("<FastTMXLayer | tag = %d, size = %d,%d>", _tag, int(_mapTileSize.width),
                             int(_mapTileSize.height));
}

}  // namespace kite::experimental
