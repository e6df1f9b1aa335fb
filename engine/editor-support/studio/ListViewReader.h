// The reader of list views: a scroll view with a gravity and an item margin.
#pragma once

#include "editor-support/studio/ReaderSingleton.h"
#include "editor-support/studio/ScrollViewReader.h"

namespace kitestudio {

// Through `ReaderSingleton`, the reader has one shared instance and inherits every scroll view and
// panel pass it does not override.
class ListViewReader : public ReaderSingleton<ListViewReader, ScrollViewReader> {
 public:
  ListViewReader() = default;
  ~ListViewReader() override = default;

  // Registers the reader with the object factory by its name and its `createInstance` function.
  static kite::ObjectFactory::TInfo __Type;

  void setPropsFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options) override;
  void setPropsFromBinary(kite::ui::Widget* widget, KiteLoader* loader, stExpKiteNode* node) override;
  flatbuffers::Offset<flatbuffers::Table> createOptionsWithFlatBuffers(const tinyxml2::XMLElement* objectData,
                                                                       flatbuffers::FlatBufferBuilder* builder) override;
  kite::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

 protected:
  // Overrides the hook that `LayoutReader` declares, so the list view's table fields are set
  // between the panel fields and the common widget options.
  void setContainerPropsWithFlatBuffers(kite::ui::Layout* layout, const flatbuffers::Table* options) override;
};

}  // namespace kitestudio
