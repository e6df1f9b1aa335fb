// Height-map terrain: loading 257 x 257 and 513 x 513 maps (linear in pixels:
// the larger within 4.4 times the smaller), and frames of a 513 x 513 terrain
// of 32 x 32 chunks in skirt and stitch mode under a still and a moving
// camera: CPU time per frame, draw calls and vertex bytes uploaded per frame
// (none under a still camera once the first frame is drawn).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "3d/Terrain.h"
#include "HeadlessTarget.h"
#include "app/Director.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/Image.h"
#include "nodes/Camera.h"
#include "nodes/Scene.h"
#include "platform/GL.h"
#include "renderer/Renderer.h"
#include "support/GLCallRecorder.h"
#include "support/TempDir.h"

namespace {

using namespace kite;

// A rolling height map of side x side pixels, written once per side.
const std::string& terrainBenchMap(int side) {
  static test::TempDir dir;
  static std::string paths[2];
  std::string& path = paths[side > 300 ? 1 : 0];
  if (path.empty()) {
    std::vector<unsigned char> pixels;
    pixels.reserve(size_t(side) * side * 4);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const auto v = static_cast<unsigned char>(128 + 100 * std::sin(x * 0.05) * std::cos(y * 0.07));
        pixels.insert(pixels.end(), {v, v, v, 255});
      }
    Image image;
    image.initWithRawData(pixels.data(), ssize_t(pixels.size()), side, side, 8);
    path = dir.path() + "map" + std::to_string(side) + ".png";
    image.saveToFile(path);
  }
  return path;
}

Terrain::TerrainData terrainBenchData(int side) {
  Terrain::TerrainData data;
  data._heightMapSrc = terrainBenchMap(side);
  data._chunkSize = Size(32, 32);
  data._mapHeight = 40;
  data._mapScale = 1;
  data._skirtHeightRatio = 1;
  return data;
}

void BM_TerrainLoad(benchmark::State& state) {
  test::OffscreenTarget* target = bench::openHeadlessTarget(state, 64, 64);
  if (!target) return;
  const int side = static_cast<int>(state.range(0));
  Terrain::TerrainData data = terrainBenchData(side);
  // Untimed: the first terrain builds the program cache.
  Terrain::create(data, Terrain::CrackFixedType::SKIRT);
  PoolManager::getInstance()->getCurrentPool()->clear();
  for (auto _ : state) {
    Terrain* terrain = Terrain::create(data, Terrain::CrackFixedType::SKIRT);
    if (!terrain) {
      state.SkipWithError("the map was refused");
      break;
    }
    PoolManager::getInstance()->getCurrentPool()->clear();
  }
  state.counters["pixels"] = double(side) * side;
  state.SetItemsProcessed(state.iterations() * side * side);
  bench::closeHeadlessTarget(target);
}
BENCHMARK(BM_TerrainLoad)->ArgName("side")->Arg(257)->Arg(513)->Unit(benchmark::kMillisecond);

// The time per iteration is the CPU time of one frame.
void BM_TerrainFrame(benchmark::State& state) {
  test::OffscreenTarget* target = bench::openHeadlessTarget(state, 128, 128);
  if (!target) return;
  const auto fix = static_cast<Terrain::CrackFixedType>(state.range(0));
  const bool moving = state.range(1) != 0;
  Terrain::TerrainData data = terrainBenchData(513);
  Terrain* terrain = Terrain::create(data, fix);
  if (!terrain) {
    state.SkipWithError("the map was refused");
    bench::closeHeadlessTarget(target);
    return;
  }
  auto* scene = Scene::create();
  terrain->setCameraMask(static_cast<unsigned short>(CameraFlag::USER1));
  scene->addChild(terrain);
  Camera* camera = Camera::createPerspective(60, 1, 1, 1000);
  camera->setCameraFlag(CameraFlag::USER1);
  camera->setPosition3D(Vec3(0, 60, 0));
  camera->lookAt(Vec3(120, 0, 120));
  scene->addChild(camera);
  Director* director = Director::getInstance();
  director->runWithScene(scene);
  director->mainLoop();
  director->mainLoop();

  // Every chunk holds the same number of vertices.
  const double chunkBytes =
      double(terrain->getChunk(0, 0)->_originalVertices.size() * sizeof(Terrain::TerrainVertexData));
  Renderer* renderer = director->getRenderer();
  int64_t frames = 0, drawCalls = 0;
  double vertexBytes = 0;
  float angle = 0;
  for (auto _ : state) {
    if (moving) {
      angle += 0.02f;
      camera->setPosition3D(Vec3(120 * std::cos(angle), 60, 120 * std::sin(angle)));
      camera->lookAt(Vec3(0, 0, 0));
    }
    const size_t cached = terrain->getLODIndexCacheSize() + terrain->getSkirtIndexCacheSize();
    test::GLCallRecorder calls;
    director->mainLoop();
    // Each upload that did not make a new index list rewrote one chunk's vertices.
    const size_t lists = terrain->getLODIndexCacheSize() + terrain->getSkirtIndexCacheSize() - cached;
    vertexBytes += (calls.count("glBufferData") - double(lists)) * chunkBytes;
    drawCalls += renderer->getDrawnBatches();
    ++frames;
  }
  glFinish();
  state.counters["draw_calls"] = frames ? double(drawCalls) / double(frames) : 0;
  state.counters["vertex_bytes_per_frame"] = frames ? vertexBytes / double(frames) : 0;
  bench::closeHeadlessTarget(target);
  PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_TerrainFrame)
    ->ArgNames({"stitch", "moving"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
