// Studio layout buffers from untrusted bytes: verified, then built into a node
// tree (project and audio nodes included) through the layout loader. The same
// bytes are also an editor XML file: converted, verified and built with its
// timeline through both simulator routes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzGLContext.h"
#include "app/Director.h"
#include "editor-support/studio/ComAudio.h"
#include "editor-support/studio/StudioLoader.h"
#include "editor-support/studio/timeline/ActionTimelineCache.h"
#include "foundation/AutoreleasePool.h"

namespace {

// A folder of its own for the editor file, removed at exit.
struct KsbFuzzFolder {
  KsbFuzzFolder() {
    char name[] = "/tmp/kite-ksb-fuzz-XXXXXX";
    if (const char* made = mkdtemp(name)) {
      dir = made;
      file = dir + "/layout.xml";
    }
  }
  ~KsbFuzzFolder() {
    if (dir.empty()) return;
    std::remove(file.c_str());
    rmdir(dir.c_str());
  }
  std::string dir, file;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzHeadlessContext();
  static KsbFuzzFolder folder;
  kite::Data buffer;
  buffer.copy(data, static_cast<int64_t>(size));
  size_t seen = 0;
  kite::Node* root = kite::StudioLoader::createNode(buffer, [&seen](kite::Ref*) { ++seen; });
  if (root && seen > 10000000) abort();  // keeps the walk

  if (!folder.file.empty()) {
    if (FILE* f = std::fopen(folder.file.c_str(), "wb")) {
      std::fwrite(data, 1, size, f);
      std::fclose(f);
      kite::Node* converted = kite::StudioLoader::getInstance()->createNodeWithFlatBuffersForSimulator(folder.file);
      auto* action =
          kitestudio::timeline::ActionTimelineCache::getInstance()->createActionWithFlatBuffersForSimulator(folder.file);
      if (converted && action && action->getDuration() == -12345) abort();  // keeps both
    }
  }
  kite::PoolManager::getInstance()->getCurrentPool()->clear();
  return 0;
}
