#include "editor-support/studio/PageViewReader.h"

#include <new>

#include "ui/PageView.h"

namespace kitestudio {

kite::ObjectFactory::TInfo PageViewReader::__Type("PageViewReader", &PageViewReader::createInstance);

PageViewReader* PageViewReader::getInstance() {
  static PageViewReader* instance = new (std::nothrow) PageViewReader();
  return instance;
}

kite::Ref* PageViewReader::createInstance() { return getInstance(); }

kite::Node* PageViewReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
  kite::ui::PageView* view = kite::ui::PageView::create();
  if (!view) return nullptr;
  setPropsWithFlatBuffers(view, options);
  return view;
}

}  // namespace kitestudio
