// Builder documents from untrusted bytes: read into a node tree through the
// shared loader library. The input is also the file "e.ktbi" beside the
// document, so its embedded-document entries naming "e" load it once more.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "FuzzSupport.h"
#include "app/Director.h"
#include "editor-support/builder/KTBAnimationManager.h"
#include "editor-support/builder/KTBReader.h"
#include "editor-support/builder/NodeLoaderLibrary.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/Data.h"
#include "nodes/Node.h"

namespace {

// Counts the tree and empties the managers' node lists, which hold nodes of
// the tree that holds the managers (a script binder empties them after binding).
size_t ktbiFuzzWalk(kite::Node* node) {
  if (auto* manager = dynamic_cast<kitebuilder::KTBAnimationManager*>(node->getUserObject())) {
    manager->getDocumentOutletNodes().clear();
    manager->getDocumentCallbackNodes().clear();
  }
  size_t count = 1;
  for (kite::Node* child : node->getChildren()) count += ktbiFuzzWalk(child);
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kite::fuzz::headlessContext();
  kite::fuzz::FuzzFolder folder("kite-ktbi-fuzz");
  const std::string embedded = folder.file("e.ktbi");
  auto bytes = std::make_shared<kite::Data>();
  bytes->copy(data, static_cast<int64_t>(size));
  auto* reader = new kitebuilder::KTBReader(kitebuilder::NodeLoaderLibrary::getInstance());
  if (kite::fuzz::FuzzFolder::write(embedded, data, size))
    reader->setKTBRootPath(embedded.substr(0, embedded.size() - 6).c_str());
  kite::Node* root = reader->readNodeGraphFromData(bytes, nullptr, kite::Size(480, 320));
  if (root && ktbiFuzzWalk(root) > 10000000) abort();  // keeps the walk
  reader->release();
  kite::PoolManager::getInstance()->getCurrentPool()->clear();
  return 0;
}
