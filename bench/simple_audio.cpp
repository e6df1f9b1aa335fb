// playSound of a loaded buffer on the default group of 32 against a bare
// alSourcePlay of the same buffer on a free source, with 1 to 1,000 loaded
// buffers (target: playSound <= 3x the bare play, flat in the buffer count).
#include <benchmark/benchmark.h>

#include <AL/al.h>

#include <cstdlib>
#include <vector>

#include "audio/CDSoundEngine.h"

using namespace kite;

namespace {

CDSoundEngine* engine(int buffers) {
  static CDSoundEngine* s_engine = [] {
    setenv("ALSOFT_DRIVERS", "null", 0);
    return new CDSoundEngine();
  }();
  static int s_loaded = 0;
  static std::vector<int16_t> pcm(2205);
  for (; s_loaded < buffers; ++s_loaded)
    s_engine->loadBufferFromData(s_loaded, pcm.data(), AL_FORMAT_MONO16, static_cast<int>(pcm.size() * 2), 22050);
  return s_engine;
}

void BM_PlaySound(benchmark::State& state) {
  CDSoundEngine* e = engine(static_cast<int>(state.range(0)));
  const int id = static_cast<int>(state.range(0)) - 1;
  for (auto _ : state) benchmark::DoNotOptimize(e->playSound(id, 0, 1.0f, 0.0f, 1.0f, false));
  e->stopAllSounds();
}

void BM_BareSourcePlay(benchmark::State& state) {
  CDSoundEngine* e = engine(static_cast<int>(state.range(0)));
  // The buffer a play of the last id would attach.
  const ALuint source = e->sourceName(0);
  e->playSound(static_cast<int>(state.range(0)) - 1, 0, 1.0f, 0.0f, 1.0f, false);
  ALint buffer = 0;
  alGetSourcei(source, AL_BUFFER, &buffer);
  for (auto _ : state) {
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, buffer);
    alSourcePlay(source);
  }
  e->stopAllSounds();
}

}  // namespace

BENCHMARK(BM_PlaySound)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_BareSourcePlay)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);
