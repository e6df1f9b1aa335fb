/*
 * Deforms a rendered scene: GridBase redirects drawing into a texture through a Grabber, then
 * draws that texture back over a mesh of cells. Grid3D shares each vertex between neighbouring
 * cells so the surface bends as one sheet, while TiledGrid3D gives every cell its own four
 * vertices so tiles can move apart. initWithSize validates the size, makes or adopts the texture,
 * derives the cell step, creates the Grabber and builds the mesh; each frame beforeDraw switches
 * to a pixel projection and starts the capture, and afterDraw ends it, restores projection and
 * viewport and blits between beforeBlit and afterBlit. setVertex and setTile edit the current
 * vertices, originalVertices keeps the baseline, and reuse re-baselines while _reuseGrid is
 * positive.
 */
#include "nodes/Grid.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "foundation/Log.h"
#include "foundation/Mat4.h"
#include "foundation/Utils.h"
#include "nodes/Camera.h"
#include "nodes/Grabber.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace kite {

namespace {

// A 16-bit unsigned index reaches 0 to 65535, so at most 65536 distinct vertices can be addressed.
constexpr long kMaxIndexedVertices = 65536;

// The overload of initWithSize is picked by the forwarded arguments; success hands the grid to
// autorelease, failure releases it and returns nullptr, as does a failed allocation.
template <class G, class... Args>
G* createGrid(Args&&... args) {
  auto* grid = new (std::nothrow) G();
  if (grid && grid->initWithSize(std::forward<Args>(args)...)) {
    grid->autorelease();
    return grid;
  }
  if (grid) grid->release();
  return nullptr;
}

// Finite, integral and from 1 to 65536: 10.0 passes, while 10.5, 0 and NaN fail.
bool wholePositive(float v) { return std::isfinite(v) && v >= 1.0f && v <= 65536.0f && std::floor(v) == v; }

}  // namespace

// GridBase

GridBase* GridBase::create(const Size& gridSize) { return createGrid<GridBase>(gridSize); }

GridBase* GridBase::create(const Size& gridSize, Texture2D* texture, bool flipped) {
  return createGrid<GridBase>(gridSize, texture, flipped);
}

GridBase::~GridBase() {
  if (_texture) _texture->release();
  if (_grabber) _grabber->release();
}

// The base class accepts any mesh; Grid3D and TiledGrid3D override this with their vertex limits.
bool GridBase::meshFits(int /*columns*/, int /*rows*/) const { return true; }

bool GridBase::validGridSize(const Size& gridSize) const {
  if (!wholePositive(gridSize.width) || !wholePositive(gridSize.height)) {
    log("Grid: the grid size %g x %g is not whole and positive", gridSize.width, gridSize.height);
    return false;
  }
  // The int casts are exact because wholePositive has already bounded both sides to 65536.
  if (!meshFits(int(gridSize.width), int(gridSize.height))) {
    log("Grid: a %g x %g mesh does not fit 16-bit indices", gridSize.width, gridSize.height);
    return false;
  }
  return true;
}

// Rect::ZERO makes the grid cover the whole image, as initWithSize maps it below.
bool GridBase::initWithSize(const Size& gridSize) { return initWithSize(gridSize, Rect::ZERO); }

bool GridBase::initWithSize(const Size& gridSize, const Rect& rect) {
  if (!validGridSize(gridSize)) return false;
  const Size winSize = Director::getInstance()->getWinSizeInPixels();
  // Negative or zero window sizes become 0 and are rejected; the 16384 cap keeps the int casts and
  // the pixel allocation bounded.
  const auto width = static_cast<unsigned long>(winSize.width > 0 ? winSize.width : 0);
  const auto height = static_cast<unsigned long>(winSize.height > 0 ? winSize.height : 0);
  if (width == 0 || height == 0 || width > 16384 || height > 16384) {
    log("Grid: no texture for a window of %g x %g pixels", winSize.width, winSize.height);
    return false;
  }
  const int potWide = ktNextPOT(int(width));
  const int potHigh = ktNextPOT(int(height));
  // Four bytes per RGBA8888 pixel, so 1024 by 1024 gives 4,194,304 bytes.
  const size_t length = size_t(potWide) * size_t(potHigh) * 4;
  // The trailing () value-initialises the array, so every byte starts at zero.
  std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[length]());
  if (!pixels) {
    log("Grid: out of memory for a %d x %d texture", potWide, potHigh);
    return false;
  }
  auto* texture = new (std::nothrow) Texture2D();
  // The window size is given as content size, so the content size can be smaller than the
  // texture's pixel dimensions.
  if (!texture || !texture->initWithData(pixels.get(), ssize_t(length), Texture2D::PixelFormat::RGBA8888, potWide,
                                         potHigh, winSize)) {
    log("Grid: the texture could not be made");
    if (texture) texture->release();
    return false;
  }
  // Non-zero only for this nested call, telling the texture overload to take the window size as
  // the image size; reset afterwards so later inits use the texture's own size.
  _madeForWindow = winSize;
  const bool ok = initWithSize(gridSize, texture, false, rect);
  _madeForWindow = Size::ZERO;
  // The texture overload retains the texture when it accepts it, so this drops only the creation
  // reference and the grid keeps the texture.
  texture->release();
  return ok;
}

bool GridBase::initWithSize(const Size& gridSize, Texture2D* texture, bool flipped) {
  return initWithSize(gridSize, texture, flipped, Rect::ZERO);
}

bool GridBase::initWithSize(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect) {
  if (!texture) {
    log("Grid: no texture to draw into");
    return false;
  }
  if (!validGridSize(gridSize)) return false;
  // Every init, including a repeated one, starts inactive with no pending reuse.
  _active = false;
  _reuseGrid = 0;
  _gridSize = gridSize;
  // Retaining before releasing the old texture keeps a re-init with the same texture from freeing
  // it.
  texture->retain();
  if (_texture) _texture->release();
  _texture = texture;
  _isTextureFlipped = flipped;
  _imageSize = _madeForWindow.equals(Size::ZERO) ? texture->getContentSizeInPixels() : _madeForWindow;
  const float scale = Director::getInstance()->getContentScaleFactor();
  // Pixels become points: a 960 by 640 pixel image at scale 2 gives 480 by 320 points.
  const Size imagePoints(_imageSize.width / scale, _imageSize.height / scale);
  _gridRect = rect.equals(Rect::ZERO) ? Rect(Vec2::ZERO, imagePoints) : rect;
  // The step is one cell's size: a 480-point wide rectangle over 10 columns gives 48.
  _step.x = _gridRect.size.width / _gridSize.width;
  _step.y = _gridRect.size.height / _gridSize.height;

  if (_grabber) _grabber->release();
  _grabber = new (std::nothrow) Grabber();
  // When the texture cannot be attached the grabber is dropped; the mesh is still built below, but
  // init reports false and create then releases the grid.
  if (_grabber && !_grabber->grab(_texture)) {
    _grabber->release();
    _grabber = nullptr;
  }
  // The program may be null; both blit methods check for that and draw nothing.
  _shaderProgram = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE);
  calculateVertexPoints();
  return _grabber != nullptr;
}

bool GridBase::beginMesh(GridMesh& mesh) const {
  // Validated again through the virtual meshFits; on failure the caller keeps its previous mesh.
  if (!_texture || !validGridSize(_gridSize)) return false;
  mesh.columns = int(_gridSize.width);
  mesh.rows = int(_gridSize.height);
  return true;
}

void GridBase::setActive(bool active) {
  _active = active;
  // Deactivating passes the director's current projection back to setProjection, so the director's
  // projection setup runs again.
  if (!active) {
    auto* director = Director::getInstance();
    director->setProjection(director->getProjection());
  }
}

void GridBase::setTextureFlipped(bool flipped) {
  // An unchanged flag skips rebuilding the mesh.
  if (_isTextureFlipped == flipped) return;
  _isTextureFlipped = flipped;
  calculateVertexPoints();
}

void GridBase::set2DProjection() {
  auto* director = Director::getInstance();
  const Size size = director->getWinSizeInPixels();
  director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
  Mat4 ortho;
  // Maps 0 to the window width and height in pixels, with depth from -1 to 1, while the modelview
  // stack is reset to identity.
  Mat4::createOrthographicOffCenter(0, size.width, 0, size.height, -1, 1, &ortho);
  director->multiplyMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, ortho);
  director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
  GL::setProjectionMatrixDirty();
}

void GridBase::beforeDraw() {
  if (!isReady()) return;
  auto* director = Director::getInstance();
  // Saved before set2DProjection replaces the matrices, so afterDraw can hand it back.
  _directorProjection = director->getProjection();
  set2DProjection();
  const Size size = director->getWinSizeInPixels();
  // The viewport spans the whole window in pixels, so the capture covers the full texture area the
  // window maps to.
  glViewport(0, 0, GLsizei(size.width), GLsizei(size.height));
  _grabber->beforeRender(_texture);
}

void GridBase::afterDraw(Node* /*target*/) {
  if (!isReady()) return;
  // The capture ends first, so the blit below goes to the frame buffer that was bound before
  // beforeDraw.
  _grabber->afterRender(_texture);
  auto* director = Director::getInstance();
  director->setProjection(_directorProjection);
  director->setViewport();
  const auto& vp = Camera::getDefaultViewport();
  // The director's viewport is then overridden by the default camera viewport, so the blit lands
  // where cameras draw.
  glViewport(GLint(vp._left), GLint(vp._bottom), GLsizei(vp._width), GLsizei(vp._height));
  GL::bindTexture2D(_texture->getName());
  // The hooks wrap only the blit; Grid3D uses them to force depth testing and writing for it.
  beforeBlit();
  blit();
  afterBlit();
}

namespace {

// Texture coordinate t of a mesh y, measured from the top when flipped.
float texT(float y, bool flipped, float imageHeight, float pixelsHigh) {
  // Flipped, y is measured from the image top: imageHeight 640, pixelsHigh 1024 and y 0 give 640 /
  // 1024 = 0.625, or 0 unflipped.
  return (flipped ? imageHeight - y : y) / pixelsHigh;
}

// Points the position and texture-coordinate attributes at client arrays and
// draws the indexed triangles.
void drawMesh(const GridMesh& mesh) {
  // Stride 0 means tightly packed floats: three per position, two per texture coordinate, matching
  // how the meshes are filled.
  glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, mesh.vertices.data());
  glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, mesh.texCoordinates.data());
  // GL_UNSIGNED_SHORT matches the uint16_t indices, which is why meshFits caps the vertex count.
  GL::drawElements(GL_TRIANGLES, GLsizei(mesh.indices.size()), GL_UNSIGNED_SHORT, mesh.indices.data());
}

// The current deformation becomes the starting point, once per reuse count.
void reuseMesh(GridMesh& mesh, int& reuseCount) {
  // A positive count copies once and decrements: with 2, two calls re-baseline and the third does
  // nothing.
  if (reuseCount <= 0) return;
  mesh.originalVertices = mesh.vertices;
  --reuseCount;
}

constexpr uint32_t kPositionTexFlags =
    (1u << GLProgram::VERTEX_ATTRIB_POSITION) | (1u << GLProgram::VERTEX_ATTRIB_TEX_COORD);

}  // namespace

// Grid3D

Grid3D* Grid3D::create(const Size& gridSize) { return createGrid<Grid3D>(gridSize); }
Grid3D* Grid3D::create(const Size& gridSize, const Rect& rect) { return createGrid<Grid3D>(gridSize, rect); }
Grid3D* Grid3D::create(const Size& gridSize, Texture2D* texture, bool flipped) {
  return createGrid<Grid3D>(gridSize, texture, flipped);
}
Grid3D* Grid3D::create(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect) {
  return createGrid<Grid3D>(gridSize, texture, flipped, rect);
}

bool Grid3D::meshFits(int columns, int rows) const {
  // A grid of c by r cells has (c+1)(r+1) shared vertices: 255 by 255 gives 65536 and fits, 256 by
  // 255 gives 65792 and does not.
  return long(columns + 1) * long(rows + 1) <= kMaxIndexedVertices;
}

int Grid3D::vertexIndex(const Vec2& pos) const {
  const int x = int(pos.x), y = int(pos.y);
  // Bounds include columns and rows because there is one more vertex than cells per axis; NaN
  // fails the >= tests and is rejected.
  if (!(pos.x >= 0 && pos.y >= 0) || x > _mesh.columns || y > _mesh.rows || _mesh.vertices.empty()) {
    log("Grid3D: vertex (%g, %g) is outside the %d x %d mesh", pos.x, pos.y, _mesh.columns, _mesh.rows);
    return -1;
  }
  // Vertices run column by column, three floats each: with rows 4, position (2,3) gives (2·5+3)·3
  // = 39.
  return (x * (_mesh.rows + 1) + y) * 3;
}

Vec3 Grid3D::getOriginalVertex(const Vec2& pos) const {
  const int i = vertexIndex(pos);
  // An out-of-range position is logged and yields the zero vector; setVertex likewise ignores it.
  if (i < 0) return Vec3::ZERO;
  return Vec3(_mesh.originalVertices[i], _mesh.originalVertices[i + 1], _mesh.originalVertices[i + 2]);
}

Vec3 Grid3D::getVertex(const Vec2& pos) const {
  const int i = vertexIndex(pos);
  if (i < 0) return Vec3::ZERO;
  return Vec3(_mesh.vertices[i], _mesh.vertices[i + 1], _mesh.vertices[i + 2]);
}

void Grid3D::setVertex(const Vec2& pos, const Vec3& vertex) {
  const int i = vertexIndex(pos);
  if (i < 0) return;
  _mesh.vertices[i] = vertex.x;
  _mesh.vertices[i + 1] = vertex.y;
  _mesh.vertices[i + 2] = vertex.z;
}

void Grid3D::beforeBlit() {
  if (!_needDepthTestForBlit) return;
  // The GL depth state is saved first, then forced on in GL and mirrored into the default
  // StateBlock so the state cache agrees with GL.
  _oldDepthTestValue = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
  GLboolean mask = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
  _oldDepthWriteValue = mask == GL_TRUE;
  auto* state = RenderState::StateBlock::_defaultState;
  glEnable(GL_DEPTH_TEST);
  if (state) state->setDepthTest(true);
  glDepthMask(GL_TRUE);
  if (state) state->setDepthWrite(true);
}

void Grid3D::afterBlit() {
  if (!_needDepthTestForBlit) return;
  auto* state = RenderState::StateBlock::_defaultState;
  // GL and the default StateBlock are both set back, keeping the two in agreement.
  if (_oldDepthTestValue)
    glEnable(GL_DEPTH_TEST);
  else
    glDisable(GL_DEPTH_TEST);
  if (state) state->setDepthTest(_oldDepthTestValue);
  glDepthMask(_oldDepthWriteValue ? GL_TRUE : GL_FALSE);
  if (state) state->setDepthWrite(_oldDepthWriteValue);
}

void Grid3D::blit() {
  // Nothing is drawn when no mesh was built or no program was found.
  if (_mesh.indices.empty() || !_shaderProgram) return;
  GL::enableVertexAttribs(kPositionTexFlags);
  _shaderProgram->use();
  _shaderProgram->setUniformsForBuiltins();
  drawMesh(_mesh);
}

void Grid3D::reuse() { reuseMesh(_mesh, _reuseGrid); }

void Grid3D::calculateVertexPoints() {
  if (!beginMesh(_mesh)) return;  // keeps the mesh it has
  const float width = float(_texture->getPixelsWide());
  const float height = float(_texture->getPixelsHigh());
  const float imageH = _imageSize.height;
  // A 10 by 8 grid gives 99 vertices: 297 position floats, 198 texture floats and 480 indices.
  const size_t vertexCount = size_t(_mesh.columns + 1) * size_t(_mesh.rows + 1);
  _mesh.vertices.assign(vertexCount * 3, 0.0f);
  _mesh.texCoordinates.assign(vertexCount * 2, 0.0f);
  _mesh.indices.assign(size_t(_mesh.columns) * size_t(_mesh.rows) * 6, 0);

  for (int x = 0; x < _mesh.columns; ++x) {
    for (int y = 0; y < _mesh.rows; ++y) {
      // Cells are numbered row by row for the index array, while vertex numbers a to d count
      // column by column.
      const int idx = y * _mesh.columns + x;
      const float x1 = x * _step.x + _gridRect.origin.x;
      const float x2 = x1 + _step.x;
      const float y1 = y * _step.y + _gridRect.origin.y;
      const float y2 = y1 + _step.y;
      const auto a = uint16_t(x * (_mesh.rows + 1) + y);
      const auto b = uint16_t((x + 1) * (_mesh.rows + 1) + y);
      const auto c = uint16_t((x + 1) * (_mesh.rows + 1) + (y + 1));
      const auto d = uint16_t(x * (_mesh.rows + 1) + (y + 1));
      // a and b are the lower corners, c and d the upper ones; the two triangles share the b–d
      // diagonal.
      const uint16_t tris[6] = {a, b, d, b, c, d};
      std::memcpy(&_mesh.indices[size_t(idx) * 6], tris, sizeof(tris));

      const uint16_t corners[4] = {a, b, c, d};
      const float xs[4] = {x1, x2, x2, x1};
      const float ys[4] = {y1, y1, y2, y2};
      // A corner shared by neighbouring cells is written by each of them with equal values, so the
      // visiting order does not matter.
      for (int k = 0; k < 4; ++k) {
        _mesh.vertices[corners[k] * 3u] = xs[k];
        _mesh.vertices[corners[k] * 3u + 1] = ys[k];
        _mesh.vertices[corners[k] * 3u + 2] = 0.0f;
        // s divides by the texture's pixel width and t goes through texT with its pixel height, so
        // a texture larger than the image uses only part of its range.
        _mesh.texCoordinates[corners[k] * 2u] = xs[k] / width;
        _mesh.texCoordinates[corners[k] * 2u + 1] = texT(ys[k], _isTextureFlipped, imageH, height);
      }
    }
  }
  // The fresh layout becomes the baseline that getOriginalVertex reads.
  _mesh.originalVertices = _mesh.vertices;
}

// TiledGrid3D

TiledGrid3D* TiledGrid3D::create(const Size& gridSize) { return createGrid<TiledGrid3D>(gridSize); }
TiledGrid3D* TiledGrid3D::create(const Size& gridSize, const Rect& rect) {
  return createGrid<TiledGrid3D>(gridSize, rect);
}
TiledGrid3D* TiledGrid3D::create(const Size& gridSize, Texture2D* texture, bool flipped) {
  return createGrid<TiledGrid3D>(gridSize, texture, flipped);
}
TiledGrid3D* TiledGrid3D::create(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect) {
  return createGrid<TiledGrid3D>(gridSize, texture, flipped, rect);
}

bool TiledGrid3D::meshFits(int columns, int rows) const {
  // Four vertices per tile: 128 by 128 tiles give exactly 65536 and fit.
  return long(columns) * long(rows) * 4 <= kMaxIndexedVertices;
}

int TiledGrid3D::tileIndex(const Vec2& pos) const {
  const int x = int(pos.x), y = int(pos.y);
  // Bounds exclude columns and rows because there are exactly that many tiles per axis.
  if (!(pos.x >= 0 && pos.y >= 0) || x >= _mesh.columns || y >= _mesh.rows || _mesh.vertices.empty()) {
    log("TiledGrid3D: tile (%g, %g) is outside the %d x %d mesh", pos.x, pos.y, _mesh.columns, _mesh.rows);
    return -1;
  }
  // Twelve floats per tile, tiles column by column: with rows 4, tile (2,3) starts at (2·4+3)·12 =
  // 132.
  return (x * _mesh.rows + y) * 12;
}

namespace {
// Reads twelve consecutive floats as four corners of three floats each.
Quad3 quadAt(const std::vector<float>& v, int i) {
  const float* f = &v[size_t(i)];
  return Quad3{Vec3(f[0], f[1], f[2]), Vec3(f[3], f[4], f[5]), Vec3(f[6], f[7], f[8]), Vec3(f[9], f[10], f[11])};
}
}  // namespace

Quad3 TiledGrid3D::getOriginalTile(const Vec2& pos) const {
  const int i = tileIndex(pos);
  // An out-of-range tile is logged and yields a default Quad3; setTile likewise ignores it.
  return i < 0 ? Quad3() : quadAt(_mesh.originalVertices, i);
}

Quad3 TiledGrid3D::getTile(const Vec2& pos) const {
  const int i = tileIndex(pos);
  return i < 0 ? Quad3() : quadAt(_mesh.vertices, i);
}

void TiledGrid3D::setTile(const Vec2& pos, const Quad3& coords) {
  const int i = tileIndex(pos);
  if (i < 0) return;
  float* f = &_mesh.vertices[size_t(i)];
  // Written in the order bl, br, tl, tr, the same order calculateVertexPoints lays the corners
  // out.
  for (const Vec3* c : {&coords.bl, &coords.br, &coords.tl, &coords.tr}) {
    *f++ = c->x;
    *f++ = c->y;
    *f++ = c->z;
  }
}

void TiledGrid3D::blit() {
  if (_mesh.indices.empty() || !_shaderProgram) return;
  _shaderProgram->use();
  _shaderProgram->setUniformsForBuiltins();
  GL::enableVertexAttribs(kPositionTexFlags);
  drawMesh(_mesh);
  if (auto* renderer = Director::getInstance()->getRenderer()) {
    renderer->addDrawnBatches(1);
    // Adds the index count, six per tile, as the vertex total.
    renderer->addDrawnVertices(int64_t(_mesh.indices.size()));
  }
}

void TiledGrid3D::reuse() { reuseMesh(_mesh, _reuseGrid); }

void TiledGrid3D::calculateVertexPoints() {
  if (!beginMesh(_mesh)) return;  // keeps the mesh it has
  const float width = float(_texture->getPixelsWide());
  const float height = float(_texture->getPixelsHigh());
  const float imageH = _imageSize.height;
  const size_t tiles = size_t(_mesh.columns) * size_t(_mesh.rows);
  // Cleared and reserved, then appended to, ending at exactly tiles·12 and tiles·8 floats.
  _mesh.vertices.clear();
  _mesh.vertices.reserve(tiles * 12);
  _mesh.texCoordinates.clear();
  _mesh.texCoordinates.reserve(tiles * 8);
  _mesh.indices.assign(tiles * 6, 0);

  for (int x = 0; x < _mesh.columns; ++x) {
    for (int y = 0; y < _mesh.rows; ++y) {
      const float x1 = x * _step.x + _gridRect.origin.x;
      const float x2 = x1 + _step.x;
      const float y1 = y * _step.y + _gridRect.origin.y;
      const float y2 = y1 + _step.y;
      // Corners (x1,y1), (x2,y1), (x1,y2), (x2,y2), that is bl, br, tl, tr.
      _mesh.vertices.insert(_mesh.vertices.end(), {x1, y1, 0, x2, y1, 0, x1, y2, 0, x2, y2, 0});
      const float t1 = texT(y1, _isTextureFlipped, imageH, height);
      const float t2 = texT(y2, _isTextureFlipped, imageH, height);
      _mesh.texCoordinates.insert(_mesh.texCoordinates.end(),
                             {x1 / width, t1, x2 / width, t1, x1 / width, t2, x2 / width, t2});
    }
  }
  for (size_t n = 0; n < tiles; ++n) {
    // Tiles were appended in the same column-then-row order, so tile n owns vertices 4n to 4n+3;
    // meshFits keeps 4n within 16 bits.
    const auto base = uint16_t(n * 4);
    // Triangles bl-br-tl and br-tl-tr split each tile along its br–tl diagonal.
    const uint16_t tris[6] = {base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 1), uint16_t(base + 2),
                              uint16_t(base + 3)};
    std::memcpy(&_mesh.indices[n * 6], tris, sizeof(tris));
  }
  // The fresh layout becomes the baseline that getOriginalTile reads.
  _mesh.originalVertices = _mesh.vertices;
}

}  // namespace kite
