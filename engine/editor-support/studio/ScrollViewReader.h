// The reader of scroll views: the panel block, then the inner size, the
// direction and the bounce flag.
#pragma once

#include "editor-support/studio/LayoutReader.h"
#include "editor-support/studio/ReaderSingleton.h"

namespace kitestudio {

class ScrollViewReader : public ReaderSingleton<ScrollViewReader, LayoutReader> {
 public:
  ScrollViewReader() = default;
  ~ScrollViewReader() override = default;

  static kite::ObjectFactory::TInfo __Type;

  void setPropsFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options) override;
  void setPropsFromBinary(kite::ui::Widget* widget, KiteLoader* loader, stExpKiteNode* node) override;
  flatbuffers::Offset<flatbuffers::Table> createOptionsWithFlatBuffers(const tinyxml2::XMLElement* objectData,
                                                                       flatbuffers::FlatBufferBuilder* builder) override;
  kite::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

 protected:
  // The editor's "InnerNodeSize", 200 x 300 when absent.
  static schema::FlatSize innerSizeOf(const tinyxml2::XMLElement* objectData);
  void setContainerPropsWithFlatBuffers(kite::ui::Layout* layout, const flatbuffers::Table* options) override;
};

}  // namespace kitestudio
