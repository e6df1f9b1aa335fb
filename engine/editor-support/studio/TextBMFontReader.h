// The reader of bitmap-font labels (`ui::TextBMFont`): a ".fnt" font file
// and the text, in the four layout forms.
#pragma once

#include "editor-support/studio/ReaderSingleton.h"
#include "editor-support/studio/WidgetReader.h"

namespace kitestudio {

class TextBMFontReader : public ReaderSingleton<TextBMFontReader, WidgetReader> {
 public:
  TextBMFontReader() = default;
  ~TextBMFontReader() override = default;

  static kite::ObjectFactory::TInfo __Type;

  void setPropsFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options) override;
  void setPropsFromBinary(kite::ui::Widget* widget, KiteLoader* loader, stExpKiteNode* node) override;
  flatbuffers::Offset<flatbuffers::Table> createOptionsWithFlatBuffers(const tinyxml2::XMLElement* objectData,
                                                                       flatbuffers::FlatBufferBuilder* builder) override;
  // `options` is a TextBMFontOptions table; `node` a `ui::TextBMFont`.
  void setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) override;
  kite::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
};

}  // namespace kitestudio
