// A TMX map whose layers are experimental::TMXLayer nodes; built, numbered
// and queried as the classic map.
#pragma once

#include <string>

#include "particles-tilemaps/FastTMXLayer.h"
#include "particles-tilemaps/TMXTiledMap.h"

namespace kite::experimental {

class TMXTiledMap : public kite::TMXTiledMap {
 public:
  static TMXTiledMap* create(const std::string& tmxFile);
  static TMXTiledMap* createWithXML(const std::string& tmxString, const std::string& resourcePath);

  TMXLayer* getLayer(const std::string& layerName) const;
  std::string getDescription() const override;

 protected:
  Node* parseLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) override;
};

}  // namespace kite::experimental
