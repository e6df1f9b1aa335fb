/*
 * Builds a terrain node from a height map, reading the first byte of each pixel as that grid
 * vertex's height. It checks the map, makes centred vertices with smoothed normals, cuts the grid
 * into chunks linked to their four neighbours and puts a quad tree over them. Setup runs
 * initHeightMap, then initTextures, then initProperties; onEnter, which records the world matrix,
 * the chunk boxes and the shader locations, comes before drawing. Each frame, draw queues a
 * command whose onDraw binds the program and textures, redoes levels of detail and culling after a
 * view change, and draws the tree.
 */
#include "3d/Terrain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>

#include "foundation/Image.h"
#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "nodes/Camera.h"
#include "platform/GL.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace kite {

// Fixes the vertex struct at 32 bytes; a field change that alters the size stops the build here.
static_assert(sizeof(Terrain::TerrainVertexData) == 32, "terrain vertices are 32 bytes");

namespace {

// Upper bound on chunks per side of the grid, checked in checkHeightMap.
constexpr int kTerrainMaxChunksPerSide = 256;
// The coarsest step of the grid and of the stitch fans.
constexpr int kTerrainChunkStep = 8;

// v > 0 keeps out 0 and negatives such as 0 - 1; 256 & 255 is 0, so 256 passes, while 257 & 256 is
// 256, so 257 fails.
bool terrainIsPowerOfTwo(int64_t v) { return v > 0 && (v & (v - 1)) == 0; }

// Bytes per pixel of an uncompressed map; 0 for the formats a height is not read from.
int terrainPixelStride(PixelFormat format) {
  // Only the first byte of each pixel is read as the height, so the stride is all that is needed;
  // a compressed or unlisted format gives 0 and the map is refused.
  switch (format) {
    case PixelFormat::BGRA8888:
    case PixelFormat::RGBA8888:
      return 4;
    case PixelFormat::RGB888:
      return 3;
    case PixelFormat::RGB565:
    case PixelFormat::AI88:
    case PixelFormat::RGBA4444:
    case PixelFormat::RGB5A1:
      return 2;
    case PixelFormat::A8:
    case PixelFormat::I8:
      return 1;
    default:
      return 0;
  }
}

// Whole sizes, multiples of the coarsest step, whose LOD-0 list with skirts
// (6wh + 12(w + h) indices) fits the 16-bit counts.
bool terrainChunkSizeFits(const Size& size) {
  const float w = size.width, h = size.height;
  // Written negated so that a NaN side fails too.
  if (!(w >= 1.0f && h >= 1.0f && w <= 65535.0f && h <= 65535.0f)) return false;
  if (w != std::floor(w) || h != std::floor(h)) return false;
  const int64_t iw = static_cast<int64_t>(w), ih = static_cast<int64_t>(h);
  if (iw % kTerrainChunkStep || ih % kTerrainChunkStep) return false;
  // For 32 x 32: 6*1024 + 12*64 = 6912 indices, which fits; 96 x 96 gives 57600 and fits, while
  // 104 x 104 gives 67392 and is refused.
  return 6 * iw * ih + 12 * (iw + ih) <= 65535;
}

bool terrainMatrixDiffers(const Mat4& a, const Mat4& b) {
  // Exact comparison of all 16 elements, so any change, however small, counts.
  for (int i = 0; i < 16; ++i)
    if (a.m[i] != b.m[i]) return true;
  return false;
}

// A texture of the file; an empty one when the file does not load.
Texture2D* terrainTexture(const std::string& path, GLint minFilter, GLint magFilter, GLint wrap,
                          bool mipmap) {
  auto* texture = new (std::nothrow) Texture2D();
  if (!texture) return nullptr;
  // An empty path makes no image, so the texture stays without a GL name.
  if (auto* image = path.empty() ? nullptr : new (std::nothrow) Image()) {
    if (image->initWithImageFile(path)) texture->initWithImage(image);
    image->release();
  }
  // Mipmaps and filters are set only on a texture that got a GL name; callers still receive the
  // empty one, so only an allocation failure yields null.
  if (texture->getName()) {
    if (mipmap) texture->generateMipmap();
    texture->setTexParameters({static_cast<uint32_t>(minFilter), static_cast<uint32_t>(magFilter),
                               static_cast<uint32_t>(wrap), static_cast<uint32_t>(wrap)});
  }
  return texture;
}

int terrainClampDetailAmount(int amount) {
  return std::max(0, std::min(amount, Terrain::DETAIL_MAP_SLOTS));
}

}  // namespace

void Terrain::Triangle::transform(const Mat4& matrix) {
  // w = 1, so the matrix's translation moves each corner.
  matrix.transformVector(_p1.x, _p1.y, _p1.z, 1.0f, &_p1);
  matrix.transformVector(_p2.x, _p2.y, _p2.z, 1.0f, &_p2);
  matrix.transformVector(_p3.x, _p3.y, _p3.z, 1.0f, &_p3);
}

Terrain* Terrain::create(TerrainData& parameter, CrackFixedType fixedType) {
  auto* terrain = new (std::nothrow) Terrain();
  if (!terrain) return nullptr;
  // On failure the half-built node is deleted, not autoreleased, and the caller only sees null.
  if (terrain->initWithTerrainData(parameter, fixedType)) {
    terrain->autorelease();
    return terrain;
  }
  delete terrain;
  return nullptr;
}

Terrain::Terrain() {
  _customCommand.setTransparent(false);
  _customCommand.set3D(true);
}

Terrain::~Terrain() {
  KT_SAFE_RELEASE_NULL(_stateBlock);
  KT_SAFE_RELEASE_NULL(_alphaMap);
  KT_SAFE_RELEASE_NULL(_lightMap);
  for (auto*& texture : _detailMapTextures) KT_SAFE_RELEASE_NULL(texture);
  clearGrid();
  // Index buffers of the LOD lists are deleted by name here, after clearGrid has freed the chunks.
  for (auto& entry : _chunkLodIndicesSet) glDeleteBuffers(1, &entry._chunkIndices._indices);
  for (auto& entry : _chunkLodIndicesSkirtSet) glDeleteBuffers(1, &entry._chunkIndices._indices);
}

bool Terrain::initWithTerrainData(TerrainData& parameter, CrackFixedType fixedType) {
  _skirtRatio = parameter._skirtHeightRatio;
  const bool hasAlpha = parameter._alphaMapSrc != nullptr;
  // The alpha map path is copied into the node so that the pointer kept in _terrainData does not
  // depend on the caller's string.
  if (hasAlpha) _alphaMapPath = parameter._alphaMapSrc;
  _terrainData = parameter;
  // Re-pointed after the copy above, which brought in the caller's pointer.
  _terrainData._alphaMapSrc = hasAlpha ? _alphaMapPath.c_str() : nullptr;
  _terrainData._detailMapAmount = terrainClampDetailAmount(parameter._detailMapAmount);
  _crackFixedType = fixedType;
  // Forces level-of-detail and culling work on the first draw that has a camera.
  _isCameraViewChanged = true;
  _chunkSize = parameter._chunkSize;
  // Textures and program are set up even when the map is refused; create then deletes the node
  // because of the false result.
  const bool accepted = initHeightMap(_terrainData._heightMapSrc.c_str());
  initTextures();
  initProperties();
  return accepted;
}

void Terrain::clearGrid() {
  // _data points into the image's pixels, so both go together; a null _data is what the height
  // queries test for having no grid.
  KT_SAFE_RELEASE_NULL(_heightMapImage);
  _data = nullptr;
  _imageWidth = _imageHeight = _pixelStride = 0;
  _vertices.clear();
  for (Chunk* chunk : _chunks) delete chunk;
  _chunks.clear();
  _chunkRows = _chunkColumns = 0;
  KT_SAFE_DELETE(_quadRoot);
}

bool Terrain::checkHeightMap(Image* image) {
  // For 257 x 257 with 32 x 32 chunks, 257 is not 2^n but 256 is, so the side is 256, giving 8
  // chunks per side, and the map is accepted. A 256 x 128 map gives 8 and 4 and is refused as not
  // square.
  const int64_t w = image->getWidth(), h = image->getHeight();
  const bool powerOfTwo = terrainIsPowerOfTwo(w) && terrainIsPowerOfTwo(h);
  if (!powerOfTwo && !(terrainIsPowerOfTwo(w - 1) && terrainIsPowerOfTwo(h - 1))) {
    log("Terrain: the height map \"%s\" is %lld x %lld; both sides must be 2^n or both 2^n + 1",
        image->getFilePath().c_str(), static_cast<long long>(w), static_cast<long long>(h));
    return false;
  }
  // The side the chunks divide: the 2^n part of the map.
  const int64_t sideW = powerOfTwo ? w : w - 1, sideH = powerOfTwo ? h : h - 1;
  // Non-zero, since initHeightMap has already required whole multiples of 8.
  const int64_t cw = static_cast<int64_t>(_chunkSize.width);
  const int64_t ch = static_cast<int64_t>(_chunkSize.height);
  if (sideW % cw || sideH % ch || sideW / cw != sideH / ch || !terrainIsPowerOfTwo(sideW / cw) ||
      sideW / cw > kTerrainMaxChunksPerSide) {
    log("Terrain: the height map \"%s\" (%lld x %lld) does not cut into a square grid of at most "
        "%d x %d chunks of %lld x %lld",
        image->getFilePath().c_str(), static_cast<long long>(w), static_cast<long long>(h),
        kTerrainMaxChunksPerSide, kTerrainMaxChunksPerSide, static_cast<long long>(cw),
        static_cast<long long>(ch));
    return false;
  }
  const int stride = image->isCompressed() ? 0 : terrainPixelStride(image->getRenderFormat());
  // The buffer must hold every pixel at that stride before heightAt indexes into it.
  if (!stride || !image->getData() || image->getDataLen() < w * h * stride) {
    log("Terrain: the height map \"%s\" is not in an uncompressed pixel format",
        image->getFilePath().c_str());
    return false;
  }
  _pixelStride = stride;
  return true;
}

bool Terrain::initHeightMap(const char* heightMap) {
  // The old grid is dropped first, so a refused map leaves the terrain without a grid and draw
  // does nothing.
  clearGrid();
  if (!terrainChunkSizeFits(_chunkSize)) {
    log("Terrain: a chunk of %g x %g cells must be whole multiples of %d with at most 65535 indices",
        _chunkSize.width, _chunkSize.height, kTerrainChunkStep);
    return false;
  }
  auto* image = new (std::nothrow) Image();
  if (!image) return false;
  image->initWithImageFile(heightMap ? heightMap : "");
  if (!checkHeightMap(image)) {
    image->release();
    return false;
  }
  // The image stays with the node until clearGrid, since _data keeps pointing into it.
  _heightMapImage = image;
  _data = image->getData();
  _imageWidth = image->getWidth();
  _imageHeight = image->getHeight();

  // Vertices must exist before normals are summed from them.
  loadVertices();
  calculateNormal();

  // Integer division drops the extra row of a 2^n + 1 map: 257 / 32 gives 8 chunks.
  _chunkRows = static_cast<int>(_imageHeight / _chunkSize.height);
  _chunkColumns = static_cast<int>(_imageWidth / _chunkSize.width);
  _chunks.assign(static_cast<size_t>(_chunkRows) * _chunkColumns, nullptr);
  for (int i = 0; i < _chunkRows; ++i) {
    for (int j = 0; j < _chunkColumns; ++j) {
      auto* chunk = new Chunk(this);
      _chunks[static_cast<size_t>(i) * _chunkColumns + j] = chunk;
      chunk->_size = _chunkSize;
      chunk->generate(_imageWidth, _imageHeight, i, j, _data);
    }
  }
  // A second pass, because all chunks must exist before they are linked; getChunk gives null past
  // the edge, so border chunks have null sides. Back is the row before, front the row after.
  for (int i = 0; i < _chunkRows; ++i) {
    for (int j = 0; j < _chunkColumns; ++j) {
      Chunk* chunk = getChunk(i, j);
      chunk->_left = getChunk(i, j - 1);
      chunk->_right = getChunk(i, j + 1);
      chunk->_back = getChunk(i - 1, j);
      chunk->_front = getChunk(i + 1, j);
    }
  }
  // Over the 2^n part, so that a one-chunk map is one leaf.
  const int sideW = terrainIsPowerOfTwo(_imageWidth) ? _imageWidth : _imageWidth - 1;
  const int sideH = terrainIsPowerOfTwo(_imageHeight) ? _imageHeight : _imageHeight - 1;
  _quadRoot = new QuadTree(0, 0, sideW, sideH, this);
  // Default switch distances of one, two and three chunk widths, for example 32, 64 and 96 for
  // 32-wide chunks; every accepted map resets distances set earlier.
  setLODDistance(_chunkSize.width, 2 * _chunkSize.width, 3 * _chunkSize.width);
  return true;
}

Terrain::Chunk* Terrain::getChunk(int row, int column) const {
  if (row < 0 || column < 0 || row >= _chunkRows || column >= _chunkColumns) return nullptr;
  return _chunks[static_cast<size_t>(row) * _chunkColumns + column];
}

float Terrain::heightAt(int pixelX, int pixelY) const {
  // No bounds check: callers clamp or stay inside the grid. Byte 0 maps to -mapHeight/2 and 255 to
  // +mapHeight/2; with mapHeight 100, a byte of 128 gives about 0.2.
  const unsigned char b =
      _data[(static_cast<size_t>(pixelY) * _imageWidth + pixelX) * static_cast<size_t>(_pixelStride)];
  const double mapHeight = _terrainData._mapHeight;
  return static_cast<float>(b / 255.0 * mapHeight - 0.5 * mapHeight);
}

float Terrain::getImageHeight(int pixelX, int pixelY) const {
  // Outside pixels take the nearest edge pixel's height.
  if (!_data) return 0.0f;
  return heightAt(std::max(0, std::min(pixelX, _imageWidth - 1)),
                  std::max(0, std::min(pixelY, _imageHeight - 1)));
}

void Terrain::loadVertices() {
  _maxHeight = -99999.0f;
  _minHeight = 99999.0f;
  _vertices.clear();
  _vertices.reserve(static_cast<size_t>(_imageWidth) * _imageHeight);
  const float scale = _terrainData._mapScale;
  for (int i = 0; i < _imageHeight; ++i) {
    for (int j = 0; j < _imageWidth; ++j) {
      const float h = heightAt(j, i);
      TerrainVertexData v;
      // Integer halving centres the grid: for width 257, scale*(257/2) is 128*scale, so columns
      // run from -128*scale to +128*scale.
      v._position = Vec3(j * scale - scale * (_imageWidth / 2), h, i * scale - scale * (_imageHeight / 2));
      // u is j / width and stays below 1: 256/257 for the last column of a 257-wide map.
      v._texcoord.u = static_cast<float>(static_cast<double>(j) / _imageWidth);
      v._texcoord.v = static_cast<float>(static_cast<double>(i) / _imageHeight);
      _vertices.push_back(v);
      if (h > _maxHeight) _maxHeight = h;
      if (h < _minHeight) _minHeight = h;
    }
  }
}

void Terrain::calculateNormal() {
  const int w = _imageWidth;
  // Face normals are normalized before being added, so each triangle counts the same whatever its
  // area; the sums are normalized at the end.
  auto addFace = [this](size_t a, size_t b, size_t c) {
    Vec3 n;
    Vec3::cross(_vertices[b]._position - _vertices[a]._position,
                _vertices[c]._position - _vertices[a]._position, &n);
    n.normalize();
    _vertices[a]._normal += n;
    _vertices[b]._normal += n;
    _vertices[c]._normal += n;
  };
  for (int i = 0; i + 1 < _imageHeight; ++i) {
    for (int j = 0; j + 1 < w; ++j) {
      const size_t b = static_cast<size_t>(i) * w + j;
      // Two triangles per cell, wound so that flat ground yields +Y: (b+w - b) x (b+1 - b) is
      // (0,0,s) x (s,0,0) = (0,s²,0).
      addFace(b, b + w, b + 1);
      addFace(b + 1, b + w, b + w + 1);
    }
  }
  for (auto& v : _vertices) v._normal.normalize();
}

// Replaces only the grid; textures, program and light settings stay.
bool Terrain::resetHeightMap(const char* heightMap) { return initHeightMap(heightMap); }

bool Terrain::reload() {
  // After the GL context went away: fresh buffers, the old names are not deleted.
  for (Chunk* chunk : _chunks) chunk->finish();
  // Textures are rebuilt from the stored paths.
  initTextures();
  _chunkLodIndicesSet.clear();
  _chunkLodIndicesSkirtSet.clear();
  return true;
}

bool Terrain::initTextures() {
  // Detail textures are always rebuilt, but _alphaMap is replaced only when a path was given, so a
  // texture set through setAlphaMap survives otherwise.
  for (auto*& texture : _detailMapTextures) KT_SAFE_RELEASE_NULL(texture);
  const GLint mipmapped = GL_LINEAR_MIPMAP_LINEAR;
  if (_terrainData._alphaMapSrc) {
    KT_SAFE_RELEASE_NULL(_alphaMap);
    _alphaMap = terrainTexture(_terrainData._alphaMapSrc, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, false);
    // With an alpha map every requested detail map is loaded; without one only slot 0 is, matching
    // onDraw's single-texture path.
    for (int i = 0; i < _terrainData._detailMapAmount; ++i) {
      _detailMapTextures[i] =
          terrainTexture(_terrainData._detailMaps[i]._detailMapSrc, mipmapped, GL_LINEAR, GL_REPEAT, true);
    }
  } else {
    _detailMapTextures[0] =
        terrainTexture(_terrainData._detailMaps[0]._detailMapSrc, mipmapped, GL_LINEAR, GL_REPEAT, true);
  }
  // Resets any cap set by setMaxDetailMapAmount.
  _maxDetailMapValue = _terrainData._detailMapAmount;
  return true;
}

void Terrain::setLightMap(const std::string& fileName) {
  KT_SAFE_RELEASE_NULL(_lightMap);
  // A file that does not load still leaves a texture object here, only without a GL name, so
  // _lightMap is non-null even then.
  _lightMap = terrainTexture(fileName, GL_LINEAR, GL_LINEAR, GL_REPEAT, false);
}

void Terrain::setAlphaMap(Texture2D* newAlphaMapTexture) {
  // Retained before the old one is released, so passing the texture already held does not free it.
  if (newAlphaMapTexture) newAlphaMapTexture->retain();
  KT_SAFE_RELEASE(_alphaMap);
  _alphaMap = newAlphaMapTexture;
}

void Terrain::setMaxDetailMapAmount(int maxValue) {
  // Caps how many detail textures onDraw binds; the next initTextures puts back the data's amount.
  _maxDetailMapValue = terrainClampDetailAmount(maxValue);
}

bool Terrain::initProperties() {
  // A missing program is only logged; the node is still made.
  GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_3D_TERRAIN);
  if (program) {
    setGLProgramState(GLProgramState::create(program));
  } else {
    log("Terrain: the program \"%s\" is not available", GLProgram::SHADER_3D_TERRAIN);
  }
  KT_SAFE_RELEASE_NULL(_stateBlock);
  // Opaque, depth-tested, depth-writing and face-culled; onDraw binds it before drawing.
  _stateBlock = RenderState::StateBlock::create();
  _stateBlock->retain();
  _stateBlock->setBlend(false);
  _stateBlock->setDepthWrite(true);
  _stateBlock->setDepthTest(true);
  _stateBlock->setCullFace(true);
  _isDrawWire = false;
  _isEnableFrustumCull = true;
  setAnchorPoint(Vec2(0.0f, 0.0f));
  return true;
}

bool Terrain::gridOrigin(Vec3* origin, Vec3* extent) const {
  // False without a grid, which callers turn into a zero result.
  if (!_data) return false;
  const Mat4 m = getNodeToWorldTransform();
  const float scale = _terrainData._mapScale;
  const float w = static_cast<float>(_imageWidth), h = static_cast<float>(_imageHeight);
  // The grid corner (-w*scale/2, 0, -h*scale/2) in world space; the extent below uses w = 0, so it
  // is scaled and rotated but not moved.
  m.transformVector(-w * scale * 0.5f, 0.0f, -h * scale * 0.5f, 1.0f, origin);
  m.transformVector(w * scale, 0.0f, h * scale, 0.0f, extent);
  return true;
}

float Terrain::getHeight(float x, float z, Vec3* normal) const {
  Vec3 origin, extent;
  float u = -1.0f, v = -1.0f;
  if (gridOrigin(&origin, &extent)) {
    // Pixel coordinates: with an unmoved, unscaled node, scale 1 and width 257, origin.x is -128.5
    // and extent.x is 257, so x = 0 gives u = 128.5.
    u = (x - origin.x) / extent.x * _imageWidth;
    v = (z - origin.z) / extent.z * _imageHeight;
  }
  // Written so that a NaN coordinate (a zero extent) counts as outside.
  if (!(u >= 0.0f && v >= 0.0f && u < _imageWidth - 1 && v < _imageHeight - 1)) {
    if (normal) normal->set(0.0f, 0.0f, 0.0f);
    return 0.0f;
  }
  // The u < width - 1 test above keeps i + 1 and k + 1 inside the map.
  const int i = static_cast<int>(u), k = static_cast<int>(v);
  // Heights follow the node's Y scale but not its Y position.
  const float s = getScaleY();
  const float h00 = heightAt(i, k) * s, h01 = heightAt(i, k + 1) * s;
  const float h10 = heightAt(i + 1, k) * s, h11 = heightAt(i + 1, k + 1) * s;
  if (normal) {
    normal->set(h10 - h01, 2.0f, h11 - h00);
    normal->normalize();
  }
  const float a = u - i, b = v - k;
  // Bilinear blend: with a = 0.5 and b = 0 the result is (h00 + h10) / 2.
  return (1 - a) * (1 - b) * h00 + (1 - a) * b * h01 + a * (1 - b) * h10 + a * b * h11;
}

float Terrain::getHeight(const Vec2& pos, Vec3* normal) const { return getHeight(pos.x, pos.y, normal); }

// Edge pixels reuse the nearest row or column through getImageHeight's clamping.
Vec3 Terrain::getNormal(int pixelX, int pixelY) const {
  if (!_data) return Vec3(0.0f, 0.0f, 0.0f);
  const float s = getScaleY();
  const float h00 = getImageHeight(pixelX, pixelY) * s, h01 = getImageHeight(pixelX, pixelY + 1) * s;
  const float h10 = getImageHeight(pixelX + 1, pixelY) * s, h11 = getImageHeight(pixelX + 1, pixelY + 1) * s;
  return Vec3(h10 - h01, 2.0f, h11 - h00).getNormalized();
}

// worldSpace.y is taken as the world z; results are not clamped to the map.
Vec2 Terrain::convertToTerrainSpace(const Vec2& worldSpace) const {
  Vec3 origin, extent;
  if (!gridOrigin(&origin, &extent)) return Vec2(0.0f, 0.0f);
  return Vec2((worldSpace.x - origin.x) / extent.x * _imageWidth,
              (worldSpace.y - origin.z) / extent.z * _imageHeight);
}

// Row-major, one per vertex, without the node's scale; empty without a grid.
std::vector<float> Terrain::getHeightData() const {
  std::vector<float> heights;
  heights.reserve(_vertices.size());
  for (const auto& v : _vertices) heights.push_back(v._position.y);
  return heights;
}

// The sentinels of loadVertices never leak out: 0 without a map.
float Terrain::getMinHeight() const { return _data ? _minHeight : 0.0f; }
float Terrain::getMaxHeight() const { return _data ? _maxHeight : 0.0f; }

// Thresholds handed to setChunksLOD with the camera position; initHeightMap overwrites them.
void Terrain::setLODDistance(float lod1, float lod2, float lod3) {
  _lodDistance[0] = lod1;
  _lodDistance[1] = lod2;
  _lodDistance[2] = lod3;
}

void Terrain::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  if (!_quadRoot) return;  // no accepted height map
  // transform and flags are captured by value because the command runs later, when the renderer
  // executes its queue; the same command object is refilled each frame.
  _customCommand.func = [this, transform, flags]() { onDraw(transform, flags); };
  renderer->addCommand(&_customCommand);
}

void Terrain::onDraw(const Mat4& transform, uint32_t /*flags*/) {
  GLProgram* program = getGLProgram();
  if (!_quadRoot || !program) return;
  const Mat4 modelMatrix = getNodeToWorldTransform();
  // Chunk boxes are recomputed only when the world matrix changed.
  if (terrainMatrixDiffers(modelMatrix, _terrainModelMatrix)) {
    _terrainModelMatrix = modelMatrix;
    _quadRoot->preCalculateAABB(_terrainModelMatrix);
  }

  program->use();
  _stateBlock->bind();
  // A location of -1, an attribute the program lacks, sets no bit.
  uint32_t attribs = 0;
  for (int32_t location : {_positionLocation, _texcoordLocation, _normalLocation})
    if (location >= 0) attribs |= 1u << location;
  GL::enableVertexAttribs(attribs);
  program->setUniformsForBuiltins(transform);
  getGLProgramState()->applyUniforms();
  program->setUniformLocationWith3f(_lightDirLocation, _lightDir.x, _lightDir.y, _lightDir.z);

  if (_alphaMap) {
    // Detail maps use units 0 to _maxDetailMapValue - 1; the alpha map's unit 4 and the light
    // map's unit 5 are fixed.
    for (int i = 0; i < _maxDetailMapValue; ++i) {
      GL::bindTexture2DN(i, _detailMapTextures[i] ? _detailMapTextures[i]->getName() : 0);
      program->setUniformLocationWith1i(_detailMapLocation[i], i);
      program->setUniformLocationWith1f(_detailMapSizeLocation[i], _terrainData._detailMaps[i]._detailMapSize);
    }
    program->setUniformLocationWith1i(_alphaIsHasAlphaMapLocation, 1);
    GL::bindTexture2DN(4, _alphaMap->getName());
    program->setUniformLocationWith1i(_alphaMapLocation, 4);
  } else {
    GL::bindTexture2D(_detailMapTextures[0] ? _detailMapTextures[0]->getName() : 0);
    program->setUniformLocationWith1i(_detailMapLocation[0], 0);
    program->setUniformLocationWith1i(_alphaIsHasAlphaMapLocation, 0);
  }
  if (_lightMap) {
    program->setUniformLocationWith1i(_lightMapCheckLocation, 1);
    GL::bindTexture2DN(5, _lightMap->getName());
    program->setUniformLocationWith1i(_lightMapLocation, 5);
  } else {
    program->setUniformLocationWith1i(_lightMapCheckLocation, 0);
  }

  // Without a camera the last levels and culling stay.
  Camera* camera = Camera::getVisitingCamera();
  if (camera) {
    // Levels and culling are redone only when the view matrix differs from the last one seen.
    if (terrainMatrixDiffers(camera->getViewMatrix(), _cameraMatrix)) {
      _isCameraViewChanged = true;
      _cameraMatrix = camera->getViewMatrix();
    }
    if (_isCameraViewChanged) {
      const Mat4 eye = camera->getNodeToWorldTransform();
      // The camera's world position is the translation column of its world matrix.
      setChunksLOD(Vec3(eye.m[12], eye.m[13], eye.m[14]));
      // Every node is marked drawable first so that chunks culled earlier can show again.
      _quadRoot->resetNeedDraw(true);
      if (_isEnableFrustumCull) _quadRoot->cullByCamera(camera, _terrainModelMatrix);
    }
  }
  _quadRoot->draw();
  // The flag stays set through camera-less draws, so the work happens on the next draw with a
  // camera.
  if (camera) _isCameraViewChanged = false;
  GL::activeTexture(0);
}

void Terrain::onEnter() {
  Node::onEnter();
  // The boxes are ready before the first frame, and the locations are fetched before onDraw sets
  // uniforms.
  _terrainModelMatrix = getNodeToWorldTransform();
  if (_quadRoot) _quadRoot->preCalculateAABB(_terrainModelMatrix);
  cacheUniformAttribLocation();
}

void Terrain::cacheUniformAttribLocation() {
  GLProgram* program = getGLProgram();
  if (!program) return;
  _positionLocation = program->getAttribLocation("a_position");
  _texcoordLocation = program->getAttribLocation("a_texCoord");
  _normalLocation = program->getAttribLocation("a_normal");
  // Reset so that slots not looked up below hold -1 rather than stale locations.
  _alphaMapLocation = -1;
  for (int i = 0; i < DETAIL_MAP_SLOTS; ++i) _detailMapLocation[i] = _detailMapSizeLocation[i] = -1;
  _alphaIsHasAlphaMapLocation = program->getUniformLocation("u_has_alpha");
  _lightMapCheckLocation = program->getUniformLocation("u_has_light_map");
  // Which names are looked up depends on _alphaMap and _maxDetailMapValue at this call; later
  // changes keep the old locations until this runs again.
  if (_alphaMap) {
    char name[32];
    for (int i = 0; i < _maxDetailMapValue; ++i) {
      std::snprintf(name, sizeof(name), "u_texture%d", i);
      _detailMapLocation[i] = program->getUniformLocation(name);
      std::snprintf(name, sizeof(name), "u_detailSize[%d]", i);
      _detailMapSizeLocation[i] = program->getUniformLocation(name);
    }
    _alphaMapLocation = program->getUniformLocation("u_alphaMap");
  } else {
    _detailMapLocation[0] = program->getUniformLocation("u_texture0");
  }
  _lightMapLocation = program->getUniformLocation("u_lightMap");
  _lightDirLocation = program->getUniformLocation("u_lightDir");
}

}  // namespace kite
