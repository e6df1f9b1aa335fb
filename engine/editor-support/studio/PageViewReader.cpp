/*
 * Creates a page view and applies the settings through the inherited setPropsWithFlatBuffers; a
 * failed create returns null.
 */
#include "editor-support/studio/PageViewReader.h"

#include <new>

#include "ui/PageView.h"

namespace kitestudio {

kite::ObjectFactory::TInfo PageViewReader::__Type("PageViewReader", &PageViewReader::createInstance);

kite::Node* PageViewReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
  kite::ui::PageView* view = kite::ui::PageView::create();
  if (!view) return nullptr;
  setPropsWithFlatBuffers(view, options);
  return view;
}

}  // namespace kitestudio
