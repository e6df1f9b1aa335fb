// 1,000 nine-slice sprites of one texture at 960 x 640, CPU side only (visit
// and command building): a frame where none changed against one where all
// were resized, the heap allocations of an unchanged frame, and the draw
// calls the 9,000 pieces take.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "AllocationCounter.h"
#include "HeadlessTarget.h"
#include "app/Director.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/Image.h"
#include "nodes/Node.h"
#include "nodes/SpriteFrame.h"
#include "platform/GL.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCache.h"
#include "ui/Scale9Sprite.h"

namespace {

using namespace kite;

constexpr int kCount = 1000;

// The sprites under one root, entered and laid out once.
struct Board {
  Node* root = nullptr;
  std::vector<ui::Scale9Sprite*> sprites;
  test::OffscreenTarget* target = nullptr;

  bool build(benchmark::State& state) {
    target = bench::openHeadlessTarget(state, bench::kViewWidth, bench::kViewHeight);
    if (!target) return false;
    Director* director = Director::getInstance();

    std::vector<unsigned char> pixels(32 * 32 * 4, 0xC0);
    auto* image = new Image();
    image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 32, 32, 8, false);
    Texture2D* texture = director->getTextureCache()->addImage(image, "/bench/scale9.png");
    image->release();
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(0, 0, 32, 32));

    root = Node::create();
    root->retain();
    for (int i = 0; i < kCount; ++i) {
      auto* s = ui::Scale9Sprite::createWithSpriteFrame(frame, Rect(10, 10, 12, 12));
      s->setContentSize(Size(40.0f + i % 50, 30.0f + i % 20));
      s->setPosition(static_cast<float>((i * 37) % bench::kViewWidth), static_cast<float>((i * 91) % bench::kViewHeight));
      root->addChild(s);
      sprites.push_back(s);
    }
    root->onEnter();
    PoolManager::getInstance()->getCurrentPool()->clear();
    frame_();  // warm: pieces placed, queues at their capacity
    return true;
  }
  ~Board() {
    if (root) {
      root->onExit();
      root->release();
    }
    bench::closeHeadlessTarget(target);
  }
  // One frame's CPU work: visit into commands, then drop them undrawn.
  void frame_() {
    Renderer* renderer = Director::getInstance()->getRenderer();
    root->visit(renderer, Mat4::IDENTITY, 0);
    renderer->clean();
  }
  void resizeAll(int step) {
    const float grow = static_cast<float>(step % 2);
    for (auto* s : sprites) {
      const Size& size = s->getContentSize();
      s->setContentSize(Size(size.width + (grow ? 1.0f : -1.0f), size.height));
    }
  }
  // Milliseconds per frame over n frames, resizing every sprite first or not.
  double timed(int n, bool resize) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
      if (resize) resizeAll(i);
      frame_();
    }
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / n;
  }
};

void BM_Scale9Unchanged(benchmark::State& state) {
  Board board;
  if (!board.build(state)) return;
  long allocations = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    const long before = bench::g_allocations.load();
    board.frame_();
    allocations += bench::g_allocations.load() - before;
    ++frames;
  }
  // The ratio from back-to-back runs of both kinds of frame.
  const double unchanged = board.timed(20, false);
  const double resized = board.timed(20, true);
  state.counters["allocations_per_frame"] = frames ? static_cast<double>(allocations) / frames : 0.0;
  state.counters["unchanged_ms"] = unchanged;
  state.counters["resized_ms"] = resized;
  state.counters["unchanged_over_resized"] = resized > 0 ? unchanged / resized : 0.0;
  std::printf("scale9: unchanged %.3f ms, all resized %.3f ms, ratio %.2f (target <= 0.5), "
              "%.1f allocations per unchanged frame\n",
              unchanged, resized, resized > 0 ? unchanged / resized : 0.0,
              frames ? static_cast<double>(allocations) / frames : 0.0);
}
BENCHMARK(BM_Scale9Unchanged)->Unit(benchmark::kMillisecond);

void BM_Scale9AllResized(benchmark::State& state) {
  Board board;
  if (!board.build(state)) return;
  int step = 0;
  for (auto _ : state) {
    board.resizeAll(step++);
    board.frame_();
  }
}
BENCHMARK(BM_Scale9AllResized)->Unit(benchmark::kMillisecond);

// Draws one frame for real: all pieces share one texture, program and blend.
void BM_Scale9DrawCalls(benchmark::State& state) {
  Board board;
  if (!board.build(state)) return;
  Renderer* renderer = Director::getInstance()->getRenderer();
  int64_t batches = 0;
  int64_t vertices = 0;
  for (auto _ : state) {
    renderer->clearDrawStats();
    board.root->visit(renderer, Mat4::IDENTITY, 0);
    renderer->render();
    glFinish();
    batches = renderer->getDrawnBatches();
    vertices = renderer->getDrawnVertices();
  }
  state.counters["draw_calls"] = static_cast<double>(batches);
  state.counters["vertices"] = static_cast<double>(vertices);
  state.counters["pieces"] = static_cast<double>(kCount * 9);
  std::printf("scale9: %lld draw call(s) for %d pieces (%lld vertices)\n", static_cast<long long>(batches),
              kCount * 9, static_cast<long long>(vertices));
}
BENCHMARK(BM_Scale9DrawCalls)->Unit(benchmark::kMillisecond);

}  // namespace
