// Script-driven 3D particles: one frame of a technique with a box emitter
// (update plus the billboard geometry built on the processor) at 500 and
// 5,000 live particles (ns per particle should stay within 1.2x; a warm frame
// allocates nothing), and 10,000 emissions with spread angles 0 and 20.
// The box, sphere and billboard geometry alone at 1,000 and 10,000 particles
// (ns per particle flat within 1.2x); ribbon-trail frames at 50, 200 and 500
// particles (the trail advances once per live particle, so ns per particle
// squared is the flat figure); beam frames of 10 and 50 elements.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

#include "AllocationCounter.h"
#include "HeadlessTarget.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/Mat4.h"
#include "particles-3d/PUBeamRender.h"
#include "particles-3d/PUDynamicAttribute.h"
#include "particles-3d/PUParticle3D.h"
#include "particles-3d/PUParticle3DBoxRender.h"
#include "particles-3d/PUParticle3DQuadRender.h"
#include "particles-3d/PURibbonTrailRender.h"
#include "particles-3d/PUSphereRender.h"
#include "particles-3d/PUParticleSystem3D.h"
#include "particles-3d/PUShapeEmitters.h"

namespace {

using namespace kite;

PUDynamicAttribute* particles3dFixed(float value) {
  auto* dyn = new PUDynamicAttributeFixed();
  dyn->setValue(value);
  return dyn;
}

// A technique of `count` particles from a box emitter that stay alive, drawn
// by `render`, under a retained system node.
PUParticleSystem3D* particles3dTechnique(int count, PURender* render, PUParticleSystem3D** system) {
  std::srand(1);
  *system = PUParticleSystem3D::create();
  (*system)->retain();
  PUParticleSystem3D* technique = PUParticleSystem3D::create();
  technique->setParticleQuota(count);
  (*system)->addChild(technique);
  KTPUBoxEmitter* emitter = KTPUBoxEmitter::create();
  emitter->setDynEmissionRate(particles3dFixed(1e6f));
  emitter->setDynTotalTimeToLive(particles3dFixed(1e6f));
  emitter->setDynVelocity(particles3dFixed(5.0f));
  technique->addEmitter(emitter);
  technique->setRender(render);
  (*system)->startParticleSystem();
  return technique;
}

// range(0) live particles that stay alive through the run.
void BM_Particles3DBoxFrame(benchmark::State& state) {
  if (!bench::glReady(state)) return;
  const int count = static_cast<int>(state.range(0));
  PUParticleSystem3D* system = nullptr;
  PUParticle3DQuadRender* render = PUParticle3DQuadRender::create();
  PUParticleSystem3D* technique = particles3dTechnique(count, render, &system);
  auto frame = [&] {
    technique->update(1 / 60.0f);
    render->render(nullptr, Mat4::IDENTITY, technique);
  };
  for (int i = 0; i < 3; ++i) frame();
  const long before = bench::g_allocations.load();
  for (auto _ : state) {
    frame();
    benchmark::ClobberMemory();
  }
  state.counters["allocations_per_frame"] =
      double(bench::g_allocations.load() - before) / double(std::max<int64_t>(1, state.iterations()));
  state.counters["alive"] = technique->getAliveParticleCount();
  state.counters["ns_per_particle"] = benchmark::Counter(double(count) * double(state.iterations()),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  system->release();
  PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_Particles3DBoxFrame)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The geometry alone of range(1) live particles: range(0) 0 boxes, 1 spheres, 2 billboards.
void BM_Particles3DRenderGeometry(benchmark::State& state) {
  if (!bench::glReady(state)) return;
  const int count = static_cast<int>(state.range(1));
  PURender* render = state.range(0) == 0   ? static_cast<PURender*>(PUParticle3DBoxRender::create())
                     : state.range(0) == 1 ? static_cast<PURender*>(PUSphereRender::create())
                                           : static_cast<PURender*>(PUParticle3DQuadRender::create());
  PUParticleSystem3D* system = nullptr;
  PUParticleSystem3D* technique = particles3dTechnique(count, render, &system);
  technique->update(1 / 60.0f);
  render->render(nullptr, Mat4::IDENTITY, technique);
  for (auto _ : state) {
    render->render(nullptr, Mat4::IDENTITY, technique);
    benchmark::ClobberMemory();
  }
  state.counters["alive"] = technique->getAliveParticleCount();
  state.counters["ns_per_particle"] = benchmark::Counter(double(count) * double(state.iterations()),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  system->release();
  PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_Particles3DRenderGeometry)
    ->ArgsProduct({{0, 1, 2}, {1000, 10000}})
    ->Unit(benchmark::kMicrosecond);

// A ribbon-trail frame (update and draw) of range(0) particles.
void BM_Particles3DRibbonTrailFrame(benchmark::State& state) {
  if (!bench::glReady(state)) return;
  const int count = static_cast<int>(state.range(0));
  PURibbonTrailRender* render = PURibbonTrailRender::create();
  PUParticleSystem3D* system = nullptr;
  PUParticleSystem3D* technique = particles3dTechnique(count, render, &system);
  auto frame = [&] {
    technique->update(1 / 60.0f);
    render->render(nullptr, Mat4::IDENTITY, technique);
  };
  for (int i = 0; i < 3; ++i) frame();
  for (auto _ : state) frame();
  const double runs = double(state.iterations());
  state.counters["alive"] = technique->getAliveParticleCount();
  state.counters["ns_per_particle"] =
      benchmark::Counter(double(count) * runs, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["ns_per_particle_squared"] = benchmark::Counter(
      double(count) * double(count) * runs, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  system->release();
  PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_Particles3DRibbonTrailFrame)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMicrosecond);

// A beam frame (update and draw) of 100 particles with range(0) elements each.
void BM_Particles3DBeamFrame(benchmark::State& state) {
  if (!bench::glReady(state)) return;
  PUBeamRender* render = PUBeamRender::create();
  render->setMaxChainElements(static_cast<size_t>(state.range(0)));
  PUParticleSystem3D* system = nullptr;
  PUParticleSystem3D* technique = particles3dTechnique(100, render, &system);
  auto frame = [&] {
    technique->update(1 / 60.0f);
    render->render(nullptr, Mat4::IDENTITY, technique);
  };
  for (int i = 0; i < 3; ++i) frame();
  for (auto _ : state) frame();
  state.counters["ns_per_element"] = benchmark::Counter(100.0 * double(state.range(0)) * double(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  system->release();
  PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_Particles3DBeamFrame)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

// 10,000 particles initialised by a point emitter with spread angle range(0) degrees.
void BM_Particles3DEmissions(benchmark::State& state) {
  std::srand(1);
  PUPointEmitter* emitter = PUPointEmitter::create();
  emitter->retain();
  emitter->setDynAngle(particles3dFixed(static_cast<float>(state.range(0))));
  PUParticle3D particle;
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) emitter->initParticleForEmission(&particle);
    benchmark::DoNotOptimize(particle.direction);
  }
  state.counters["ns_per_emission"] = benchmark::Counter(10000.0 * double(state.iterations()),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  emitter->release();
  PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_Particles3DEmissions)->Arg(0)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace
