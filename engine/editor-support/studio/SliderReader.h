// The reader of sliders: five images (bar, progress bar and the ball's
// normal, pressed and disabled looks), the percent, the bar length with
// nine-slice, and the display state.
#pragma once

#include "editor-support/studio/ReaderSingleton.h"
#include "editor-support/studio/WidgetReader.h"

namespace kitestudio {

class SliderReader : public ReaderSingleton<SliderReader, WidgetReader> {
 public:
  SliderReader() = default;
  ~SliderReader() override = default;

  static kite::ObjectFactory::TInfo __Type;

  void setPropsFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options) override;
  void setPropsFromBinary(kite::ui::Widget* widget, KiteLoader* loader, stExpKiteNode* node) override;
  flatbuffers::Offset<flatbuffers::Table> createOptionsWithFlatBuffers(const tinyxml2::XMLElement* objectData,
                                                                       flatbuffers::FlatBufferBuilder* builder) override;
  // `options` is a SliderOptions table; `node` a `ui::Slider`.
  void setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) override;
  kite::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
};

}  // namespace kitestudio
