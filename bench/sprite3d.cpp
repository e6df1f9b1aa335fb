// 3D sprites drawn by the director headless at 960x640: N textured cubes
// moved every frame, unlit or under one directional light, all in view or
// half of them outside it (milliseconds per frame, draw calls, time per
// drawn cube); and a sprite made from a cached 20k-vertex model against one
// that reads and parses the file (bytes the process read per sprite).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "3d/Sprite3D.h"
#include "3d/Sprite3DCache.h"
#include "app/Director.h"
#include "foundation/AutoreleasePool.h"
#include "nodes/Light.h"
#include "nodes/Scene.h"
#include "platform/GL.h"
#include "platform/host/GLContext.h"
#include "renderer/Renderer.h"
#include "support/GLTestContext.h"
#include "support/ImageFixtures.h"
#include "support/ModelWriter.h"
#include "support/TempDir.h"
#include "support/TestGLView.h"

namespace {

using namespace kite;

constexpr int kWidth = 960;
constexpr int kHeight = 640;

const test::TempDir& sprite3DFolder() {
  static test::TempDir dir;
  return dir;
}

std::string sprite3DCubePath() {
  static const std::string path = [] {
    test::Bytes rows(2 * 2 * 3, 0xC0);
    const test::Bytes png = test::encodePng(2, 2, 2, 8, rows);
    sprite3DFolder().write("grey.png", std::string(png.begin(), png.end()));
    const test::Bytes k3b = test::writeK3b(test::cubeModel("grey.png", true), 0, 9);
    return sprite3DFolder().write("cube.k3b", std::string(k3b.begin(), k3b.end()));
  }();
  return path;
}

std::string sprite3DGridPath() {
  static const std::string path = [] {
    sprite3DCubePath();  // writes the texture
    test::Model model = test::gridModel(20000);
    model.materials = {{"grey", {{"diffuse", "grey.png", "DIFFUSE", "CLAMP", "CLAMP"}}}};
    test::ModelNode node;
    node.id = "grid";
    node.parts = {{"grid", "grey", {}}};
    model.nodes = {node};
    const test::Bytes k3b = test::writeK3b(model, 0, 9);
    return sprite3DFolder().write("grid20k.k3b", std::string(k3b.begin(), k3b.end()));
  }();
  return path;
}

// Bytes this process has read through read calls so far.
long long sprite3DBytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

// Sets up the director on an off-screen target; false when there is no GL.
bool sprite3DStartDirector(benchmark::State& state, std::unique_ptr<test::OffscreenTarget>& target) {
  host::GLContext* context = test::glTestContext();
  if (!context || !context->makeCurrent()) {
    state.SkipWithError("no headless GL context");
    return false;
  }
  target = std::make_unique<test::OffscreenTarget>(kWidth, kHeight);
  if (!target->isComplete()) {
    state.SkipWithError("no off-screen frame buffer");
    return false;
  }
  Director::getInstance()->setOpenGLView(test::TestGLView::create(kWidth, kHeight));
  return true;
}

void sprite3DStopDirector() {
  Director* director = Director::getInstance();
  director->end();
  director->mainLoop();
  PoolManager::getInstance()->getCurrentPool()->clear();
}

void BM_Sprite3DFrame(benchmark::State& state) {
  std::unique_ptr<test::OffscreenTarget> target;
  if (!sprite3DStartDirector(state, target)) return;
  Director* director = Director::getInstance();
  const int count = static_cast<int>(state.range(0));
  const bool lit = state.range(1) != 0;
  const bool halfOutside = state.range(2) != 0;

  auto* scene = Scene::create();
  std::vector<Sprite3D*> cubes;
  for (int i = 0; i < count; ++i) {
    Sprite3D* cube = Sprite3D::create(sprite3DCubePath());
    if (!cube) {
      state.SkipWithError("the cube did not load");
      return;
    }
    cube->setScale(8);
    cube->setRotation3D(Vec3(20, 30, 0));
    scene->addChild(cube);
    cubes.push_back(cube);
  }
  if (lit) scene->addChild(DirectionLight::create(Vec3(-1, -1, -1), Color3B::WHITE));
  director->runWithScene(scene);

  float t = 0;
  auto place = [&] {
    t += 1.0f / 60.0f;
    for (int i = 0; i < count; ++i) {
      // The odd cubes of the half-outside run sit far to the right of the view.
      const float offscreen = halfOutside && (i % 2) ? 4 * kWidth : 0;
      cubes[size_t(i)]->setPosition3D(
          Vec3(float((i * 37) % kWidth) + 20 * std::sin(t) + offscreen, float((i * 91) % kHeight), 0));
    }
  };
  for (int i = 0; i < 2; ++i) {
    place();
    director->mainLoop();
  }

  Renderer* renderer = director->getRenderer();
  int64_t frames = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    place();
    director->mainLoop();
    ++frames;
  }
  glFinish();
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  const int visible = halfOutside ? (count + 1) / 2 : count;
  state.counters["ms_per_frame"] = frames ? spent.count() / double(frames) : 0.0;
  state.counters["draw_calls"] = double(renderer->getDrawnBatches());
  state.counters["drawn_vertices"] = double(renderer->getDrawnVertices());
  state.counters["us_per_visible_cube"] =
      frames ? spent.count() * 1000.0 / double(frames * visible) : 0.0;
  sprite3DStopDirector();
}
BENCHMARK(BM_Sprite3DFrame)
    ->ArgNames({"cubes", "lights", "half_outside"})
    ->ArgsProduct({{100, 1000, 2000}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// One sprite of the 20k-vertex model per iteration, from the cache or not.
void BM_Sprite3DCreate(benchmark::State& state) {
  std::unique_ptr<test::OffscreenTarget> target;
  if (!sprite3DStartDirector(state, target)) return;
  const bool cached = state.range(0) != 0;
  const std::string path = sprite3DGridPath();
  Sprite3DCache* cache = Sprite3DCache::getInstance();
  if (!Sprite3D::create(path)) {
    state.SkipWithError("the model did not load");
    return;
  }
  // Bytes read by one sprite, outside the timed loop (reading the counter
  // costs more than a cached sprite).
  const long long first = sprite3DBytesRead();
  const long long overhead = sprite3DBytesRead() - first;
  if (!cached) cache->removeSprite3DData(path);
  const long long before = sprite3DBytesRead();
  Sprite3D::create(path);
  const long long bytes = sprite3DBytesRead() - before - overhead;
  PoolManager::getInstance()->getCurrentPool()->clear();
  for (auto _ : state) {
    if (!cached) cache->removeSprite3DData(path);
    benchmark::DoNotOptimize(Sprite3D::create(path));
    state.PauseTiming();
    PoolManager::getInstance()->getCurrentPool()->clear();
    state.ResumeTiming();
  }
  state.counters["bytes_read_per_sprite"] = double(bytes);
  sprite3DStopDirector();
}
BENCHMARK(BM_Sprite3DCreate)->ArgNames({"cached"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
