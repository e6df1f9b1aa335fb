// The model of a TMX map (header, tilesets, layers with their tile GIDs,
// object groups, properties) and the event-driven reader that fills it from
// a TMX file or text, external TSX tilesets included.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/Geometry.h"
#include "foundation/Ref.h"
#include "foundation/SAXParser.h"
#include "foundation/Value.h"
#include "foundation/Vec2.h"
#include "foundation/Vector.h"
#include "particles-tilemaps/TMXObjectGroup.h"

namespace kite {

// Flip flags in the top bits of a layer tile.
enum TMXTileFlags_ : uint32_t {
  kTMXTileHorizontalFlag = 0x80000000,
  kTMXTileVerticalFlag = 0x40000000,
  kTMXTileDiagonalFlag = 0x20000000,
  kTMXFlippedAll = kTMXTileHorizontalFlag | kTMXTileVerticalFlag | kTMXTileDiagonalFlag,
  kTMXFlippedMask = ~kTMXFlippedAll & 0xFFFFFFFFu,
};
using TMXTileFlags = TMXTileFlags_;

enum {
  TMXOrientationOrtho = 0,
  TMXOrientationHex = 1,
  TMXOrientationIso = 2,
  TMXOrientationStaggered = 3,
};

enum {
  TMXPropertyNone = 0,
  TMXPropertyMap,
  TMXPropertyLayer,
  TMXPropertyObjectGroup,
  TMXPropertyObject,
  TMXPropertyTile,
};

enum {
  TMXLayerAttribNone = 1 << 0,
  TMXLayerAttribBase64 = 1 << 1,
  TMXLayerAttribGzip = 1 << 2,
  TMXLayerAttribZlib = 1 << 3,
  TMXLayerAttribCSV = 1 << 4,
};

class TMXLayerInfo : public Ref {
 public:
  TMXLayerInfo();
  ~TMXLayerInfo() override;

  void setProperties(ValueMap properties) { _properties = std::move(properties); }
  ValueMap& getProperties() { return _properties; }

  ValueMap _properties;
  std::string _name;
  Size _layerSize;
  uint32_t* _tiles = nullptr;  // _layerSize cells, malloc'd
  bool _ownTiles = true;
  bool _visible = true;
  unsigned char _opacity = 255;
  Vec2 _offset;
};

class TMXTilesetInfo : public Ref {
 public:
  // The tile's rectangle in the tileset image, in pixels.
  Rect getRectForGID(uint32_t gid) const;
  // The whole tiles its image holds; 0 until a layer sets the image size.
  uint32_t getTileCount() const;

  std::string _name;
  uint32_t _firstGid = 0;
  Size _tileSize;
  int _spacing = 0;
  int _margin = 0;
  std::string _sourceImage;
  Size _imageSize;
};

class TMXMapInfo : public Ref, public SAXDelegator {
 public:
  // Files larger than this are refused.
  static constexpr int64_t MAX_FILE_SIZE = 64 * 1024 * 1024;
  // The cells a map or layer may have (a setting; 1,048,576 unless changed).
  static void setMaxLayerCells(int64_t cells);
  static int64_t getMaxLayerCells();

  static TMXMapInfo* create(const std::string& tmxFile);
  static TMXMapInfo* createWithXML(const std::string& tmxString, const std::string& resourcePath);

  TMXMapInfo();
  ~TMXMapInfo() override;

  bool initWithTMXFile(const std::string& tmxFile);
  bool initWithXML(const std::string& tmxString, const std::string& resourcePath);
  bool parseXMLFile(const std::string& xmlFilename);
  bool parseXMLString(const std::string& xmlString);

  void startElement(void* ctx, const char* name, const char** atts) override;
  void endElement(void* ctx, const char* name) override;
  void textHandler(void* ctx, const char* text, int len) override;

  const std::string& getTMXFileName() const { return _TMXFileName; }
  void setTMXFileName(const std::string& fileName) { _TMXFileName = fileName; }
  int getOrientation() const { return _orientation; }
  void setOrientation(int orientation) { _orientation = orientation; }
  const Size& getMapSize() const { return _mapSize; }
  void setMapSize(const Size& size) { _mapSize = size; }
  const Size& getTileSize() const { return _tileSize; }
  void setTileSize(const Size& size) { _tileSize = size; }
  const Vector<TMXLayerInfo*>& getLayers() const { return _layers; }
  Vector<TMXLayerInfo*>& getLayers() { return _layers; }
  void setLayers(const Vector<TMXLayerInfo*>& layers) { _layers = layers; }
  const Vector<TMXTilesetInfo*>& getTilesets() const { return _tilesets; }
  Vector<TMXTilesetInfo*>& getTilesets() { return _tilesets; }
  void setTilesets(const Vector<TMXTilesetInfo*>& tilesets) { _tilesets = tilesets; }
  const Vector<TMXObjectGroup*>& getObjectGroups() const { return _objectGroups; }
  Vector<TMXObjectGroup*>& getObjectGroups() { return _objectGroups; }
  void setObjectGroups(const Vector<TMXObjectGroup*>& groups) { _objectGroups = groups; }
  const ValueMap& getProperties() const { return _properties; }
  void setProperties(const ValueMap& properties) { _properties = properties; }
  const ValueMapIntKey& getTileProperties() const { return _tileProperties; }
  void setTileProperties(const ValueMapIntKey& properties) { _tileProperties = properties; }
  int getParentElement() const { return _parentElement; }
  void setParentElement(int element) { _parentElement = element; }
  int getParentGID() const { return _parentGID; }
  void setParentGID(int gid) { _parentGID = gid; }
  int getLayerAttribs() const { return _layerAttribs; }
  void setLayerAttribs(int attribs) { _layerAttribs = attribs; }
  bool isStoringCharacters() const { return _storingCharacters; }
  void setStoringCharacters(bool storing) { _storingCharacters = storing; }
  const std::string& getCurrentString() const { return _currentString; }
  void setCurrentString(const std::string& text) { _currentString = text; }

 protected:
  void internalInit(const std::string& tmxFileName, const std::string& resourcePath);

 private:
  void startMap(const ValueMap& a);
  void startTileset(const ValueMap& a);
  void startTile(const ValueMap& a);
  void startLayer(const ValueMap& a);
  void startData(const ValueMap& a);
  void startObject(const ValueMap& a);
  void startProperty(const ValueMap& a);
  void startPoints(const ValueMap& a, const char* key);
  void endData();
  // The folder-relative name resolved per the map's folder; empty when refused.
  std::string resolvedPath(const std::string& source, bool externalTileset) const;
  ValueMap* lastObject();
  // Counts bytes of what the map keeps against a multiple of the text read;
  // beyond it the map is refused (logged) and false is returned.
  bool charge(uint64_t bytes, const char* what);

  std::string _TMXFileName;
  std::string _resources;
  int _orientation = TMXOrientationOrtho;
  Size _mapSize;
  Size _tileSize;
  Vector<TMXLayerInfo*> _layers;
  Vector<TMXTilesetInfo*> _tilesets;
  Vector<TMXObjectGroup*> _objectGroups;
  ValueMap _properties;
  ValueMapIntKey _tileProperties;
  int _parentElement = TMXPropertyNone;
  int _parentGID = 0;
  int _layerAttribs = 0;
  bool _storingCharacters = false;
  std::string _currentString;
  int _xmlTileIndex = 0;
  int _currentFirstGID = -1;
  bool _recordFirstGID = true;
  // Parse state of our own: the layer being read (null outside one, or
  // when it was refused), the data element's own encoding, the depth of
  // external tilesets being read, and a refused map.
  TMXLayerInfo* _currentLayer = nullptr;
  int _dataAttribs = 0;
  int _tsxDepth = 0;
  bool _mapRefused = false;
  uint64_t _inputBytes = 0;  // of the map and its tileset files
  uint64_t _charged = 0;
  bool _tilesetRefused = false;  // the tileset element being read
};

}  // namespace kite
