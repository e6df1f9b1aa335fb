// Off-screen grids: the content of a grid node is drawn into a window-sized
// texture, then back to the screen through a mesh whose corners effects move.
#pragma once

#include <cstdint>
#include <vector>

#include "app/Director.h"
#include "foundation/Geometry.h"
#include "foundation/Ref.h"
#include "foundation/Vec2.h"
#include "foundation/Vec3.h"

namespace kite {

class Grabber;
class GLProgram;
class Node;
class Texture2D;

// The four corners of a tile: bottom-left, bottom-right, top-left, top-right.
struct Quad3 {
  Vec3 bl;
  Vec3 br;
  Vec3 tl;
  Vec3 tr;
};

// The arrays of a built mesh, with the columns and rows it was built for.
struct GridMesh {
  int columns = 0;
  int rows = 0;
  std::vector<float> vertices;
  std::vector<float> originalVertices;
  std::vector<float> texCoordinates;
  std::vector<uint16_t> indices;
};

class GridBase : public Ref {
 public:
  // Inert until one of the initWithSize forms runs.
  GridBase() = default;
  static GridBase* create(const Size& gridSize);
  static GridBase* create(const Size& gridSize, Texture2D* texture, bool flipped);

  ~GridBase() override;

  // False (logged) for a grid size that is not whole and positive, a mesh past
  // 16-bit indices, a zero-sized window or a null texture.
  bool initWithSize(const Size& gridSize);
  bool initWithSize(const Size& gridSize, const Rect& rect);
  bool initWithSize(const Size& gridSize, Texture2D* texture, bool flipped);
  bool initWithSize(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect);

  bool isActive() const { return _active; }
  void setActive(bool active);
  int getReuseGrid() const { return _reuseGrid; }
  void setReuseGrid(int reuseGrid) { _reuseGrid = reuseGrid; }
  // The setters only store; the mesh keeps the size it was built with.
  const Size& getGridSize() const { return _gridSize; }
  void setGridSize(const Size& gridSize) { _gridSize = gridSize; }
  const Vec2& getStep() const { return _step; }
  void setStep(const Vec2& step) { _step = step; }
  bool isTextureFlipped() const { return _isTextureFlipped; }
  void setTextureFlipped(bool flipped);
  const Rect& getGridRect() const { return _gridRect; }
  void setGridRect(const Rect& rect) { _gridRect = rect; }
  // Initialised: a texture and its frame buffer are there to draw through.
  bool isReady() const { return _texture && _grabber; }

  void beforeDraw();
  void afterDraw(Node* target);
  void set2DProjection();

  virtual void beforeBlit() {}
  virtual void afterBlit() {}
  virtual void blit() {}
  virtual void reuse() {}
  virtual void calculateVertexPoints() {}

 protected:

  // Columns and rows of the grid size when both are whole, positive and give a
  // mesh whose vertex numbers fit 16 bits.
  virtual bool meshFits(int columns, int rows) const;
  bool validGridSize(const Size& gridSize) const;
  // Takes the columns and rows of a valid grid size for a rebuild; false
  // (the mesh is kept) without a texture or with an invalid size.
  bool beginMesh(GridMesh& mesh) const;

  bool _active = false;
  int _reuseGrid = 0;
  Size _gridSize;
  Texture2D* _texture = nullptr;
  Vec2 _step;
  Grabber* _grabber = nullptr;
  bool _isTextureFlipped = false;
  GLProgram* _shaderProgram = nullptr;
  Director::Projection _directorProjection = Director::Projection::DEFAULT;
  Rect _gridRect;
  // The picture's size in pixels inside the texture: the window for a made
  // texture, else the texture's content size.
  Size _imageSize;
  Size _madeForWindow;
};

// One connected mesh of (columns + 1) x (rows + 1) shared vertices.
class Grid3D : public GridBase {
 public:
  Grid3D() = default;
  static Grid3D* create(const Size& gridSize);
  static Grid3D* create(const Size& gridSize, const Rect& rect);
  static Grid3D* create(const Size& gridSize, Texture2D* texture, bool flipped);
  static Grid3D* create(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect);

  // Positions outside the mesh are refused: a zero vertex, no write.
  Vec3 getOriginalVertex(const Vec2& pos) const;
  Vec3 getVertex(const Vec2& pos) const;
  void setVertex(const Vec2& pos, const Vec3& vertex);

  bool getNeedDepthTestForBlit() const { return _needDepthTestForBlit; }
  void setNeedDepthTestForBlit(bool value) { _needDepthTestForBlit = value; }

  void beforeBlit() override;
  void afterBlit() override;
  void blit() override;
  void reuse() override;
  void calculateVertexPoints() override;

  const GridMesh& getMesh() const { return _mesh; }

 protected:

  bool meshFits(int columns, int rows) const override;
  // Array index of vertex (x, y), or -1 outside the mesh.
  int vertexIndex(const Vec2& pos) const;

  GridMesh _mesh;
  bool _needDepthTestForBlit = false;
  bool _oldDepthTestValue = false;
  bool _oldDepthWriteValue = false;
};

// Columns x rows independent tiles of four vertices each.
class TiledGrid3D : public GridBase {
 public:
  TiledGrid3D() = default;
  static TiledGrid3D* create(const Size& gridSize);
  static TiledGrid3D* create(const Size& gridSize, const Rect& rect);
  static TiledGrid3D* create(const Size& gridSize, Texture2D* texture, bool flipped);
  static TiledGrid3D* create(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect);

  // Positions outside the mesh are refused: a zero quad, no write.
  Quad3 getOriginalTile(const Vec2& pos) const;
  Quad3 getTile(const Vec2& pos) const;
  void setTile(const Vec2& pos, const Quad3& coords);

  void blit() override;
  void reuse() override;
  void calculateVertexPoints() override;

  const GridMesh& getMesh() const { return _mesh; }

 protected:

  bool meshFits(int columns, int rows) const override;
  // Index of the tile's first float, or -1 outside the mesh.
  int tileIndex(const Vec2& pos) const;

  GridMesh _mesh;
};

}  // namespace kite
