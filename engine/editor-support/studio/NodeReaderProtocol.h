// What every layout node reader does: editor XML to its options table, and
// that table to a live node.
#pragma once

#include <flatbuffers/flatbuffers.h>

namespace tinyxml2 {
class XMLElement;
}

namespace kite {
class Node;
}

namespace kitestudio {

class NodeReaderProtocol {
 public:
  virtual ~NodeReaderProtocol() {}
  virtual flatbuffers::Offset<flatbuffers::Table> createOptionsWithFlatBuffers(const tinyxml2::XMLElement* objectData,
                                                                               flatbuffers::FlatBufferBuilder* builder) = 0;
  virtual void setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) = 0;
  virtual kite::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) = 0;
};

}  // namespace kitestudio
