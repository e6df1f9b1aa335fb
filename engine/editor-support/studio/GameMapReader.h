// "GameMap": a TMX tile map whose visible layers all refer to a tileset;
// otherwise a plain node with a label naming the layer.
#pragma once

#include <string>

#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/ReaderSingleton.h"
#include "foundation/ObjectFactory.h"
#include "foundation/Ref.h"

namespace kite {
class TMXMapInfo;
}

namespace kitestudio {

class GameMapReader : public ReaderSingleton<GameMapReader, kite::Ref, NodeReaderProtocol> {
 public:
  static kite::ObjectFactory::TInfo __Type;

  flatbuffers::Offset<flatbuffers::Table> createOptionsWithFlatBuffers(const tinyxml2::XMLElement* objectData,
                                                                       flatbuffers::FlatBufferBuilder* builder) override;
  void setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) override;
  kite::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
  // False with the name of the first visible layer none of whose tiles has a
  // gid of a tileset (an empty name for a map without layers).
  static bool checkLayerGids(const kite::TMXMapInfo* info, std::string* layerName);
};

}  // namespace kitestudio
