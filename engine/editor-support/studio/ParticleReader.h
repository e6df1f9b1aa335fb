// "Particle": a quad particle system from a property list (a plain node when
// the file is missing).
#pragma once

#include <string>

#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/ReaderSingleton.h"
#include "foundation/ObjectFactory.h"
#include "foundation/Ref.h"

namespace kitestudio {

class ParticleReader : public ReaderSingleton<ParticleReader, kite::Ref, NodeReaderProtocol> {
 public:
  static kite::ObjectFactory::TInfo __Type;

  flatbuffers::Offset<flatbuffers::Table> createOptionsWithFlatBuffers(const tinyxml2::XMLElement* objectData,
                                                                       flatbuffers::FlatBufferBuilder* builder) override;
  void setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) override;
  kite::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
};

}  // namespace kitestudio
