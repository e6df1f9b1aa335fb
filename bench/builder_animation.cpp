// Timeline players: a builder sequence started and run on 1,000 and 4,000
// nodes with five animated properties each (time per node should stay within
// 1.3x across the sizes); the allocations of each loop of a self-chained
// sequence (the same at loop 100 and loop 1,000); a legacy UI action's
// time updates on 100 widgets over 60 and 600 frames (time per call flat).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "app/Director.h"
#include "editor-support/builder/KTBAnimationManager.h"
#include "editor-support/builder/KTBSequence.h"
#include "editor-support/studio/ActionFrame.h"
#include "editor-support/studio/ActionNode.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/Value.h"
#include "nodes/ActionManager.h"
#include "nodes/Node.h"
#include "ui/Widget.h"

namespace {

using kitebuilder::KTBAnimationManager;
using kitebuilder::KTBKeyframe;
using kitebuilder::KTBSequence;
using kitebuilder::KTBSequenceProperty;

// Frees everything autoreleased so far: there is no frame loop here, so set-up, each frame and
// each teardown call it to keep autoreleased objects from piling up across iterations.
void builderAnimationDrain() { kite::PoolManager::getInstance()->getCurrentPool()->clear(); }

// A plain widget, autoreleased.
kite::ui::Widget* builderAnimationWidget() {
  // The widget is initialised before autorelease, so a caller that needs it past the next drain
  // must retain it, as BM_UIActionTimeUpdates does with its root.
  auto* widget = new kite::ui::Widget();
  widget->init();
  widget->autorelease();
  return widget;
}

// Linear keyframe, autoreleased: it lasts only until the next drain unless something else holds
// it.
KTBKeyframe* builderAnimationKey(float time, const kite::Value& value) {
  auto* key = new KTBKeyframe();
  key->autorelease();
  key->setTime(time);
  key->setValue(value);
  key->setEasingType(KTBKeyframe::EasingType::LINEAR);
  return key;
}

// Two-float value vector, used for the pair properties position, scale and skew.
kite::Value builderAnimationPair(float x, float y) {
  return kite::Value(kite::ValueVector{kite::Value(x), kite::Value(y)});
}

// A manager whose root has `nodes` children, each animated in sequence 0
// (`duration` s, chained to `chained`) by position, scale, skew, rotation and opacity.
struct BuilderAnimationScene {
  BuilderAnimationScene(int nodes, float duration, int chained) {
    root = kite::Node::create();
    root->retain();
    manager = new KTBAnimationManager();
    manager->setRootNode(root);
    // The release after pushBack balances this new.
    auto* sequence = new KTBSequence();
    sequence->setName("run");
    sequence->setDuration(duration);
    sequence->setChainedSequenceId(chained);
    manager->getSequences().pushBack(sequence);
    sequence->release();
    // Each node gets five properties with keys at 0 and at `duration`; node 73, for example, moves
    // from (0, 0) to (100, 23), since 73 % 50 is 23.
    for (int i = 0; i < nodes; ++i) {
      kite::Node* node = kite::Node::create();
      root->addChild(node);
      KTBAnimationManager::SequenceProperties table;
      auto add = [&](const char* name, const kite::Value& from, const kite::Value& to) {
        auto* property = new KTBSequenceProperty();
        property->setName(name);
        property->getKeyframes().pushBack(builderAnimationKey(0, from));
        property->getKeyframes().pushBack(builderAnimationKey(duration, to));
        // Key 0 is the sequence id the benchmarks run.
        table[0].insert(name, property);
        property->release();
      };
      add("position", builderAnimationPair(0, 0), builderAnimationPair(100, float(i % 50)));
      add("scale", builderAnimationPair(1, 1), builderAnimationPair(2, 0.5f));
      add("skew", builderAnimationPair(0, 0), builderAnimationPair(10, 5));
      add("rotation", kite::Value(0.0f), kite::Value(90.0f));
      add("opacity", kite::Value(static_cast<unsigned char>(0)), kite::Value(static_cast<unsigned char>(255)));
      manager->addNode(node, table);
      manager->setBaseValue(kite::Value(kite::ValueVector{kite::Value(0.0f), kite::Value(0.0f), kite::Value(0)}),
                            node, "position");
    }
    // Entered only after every node is added; the drain then frees the set-up's autoreleased
    // keyframes and nodes that nothing holds.
    root->onEnter();
    builderAnimationDrain();
  }
  ~BuilderAnimationScene() {
    // Actions go first, so later updates of the shared action manager find none of this scene's
    // actions.
    kite::Director::getInstance()->getActionManager()->removeAllActions();
    root->onExit();
    manager->release();
    root->release();
    builderAnimationDrain();
  }
  kite::Node* root;
  KTBAnimationManager* manager;
};

// Drives the director's action manager directly; 61 frames of 1/60 s come to about 1.017 s, just
// past a 1 s sequence, so its last frame ends it.
void builderAnimationStep(int frames, float dt) {
  kite::ActionManager* actions = kite::Director::getInstance()->getActionManager();
  for (int i = 0; i < frames; ++i) actions->update(dt);
}

// Start the sequence and run it for a second at 60 frames per second.
void BM_BuilderSequenceNodes(benchmark::State& state) {
  const int nodes = int(state.range(0));
  BuilderAnimationScene scene(nodes, 1.0f, -1);
  for (auto _ : state) {
    // Restarts sequence 0 with no tween on each iteration.
    scene.manager->runAnimationsForSequenceIdTweenDuration(0, 0);
    builderAnimationStep(61, 1.0f / 60);
    builderAnimationDrain();
  }
  // Items are nodes, so the per-item rate can be compared between 1,000 and 4,000 nodes.
  state.SetItemsProcessed(int64_t(state.iterations()) * nodes);
}
BENCHMARK(BM_BuilderSequenceNodes)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

// A sequence chained to itself on 10 nodes: allocations per loop early and late.
struct BuilderAnimationLoopCounter : kitebuilder::KTBAnimationManagerDelegate {
  // Bumped on each completion; chained id 0 is the sequence's own id, so each completion starts
  // the next loop.
  int loops = 0;
  void onSequenceCompleted(const char*) override { ++loops; }
};

void BM_BuilderSelfChainAllocations(benchmark::State& state) {
  // A 0.1 s sequence stepped in 0.05 s frames takes about two steps per loop.
  BuilderAnimationScene scene(10, 0.1f, 0);
  BuilderAnimationLoopCounter counter;
  scene.manager->setDelegate(&counter);
  // Steps until `loops` more completions arrive and returns the allocations made meanwhile divided
  // by `loops`.
  auto allocationsPerLoop = [&](int loops) {
    const long before = kite::bench::g_allocations.load();
    const int target = counter.loops + loops;
    while (counter.loops < target) {
      builderAnimationStep(1, 0.05f);
      builderAnimationDrain();
    }
    return double(kite::bench::g_allocations.load() - before) / loops;
  };
  double early = 0, late = 0;
  for (auto _ : state) {
    // Reset so the loop targets count from this run's restart.
    counter.loops = 0;
    scene.manager->runAnimationsForSequenceIdTweenDuration(0, 0);
    allocationsPerLoop(100);
    early = allocationsPerLoop(100);  // loops 100 to 200
    allocationsPerLoop(700);
    late = allocationsPerLoop(100);  // loops 900 to 1,000
  }
  // Cleared because `counter` is declared after `scene` and so is destroyed first; this keeps the
  // manager from holding a dangling delegate.
  scene.manager->setDelegate(nullptr);
  state.counters["allocs_per_loop_at_100"] = early;
  state.counters["allocs_per_loop_at_1000"] = late;
}
BENCHMARK(BM_BuilderSelfChainAllocations)->Unit(benchmark::kMillisecond);

// 100 widgets with move, scale and rotation frames at 0, 10 and 20; their
// state set at each of `frames` times.
void BM_UIActionTimeUpdates(benchmark::State& state) {
  const int frames = int(state.range(0));
  kite::ui::Widget* root = builderAnimationWidget();
  root->retain();
  std::vector<kitestudio::ActionNode*> nodes;
  for (int i = 0; i < 100; ++i) {
    kite::ui::Widget* widget = builderAnimationWidget();
    // The widget and its action node share tag i + 1 (1 to 100), pairing them one to one.
    widget->setActionTag(i + 1);
    root->addChild(widget);
    auto* node = new kitestudio::ActionNode();
    node->setActionTag(i + 1);
    for (int index : {0, 10, 20}) {
      auto* move = new kitestudio::ActionMoveFrame();
      move->setFrameIndex(index);
      // x is index * i; widget 7's frame-20 key, for example, sits at x 140. Rotation keys are 0,
      // 90 and 180.
      move->setPosition(kite::Vec2(float(index * i), 0));
      node->insertFrame(move);
      // Releasing after insertFrame balances the new.
      move->release();
      auto* rotate = new kitestudio::ActionRotationFrame();
      rotate->setFrameIndex(index);
      rotate->setRotation(float(index * 9));
      rotate->setEasingType(11);
      node->insertFrame(rotate);
      rotate->release();
    }
    node->initActionNodeFromRoot(root);
    node->setUnitTime(0.1f);
    nodes.push_back(node);
  }
  builderAnimationDrain();
  for (auto _ : state) {
    for (int frame = 0; frame < frames; ++frame) {
      // Time cycles every 30 frames: frame 29 gives 29 / 60 * 4 ≈ 1.93, and frame 30 returns to 0.
      const float time = float(frame % 30) / 60.0f * 4.0f;
      for (kitestudio::ActionNode* node : nodes) benchmark::DoNotOptimize(node->updateActionToTimeLine(time));
      builderAnimationDrain();
    }
  }
  // Items are widget updates, so time per call can be compared between 60 and 600 frames.
  state.SetItemsProcessed(int64_t(state.iterations()) * frames * 100);
  // Nodes were made with new and are released here; the root was retained at set-up.
  for (kitestudio::ActionNode* node : nodes) node->release();
  root->release();
  builderAnimationDrain();
}
BENCHMARK(BM_UIActionTimeUpdates)->Arg(60)->Arg(600)->Unit(benchmark::kMillisecond);

}  // namespace
