// "Particle3D": a script-defined 3D particle system, started.
#pragma once

#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/ReaderSingleton.h"
#include "foundation/ObjectFactory.h"
#include "foundation/Ref.h"

namespace kitestudio {

class Particle3DReader : public ReaderSingleton<Particle3DReader, kite::Ref, NodeReaderProtocol> {
 public:
  static kite::ObjectFactory::TInfo __Type;

  flatbuffers::Offset<flatbuffers::Table> createOptionsWithFlatBuffers(const tinyxml2::XMLElement* objectData,
                                                                       flatbuffers::FlatBufferBuilder* builder) override;
  // The 3D node options of `options` (a Particle3DOptions table).
  void setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) override;
  // Started even when the script file is missing.
  kite::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
};

}  // namespace kitestudio
