// Action timelines: 500 timelines playing with 20 to 2,000 key frames each
// (per-tick cost and allocations), jumps into the same timelines, and a
// 200-bone skeleton with debug drawing (draw calls, batch growth, rebuilds).
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "HeadlessTarget.h"

#include <memory>
#include <string>
#include <vector>

#include "app/Director.h"
#include "foundation/AutoreleasePool.h"
#include "editor-support/studio/ComExtensionData.h"
#include "editor-support/studio/timeline/ActionTimeline.h"
#include "editor-support/studio/timeline/SkeletonNode.h"
#include "renderer/Renderer.h"

namespace {

using namespace kite;
using namespace kitestudio::timeline;

constexpr int kTimelines = 500;

// One root with 500 tagged children, one position timeline each.
struct TimelineScene {
  explicit TimelineScene(int frames) {
    root = Node::create();
    root->retain();
    action = ActionTimeline::create();
    action->retain();
    action->setDuration(frames * 10);
    for (int t = 0; t < kTimelines; ++t) {
      Node* child = Node::create();
      auto* data = kitestudio::ComExtensionData::create();
      data->setActionTag(t + 1);
      child->addComponent(data);
      root->addChild(child);
      Timeline* timeline = Timeline::create();
      timeline->setActionTag(t + 1);
      for (int f = 0; f < frames; ++f) {
        auto* frame = PositionFrame::create();
        frame->setFrameIndex(static_cast<unsigned>(f * 10));
        frame->setPosition(Vec2(static_cast<float>(f), static_cast<float>(t)));
        timeline->addFrame(frame);
      }
      action->addTimeline(timeline);
    }
    action->startWithTarget(root);
    action->gotoFrameAndPlay(0, true);
    PoolManager::getInstance()->getCurrentPool()->clear();
  }
  ~TimelineScene() {
    action->stop();
    action->release();
    root->release();
  }
  Node* root;
  ActionTimeline* action;
};

void BM_TimelineTick(benchmark::State& state) {
  TimelineScene scene(static_cast<int>(state.range(0)));
  for (int i = 0; i < 120; ++i) scene.action->step(1 / 60.0f);
  long allocations = 0;
  int64_t ticks = 0;
  for (auto _ : state) {
    const long before = kite::bench::g_allocations.load();
    scene.action->step(1 / 60.0f);
    allocations += kite::bench::g_allocations.load() - before;
    ++ticks;
  }
  state.counters["allocs_per_tick"] = ticks ? static_cast<double>(allocations) / static_cast<double>(ticks) : 0.0;
  state.counters["us_per_tick"] =
      benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TimelineTick)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

// range(1): 0 jumps 7919 frames a call (far-off frames, as random jumps land),
// 1 moves on by one frame a call (a playhead driven by jumps). Both sizes make
// the same calls with the same pattern over their own length. Targets stay
// before the last key frame, where a jump needs no search, at both sizes.
void BM_TimelineGoto(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  const int stride = state.range(1) == 0 ? 7919 : 1;
  TimelineScene scene(frames);
  const auto& timelines = scene.action->getTimelines();
  int target = 0;
  for (auto _ : state) {
    target = (target + stride) % ((frames - 1) * 10);
    for (Timeline* timeline : timelines) timeline->gotoFrame(target);
  }
  state.SetItemsProcessed(state.iterations() * kTimelines);
}
BENCHMARK(BM_TimelineGoto)->Args({20, 0})->Args({2000, 0})->Args({20, 1})->Args({2000, 1})->Unit(benchmark::kMicrosecond);

// A 200-bone skeleton drawn with markers. range(1): 0 changes nothing, 1 hides
// a leaf bone on one frame and shows it on the next (a rebuild and sort each
// frame), 2 flips a bone's z order each frame (a sort each frame). The bones
// drawn stay the same but for one leaf, so the three times compare.
void BM_SkeletonDraw(benchmark::State& state) {
  if (!kite::bench::glReady(state)) return;
  Renderer* renderer = Director::getInstance()->getRenderer();
  const int bones = static_cast<int>(state.range(0));
  const int64_t change = state.range(1);
  SkeletonNode* skeleton = SkeletonNode::create();
  skeleton->retain();
  skeleton->setDebugDrawEnabled(true);
  BoneNode* parent = skeleton;
  std::vector<BoneNode*> all;
  for (int i = 0; i < bones; ++i) {
    BoneNode* bone = BoneNode::create(20);
    bone->setName("bone" + std::to_string(i));
    bone->setRotation(static_cast<float>(i % 7));
    bone->setLocalZOrder(i % 5);
    (i % 10 == 0 ? static_cast<BoneNode*>(skeleton) : parent)->addChild(bone);
    parent = bone;
    all.push_back(bone);
  }
  auto frame = [&] {
    skeleton->visit(renderer, Mat4::IDENTITY, 0);
    renderer->clearDrawStats();
    renderer->render();
  };
  frame();
  const size_t capacity = skeleton->getBatchCapacity();
  const int rebuilds = skeleton->getRebuildCount();
  int64_t batches = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    if (change == 1) {
      // Bones 9, 19, ... end their chains: hiding one hides no other bone.
      all[static_cast<size_t>(((frames / 2) * 10 + 9) % bones)]->setVisible(frames % 2 != 0);
    } else if (change == 2) {
      BoneNode* bone = all[static_cast<size_t>(frames % bones)];
      bone->setLocalZOrder(bone->getLocalZOrder() ^ 1);
    }
    frame();
    batches += renderer->getDrawnBatches();
    ++frames;
  }
  state.counters["draw_calls"] = frames ? static_cast<double>(batches) / static_cast<double>(frames) : 0.0;
  state.counters["batch_grew"] = skeleton->getBatchCapacity() != capacity ? 1 : 0;
  state.counters["rebuilds"] = skeleton->getRebuildCount() - rebuilds;
  skeleton->release();
  PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_SkeletonDraw)->Args({200, 0})->Args({200, 1})->Args({200, 2})->Unit(benchmark::kMicrosecond);

}  // namespace
