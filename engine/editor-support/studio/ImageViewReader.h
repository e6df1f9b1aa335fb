// The reader of image views: one image, file or frame, optionally
// nine-sliced with cap insets.
#pragma once

#include <string>

#include "editor-support/studio/WidgetReader.h"

namespace kitestudio {

class ImageViewReader : public WidgetReader {
 public:
  ImageViewReader() = default;
  ~ImageViewReader() override = default;

  static ImageViewReader* getInstance();
  static kite::Ref* createInstance();
  static kite::ObjectFactory::TInfo __Type;

  void setPropsFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options) override;
  void setPropsFromBinary(kite::ui::Widget* widget, KiteLoader* loader, stExpKiteNode* node) override;
  flatbuffers::Offset<flatbuffers::Table> createOptionsWithFlatBuffers(const tinyxml2::XMLElement* objectData,
                                                                       flatbuffers::FlatBufferBuilder* builder) override;
  void setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) override;
  kite::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

  // An editor resource "Type" as the converter reads it.
  int getResourceType(const std::string& value);
};

}  // namespace kitestudio
