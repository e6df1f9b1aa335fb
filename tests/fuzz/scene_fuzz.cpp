// Older studio scene files from untrusted bytes: loaded as a binary scene
// and as a JSON scene through the scene reader (components, game objects,
// triggers built natively), and the binary triggers turned into the JSON
// the scripts would get.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "FuzzSupport.h"
#include "app/Director.h"
#include "editor-support/studio/KiteLoader.h"
#include "editor-support/studio/SceneReader.h"
#include "editor-support/studio/TriggerMng.h"
#include "foundation/AutoreleasePool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kite::fuzz::headlessContext();
  static kite::fuzz::FuzzFolder folder("kite-scene-fuzz");
  static const std::string files[] = {folder.file("scene.ksb"), folder.file("scene.json")};
  kitestudio::SceneReader* reader = kitestudio::SceneReader::getInstance();
  size_t entries = 0;
  reader->setTarget([&entries](kite::Ref*, void*) { ++entries; });
  for (const std::string& path : files) {
    if (!kite::fuzz::FuzzFolder::write(path, data, size)) continue;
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
