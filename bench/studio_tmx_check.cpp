// The layout loader's TMX gid check against reading the same map file: one
// visible 256 x 256 layer, 8 tilesets and no tile with a tileset's gid (every
// tile is compared with every tileset, the check's worst case).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "editor-support/studio/GameMapReader.h"
#include "foundation/AutoreleasePool.h"
#include "particles-tilemaps/TMXFixtures.h"
#include "particles-tilemaps/TMXMapInfo.h"
#include "support/TempDir.h"

namespace {

constexpr int kStudioTmxSide = 256;

// The map file, written once; gids 1..999 lie below every tileset's first gid.
const std::string& studioTmxFile() {
  static kite::test::TempDir dir;
  static const std::string path = [] {
    std::string tilesets;
    for (int t = 1; t <= 8; ++t)
      tilesets += kite::test::tilesetElement("t" + std::to_string(t), 1000 * t, 32, 32, "t.png");
    std::vector<uint32_t> tiles(size_t(kStudioTmxSide) * kStudioTmxSide);
    for (size_t i = 0; i < tiles.size(); ++i) tiles[i] = 1 + uint32_t(i % 999);
    const std::string layer = kite::test::layerElement("ground", kStudioTmxSide, kStudioTmxSide, tiles);
    return dir.write("check.tmx", kite::test::mapText(tilesets + layer, kStudioTmxSide, kStudioTmxSide, 32, 32));
  }();
  return path;
}

void BM_StudioTmxGidCheck(benchmark::State& state) {
  kite::TMXMapInfo* info = kite::TMXMapInfo::create(studioTmxFile());
  if (!info) {
    state.SkipWithError("map did not load");
    return;
  }
  info->retain();
  std::string layer;
  for (auto _ : state) {
    const bool valid = kitestudio::GameMapReader::checkLayerGids(info, &layer);
    benchmark::DoNotOptimize(valid);
  }
  if (layer != "ground") state.SkipWithError("the layer was not refused");
  info->release();
  kite::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_StudioTmxGidCheck)->Unit(benchmark::kMillisecond);

void BM_StudioTmxMapInfoCreate(benchmark::State& state) {
  const std::string& path = studioTmxFile();
  for (auto _ : state) {
    kite::TMXMapInfo* info = kite::TMXMapInfo::create(path);
    benchmark::DoNotOptimize(info);
    kite::PoolManager::getInstance()->getCurrentPool()->clear();
  }
}
BENCHMARK(BM_StudioTmxMapInfoCreate)->Unit(benchmark::kMillisecond);

}  // namespace
