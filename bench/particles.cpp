// Particle systems: one update (simulation and quad writing) of full
// systems, as one of 10,000 or 100 of 100 (ns per particle should stay
// within 1.2x), gravity and radius mode, Free positions; and 100 batched
// systems drawn in one call. Warm frames allocate nothing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "AllocationCounter.h"
#include "HeadlessTarget.h"
#include "app/Director.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/Image.h"
#include "particles-tilemaps/ParticleBatchNode.h"
#include "particles-tilemaps/ParticleSystemQuad.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace {

using namespace kite;

// Set by the setup passed to bench::glReady, and used as the texture of every system in this file.
Texture2D* g_texture = nullptr;

bool glReady(benchmark::State& state) {
  return bench::glReady(state, [] {
    // 8 by 8 pixels at 4 bytes each makes 256 bytes, all 0xFF.
    std::vector<unsigned char> pixels(8 * 8 * 4, 0xFF);
    auto* image = new Image();
    image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 8, 8, 8, false);
    g_texture = Director::getInstance()->getTextureCache()->addImage(image, "/bench/particle.png");
    // The local reference is released once the texture cache has been given the image.
    image->release();
  });
}

// A full system whose particles live through the run.
ParticleSystemQuad* fullSystem(int count, bool radius) {
  ParticleSystemQuad* s = ParticleSystemQuad::createWithTotalParticles(count);
  s->retain();
  s->setTexture(g_texture);
  // A duration of -1 and a life of 1e6 seconds keep the emitter running and the particles alive
  // for the whole run.
  s->setDuration(-1);
  s->setLife(1e6f);
  // At 1e9 per second, the 0.001 s update at the end is worth 1e6 emissions. That is more than any
  // count used here (10,000 or 100), so the system is full when it is returned.
  s->setEmissionRate(1e9f);
  s->setStartSize(4);
  s->setStartSizeVar(2);
  s->setEndSize(1);
  s->setStartColor(Color4F(1, 0.5f, 0.25f, 1));
  s->setEndColor(Color4F(0, 0, 0, 0));
  s->setStartSpin(0);
  s->setEndSpin(360);
  s->setAngleVar(180);
  s->setPositionType(ParticleSystem::PositionType::Free);
  // Radius mode is set up with start and end radius and a rotation per second; the other branch
  // sets gravity-mode speed and accelerations.
  if (radius) {
    s->setEmitterMode(ParticleSystem::EmitterMode::Radius);
    s->setStartRadius(30);
    s->setEndRadius(5);
    s->setRotatePerSecond(90);
  } else {
    s->setSpeed(20);
    s->setSpeedVar(5);
    s->setGravity(Vec2(0, -10));
    s->setRadialAccel(2);
    s->setTangentialAccel(3);
  }
  s->update(0.001f);
  return s;
}

// range(0) systems of range(1) particles; range(2): radius mode.
void BM_ParticleUpdate(benchmark::State& state) {
  if (!glReady(state)) return;
  // A fixed seed makes the random start values, and with them the work per frame, repeat from run
  // to run.
  std::srand(1);
  const int systems = static_cast<int>(state.range(0));
  const int each = static_cast<int>(state.range(1));
  std::vector<ParticleSystemQuad*> all;
  for (int i = 0; i < systems; ++i) all.push_back(fullSystem(each, state.range(2) != 0));
  // One untimed update runs before the allocation baseline is read, so first-frame allocations are
  // not charged to the timed frames.
  for (ParticleSystemQuad* s : all) s->update(1 / 60.0f);
  const long before = bench::g_allocations.load();
  for (auto _ : state) {
    for (ParticleSystemQuad* s : all) s->update(1 / 60.0f);
    benchmark::ClobberMemory();
  }
  state.counters["allocations_per_frame"] =
      double(bench::g_allocations.load() - before) / double(std::max<int64_t>(1, state.iterations()));
  // Particles per iteration, systems × each, come to 10,000 in every registered case (1 × 10,000
  // or 100 × 100). Inverted as a rate, this gives seconds per particle.
  state.counters["ns_per_particle"] =
      benchmark::Counter(double(systems) * each * double(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // Each release balances the retain in fullSystem.
  for (ParticleSystemQuad* s : all) s->release();
  PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_ParticleUpdate)
    ->Args({1, 10000, 0})
    ->Args({100, 100, 0})
    ->Args({1, 10000, 1})
    ->Args({100, 100, 1})
    ->Unit(benchmark::kMicrosecond);

// 100 systems of 100 in one batch node: update, visit and render.
void BM_BatchedSystems(benchmark::State& state) {
  if (!glReady(state)) return;
  std::srand(1);
  Renderer* renderer = Director::getInstance()->getRenderer();
  renderer->initGLView();
  // A capacity of 100 × 100 matches the 100 systems of 100 particles added below.
  ParticleBatchNode* batch = ParticleBatchNode::createWithTexture(g_texture, 100 * 100);
  batch->retain();
  std::vector<ParticleSystemQuad*> all;
  for (int i = 0; i < 100; ++i) {
    // Odd indices use radius mode and even indices gravity mode, so the batch holds 50 of each.
    ParticleSystemQuad* s = fullSystem(100, i % 2 != 0);
    batch->addChild(s);
    all.push_back(s);
  }
  auto frame = [&] {
    for (ParticleSystemQuad* s : all) s->update(1 / 60.0f);
    // Stats are cleared before the visit, so getDrawnBatches after render counts only this frame's
    // draws.
    renderer->clearDrawStats();
    batch->visit(renderer, Mat4::IDENTITY, 0);
    renderer->render();
  };
  // A warm-up frame runs before the allocation baseline is read.
  frame();
  const long before = bench::g_allocations.load();
  int64_t calls = 0;
  for (auto _ : state) {
    frame();
    // Overwritten on each pass, so draw_calls reports the last frame.
    calls = renderer->getDrawnBatches();
  }
  state.counters["allocations_per_frame"] =
      double(bench::g_allocations.load() - before) / double(std::max<int64_t>(1, state.iterations()));
  state.counters["draw_calls"] = double(calls);
  for (ParticleSystemQuad* s : all) s->release();
  // The systems are released before the batch that holds them as children.
  batch->release();
  PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_BatchedSystems)->Unit(benchmark::kMicrosecond);

}  // namespace
