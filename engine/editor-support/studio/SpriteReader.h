// "Sprite": a sprite from an image file or a cached sheet frame.
#pragma once

#include <string>

#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/ReaderSingleton.h"
#include "foundation/ObjectFactory.h"
#include "foundation/Ref.h"

namespace kitestudio {

class SpriteReader : public ReaderSingleton<SpriteReader, kite::Ref, NodeReaderProtocol> {
 public:
  static kite::ObjectFactory::TInfo __Type;

  // Builds the options table from the editor element; the returned offset is the sprite options
  // table widened to a plain table.
  flatbuffers::Offset<flatbuffers::Table> createOptionsWithFlatBuffers(const tinyxml2::XMLElement* objectData,
                                                                       flatbuffers::FlatBufferBuilder* builder) override;
  // A node that is not a Sprite, or null options, is left untouched.
  void setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) override;
  // May return null if the sprite cannot be made.
  kite::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
};

}  // namespace kitestudio
