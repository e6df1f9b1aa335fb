// The node of a whole TMX map: one TMXLayer child per visible layer with
// tiles, and the map's size, orientation, object groups and properties.
#pragma once

#include <string>

#include "foundation/Value.h"
#include "foundation/Vector.h"
#include "nodes/Node.h"
#include "particles-tilemaps/TMXMapInfo.h"
#include "particles-tilemaps/TMXObjectGroup.h"

namespace kite {

class TMXLayer;

class TMXTiledMap : public Node {
 public:
  static TMXTiledMap* create(const std::string& tmxFile);
  static TMXTiledMap* createWithXML(const std::string& tmxString, const std::string& resourcePath);

  TMXTiledMap();
  ~TMXTiledMap() override;

  bool initWithTMXFile(const std::string& tmxFile);
  bool initWithXML(const std::string& tmxString, const std::string& resourcePath);

  TMXLayer* getLayer(const std::string& layerName) const;
  TMXObjectGroup* getObjectGroup(const std::string& groupName) const;
  // The map property, or a null Value.
  Value getProperty(const std::string& propertyName) const;
  // The tile's properties (a map Value), or a null Value.
  Value getPropertiesForGID(int gid) const;

  const Size& getMapSize() const { return _mapSize; }
  void setMapSize(const Size& size) { _mapSize = size; }
  const Size& getTileSize() const { return _tileSize; }
  void setTileSize(const Size& size) { _tileSize = size; }
  int getMapOrientation() const { return _mapOrientation; }
  void setMapOrientation(int orientation) { _mapOrientation = orientation; }
  const Vector<TMXObjectGroup*>& getObjectGroups() const { return _objectGroups; }
  Vector<TMXObjectGroup*>& getObjectGroups() { return _objectGroups; }
  void setObjectGroups(const Vector<TMXObjectGroup*>& groups) { _objectGroups = groups; }
  const ValueMap& getProperties() const { return _properties; }
  void setProperties(const ValueMap& properties) { _properties = properties; }

  std::string getDescription() const override;

 protected:
  // The node of one layer (set up), or null when it gets none.
  virtual Node* parseLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
  TMXTilesetInfo* tilesetForLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
  void buildWithMapInfo(TMXMapInfo* mapInfo);

  Size _mapSize;
  Size _tileSize;
  int _mapOrientation = TMXOrientationOrtho;
  Vector<TMXObjectGroup*> _objectGroups;
  ValueMap _properties;
  ValueMapIntKey _tileProperties;
};

}  // namespace kite
