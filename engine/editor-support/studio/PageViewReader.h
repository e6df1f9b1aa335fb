// The reader of page views: the panel block on a page view.
#pragma once

#include "editor-support/studio/LayoutReader.h"

namespace kitestudio {

class PageViewReader : public LayoutReader {
 public:
  PageViewReader() = default;
  ~PageViewReader() override = default;

  static PageViewReader* getInstance();
  static kite::Ref* createInstance();
  static kite::ObjectFactory::TInfo __Type;

  kite::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
};

}  // namespace kitestudio
