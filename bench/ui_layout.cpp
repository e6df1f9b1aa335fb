// Layout managers and layout clipping: doLayout of vertical and relative
// layouts of 10, 100 and 1,000 children (the relative ones chained in reverse
// child order, each placed one pass after the next), and the frame time of
// 10 sibling stencil-clipped layouts against 10 scissor-clipped ones at
// 960 x 640.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "HeadlessTarget.h"
#include "app/Director.h"
#include "foundation/AutoreleasePool.h"
#include "nodes/Layer.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "renderer/Renderer.h"
#include "ui/Layout.h"

namespace {

using namespace kite;
using ui::Layout;

// Builds a 960 x 640 layout of 20 x 4 widgets and hands it back retained, so the caller must
// release it. In a relative layout each widget sits below widget i + 1, and the last one is pinned
// to the parent's top left, so with 10 children w9 is placed first, then w8 below it, and so on
// down to w0.
Layout* buildLayout(Layout::Type type, int children) {
  auto* layout = Layout::create();
  layout->setLayoutType(type);
  layout->setContentSize(Size(960, 640));
  for (int i = 0; i < children; ++i) {
    auto* widget = ui::Widget::create();
    widget->ignoreContentAdaptWithSize(false);
    widget->setContentSize(Size(20, 4));
    layout->addChild(widget);
    // Vertical layouts need no per-child parameters, so only relative ones go on.
    if (type != Layout::Type::RELATIVE) continue;
    auto* parameter = static_cast<ui::RelativeLayoutParameter*>(widget->getLayoutParameter());
    parameter->setRelativeName("w" + std::to_string(i));
    // With 10 children, w0 to w8 name a neighbour and w9 takes the parent anchor.
    if (i + 1 < children) {
      parameter->setRelativeToWidgetName("w" + std::to_string(i + 1));
      parameter->setAlign(ui::RelativeLayoutParameter::RelativeAlign::LOCATION_BELOW_LEFTALIGN);
    } else {
      parameter->setAlign(ui::RelativeLayoutParameter::RelativeAlign::PARENT_TOP_LEFT);
    }
  }
  // The retain must come before the pool is cleared, or clearing it would free the new layout and
  // its children.
  layout->retain();
  PoolManager::getInstance()->getCurrentPool()->clear();
  return layout;
}

// Builds the layout once, outside the timed loop, and counts items per child so the reported rate
// is per child.
void layoutBench(benchmark::State& state, Layout::Type type) {
  const int children = static_cast<int>(state.range(0));
  Layout* layout = buildLayout(type, children);
  for (auto _ : state) layout->forceDoLayout();
  layout->release();
  state.SetItemsProcessed(state.iterations() * children);
}

void BM_VerticalDoLayout(benchmark::State& state) { layoutBench(state, Layout::Type::VERTICAL); }
BENCHMARK(BM_VerticalDoLayout)->Arg(10)->Arg(100)->Arg(1000);

void BM_RelativeDoLayout(benchmark::State& state) { layoutBench(state, Layout::Type::RELATIVE); }
BENCHMARK(BM_RelativeDoLayout)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Time per child for 100 and 1,000 children of each kind, printed side by side.
void BM_PerChildRatios(benchmark::State& state) {
  // Times a freshly built layout over its own rounds with a steady clock. For example, 3 rounds of
  // 1,000 children taking 30 ms give 30,000,000 / 3 / 1,000 = 10,000 ns per child.
  auto perChild = [](Layout::Type type, int children) {
    Layout* layout = buildLayout(type, children);
    const int rounds = type == Layout::Type::RELATIVE ? 3 : 200;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) layout->forceDoLayout();
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    layout->release();
    return spent.count() / rounds / children;
  };
  // These start at zero so the counters stay defined if the loop body never runs.
  double v100 = 0, v1000 = 0, r100 = 0, r1000 = 0;
  for (auto _ : state) {
    v100 = perChild(Layout::Type::VERTICAL, 100);
    v1000 = perChild(Layout::Type::VERTICAL, 1000);
    r100 = perChild(Layout::Type::RELATIVE, 100);
    r1000 = perChild(Layout::Type::RELATIVE, 1000);
  }
  state.counters["vertical_ns_per_child_100"] = v100;
  state.counters["vertical_ns_per_child_1000"] = v1000;
  state.counters["relative_ns_per_child_100"] = r100;
  state.counters["relative_ns_per_child_1000"] = r1000;
  // The ratio is printed as 0 when v100 is zero, to avoid dividing by it.
  std::printf("layout: vertical %.1f ns/child at 100, %.1f at 1,000 (ratio %.2f, target flat); "
              "relative chain %.1f ns/child at 100, %.1f at 1,000\n",
              v100, v1000, v100 > 0 ? v1000 / v100 : 0.0, r100, r1000);
}
// One iteration is enough because the lambda does its own timing and averaging.
BENCHMARK(BM_PerChildRatios)->Iterations(1)->Unit(benchmark::kMillisecond);


// Ten clipped layouts side by side, each with a background and an oversized child.
struct ClippedBoard {
  Node* root = nullptr;
  test::OffscreenTarget* target = nullptr;

  // Returns false when no headless target opens, so callers can leave early. The ten 90-wide
  // layouts are spaced 96 apart from x = 5, so the last one spans 869 to 959 inside the 960 view.
  // Each holds a 200 x 700 child, which its clipping has to cut.
  bool build(benchmark::State& state, Layout::ClippingType type) {
    target = bench::openHeadlessTarget(state, bench::kViewWidth, bench::kViewHeight);
    if (!target) return false;
    root = Node::create();
    root->retain();
    for (int i = 0; i < 10; ++i) {
      auto* layout = Layout::create();
      layout->setContentSize(Size(90, 600));
      layout->setPosition(Vec2(5.0f + 96.0f * i, 20.0f));
      layout->setClippingType(type);
      layout->setClippingEnabled(true);
      layout->setBackGroundColor(Color3B(40, 40, 40));
      layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
      layout->addChild(LayerColor::create(Color4B(200, 0, 0, 255), 200, 700));
      root->addChild(layout);
    }
    // Calls onEnter on the root by hand because it is never added to a running scene. The frame
    // drawn afterwards warms things up before timing.
    root->onEnter();
    PoolManager::getInstance()->getCurrentPool()->clear();
    frame();
    return true;
  }
  // Calls onExit and releases only when build got as far as making the root.
  ~ClippedBoard() {
    if (root) {
      root->onExit();
      root->release();
    }
    bench::closeHeadlessTarget(target);
  }
  void frame() {
    Renderer* renderer = Director::getInstance()->getRenderer();
    // Clears the stencil buffer along with the colour and depth buffers, so each frame starts from
    // an empty stencil.
    GL::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    root->visit(renderer, Mat4::IDENTITY, 0);
    renderer->render();
    // glFinish makes the timed frame include the GPU's work, not just the command submission.
    glFinish();
  }
  double timed(int n) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) frame();
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / n;
  }
};

// Each iteration builds and drops a stencil board, then a scissor board. The two scopes close the
// first target before the second one opens.
void BM_ClippedFrames(benchmark::State& state) {
  double stencil = 0, scissor = 0;
  for (auto _ : state) {
    {
      ClippedBoard board;
      if (!board.build(state, Layout::ClippingType::STENCIL)) return;
      stencil = board.timed(20);
    }
    {
      ClippedBoard board;
      if (!board.build(state, Layout::ClippingType::SCISSOR)) return;
      scissor = board.timed(20);
    }
  }
  state.counters["stencil_ms"] = stencil;
  state.counters["scissor_ms"] = scissor;
  // A ratio above 1 means stencil frames took longer than scissor ones.
  std::printf("layout clipping, 10 layouts at %d x %d: stencil %.3f ms, scissor %.3f ms per frame (%.2fx)\n", bench::kViewWidth,
              bench::kViewHeight, stencil, scissor, scissor > 0 ? stencil / scissor : 0.0);
}
BENCHMARK(BM_ClippedFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
