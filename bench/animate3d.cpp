// Skeletal animation of 3D sprites: 10 to 100 sprites of a 50-bone chain,
// each playing an animation (action update, bone matrices, skin palette per
// frame; time per bone should stay flat, warm frames allocate nothing); and
// starting an animation on 100 or 1,000 sprites (time per start flat).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "3d/Animate3D.h"
#include "3d/Animation3D.h"
#include "3d/Mesh.h"
#include "3d/Skeleton3D.h"
#include "3d/Sprite3D.h"
#include "actions/ActionInterval.h"
#include "app/Director.h"
#include "foundation/AutoreleasePool.h"
#include "nodes/ActionManager.h"
#include "nodes/Scene.h"
#include "support/ModelWriter.h"
#include "support/TempDir.h"
#include "AllocationCounter.h"
#include "HeadlessTarget.h"

namespace {

using namespace kite;

// Every sprite is checked against this bone count, and the "bone" counter multiplies by it.
constexpr int kAnimate3DBones = 50;

// A pure translation along y, used for both bone offsets and inverse bind poses.
Mat4 animate3DShift(float y) {
  Mat4 m;
  Mat4::createTranslation(0, y, 0, &m);
  return m;
}

// A chain of 50 bones one unit apart skinning a strip, with one animation
// "wave" that turns every bone about z through three keys.
const std::string& animate3DModelPath() {
  // Both statics live for the process, so the model file is written once and every sprite and
  // benchmark loads the same path.
  static test::TempDir dir;
  static const std::string path = [] {
    test::Model model;
    test::ModelMesh mesh;
    // Eleven floats per vertex: position (x, i, 0), weights (1, 0, 0, 0) and indices (i, 0, 0, 0),
    // so each vertex follows bone i alone.
    mesh.attributes = {{3, "GL_FLOAT", "VERTEX_ATTRIB_POSITION"},
                       {4, "GL_FLOAT", "VERTEX_ATTRIB_BLEND_WEIGHT"},
                       {4, "GL_FLOAT", "VERTEX_ATTRIB_BLEND_INDEX"}};
    test::ModelPart part{"strip", {}, {-1, 0, 0, 1, float(kAnimate3DBones), 0}};
    for (int i = 0; i < kAnimate3DBones; ++i) {
      // Two vertices per bone row, at x = -1 and x = 1.
      for (float x : {-1.0f, 1.0f})
        mesh.vertices.insert(mesh.vertices.end(), {x, float(i), 0, 1, 0, 0, 0, float(i), 0, 0, 0});
      // Each row after the first adds two triangles joining it to the row below; for i = 1, b = 2
      // and the indices are 0, 1, 2 and 1, 3, 2.
      if (i > 0) {
        const auto b = uint16_t(2 * i);
        part.indices.insert(part.indices.end(), {uint16_t(b - 2), uint16_t(b - 1), b, uint16_t(b - 1),
                                                 uint16_t(b + 1), b});
      }
    }
    mesh.parts = {part};
    model.meshes = {mesh};
    model.materials = {{"skin", {}}};

    test::ModelNodePart skinned{"strip", "skin", {}};
    test::ModelNode chain;
    test::ModelAnimation wave;
    wave.id = "wave";
    wave.length = 1;
    // Built from the last bone back, each bone taking the chain so far as its only child, so bone0
    // ends as the root and bone49 as the deepest.
    for (int i = kAnimate3DBones - 1; i >= 0; --i) {
      test::ModelNode bone;
      bone.id = "bone" + std::to_string(i);
      bone.skeleton = true;
      // The root sits at the origin and each child one unit above its parent, so bone i lies at y
      // = i.
      bone.transform = animate3DShift(i == 0 ? 0.0f : 1.0f);
      if (i < kAnimate3DBones - 1) bone.children = {chain};
      chain = bone;
    }
    for (int i = 0; i < kAnimate3DBones; ++i) {
      const std::string name = "bone" + std::to_string(i);
      // The inverse bind shift of -i undoes bone i's accumulated y offset.
      skinned.bones.push_back({name, animate3DShift(-float(i))});
      test::ModelBoneKeys keys{name, {}};
      for (float t : {0.0f, 0.5f, 1.0f}) {
        test::ModelKey key;
        key.time = t;
        key.hasScale = key.hasTranslation = false;
        // Keys at 0, 0.5 and 1 give angle 0, 0.2 and 0, so each bone swings out and back over the
        // one-unit length.
        key.rotation = Quaternion(Vec3(0, 0, 1), t == 0.5f ? 0.2f : 0.0f);
        keys.keys.push_back(key);
      }
      wave.bones.push_back(keys);
    }
    test::ModelNode body;
    body.id = "body";
    body.parts = {skinned};
    model.nodes = {chain, body};
    model.animations = {wave};
    const test::Bytes bytes = test::writeK3b(model, 0, 9);
    return dir.write("chain.k3b", std::string(bytes.begin(), bytes.end()));
  }();
  return path;
}

// count chain sprites in a running scene on a 64 x 64 target, and their
// animation; not ready (the benchmark skipped) without GL or when the model
// does not load.
struct Animate3DBenchScene {
  test::OffscreenTarget* target = nullptr;
  std::vector<Sprite3D*> sprites;
  Animation3D* animation = nullptr;

  // Each step runs only if the one before it succeeded: no target means no sprites, and no sprites
  // means no animation. ready() is true only when the animation exists.
  Animate3DBenchScene(benchmark::State& state, int count) {
    target = bench::openHeadlessTarget(state, 64, 64);
    if (!target) return;
    sprites = animate3DSprites(state, count);
    animation = sprites.empty() ? nullptr : Animation3D::create(animate3DModelPath(), "wave");
    if (!sprites.empty() && !animation) state.SkipWithError("the animation did not load");
    // The retain keeps the animation alive through the pool clears in the timed loops; the
    // destructor releases it.
    if (animation) animation->retain();
  }
  // Actions are stopped before the animation is released and the director is ended; the pool is
  // cleared last, freeing what the teardown autoreleased.
  ~Animate3DBenchScene() {
    for (Sprite3D* sprite : sprites) sprite->stopAllActions();
    if (animation) animation->release();
    bench::closeHeadlessTarget(target);
    PoolManager::getInstance()->getCurrentPool()->clear();
  }
  bool ready() const { return animation != nullptr; }

  static std::vector<Sprite3D*> animate3DSprites(benchmark::State& state, int count);
};

// The sprites are children of one scene and are not retained here. Any sprite that fails to load,
// or loads with a different bone count, makes the whole result empty.
std::vector<Sprite3D*> Animate3DBenchScene::animate3DSprites(benchmark::State& state, int count) {
  std::vector<Sprite3D*> sprites;
  auto* scene = Scene::create();
  for (int i = 0; i < count; ++i) {
    Sprite3D* sprite = Sprite3D::create(animate3DModelPath());
    if (!sprite || !sprite->getSkeleton() || sprite->getSkeleton()->getBoneCount() != kAnimate3DBones) {
      state.SkipWithError("the chain model did not load");
      return {};
    }
    scene->addChild(sprite);
    sprites.push_back(sprite);
  }
  // Running the scene and one main loop pass puts the sprites into a running scene before actions
  // are added.
  Director::getInstance()->runWithScene(scene);
  Director::getInstance()->mainLoop();
  return sprites;
}

void BM_Animate3DFrame(benchmark::State& state) {
  const int count = int(state.range(0));
  Animate3DBenchScene scene(state, count);
  if (!scene.ready()) return;
  const std::vector<Sprite3D*>& sprites = scene.sprites;
  // RepeatForever keeps the animation going through every timed frame.
  for (Sprite3D* sprite : sprites) sprite->runAction(RepeatForever::create(Animate3D::create(scene.animation)));
  ActionManager* actions = Director::getInstance()->getActionManager();
  // One frame advances the actions, which move the bones, then rebuilds each skeleton's matrices
  // and reads each mesh's skin palette; DoNotOptimize keeps the palette work from being dropped.
  auto frame = [&] {
    actions->update(1.0f / 60);
    for (Sprite3D* sprite : sprites) {
      sprite->getSkeleton()->updateBoneMatrix();
      for (Mesh* mesh : sprite->getMeshes())
        if (MeshSkin* skin = mesh->getSkin()) benchmark::DoNotOptimize(skin->getMatrixPalette());
    }
  };
  // 90 frames of 1/60 s cover 1.5 s, past the 1 s length of "wave".
  for (int i = 0; i < 90; ++i) frame();  // warm, past a restart of the repeat
  PoolManager::getInstance()->getCurrentPool()->clear();

  const long before = bench::g_allocations.load();
  for (auto _ : state) frame();
  state.counters["allocs/frame"] =
      double(bench::g_allocations.load() - before) / double(state.iterations());
  // Bones per iteration, inverted as a rate, so the counter shows time per bone; e.g. 100 sprites
  // give 5,000 bones per frame.
  state.counters["bone"] = benchmark::Counter(double(count * kAnimate3DBones),
                                              benchmark::Counter::kIsIterationInvariantRate |
                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_Animate3DFrame)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMicrosecond);

// Only the runAction calls are timed. Stopping the actions and clearing the pool are paused, so
// each iteration starts on sprites without actions.
void BM_Animate3DStart(benchmark::State& state) {
  const int count = int(state.range(0));
  Animate3DBenchScene scene(state, count);
  if (!scene.ready()) return;
  const std::vector<Sprite3D*>& sprites = scene.sprites;
  for (auto _ : state) {
    for (Sprite3D* sprite : sprites) sprite->runAction(Animate3D::create(scene.animation));
    state.PauseTiming();
    for (Sprite3D* sprite : sprites) sprite->stopAllActions();
    PoolManager::getInstance()->getCurrentPool()->clear();
    state.ResumeTiming();
  }
  // Inverted rate of count starts per iteration: the time per started animation.
  state.counters["start"] = benchmark::Counter(
      double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Animate3DStart)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
