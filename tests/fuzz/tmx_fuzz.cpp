// TMX and TSX reader: the input is read as map text and, through a tileset
// naming "t.tsx", as a tileset file; every decoded tile array is walked. It
// runs under a memory limit of its own: a map keeps at most a multiple of its text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "foundation/AutoreleasePool.h"
#include "particles-tilemaps/TMXMapInfo.h"
#include "particles-tilemaps/TMXObjectGroup.h"

namespace {

std::string folder() {
  static kite::fuzz::FuzzFolder scratch("kite-tmx-fuzz");
  return scratch.dir();
}

}  // namespace

// The limit goes first, so a limit on the command line still wins.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static char limit[] = "-rss_limit_mb=512";
  static std::vector<char*> args;
  args.assign(*argv, *argv + *argc);
  args.insert(args.begin() + (args.empty() ? 0 : 1), limit);
  args.push_back(nullptr);
  *argc = int(args.size()) - 1;
  *argv = args.data();
  return 0;
}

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
