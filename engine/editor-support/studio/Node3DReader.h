// "Node3D": a plain 3D node; its 3D options (position, rotation, scale and
// camera mask) are shared by every 3D reader.
#pragma once

#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/ReaderSingleton.h"
#include "foundation/ObjectFactory.h"
#include "foundation/Ref.h"
#include "foundation/Vec3.h"

namespace tinyxml2 {
class XMLAttribute;
}

namespace kitestudio {

class Node3DReader : public ReaderSingleton<Node3DReader, kite::Ref, NodeReaderProtocol> {
 public:
  static kite::ObjectFactory::TInfo __Type;

  flatbuffers::Offset<flatbuffers::Table> createOptionsWithFlatBuffers(const tinyxml2::XMLElement* objectData,
                                                                       flatbuffers::FlatBufferBuilder* builder) override;
  // `options` is a Node3DOption table.
  void setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) override;
  kite::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

  // The common node options of a 3D node's editor element.
  flatbuffers::Offset<flatbuffers::Table> createOptionsWithFlatBuffersForNode(const tinyxml2::XMLElement* objectData,
                                                                              flatbuffers::FlatBufferBuilder* builder);
  // "X", "Y" and "Z" of the attribute list starting at `attribute`; missing
  // components (or no list) are 0.
  static kite::Vec3 getVec3Attribute(const tinyxml2::XMLAttribute* attribute);
};

}  // namespace kitestudio
