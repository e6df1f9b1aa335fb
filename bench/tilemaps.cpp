// TMX maps: reading one gzip-compressed base64 layer of N x N cells into its
// tile array (bytes are the layer's decoded tile data), building a layer's
// atlas, filling an empty cell of a full layer, and loading and drawing full
// N x N maps of both kinds.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessTarget.h"
#include "app/Director.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/Image.h"
#include "particles-tilemaps/FastTMXTiledMap.h"
#include "particles-tilemaps/TMXFixtures.h"
#include "particles-tilemaps/TMXLayer.h"
#include "particles-tilemaps/TMXMapInfo.h"
#include "particles-tilemaps/TMXTiledMap.h"
#include "platform/host/GLContext.h"
#include "renderer/Renderer.h"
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
  // The layer sizes its atlas once for all its tiles.
  state.counters["atlas_capacity"] = double(capacity);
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

// A full N x N map of 32 x 32 tiles, two tiles alternating, gzip data.
std::string fullMapOf(int n) {
  std::vector<uint32_t> tiles(size_t(n) * size_t(n));
  for (size_t i = 0; i < tiles.size(); ++i) tiles[i] = 1 + uint32_t(i % 2);
  return test::mapText(test::tilesetElement("t", 1, 32, 32, "tiles.png") + test::layerElement("l", n, n, tiles, "", "gzip"),
                       n, n, 32, 32);
}

// Classic (fast 0) and fast maps of 256 x 256 and 1024 x 1024.
void bothKindsAtTwoSizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"fast", "n"});
  for (int fast : {0, 1}) {
    for (int n : {256, 1024}) b->Args({fast, n});
  }
}

Node* loadMap(bool fast, const std::string& text) {
  if (fast) return experimental::TMXTiledMap::createWithXML(text, "/bench");
  return TMXTiledMap::createWithXML(text, "/bench");
}

// Loading a full map: the reader and every layer's tiles (classic: one quad a
// tile in the layer's atlas; fast: the layer's vertex buffers on first draw,
// so its load ends with one frame).
void BM_TMXMapLoad(benchmark::State& state) {
  if (!glReady(state)) return;
  const bool fast = state.range(0) != 0;
  const std::string text = fullMapOf(int(state.range(1)));
  Renderer* renderer = Director::getInstance()->getRenderer();
  renderer->initGLView();
  for (auto _ : state) {
    Node* map = loadMap(fast, text);
    if (!map) {
      state.SkipWithError("the map did not load");
      return;
    }
    if (fast) {
      map->visit(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
      renderer->render();
    }
    state.PauseTiming();
    PoolManager::getInstance()->getCurrentPool()->clear();
    state.ResumeTiming();
  }
  state.counters["cells"] = double(state.range(1) * state.range(1));
}
BENCHMARK(BM_TMXMapLoad)->Apply(bothKindsAtTwoSizes)->Unit(benchmark::kMillisecond);

// A frame of a loaded full map seen from its corner (visit and render into a
// 64 x 64 target): the classic map submits every tile, the fast one the
// tiles in view.
void BM_TMXMapFrame(benchmark::State& state) {
  if (!glReady(state)) return;
  const bool fast = state.range(0) != 0;
  Renderer* renderer = Director::getInstance()->getRenderer();
  renderer->initGLView();
  Node* map = loadMap(fast, fullMapOf(int(state.range(1))));
  if (!map) {
    state.SkipWithError("the map did not load");
    return;
  }
  map->retain();
  // 64 x 64 points onto the clip square.
  Mat4 toClip;
  toClip.m[0] = toClip.m[5] = 2.0f / 64;
  toClip.m[12] = toClip.m[13] = -1;
  auto frame = [&] {
    renderer->clearDrawStats();
    map->visit(renderer, toClip, Node::FLAGS_TRANSFORM_DIRTY);
    renderer->render();
  };
  frame();
  int64_t calls = 0;
  int64_t vertices = 0;
  for (auto _ : state) {
    frame();
    calls = renderer->getDrawnBatches();
    vertices = renderer->getDrawnVertices();
  }
  state.counters["draw_calls"] = double(calls);
  state.counters["vertices"] = double(vertices);
  map->release();
  PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_TMXMapFrame)->Apply(bothKindsAtTwoSizes)->Unit(benchmark::kMillisecond);

}  // namespace
