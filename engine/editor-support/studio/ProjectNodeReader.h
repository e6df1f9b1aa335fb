// "ProjectNode": a node that nests a whole other layout. The layout loader
// builds the nested tree itself; this reader writes and applies the settings.
#pragma once

#include "editor-support/studio/NodeReaderProtocol.h"
#include "foundation/Ref.h"

namespace kitestudio {

class ProjectNodeReader : public kite::Ref, public NodeReaderProtocol {
 public:
  static ProjectNodeReader* getInstance();

  flatbuffers::Offset<flatbuffers::Table> createOptionsWithFlatBuffers(const tinyxml2::XMLElement* objectData,
                                                                       flatbuffers::FlatBufferBuilder* builder) override;
  // The same options with the nested file's path as written (an editor file)
  // when `keepPath`, else renamed to its compiled layout.
  flatbuffers::Offset<flatbuffers::Table> createOptions(const tinyxml2::XMLElement* objectData,
                                                        flatbuffers::FlatBufferBuilder* builder, bool keepPath);
  void setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) override;
  // Null: the loader builds project nodes.
  kite::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
};

}  // namespace kitestudio
