// The reader of text input fields (`ui::TextField`): place-holder, text, font
// name or file and size, touch area, maximum length and password mode, in
// the four layout forms.
#pragma once

#include "editor-support/studio/ReaderSingleton.h"
#include "editor-support/studio/WidgetReader.h"

namespace kitestudio {

class TextFieldReader : public ReaderSingleton<TextFieldReader, WidgetReader> {
 public:
  TextFieldReader() = default;
  ~TextFieldReader() override = default;

  static kite::ObjectFactory::TInfo __Type;

  void setPropsFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options) override;
  void setPropsFromBinary(kite::ui::Widget* widget, KiteLoader* loader, stExpKiteNode* node) override;
  flatbuffers::Offset<flatbuffers::Table> createOptionsWithFlatBuffers(const tinyxml2::XMLElement* objectData,
                                                                       flatbuffers::FlatBufferBuilder* builder) override;
  // `options` is a TextFieldOptions table; `node` a `ui::TextField`.
  void setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) override;
  kite::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
};

}  // namespace kitestudio
