// TMX reading speed: one gzip-compressed base64 layer of N x N cells read
// into its tile array (bytes are the layer's decoded tile data).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/AutoreleasePool.h"
#include "particles-tilemaps/TMXFixtures.h"
#include "particles-tilemaps/TMXMapInfo.h"

namespace {

std::string mapOf(int n) {
  std::vector<uint32_t> tiles(size_t(n) * size_t(n));
  for (size_t i = 0; i < tiles.size(); ++i) tiles[i] = 1 + uint32_t(i % 97);
  return kite::test::mapText(kite::test::layerElement("l", n, n, tiles, "", "gzip"), n, n, 32, 32);
}

void BM_TMXGzipLayer(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string text = mapOf(n);
  for (auto _ : state) {
    kite::TMXMapInfo* info = kite::TMXMapInfo::createWithXML(text, "");
    benchmark::DoNotOptimize(info);
    kite::PoolManager::getInstance()->getCurrentPool()->clear();
  }
  const int64_t cells = int64_t(n) * n;
  state.SetBytesProcessed(int64_t(state.iterations()) * cells * 4);
  state.counters["ns_per_cell"] =
      benchmark::Counter(double(cells) * double(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TMXGzipLayer)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace
