/*
 * Creates the placeholder autoreleased and keeps its embedded root retained; the setter retains
 * before releasing, so passing the current node again keeps it alive.
 */
#include "editor-support/builder/KTBFile.h"

#include <new>

#include "foundation/Macros.h"

namespace kitebuilder {

KTBFile* KTBFile::create() {
  auto* file = new (std::nothrow) KTBFile();
  if (file) file->autorelease();
  return file;
}

KTBFile::~KTBFile() { KT_SAFE_RELEASE(_ktbFileNode); }

void KTBFile::setKTBFileNode(kite::Node* node) {
  KT_SAFE_RETAIN(node);
  KT_SAFE_RELEASE(_ktbFileNode);
  _ktbFileNode = node;
}

}  // namespace kitebuilder
