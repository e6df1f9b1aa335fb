// TMX and TSX reader: the input is read as map text and, through a tileset
// naming "t.tsx", as a tileset file; every decoded tile array is walked.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/AutoreleasePool.h"
#include "particles-tilemaps/TMXMapInfo.h"
#include "particles-tilemaps/TMXObjectGroup.h"

namespace {

const std::string& folder() {
  static std::string dir = [] {
    char name[] = "/tmp/kite-tmx-fuzz-XXXXXX";
    const char* made = mkdtemp(name);
    return std::string(made ? made : "/tmp");
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (FILE* f = fopen((folder() + "/t.tsx").c_str(), "wb")) {
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
  }
  if (kite::TMXMapInfo* info = kite::TMXMapInfo::createWithXML(text, folder())) {
    uint64_t sum = 0;
    for (kite::TMXLayerInfo* layer : info->getLayers()) {
      if (!layer->_tiles) continue;
      const size_t cells = size_t(int(layer->_layerSize.width * layer->_layerSize.height));
      for (size_t i = 0; i < cells; ++i) sum += layer->_tiles[i];
    }
    for (kite::TMXTilesetInfo* tileset : info->getTilesets()) sum += uint64_t(tileset->getRectForGID(7).size.width);
    for (kite::TMXObjectGroup* group : info->getObjectGroups()) sum += group->getObjects().size();
    if (sum == 0xFFFFFFFFFFFFFFFFull) abort();  // keeps the walk
  }
  kite::PoolManager::getInstance()->getCurrentPool()->clear();
  return 0;
}
