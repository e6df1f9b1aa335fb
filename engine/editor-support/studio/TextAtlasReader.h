// The reader of atlas labels (`ui::TextAtlas`): a string drawn from a
// character-map image file of fixed cells, in the four layout forms.
#pragma once

#include "editor-support/studio/ReaderSingleton.h"
#include "editor-support/studio/WidgetReader.h"

namespace kitestudio {

class TextAtlasReader : public ReaderSingleton<TextAtlasReader, WidgetReader> {
 public:
  TextAtlasReader() = default;
  ~TextAtlasReader() override = default;

  static kite::ObjectFactory::TInfo __Type;

  void setPropsFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options) override;
  void setPropsFromBinary(kite::ui::Widget* widget, KiteLoader* loader, stExpKiteNode* node) override;
  flatbuffers::Offset<flatbuffers::Table> createOptionsWithFlatBuffers(const tinyxml2::XMLElement* objectData,
                                                                       flatbuffers::FlatBufferBuilder* builder) override;
  // `options` is a TextAtlasOptions table; `node` a `ui::TextAtlas`.
  void setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) override;
  kite::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
};

}  // namespace kitestudio
