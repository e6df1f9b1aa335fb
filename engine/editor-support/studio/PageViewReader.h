// The reader of page views: the panel block on a page view.
#pragma once

#include "editor-support/studio/LayoutReader.h"
#include "editor-support/studio/ReaderSingleton.h"

namespace kitestudio {

class PageViewReader : public ReaderSingleton<PageViewReader, LayoutReader> {
 public:
  PageViewReader() = default;
  ~PageViewReader() override = default;

  static kite::ObjectFactory::TInfo __Type;

  kite::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
};

}  // namespace kitestudio
