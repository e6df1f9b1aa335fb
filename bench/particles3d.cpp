// Script-driven 3D particles: one frame of a technique with a box emitter
// (update plus the billboard geometry built on the processor) at 500 and
// 5,000 live particles (ns per particle should stay within 1.2x; a warm frame
// allocates nothing), 10,000 emissions with spread angles 0 and 20, single
// affectors over 500 and 5,000 particles (linear force, colour map, scale: ns
// per particle should stay within 1.2x; the force field at 1, 2 and 4 octaves
// should grow linearly, 4 octaves within 4.5x one), the update with four
// particle-testing observers against none at 500 and 5,000 particles (the
// cost per particle per observer should stay within 1.2x), and a slave
// technique answering 1,000 emissions per second of its master. The box,
// sphere and billboard geometry alone at 1,000 and 10,000 particles (ns per
// particle flat within 1.2x); ribbon-trail frames at 50, 200 and 500
// particles (the trail advances once per live particle, so ns per particle
// squared is the flat figure); beam frames of 10 and 50 elements.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "AllocationCounter.h"
#include "HeadlessTarget.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/Mat4.h"
#include "particles-3d/PUAppearanceAffectors.h"
#include "particles-3d/PUBeamRender.h"
#include "particles-3d/PUDataEmitters.h"
#include "particles-3d/PUDynamicAttribute.h"
#include "particles-3d/PUForceAffectors.h"
#include "particles-3d/PUForceFieldAffector.h"
#include "particles-3d/PUObserverTypes.h"
#include "particles-3d/PUParticle3D.h"
#include "particles-3d/PUParticle3DBoxRender.h"
#include "particles-3d/PUParticle3DQuadRender.h"
#include "particles-3d/PUParticleSystem3D.h"
#include "particles-3d/PURibbonTrailRender.h"
#include "particles-3d/PUShapeEmitters.h"
#include "particles-3d/PUSphereRender.h"

namespace {

using namespace kite;

PUDynamicAttribute* particles3dFixed(float value) {
  auto* dyn = new PUDynamicAttributeFixed();
  dyn->setValue(value);
  return dyn;
}

// A technique of the system with a box emitter that fills count records at
// once with particles that live through the run.
PUParticleSystem3D* particles3dBoxTechnique(PUParticleSystem3D* system, int count) {
  PUParticleSystem3D* technique = PUParticleSystem3D::create();
  technique->setParticleQuota(count);
  system->addChild(technique);
  KTPUBoxEmitter* emitter = KTPUBoxEmitter::create();
  emitter->setDynEmissionRate(particles3dFixed(1e6f));
  emitter->setDynTotalTimeToLive(particles3dFixed(1e6f));
  emitter->setDynVelocity(particles3dFixed(5.0f));
  technique->addEmitter(emitter);
  return technique;
}

// A retained, started system holding one box-emitter technique of count
// particles drawn by render.
PUParticleSystem3D* particles3dTechnique(int count, PURender* render, PUParticleSystem3D** system) {
  std::srand(1);
  *system = PUParticleSystem3D::create();
  (*system)->retain();
  PUParticleSystem3D* technique = particles3dBoxTechnique(*system, count);
  technique->setRender(render);
  (*system)->startParticleSystem();
  return technique;
}

// range(0) live particles that stay alive through the run.
void BM_Particles3DBoxFrame(benchmark::State& state) {
  if (!bench::glReady(state)) return;
  std::srand(1);
  const int count = static_cast<int>(state.range(0));
  PUParticleSystem3D* system = PUParticleSystem3D::create();
  system->retain();
  PUParticleSystem3D* technique = particles3dBoxTechnique(system, count);
  PUParticle3DQuadRender* render = PUParticle3DQuadRender::create();
  technique->setRender(render);
  system->startParticleSystem();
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

// Runs one affector's update over count particles spread through a 100-unit
// cube around the origin with ages across their lives; counters per particle.
void particles3dAffectorRun(benchmark::State& state, PUAffector* affector, int count) {
  std::vector<PUParticle3D> particles(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    PUParticle3D& p = particles[static_cast<size_t>(i)];
    p.position = Vec3(float(i % 17) * 6 - 50, float(i % 13) * 8 - 50, float(i % 11) * 10 - 50);
    p.direction = Vec3(0, 1, 0);
    p.timeFraction = float(i % 100) / 100.0f;
  }
  const float dt = 1 / 60.0f;
  // None of these affectors has a first-particle step.
  for (auto _ : state) {
    affector->preUpdateAffector(dt);
    for (PUParticle3D& p : particles) affector->process(&p, dt, false);
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_particle"] = benchmark::Counter(double(count) * double(state.iterations()),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// range(0): 0 linear force, 1 colour map, 2 scale; range(1) particles.
void BM_Particles3DAffector(benchmark::State& state) {
  PUAffector* affector = nullptr;
  switch (state.range(0)) {
    case 0: {
      PULinearForceAffector* force = PULinearForceAffector::create();
      force->setForceVector(Vec3(0, -9.8f, 0));
      affector = force;
      state.SetLabel("linear force");
      break;
    }
    case 1: {
      PUColorAffector* colour = PUColorAffector::create();
      colour->addColor(0.0f, Vec4(1, 1, 0, 1));
      colour->addColor(0.5f, Vec4(1, 0, 0, 1));
      colour->addColor(1.0f, Vec4(0, 0, 0, 0));
      affector = colour;
      state.SetLabel("colour map");
      break;
    }
    default: {
      PUScaleAffector* scale = PUScaleAffector::create();
      scale->setDynScaleXYZ(particles3dFixed(2.0f));
      affector = scale;
      state.SetLabel("scale");
      break;
    }
  }
  affector->retain();
  particles3dAffectorRun(state, affector, static_cast<int>(state.range(1)));
  affector->release();
  PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_Particles3DAffector)
    ->ArgsProduct({{0, 1, 2}, {500, 5000}})
    ->Unit(benchmark::kMicrosecond);

// The force field at range(0) octaves over 5,000 particles inside its box.
void BM_Particles3DForceField(benchmark::State& state) {
  PUForceFieldAffector* field = PUForceFieldAffector::create();
  field->retain();
  field->setOctaves(static_cast<unsigned short>(state.range(0)));
  field->prepare();
  particles3dAffectorRun(state, field, 5000);
  field->release();
  PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_Particles3DForceField)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);
// range(0) live particles, updated with range(1) observers (0 or 4) that test
// every particle and never fire.
void BM_Particles3DObservers(benchmark::State& state) {
  std::srand(1);
  const int count = static_cast<int>(state.range(0));
  PUParticleSystem3D* system = PUParticleSystem3D::create();
  system->retain();
  PUParticleSystem3D* technique = particles3dBoxTechnique(system, count);
  if (state.range(1) > 0) {
    PUOnTimeObserver* time = PUOnTimeObserver::create();
    time->setThreshold(1e6f);
    technique->addObserver(time);
    PUOnCountObserver* counted = PUOnCountObserver::create();
    counted->setCompare(EQUALS);
    technique->addObserver(counted);
    PUOnPositionObserver* position = PUOnPositionObserver::create();
    position->setAxis(1, GREATER_THAN, 1e6f);
    technique->addObserver(position);
    PUOnVelocityObserver* velocity = PUOnVelocityObserver::create();
    velocity->setCompare(GREATER_THAN);
    velocity->setThreshold(1e6f);
    technique->addObserver(velocity);
  }
  system->startParticleSystem();
  for (int i = 0; i < 3; ++i) technique->update(1 / 60.0f);
  for (auto _ : state) {
    technique->update(1 / 60.0f);
    benchmark::ClobberMemory();
  }
  state.counters["alive"] = technique->getAliveParticleCount();
  state.counters["ns_per_particle"] = benchmark::Counter(double(count) * double(state.iterations()),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  system->release();
  PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_Particles3DObservers)
    ->Args({500, 0})
    ->Args({500, 4})
    ->Args({5000, 0})
    ->Args({5000, 4})
    ->Unit(benchmark::kMicrosecond);

// One second of frames at 60 per second: a master technique emitting 1,000
// particles a second and a slave technique answering each.
void BM_Particles3DSlaveAnswers(benchmark::State& state) {
  std::srand(1);
  PUParticleSystem3D* system = PUParticleSystem3D::create();
  system->retain();
  PUParticleSystem3D* slaves = PUParticleSystem3D::create();
  slaves->setName("slaves");
  slaves->setParticleQuota(2000);
  PUSlaveEmitter* slave = PUSlaveEmitter::create();
  slave->setMasterTechniqueName("master");
  slave->setDynTotalTimeToLive(particles3dFixed(1.0f));
  slaves->addEmitter(slave);
  system->addChild(slaves);
  PUParticleSystem3D* master = PUParticleSystem3D::create();
  master->setName("master");
  master->setParticleQuota(2000);
  PUPointEmitter* emitter = PUPointEmitter::create();
  emitter->setDynEmissionRate(particles3dFixed(1000.0f));
  emitter->setDynTotalTimeToLive(particles3dFixed(1.0f));
  master->addEmitter(emitter);
  system->addChild(master);
  system->startParticleSystem();
  for (auto _ : state) {
    for (int frame = 0; frame < 60; ++frame) {
      slaves->update(1 / 60.0f);
      master->update(1 / 60.0f);
    }
    benchmark::ClobberMemory();
  }
  state.counters["slaves_alive"] = slaves->getAliveParticleCount();
  state.counters["ns_per_answer"] = benchmark::Counter(1000.0 * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  system->release();
  PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_Particles3DSlaveAnswers)->Unit(benchmark::kMicrosecond);

// ns per item over the run's iterations.
benchmark::Counter particles3dPerItem(const benchmark::State& state, double items) {
  return benchmark::Counter(items * double(state.iterations()),
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Releases a run's system and what the run autoreleased.
void particles3dRelease(PUParticleSystem3D* system) {
  system->release();
  PoolManager::getInstance()->getCurrentPool()->clear();
}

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
  state.counters["ns_per_particle"] = particles3dPerItem(state, double(count));
  particles3dRelease(system);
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
  state.counters["alive"] = technique->getAliveParticleCount();
  state.counters["ns_per_particle"] = particles3dPerItem(state, double(count));
  state.counters["ns_per_particle_squared"] = particles3dPerItem(state, double(count) * double(count));
  particles3dRelease(system);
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
  state.counters["ns_per_element"] = particles3dPerItem(state, 100.0 * double(state.range(0)));
  particles3dRelease(system);
}
BENCHMARK(BM_Particles3DBeamFrame)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
