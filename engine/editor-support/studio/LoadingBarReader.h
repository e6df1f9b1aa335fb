// The reader of loading bars: one image, file or frame, a direction and a
// percent, nine-slice with cap insets on the JSON and binary paths.
#pragma once

#include "editor-support/studio/ReaderSingleton.h"
#include "editor-support/studio/WidgetReader.h"

namespace kitestudio {

class LoadingBarReader : public ReaderSingleton<LoadingBarReader, WidgetReader> {
 public:
  LoadingBarReader() = default;
  ~LoadingBarReader() override = default;

  static kite::ObjectFactory::TInfo __Type;

  void setPropsFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options) override;
  void setPropsFromBinary(kite::ui::Widget* widget, KiteLoader* loader, stExpKiteNode* node) override;
  flatbuffers::Offset<flatbuffers::Table> createOptionsWithFlatBuffers(const tinyxml2::XMLElement* objectData,
                                                                       flatbuffers::FlatBufferBuilder* builder) override;
  // `options` is a LoadingBarOptions table; `node` a `ui::LoadingBar`.
  void setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) override;
  kite::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
};

}  // namespace kitestudio
