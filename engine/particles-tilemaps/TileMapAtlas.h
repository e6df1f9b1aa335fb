// A grid map read from a TGA image: each pixel is a cell, its red component
// the number of the tile drawn there (0: none), cut from one tile image.
#pragma once

#include <string>

#include "foundation/Macros.h"
#include "foundation/Types.h"
#include "foundation/Value.h"
#include "foundation/Vec2.h"
#include "nodes/AtlasNode.h"

namespace kite {

struct sImageTGA;

class TileMapAtlas : public AtlasNode {
 public:
  // Null when the map or the tile image cannot be used.
  static TileMapAtlas* create(const std::string& tile, const std::string& mapFile, int tileWidth, int tileHeight);

  TileMapAtlas() = default;
  ~TileMapAtlas() override;

  bool initWithTileFile(const std::string& tile, const std::string& mapFile, int tileWidth, int tileHeight);

  // The map pixel of a cell; black, logged, outside the map or without one.
  Color3B getTileAt(const Vec2& position) const;
  // Replaces the tile of a non-empty cell; an empty cell stays empty.
  void setTile(const Color3B& tile, const Vec2& position);
  void releaseMap();

  void updateAtlasValues() override;

  sImageTGA* getTGAInfo() const { return _TGAInfo; }
  const ValueMap& getPositionToAtlasIndex() const { return _posToAtlasIndex; }
  int getItemsToRender() const { return _itemsToRender; }

 protected:
  bool loadTGAfile(const std::string& file);
  void calculateItemsToRender();
  void updateAtlasValueAt(const Vec2& position, const Color3B& value, int index);
  // The cell's pixel, or null (logged) outside the map or without one.
  unsigned char* pixelAt(const Vec2& position, const char* what) const;

  sImageTGA* _TGAInfo = nullptr;
  int _itemsToRender = 0;
  ValueMap _posToAtlasIndex;

 private:
  KT_DISALLOW_COPY_AND_ASSIGN(TileMapAtlas);
};

}  // namespace kite
