// "SimpleAudio": a plain node carrying an audio component, which this reader
// makes from the options; the layout loader adds it.
#pragma once

#include "editor-support/studio/NodeReaderProtocol.h"
#include "foundation/Ref.h"

namespace kitestudio {

class ComAudio;

class ComAudioReader : public kite::Ref, public NodeReaderProtocol {
 public:
  static ComAudioReader* getInstance();

  flatbuffers::Offset<flatbuffers::Table> createOptionsWithFlatBuffers(const tinyxml2::XMLElement* objectData,
                                                                       flatbuffers::FlatBufferBuilder* builder) override;
  void setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) override;
  // Null: the loader builds audio nodes.
  kite::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
  // An autoreleased component with the file (resource type 0 only), loop flag and name.
  ComAudio* createComAudioWithFlatBuffers(const flatbuffers::Table* options);
};

}  // namespace kitestudio
