// The reader of plain nodes; the readers of the other non-widget kinds apply
// its settings to their own node first.
#pragma once

#include <string>

#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/ReaderSingleton.h"
#include "foundation/ObjectFactory.h"
#include "foundation/Ref.h"

namespace kitestudio {

class NodeReader : public ReaderSingleton<NodeReader, kite::Ref, NodeReaderProtocol> {
 public:
  static kite::ObjectFactory::TInfo __Type;

  flatbuffers::Offset<flatbuffers::Table> createOptionsWithFlatBuffers(const tinyxml2::XMLElement* objectData,
                                                                       flatbuffers::FlatBufferBuilder* builder) override;
  // `nodeOptions` is a WidgetOptions table.
  void setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* nodeOptions) override;
  void setLayoutComponentPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* nodeOptions);
  kite::Node* createNodeWithFlatBuffers(const flatbuffers::Table* nodeOptions) override;

  // The WidgetOptions table of an editor XML element, shared with the widget
  // readers; the callback kind and name are written only with `callbacks`.
  static flatbuffers::Offset<flatbuffers::Table> writeWidgetOptions(const tinyxml2::XMLElement* objectData,
                                                                    flatbuffers::FlatBufferBuilder* builder,
                                                                    bool callbacks);
  // Replaces the node's extension data with one of this property and tag.
  static void setExtensionData(kite::Node* node, const std::string& customProperty, int actionTag);
};

// "SingleNode": the node settings wrapped in a one-field table.
class SingleNodeReader : public ReaderSingleton<SingleNodeReader, kite::Ref, NodeReaderProtocol> {
 public:
  static kite::ObjectFactory::TInfo __Type;

  flatbuffers::Offset<flatbuffers::Table> createOptionsWithFlatBuffers(const tinyxml2::XMLElement* objectData,
                                                                       flatbuffers::FlatBufferBuilder* builder) override;
  void setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) override;
  kite::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
};

}  // namespace kitestudio
