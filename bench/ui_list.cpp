// A vertical list view of 100, 1,000 and 10,000 button items at 960 x 640,
// dragged by a fixed offset every frame and drawn by the director headless:
// milliseconds per frame, draw calls (every item is visited) and the cost of
// one refreshView; refreshView time per item at 1,000 against 10,000 (target
// flat), and whether a frame that only scrolls ran a layout manager (target no).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "HeadlessTarget.h"
#include "app/Director.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/Image.h"
#include "foundation/Macros.h"
#include "nodes/Scene.h"
#include "platform/GL.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCache.h"
#include "ui/Button.h"
#include "ui/ListView.h"

namespace {

using namespace kite;

constexpr float kScrollStep = 7.0f;
const char* const kButtonImage = "/bench/button.png";

// Drags through the list's own path, as a finger would.
class DraggedList : public ui::ListView {
 public:
  KT_CREATE_FUNC(DraggedList)
  void drag(float dy) {
    if (getInnerContainerPosition().y >= 0.0f)
      jumpToTop();
    else
      scrollChildren(0.0f, dy);
  }
};

void addButtonImage() {
  std::vector<unsigned char> pixels(32 * 32 * 4, 0xA0);
  auto* image = new Image();
  image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 32, 32, 8, false);
  Director::getInstance()->getTextureCache()->addImage(image, kButtonImage);
  image->release();
}

DraggedList* buildList(int items) {
  auto* list = DraggedList::create();
  list->setContentSize(Size(bench::kViewWidth, bench::kViewHeight));
  list->setItemsMargin(4);
  for (int i = 0; i < items; ++i) {
    auto* button = ui::Button::create(kButtonImage);
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(Size(bench::kViewWidth - 20, 40));
    list->pushBackCustomItem(button);
  }
  return list;
}

// Milliseconds of one refreshView, the best of a few rounds.
double refreshMs(ui::ListView* list) {
  double best = 0;
  for (int round = 0; round < 5; ++round) {
    const auto start = std::chrono::steady_clock::now();
    list->refreshView();
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    if (round == 0 || spent.count() < best) best = spent.count();
  }
  return best;
}

void BM_ListScrollFrame(benchmark::State& state) {
  test::OffscreenTarget* target = bench::openHeadlessTarget(state, bench::kViewWidth, bench::kViewHeight);
  if (!target) return;
  addButtonImage();
  const int items = static_cast<int>(state.range(0));
  Director* director = Director::getInstance();
  DraggedList* list = buildList(items);
  auto* scene = Scene::create();
  scene->addChild(list);
  director->runWithScene(scene);
  director->mainLoop();  // warm: laid out, lists at their capacity
  director->mainLoop();
  const double refresh = refreshMs(list);
  director->mainLoop();

  // Moved by hand after the layout: a layout manager run would put it back.
  ui::Widget* marker = list->getItem(0);
  const Vec2 moved = marker->getPosition() + Vec2(1, 0);
  marker->setPosition(moved);

  Renderer* renderer = director->getRenderer();
  int64_t frames = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    list->drag(kScrollStep);
    director->mainLoop();
    ++frames;
  }
  glFinish();
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  const bool laidOut = !marker->getPosition().equals(moved);
  state.counters["ms_per_frame"] = frames ? spent.count() / static_cast<double>(frames) : 0.0;
  state.counters["draw_calls"] = static_cast<double>(renderer->getDrawnBatches());
  state.counters["refresh_ms"] = refresh;
  state.counters["refresh_us_per_item"] = refresh * 1000.0 / items;
  state.counters["layout_in_scroll_frames"] = laidOut ? 1 : 0;

  director->getTextureCache()->removeAllTextures();
  bench::closeHeadlessTarget(target);
  PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_ListScrollFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// refreshView time per item at 1,000 and 10,000 items, side by side.
void BM_RefreshViewPerItem(benchmark::State& state) {
  auto perItem = [](int items) {
    DraggedList* list = buildList(items);
    list->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();
    const double ms = refreshMs(list);
    list->release();
    return ms * 1e6 / items;
  };
  test::OffscreenTarget* target = bench::openHeadlessTarget(state, bench::kViewWidth, bench::kViewHeight);
  if (!target) return;
  addButtonImage();
  double at1000 = 0, at10000 = 0;
  for (auto _ : state) {
    at1000 = perItem(1000);
    at10000 = perItem(10000);
  }
  Director::getInstance()->getTextureCache()->removeAllTextures();
  bench::closeHeadlessTarget(target);
  state.counters["ns_per_item_1000"] = at1000;
  state.counters["ns_per_item_10000"] = at10000;
  std::printf("refreshView: %.1f ns per item at 1,000, %.1f at 10,000 (ratio %.2f, target flat)\n", at1000,
              at10000, at1000 > 0 ? at10000 / at1000 : 0.0);
}
BENCHMARK(BM_RefreshViewPerItem)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
