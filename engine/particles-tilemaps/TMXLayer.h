// One tile layer of a TMX map: every tile a quad of one texture atlas drawn
// in one batch; a real sprite exists for a cell only once asked for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "nodes/SpriteBatchNode.h"
#include "renderer/TextureAtlas.h"
#include "particles-tilemaps/TMXMapInfo.h"

namespace kite {

class GLProgram;
class Sprite;
class Texture2D;

// Shared by the classic and the experimental layer.
namespace tmxlayer {
// The tileset image of a layer about to take over the layer info's tiles;
// null, logged, when a part is missing, the tiles are gone or there is no image.
Texture2D* tilesetTexture(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
// A layer offset in cells as node pixels; staggered maps only when asked.
Vec2 layerOffset(int orientation, const Size& mapTileSize, const Vec2& offset, bool staggered);
// The automatic vertex z of a cell; staggered maps only when asked.
int automaticVertexZ(int orientation, const Size& layerSize, const Vec2& pos, bool staggered);
// Turns and flips a tile sprite placed at `at` (anchor at the origin) as the
// flip flags of gid say.
void applyTileFlags(Sprite* sprite, const Vec2& at, uint32_t gid);
// What nodeToClip (the drawing projection, which holds the camera's view,
// times the node's transform) shows of the node's space between vertex z
// zMin and zMax: the bounds of where that slab meets the view volume, empty
// when it misses it or the transform is not finite or not invertible. False
// when the view has no bounds there: everything may show.
bool shownRect(const Mat4& nodeToClip, float zMin, float zMax, Rect* shown);
// Swaps *program and *blend for cheaper ones that draw the same pixels from
// quads of that texture whose vertex colours ANDed give tint: no blending
// for opaque texels under opaque vertices, the texture-only program under
// white ones. Only the built-in textured, coloured program is swapped.
void plainDraw(uint32_t texture, uint32_t tint, GLProgram** program, BlendFunc* blend);
}  // namespace tmxlayer

class TMXLayer : public SpriteBatchNode {
 public:
  static TMXLayer* create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);

  TMXLayer();
  ~TMXLayer() override;

  // Takes the tile array over from the layer info; refused when another
  // layer already took it.
  bool initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
  void setupTiles();
  void releaseMap();

  Sprite* getTileAt(const Vec2& tileCoordinate);
  uint32_t getTileGIDAt(const Vec2& tileCoordinate, TMXTileFlags* flags = nullptr);
  void setTileGID(uint32_t gid, const Vec2& tileCoordinate);
  void setTileGID(uint32_t gid, const Vec2& tileCoordinate, TMXTileFlags flags);
  void removeTileAt(const Vec2& tileCoordinate);
  Vec2 getPositionAt(const Vec2& tileCoordinate);
  Value getProperty(const std::string& propertyName) const;

  const std::string& getLayerName() const { return _layerName; }
  void setLayerName(const std::string& name) { _layerName = name; }
  const Size& getLayerSize() const { return _layerSize; }
  void setLayerSize(const Size& size) { _layerSize = size; }
  const Size& getMapTileSize() const { return _mapTileSize; }
  void setMapTileSize(const Size& size) { _mapTileSize = size; }
  // Takes over a malloc'd array of getLayerSize() cells (freeing the old one).
  void setTiles(uint32_t* tiles);
  const uint32_t* getTiles() const { return _tiles; }
  TMXTilesetInfo* getTileSet() const { return _tileSet; }
  void setTileSet(TMXTilesetInfo* info);
  int getLayerOrientation() const { return _layerOrientation; }
  void setLayerOrientation(int orientation) { _layerOrientation = orientation; }
  const ValueMap& getProperties() const { return _properties; }
  ValueMap& getProperties() { return _properties; }
  void setProperties(const ValueMap& properties) { _properties = properties; }

  std::string getDescription() const override;
  using SpriteBatchNode::addChild;
  // Does nothing: tile sprites come from getTileAt only.
  void addChild(Node* child, int localZOrder, int tag) override;
  void addChild(Node* child, int localZOrder, const std::string& name) override;
  // Removing a tile sprite removes its tile.
  void removeChild(Node* child, bool cleanup = true) override;
  // Draws the runs of the atlas that hold the cells the drawing projection
  // can show, and every tile sprite's quad (a script may move them anywhere).
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

 protected:
  Vec2 calculateLayerOffset(const Vec2& offset);
  int getVertexZForPos(const Vec2& pos);
  void parseInternalProperties();
  Vec2 getPositionForIsoAt(const Vec2& pos);
  Vec2 getPositionForOrthoAt(const Vec2& pos);
  Vec2 getPositionForHexAt(const Vec2& pos);
  Vec2 getPositionForStaggeredAt(const Vec2& pos);
  Sprite* reusedTileWithRect(const Rect& rect);
  void setupTileSprite(Sprite* sprite, const Vec2& pos, uint32_t gid);
  Sprite* appendTileForGID(uint32_t gid, const Vec2& pos);
  Sprite* insertTileForGID(uint32_t gid, const Vec2& pos);
  Sprite* updateTileForGID(uint32_t gid, const Vec2& pos);

 private:
  // The cell index of pos in the tile array, or -1 (logged) when outside it
  // or when the array is gone.
  int cellIndex(const Vec2& pos, const char* operation) const;
  // The cell index of a coordinate inside the array: each coordinate truncated.
  int cellOf(const Vec2& pos) const;
  // The coordinate of the cell with that index.
  Vec2 cellPosition(int cell) const;
  // The atlas position of a cell's quad, or -1 when the cell has none.
  ssize_t atlasPosition(int cell) const;
  Rect tileRect(uint32_t gid, float scale) const;
  bool drawsGID(uint32_t gid) const;
  // Whether the atlas took the tile's quad at that index.
  bool insertTileQuad(Sprite* tile, ssize_t index);
  // Fills _shownRuns for the view; false when it cannot be culled by cell
  // (the map released, no bound to the view), which draws every quad.
  bool cullRuns(const Mat4& transform);
  // Cell (x0, y) to cell (x1, y) as a run of atlas quads, found from *from on.
  void addCellRun(int y, int x0, int x1, size_t* from);

  std::string _layerName;
  Size _layerSize;
  Size _mapTileSize;
  uint32_t* _tiles = nullptr;
  int _tilesWidth = 0;  // the dimensions the tile array was made with
  int _tilesHeight = 0;
  TMXTilesetInfo* _tileSet = nullptr;
  int _layerOrientation = TMXOrientationOrtho;
  ValueMap _properties;
  unsigned char _opacity = 0;
  int _vertexZvalue = 0;
  bool _useAutomaticVertexZ = false;
  Sprite* _reusedTile = nullptr;
  std::vector<int> _atlasIndexArray;  // cell index of every quad, sorted
  std::vector<TextureAtlas::QuadRun> _shownRuns;
  std::vector<ssize_t> _spriteQuads;  // scratch: the tile sprites' quads
  float _contentScaleFactor = 1.0f;
};

}  // namespace kite
