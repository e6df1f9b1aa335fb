// "Sprite3D": a 3D model, optionally playing its animation forever and
// culling front faces.
#pragma once

#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/ReaderSingleton.h"
#include "foundation/ObjectFactory.h"
#include "foundation/Ref.h"

namespace kitestudio {

class Sprite3DReader : public ReaderSingleton<Sprite3DReader, kite::Ref, NodeReaderProtocol> {
 public:
  static kite::ObjectFactory::TInfo __Type;

  flatbuffers::Offset<flatbuffers::Table> createOptionsWithFlatBuffers(const tinyxml2::XMLElement* objectData,
                                                                       flatbuffers::FlatBufferBuilder* builder) override;
  // A node that is no 3D sprite is left alone.
  void setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) override;
  // An empty 3D sprite when the model file is missing.
  kite::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
};

}  // namespace kitestudio
