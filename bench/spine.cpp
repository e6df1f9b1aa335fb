// Update and draw of 100 animated skeletons of 30 bones each per frame: time per
// skeleton, and heap allocations per warm frame (operator new and the runtime's own).
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/Director.h"
#include "editor-support/spine/Extension.h"
#include "editor-support/spine/SkeletonAnimation.h"
#include "foundation/Image.h"
#include "platform/host/GLContext.h"
#include "renderer/Configuration.h"
#include "renderer/Renderer.h"

namespace {

using namespace kite;

// Counts allocations made through the Spine runtime's own malloc hook. operator new is counted
// separately by the shared counter.
std::atomic<long> g_runtimeAllocations{0};

// Installed as the runtime's malloc while timing. It only counts and forwards to std::malloc.
void* countingMalloc(size_t size) {
  g_runtimeAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size);
}

constexpr int kBones = 30;
constexpr int kSkeletons = 100;

// A chain of 30 bones, a region on each, and a looping animation turning every bone.
std::string skeletonJson() {
  // Bone b0 is the root. Each later bone hangs off the previous one, 4 units along, making a chain
  // of 30.
  std::string bones = R"({"name":"b0"})", slots, skin, timelines;
  for (int i = 1; i < kBones; ++i)
    bones += ",{\"name\":\"b" + std::to_string(i) + "\",\"parent\":\"b" + std::to_string(i - 1) +
             "\",\"x\":4,\"length\":4}";
  for (int i = 0; i < kBones; ++i) {
    const std::string n = std::to_string(i);
    // Slots 5, 15 and 25 are additive, so 3 of the 30 slots use a different blend from the rest.
    slots += std::string(i ? "," : "") + "{\"name\":\"s" + n + "\",\"bone\":\"b" + n + "\",\"attachment\":\"body\"" +
             (i % 10 == 5 ? ",\"additive\":true" : "") + "}";
    // Every slot shows a 6 by 6 region named body, which must match the region in the atlas below.
    skin += std::string(i ? "," : "") + "\"s" + n + "\":{\"body\":{\"width\":6,\"height\":6}}";
    // Each bone rotates 0 to 12 to 0 degrees over one second, with a curve on the first key, and
    // translates x from 0 to 1.
    timelines += std::string(i ? "," : "") + "\"b" + n +
                 R"(":{"rotate":[{"time":0,"angle":0,"curve":[0.25,0,0.75,1]},{"time":0.5,"angle":12},{"time":1,"angle":0}],)"
                 R"("translate":[{"time":0,"x":0},{"time":1,"x":1}]})";
  }
  // The tick event at 0.5 s in the looping wave animation fires the event listener once per loop
  // per skeleton.
  return "{\"bones\":[" + bones + "],\"slots\":[" + slots + "],\"skins\":{\"default\":{" + skin +
         "}},\"events\":{\"tick\":{}},\"animations\":{\"wave\":{\"bones\":{" + timelines +
         "},\"events\":[{\"time\":0.5,\"name\":\"tick\"}]}}}";
}

// Returns false if the file cannot be opened, the write is short, or the close fails. Once opened,
// the file is always closed.
bool writeText(const std::string& path, const std::string& text) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && ok;
}

void BM_SpineUpdateAndDraw(benchmark::State& state) {
  static std::unique_ptr<host::GLContext> context = host::GLContext::createHeadless();
  if (!context || !context->makeCurrent()) {
    state.SkipWithError("no headless GL context");
    return;
  }
  Configuration::getInstance()->gatherGPUInfo();
  // mkdtemp fills in the XXXXXX in place, so folder points into folderTemplate, which must stay
  // alive until rmdir at the end.
  char folderTemplate[] = "/tmp/kite-bench-spine-XXXXXX";
  const char* folder = mkdtemp(folderTemplate);
  if (!folder) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string dir = std::string(folder) + "/";
  // A 16 by 16 RGBA page of 4 bytes per pixel (1,024 bytes), all white, saved as page.png.
  std::vector<unsigned char> white(16 * 16 * 4, 255);
  Image* image = new Image();
  const bool saved = image->initWithRawData(white.data(), static_cast<ssize_t>(white.size()), 16, 16, 8) &&
                     image->saveToFile(dir + "page.png", false);
  image->release();
  // The atlas names page.png and describes a single region, body, covering the whole 16 by 16
  // page.
  if (!saved || !writeText(dir + "wave.json", skeletonJson()) ||
      !writeText(dir + "wave.atlas",
                 "page.png\nsize: 16,16\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\nbody\n rotate: false\n"
                 " xy: 0, 0\n size: 16, 16\n orig: 16, 16\n offset: 0, 0\n index: -1\n")) {
    state.SkipWithError("cannot write the skeleton files");
    return;
  }

  Renderer* renderer = Director::getInstance()->getRenderer();
  renderer->initGLView();
  std::vector<spine::SkeletonAnimation*> nodes;
  int events = 0;
  for (int i = 0; i < kSkeletons; ++i) {
    auto* node = spine::SkeletonAnimation::createWithFile(dir + "wave.json", dir + "wave.atlas");
    if (!node) {
      state.SkipWithError("skeleton not loaded");
      return;
    }
    // Retained so the nodes live across all frames. The loop at the end releases each one once.
    node->retain();
    node->setAnimation(0, "wave", true);
    node->setEventListener([&events](int, spEvent*) { ++events; });
    // Skeleton i starts i * 0.01 s into the loop, so the 100 skeletons span 0 to 0.99 s of the
    // one-second animation and show different poses.
    node->update(i * 0.01f);
    nodes.push_back(node);
  }
  auto frame = [&] {
    for (auto* node : nodes) {
      node->update(1 / 60.0f);
      node->draw(renderer, Mat4::IDENTITY, 0);
    }
    renderer->clearDrawStats();
    renderer->render();
  };
  // 60 frames of 1/60 s each advance every skeleton by one second, a full loop.
  for (int i = 0; i < 60; ++i) frame();  // warm: a whole loop of every animation

  // The hook is installed only after warm-up, so load-time and warm-up allocations are excluded.
  // It is reset to std::malloc right after timing.
  _spMallocFunc = countingMalloc;
  long allocations = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    // Both counters are summed, so a frame's count covers operator new and the runtime's malloc
    // together.
    const long before = kite::bench::g_allocations.load() + g_runtimeAllocations.load();
    frame();
    allocations += kite::bench::g_allocations.load() + g_runtimeAllocations.load() - before;
    ++frames;
  }
  _spMallocFunc = std::malloc;
  state.SetItemsProcessed(frames * kSkeletons);
  // A rate of skeletons per second, inverted, gives the time per skeleton update and draw.
  state.counters["us_per_skeleton"] = benchmark::Counter(static_cast<double>(frames * kSkeletons),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // Stats are cleared before each render, so this is the batch count of the last frame only.
  state.counters["draw_calls"] = static_cast<double>(renderer->getDrawnBatches());
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
  for (auto* node : nodes) node->release();
  // The three files are removed first, so that rmdir then finds the folder empty.
  for (const char* name : {"page.png", "wave.json", "wave.atlas"}) std::remove((dir + name).c_str());
  rmdir(folder);
}

}  // namespace

BENCHMARK(BM_SpineUpdateAndDraw)->Unit(benchmark::kMicrosecond);
