// A TMX tile layer that keeps every tile's quad in vertex buffers and, when
// the view or the tiles change, indexes only the visible tiles, grouped by
// vertex z: one draw per block of quads and vertex z.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/Mat4.h"
#include "foundation/Types.h"
#include "foundation/Value.h"
#include "nodes/Node.h"
#include "particles-tilemaps/TMXMapInfo.h"
#include "renderer/PrimitiveCommand.h"

namespace kite {

class GLProgramState;
class IndexBuffer;
class Primitive;
class Sprite;
class Texture2D;
class VertexBuffer;
class VertexData;

namespace experimental {

class TMXLayer : public Node {
 public:
  // The most quads one block's 16-bit indices address.
  static constexpr int kMaxQuadsPerBlock = 16384;

  static TMXLayer* create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);

  TMXLayer() = default;
  ~TMXLayer() override;

  // Takes the tile array over from the layer info; refused when another
  // layer already took it or the tileset image cannot be loaded.
  bool initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
  void setupTiles();
  // Frees the tile array once the tiles are in the vertex buffers: the layer
  // goes on drawing (and culling) them, GID operations are refused after it.
  void releaseMap();

  // A sprite showing the cell's tile from now on; null for an empty cell.
  Sprite* getTileAt(const Vec2& tileCoordinate);
  uint32_t getTileGIDAt(const Vec2& tileCoordinate, TMXTileFlags* flags = nullptr);
  void setTileGID(uint32_t gid, const Vec2& tileCoordinate);
  void setTileGID(uint32_t gid, const Vec2& tileCoordinate, TMXTileFlags flags);
  void removeTileAt(const Vec2& tileCoordinate);
  // Places, turns and flips a tile sprite for the cell as gid's flags say.
  void setupTileSprite(Sprite* sprite, const Vec2& pos, uint32_t gid);
  Vec2 getPositionAt(const Vec2& tileCoordinate) const;
  Value getProperty(const std::string& propertyName) const;

  const std::string& getLayerName() const { return _layerName; }
  void setLayerName(const std::string& name) { _layerName = name; }
  // The geometry setters place the tiles again on the next draw; the tile
  // array keeps the size it was built with.
  const Size& getLayerSize() const { return _layerSize; }
  void setLayerSize(const Size& size);
  const Size& getMapTileSize() const { return _mapTileSize; }
  void setMapTileSize(const Size& size);
  TMXTilesetInfo* getTileSet() const { return _tileSet; }
  // Retained; null is refused (logged).
  void setTileSet(TMXTilesetInfo* info);
  int getLayerOrientation() const { return _layerOrientation; }
  void setLayerOrientation(int orientation);
  const ValueMap& getProperties() const { return _properties; }
  void setProperties(const ValueMap& properties) { _properties = properties; }
  const Mat4& getTileToNodeTransform() const { return _tileToNodeTransform; }

  // Per block: first index group and visible tiles of every vertex z.
  struct Block {
    std::vector<V3F_C4B_T2F_Quad> quads;
    std::vector<uint16_t> indices;
    std::map<int, int> vertexZOffsets;
    std::unordered_map<int, int> vertexZCounts;
    VertexBuffer* vertexBuffer = nullptr;
    VertexData* vertexData = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    std::map<int, Primitive*> primitives;
  };
  const std::vector<Block>& getBlocks() const { return _blocks; }

  std::string getDescription() const override;
  // The layer's children are its tile sprites (getTileAt): addChild in its
  // tag and name forms does nothing, logged.
  using Node::addChild;
  void addChild(Node* child, int localZOrder, int tag) override;
  void addChild(Node* child, int localZOrder, const std::string& name) override;
  void removeChild(Node* child, bool cleanup = true) override;
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

 protected:
  Vec2 calculateLayerOffset(const Vec2& offset) const;
  void tileToNodeTransform();
  int getVertexZForPos(const Vec2& pos) const;
  void parseInternalProperties();
  void updateTotalQuads();
  void updateTiles(const Rect& culledRect);
  void updateBuffers(bool vertices);
  void updatePrimitives();

 private:
  // The cell index of pos, or -1 (logged) outside the layer or without tiles.
  int cellIndex(const Vec2& pos, const char* operation) const;
  Rect tileRect(uint32_t gid) const;
  void releaseBlocks();
  void geometryChanged();

  std::string _layerName;
  Size _layerSize;
  Size _mapTileSize;
  uint32_t* _tiles = nullptr;
  int _tilesWidth = 0;
  int _tilesHeight = 0;
  TMXTilesetInfo* _tileSet = nullptr;
  int _layerOrientation = TMXOrientationOrtho;
  ValueMap _properties;
  Texture2D* _texture = nullptr;
  std::map<int, std::pair<Sprite*, uint32_t>> _spriteContainer;
  int _vertexZvalue = 0;
  bool _useAutomaticVertexZ = false;
  Mat4 _tileToNodeTransform;
  Mat4 _culledFor;  // the projection times transform the indices were culled for
  bool _quadsDirty = true;
  bool _dirty = true;
  std::vector<int> _tileToQuadIndex;
  std::vector<Block> _blocks;
  std::vector<PrimitiveCommand> _renderCommands;
  GLProgramState* _untintedState = nullptr;  // the texture-only program's, once drawn with it
  float _contentScaleFactor = 1.0f;
};

}  // namespace experimental
}  // namespace kite
