// "Sprite": a sprite from an image file or a cached sheet frame.
#pragma once

#include <string>

#include "editor-support/studio/NodeReaderProtocol.h"
#include "foundation/ObjectFactory.h"
#include "foundation/Ref.h"

namespace kitestudio {

class SpriteReader : public kite::Ref, public NodeReaderProtocol {
 public:
  static SpriteReader* getInstance();
  static kite::Ref* createInstance();
  static kite::ObjectFactory::TInfo __Type;

  flatbuffers::Offset<flatbuffers::Table> createOptionsWithFlatBuffers(const tinyxml2::XMLElement* objectData,
                                                                       flatbuffers::FlatBufferBuilder* builder) override;
  void setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) override;
  kite::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
  // An editor resource "Type" as the converter reads it.
  int getResourceType(std::string key);
};

}  // namespace kitestudio
