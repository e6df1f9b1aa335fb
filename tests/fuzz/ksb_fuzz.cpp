// Studio layout buffers from untrusted bytes: verified, then built into a node
// tree (project and audio nodes included) through the layout loader. The same
// bytes are also an editor XML file: converted, verified and built with its
// timeline through both simulator routes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "app/Director.h"
#include "editor-support/studio/ComAudio.h"
#include "editor-support/studio/StudioLoader.h"
#include "editor-support/studio/timeline/ActionTimelineCache.h"
#include "foundation/AutoreleasePool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kite::fuzz::headlessContext();
  static kite::fuzz::FuzzFolder folder("kite-ksb-fuzz");
  static const std::string editorFile = folder.file("layout.xml");
  kite::Data buffer;
  buffer.copy(data, static_cast<int64_t>(size));
  size_t seen = 0;
  kite::Node* root = kite::StudioLoader::createNode(buffer, [&seen](kite::Ref*) { ++seen; });
  if (root && seen > 10000000) abort();  // keeps the walk

  if (kite::fuzz::FuzzFolder::write(editorFile, data, size)) {
    kite::Node* converted = kite::StudioLoader::getInstance()->createNodeWithFlatBuffersForSimulator(editorFile);
    auto* action =
        kitestudio::timeline::ActionTimelineCache::getInstance()->createActionWithFlatBuffersForSimulator(editorFile);
    if (converted && action && action->getDuration() == -12345) abort();  // keeps both
  }
  kite::PoolManager::getInstance()->getCurrentPool()->clear();
  return 0;
}
