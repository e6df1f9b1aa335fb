// N armatures of 30 bones looping one movement (N = 50, 100, 200): the
// per-frame update and the visit and draw timed apart, the draw with and
// without a batch node; time per armature, draw calls and heap allocations per
// warm frame.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <memory>
#include <string>
#include <vector>

#include "app/Director.h"
#include "editor-support/studio/Armature.h"
#include "editor-support/studio/ArmatureAnimation.h"
#include "editor-support/studio/ArmatureDataManager.h"
#include "editor-support/studio/ArmatureDatas.h"
#include "editor-support/studio/BatchNode.h"
#include "foundation/Image.h"
#include "nodes/SpriteFrame.h"
#include "nodes/SpriteFrameCache.h"
#include "platform/host/GLContext.h"
#include "renderer/Configuration.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace {

using namespace kite;
using namespace kitestudio;

// The armature, its animation data and Armature::create all use this one name.
constexpr int kBones = 30;
const char* const kName = "Chain";

// A chain of 30 bones, a 6x6 cell on each, and a looping movement of 60
// frames swinging every bone and moving it along x.
bool registerChain() {
  // Registration happens once per process; a failed texture leaves done false, so a later call
  // tries again.
  static bool done = false;
  if (done) return true;
  // A 16 x 16 RGBA texture of white, 1,024 bytes.
  std::vector<unsigned char> white(16 * 16 * 4, 255);
  auto* image = new Image();
  const bool ok = image->initWithRawData(white.data(), static_cast<ssize_t>(white.size()), 16, 16, 8, true);
  auto* texture = new Texture2D();
  const bool uploaded = ok && texture->initWithImage(image);
  // The image is released whether or not the upload worked; on failure the texture is released too
  // and the caller skips.
  image->release();
  if (!uploaded) {
    texture->release();
    return false;
  }
  SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 6, 6)),
                                                   "cell.png");
  // Drops the reference taken by new above.
  texture->release();

  ArmatureData* armature = ArmatureData::create();
  armature->name = kName;
  armature->dataVersion = 0.3f;
  AnimationData* animation = AnimationData::create();
  animation->name = kName;
  MovementData* movement = MovementData::create();
  movement->name = "wave";
  movement->duration = 61;
  movement->durationTween = 60;
  movement->loop = true;
  for (int i = 0; i < kBones; ++i) {
    BoneData* bone = BoneData::create();
    bone->name = "b" + std::to_string(i);
    if (i) bone->parentName = "b" + std::to_string(i - 1);
    // The first bone sits at the origin and each later one 4 units along x from its parent.
    bone->x = i ? 4.0f : 0.0f;
    auto* display = SpriteDisplayData::create();
    display->displayName = "cell.png";
    bone->addDisplayData(display);
    armature->addBoneData(bone);

    MovementBoneData* track = MovementBoneData::create();
    track->name = bone->name;
    track->duration = 61;
    for (int k = 0; k < 3; ++k) {
      FrameData* frame = FrameData::create();
      // Keys at frames 0, 30 and 60; the middle key skews by 0.2 and -0.2 and moves 1 along x, so
      // each bone swings out and back.
      frame->frameIndex = k * 30;
      frame->skewX = k == 1 ? 0.2f : 0.0f;
      frame->skewY = -frame->skewX;
      frame->x = k == 1 ? 1.0f : 0.0f;
      frame->tweenEasing = k == 0 ? 1 : 0;  // one eased range, one linear
      track->addFrameData(frame);
    }
    movement->addMovementBoneData(track);
  }
  animation->addMovement(movement);
  ArmatureDataManager::getInstance()->addArmatureData(kName, armature);
  ArmatureDataManager::getInstance()->addAnimationData(kName, animation);
  done = true;
  return true;
}

// The GL context and the renderer, once per program.
Renderer* setUp(benchmark::State& state) {
  // The context is made once and kept for the process; each call only makes it current again.
  static std::unique_ptr<host::GLContext> context = host::GLContext::createHeadless();
  if (!context || !context->makeCurrent()) {
    state.SkipWithError("no headless GL context");
    return nullptr;
  }
  static bool ready = false;
  Renderer* renderer = Director::getInstance()->getRenderer();
  // GPU info and the renderer's view are set up only on the first call.
  if (!ready) {
    Configuration::getInstance()->gatherGPUInfo();
    renderer->initGLView();
    ready = true;
  }
  if (!registerChain()) {
    state.SkipWithError("cannot make the cell texture");
    return nullptr;
  }
  return renderer;
}

struct Crowd {
  // Building stops at the first armature that fails, leaving fewer than n, which complete(n)
  // reports. Armatures sit in a grid of 20 columns, 10 apart: armature 45 goes to (50, 20).
  explicit Crowd(int n, bool batched) {
    if (batched) {
      batch = BatchNode::create();
      batch->retain();
    }
    for (int i = 0; i < n; ++i) {
      Armature* armature = Armature::create(kName);
      if (!armature) return;
      armature->retain();
      armature->setPosition(static_cast<float>(i % 20) * 10, static_cast<float>(i / 20) * 10);
      armature->getAnimation()->play("wave", 0, 1);
      // Starts each armature at a different point of the 60-frame loop; armature 30 begins half a
      // second in.
      armature->update(static_cast<float>(i % 60) / 60);  // spread over the cycle
      // When batched, the armatures are also children of the batch node; each keeps its own retain
      // either way.
      if (batch) batch->addChild(armature);
      armatures.push_back(armature);
    }
  }
  ~Crowd() {
    for (auto* armature : armatures) armature->release();
    if (batch) batch->release();
  }
  bool complete(int n) const { return static_cast<int>(armatures.size()) == n; }
  void update() {
    for (auto* armature : armatures) armature->update(1 / 60.0f);
  }
  // Visiting queues the draw commands; the stats are cleared just before render, so
  // getDrawnBatches counts only this frame's render.
  void draw(Renderer* renderer) {
    if (batch) {
      batch->visit(renderer, Mat4::IDENTITY, 0);
    } else {
      for (auto* armature : armatures) armature->visit(renderer, Mat4::IDENTITY, 0);
    }
    renderer->clearDrawStats();
    renderer->render();
  }
  std::vector<Armature*> armatures;
  BatchNode* batch = nullptr;
};

// Items are armature updates. us_per_armature is an inverted rate of frames * n, the time per
// armature; allocs_per_frame is 0 when no frame ran.
void report(benchmark::State& state, int n, int64_t frames, long allocations) {
  state.SetItemsProcessed(frames * n);
  state.counters["us_per_armature"] =
      benchmark::Counter(static_cast<double>(frames * n), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
}

void BM_ArmatureUpdate(benchmark::State& state) {
  Renderer* renderer = setUp(state);
  if (!renderer) return;
  const int n = static_cast<int>(state.range(0));
  Crowd crowd(n, false);
  if (!crowd.complete(n)) {
    state.SkipWithError("armature not built");
    return;
  }
  // 60 updates of 1/60 s cover one full loop of the movement.
  for (int i = 0; i < 60; ++i) crowd.update();  // warm: a whole loop
  long allocations = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    // Allocations are counted around the update alone.
    const long before = kite::bench::g_allocations.load();
    crowd.update();
    allocations += kite::bench::g_allocations.load() - before;
    ++frames;
  }
  report(state, n, frames, allocations);
}

void BM_ArmatureDraw(benchmark::State& state) {
  Renderer* renderer = setUp(state);
  if (!renderer) return;
  const int n = static_cast<int>(state.range(0));
  Crowd crowd(n, state.range(1) != 0);
  if (!crowd.complete(n)) {
    state.SkipWithError("armature not built");
    return;
  }
  for (int i = 0; i < 60; ++i) {
    crowd.update();
    crowd.draw(renderer);
  }
  long allocations = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    // The update is paused, so both the time and the allocation count cover only the draw.
    state.PauseTiming();
    crowd.update();
    state.ResumeTiming();
    const long before = kite::bench::g_allocations.load();
    crowd.draw(renderer);
    allocations += kite::bench::g_allocations.load() - before;
    ++frames;
  }
  report(state, n, frames, allocations);
  // Taken after the last timed frame; it holds that frame's render alone.
  state.counters["draw_calls"] = static_cast<double>(renderer->getDrawnBatches());
}

}  // namespace

BENCHMARK(BM_ArmatureUpdate)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);
// Three crowd sizes times batched off and on: six runs.
BENCHMARK(BM_ArmatureDraw)
    ->ArgsProduct({{50, 100, 200}, {0, 1}})
    ->ArgNames({"n", "batched"})
    ->Unit(benchmark::kMicrosecond);
