// Studio layout buffers from untrusted bytes: verified, then built into a node
// tree (project and audio nodes included) through the layout loader.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "app/Director.h"
#include "editor-support/studio/ComAudio.h"
#include "editor-support/studio/StudioLoader.h"
#include "foundation/AutoreleasePool.h"
#include "platform/host/GLContext.h"
#include "renderer/Configuration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<kite::host::GLContext> context = [] {
    auto made = kite::host::GLContext::createHeadless();
    if (made) kite::Configuration::getInstance()->gatherGPUInfo();
    return made;
  }();
  kite::Data buffer;
  buffer.copy(data, static_cast<int64_t>(size));
  size_t seen = 0;
  kite::Node* root = kite::StudioLoader::createNode(buffer, [&seen](kite::Ref*) { ++seen; });
  if (root && seen > 10000000) abort();  // keeps the walk
  kite::PoolManager::getInstance()->getCurrentPool()->clear();
  return 0;
}
