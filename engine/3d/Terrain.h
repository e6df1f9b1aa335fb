// A height-map landscape: one vertex per pixel of a grey-scale image, cut
// into chunks drawn at four levels of detail with their cracks closed by
// skirts or stitched edges, culled through a quad tree and drawn with the
// terrain program, blending up to four tiling detail textures by an alpha
// map. Height, normal and coordinate queries let objects stand on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Geometry.h"
#include "foundation/Mat4.h"
#include "foundation/Types.h"
#include "foundation/Vec2.h"
#include "foundation/Vec3.h"
#include "nodes/AABB.h"
#include "nodes/Node.h"
#include "renderer/RenderCommand.h"
#include "renderer/RenderState.h"

namespace kite {

class Camera;
class Image;
class Renderer;
class Texture2D;

class Terrain : public Node {
 public:
  static constexpr int DETAIL_MAP_SLOTS = 4;

  struct DetailMap {
    std::string _detailMapSrc;
    float _detailMapSize = 35.0f;  // repeats across the terrain
  };

  struct TerrainData {
    Size _chunkSize;  // cells per chunk along x and z
    std::string _heightMapSrc;
    const char* _alphaMapSrc = nullptr;  // none: one texture covers the terrain
    DetailMap _detailMaps[DETAIL_MAP_SLOTS];
    float _mapHeight = 0.0f;  // pixel 0 at -mapHeight / 2, 255 at +mapHeight / 2
    float _mapScale = 0.0f;   // distance between neighbouring vertices
    int _detailMapAmount = 0;
    float _skirtHeightRatio = 0.0f;
  };

  // 32 bytes: position, texture coordinate, normal.
  struct TerrainVertexData {
    Vec3 _position;
    Tex2F _texcoord;
    Vec3 _normal;
  };

  enum class CrackFixedType { SKIRT = 0, STITCH = 1 };

  struct ChunkIndexBuffer {
    uint32_t _indices = 0;  // GL buffer name
    unsigned short _size = 0;
  };

  // Key: left, right, back, front neighbour LODs (-1: none), own LOD.
  struct ChunkLODIndices {
    int _relativeLod[5] = {};
    ChunkIndexBuffer _chunkIndices;
  };

  struct ChunkLODIndicesSkirt {
    int _selfLod = 0;
    ChunkIndexBuffer _chunkIndices;
  };

  struct Triangle {
    Triangle() = default;
    Triangle(const Vec3& p1, const Vec3& p2, const Vec3& p3) : _p1(p1), _p2(p2), _p3(p3) {}
    void transform(const Mat4& matrix);
    Vec3 _p1, _p2, _p3;
  };

  class QuadTree;

  // chunk-size cells of the grid with their own vertex buffer; indices are
  // row * (w + 1) + column, skirt strips after the grid.
  class Chunk {
   public:
    explicit Chunk(Terrain* terrain);
    ~Chunk();
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;

    // Copies the vertices of chunk (row m, column n) out of the terrain's grid.
    void generate(int imageWidth, int imageHeight, int m, int n, const unsigned char* data);
    void finish();
    void calculateSlope();
    void calculateAABB();
    void bindAndDraw();
    void updateIndicesLOD();
    void updateIndicesLODSkirt();
    void updateVerticesForLOD();

    std::vector<TerrainVertexData> _originalVertices;
    uint32_t _vbo = 0;
    ChunkIndexBuffer _chunkIndices;
    std::vector<unsigned short> _lod[4];
    AABB _aabb;
    int _currentLod = 0;
    int _oldLod = -1;
    int _neighborOldLOD[4] = {-1, -1, -1, -1};  // left, right, back, front
    Chunk* _left = nullptr;
    Chunk* _right = nullptr;
    Chunk* _front = nullptr;
    Chunk* _back = nullptr;
    QuadTree* _parent = nullptr;
    int _posX = 0;  // column
    int _posY = 0;  // row
    Terrain* _terrain;
    Size _size;
    float _slope = 0.0f;
    std::vector<TerrainVertexData> _currentVertices;

   private:
    void neighbourLODs(int* lods) const;
    void appendCell(std::vector<unsigned short>& list, int n, int step, int rowStep) const;
  };

  class QuadTree {
   public:
    QuadTree(int x, int y, int width, int height, Terrain* terrain);
    ~QuadTree();
    QuadTree(const QuadTree&) = delete;
    QuadTree& operator=(const QuadTree&) = delete;

    void draw();
    void resetNeedDraw(bool value);
    void cullByCamera(const Camera* camera, const Mat4& worldTransform);
    void preCalculateAABB(const Mat4& worldTransform);

    QuadTree* _tl = nullptr;
    QuadTree* _tr = nullptr;
    QuadTree* _bl = nullptr;
    QuadTree* _br = nullptr;
    bool _isTerminal = false;
    Chunk* _chunk = nullptr;  // owned by the terrain
    int _posX = 0, _posY = 0;
    int _height = 0, _width = 0;
    QuadTree* _parent = nullptr;
    AABB _localAABB;
    AABB _worldSpaceAABB;
    Terrain* _terrain;
    bool _needDraw = true;
  };

  // Null when the chunk size or the height map is refused.
  static Terrain* create(TerrainData& parameter, CrackFixedType fixedType);

  bool initWithTerrainData(TerrainData& parameter, CrackFixedType fixedType);
  bool initHeightMap(const char* heightMap);
  bool initTextures();
  bool initProperties();
  void loadVertices();
  void calculateNormal();
  bool resetHeightMap(const char* heightMap);
  bool reload();

  void setLightMap(const std::string& fileName);
  void setLightDir(const Vec3& lightDir) { _lightDir = lightDir; }
  // Retains the new map and releases the old one.
  void setAlphaMap(Texture2D* newAlphaMapTexture);
  // Clamped to 0..4.
  void setMaxDetailMapAmount(int maxValue);
  // Applies to chunks built afterwards.
  void setSkirtHeightRatio(float ratio) { _skirtRatio = ratio; }
  void setDrawWire(bool boolValue) { _isDrawWire = boolValue; }
  void setIsEnableFrustumCull(bool boolValue) { _isEnableFrustumCull = boolValue; }
  void setLODDistance(float lod1, float lod2, float lod3);

  // Bilinear ground height at world (x, z), relative to the terrain's own
  // origin; 0 (and a zero normal) outside the terrain.
  float getHeight(float x, float z, Vec3* normal = nullptr) const;
  float getHeight(const Vec2& pos, Vec3* normal = nullptr) const;
  // Pixel coordinates are clamped to the map; 0 without a map.
  float getImageHeight(int pixelX, int pixelY) const;
  Vec3 getNormal(int pixelX, int pixelY) const;
  // World (x, z) in pixel units, unclamped.
  Vec2 convertToTerrainSpace(const Vec2& worldSpace) const;
  std::vector<float> getHeightData() const;
  float getMinHeight() const;
  float getMaxHeight() const;
  Size getTerrainSize() const { return Size(float(_imageWidth), float(_imageHeight)); }

  void setChunksLOD(const Vec3& cameraPos);
  ChunkIndexBuffer lookForIndicesLOD(const int neighborLod[4], int selfLod, bool* result);
  ChunkIndexBuffer insertIndicesLOD(const int neighborLod[4], int selfLod, const unsigned short* indices,
                                    int size);
  ChunkIndexBuffer lookForIndicesLODSkrit(int selfLod, bool* result);
  ChunkIndexBuffer insertIndicesLODSkirt(int selfLod, const unsigned short* indices, int size);

  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
  void onDraw(const Mat4& transform, uint32_t flags);
  void onEnter() override;
  void cacheUniformAttribLocation();

  // The grid's parts, for inspection. The chunk at [row][column]; null outside the grid.
  Chunk* getChunk(int row, int column) const;
  QuadTree* getQuadTree() const { return _quadRoot; }
  int getChunkRows() const { return _chunkRows; }
  int getChunkColumns() const { return _chunkColumns; }
  CrackFixedType getCrackFixedType() const { return _crackFixedType; }
  const int* getSkirtVerticesOffset() const { return _skirtVerticesOffset; }
  const std::vector<TerrainVertexData>& getVertices() const { return _vertices; }
  size_t getLODIndexCacheSize() const { return _chunkLodIndicesSet.size(); }
  size_t getSkirtIndexCacheSize() const { return _chunkLodIndicesSkirtSet.size(); }
  float getLODDistance(int level) const { return _lodDistance[level]; }

 protected:
  Terrain();
  ~Terrain() override;

  // The accepted size, chunk grid and pixel stride; false with a log line.
  bool checkHeightMap(Image* image);
  void clearGrid();
  bool gridOrigin(Vec3* origin, Vec3* extent) const;
  float heightAt(int pixelX, int pixelY) const;

  std::vector<ChunkLODIndices> _chunkLodIndicesSet;
  std::vector<ChunkLODIndicesSkirt> _chunkLodIndicesSkirtSet;
  Mat4 _cameraMatrix;
  bool _isCameraViewChanged = true;
  TerrainData _terrainData;
  std::string _alphaMapPath;  // the record's alpha path points here
  bool _isDrawWire = false;
  unsigned char* _data = nullptr;  // owned by the height-map image
  float _lodDistance[3] = {64.0f, 128.0f, 192.0f};
  Texture2D* _detailMapTextures[DETAIL_MAP_SLOTS] = {};
  Texture2D* _alphaMap = nullptr;
  Texture2D* _lightMap = nullptr;
  Vec3 _lightDir = Vec3(-1.0f, -1.0f, 0.0f);
  CustomCommand _customCommand;
  QuadTree* _quadRoot = nullptr;
  std::vector<Chunk*> _chunks;  // rows x columns, row after row
  int _chunkRows = 0;
  int _chunkColumns = 0;
  std::vector<TerrainVertexData> _vertices;
  int _imageWidth = 0;
  int _imageHeight = 0;
  int _pixelStride = 0;
  Size _chunkSize;
  bool _isEnableFrustumCull = true;
  int _maxDetailMapValue = 0;
  Image* _heightMapImage = nullptr;
  Mat4 _terrainModelMatrix;
  int32_t _normalLocation = -1;
  int32_t _positionLocation = -1;
  int32_t _texcoordLocation = -1;
  float _maxHeight = -99999.0f;
  float _minHeight = 99999.0f;
  CrackFixedType _crackFixedType = CrackFixedType::SKIRT;
  float _skirtRatio = 1.0f;
  int _skirtVerticesOffset[4] = {};
  int32_t _detailMapLocation[DETAIL_MAP_SLOTS] = {-1, -1, -1, -1};
  int32_t _alphaMapLocation = -1;
  int32_t _alphaIsHasAlphaMapLocation = -1;
  int32_t _lightMapCheckLocation = -1;
  int32_t _lightMapLocation = -1;
  int32_t _detailMapSizeLocation[DETAIL_MAP_SLOTS] = {-1, -1, -1, -1};
  int32_t _lightDirLocation = -1;
  RenderState::StateBlock* _stateBlock = nullptr;  // retained
};

}  // namespace kite
