// Older studio scene files from untrusted bytes: loaded as a binary scene
// and as a JSON scene through the scene reader (components, game objects,
// triggers built natively), and the binary triggers turned into the JSON
// the scripts would get.
#include <rapidjson/document.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzGLContext.h"
#include "app/Director.h"
#include "editor-support/studio/KiteLoader.h"
#include "editor-support/studio/SceneReader.h"
#include "editor-support/studio/TriggerMng.h"
#include "foundation/AutoreleasePool.h"

namespace {

// A folder of its own for the scene files, removed at exit.
struct SceneFuzzFolder {
  SceneFuzzFolder() {
    char name[] = "/tmp/kite-scene-fuzz-XXXXXX";
    if (const char* made = mkdtemp(name)) dir = made;
  }
  ~SceneFuzzFolder() {
    if (dir.empty()) return;
    for (const char* file : {"/scene.ksb", "/scene.json"}) std::remove((dir + file).c_str());
    rmdir(dir.c_str());
  }
  bool write(const std::string& path, const uint8_t* data, size_t size) const {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(data, 1, size, f) == size;
    std::fclose(f);
    return written;
  }
  std::string dir;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzHeadlessContext();
  static SceneFuzzFolder folder;
  if (folder.dir.empty()) return 0;
  kitestudio::SceneReader* reader = kitestudio::SceneReader::getInstance();
  size_t entries = 0;
  reader->setTarget([&entries](kite::Ref*, void*) { ++entries; });
  for (const char* name : {"/scene.ksb", "/scene.json"}) {
    const std::string path = folder.dir + name;
    if (!folder.write(path, data, size)) continue;
    kite::Node* root = reader->createNodeWithSceneFile(path);
    if (root && reader->getNodeByTag(-12345) == root && entries > 100000000) abort();  // keeps the walk
  }
  kitestudio::TriggerMng::getInstance()->removeAll();

  std::vector<char> bytes(data, data + size);
  kitestudio::KiteLoader loader;
  if (loader.ReadKiteBinBuff(bytes.data(), bytes.size())) {
    rapidjson::Document document;
    kitestudio::TriggerMng::getInstance()->buildJson(document, &loader, loader.GetRootNode());
    if (!document.IsArray()) abort();
  }
  kite::PoolManager::getInstance()->getCurrentPool()->clear();
  return 0;
}
