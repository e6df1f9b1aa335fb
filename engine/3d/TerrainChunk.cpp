// Terrain chunks: their vertices, levels of detail, index lists with the
// two crack fixes, and the terrain's shared index-buffer caches.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "3d/Terrain.h"
#include "app/Director.h"
#include "foundation/Vec2.h"
#include "nodes/Camera.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "renderer/GLProgram.h"
#include "renderer/Renderer.h"

namespace kite {

namespace {

// Slope above which a stitched chunk at LOD 2 or 3 has its heights smoothed; slope is rise over
// horizontal distance between the chunk's lowest and highest vertex.
constexpr double kTerrainSmoothSlope = 1.2;

// Creates a fresh element buffer for each call and leaves it bound to GL_ELEMENT_ARRAY_BUFFER. The
// count is stored as unsigned short, so it holds at most 65535 indices.
Terrain::ChunkIndexBuffer terrainUploadIndices(const unsigned short* indices, int size) {
  Terrain::ChunkIndexBuffer buffer;
  glGenBuffers(1, &buffer._indices);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer._indices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(unsigned short)) * size, indices,
               GL_STATIC_DRAW);
  buffer._size = static_cast<unsigned short>(size);
  return buffer;
}

// Indices are narrowed to unsigned short, so a chunk addresses at most 65536 vertices.
void terrainTriangle(std::vector<unsigned short>& list, int a, int b, int c) {
  list.push_back(static_cast<unsigned short>(a));
  list.push_back(static_cast<unsigned short>(b));
  list.push_back(static_cast<unsigned short>(c));
}

}  // namespace

// No GL work here; the vertex buffer is made by finish.
Terrain::Chunk::Chunk(Terrain* terrain) : _terrain(terrain) {}

// Only the vertex buffer is the chunk's own; its index buffers are shared entries of the terrain's
// caches and are not deleted here.
Terrain::Chunk::~Chunk() {
  if (_vbo) glDeleteBuffers(1, &_vbo);
}

// _size must be set first. Copies (h + 1) x (w + 1) grid vertices, so neighbouring chunks share
// their border row and column. Example: 32 x 32 cells, chunk (1, 2) takes rows 32..64 and columns
// 64..96, 1089 vertices.
void Terrain::Chunk::generate(int imageWidth, int imageHeight, int m, int n, const unsigned char* /*data*/) {
  _posY = m;
  _posX = n;
  const float w = _size.width, h = _size.height;
  const auto& vertices = _terrain->_vertices;
  // On a 2^n map the last chunks reach one past the grid: they repeat its last row and column.
  auto vertexAt = [&](int row, int column) {
    row = std::min(row, imageHeight - 1);
    column = std::min(column, imageWidth - 1);
    return vertices[static_cast<size_t>(row) * imageWidth + column];
  };
  const int firstRow = static_cast<int>(m * h), firstColumn = static_cast<int>(n * w);
  _originalVertices.clear();
  for (int i = firstRow; i <= (m + 1) * h; ++i)
    for (int j = firstColumn; j <= (n + 1) * w; ++j) _originalVertices.push_back(vertexAt(i, j));

  // Four strips hang below the edges, in the order last column, last row, first column, first row.
  // The offsets are written to the terrain's shared array; every chunk has the same size, so each
  // chunk writes the same values.
  if (_terrain->_crackFixedType == CrackFixedType::SKIRT) {
    // Example: ratio 1 and map scale 2 put the skirt 16 units below the edge.
    const float depth = _terrain->_skirtRatio * _terrain->_terrainData._mapScale * 8;
    int* offsets = _terrain->_skirtVerticesOffset;
    auto skirt = [&](int row, int column) {
      TerrainVertexData v = vertexAt(row, column);
      v._position.y -= depth;
      _originalVertices.push_back(v);
    };
    const int lastRow = static_cast<int>((m + 1) * h), lastColumn = static_cast<int>((n + 1) * w);
    // Equals (w + 1) * (h + 1), the grid's own vertex count.
    offsets[0] = static_cast<int>(_originalVertices.size());
    for (int i = firstRow; i <= (m + 1) * h; ++i) skirt(i, lastColumn);
    offsets[1] = static_cast<int>(_originalVertices.size());
    for (int j = firstColumn; j <= (n + 1) * w; ++j) skirt(lastRow, j);
    offsets[2] = static_cast<int>(_originalVertices.size());
    for (int i = firstRow; i <= (m + 1) * h; ++i) skirt(i, firstColumn);
    offsets[3] = static_cast<int>(_originalVertices.size());
    for (int j = firstColumn; j <= (n + 1) * w; ++j) skirt(firstRow, j);
  }
  // The box includes skirt vertices, so it reaches down by the skirt depth; it must be ready
  // before the quad tree copies it.
  calculateAABB();
  finish();
}

void Terrain::Chunk::calculateAABB() {
  _aabb.reset();
  for (const auto& v : _originalVertices) _aabb.updateMinMax(&v._position, 1);
}

// GL_STREAM_DRAW because stitched chunks re-upload smoothed copies per LOD. Setting _oldLod to -1
// makes the first bindAndDraw build indices.
void Terrain::Chunk::finish() {
  glGenBuffers(1, &_vbo);
  glBindBuffer(GL_ARRAY_BUFFER, _vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(TerrainVertexData) * _originalVertices.size()),
               _originalVertices.data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  calculateSlope();
  for (int lod = 0; lod < 4; ++lod) {
    const int step = 1 << lod;
    const float cw = _size.width / step, ch = _size.height / step;
    // Example for 32 x 32 cells at LOD 0: 33 * 33 * 6 + 32 * 6 + 32 * 6 = 6918 indices reserved.
    _lod[lod].reserve(static_cast<size_t>((cw + 1) * (ch + 1) * 6 + ch * 6 + cw * 6));
  }
  _oldLod = -1;
}

// Ties keep the first vertex found. With skirts the lowest vertex may be a skirt vertex. Example:
// lowest y 0 at (0, 0), highest y 30 at (10, 20): distance 22.36, slope 1.34, above the smoothing
// limit.
void Terrain::Chunk::calculateSlope() {
  if (_originalVertices.empty()) return;
  const TerrainVertexData* lowest = &_originalVertices[0];
  const TerrainVertexData* highest = &_originalVertices[0];
  for (const auto& v : _originalVertices) {
    if (v._position.y < lowest->_position.y) lowest = &v;
    if (v._position.y > highest->_position.y) highest = &v;
  }
  const Vec2 a(lowest->_position.x, lowest->_position.z);
  const Vec2 b(highest->_position.x, highest->_position.z);
  const float distance = a.distance(b);
  // A flat chunk (no distance) is never steep.
  _slope = distance > 0.0f ? (highest->_position.y - lowest->_position.y) / distance : 0.0f;
}

// -1 marks a grid edge; since -1 is never above an LOD, such a side is never stitched.
void Terrain::Chunk::neighbourLODs(int* lods) const {
  lods[0] = _left ? _left->_currentLod : -1;
  lods[1] = _right ? _right->_currentLod : -1;
  lods[2] = _back ? _back->_currentLod : -1;
  lods[3] = _front ? _front->_currentLod : -1;
}

// Two triangles for the cell whose top-left index is n, step columns wide and rowStep indices
// down. Example n 0, step 1, rowStep 33: (0, 33, 1) and (1, 33, 34).
void Terrain::Chunk::appendCell(std::vector<unsigned short>& list, int n, int step, int rowStep) const {
  terrainTriangle(list, n, n + rowStep, n + step);
  terrainTriangle(list, n + step, n + rowStep, n + rowStep + step);
}

// The vertex buffer is bound before the attribute pointers so they refer to it. Indices are
// rebuilt only when the camera view changed or none were built yet.
void Terrain::Chunk::bindAndDraw() {
  glBindBuffer(GL_ARRAY_BUFFER, _vbo);
  if (_terrain->_isCameraViewChanged || _oldLod < 0) {
    if (_terrain->_crackFixedType == CrackFixedType::SKIRT) {
      updateIndicesLODSkirt();
    } else {
      // Must precede updateIndicesLOD, which sets _oldLod to the current LOD and would make this
      // return early.
      updateVerticesForLOD();
      updateIndicesLOD();
    }
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _chunkIndices._indices);
  const GLsizei stride = sizeof(TerrainVertexData);
  // Offsets 0, 12 and 20 follow the 32-byte vertex: 12 bytes of position, 8 of texture coordinate,
  // 12 of normal.
  glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(0));
  glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(12));
  glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_NORMAL, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(20));
  GL::drawElements(GL_TRIANGLES, _chunkIndices._size, GL_UNSIGNED_SHORT, nullptr);
  if (Director::hasInstance()) {
    if (Renderer* renderer = Director::getInstance()->getRenderer()) {
      renderer->addDrawnBatches(1);
      // Counts indices drawn, not distinct vertices.
      renderer->addDrawnVertices(_chunkIndices._size);
    }
  }
}

// Starts from the original heights each time, so leaving a steep LOD undoes earlier smoothing; the
// buffer is re-uploaded even when nothing is smoothed.
void Terrain::Chunk::updateVerticesForLOD() {
  if (_oldLod == _currentLod) return;
  _currentVertices = _originalVertices;
  if (_currentLod >= 2 && std::fabs(static_cast<double>(_slope)) > kTerrainSmoothSlope) {
    const int w = static_cast<int>(_size.width), h = static_cast<int>(_size.height), r = w + 1;
    // Example LOD 2: step 4, half 2; offsets -2, -1, 0, +1 weigh 0, 1, 2, 1 per axis, 16 in total.
    // Only interior coarse-grid vertices change, so shared borders still match the neighbours.
    const int step = 1 << _currentLod, half = step / 2;
    for (int i = step; i < h - step; i += step) {
      for (int j = step; j < w - step; j += step) {
        float sum = 0.0f, weights = 0.0f;
        for (int a = i - half; a < i + half; ++a) {
          for (int b = j - half; b < j + half; ++b) {
            const float weight = static_cast<float>((half - std::abs(a - i)) * (half - std::abs(b - j)));
            sum += weight * _originalVertices[static_cast<size_t>(a) * r + b]._position.y;
            weights += weight;
          }
        }
        _currentVertices[static_cast<size_t>(i) * r + j]._position.y = sum / weights;
      }
    }
  }
  glBindBuffer(GL_ARRAY_BUFFER, _vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(TerrainVertexData) * _currentVertices.size()),
               _currentVertices.data(), GL_STREAM_DRAW);
}

// Stitched indices depend on own and all four neighbour LODs; nothing happens while all five are
// unchanged.
void Terrain::Chunk::updateIndicesLOD() {
  int lods[4];
  neighbourLODs(lods);
  if (_currentLod == _oldLod && std::equal(lods, lods + 4, _neighborOldLOD)) return;
  // Recorded on a cache hit as well, so that an unchanged chunk is left alone.
  std::copy(lods, lods + 4, _neighborOldLOD);
  _oldLod = _currentLod;
  bool found = false;
  const ChunkIndexBuffer cached = _terrain->lookForIndicesLOD(lods, _currentLod, &found);
  if (found) {
    _chunkIndices = cached;
    return;
  }

  const int w = static_cast<int>(_size.width), h = static_cast<int>(_size.height), r = w + 1;
  // A coarser side is stitched at twice the own step.
  const int s = 1 << _currentLod, S = 1 << (_currentLod + 1);
  // A side is stitched only where the neighbour is coarser; the finer chunk adapts to its coarser
  // neighbour.
  const bool left = lods[0] > _currentLod, right = lods[1] > _currentLod;
  const bool back = lods[2] > _currentLod, front = lods[3] > _currentLod;
  auto& list = _lod[_currentLod];
  list.clear();
  // Example LOD 1 on 32 x 32 cells: 16 x 16 cells, 512 triangles, 1536 indices.
  if (!left && !right && !back && !front) {
    for (int i = 0; i < h; i += s)
      for (int j = 0; j < w; j += s) appendCell(list, i * r + j, s, s * r);
  } else {
    // Otherwise the one-step ring is left out of the inner grid and each border strip is built
    // alone.
    for (int i = s; i < h - s; i += s)
      for (int j = s; j < w - s; j += s) appendCell(list, i * r + j, s, s * r);
    // When the back or front strip is stitched it covers the corner cells, so unstitched left and
    // right strips stop one step short there.
    const int start = back ? s : 0, end = front ? h - s : h;
    if (left) {
      // Three triangles per pair of fine rows fan from the coarse edge to the inner column, using
      // only every other edge vertex. Example s 1, r 33, i 0: (1, 0, 66), (1, 66, 34), (34, 66,
      // 67).
      for (int i = 0; i < h; i += S) {
        terrainTriangle(list, i * r + s, i * r, (i + S) * r);
        terrainTriangle(list, i * r + s, (i + S) * r, (i + s) * r + s);
        terrainTriangle(list, (i + s) * r + s, (i + S) * r, (i + S) * r + s);
      }
    } else {
      for (int i = start; i < end; i += s) {
        terrainTriangle(list, i * r + s, i * r, (i + s) * r);
        terrainTriangle(list, i * r + s, (i + s) * r, (i + s) * r + s);
      }
    }
    if (right) {
      for (int i = 0; i < h; i += S) {
        terrainTriangle(list, i * r + w, i * r + w - s, (i + s) * r + w - s);
        terrainTriangle(list, i * r + w, (i + s) * r + w - s, (i + S) * r + w - s);
        terrainTriangle(list, i * r + w, (i + S) * r + w - s, (i + S) * r + w);
      }
    } else {
      for (int i = start; i < end; i += s) {
        terrainTriangle(list, i * r + w, i * r + w - s, (i + s) * r + w - s);
        terrainTriangle(list, i * r + w, (i + s) * r + w - s, (i + s) * r + w);
      }
    }
    // Index of the first vertex in the last grid row, and in the row one step above it.
    const int lastRow = h * r, innerRow = (h - s) * r;
    if (front) {
      for (int j = 0; j < w; j += S) {
        terrainTriangle(list, innerRow + j, lastRow + j, innerRow + j + s);
        terrainTriangle(list, innerRow + j + s, lastRow + j, lastRow + j + S);
        terrainTriangle(list, innerRow + j + s, lastRow + j + S, innerRow + j + S);
      }
    } else {
      for (int j = s; j < w - s; j += s) {
        terrainTriangle(list, innerRow + j, lastRow + j, innerRow + j + s);
        terrainTriangle(list, innerRow + j + s, lastRow + j, lastRow + j + s);
      }
    }
    if (back) {
      for (int j = 0; j < w; j += S) {
        terrainTriangle(list, j, s * r + j, s * r + j + s);
        terrainTriangle(list, j, s * r + j + s, j + S);
        terrainTriangle(list, j + S, s * r + j + s, s * r + j + S);
      }
    } else {
      for (int j = s; j < w - s; j += s) {
        terrainTriangle(list, j, s * r + j, s * r + j + s);
        terrainTriangle(list, j, s * r + j + s, j + s);
      }
    }
  }
  // The list stays in _lod as scratch; the uploaded buffer becomes a cache entry.
  _chunkIndices = _terrain->insertIndicesLOD(lods, _currentLod, list.data(), static_cast<int>(list.size()));
}

// Skirts hide cracks, so indices depend only on the own LOD and one buffer per LOD serves all
// chunks, since every chunk has the same layout.
void Terrain::Chunk::updateIndicesLODSkirt() {
  if (_currentLod == _oldLod) return;
  _oldLod = _currentLod;
  bool found = false;
  const ChunkIndexBuffer cached = _terrain->lookForIndicesLODSkrit(_currentLod, &found);
  if (found) {
    _chunkIndices = cached;
    return;
  }
  const int w = static_cast<int>(_size.width), h = static_cast<int>(_size.height), r = w + 1;
  const int s = 1 << _currentLod;
  const int* offsets = _terrain->_skirtVerticesOffset;
  // Example 32 x 32: strips start at 1089, 1122, 1155 and 1188, each 33 vertices long.
  const int o0 = (w + 1) * (h + 1), o1 = offsets[1], o2 = offsets[2], o3 = offsets[3];
  auto& list = _lod[_currentLod];
  list.clear();
  for (int i = 0; i < h; i += s)
    for (int j = 0; j < w; j += s) appendCell(list, i * r + j, s, s * r);
  for (int i = 0; i < h; i += s) {
    terrainTriangle(list, i * r + w, (i + s) * r + w, o0 + i);
    terrainTriangle(list, o0 + i, (i + s) * r + w, o0 + i + s);
  }
  for (int j = 0; j < w; j += s) {
    terrainTriangle(list, h * r + j, o1 + j, h * r + j + s);
    terrainTriangle(list, h * r + j + s, o1 + j, o1 + j + s);
  }
  for (int i = 0; i < h; i += s) {
    terrainTriangle(list, i * r, o2 + i, (i + s) * r);
    terrainTriangle(list, (i + s) * r, o2 + i, o2 + i + s);
  }
  for (int j = 0; j < w; j += s) {
    terrainTriangle(list, j + s, o3 + j, j);
    terrainTriangle(list, o3 + j + s, o3 + j, j + s);
  }
  _chunkIndices = _terrain->insertIndicesLODSkirt(_currentLod, list.data(), static_cast<int>(list.size()));
}

// Horizontal distance from the camera to the centre of the chunk's leaf box picks the first
// threshold not exceeded. Defaults: 100 gives LOD 1, 200 gives LOD 3. Chunks without a leaf keep
// their LOD.
void Terrain::setChunksLOD(const Vec3& cameraPos) {
  const Vec2 eye(cameraPos.x, cameraPos.z);
  for (Chunk* chunk : _chunks) {
    if (!chunk->_parent) continue;
    const Vec3 centre = chunk->_parent->_worldSpaceAABB.getCenter();
    const float distance = Vec2(centre.x, centre.z).distance(eye);
    int lod = 3;
    for (int k = 0; k < 3; ++k) {
      if (distance <= _lodDistance[k]) {
        lod = k;
        break;
      }
    }
    chunk->_currentLod = lod;
  }
}

// Linear search; the first entry matching all five LODs wins.
Terrain::ChunkIndexBuffer Terrain::lookForIndicesLOD(const int neighborLod[4], int selfLod, bool* result) {
  for (const auto& entry : _chunkLodIndicesSet) {
    if (std::equal(neighborLod, neighborLod + 4, entry._relativeLod) && entry._relativeLod[4] == selfLod) {
      *result = true;
      return entry._chunkIndices;
    }
  }
  *result = false;
  return ChunkIndexBuffer();
}

// Always uploads a new buffer, so callers insert only after a failed lookup.
Terrain::ChunkIndexBuffer Terrain::insertIndicesLOD(const int neighborLod[4], int selfLod,
                                                    const unsigned short* indices, int size) {
  ChunkLODIndices entry;
  std::copy(neighborLod, neighborLod + 4, entry._relativeLod);
  entry._relativeLod[4] = selfLod;
  entry._chunkIndices = terrainUploadIndices(indices, size);
  _chunkLodIndicesSet.push_back(entry);
  return entry._chunkIndices;
}

Terrain::ChunkIndexBuffer Terrain::lookForIndicesLODSkrit(int selfLod, bool* result) {
  for (const auto& entry : _chunkLodIndicesSkirtSet) {
    if (entry._selfLod == selfLod) {
      *result = true;
      return entry._chunkIndices;
    }
  }
  *result = false;
  return ChunkIndexBuffer();
}

Terrain::ChunkIndexBuffer Terrain::insertIndicesLODSkirt(int selfLod, const unsigned short* indices, int size) {
  ChunkLODIndicesSkirt entry;
  entry._selfLod = selfLod;
  entry._chunkIndices = terrainUploadIndices(indices, size);
  _chunkLodIndicesSkirtSet.push_back(entry);
  return entry._chunkIndices;
}

// Children are built before merging so their boxes exist; chunks must be generated first.
// Splitting needs both sides larger than a chunk. Example: 128 cells with 32-cell chunks splits
// twice into 16 leaves.
Terrain::QuadTree::QuadTree(int x, int y, int width, int height, Terrain* terrain)
    : _posX(x), _posY(y), _height(height), _width(width), _terrain(terrain) {
  const Size& chunk = terrain->_chunkSize;
  if (width > chunk.width && height > chunk.height) {
    const int w = width / 2, h = height / 2;
    _tl = new QuadTree(x, y, w, h, terrain);
    _tr = new QuadTree(x + w, y, w, h, terrain);
    _bl = new QuadTree(x, y + h, w, h, terrain);
    _br = new QuadTree(x + w, y + h, w, h, terrain);
    for (QuadTree* child : {_tl, _tr, _bl, _br}) {
      child->_parent = this;
      _localAABB.merge(child->_localAABB);
    }
  } else {
    _isTerminal = true;
    _chunk = terrain->getChunk(static_cast<int>(y / chunk.height), static_cast<int>(x / chunk.width));
    if (_chunk) {
      _localAABB = _chunk->_aabb;
      _chunk->_parent = this;
    }
  }
  _worldSpaceAABB = _localAABB;
  // Uses the node's transform at construction; preCalculateAABB refreshes it later.
  _worldSpaceAABB.transform(terrain->getNodeToWorldTransform());
}

// Chunks belong to the terrain and are not deleted here.
Terrain::QuadTree::~QuadTree() {
  delete _tl;
  delete _tr;
  delete _bl;
  delete _br;
}

// Culling only clears flags, so resetNeedDraw(true) must run before each cull.
void Terrain::QuadTree::draw() {
  if (!_needDraw) return;
  if (_isTerminal) {
    if (_chunk) _chunk->bindAndDraw();
    return;
  }
  _tl->draw();
  _tr->draw();
  _br->draw();
  _bl->draw();
}

void Terrain::QuadTree::resetNeedDraw(bool value) {
  _needDraw = value;
  if (_isTerminal) return;
  for (QuadTree* child : {_tl, _tr, _bl, _br}) child->resetNeedDraw(value);
}

void Terrain::QuadTree::cullByCamera(const Camera* camera, const Mat4& worldTransform) {
  // A node outside the frustum hides its whole subtree; visible nodes keep their flag.
  if (!camera->isVisibleInFrustum(&_worldSpaceAABB)) {
    resetNeedDraw(false);
    return;
  }
  if (_isTerminal) return;
  for (QuadTree* child : {_tl, _tr, _bl, _br}) child->cullByCamera(camera, worldTransform);
}

// Must run after the terrain moves and before culling or setChunksLOD, which both read these
// boxes.
void Terrain::QuadTree::preCalculateAABB(const Mat4& worldTransform) {
  _worldSpaceAABB = _localAABB;
  _worldSpaceAABB.transform(worldTransform);
  if (_isTerminal) return;
  for (QuadTree* child : {_tl, _tr, _bl, _br}) child->preCalculateAABB(worldTransform);
}

}  // namespace kite
