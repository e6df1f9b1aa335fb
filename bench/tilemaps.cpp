// TMX maps: reading one gzip-compressed base64 layer of N x N cells into its
// tile array (bytes are the layer's decoded tile data), building a layer's
// atlas, and filling an empty cell of a full layer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessTarget.h"
#include "app/Director.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/Image.h"
#include "particles-tilemaps/TMXFixtures.h"
#include "particles-tilemaps/TMXLayer.h"
#include "particles-tilemaps/TMXMapInfo.h"
#include "platform/host/GLContext.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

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

// The GL-backed benchmarks: the layer's atlas lives in GL buffers.
namespace {

using namespace kite;

bool glReady(benchmark::State& state) {
  return bench::glReady(state, [] {
    std::vector<unsigned char> pixels(64 * 32 * 4, 0xC0);
    auto* image = new Image();
    image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 64, 32, 8, false);
    Director::getInstance()->getTextureCache()->addImage(image, "/bench/tiles.png");
    image->release();
  });
}

// A 256 x 256 map with every cell set except those where empty(i) holds.
template <class Empty>
std::string fullMap(Empty empty) {
  std::vector<uint32_t> tiles(256 * 256);
  for (size_t i = 0; i < tiles.size(); ++i) tiles[i] = empty(i) ? 0 : 1 + uint32_t(i % 2);
  return test::mapText(test::tilesetElement("t", 1, 32, 32, "tiles.png") + test::layerElement("l", 256, 256, tiles), 256,
                       256, 32, 32);
}

void BM_TMXSetupTiles(benchmark::State& state) {
  if (!glReady(state)) return;
  const std::string text = fullMap([](size_t) { return false; });
  ssize_t capacity = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TMXMapInfo* info = TMXMapInfo::createWithXML(text, "/bench");
    state.ResumeTiming();
    TMXLayer* layer = TMXLayer::create(info->getTilesets().at(0), info->getLayers().at(0), info);
    layer->setupTiles();
    capacity = layer->getTextureAtlas()->getCapacity();
    state.PauseTiming();
    PoolManager::getInstance()->getCurrentPool()->clear();
    state.ResumeTiming();
  }
  // The batch grows its atlas from 35 % of the cells plus one by (c + 1) * 4 / 3.
  int reallocations = 0;
  for (ssize_t c = ssize_t(65536 * 0.35f + 1); c < capacity; c = (c + 1) * 4 / 3) ++reallocations;
  state.counters["atlas_reallocations"] = reallocations;
  state.counters["cells"] = 65536;
}
BENCHMARK(BM_TMXSetupTiles)->Unit(benchmark::kMillisecond);

// Filling an empty cell in the middle of a full layer (the ordered insert),
// then emptying it again.
void BM_TMXSetTileGIDIntoEmptyCell(benchmark::State& state) {
  if (!glReady(state)) return;
  const size_t middle = 128 * 256 + 128;
  TMXMapInfo* info = TMXMapInfo::createWithXML(fullMap([&](size_t i) { return i == middle; }), "/bench");
  TMXLayer* layer = TMXLayer::create(info->getTilesets().at(0), info->getLayers().at(0), info);
  layer->retain();
  layer->setupTiles();
  for (auto _ : state) {
    layer->setTileGID(1, Vec2(128, 128));
    layer->setTileGID(0, Vec2(128, 128));
  }
  layer->release();
  PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_TMXSetTileGIDIntoEmptyCell);

}  // namespace
