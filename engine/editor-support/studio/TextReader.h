// The reader of a text label (`ui::Text`) in the four layout forms.
#pragma once

#include "editor-support/studio/ReaderSingleton.h"
#include "editor-support/studio/WidgetReader.h"

namespace kitestudio {

class TextReader : public ReaderSingleton<TextReader, WidgetReader> {
 public:
  TextReader() = default;
  ~TextReader() override = default;

  static kite::ObjectFactory::TInfo __Type;

  void setPropsFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options) override;
  void setPropsFromBinary(kite::ui::Widget* widget, KiteLoader* loader, stExpKiteNode* node) override;
  flatbuffers::Offset<flatbuffers::Table> createOptionsWithFlatBuffers(const tinyxml2::XMLElement* objectData,
                                                                       flatbuffers::FlatBufferBuilder* builder) override;
  // `options` is a TextOptions table; `node` a `ui::Text`.
  void setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) override;
  kite::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

  // A font name found as a file under `directory` is used by that path; any
  // other name is passed on as it is.
  static std::string fontInDirectory(const std::string& directory, const std::string& fontName);
};

}  // namespace kitestudio
